#pragma once
// Serves the simulated calibrator on a pseudo-terminal: the program opens the
// device side (DevicePath, e.g. /dev/pts/3) as it would open the serial port
// of a real instrument, and this side reads its command lines and writes the
// answers back.
//
// Serve does one round and never waits for the program, so the caller decides
// when the instrument acts: a test calls it from its clock on every sleep of
// the program (with virtual or real time), the stand-alone program in a loop.

#include "SimCalibrator.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace simcal {

class PtyServer {
public:
    explicit PtyServer(SimCalibrator& calibrator);
    ~PtyServer();
    PtyServer(const PtyServer&) = delete;
    PtyServer& operator=(const PtyServer&) = delete;

    bool IsOpen() const { return master_ >= 0; }
    const std::string& DevicePath() const { return path_; }

    // How every answer from now on goes out: in pieces of `bytes` bytes (0: all
    // that is left), each due `afterMs` after the round that received the line
    // asking for it. By default an answer goes out whole in that round.
    struct Piece {
        std::uint32_t afterMs = 0;
        std::size_t bytes = 0;
    };
    void SetDelivery(std::vector<Piece> pieces) { delivery_ = std::move(pieces); }

    // One round at nowMs of the caller's clock: takes what the program sent,
    // lets the calibrator answer, and writes every piece that is due. With
    // waitReadable it returns once the written bytes can be read on the device
    // side (at most about 1 s), so that a read right after it sees them; only
    // for a caller that does not read the device at the same time.
    void Serve(std::uint32_t nowMs, bool waitReadable);

    // Waits at most timeoutMs for bytes from the program.
    void WaitForInput(int timeoutMs) const;

    // Every byte the program sent so far (since ClearReceived), and how many
    // bytes arrived in all.
    const std::string& Received() const { return received_; }
    void ClearReceived() { received_.clear(); }
    std::size_t ReceivedCount() const { return receivedCount_; }

    // Writes raw bytes to the program at once, as an instrument would send
    // them unasked; waits until they can be read, as Serve does.
    void SendRaw(const std::string& bytes);

    // The instrument goes away: the device vanishes under the program.
    void Disconnect();

private:
    void Schedule(std::uint32_t nowMs, const std::string& reply);
    int ReadableOnDevice() const;
    void WaitUntilReadable(int count) const;

    SimCalibrator& calibrator_;
    int master_ = -1;
    int device_ = -1; // kept open: the device stays up while the program reopens it
    std::string path_;
    std::vector<Piece> delivery_;
    struct Due {
        std::uint32_t at;
        std::string bytes;
    };
    std::deque<Due> due_;
    std::string received_;
    std::size_t receivedCount_ = 0;
};

} // namespace simcal
