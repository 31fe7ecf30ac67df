// The live analog inputs, comparator outputs and analog-input service windows
// against the simulated module: their layout (and the short one of the
// four-input model), one tick's exchanges in order, the cell texts under a
// point and a comma locale, the fault and break marks, a failure at every
// exchange of a tick, and the windows shown through the main window's commands.
#include "LocaleScope.h"
#include "PrintTo.h"
#include "SimControl.h"
#include "SimLink.h"
#include "VirtualClock.h"
#include "WindowTest.h"

#include "core/Hlavni.h"
#include "core/Nxxx639.h"
#include "windows/LiveGrid.h"
#include "windows/OkamAIN.h"
#include "windows/OkamAINservis.h"
#include "windows/OkamKOMP.h"
#include "windows/SettingsAndLiveWindows.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

namespace {

using Request = SentRequest;
using Cells = std::vector<std::pair<int, int>>; // (column, row)

QTableWidget* Grid(QWidget* w) { return w->findChild<QTableWidget*>(QStringLiteral("StringGrid1")); }

// Takes (column, row) while QTableWidget::item takes (row, column). A cell with no item reports a
// non-fatal failure naming the cell and gives an empty text, so the comparison that follows fails
// instead of crashing.
QString Cell(QWidget* w, int column, int row)
{
    const QTableWidgetItem* item = Grid(w)->item(row, column);
    EXPECT_NE(item, nullptr) << column << "," << row;
    return item != nullptr ? item->text() : QString();
}

// Every cell, row by row.
QStringList Snapshot(QWidget* w)
{
    // Row-major order: cell (c, r) sits at index r × columnCount + c. The failure test's `at`
    // lambda indexes snapshots by this rule.
    QStringList texts;
    for (int r = 0; r < Grid(w)->rowCount(); ++r)
        for (int c = 0; c < Grid(w)->columnCount(); ++c)
            texts << Cell(w, c, r);
    return texts;
}

// Packs four bytes little-endian with d1 lowest. For example, Bytes(0x39, 0x30, 0x00, 0x03) gives
// 0x03003039: magnitude 0x3039 = 12345 in the low bytes and the decimal count 3 in the top byte.
std::uint32_t Bytes(std::uint8_t d1, std::uint8_t d2, std::uint8_t d3, std::uint8_t d4)
{
    return d1 | std::uint32_t(d2) << 8 | std::uint32_t(d3) << 16 | std::uint32_t(d4) << 24;
}

// A PackedValue: magnitude, decimals byte D4.
std::uint32_t Packed(std::uint32_t magnitude, std::uint8_t d4) { return (magnitude & 0x7FFFFF) | std::uint32_t(d4) << 24; }

// Lays out the four 32-bit values of one service group as 16 bytes. Value k takes bytes 4k..4k+3,
// each value lowest byte first, the same order Bytes uses.
void SetGroup(int group, const std::array<std::uint32_t, 4>& values)
{
    std::uint8_t bytes[16];
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 4; ++i)
            bytes[4 * k + i] = static_cast<std::uint8_t>(values[static_cast<std::size_t>(k)] >> (8 * i));
    SimSetServiceGroup(group, bytes);
}

// Expected texts are written for a point locale. Under a comma locale every point becomes a comma,
// so "Err - 23.46" becomes "Err - 23,46", while texts without a point stay as they are.
QString InLocale(const char* pointText, bool comma)
{
    QString text = QString::fromLatin1(pointText);
    return comma ? text.replace(QLatin1Char('.'), QLatin1Char(',')) : text;
}

// ---------------------------------------------------------------------------
// The service view's table of reads, as the module's service groups are laid out.

enum class Format { Count, Value, OneDecimal };
// Which flag byte marks a read's cells with "Err - ". Raw uses RawErrorFlags and User uses
// UserErrorFlags, where bit n marks input AINn. None is never marked.
enum class Flag { None, Raw, User };

// One service group's four values fill four consecutive rows, firstRow..firstRow+3, of one column.
// firstRow 1 covers AIN0..AIN3 and firstRow 5 covers AIN4..AIN7.
struct ServiceRead {
    int group, column, firstRow;
    Format format;
    Flag flag;
};

// The order is the order of the tick's group reads after its first two exchanges: FailureCases
// maps exchange e to entry e − 3. Group 4, the internal thermometer, is read last and is not in
// the table, because it fills row IT rather than four input rows.
const ServiceRead ServiceTable[] = {
    {5, 1, 1, Format::Count, Flag::Raw},   {6, 1, 5, Format::Count, Flag::Raw},
    {7, 2, 1, Format::Count, Flag::None},  {8, 2, 5, Format::Count, Flag::None},
    {9, 3, 1, Format::Value, Flag::None},  {10, 3, 5, Format::Value, Flag::None},
    {11, 4, 1, Format::Value, Flag::None}, {12, 4, 5, Format::Value, Flag::None},
    {13, 5, 1, Format::Value, Flag::None}, {14, 5, 5, Format::Value, Flag::None},
    {15, 6, 1, Format::Value, Flag::None}, {16, 6, 5, Format::Value, Flag::None},
    {17, 7, 1, Format::Value, Flag::User}, {18, 7, 5, Format::Value, Flag::User},
    {20, 8, 1, Format::OneDecimal, Flag::None}, {21, 8, 5, Format::OneDecimal, Flag::None},
    {2, 9, 1, Format::Count, Flag::None},  {3, 9, 5, Format::Count, Flag::None},
};

// Value k of group g: magnitude 100 g + k (+ 10000 in variant 1), k decimals.
std::uint32_t ServiceMagnitude(int group, int k, int variant) { return std::uint32_t(100 * group + k + 10000 * variant); }

