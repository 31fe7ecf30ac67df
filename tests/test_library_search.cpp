// Where a driver library is looked for: in the program's own folder first,
// then in the system's order. This test program has, beside itself, a probe
// library NPROBE.DLL and a PCI-2639 driver that lacks an entry point; its
// LD_LIBRARY_PATH holds another NPROBE.DLL, a probe NPATHONLY.DLL and then the
// simulated drivers.
#include "SimControl.h"
#include "core/Nxxx639.h"
#include "platform/DynLib.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Which folder the library loaded by this name came from: 1 beside the
// program, 2 on the path; 0 when none was loaded.
int LoadedFrom(const char* fileName)
{
    platform::LibHandle library = platform::LoadLibraryByName(fileName);
    if (library == nullptr)
        return 0;
    auto probe = reinterpret_cast<int (*)()>(platform::ResolveSymbol(library, "ProbeFolder"));
    const int folder = probe != nullptr ? probe() : -1;
    platform::UnloadLibrary(library);
    return folder;
}

TEST(LibrarySearch, TheProgramsFolderComesBeforeTheLibraryPath)
{
    // Both places hold a file of this name.
    ASSERT_TRUE(QFile::exists(QDir(QCoreApplication::applicationDirPath()).filePath("NPROBE.DLL")));
    ASSERT_TRUE(qgetenv("LD_LIBRARY_PATH").contains("library-search-path"));
    EXPECT_EQ(LoadedFrom("NPROBE.DLL"), 1);
    // Only on the path: the system's order finds it, as run.sh relies on.
    EXPECT_EQ(LoadedFrom("NPATHONLY.DLL"), 2);
    // Neither place.
    EXPECT_EQ(LoadedFrom("NNOWHERE.DLL"), 0);
}

TEST(LibrarySearch, TheDriverBesideTheProgramIsTheOneLoaded)
{
    SimReset();
    InitParamBlock params{};
    params[0] = 1;
    std::int32_t handle = 0;
    // Beside the program, a PCI-2639 driver without _Version: refused, though
    // a complete one of that name is on the path.
    EXPECT_EQ(DrvInit(Pci2639, handle, params), 110 + Pci2639);
    EXPECT_EQ(SimLibraryLoadCount(Pci2639), 1);
    EXPECT_EQ(SimLibraryLoaded(Pci2639), 0);
    // No COM port driver beside the program: the one on the path.
    EXPECT_EQ(DrvInit(ComVelnet, handle, params), 0);
    EXPECT_NE(handle, 0);
    EXPECT_EQ(DrvDone(ComVelnet, handle), 0);
}

} // namespace
