#include "windows/OkamAINservis.h"

#include "windows/LiveGrid.h"
#include "ui_OkamAINservis.h"

#include <array>

namespace {

// Messages are processed before every exchange, so the timer is off during
// the tick; the address is taken again each tick.
const LiveSettings OkamAinServisSettings{
    .IntervalMs = 100,
    .TimerOffDuringTick = true,
    .Messages = TickMessages::BeforeEvery,
    .BusAddressEachTick = true,
};

const QString ColumnHeads[] = {
    QStringLiteral("Hodnota AD [d]"),      QStringLiteral("Hodnota ADK [d]"),
    QStringLiteral("Hodnota UR [V,ohm]"),  QStringLiteral("Výsledek UR [V,ohm]"),
    QStringLiteral("Výsledek T [°C]"),     QStringLiteral("Výsledek"),
    QStringLiteral("Výsledek USER"),       QStringLiteral("Teplota svorky [°C]"),
    QStringLiteral("GND 1x-64x, Rref"),
};
constexpr int InputRows = 8; // rows 1..8 are AIN0..AIN7
constexpr int ThermometerRow = 9;

enum class Shown {
    Count,      // unsigned 32-bit count
    Value,      // module value with its own decimals
    OneDecimal, // module value with one decimal, whatever it carries
};

// Which flag byte of the tick marks a cell as faulty.
enum class Flags { None, RawCounts, UserResults };

namespace G = ServiceGroup;

// One service group: its four values go down one column, value k to row
// firstRow + k.
struct GroupRead {
    std::uint8_t group;
    int column;
    int firstRow;
    Shown shown;
    Flags flags;
};

// In the order of the tick, after the two flag bytes and before the internal
// thermometer. Group 19 is never requested.
constexpr GroupRead GroupReads[] = {
    {G::RawCounts0, 1, 1, Shown::Count, Flags::RawCounts},
    {G::RawCounts0 + 1, 1, 5, Shown::Count, Flags::RawCounts},
    {G::CorrectedCounts0, 2, 1, Shown::Count, Flags::None},
    {G::CorrectedCounts0 + 1, 2, 5, Shown::Count, Flags::None},
    {G::UncorrectedValues0, 3, 1, Shown::Value, Flags::None},
    {G::UncorrectedValues0 + 1, 3, 5, Shown::Value, Flags::None},
    {G::CalibratedValues0, 4, 1, Shown::Value, Flags::None},
    {G::CalibratedValues0 + 1, 4, 5, Shown::Value, Flags::None},
    {G::Temperatures0, 5, 1, Shown::Value, Flags::None},
    {G::Temperatures0 + 1, 5, 5, Shown::Value, Flags::None},
    {G::Values0, 6, 1, Shown::Value, Flags::None},
    {G::Values0 + 1, 6, 5, Shown::Value, Flags::None},
    {G::UserResults0, 7, 1, Shown::Value, Flags::UserResults},
    {G::UserResults0 + 1, 7, 5, Shown::Value, Flags::UserResults},
    {G::TerminalTemperatures0, 8, 1, Shown::OneDecimal, Flags::None},
    {G::TerminalTemperatures0 + 1, 8, 5, Shown::OneDecimal, Flags::None},
    {G::Ground, 9, 1, Shown::Count, Flags::None},
    {G::GroundAndReference, 9, 5, Shown::Count, Flags::None},
};

// Value 0 is the thermometer's count, value 1 its temperature.
constexpr int ThermometerCountColumn = 1;
constexpr int ThermometerValueColumn = 5;

const QString FaultyPrefix = QStringLiteral("Err - ");

// Value k of a service group: reply bytes 4k..4k+3, least significant first,
// one byte in the low byte of each reply word.
using ServiceValue = std::array<std::uint8_t, 4>;

ServiceValue ValueOf(const ModuleReply& reply, int k)
{
    ServiceValue v{};
    for (int i = 0; i < 4; ++i)
        v[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(reply.Reply[static_cast<std::size_t>(4 * k + i)]);
    return v;
}

QString Text(const ServiceValue& v, Shown shown)
{
    switch (shown) {
    case Shown::Count:
        return QString::number(PackDWord(v[0], v[1], v[2], v[3]));
    case Shown::Value:
        return ModuleValueText(v[0], v[1], v[2], v[3]);
    case Shown::OneDecimal:
        break;
    }
    return ModuleValueText(v[0], v[1], v[2], v[3], 1);
}

} // namespace

TFormOkamAINservis::TFormOkamAINservis(QWidget* owner)
    : LiveWindow(owner, OkamAinServisSettings), ui_(std::make_unique<Ui::TFormOkamAINservis>())
{
    ui_->setupUi(this);
    connect(ui_->Button1, &QPushButton::clicked, this, &TFormOkamAINservis::Button1Click);
    FormCreate();
    StartLive(ui_->StatusBar1);
}

TFormOkamAINservis::~TFormOkamAINservis() = default;

void TFormOkamAINservis::FormCreate()
{
    BusAddress = 0;
    SetUpGrid(ui_->StringGrid1, {45, 120, 120, 120, 120, 120, 120, 120, 120, 120});
    for (int n = 0; n < InputRows; ++n)
        SetCell(ui_->StringGrid1, 0, n + 1, QStringLiteral("AIN%1").arg(n));
    SetCell(ui_->StringGrid1, 0, ThermometerRow, QStringLiteral("IT"));
    int column = 1;
    for (const QString& head : ColumnHeads)
        SetCell(ui_->StringGrid1, column++, 0, head);
}

// Every cell is written as soon as its group has come; the flags read at the
// start apply to this tick only.
void TFormOkamAINservis::Timer1Timer()
{
    LiveTick tick(*this);
    if (!tick)
        return;
    ModuleReply reply;
    if (!tick.Exchange(ReadServiceRegister(ServiceRegister::RawErrorFlags), reply))
        return;
    const std::uint8_t rawFlags = reply.B1;
    if (!tick.Exchange(ReadServiceRegister(ServiceRegister::UserErrorFlags), reply))
        return;
    const std::uint8_t userFlags = reply.B1;

    for (const GroupRead& read : GroupReads) {
        if (!tick.Exchange(ReadServiceBlock(read.group), reply))
            return;
        const std::uint8_t flags = read.flags == Flags::RawCounts     ? rawFlags
                                   : read.flags == Flags::UserResults ? userFlags
                                                                      : 0;
        for (int k = 0; k < 4; ++k) {
            const int row = read.firstRow + k;
            const bool faulty = (flags >> (row - 1)) & 1; // row r is input r - 1
            const QString text = Text(ValueOf(reply, k), read.shown);
            SetCell(ui_->StringGrid1, read.column, row, faulty ? FaultyPrefix + text : text);
        }
    }
    if (!ReadThermometer(tick))
        return;
    tick.Done();
}

bool TFormOkamAINservis::ReadThermometer(LiveTick& tick)
{
    ModuleReply reply;
    if (!tick.Exchange(ReadServiceBlock(G::Thermometer), reply))
        return false;
    SetCell(ui_->StringGrid1, ThermometerCountColumn, ThermometerRow, Text(ValueOf(reply, 0), Shown::Count));
    SetCell(ui_->StringGrid1, ThermometerValueColumn, ThermometerRow, Text(ValueOf(reply, 1), Shown::Value));
    return true;
}

void TFormOkamAINservis::Button1Click() { reject(); }