// Gives every group the service view reads, group 4 included, distinct values. Value k carries k
// in its decimals byte. For example, group 9, value 2, variant 0 is magnitude 902 with D4 = 2,
// which the view shows as "9.02".
void SetServiceGroups(int variant)
{
    for (int g : {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 20, 21}) {
        std::array<std::uint32_t, 4> values{};
        for (int k = 0; k < 4; ++k)
            values[static_cast<std::size_t>(k)] = Packed(ServiceMagnitude(g, k, variant), std::uint8_t(k));
        SetGroup(g, values);
    }
}

// What a cell shows for value k of group g, under a point locale, written
// without the program's formatting.
QString ServiceText(int group, int k, int variant, Format format)
{
    // Recomputes the expected text from the magnitude alone. A value's decimals always equal its
    // index k here, so the value is magnitude / 10^k.
    const std::uint32_t magnitude = ServiceMagnitude(group, k, variant);
    const double value = magnitude / std::pow(10.0, k);
    switch (format) {
    case Format::Count:
        // A count shows the whole 32-bit word, decimals byte included. For group 5, value 1: 501 |
        // 1 << 24 = 16777717, the spot check's 0x01000000 + 501.
        return QString::number(magnitude | std::uint32_t(k) << 24);
    case Format::Value:
        // Group 9, value 3: 903 / 1000 with three decimals gives "0.903", the text in column 3 of
        // row AIN3.
        return QString::number(value, 'f', k);
    case Format::OneDecimal:
        break;
    }
    // OneDecimal leaves the switch and always rounds to one decimal, whatever k is. Group 20,
    // value 2: 2002 / 100 = 20.02, shown "20.0".
    return QString::number(value, 'f', 1);
}

// Ten column heads for the service grid's ten columns; the corner cell is empty.
const QStringList ServiceHeads = {
    "", "Hodnota AD [d]", "Hodnota ADK [d]", "Hodnota UR [V,ohm]", "Výsledek UR [V,ohm]", "Výsledek T [°C]",
    "Výsledek", "Výsledek USER", "Teplota svorky [°C]", "GND 1x-64x, Rref",
};
// Row names of the service grid: the corner, AIN0..AIN7, then IT for the internal thermometer in
// row 9.
const QStringList ServiceRowNames = {"", "AIN0", "AIN1", "AIN2", "AIN3", "AIN4", "AIN5", "AIN6", "AIN7", "IT"};

// ---------------------------------------------------------------------------

class LiveAnalog : public SimTest {
protected:
    // Its OnProcessMessages callback runs each time a window processes messages during a tick.
    // Tests set it just before one tick and clear it right after.
    VirtualClock clock_;
};

// The analog values the two small windows show, one per input.
struct ValueCase {
    // Raw bytes of the input's register, packed by Bytes with d1 lowest. d1..d3 carry the
    // magnitude and bit 7 of d3 the sign; d4 carries the decimal count.
    std::uint8_t d1, d2, d3, d4;
    const char* text; // under a point locale
};
// Input n holds case n, and both the analog-input and the comparator windows show these texts. Two
// traces: 0x7FFFFF = 8388607 with the sign and ten decimals gives "-0.0008388607"; a count of 0x7F
// = 127 is above 10, so magnitude 1 stays undivided and shows "1".
const ValueCase InputValues[8] = {
    {0x39, 0x30, 0x00, 0x03, "12.345"},        // 12345, three decimals
    {0x39, 0x30, 0x80, 0x03, "-12.345"},       // the sign in bit 7 of D3
    {0x39, 0x30, 0x00, 0x83, "12.345"},        // bit 7 of D4 ignored
    {0x39, 0x30, 0x00, 0x0B, "12345"},         // a decimal count above 10: undivided
    {0x39, 0x30, 0x00, 0x02, "123.45"},
    {0x39, 0x30, 0x00, 0x04, "1.2345"},
    {0xFF, 0xFF, 0xFF, 0x0A, "-0.0008388607"}, // the largest magnitude, ten decimals
    {0x01, 0x00, 0x00, 0x7F, "1"},
};

