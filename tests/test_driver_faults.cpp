// The driver layer against faulty driver libraries. This test sees only the
// faulty folder: type 1 lacks _GetConfig, type 6 lacks _Error, type 3 is a file
// that is no shared object, and the other types have no library at all.
#include "SimControl.h"
#include "StderrCapture.h"
#include "core/Nxxx639.h"

#include <QCoreApplication>
#include <QDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class DriverFaults : public ::testing::Test {
protected:
    void SetUp() override { SimReset(); }

    std::int32_t Init(std::uint8_t type)
    {
        InitParamBlock params{};
        params[0] = 1;
        std::int32_t handle = 0;
        return DrvInit(type, handle, params);
    }
};

TEST_F(DriverFaults, AbsentLibraryOrNoSharedObjectGivesLoadFailed)
{
    for (const std::uint8_t type : {0, 2, 3, 4, 5}) {
        SCOPED_TRACE(int(type));
        EXPECT_EQ(Init(type), 100 + type);
        EXPECT_EQ(DriverText(type, 100 + type), "chyba inicializace knihovny " + DriverFileName(type));
        // Nothing is loaded, so a driver code has no text and the buffer stays.
        ErrorTextBuffer buffer{};
        buffer[0] = 'x';
        EXPECT_EQ(DrvErrorText(type, 3, buffer), StatusNoDriver);
        EXPECT_EQ(buffer[0], 'x');
    }
    EXPECT_EQ(SimCallCount(), 0);
}

TEST_F(DriverFaults, MissingEntryPointGivesEntryMissingAndUnloads)
{
    for (const std::uint8_t type : {1, 6}) { // lacks _GetConfig (never called), lacks _Error
        SCOPED_TRACE(int(type));
        EXPECT_EQ(Init(type), 110 + type);
        EXPECT_EQ(SimLibraryLoadCount(type), 1); // it was loaded ...
        EXPECT_EQ(SimLibraryLoaded(type), 0);    // ... and unloaded again
        EXPECT_EQ(DriverText(type, 110 + type), "chybná knihovna " + DriverFileName(type));
        std::int32_t handle = 5;
        EXPECT_EQ(DrvDone(type, handle), StatusNoDriver);
    }
    EXPECT_EQ(SimCallCount(), 0); // not even _Init was called
}

// Whoever installs drivers sees on standard error why a library was refused:
// the window's text for the code, then the loader's own words with the path.
TEST_F(DriverFaults, WhyALibraryWasRefusedGoesToStandardError)
{
    const std::string faulty = qgetenv("LD_LIBRARY_PATH").toStdString();
    const std::string programFolder = QDir(QCoreApplication::applicationDirPath()).path().toStdString() + "/";
    struct Case {
        std::uint8_t type;
        std::vector<std::string> parts; // in this order on one line
    };
    const Case cases[] = {
        // Found nowhere: where it was looked for.
        {0, {"chyba inicializace knihovny NCOM639.DLL: ", "NCOM639.DLL: cannot open shared object file",
             programFolder, "LD_LIBRARY_PATH"}},
        // No shared object.
        {3, {"chyba inicializace knihovny NUSB2639.DLL: ", faulty + "/NUSB2639.DLL: "}},
        // A missing entry point.
        {1, {"chybná knihovna NPCI639.DLL: ", faulty + "/NPCI639.DLL: ", "NPCI639_GetConfig"}},
        {6, {"chybná knihovna NPCI2647U.DLL: ", faulty + "/NPCI2647U.DLL: ", "NPCI2647U_Error"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type));
        StderrCapture capture;
        Init(c.type);
        const std::string text = capture.Text();
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
        std::size_t at = 0;
        for (const std::string& part : c.parts) {
            at = text.find(part, at);
            ASSERT_NE(at, std::string::npos) << "\"" << part << "\" in: " << text;
            at += part.size();
        }
    }
}

} // namespace
