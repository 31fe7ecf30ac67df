/*
 * Resets the program's shared record TData, moves its link settings to and from an INI file beside
 * the program, and converts module values and error texts. SetDefaults resets a record, and
 * LoadSettings then lays whatever keys the file has over it. SaveSettings writes back only the
 * keys of the current interface type, plus address and speed. The section names, key names and
 * interface texts below are the file's vocabulary, shared by load and save, so renaming one stops
 * existing files from being read.
 */
#include "core/Dekl.h"

#include "platform/Codepage.h"
#include "platform/IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

const QString SectionLink = QStringLiteral("Připojení");
const QString SectionCom = QStringLiteral("COMx");
const QString SectionIsa = QStringLiteral("PCI-639");
const QString SectionLan = QStringLiteral("RZ-2639");
const QString SectionEuart = QStringLiteral("PCI-2647U");

const QString KeyInterface = QStringLiteral("Rozhraní");
const QString KeyAddress = QStringLiteral("Adresa");
const QString KeySpeed = QStringLiteral("Rychlost");
const QString KeyParity = QStringLiteral("Parita");
const QString KeyIsaBase = QStringLiteral("Bázová adresa");
const QString KeyComPort = QStringLiteral("Číslo portu");
const QString KeyIpAddress = QStringLiteral("IP adresa");
const QString KeyUdpPort = QStringLiteral("UDP port");
const QString KeyUdpTimeout = QStringLiteral("UDP timeout");
const QString KeyEuart = QStringLiteral("Řadič EUART");

// Stands for "no key" in the first read of the interface text.
const QString AbsentMarker = QStringLiteral("jkl");

// Indexed by InterfaceTypeCode: entry n is the text stored for type n, and LoadSettings maps a
// stored text back to its index, so order and spelling must match the enum.
const QString InterfaceTexts[InterfaceTypeCount] = {
    QStringLiteral("COMx"),     QStringLiteral("PCI-639"),     QStringLiteral("PCI-2639"),
    QStringLiteral("USB-2639"), QStringLiteral("RZ-2639"),     QStringLiteral("Modbus COMx"),
    QStringLiteral("PCI-2647U"),
};

QString programFolder()
{
    // applicationDirPath needs a QCoreApplication; without one, the path comes from the
    // /proc/self/exe link where the system provides it.
    if (QCoreApplication::instance() != nullptr)
        return QCoreApplication::applicationDirPath();
    // Without the application object the running executable still tells where it is.
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath();
}

} // namespace

QString InterfaceText(std::uint8_t interfaceType)
{
    // An out-of-range type, e.g. 9, gives "COMx", so SaveSettings always stores a text that
    // LoadSettings recognises.
    return interfaceType < InterfaceTypeCount ? InterfaceTexts[interfaceType] : InterfaceTexts[ComVelnet];
}

void DefaultConfigImage(ConfigImage& image) { image = ConfigImage{}; }

void SetDefaults(TData* data)
{
    if (data == nullptr)
        return;
    // The identity is moved out before the reset and moved back after it, so the module stays
    // named while every other field, link state included, returns to its initialiser.
    QString identity = std::move(data->ModuleIdentity);
    *data = TData{};
    data->ModuleIdentity = std::move(identity);
    DefaultConfigImage(data->ConfigImage);
    data->InitParams.fill(0);
}

QString SettingsFilePath()
{
    return QDir(programFolder()).filePath(QStringLiteral("W_rz204_408.ini"));
}

bool LoadSettings(TData* data)
{
    if (data == nullptr)
        return false;
    const platform::IniFile ini(SettingsFilePath());
    // The marker default only tests whether the key exists; without the key nothing is loaded and
    // the record stays as it was.
    if (ini.ReadString(SectionLink, KeyInterface, AbsentMarker) == AbsentMarker)
        return false;
    // Each read passes the current field as its default, so a key missing from the file leaves
    // that field unchanged.
    const QString interfaceText = ini.ReadString(SectionLink, KeyInterface, InterfaceTexts[ComVelnet]);

    // Too wide a value keeps only its low bits, as the narrow fields take it.
    data->Address = static_cast<std::uint8_t>(ini.ReadInteger(SectionLink, KeyAddress, data->Address));
    data->Speed = ini.ReadInteger(SectionLink, KeySpeed, data->Speed);
    data->ParityIndex = static_cast<std::uint8_t>(ini.ReadInteger(SectionLink, KeyParity, data->ParityIndex));
    // For example, an ISA base stored as 66304 (0x10300) becomes 0x300, and an address of 300
    // becomes 44.
    data->IsaBaseAddress
        = static_cast<std::uint16_t>(ini.ReadInteger(SectionIsa, KeyIsaBase, data->IsaBaseAddress));
    data->ComPort = static_cast<std::uint8_t>(ini.ReadInteger(SectionCom, KeyComPort, data->ComPort));
    data->IpAddress = ini.ReadString(SectionLan, KeyIpAddress, data->IpAddress);
    data->UdpPort = ini.ReadInteger(SectionLan, KeyUdpPort, data->UdpPort);
    data->UdpTimeout = ini.ReadInteger(SectionLan, KeyUdpTimeout, data->UdpTimeout);
    data->EuartChannel = ini.ReadInteger(SectionEuart, KeyEuart, data->EuartChannel);

    // A text that matches no entry leaves InterfaceType as it was.
    for (int type = 0; type < InterfaceTypeCount; ++type)
        if (interfaceText == InterfaceTexts[type])
            data->InterfaceType = static_cast<std::uint8_t>(type);

    // IpVersion is not read from the file; any value other than 6 that the record holds becomes 4.
    if (data->IpVersion != 6)
        data->IpVersion = 4;
    return true;
}