// Writes case n's word into register n, the register the windows read for input AINn.
void SetInputValues()
{
    for (int n = 0; n < 8; ++n) {
        const ValueCase& v = InputValues[n];
        SimSetRegister(n, Bytes(v.d1, v.d2, v.d3, v.d4));
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Layout

TEST_F(LiveAnalog, EachWindowHasItsCaptionSizesHeadersAndAGridThatTakesNoInput)
{
    // The client size is checked as the size, the minimum and the maximum, so each window is
    // fixed. Widths are the designed cell widths without the grid line that follows each cell.
    const struct {
        const char* name;
        WindowMaker make;
        const char* caption;
        QSize client;
        QRect grid, button;
        std::vector<int> widths;
        QStringList row0, column0;
    } cases[] = {
        {"OkamAIN", Maker<TFormOkamAIN>(), " Okamžité hodnoty analogových vstupů", {322, 284}, {16, 16, 289, 181},
         {136, 224, 75, 25}, {45, 120, 120}, {"", "Přerušení TC", "Hodnota"},
         {"", "AIN0", "AIN1", "AIN2", "AIN3", "AIN4", "AIN5", "AIN6", "AIN7"}},
        {"OkamKOMP", Maker<TFormOkamKOMP>(), " Okamžité hodnoty komparátorů", {322, 284}, {16, 16, 289, 181},
         {136, 224, 75, 25}, {45, 120, 120}, {"", "Hodnota", "Výstup DOUT0-3"},
         {"", "AIN0", "AIN1", "AIN2", "AIN3", "AIN4", "AIN5", "AIN6", "AIN7"}},
        {"OkamAINservis", Maker<TFormOkamAINservis>(), " Okamžité hodnoty analogových vstupů", {1135, 276},
         {0, 0, 1136, 201}, {528, 216, 75, 25}, {45, 120, 120, 120, 120, 120, 120, 120, 120, 120}, ServiceHeads,
         ServiceRowNames},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = Show(c.make(), &data_); // not connected: the designed layout stays
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(w->size(), c.client);
        EXPECT_EQ(w->minimumSize(), c.client);
        EXPECT_EQ(w->maximumSize(), c.client);
        // Show starts the refresh timer at 100 ms.
        EXPECT_EQ(w->Timer1->interval(), 100);
        EXPECT_TRUE(w->Timer1->isActive());
        // The window takes its bus address from the data block when shown.
        EXPECT_EQ(w->BusAddress, data_.Address);

        QTableWidget* grid = Grid(w.get());
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->geometry(), c.grid);
        ASSERT_EQ(grid->columnCount(), static_cast<int>(c.widths.size()));
        // Row and column counts come from the expected texts and widths, so each list is also a
        // check that the grid is complete.
        ASSERT_EQ(grid->rowCount(), static_cast<int>(c.column0.size()));
        // A cell is its designed size and the grid line after it.
        for (int col = 0; col < grid->columnCount(); ++col)
            EXPECT_EQ(grid->columnWidth(col), c.widths[static_cast<std::size_t>(col)] + GridLineWidth) << "column " << col;
        for (int row = 0; row < grid->rowCount(); ++row)
            EXPECT_EQ(grid->rowHeight(row), 19 + GridLineWidth) << "row " << row;
        EXPECT_FALSE(grid->horizontalHeader()->isVisible());
        EXPECT_FALSE(grid->verticalHeader()->isVisible());
        EXPECT_EQ(grid->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        EXPECT_EQ(grid->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
        EXPECT_EQ(grid->selectionMode(), QAbstractItemView::NoSelection);
        EXPECT_EQ(grid->focusPolicy(), Qt::NoFocus);
        EXPECT_EQ(grid->currentItem(), nullptr);
        EXPECT_TRUE(grid->showGrid());

        // The fixed row and column carry their texts; every value cell is empty
        // until a tick reaches it, and no cell can be edited or selected.
        for (int row = 0; row < grid->rowCount(); ++row) {
            for (int col = 0; col < grid->columnCount(); ++col) {
                // Row 0 holds the column heads and column 0 the row names; the corner comes from
                // row0[0], which is empty in every case. Every other cell has an item but no text.
                const QString expected = row == 0 ? c.row0[col] : col == 0 ? c.column0[row] : QString();
                EXPECT_EQ(Cell(w.get(), col, row), expected) << col << "," << row;
                // Both flags are masked out together, so any cell that can be edited or selected
                // fails.
                EXPECT_EQ(grid->item(row, col)->flags() & (Qt::ItemIsEditable | Qt::ItemIsSelectable), Qt::ItemFlags())
                    << col << "," << row;
            }
        }
        auto* button = w->findChild<QPushButton*>(QStringLiteral("Button1"));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QStringLiteral("Cancel"));
        EXPECT_EQ(button->geometry(), c.button);
        auto* bar = w->findChild<QStatusBar*>(QStringLiteral("StatusBar1"));
        ASSERT_NE(bar, nullptr);
        EXPECT_FALSE(bar->isSizeGripEnabled());
        // The status bar's bottom pixel is the client's last row, so the bar sits on the window's
        // bottom edge.
        EXPECT_EQ(bar->geometry().bottom(), c.client.height() - 1);
        ASSERT_NE(Panel(w.get()), nullptr);

        // Cancel hides the window and stops its timer; a hidden window ticking on would keep using
        // the bus.
        button->click();
        EXPECT_FALSE(w->isVisible());
        EXPECT_FALSE(w->Timer1->isActive());
    }
}

// A grid of its designed height shows the header and its rows whole and
// nothing of a further row, and its columns likewise: a row takes its height
// and the grid line after it, the last line in view lying under the frame.
TEST_F(LiveAnalog, EachGridShowsItsRowsAndColumnsWholeAndNothingMore)
{
    // rowsInView counts the header row. Nine rows means the header plus AIN0..AIN7, and five rows
    // the header plus AIN0..AIN3. The service grid always shows ten rows, whatever the identity.
    const struct {
        const char* name;
        WindowMaker make;
        const char* identity;
        int rowsInView; // the header included
    } cases[] = {
        {"OkamAIN", Maker<TFormOkamAIN>(), "RZ-408   v.1.08", 9},
        {"OkamAIN", Maker<TFormOkamAIN>(), "RZ-204   v.1.08", 5},
        {"OkamKOMP", Maker<TFormOkamKOMP>(), "RZ-408   v.1.08", 9},
        {"OkamKOMP", Maker<TFormOkamKOMP>(), "RZ-204   v.1.08", 5},
        {"OkamAINservis", Maker<TFormOkamAINservis>(), "RZ-204   v.1.08", 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.identity);
        // The identity is set before Show, because the layout is chosen from it when the window
        // opens.
        data_.ModuleIdentity = QString::fromLatin1(c.identity);
        auto w = Show(c.make(), &data_);
        QTableWidget* grid = Grid(w.get());
        const QWidget* view = grid->viewport();
        ASSERT_EQ(grid->frameWidth(), GridLineWidth);
        EXPECT_EQ(view->height(), grid->height() - 2 * GridLineWidth);

        const int lastRow = c.rowsInView - 1;
        EXPECT_EQ(grid->rowAt(0), 0);
        EXPECT_EQ(grid->rowAt(view->height() - 1), lastRow);
        EXPECT_EQ(grid->rowViewportPosition(lastRow) + grid->rowHeight(lastRow) - GridLineWidth, view->height());
        const int lastColumn = grid->columnCount() - 1;
        EXPECT_EQ(grid->columnAt(view->width() - 1), lastColumn);
        EXPECT_EQ(grid->columnViewportPosition(lastColumn) + grid->columnWidth(lastColumn) - GridLineWidth,
                  view->width());
    }
}

TEST_F(LiveAnalog, TheFourInputModelGetsTheShortLayoutAndEveryInputIsStillRead)
{
    const struct {
        const char* name;
        WindowMaker make;
        // One tick's exchange count: 1 + 2 × 8 = 17 for analog inputs (a range read and a value
        // read per input), 1 + 8 = 9 for comparators.
        int exchanges;
        // The fifth input's value read comes at exchange 3 + 2 × 4 = 11 in the analog window and 2
        // + 4 = 6 in the comparator window.
        int failingExchange; // the value read of AIN4
    } cases[] = {{"OkamAIN", Maker<TFormOkamAIN>(), 17, 11}, {"OkamKOMP", Maker<TFormOkamKOMP>(), 9, 6}};
    SimSetModel(204);
    TData& data = Link();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const struct {
            const char* identity;
            bool shortLayout;
        } identities[] = {{"RZ-204   v.1.08", true}, {"RZ-408   v.1.08", false}, {"", false}, {"RZ-20", false}};
        for (const auto& id : identities) {
            SCOPED_TRACE(id.identity);
            data.ModuleIdentity = QString::fromLatin1(id.identity);
            auto w = Open(c.make(), &data);
            // The short layout is 80 pixels lower; the grid and the button move up by the same 80.
            const int client = id.shortLayout ? 204 : 284;
            EXPECT_EQ(w->size(), QSize(322, client));
            EXPECT_EQ(Grid(w.get())->geometry(), QRect(16, 16, 289, id.shortLayout ? 101 : 181));
            EXPECT_EQ(w->findChild<QPushButton*>(QStringLiteral("Button1"))->geometry(),
                      QRect(136, id.shortLayout ? 144 : 224, 75, 25));
            EXPECT_EQ(w->findChild<QStatusBar*>(QStringLiteral("StatusBar1"))->geometry().bottom(), client - 1);
        }

        // Inputs 4..7 are read on the short layout too: a failure there ends
        // every tick after rows AIN0..AIN3 took this tick's values.
        data.ModuleIdentity = QStringLiteral("RZ-204   v.1.08");
        auto w = Open(c.make(), &data);
        SimClearLog();
        w->Timer1Timer();
        EXPECT_EQ(SimRequestCount(), c.exchanges);
        EXPECT_EQ(Panel(w.get())->text(), OkText());

        // The value sits in column 2 of the analog window, after the break mark, and in column 1
        // of the comparator window.
        const int valueColumn = c.exchanges == 17 ? 2 : 1;
        // A new AIN0 value, 4321 with two decimals ("43.21"), shows that rows before the failure
        // still take this tick's values.
        SimSetRegister(0, Packed(4321, 2));
        SimFailCommand(Command::ReadRegister, 4, SIM_ERR_REFUSED, SIM_ERR_REFUSED);
        // Two ticks show that the refusal stops every tick at the same exchange while the timer
        // keeps running.
        for (int tick = 0; tick < 2; ++tick) {
            SimClearLog();
            w->Timer1Timer();
            EXPECT_EQ(SimRequestCount(), c.failingExchange);
            EXPECT_EQ(Panel(w.get())->text(), FailureText(SIM_ERR_REFUSED));
            EXPECT_TRUE(w->Timer1->isActive());
            EXPECT_EQ(Cell(w.get(), valueColumn, 1), QStringLiteral("43.21"));
        }
        // The simulator is reset, the four-input model set again and the link rebuilt, so the next
        // window case starts from a fresh link.
        SimReset();
        SimSetModel(204);
        DisconnectSim(data);
        Link();
    }
}

// ---------------------------------------------------------------------------
// Exchanges

TEST_F(LiveAnalog, OneTickMakesTheWindowsExchangesInOrderAtTheAddressOfTheTick)
{
    // Builds an expected request to address 9 with only its command and sub-code set; everything
    // else is zero.
    auto read = [](std::uint8_t command, std::uint8_t sub) { return Request{9, command, sub, 0, 0, 0, 0, 0}; };
    std::vector<Request> ain{read(0, 0x4E)};
    std::vector<Request> komp{read(0, 0x41)};
    for (std::uint8_t n = 0; n < 8; ++n) {
        // The range byte of input n sits at offset 16 n of block 5. The cell-text test writes each
        // input's range at that same offset.
        ain.push_back({9, 102, 22, 0, std::uint8_t(16 * n), 0, 5, 0}); // the input's range, block 5
        ain.push_back(read(0, n));
        komp.push_back(read(0, n));
    }
    // Two command-2 reads come first, then one command-202 read per group in ServiceTable order,
    // with group 4 last.
    std::vector<Request> servis{read(2, 0x5B), read(2, 0x5C)};
    for (std::uint8_t g : {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 20, 21, 2, 3, 4})
        servis.push_back(read(202, g));

    const struct {
        const char* name;
        WindowMaker make;
        const std::vector<Request>& requests;
    } cases[] = {{"OkamAIN", Maker<TFormOkamAIN>(), ain},
                 {"OkamKOMP", Maker<TFormOkamKOMP>(), komp},
                 {"OkamAINservis", Maker<TFormOkamAINservis>(), servis}};
    // Guards the lists built above: 1 + 2 × 8 = 17 and 2 + 19 = 21, the counts the failure cases
    // also use.
    ASSERT_EQ(ain.size(), 17u);
    ASSERT_EQ(servis.size(), 21u);
    TData& data = Link();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = Open(c.make(), &data);
        EXPECT_EQ(w->BusAddress, 1);
        // The address is taken again at the start of every tick.
        data.Address = 9;
        SimSetBusAddress(9);
        SimClearLog();
        // Messages are processed before every exchange, with the timer off.
        std::vector<bool> timerActive;
        // One entry per message pump. Equal length with the request list means one pump per
        // exchange, and all false means the timer is stopped throughout the tick.
        clock_.OnProcessMessages([&] { timerActive.push_back(w->Timer1->isActive()); });
        w->Timer1Timer();
        // Cleared so that later ticks do not call a callback referring to this loop's window and
        // vector.
        clock_.OnProcessMessages({});
        EXPECT_EQ(SentRequests(), c.requests);
        EXPECT_EQ(timerActive, std::vector<bool>(c.requests.size(), false));
        EXPECT_EQ(w->BusAddress, 9);
        EXPECT_EQ(Panel(w.get())->text(), OkText());
        EXPECT_TRUE(w->Timer1->isActive());
        // Restores address 1 so the next window case opens as this one did.
        data.Address = 1;
        SimSetBusAddress(1);
    }
}

