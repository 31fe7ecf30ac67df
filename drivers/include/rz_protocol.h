/* Fixed values of the module protocol that the program and the simulated
 * module must agree on byte for byte. One place, so that they cannot drift
 * apart.
 */
#ifndef RZ_PROTOCOL_H
#define RZ_PROTOCOL_H

/* The five data bytes B0..B4 that go with the restart request (WriteRegister
 * to register 0xFF): a guard value the module's firmware expects, so that a
 * stray write to that register restarts nothing. */
#define RZ_RESTART_PATTERN { 0x52, 0x45, 0x53, 0x45, 0x54 }

#ifdef __cplusplus
#include <array>
#include <cstdint>

namespace rz {
inline constexpr std::array<std::uint8_t, 5> RestartPattern = RZ_RESTART_PATTERN;
} // namespace rz
#endif

#endif /* RZ_PROTOCOL_H */
