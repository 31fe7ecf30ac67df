/*
 * Runs the connection dialog over the shared record Data. FormShow copies the record into the
 * controls, and ShowRowControls shows up to three labelled rows per interface type from one table,
 * reused when the operator picks another type. Button1Click closes any open link and reads the
 * controls back into Data and its InitParams. It then opens the link in a fixed order: DrvInit,
 * DrvSetConfig and three ReadModuleIdentity exchanges. Each failure shows a text in Panel1 and
 * releases the link; only full success stores the bus address, speed, parity, status text and
 * driver handle.
 */
#include "core/Pripojeni.h"

#include "core/Nxxx639.h"
#include "core/StatusPanels.h"
#include "platform/Codepage.h"
#include "platform/Numbers.h"
#include "rz_driver.h"
#include "ui_Pripojeni.h"

#include <algorithm>
#include <array>
#include <optional>

// ---------------------------------------------------------------------------
// Lookup routines.

namespace {

// Indexed by the speed list's position, so index 4 gives 9600.
constexpr std::array<std::int32_t, 9> Speeds = {600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
constexpr std::uint8_t DefaultSpeedIndex = 4; // "9600 Bd"

// The mode handed to the driver's _SetConfig; its meaning is the driver's.
constexpr std::int32_t ConfigMode = 2;

constexpr std::int32_t DefaultComPort = 1;
constexpr std::uint16_t DefaultIsaBase = 0x300;
// Any smaller UDP timeout the operator enters is raised to this.
constexpr std::int32_t MinUdpTimeout = 1000;
constexpr std::int32_t IpVersion4 = 4;

// Only ASCII hex digits count; anything else gives -1 so the caller can reject the text.
int HexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// Exactly the given characters as hexadecimal digits; nothing when one is not.
std::optional<std::uint16_t> HexDigits(QStringView digits)
{
    // Wraps modulo 65536 as digits are added; the caller passes only three digits, at most 0xFFF.
    std::uint16_t value = 0;
    for (QChar c : digits) {
        const int d = HexDigit(c);
        if (d < 0)
            return std::nullopt;
        value = static_cast<std::uint16_t>(value * 16 + d);
    }
    return value;
}

QString IsaBaseText(std::uint16_t base)
{
    // Three upper-case hex digits and a trailing "h": 0x300 gives "300h", 0x2a0 gives "2A0h".
    return QStringLiteral("%1").arg(base, 3, 16, QLatin1Char('0')).toUpper() + QLatin1Char('h');
}

} // namespace

std::int32_t SpeedFromIndex(std::uint8_t index)
{
    // An index past the list, like 255 from an empty selection, falls back to 9600.
    return index < Speeds.size() ? Speeds[index] : Speeds[DefaultSpeedIndex];
}

std::uint8_t IndexFromSpeed(std::int32_t speed)
{
    // Only an exact match counts: 19200 gives 5, while 14400 falls back to index 4.
    for (std::size_t i = 0; i < Speeds.size(); ++i) {
        if (Speeds[i] == speed)
            return static_cast<std::uint8_t>(i);
    }
    return DefaultSpeedIndex;
}

std::int32_t TimeoutFromSpeedIndex(std::uint32_t index)
{
    // Only the two slowest speeds, 600 and 1200, get 1000 ms; an index of -1 cast to unsigned is
    // huge and gets 500.
    return index <= 1 ? 1000 : 500;
}

std::int32_t ParityCode(std::int32_t parityIndex)
{
    // Maps the parity list's order to the driver's codes; any other index, including -1, gives the
    // even code.
    switch (parityIndex) {
    case 0: return 1; // even
    case 1: return 2; // odd
    case 2: return 0; // none
    default: return 1;
    }
}

// ---------------------------------------------------------------------------
// The row controls per interface type. One table serves the dialog's show and
// the operator's choice of another interface, so the two can never disagree.

namespace {

// What a row shows: the value taken from Data, or which list to show.
enum class RowValue { None, ComPort, IsaBase, IpAddress, Euart, UdpPort, Parity, UdpTimeout };

struct Row {
    // Parsed as UTF-8 because the captions hold Czech letters.
    const char* Caption; // UTF-8; nullptr: the row is empty
    RowValue Value;
};

// Each row pairs a fixed label with the control named beside it; Edit2 serves several types with
// different meanings.
struct InterfaceRows {
    Row Row1; // Label3 with Edit2 or ComboBox4
    Row Row2; // Label6 with Edit3 or ComboBox3
    Row Row3; // Label7 with Edit4
};

constexpr Row NoRow{nullptr, RowValue::None};

// One entry per interface type, in type order, indexed directly by the type.
constexpr std::array<InterfaceRows, InterfaceTypeCount> RowsOfType = {{
    /* 0 COM port, Velnet-2 */ {{"Číslo portu COMx", RowValue::ComPort}, NoRow, NoRow},
    /* 1 ISA card */ {{"Bázová adresa PCI-639", RowValue::IsaBase}, NoRow, NoRow},
    /* 2 PCI card */ {NoRow, NoRow, NoRow},
    /* 3 USB converter */ {NoRow, NoRow, NoRow},
    /* 4 LAN converter */
    {{"IP adresa", RowValue::IpAddress}, {"UDP port", RowValue::UdpPort}, {"UDP timeout", RowValue::UdpTimeout}},
    /* 5 COM port, Modbus RTU */ {{"Číslo portu COMx", RowValue::ComPort}, {"Parita", RowValue::Parity}, NoRow},
    /* 6 four-channel PCI card */ {{"Řadič EUART", RowValue::Euart}, NoRow, NoRow},
}};

} // namespace

// ---------------------------------------------------------------------------

TFormPripojeni::TFormPripojeni(QWidget* owner)
    : MenuWindow(owner), ui_(std::make_unique<Ui::TFormPripojeni>())
{
    ui_->setupUi(this);
    // A dialog border with the system menu and a minimise button; not resizable.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // Fixes the size the form layout gave, so the window cannot be resized.
    setFixedSize(size());

    // The status line: a white sunken panel, text on the left.
    QPalette palette = ui_->Panel1->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    ui_->Panel1->setPalette(palette);
    // Without auto-fill the white Window colour would not be painted.
    ui_->Panel1->setAutoFillBackground(true);

    // Only the operator's choice fires the change handler.
    connect(ui_->ComboBox2, &QComboBox::activated, this, &TFormPripojeni::ComboBox2Change);
    connect(ui_->Button1, &QPushButton::clicked, this, &TFormPripojeni::Button1Click);
    connect(ui_->Button2, &QPushButton::clicked, this, &TFormPripojeni::Button2Click);
}

TFormPripojeni::~TFormPripojeni() = default;

void TFormPripojeni::ShowText(const QString& text)
{
    ShowStatus(ui_->Panel1, text);
}

void TFormPripojeni::FormShow()
{
    if (Data == nullptr)
        return;
    ui_->Edit1->setText(QString::number(Data->Address));
    ui_->ComboBox1->setCurrentIndex(IndexFromSpeed(Data->Speed));
    // Keeps the stored type within 0..7; a 7 still matches no table row, so ShowRowControls then
    // shows no rows.
    Data->InterfaceType &= 7;
    ui_->ComboBox2->setCurrentIndex(Data->InterfaceType);
    ui_->ComboBox3->setCurrentIndex(Data->ParityIndex);
    ui_->ComboBox4->setCurrentIndex(Data->EuartChannel);
    ShowRowControls(Data->InterfaceType);
    ShowText(Data->StatusText);
}

// Runs only on the operator's choice in ComboBox2; the record is not changed until Button1 is
// pressed.
void TFormPripojeni::ComboBox2Change(int index)
{
    if (Data == nullptr)
        return;
    ShowRowControls(index);
    // The EUART row's list is shown without being set by ShowRowControls, so it is reloaded from
    // the record here.
    if (index == Pci2647U)
        ui_->ComboBox4->setCurrentIndex(Data->EuartChannel);
}

void TFormPripojeni::ShowRowControls(int interfaceType)
{
    QLabel* const captions[] = {ui_->Label3, ui_->Label6, ui_->Label7};
    QWidget* const controls[] = {ui_->Edit2, ui_->Edit3, ui_->Edit4, ui_->ComboBox3, ui_->ComboBox4};
    // Everything is hidden first, so no control of the previously shown type stays visible.
    for (QLabel* label : captions)
        label->hide();
    for (QWidget* control : controls)
        control->hide();
    // An index of -1 from an empty list leaves all rows hidden.
    if (interfaceType < 0 || interfaceType >= InterfaceTypeCount)
        return;

    const InterfaceRows& rows = RowsOfType[static_cast<std::size_t>(interfaceType)];
    const Row* const rowOf[] = {&rows.Row1, &rows.Row2, &rows.Row3};
    for (int i = 0; i < 3; ++i) {
        const Row& row = *rowOf[i];
        if (row.Caption == nullptr)
            continue;
        captions[i]->setText(QString::fromUtf8(row.Caption));
        captions[i]->show();
        // Edit values come from Data, not from what the operator typed before switching, so a
        // switch back shows the stored values.
        switch (row.Value) {
        case RowValue::ComPort:
            ui_->Edit2->setText(QString::number(Data->ComPort));
            ui_->Edit2->show();
            break;
        case RowValue::IsaBase:
            ui_->Edit2->setText(IsaBaseText(Data->IsaBaseAddress));
            ui_->Edit2->show();
            break;
        case RowValue::IpAddress:
            ui_->Edit2->setText(Data->IpAddress);
            ui_->Edit2->show();
            break;
        case RowValue::Euart:
            ui_->ComboBox4->show();
            break;
        case RowValue::UdpPort:
            ui_->Edit3->setText(QString::number(Data->UdpPort));
            ui_->Edit3->show();
            break;
        case RowValue::Parity:
            ui_->ComboBox3->show();
            break;
        case RowValue::UdpTimeout:
            ui_->Edit4->setText(QString::number(Data->UdpTimeout));
            ui_->Edit4->show();
            break;
        case RowValue::None:
            break;
        }
    }
}

void TFormPripojeni::Button2Click()
{
    reject();
}

// ---------------------------------------------------------------------------
// The connect sequence. It runs without processing window messages, so Panel1
// is repainted explicitly before the driver is called and after success.

void TFormPripojeni::Button1Click()
{
    // The dialog does nothing without a record; every step below writes into it.
    if (Data == nullptr)
        return;
    // Must run before Data->InterfaceType is overwritten below, because closing uses the type the
    // link was opened with.
    CloseOpenLink();
    ShowText(QStringLiteral("Probíhá inicializace připojení"));

    // Taken first so the normalised address is shown even if a later step fails; Data->Address
    // changes only on success.
    const std::uint8_t busAddress = TakeBusAddress();
    const int speedIndex = ui_->ComboBox1->currentIndex();
    const int interfaceType = ui_->ComboBox2->currentIndex();
    const int parityIndex = ui_->ComboBox3->currentIndex();

    // A list with nothing chosen gives a type outside 0..6, refused below.
    Data->InterfaceType = static_cast<std::uint8_t>(interfaceType);
    Data->InitParams.fill(0);
    QByteArray ipText;
    // A failed parameter check has already shown its message; no library is loaded yet.
    if (!TakeInterfaceParameters(interfaceType, ipText))
        return;

    const std::uint8_t type = Data->InterfaceType;
    std::int32_t handle = 0;
    // On failure the handle is not stored and DrvDone is not called; the driver layer keeps the
    // failed library only for its text.
    std::int32_t result = DrvInit(type, handle, Data->InitParams, ipText);
    QString text = DriverText(type, result);
    if (result != 0) {
        ShowText(QStringLiteral("Chyba inicializace připojení - ") + text);
        Data->Connected = false;
        return;
    }

    // Marked connected once DrvInit succeeds; AbandonLink clears it if a later step fails.
    Data->Connected = true;
    const std::int32_t speed = SpeedFromIndex(static_cast<std::uint8_t>(speedIndex));
    // An empty speed list gives index -1: SpeedFromIndex sees 255 and uses 9600, the timeout
    // becomes 500.
    result = DrvSetConfig(type, handle, speed, TimeoutFromSpeedIndex(static_cast<std::uint32_t>(speedIndex)),
                          ConfigMode, ParityCode(parityIndex));
    text = DriverText(type, result);
    if (result != 0) {
        ShowText(QStringLiteral("Chyba inicializace připojení - ") + text);
        AbandonLink(handle);
        return;
    }

    // The model name in two four-character halves and the firmware version, read in this order.
    constexpr std::uint8_t IdentityParts[] = {rz::Sub::ModelCharacters1To4, rz::Sub::ModelCharacters5To8,
                                              rz::Sub::FirmwareVersion};
    QString parts[std::size(IdentityParts)];
    for (std::size_t part = 0; part < std::size(IdentityParts); ++part) {
        const ModuleReply reply = ModuleExchange(type, handle, busAddress, ReadModuleIdentity(IdentityParts[part]));
        text = DriverText(type, reply.Status);
        if (!reply.Ok()) {
            ShowText(text);
            AbandonLink(handle);
            return;
        }
        // Each reply carries four characters, B1..B4, taken as code page 1250 bytes.
        for (std::uint8_t byte : {reply.B1, reply.B2, reply.B3, reply.B4})
            parts[part] += platform::CharFromCp1250(byte);
    }

    // E.g. parts "ABCD", "EFGH" and "1.02" give "ABCDEFGH v.1.02".
    const QString identity = parts[0] + parts[1] + QStringLiteral(" v.") + parts[2];
    Data->ModuleIdentity = identity;
    ShowText(QStringLiteral("Připojení úspěšně inicializováno. Připojen modul   ") + identity);
    // Stored only now, so a failed attempt leaves the record's previous address, speed, parity and
    // handle.
    Data->Address = busAddress;
    Data->Speed = speed;
    Data->ParityIndex = static_cast<std::uint8_t>(parityIndex);
    Data->StatusText = QStringLiteral("V pořádku");
    Data->DriverHandle = handle;
}

void TFormPripojeni::CloseOpenLink()
{
    // Only a link marked connected with a non-zero handle is closed; otherwise the flag is just
    // cleared.
    if (Data->Connected && Data->DriverHandle != 0) {
        // The link was opened with the type stored then, whatever the list shows now.
        std::int32_t handle = Data->DriverHandle;
        DrvDone(Data->InterfaceType, handle);
        // DrvDone may change the handle through its reference; whatever it leaves is kept.
        Data->DriverHandle = handle;
    }
    Data->Connected = false;
}

std::uint8_t TFormPripojeni::TakeBusAddress()
{
    // An unparsable text gives 0; larger values keep their low byte, so 300 becomes 44.
    const std::int32_t value = platform::ParseInt32(ui_->Edit1->text()).value_or(0);
    const auto address = static_cast<std::uint8_t>(value & 0xFF);
    ui_->Edit1->setText(QString::number(address));
    return address;
}

// Each branch fills only the InitParams words its type's _Init reads; the caller zeroed the rest.
bool TFormPripojeni::TakeInterfaceParameters(int interfaceType, QByteArray& ipText)
{
    switch (interfaceType) {
    case ComVelnet:
    case ComModbus:
        return TakeComPort();
    case IsaPci639:
        TakeIsaBase();
        return true;
    case Pci2639:
    case Usb2639:
        return true;
    case LanRz2639:
        return TakeLanParameters(ipText);
    case Pci2647U: {
        const int channel = ui_->ComboBox4->currentIndex();
        Data->EuartChannel = channel;
        // Word 3 carries the chosen EUART channel for the four-channel card.
        Data->InitParams[3] = channel;
        return true;
    }
    // Reached for -1 when no type is chosen, refusing the connect before any library is loaded.
    default:
        ShowText(QStringLiteral("Neznámý typ rozhraní"));
        return false;
    }
}

bool TFormPripojeni::TakeComPort()
{
    // An unparsable text gives port 1.
    const std::int32_t value = platform::ParseInt32(ui_->Edit2->text()).value_or(DefaultComPort);
    // Modulo 65536 as a 16-bit port number: -1 becomes 65535.
    const auto port = static_cast<std::uint16_t>(value);
    ui_->Edit2->setText(QString::number(port));
    // The record keeps only the low byte, while the driver gets the full 16-bit number in word 0.
    Data->ComPort = static_cast<std::uint8_t>(port & 0xFF);
    Data->InitParams[0] = port;
    return true;
}

void TFormPripojeni::TakeIsaBase()
{
    // Four characters: three hexadecimal digits and the "h" that the edit shows.
    const QString text = ui_->Edit2->text();
    std::uint16_t base = DefaultIsaBase;
    // Any other length, or a non-hex digit among the first three, falls back to 0x300; e.g. "2A0h"
    // gives 0x2A0.
    if (text.size() == 4)
        base = HexDigits(QStringView(text).left(3)).value_or(DefaultIsaBase);
    // Rewritten so the edit always shows the base actually used.
    ui_->Edit2->setText(IsaBaseText(base));
    Data->IsaBaseAddress = base;
    Data->InitParams[0] = base;
}

bool TFormPripojeni::TakeLanParameters(QByteArray& ipText)
{
    // Only emptiness is checked here; the address text itself goes to the driver unchanged.
    if (ui_->Edit2->text().isEmpty()) {
        ShowText(QStringLiteral("Neplatná IP adresa"));
        return false;
    }
    Data->IpAddress = ui_->Edit2->text();

    // Port and timeout must both parse and lie within 0..65535, or the connect stops with its
    // message.
    const auto port = platform::ParseInt32(ui_->Edit3->text());
    if (!port || *port < 0 || *port > 65535) {
        ShowText(QStringLiteral("Neplatný UDP port"));
        return false;
    }
    Data->UdpPort = *port;

    const auto timeout = platform::ParseInt32(ui_->Edit4->text());
    if (!timeout || *timeout < 0 || *timeout > 65535) {
        ShowText(QStringLiteral("Neplatný UDP timeout"));
        return false;
    }
    // E.g. an entry of 500 becomes 1000.
    Data->UdpTimeout = std::max(*timeout, MinUdpTimeout);

    Data->IpVersion = IpVersion4;
    // Word 0 refers to the address text that the driver layer passes right
    // after the sixteen words.
    Data->InitParams[0] = RZ_IP_TEXT_OFFSET;
    // Port, timeout and IP version follow the offset word in the order the LAN driver's block
    // expects.
    Data->InitParams[1] = Data->UdpPort;
    Data->InitParams[2] = Data->UdpTimeout;
    Data->InitParams[3] = IpVersion4;
    // Converted to code page 1250 bytes; DrvInit appends them after the sixteen words.
    ipText = platform::ToCp1250(Data->IpAddress);
    return true;
}

// Releases a link that opened but failed a later step; the handle DrvDone leaves is stored so the
// record matches the driver.
void TFormPripojeni::AbandonLink(std::int32_t& handle)
{
    DrvDone(Data->InterfaceType, handle);
    Data->DriverHandle = handle;
    Data->Connected = false;
}