// ---------------------------------------------------------------------------
// Cell texts

TEST_F(LiveAnalog, AnalogInputsShowValuesWithTheirDecimalsAndTheBreakMarkOfThermocouples)
{
    // Thermocouple ranges are 12..19; only they show the break flag.
    const struct {
        std::uint8_t range;
        const char* mark;
    } inputs[8] = {{15, "Err"}, {15, "Ok"}, {11, " - "}, {20, " - "}, {12, "Err"}, {19, "Ok"}, {33, " - "}, {255, " - "}};
    // 0xDD leaves bits 1 and 5 clear; bit n belongs to AINn. AIN2 is flagged but shows " - ",
    // because its range is not a thermocouple's.
    const std::uint8_t breakFlags = 0xDD; // every input but AIN1 and AIN5 flagged

    TData& data = Link();
    for (int n = 0; n < 8; ++n)
        SimSetBlockByte(AinSettingsBlock, 16 * n, inputs[n].range);
    SimSetRegister(Register::ThermocoupleBreak, breakFlags);
    SetInputValues();
    // Each locale gets a fresh window and tick, since the texts follow the locale in effect when
    // they are written.
    for (bool comma : {false, true}) {
        SCOPED_TRACE(comma ? "comma" : "point");
        LocaleScope locale(comma ? CommaLocale : PointLocale);
        auto w = Open<TFormOkamAIN>(&data);
        w->Timer1Timer();
        for (int n = 0; n < 8; ++n) {
            EXPECT_EQ(Cell(w.get(), 1, n + 1), QString::fromLatin1(inputs[n].mark)) << "AIN" << n;
            EXPECT_EQ(Cell(w.get(), 2, n + 1), InLocale(InputValues[n].text, comma)) << "AIN" << n;
        }
        EXPECT_EQ(Panel(w.get())->text(), OkText());
    }

    // The flags of each tick count: a mended circuit shows "Ok" at the next tick.
    auto w = Open<TFormOkamAIN>(&data);
    w->Timer1Timer();
    // With the flags cleared, AIN0 (row 1) and AIN4 (row 5) turn "Ok", while AIN2 (row 3) keeps "
    // - " because of its range.
    SimSetRegister(Register::ThermocoupleBreak, 0);
    w->Timer1Timer();
    EXPECT_EQ(Cell(w.get(), 1, 1), QStringLiteral("Ok"));
    EXPECT_EQ(Cell(w.get(), 1, 5), QStringLiteral("Ok"));
    EXPECT_EQ(Cell(w.get(), 1, 3), QStringLiteral(" - "));
}

