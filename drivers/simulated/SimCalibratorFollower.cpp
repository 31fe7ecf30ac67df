// librzsimctl.so, the calibrator follower: the stand-alone simulated
// calibrator runs in another process and rewrites a state file at every change
// of its output; the module's voltage source follows that file.

#include "SimState.h"
#include "SourceState.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace simctl {

namespace {

bool SameStamp(const struct stat& a, const struct stat& b)
{
    return a.st_ino == b.st_ino && a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
           a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

} // namespace

// The voltage source follows the simulated calibrator of another process: its
// state file is read again whenever it changed; a file that is gone turns the
// source off.
void FollowSourceFile()
{
    State& s = S();
    const char* file = std::getenv(simcal::SourceStateVariable);
    if (file == nullptr || *file == '\0')
        return;
    struct stat now {};
    if (::stat(file, &now) != 0) {
        if (s.sourceFileSeen)
            s.module.SetVoltageSource(false, 0.0);
        s.sourceFileSeen = false;
        return;
    }
    if (s.sourceFileSeen && SameStamp(now, s.sourceStamp))
        return;
    s.sourceFileSeen = true;
    s.sourceStamp = now;
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    bool on = false;
    double volts = 0.0;
    if (simcal::ParseSourceState(text, on, volts))
        s.module.SetVoltageSource(on, volts * 1000.0);
}

void ForgetSourceFile() { S().sourceFileSeen = false; }

} // namespace simctl