bool SaveSettings(TData* data, QString* error)
{
    if (data == nullptr)
        return false;
    platform::IniFile ini(SettingsFilePath());
    auto failed = [&] {
        if (error != nullptr)
            *error = ini.LastError();
        return false;
    };

    // The interface text is written for every type; the switch writes only that type's keys, so
    // the keys of other types keep whatever the file already held.
    if (!ini.WriteString(SectionLink, KeyInterface, InterfaceText(data->InterfaceType)))
        return failed();
    switch (data->InterfaceType) {
    case IsaPci639:
        if (!ini.WriteInteger(SectionIsa, KeyIsaBase, data->IsaBaseAddress))
            return failed();
        break;
    case Pci2639:
    case Usb2639:
        break;
    case LanRz2639:
        if (!ini.WriteString(SectionLan, KeyIpAddress, data->IpAddress)
            || !ini.WriteInteger(SectionLan, KeyUdpPort, data->UdpPort)
            || !ini.WriteInteger(SectionLan, KeyUdpTimeout, data->UdpTimeout))
            return failed();
        break;
    case ComModbus:
        if (!ini.WriteInteger(SectionCom, KeyComPort, data->ComPort)
            || !ini.WriteInteger(SectionLink, KeyParity, data->ParityIndex))
            return failed();
        break;
    case Pci2647U:
        if (!ini.WriteInteger(SectionEuart, KeyEuart, data->EuartChannel))
            return failed();
        break;
    default: // type 0, and any type above 6, which is saved as "COMx"
        if (!ini.WriteInteger(SectionCom, KeyComPort, data->ComPort))
            return failed();
        break;
    }
    if (!ini.WriteInteger(SectionLink, KeyAddress, data->Address)
        || !ini.WriteInteger(SectionLink, KeySpeed, data->Speed))
        return failed();
    return true;
}

bool LinkReady(const TData* data)
{
    // Both the flag and a non-zero handle are required.
    return data != nullptr && data->Connected && data->DriverHandle != 0;
}

bool IsFourInputModel(const TData* data)
{
    return data != nullptr && data->ModuleIdentity.startsWith(QStringLiteral("RZ-204"));
}

// ---------------------------------------------------------------------------

int DecimalsOf(std::uint8_t d4)
{
    // Bit 7 is ignored: 0x83 gives 3 decimals, while 0x0B (11) gives 0.
    const int count = d4 & 0x7F;
    return count > 10 ? 0 : count;
}

double DecodeValue(std::uint8_t d1, std::uint8_t d2, std::uint8_t d3, std::uint8_t d4)
{
    // Bit 7 of D3 is the sign, so it is masked out of the magnitude. Example: D1=0x39, D2=0x30,
    // D3=0x80, D4=0x02 packs to 12345 with D1 least significant, turns negative for bit 7, and two
    // divisions give -123.45.
    double value = static_cast<double>(PackDWord(d1, d2, d3 & 0x7F, 0));
    if ((d3 & 0x80) != 0)
        value = -value;
    // Divided once per decimal, so the last digit is that of the repeated division.
    for (int i = DecimalsOf(d4); i > 0; --i)
        value = value / 10.0;
    return value;
}

std::uint32_t PackDWord(std::uint8_t d1, std::uint8_t d2, std::uint8_t d3, std::uint8_t d4)
{
    return rz::DWordOf(d1, d2, d3, d4);
}

int TextToErrorBuf(const QString& text, ErrorTextBuffer& buffer)
{
    // Zeroing first ends the text at the word after it and keeps word 0 at 0; with 99 characters,
    // the buffer's end is what stops the reader.
    buffer.fill(0);
    const qsizetype n = std::min<qsizetype>(text.size(), 99);
    for (qsizetype i = 0; i < n; ++i)
        buffer[static_cast<std::size_t>(i + 1)] = platform::CharToCp1250(text.at(i));
    return 0;
}

QString ErrorBufToText(const ErrorTextBuffer& buffer)
{
    QByteArray codes;
    // Word 0 is taken when non-zero, although TextToErrorBuf leaves it 0; from word 1 on, reading
    // stops at the first zero word or at the end, using only the low 8 bits of each word.
    if (buffer[0] != 0)
        codes.append(static_cast<char>(buffer[0] & 0xFF));
    for (std::size_t i = 1; i < buffer.size() && buffer[i] != 0; ++i)
        codes.append(static_cast<char>(buffer[i] & 0xFF));
    return platform::FromCp1250(codes);
}