TEST_F(LiveAnalog, ComparatorWindowShowsTheValuesAndEachOutputOnTheRowOfItsFirstInput)
{
    TData& data = Link();
    SetInputValues();
    // 0x05 sets bits 0 and 2, so DOUT0 on row AIN0 and DOUT2 on row AIN4 show "1".
    SimSetRegister(Register::DigitalOutputState, 0x05);
    for (bool comma : {false, true}) {
        SCOPED_TRACE(comma ? "comma" : "point");
        LocaleScope locale(comma ? CommaLocale : PointLocale);
        auto w = Open<TFormOkamKOMP>(&data);
        w->Timer1Timer();
        for (int n = 0; n < 8; ++n)
            EXPECT_EQ(Cell(w.get(), 1, n + 1), InLocale(InputValues[n].text, comma)) << "AIN" << n;
        // DOUT0..DOUT3 on the rows AIN0, AIN2, AIN4, AIN6; the other rows stay empty.
        const QStringList outputs = {"1", "", "0", "", "1", "", "0", ""};
        for (int row = 1; row <= 8; ++row)
            EXPECT_EQ(Cell(w.get(), 2, row), outputs[row - 1]) << "row " << row;
    }

    // Bits 4..7 of the state are not shown.
    auto w = Open<TFormOkamKOMP>(&data);
    // Only the low four bits are shown, so 0xF0 leaves all four output cells at "0".
    SimSetRegister(Register::DigitalOutputState, 0xF0);
    w->Timer1Timer();
    for (int row : {1, 3, 5, 7})
        EXPECT_EQ(Cell(w.get(), 2, row), QStringLiteral("0")) << "row " << row;
    // 0x0A sets bits 1 and 3: DOUT1 on row AIN2 (row 3) and DOUT3 on row AIN6 (row 7).
    SimSetRegister(Register::DigitalOutputState, 0x0A);
    w->Timer1Timer();
    EXPECT_EQ((QStringList{Cell(w.get(), 2, 1), Cell(w.get(), 2, 3), Cell(w.get(), 2, 5), Cell(w.get(), 2, 7)}),
              QStringList({"0", "1", "0", "1"}));
}

