#pragma once
// The one shared state record of the program, its defaults and settings file,
// and the codecs of module values and error texts. Plain C++ over the platform
// layer: no window code here.

#include "rz_protocol.h"

#include <QString>
#include <array>
#include <cstdint>

// ---------------------------------------------------------------------------
// Configuration image: the module configuration as last confirmed by a
// settings dialog's "Ok". Each region belongs to one settings dialog; the
// member initialisers are the defaults.

struct AinSetting {
    std::int32_t InputRange = 4;
    std::int32_t SensorConnection = 0;
    std::int32_t Averaging = 1;
    std::int32_t InputKind = 0;
    double LeadCompensation = 0.0; // ohm
    bool operator==(const AinSetting&) const = default;
};

struct UserScalingEntry {
    double Q = 0.0;
    double K = 1.0;
    bool operator==(const UserScalingEntry&) const = default;
};

template <typename T, std::size_t N>
constexpr std::array<T, N> Filled(T value)
{
    std::array<T, N> a{};
    a.fill(value);
    return a;
}

struct ConfigImage {
    std::uint8_t ModuleAddress = 1;
    std::uint8_t ModuleSpeedCode = 4;
    std::uint8_t ModuleParity = 0;
    std::uint8_t ModuleProtocol = 0;
    std::array<AinSetting, 8> AinSettings{};
    std::array<UserScalingEntry, 8> UserScaling{};
    std::array<double, 8> TerminalCompensation = Filled<double, 8>(0.0);
    std::uint8_t InputCount = 8;
    std::array<std::uint8_t, 4> DinNegation{};      // bits in [0], the rest stay 0
    std::array<std::uint8_t, 4> DoutModes{};        // DOUT0..DOUT3
    std::array<std::uint8_t, 4> DoutNegation{};     // bits in [0]
    std::array<std::uint8_t, 4> DoutInitialState{}; // bits in [0]
    std::int32_t DoutValidityTime = 0;              // seconds, 0 = not enabled
    std::array<std::uint8_t, 16> InputSelection = Filled<std::uint8_t, 16>(0);
    std::array<double, 16> RegulationLower = Filled<double, 16>(21.0);
    std::array<double, 16> RegulationUpper = Filled<double, 16>(22.0);
    std::array<std::uint8_t, 16> MinActivationTime = Filled<std::uint8_t, 16>(1);
    std::array<std::uint8_t, 16> OutputActivation = Filled<std::uint8_t, 16>(0);
    std::array<double, 16> BlockingLower = Filled<double, 16>(24.0);
    std::array<double, 16> BlockingUpper = Filled<double, 16>(25.0);
    bool operator==(const ConfigImage&) const = default;
};

using InitParamBlock = std::array<std::int32_t, 16>;

// Interface types, the value of TData::InterfaceType.
enum InterfaceTypeCode : std::uint8_t {
    ComVelnet = 0,   // standard COM port, Velnet-2
    IsaPci639 = 1,   // ISA card PCI-639
    Pci2639 = 2,     // PCI card PCI-2639
    Usb2639 = 3,     // USB converter USB-2639
    LanRz2639 = 4,   // LAN converter RZ-2639 (UDP)
    ComModbus = 5,   // standard COM port, Modbus RTU
    Pci2647U = 6,    // PCI card PCI-2647U, four EUART channels
};
inline constexpr int InterfaceTypeCount = 7;

// ---------------------------------------------------------------------------
// TData: link settings, link state, identity of the connected module, the
// driver initialisation block and the configuration image. The main window
// owns the one instance; the connection dialog alone writes the link fields.

struct TData {
    std::uint8_t InterfaceType = ComVelnet;
    std::uint8_t Address = 1;
    std::int32_t Speed = 9600;
    std::uint8_t ParityIndex = 0; // 0 "sudá", 1 "lichá", 2 "žádná"
    std::uint16_t IsaBaseAddress = 0x300;
    std::uint8_t ComPort = 1;
    QString IpAddress = QStringLiteral("192.168.1.100");
    std::int32_t UdpPort = 5000;
    std::int32_t UdpTimeout = 2000;
    std::int32_t IpVersion = 4;
    std::int32_t EuartChannel = 0;
    QString StatusText = QStringLiteral("Připojení modulu dosud neinicializováno");
    std::int32_t DriverHandle = 0;
    bool Connected = false;
    QString ModuleIdentity;
    InitParamBlock InitParams{};
    ::ConfigImage ConfigImage{};
};

// The interface text that stands for a type in the settings file
// ("COMx" for a type above 6).
QString InterfaceText(std::uint8_t interfaceType);

void DefaultConfigImage(ConfigImage& image);
// Every field its default, the image its defaults, InitParams zero;
// ModuleIdentity is kept. A null pointer does nothing.
void SetDefaults(TData* data);

// The settings file: W_rz204_408.ini in the folder of the program file.
QString SettingsFilePath();
// Reads the settings file over the current values; false for a null pointer and
// when the file has no "Připojení"/"Rozhraní".
bool LoadSettings(TData* data);
// Writes the keys of the current interface type, the address and the speed.
// False for a null pointer and when the file cannot be written; then *error
// (when given) says why, and the keys written before the failure stay.
bool SaveSettings(TData* data, QString* error = nullptr);

// The link-ready test every window makes before every exchange.
bool LinkReady(const TData* data);
// What every window shows when that test fails.
inline const QString LinkNotReadyText = QStringLiteral(" Připojení k modulu není inicializováno.");

// Four-input model test, made each time it is needed.
bool IsFourInputModel(const TData* data);

// ---------------------------------------------------------------------------
// Codecs.

// 100 words, one Windows-1250 character code in the low 8 bits of each; a word
// of 0 ends the text.
using ErrorTextBuffer = std::array<std::int32_t, 100>;

// The module's four-byte real: 23-bit magnitude D1..D3, sign in bit 7 of D3,
// decimals in the low seven bits of D4 (above 10 counts as 0).
double DecodeValue(std::uint8_t d1, std::uint8_t d2, std::uint8_t d3, std::uint8_t d4);
// The number of decimals a PackedValue carries (the low seven bits of D4,
// 0 above 10), for showing it.
int DecimalsOf(std::uint8_t d4);
// D1 least significant.
std::uint32_t PackDWord(std::uint8_t d1, std::uint8_t d2, std::uint8_t d3, std::uint8_t d4);
// And the other way: the low and high byte of a word, byte n of a double
// word (0 the least significant), as the wire orders them.
using rz::ByteOf;
using rz::HighByte;
using rz::HighWord;
using rz::LowByte;
using rz::LowWord;

// Text from word 1 on, at most 99 characters; word 0 stays 0. Always 0.
int TextToErrorBuf(const QString& text, ErrorTextBuffer& buffer);
QString ErrorBufToText(const ErrorTextBuffer& buffer);
