// The driver layer against faulty driver libraries. This test sees only the
// faulty folder: type 1 lacks _GetConfig, type 6 lacks _Error, type 3 is a file
// that is no shared object, and the other types have no library at all.
#include "SimControl.h"
#include "core/Nxxx639.h"

#include <gtest/gtest.h>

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

} // namespace