TEST_F(LiveAnalog, ServiceViewPutsEveryGroupInItsColumnAndRowsInItsFormatWithTheFaultMarks)
{
    TData& data = Link();
    LocaleScope locale(PointLocale);
    SetServiceGroups(0);
    const std::uint8_t rawFlags = 0x21, userFlags = 0x24; // AIN0 and AIN5; AIN2 and AIN5
    SimSetServiceRegister(ServiceRegister::RawErrorFlags, rawFlags);
    SimSetServiceRegister(ServiceRegister::UserErrorFlags, userFlags);
    auto w = Open<TFormOkamAINservis>(&data);
    w->Timer1Timer();
    ASSERT_EQ(Panel(w.get())->text(), OkText());

    // A 10 × 10 grid of expected texts, empty except where the loops below fill it.
    std::vector<QStringList> expected(10, QStringList(10, QString()));
    for (int col = 0; col < 10; ++col)
        expected[0][col] = ServiceHeads[col];
    for (int row = 0; row < 10; ++row)
        expected[row][0] = ServiceRowNames[row];
    for (const ServiceRead& read : ServiceTable) {
        for (int k = 0; k < 4; ++k) {
            const int row = read.firstRow + k;
            const std::uint8_t flags = read.flag == Flag::Raw ? rawFlags : read.flag == Flag::User ? userFlags : 0;
            // Bit row − 1 of the read's flag byte marks the row's input. firstRow + k never passes
            // 8, so row IT is never marked.
            const QString prefix = (flags >> (row - 1)) & 1 ? QStringLiteral("Err - ") : QString();
            expected[row][read.column] = prefix + ServiceText(read.group, k, 0, read.format);
        }
    }
    // The internal thermometer: its count and its temperature; values 2 and 3 are not shown.
    expected[9][1] = ServiceText(4, 0, 0, Format::Count);
    expected[9][5] = ServiceText(4, 1, 0, Format::Value);

    for (int row = 0; row < 10; ++row)
        for (int col = 0; col < 10; ++col)
            EXPECT_EQ(Cell(w.get(), col, row), expected[row][col]) << col << "," << row;
    // Spot checks of the formats, written out.
    EXPECT_EQ(Cell(w.get(), 1, 1), QStringLiteral("Err - 500"));
    EXPECT_EQ(Cell(w.get(), 1, 2), QString::number(0x01000000 + 501));
    EXPECT_EQ(Cell(w.get(), 3, 4), QStringLiteral("0.903"));
    // Row 6 is group 18's value 1: 1801 / 10 = "180.1". User flag bit 5 marks AIN5.
    EXPECT_EQ(Cell(w.get(), 7, 6), QStringLiteral("Err - 180.1"));
    EXPECT_EQ(Cell(w.get(), 8, 3), QStringLiteral("20.0"));
    EXPECT_EQ(Cell(w.get(), 5, 9), QStringLiteral("40.1"));
}

TEST_F(LiveAnalog, ServiceViewEdgeValuesUnderPointAndCommaLocales)
{
    TData& data = Link();
    const std::uint32_t allBits = 0xFFFFFFFF;
    // 0x092A = 2346 with two decimals gives "23.46". In column 8 the same value rounds to "23.5".
    const std::uint32_t twoDecimals = Bytes(0x2A, 0x09, 0x00, 0x02); // 2346, two decimals
    const std::uint32_t undivided = Bytes(0x2A, 0x09, 0x00, 0x0B);   // 2346, a count above 10
    // Bit 7 of D3 is the sign: −12345 / 10^4 = "-1.2345", or "-1.2" with one decimal.
    const std::uint32_t negative = Bytes(0x39, 0x30, 0x80, 0x04);    // -12345, four decimals
    // All 32 bits set: a count cell shows the whole word as 4294967295. Groups 5, 2 and 4 test the
    // raw column, the grounds column and row IT this way.
    SetGroup(5, {allBits, 0, 0, 0});
    SetGroup(7, {allBits, 0, 0, 0});
    SetGroup(9, {twoDecimals, undivided, negative, 0});
    SetGroup(11, {undivided, 0, 0, 0});
    SetGroup(15, {undivided, 0, 0, 0});
    SetGroup(17, {undivided, twoDecimals, 0, 0});
    SetGroup(20, {twoDecimals, undivided, negative, 0});
    SetGroup(2, {allBits, 0, 0, 0});
    SetGroup(4, {allBits, undivided, 0, 0});

    const struct {
        int column, row;
        const char* flagged; // with both flag bytes 0xFF
        const char* plain;   // with both 0
    } cells[] = {
        {1, 1, "Err - 4294967295", "4294967295"},
        {2, 1, "4294967295", "4294967295"}, // counts after correction carry no mark
        {3, 1, "23.46", "23.46"},
        {3, 2, "2346", "2346"},
        {3, 3, "-1.2345", "-1.2345"},
        {4, 1, "2346", "2346"},
        {6, 1, "2346", "2346"},
        {7, 1, "Err - 2346", "2346"},
        {7, 2, "Err - 23.46", "23.46"},
        {8, 1, "23.5", "23.5"}, // one decimal whatever the value carries
        {8, 2, "2346.0", "2346.0"},
        {8, 3, "-1.2", "-1.2"},
        {9, 1, "4294967295", "4294967295"},
        {1, 9, "4294967295", "4294967295"},
        {5, 9, "2346", "2346"},
    };
    // Each locale and flag combination opens a fresh window, so no text from a previous
    // combination can remain.
    for (bool comma : {false, true}) {
        LocaleScope locale(comma ? CommaLocale : PointLocale);
        for (bool flagged : {true, false}) {
            SCOPED_TRACE(std::string(comma ? "comma" : "point") + (flagged ? ", flagged" : ", plain"));
            SimSetServiceRegister(ServiceRegister::RawErrorFlags, flagged ? 0xFF : 0);
            SimSetServiceRegister(ServiceRegister::UserErrorFlags, flagged ? 0xFF : 0);
            auto w = Open<TFormOkamAINservis>(&data);
            w->Timer1Timer();
            for (const auto& c : cells)
                EXPECT_EQ(Cell(w.get(), c.column, c.row), InLocale(flagged ? c.flagged : c.plain, comma))
                    << c.column << "," << c.row;
            // Only columns 1 and 7 ever carry the mark, and no row but AIN0..AIN7.
            for (int row = 1; row <= 9; ++row)
                for (int col = 1; col <= 9; ++col)
                    EXPECT_EQ(Cell(w.get(), col, row).startsWith(QStringLiteral("Err")),
                              flagged && row <= 8 && (col == 1 || col == 7))
                        << col << "," << row;
            // Row IT shows the thermometer's count and temperature only.
            for (int col : {2, 3, 4, 6, 7, 8, 9})
                EXPECT_EQ(Cell(w.get(), col, 9), QString()) << col;
        }
    }
}

