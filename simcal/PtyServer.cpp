#include "PtyServer.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace simcal {

PtyServer::PtyServer(SimCalibrator& calibrator) : calibrator_(calibrator)
{
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0)
        return;
    char name[128] = {};
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0 || ::ptsname_r(master_, name, sizeof name) != 0) {
        ::close(master_);
        master_ = -1;
        return;
    }
    path_ = name;
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    device_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // Raw from the start: no echo of the answers back to this side before the
    // program sets up the line.
    termios t{};
    if (device_ >= 0 && ::tcgetattr(device_, &t) == 0) {
        ::cfmakeraw(&t);
        ::tcsetattr(device_, TCSANOW, &t);
    }
}

PtyServer::~PtyServer() { Disconnect(); }

void PtyServer::Disconnect()
{
    if (device_ >= 0)
        ::close(device_);
    if (master_ >= 0)
        ::close(master_);
    device_ = master_ = -1;
    due_.clear();
}

void PtyServer::Schedule(std::uint32_t nowMs, const std::string& reply)
{
    if (delivery_.empty()) {
        due_.push_back({nowMs, reply});
        return;
    }
    std::size_t from = 0;
    for (const Piece& piece : delivery_) {
        if (from >= reply.size())
            break;
        const std::size_t n = piece.bytes == 0 ? reply.size() - from : std::min(piece.bytes, reply.size() - from);
        due_.push_back({nowMs + piece.afterMs, reply.substr(from, n)});
        from += n;
    }
    if (from < reply.size())
        due_.push_back({nowMs + delivery_.back().afterMs, reply.substr(from)});
}

void PtyServer::Serve(std::uint32_t nowMs, bool waitReadable)
{
    if (master_ < 0)
        return;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n <= 0)
            break;
        const std::string bytes(buffer, static_cast<std::size_t>(n));
        received_ += bytes;
        receivedCount_ += bytes.size();
        const std::string reply = calibrator_.Receive(bytes);
        if (!reply.empty())
            Schedule(nowMs, reply);
    }
    std::string out;
    // Pieces go out in order: a later piece never overtakes an earlier one.
    while (!due_.empty() && static_cast<std::int32_t>(nowMs - due_.front().at) >= 0) {
        out += due_.front().bytes;
        due_.pop_front();
    }
    if (out.empty())
        return;
    const int before = waitReadable ? ReadableOnDevice() : 0;
    std::size_t written = 0;
    while (written < out.size()) {
        const ssize_t n = ::write(master_, out.data() + written, out.size() - written);
        if (n <= 0)
            break; // the program does not read: the rest is lost, as on a line
        written += static_cast<std::size_t>(n);
    }
    if (waitReadable)
        WaitUntilReadable(before + static_cast<int>(written));
}

void PtyServer::SendRaw(const std::string& bytes)
{
    if (master_ < 0)
        return;
    const int before = ReadableOnDevice();
    const ssize_t n = ::write(master_, bytes.data(), bytes.size());
    WaitUntilReadable(before + static_cast<int>(n > 0 ? n : 0));
}

void PtyServer::WaitForInput(int timeoutMs) const
{
    if (master_ < 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
        return;
    }
    pollfd p{master_, POLLIN, 0};
    ::poll(&p, 1, timeoutMs);
}

int PtyServer::ReadableOnDevice() const
{
    int count = 0;
    if (device_ < 0 || ::ioctl(device_, FIONREAD, &count) != 0)
        return 0;
    return count;
}

// Bytes written to one side of a pseudo-terminal reach the other a moment
// later; a test that serves the program from its clock must not let the
// program poll before they are there.
void PtyServer::WaitUntilReadable(int count) const
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (ReadableOnDevice() < count && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(50));
}

} // namespace simcal