// One window serves every input. Each tick must rewrite the marks, so the previous input's mark
// disappears.
TEST_F(LiveAnalog, ServiceFlagsMarkOnlyTheirInputsCellInTheirColumn)
{
    TData& data = Link();
    SetServiceGroups(0);
    auto w = Open<TFormOkamAINservis>(&data);
    for (int n = 0; n < 8; ++n) {
        SCOPED_TRACE(n);
        SimSetServiceRegister(ServiceRegister::RawErrorFlags, 1u << n);
        SimSetServiceRegister(ServiceRegister::UserErrorFlags, 1u << (7 - n));
        w->Timer1Timer();
        for (int row = 1; row <= 8; ++row) {
            EXPECT_EQ(Cell(w.get(), 1, row).startsWith(QStringLiteral("Err - ")), row == n + 1) << row;
            EXPECT_EQ(Cell(w.get(), 7, row).startsWith(QStringLiteral("Err - ")), row == 8 - n) << row;
        }
    }
}

// ---------------------------------------------------------------------------
// Failures

namespace {

// A window, how to give the module one of two sets of values, and which cells
// each exchange of the tick (1 = the first) fills.
struct FailureCase {
    const char* name;
    WindowMaker make;
    int exchanges;
    // Writes one of two value sets, variant 0 or 1, that differ in every cell a tick fills.
    std::function<void(int variant)> setModule;
    // Lists the (column, row) cells that exchange e, counted from 1, writes; an empty list means
    // the exchange fills nothing.
    std::function<Cells(int exchange)> cellsOf;
};

std::vector<FailureCase> FailureCases()
{
    // Input n gets 1000 n + 7 + 500 × variant with two decimals. For example, AIN1 shows 10.07 in
    // variant 0 and 15.07 in variant 1.
    auto setInputs = [](int variant) {
        for (int n = 0; n < 8; ++n)
            SimSetRegister(n, Packed(std::uint32_t(1000 * n + 7 + 500 * variant), 2));
    };
    return {
        {"OkamAIN", Maker<TFormOkamAIN>(), 17,
         [setInputs](int variant) {
             for (int n = 0; n < 8; ++n)
                 SimSetBlockByte(AinSettingsBlock, 16 * n, 15);
             SimSetRegister(Register::ThermocoupleBreak, variant == 0 ? 0xFF : 0x00);
             setInputs(variant);
         },
         // A row is written after its value read, exchange 3 + 2n.
         [](int e) {
             // Exchange 1 is the first read, and input n's range and value reads are exchanges 2 +
             // 2n and 3 + 2n. For example, e = 7 gives row 3, AIN2.
             if (e < 3 || (e - 3) % 2 != 0)
                 return Cells{};
             const int row = (e - 3) / 2 + 1;
             return Cells{{1, row}, {2, row}};
         }},
        {"OkamKOMP", Maker<TFormOkamKOMP>(), 9,
         [setInputs](int variant) {
             // 0x0F against 0 toggles all four output cells between "1" and "0".
             SimSetRegister(Register::DigitalOutputState, variant == 0 ? 0x0F : 0x00);
             setInputs(variant);
         },
         [](int e) {
             if (e < 2)
                 return Cells{};
             // Exchange 2 + n reads input n. For n below 4 it also writes DOUTn on row 2n + 1. For
             // example, e = 4 gives cells (1, 3) and (2, 5).
             const int n = e - 2;
             Cells cells{{1, n + 1}};
             if (n < 4)
                 cells.push_back({2, 2 * n + 1});
             return cells;
         }},
        {"OkamAINservis", Maker<TFormOkamAINservis>(), 21,
         [](int variant) {
             SetServiceGroups(variant);
             // Flags 0 against 0xFF toggle the marks in columns 1 and 7. The other columns differ
             // by the 10000 added in variant 1.
             SimSetServiceRegister(ServiceRegister::RawErrorFlags, variant == 0 ? 0x00 : 0xFF);
             SimSetServiceRegister(ServiceRegister::UserErrorFlags, variant == 0 ? 0x00 : 0xFF);
         },
         [](int e) {
             // The last exchange reads group 4, which fills only row IT's count and temperature.
             if (e == 21)
                 return Cells{{1, 9}, {5, 9}};
             if (e < 3)
                 return Cells{};
             // e = 3 gives entry 0, group 5; exchanges 1 and 2 fill nothing.
             const ServiceRead& read = ServiceTable[e - 3];
             Cells cells;
             for (int k = 0; k < 4; ++k)
                 cells.push_back({read.column, read.firstRow + k});
             return cells;
         }},
    };
}

} // namespace

TEST_F(LiveAnalog, AFailureAtAnyExchangeKeepsTheLaterCellsAndTheTimerRuns)
{
    TData& data = Link();
    for (const FailureCase& c : FailureCases()) {
        SCOPED_TRACE(c.name);
        auto w = Open(c.make(), &data);
        const int columns = Grid(w.get())->columnCount();
        // Index of a cell in a Snapshot list, which is row-major.
        auto at = [columns](int column, int row) { return row * columns + column; };

        c.setModule(0);
        w->Timer1Timer();
        const QStringList before = Snapshot(w.get());
        c.setModule(1);
        w->Timer1Timer();
        // before holds a full tick of variant 0, after a full tick of variant 1; together they
        // give every cell's two possible texts.
        const QStringList after = Snapshot(w.get());
        // Each filled cell differs between the two sets, so that the test sees which one it holds.
        for (int e = 1; e <= c.exchanges; ++e)
            for (const auto& [column, row] : c.cellsOf(e))
                ASSERT_NE(before[at(column, row)], after[at(column, row)]) << "exchange " << e;

        for (int k = 1; k <= c.exchanges; ++k) {
            SCOPED_TRACE(k);
            // Each round starts from a grid that a full variant-0 tick restored, so cells left
            // untouched by the failing tick still hold variant 0.
            c.setModule(0);
            w->Timer1Timer();
            ASSERT_EQ(Snapshot(w.get()), before);
            c.setModule(1);
            SimClearLog();
            // The k-th exchange of the next tick fails with a timeout.
            SimFailSend(k, SIM_ERR_TIMEOUT, 0);
            w->Timer1Timer();
            EXPECT_EQ(SimRequestCount(), k); // nothing after the failed exchange
            EXPECT_EQ(Panel(w.get())->text(), FailureText(SIM_ERR_TIMEOUT));
            EXPECT_TRUE(w->Timer1->isActive());
            // Exchanges before k wrote their variant-1 texts; the failed one and all later ones
            // leave variant 0 in place.
            QStringList expected = before;
            for (int e = 1; e < k; ++e)
                for (const auto& [column, row] : c.cellsOf(e))
                    expected[at(column, row)] = after[at(column, row)];
            EXPECT_EQ(Snapshot(w.get()), expected);
        }
    }
}

TEST_F(LiveAnalog, CancelDuringATickClosesTheWindowOnceTheTickHasEnded)
{
    const struct {
        const char* name;
        WindowMaker make;
        int exchanges;
    } cases[] = {{"OkamAIN", Maker<TFormOkamAIN>(), 17},
                 {"OkamKOMP", Maker<TFormOkamKOMP>(), 9},
                 {"OkamAINservis", Maker<TFormOkamAINservis>(), 21}};
    TData& data = Link();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = Open(c.make(), &data);
        SimClearLog();
        int pumps = 0;
        bool visibleAfterCancel = false;
        // At the third message pump the callback clicks Cancel while exchanges are still
        // outstanding.
        clock_.OnProcessMessages([&] {
            if (++pumps != 3)
                return;
            w->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
            // Read right after the click: the window is still shown while the tick runs.
            visibleAfterCancel = w->isVisible();
            w->Timer1Timer(); // a tick asked for inside the tick does nothing
        });
        w->Timer1Timer();
        clock_.OnProcessMessages({});
        EXPECT_TRUE(visibleAfterCancel);
        // The pump count equals the exchange count: the tick ran to its end despite Cancel, and
        // the nested tick added no exchange.
        EXPECT_EQ(pumps, c.exchanges);
        EXPECT_EQ(SimRequestCount(), c.exchanges);
        EXPECT_EQ(Panel(w.get())->text(), OkText());
        // Only once the tick has ended is the window hidden and its timer stopped.
        EXPECT_FALSE(w->isVisible());
        EXPECT_FALSE(w->Timer1->isActive());
    }
}

// ---------------------------------------------------------------------------
// Through the main window

TEST_F(LiveAnalog, TheMainWindowsCommandsShowEachWindowCompleteAndRefreshing)
{
    LocaleScope locale(PointLocale);
    // Registered before the main window is built, which these commands open.
    RegisterSettingsAndLiveWindows();
    TForm1 form;
    ASSERT_NE(form.Data, nullptr);
    ASSERT_TRUE(ConnectSim(*form.Data));
    form.show();

    const struct {
        const char* item;
        const char* className;
        int column, row;
        std::function<void(int)> set;
        const char* first;
        const char* then;
    } cases[] = {
        {"OkamAIN2", "TFormOkamAIN", 2, 1, [](int v) { SimSetRegister(0, Packed(12345 + v, 3)); }, "12.345", "12.346"},
        {"Kompartory2", "TFormOkamKOMP", 2, 3,
         [](int v) { SimSetRegister(Register::DigitalOutputState, v == 0 ? 0x02 : 0x00); }, "1", "0"},
        {"Analogovvstupyservis1", "TFormOkamAINservis", 1, 9, [](int v) { SetGroup(4, {70u + v, 0, 0, 0}); }, "70",
         "71"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        c.set(0);
        bool inspected = false;
        // Queued before the command runs, so it executes inside the modal window's event loop. It
        // inspects the window, then rejects it, which ends that loop and lets trigger return.
        QTimer::singleShot(0, &form, [&] {
            auto* w = qobject_cast<LiveWindow*>(QApplication::activeModalWidget());
            ASSERT_NE(w, nullptr);
            inspected = true;
            // Processes events until the cell shows the text or 3000 ms have passed, waiting at
            // most 20 ms per round. It returns the cell's last text, so a failure shows what was
            // there.
            auto waitFor = [&](const char* text) {
                QElapsedTimer waited;
                waited.start();
                while (Cell(w, c.column, c.row) != QString::fromLatin1(text) && waited.elapsed() < 3000)
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
                return Cell(w, c.column, c.row);
            };
            EXPECT_STREQ(w->metaObject()->className(), c.className);
            EXPECT_EQ(w->parentWidget(), &form);
            EXPECT_EQ(w->Data, form.Data);
            // Its own timer ticks: the first tick fills the grid, a later one
            // shows what the module reports then.
            EXPECT_EQ(waitFor(c.first), QString::fromLatin1(c.first));
            EXPECT_EQ(Panel(w)->text(), OkText());
            // Every column head of the opened window is filled, not just the watched cell.
            for (int col = 1; col < Grid(w)->columnCount(); ++col)
                EXPECT_FALSE(Cell(w, col, 0).isEmpty()) << col;
            c.set(1);
            EXPECT_EQ(waitFor(c.then), QString::fromLatin1(c.then));
            w->reject();
        });
        form.findChild<QAction*>(QString::fromLatin1(c.item))->trigger();
        // inspected proves the queued check ran; no modal window may stay open after the command
        // returns.
        EXPECT_TRUE(inspected);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    DisconnectSim(*form.Data);
}
