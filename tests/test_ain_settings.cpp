// The analog-input settings dialog against the simulated module: its design,
// the limits applied to what it reads, the progress of a whole read, write and
// verification, the lead-compensation numerator, the four-input layout, the
// rules that show, hide and enable each input's controls, its text fields, and
// failures at every exchange.

#include "ProcedureTrace.h"
#include "FaultSweep.h"
#include "LocaleScope.h"
#include "PrintTo.h"
#include "SimControl.h"
#include "SimLink.h"
#include "StatusRecorder.h"
#include "VirtualClock.h"
#include "WindowTest.h"

#include "core/Nxxx639.h"
#include "core/WindowCommands.h"
#include "windows/NastavAIN.h"
#include "windows/SettingsDialog.h"
#include "windows/SettingsAndLiveWindows.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStatusBar>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <vector>

namespace {

using Bytes8 = SentRequest;

// Every module address in these tests lies in this one block. Each input's record is 16 bytes at
// 16 * input, the input count is at 0x80, and the byte after it is at 0x81.
constexpr int Block = AinSettingsBlock;

// The controls of each input, by component number.
struct RowNumbers {
    // range, averaging, connection and kind are ComboBox numbers. lead is an Edit number, so the
    // lead texts are Edit1..Edit8 and Edit9 stays free for the input count.
    int range, averaging, connection, kind, lead;
};
// Inputs 0..3 use the first group of numbers and inputs 4..7 the second. For example, input 5 has
// range ComboBox26, averaging ComboBox34, connection ComboBox30, kind ComboBox14 and lead Edit6.
constexpr RowNumbers Rows[8] = {{1, 17, 9, 5, 1},   {2, 18, 10, 6, 2},  {3, 19, 11, 7, 3},  {4, 20, 12, 8, 4},
                                {25, 33, 29, 13, 5}, {26, 34, 30, 14, 6}, {27, 35, 31, 15, 7}, {28, 36, 32, 16, 8}};
// Each helper indexes Rows directly, so ch must be 0..7.
QComboBox* RangeCombo(QWidget* d, int ch) { return Combo(d, Rows[ch].range); }
QComboBox* AveragingCombo(QWidget* d, int ch) { return Combo(d, Rows[ch].averaging); }
QComboBox* ConnectionCombo(QWidget* d, int ch) { return Combo(d, Rows[ch].connection); }
QComboBox* KindCombo(QWidget* d, int ch) { return Combo(d, Rows[ch].kind); }
QLineEdit* LeadEdit(QWidget* d, int ch) { return Edit(d, Rows[ch].lead); }

// Block 5 as the module holds it.
void SetRecord(int ch, std::array<int, 4> first, std::uint32_t numerator, std::uint32_t denominator)
{
    // The four codes go to bytes 0..3 of the record in the order range, connection, averaging,
    // kind. This is the order of AinSetting's first four members, as the case tables below show.
    const int at = 16 * ch;
    for (int i = 0; i < 4; ++i)
        SimSetBlockByte(Block, at + i, first[static_cast<std::size_t>(i)]);
    // The lead compensation is the quotient of these two words. The dialog treats a denominator of
    // 0 as 1.
    SetBlockDWord(Block, at + 8, numerator);
    SetBlockDWord(Block, at + 12, denominator);
}

// Snapshot of the block's first count bytes, keyed by address. With 0x82 it covers all eight
// records, the input count and the byte after it.
std::map<int, int> ModuleBytes(int count)
{
    std::map<int, int> bytes;
    for (int a = 0; a < count; ++a)
        bytes[a] = SimGetBlockByte(Block, a);
    return bytes;
}

// The test only chooses the model. The dialog learns it from the identity text that Fresh sets.
enum class Model { Rz408, Rz204 };
// Used only to label scoped traces.
const char* NameOf(Model m) { return m == Model::Rz204 ? "RZ-204" : "RZ-408"; }

// An image whose analog region differs from the module's factory contents in
// every written byte.
ConfigImage DistinctImage()
{
    // Ranges 20..27 are the Pt/Ni sensor entries of the range list. Leads 1.5..8.5 give numerators
    // 15000, 25000, ... 85000 over 10000. The kind alternates 0, 1.
    ConfigImage image;
    for (int ch = 0; ch < 8; ++ch) {
        AinSetting& in = image.AinSettings[static_cast<std::size_t>(ch)];
        in.InputRange = 20 + ch; // resistance sensors
        in.SensorConnection = 0;
        in.Averaging = 0;
        in.InputKind = ch % 2;
        in.LeadCompensation = 1.5 + ch;
    }
    // Lies inside the 1..8 that Edit9 accepts. It is written as the word {5, 0} at 0x80.
    image.InputCount = 5;
    return image;
}

// Each test calls Fresh again before every case, so no case sees a module or log left by the one
// before.
class AinTest : public SimTest {
protected:
    // A fresh module of the model, the link open as a connect leaves it, an empty log.
    void Fresh(Model model)
    {
        // After SimTest::Fresh, only the four-input model needs a call. Otherwise the simulated
        // module stays eight-input.
        SimTest::Fresh();
        if (model == Model::Rz204)
            SimSetModel(204);
        // The dialog takes its model from this text, not from the simulated module.
        // TheModelIsToldAfreshEachTime changes only this text and the layout follows it.
        data_.ModuleIdentity =
            QString::fromLatin1(model == Model::Rz204 ? "RZ-204   v.1.08" : "RZ-408   v.1.08");
    }

    // Uses Show, not the header's Open, so no Timer1 is stopped.
    std::unique_ptr<TFormNastavAIN> Open() { return Show<TFormNastavAIN>(&data_); }

    // Lead texts are compared with a point separator unless a test opens its own LocaleScope.
    LocaleScope locale_{PointLocale};
    // ProcedureTrace stamps the status texts, event processing and sleeps against this clock.
    VirtualClock clock_;
};

// ---------------------------------------------------------------------------

TEST(AinDialog, DesignStates)
{
    // Built without Data and never shown, so every value checked here is the design state.
    TFormNastavAIN d;
    EXPECT_EQ(d.windowTitle(), QStringLiteral(" Nastavení analogových vstupů"));
    // The four-input layout subtracts Panel1's height of 97 from these. Panel2 moves from 288 to
    // 191 and the height from 356 to 259.
    EXPECT_EQ(d.size(), QSize(588, 356));
    EXPECT_EQ(Child<QFrame>(&d, QStringLiteral("Panel1"))->height(), 97);
    EXPECT_EQ(Child<QFrame>(&d, QStringLiteral("Panel2"))->y(), 288);

    // The 33 items, indices 0..32. 0..5 are voltages, 6..11 resistance ranges, 12..19
    // thermocouples, and 20..32 resistance sensors. Index 4, "+/- 600 mV", is the default that an
    // unknown range code falls back to.
    const char* ranges[] = {"+/- 35 mV", "+/- 70 mV", "+/- 150 mV", "+/- 300 mV", "+/- 600 mV", "+/- 1.2 V",
                            "120 ohm", "250 ohm", "500 ohm", "1 kohm", "2 kohm", "4 kohm", "TC typ B", "TC typ E",
                            "TC typ J", "TC typ K", "TC typ N", "TC typ R", "TC typ S", "TC typ T",
                            "Pt100 (3850 ppm/°C)", "Pt500 (3850 ppm/°C)", "Pt1000 (3850 ppm/°C)",
                            "Pt100 (3911 ppm/°C)", "Pt500 (3911 ppm/°C)", "Pt1000 (3911 ppm/°C)",
                            "Ni100 (5000 ppm/°C)", "Ni1000 (5000 ppm/°C)", "Ni100 (6180 ppm/°C)",
                            "Ni1000 (6180 ppm/°C)", "KTY10-5", "KTY10-6, KTY10-62", "KTY10-7"};
    // Collects a combo's item texts in order, so the comparison catches order as well as content.
    const auto items = [](QComboBox* c) {
        QStringList texts;
        for (int i = 0; i < c->count(); ++i)
            texts << c->itemText(i);
        return texts;
    };
    QStringList rangeTexts;
    for (const char* r : ranges)
        rangeTexts << QString::fromUtf8(r);
    for (int ch = 0; ch < 8; ++ch) {
        SCOPED_TRACE(ch);
        EXPECT_EQ(items(RangeCombo(&d, ch)), rangeTexts);
        EXPECT_EQ(RangeCombo(&d, ch)->currentIndex(), 4);
        EXPECT_EQ(items(AveragingCombo(&d, ch)), (QStringList{QStringLiteral("ne"), QStringLiteral("ano")}));
        EXPECT_EQ(AveragingCombo(&d, ch)->currentIndex(), 1);
        EXPECT_EQ(items(ConnectionCombo(&d, ch)),
                  (QStringList{QStringLiteral("dvouvodičové"), QStringLiteral("třívodičové"),
                               QStringLiteral("čtyřvodičové")}));
        EXPECT_EQ(ConnectionCombo(&d, ch)->currentIndex(), 0);
        // Only input 0's differential item carries a trailing space. The comparison is exact, so
        // the other seven must not have one.
        EXPECT_EQ(items(KindCombo(&d, ch)),
                  (QStringList{QStringLiteral("S.E. vstup"),
                               ch == 0 ? QStringLiteral("dif. vstup ") : QStringLiteral("dif. vstup")}));
        EXPECT_EQ(KindCombo(&d, ch)->currentIndex(), 0);
        // The connection and the kind of an input share one place.
        EXPECT_EQ(ConnectionCombo(&d, ch)->geometry(), KindCombo(&d, ch)->geometry());
        for (QComboBox* c : {RangeCombo(&d, ch), AveragingCombo(&d, ch), ConnectionCombo(&d, ch), KindCombo(&d, ch)})
            EXPECT_FALSE(c->isEditable());
        // Inputs 0..3 are labelled by Label1..Label4 and inputs 4..7 by Label13..Label16. For
        // example, input 5 has Label14 "AIN5".
        const int label = ch < 4 ? ch + 1 : ch + 9;
        EXPECT_EQ(Child<QLabel>(&d, QStringLiteral("Label%1").arg(label))->text(), QStringLiteral("AIN%1").arg(ch));
        // Rows AIN4..AIN7 lie in Panel1.
        EXPECT_EQ(RangeCombo(&d, ch)->parentWidget()->objectName() == QStringLiteral("Panel1"), ch >= 4);
    }
    // The remaining fixed captions: the input-count label and the column headings.
    const std::pair<int, const char*> labels[] = {{5, "Počet měřených vstupů"}, {7, "Rozsah"}, {11, "Průměrování"},
                                                  {8, "Připojení čidla"}, {12, "Kompenzace vedení (ohm)"}};
    for (const auto& [n, text] : labels)
        EXPECT_EQ(Child<QLabel>(&d, QStringLiteral("Label%1").arg(n))->text(), QString::fromUtf8(text));
    const char* captions[] = {"Zapsat", "Přečíst", "Ok", "Cancel"};
    // In this dialog Button5..Button8 are Zapsat, Přečíst, Ok and Cancel. The tests below click
    // Button5 to write, Button6 to read and Button7 for Ok.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Button(&d, 5 + i)->text(), QString::fromUtf8(captions[i]));
        EXPECT_EQ(Button(&d, 5 + i)->parentWidget()->objectName(), QStringLiteral("Panel2"));
    }
}

TEST(AinDialog, MenuItemOpensIt)
{
    // The command table must be filled before FindWindowCommand can find "NastavAIN1".
    RegisterSettingsAndLiveWindows();
    TData data;
    WindowFactory factory = FindWindowCommand(QStringLiteral("NastavAIN1"));
    ASSERT_TRUE(factory);
    // The factory gets no parent. The dialog is owned by the unique_ptr and destroyed at the end
    // of the test.
    std::unique_ptr<QDialog> window(factory(nullptr, &data));
    EXPECT_STREQ(window->metaObject()->className(), "TFormNastavAIN");
    // The factory must have set Data to the TData it was given.
    EXPECT_EQ(static_cast<SettingsDialog*>(window.get())->Data, &data);
}

TEST(AinDialog, ConnectionListFollowsTheModelText)
{
    QComboBox combo;
    // The stale item "x" shows that FillConnectionList replaces the list rather than appending to
    // it.
    combo.addItem(QStringLiteral("x"));
    FillConnectionList(QStringLiteral("RZ-204"), &combo);
    EXPECT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.currentIndex(), 0);
    // Only the exact text "RZ-204" gets the three-item list. Another model, an empty text, lower
    // case and a prefix all get the two-wire item alone, selected.
    for (const char* model : {"RZ-408", "", "rz-204", "RZ-20"}) {
        FillConnectionList(QString::fromLatin1(model), &combo);
        EXPECT_EQ(combo.count(), 1) << model;
        EXPECT_EQ(combo.itemText(0), QStringLiteral("dvouvodičové"));
        EXPECT_EQ(combo.currentIndex(), 0);
    }
    // Of the values tried, only connection code 0 counts as two-wire. The unselected index -1 does
    // not.
    EXPECT_TRUE(IsTwoWire(0));
    EXPECT_FALSE(IsTwoWire(1));
    EXPECT_FALSE(IsTwoWire(-1));
}

// ---------------------------------------------------------------------------
// Reading.

TEST_F(AinTest, ValuesReadAreLimitedAsTheyArrive)
{
    // Each case writes one record, reads it back, and expects the limited setting in ConfigCopy,
    // the combo indices and the lead text.
    const struct {
        const char* name;
        int ch;
        std::array<int, 4> first;
        std::uint32_t numerator, denominator;
        AinSetting expected;
        const char* leadText;
    } cases[] = {
        {"codes no list offers", 2, {40, 7, 3, 2}, 0, 10000, {4, 0, 1, 0, 0.0}, "0.0000"},
        {"every code at its end", 3, {32, 2, 0, 1}, 0, 10000, {32, 2, 0, 1, 0.0}, "0.0000"},
        {"four decimals", 0, {20, 0, 1, 0}, 12345, 10000, {20, 0, 1, 0, 1.2345}, "1.2345"},
        {"denominator 0 counts as 1", 5, {6, 0, 1, 0}, 5000, 0, {6, 0, 1, 0, 5000.0}, "5000.0000"},
        {"above 10000 ohm reads as 0", 7, {6, 0, 1, 0}, 12345, 0, {6, 0, 1, 0, 0.0}, "0.0000"},
        {"exactly 10000 ohm stays", 6, {6, 0, 1, 0}, 10000, 1, {6, 0, 1, 0, 10000.0}, "10000.0000"},
        {"both words unsigned", 1, {6, 0, 1, 0}, 0x80000000u, 0x00100000u, {6, 0, 1, 0, 2048.0}, "2048.0000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh(Model::Rz408);
        SetRecord(c.ch, c.first, c.numerator, c.denominator);
        auto d = Open();
        Button(d.get(), 6)->click();
        EXPECT_EQ(d->StatusText(), SettingsDialog::ReadDoneText);
        EXPECT_EQ(d->ConfigCopy.AinSettings[static_cast<std::size_t>(c.ch)], c.expected);
        EXPECT_EQ(RangeCombo(d.get(), c.ch)->currentIndex(), c.expected.InputRange);
        EXPECT_EQ(AveragingCombo(d.get(), c.ch)->currentIndex(), c.expected.Averaging);
        EXPECT_EQ(KindCombo(d.get(), c.ch)->currentIndex(), c.expected.InputKind);
        EXPECT_EQ(LeadEdit(d.get(), c.ch)->text(), QString::fromLatin1(c.leadText));
        // Only the case with unlisted codes checks the texts the fallback indices show.
        if (c.ch == 2) { // the texts the operator then sees
            EXPECT_EQ(RangeCombo(d.get(), c.ch)->currentText(), QStringLiteral("+/- 600 mV"));
            EXPECT_EQ(ConnectionCombo(d.get(), c.ch)->currentText(), QStringLiteral("dvouvodičové"));
            EXPECT_EQ(AveragingCombo(d.get(), c.ch)->currentText(), QStringLiteral("ano"));
            EXPECT_EQ(KindCombo(d.get(), c.ch)->currentText(), QStringLiteral("S.E. vstup"));
        }
    }
}

TEST_F(AinTest, InputCountReadIsLimitedByTheModel)
{
    const struct {
        Model model;
        int module;
        int shown;
    } cases[] = {{Model::Rz408, 0, 8}, {Model::Rz408, 9, 8},   {Model::Rz408, 255, 8}, {Model::Rz408, 6, 6},
                 {Model::Rz408, 1, 1}, {Model::Rz204, 6, 4},   {Model::Rz204, 0, 4},   {Model::Rz204, 3, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << NameOf(c.model) << ", module " << c.module);
        Fresh(c.model);
        SimSetBlockByte(Block, 0x80, c.module);
        auto d = Open();
        Button(d.get(), 6)->click();
        EXPECT_EQ(d->ConfigCopy.InputCount, c.shown);
        EXPECT_EQ(Edit(d.get(), 9)->text(), QString::number(c.shown));
    }
}

TEST_F(AinTest, AReadShowsItsProgressAndSendsTwentyFiveReadsInOrder)
{
    // Sensor ranges 20..27 make the dialog refill the connection lists during the read. The
    // expected texts below hold only if that refill fires no change handler.
    Fresh(Model::Rz408);
    // Resistance sensors refill the connection lists: that must fire no change handler.
    for (int ch = 0; ch < 8; ++ch)
        SetRecord(ch, {20 + ch, 0, ch % 2, 0}, 1000 * (ch + 1), 10000);
    auto d = Open();
    // The trace records the status panel's texts and the request count at each event processing.
    ProcedureTrace trace(clock_, d->StatusPanel());
    Button(d.get(), 6)->click();
    trace.Stop();

    // 25 reads: the codes word, the numerator and the denominator of each of the 8 inputs, then
    // the count at 0x80. 100 / 25 gives a 4 % step after each read.
    QStringList texts{Read(0)};
    std::vector<Bytes8> requests;
    for (int ch = 0; ch < 8; ++ch)
        for (int offset : {0, 8, 12})
            requests.push_back(Expected(ReadBlockDWord(static_cast<std::uint16_t>(16 * ch + offset), Block)));
    requests.push_back(Expected(ReadBlockDWord(0x80, Block)));
    for (int step = 1; step <= 25; ++step)
        texts << Read(4 * step);
    texts << SettingsDialog::ReadDoneText;
    EXPECT_EQ(trace.Texts(), texts); // 4, 8, ... 96, 100 and nothing from a change handler
    EXPECT_EQ(SentRequests(), requests);
    // Events are processed once after each read, at request counts 1..25.
    std::vector<int> afterEach(25);
    for (int i = 0; i < 25; ++i)
        afterEach[static_cast<std::size_t>(i)] = i + 1;
    EXPECT_EQ(trace.ProcessedAt(), afterEach);
    // 1000 * (ch + 1) / 10000. For example, input 2 has 3000 / 10000, which shows as "0.3000".
    for (int ch = 0; ch < 8; ++ch)
        EXPECT_EQ(LeadEdit(d.get(), ch)->text(), QString::number(0.1 * (ch + 1), 'f', 4));

    // "Ok" after the read takes the module's values.
    const ConfigImage read = d->ConfigCopy;
    // Ok hides the dialog and stores ConfigCopy into data_, so the values read reach TData.
    Button(d.get(), 7)->click();
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(data_.ConfigImage, read);
    EXPECT_EQ(data_.ConfigImage.AinSettings[3].InputRange, 23);
}

TEST_F(AinTest, AFailureAtEachReadKeepsWhatWasReadBefore)
{
    // Input 1 reports codes no list offers: a read that fails within it
    // leaves them as they came.
    const auto setModule = [] {
        for (int ch = 0; ch < 8; ++ch)
            SetRecord(ch, {ch == 1 ? 40 : 6 + ch, ch == 1 ? 7 : 0, 0, 0}, 2500 * (ch + 1), 10000);
        SimSetBlockByte(Block, 0x80, 3);
    };
    const ConfigImage before = DistinctImage();
    std::unique_ptr<TFormNastavAIN> d;
    // By the check's own loop, exchange k times out and the k - 1 before it went through.
    const int exchanges = RunFaultSweep({
        .prepare = [&] {
            Fresh(Model::Rz408);
            setModule();
            data_.ConfigImage = before;
            d = Open();
        },
        .run = [&] { Button(d.get(), 6)->click(); },
        .check = [&](int k) {
            EXPECT_EQ(d->StatusText(), FailureText(SIM_ERR_TIMEOUT));
            ConfigImage expected = before;
            // Codes are taken unlimited as the first word of an input arrives. The lead and the
            // limits follow only with the third read. For example, k = 5 leaves input 0 complete
            // at range 6 and lead 0.25, and input 1 at {40, 7, 0, 0} with the image's lead.
            for (int step = 0; step + 1 < k; ++step) {
                const int ch = step / 3;
                AinSetting& in = expected.AinSettings[static_cast<std::size_t>(ch)];
                if (step % 3 == 0)
                    in = {ch == 1 ? 40 : 6 + ch, ch == 1 ? 7 : 0, 0, 0, in.LeadCompensation};
                if (step % 3 == 2) {
                    in.LeadCompensation = 0.25 * (ch + 1);
                    if (ch == 1)
                        in = {4, 0, 0, 0, 0.5};
                }
            }
            EXPECT_EQ(d->ConfigCopy, expected);
            // A read fills only ConfigCopy. TData changes only through Ok.
            EXPECT_EQ(data_.ConfigImage, before);
        },
    });
    // One sweep step per read.
    EXPECT_EQ(exchanges, 25);
}

// ---------------------------------------------------------------------------
// Writing and verifying.

TEST_F(AinTest, AWriteShowsItsProgressAndSendsItsWordsAndReadBacksInOrder)
{
    Fresh(Model::Rz408);
    data_.ConfigImage = DistinctImage();
    auto d = Open();
    ProcedureTrace trace(clock_, d->StatusPanel());
    Button(d.get(), 5)->click();
    trace.Stop();

    // NoError comes first: the controls are read without error before anything is sent.
    QStringList texts{NoError, Write(0)};
    // One begin of block, 49 words, one end of block and 25 read-backs make 76 requests.
    std::vector<Bytes8> requests{Expected(BeginBlockWrite(Block))};
    std::vector<int> processed;
    const ConfigImage image = DistinctImage();
    for (int ch = 0; ch < 8; ++ch) {
        const AinSetting& in = image.AinSettings[static_cast<std::size_t>(ch)];
        // The lead in ten-thousandths, low byte first over the words at offsets 8 and 10. For
        // example, input 0's 1.5 gives 15000. These leads are exact, so truncation matches the
        // dialog's rounding.
        const auto x = static_cast<std::uint32_t>(in.LeadCompensation * 10000);
        const std::uint8_t words[6][2] = {
            {static_cast<std::uint8_t>(in.InputRange), static_cast<std::uint8_t>(in.SensorConnection)},
            {static_cast<std::uint8_t>(in.Averaging), static_cast<std::uint8_t>(in.InputKind)},
            {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(x >> 8)},
            {static_cast<std::uint8_t>(x >> 16), static_cast<std::uint8_t>(x >> 24)},
            {0x10, 0x27},
            {0, 0}};
        const int offsets[6] = {0, 2, 8, 10, 12, 14};
        for (int k = 0; k < 6; ++k) {
            processed.push_back(static_cast<int>(requests.size()));
            requests.push_back(Expected(
                WriteBlockWord(static_cast<std::uint16_t>(16 * ch + offsets[k]), words[k][0], words[k][1])));
            // Integer progress over 49 words. The first word shows 100 / 49 = 2, and word 48 shows
            // 4800 / 49 = 97.
            texts << Write((6 * ch + k + 1) * 100 / 49);
        }
    }
    processed.push_back(static_cast<int>(requests.size()));
    // The count word: the count, then 0 for the byte at 0x81.
    requests.push_back(Expected(WriteBlockWord(0x80, 5, 0)));
    texts << Write(100) << Verify(0);
    // The end of block adds no progress text and no event processing.
    requests.push_back(Expected(EndBlockWrite(Block)));
    for (int ch = 0; ch < 8; ++ch)
        for (int offset : {0, 8, 12}) {
            requests.push_back(Expected(ReadBlockDWord(static_cast<std::uint16_t>(16 * ch + offset), Block)));
            processed.push_back(static_cast<int>(requests.size()));
            // The first read-back is request 52, and 52 - 51 = 1 gives Verify(4). The count read
            // at 25 gives 100.
            texts << Verify(static_cast<int>(requests.size() - 51) * 4);
        }
    requests.push_back(Expected(ReadBlockDWord(0x80, Block)));
    processed.push_back(static_cast<int>(requests.size()));
    texts << Verify(100) << SettingsDialog::WriteDoneText;

    EXPECT_EQ(trace.Texts(), texts);
    // Index 2 is the first word, because NoError and Write(0) come first. Index 49 is word 48.
    EXPECT_EQ(texts[2], Write(2));
    EXPECT_EQ(texts[49], Write(97));
    EXPECT_EQ(SentRequests(), requests);
    EXPECT_EQ(trace.ProcessedAt(), processed); // before each word, none at the end of the block, after each read-back
    EXPECT_TRUE(trace.Sleeps().empty()); // no pause after the block
    for (int ch = 0; ch < 8; ++ch) {
        EXPECT_EQ(SimGetBlockByte(Block, 16 * ch), 20 + ch);
        EXPECT_EQ(BlockDWord(Block, 16 * ch + 8), static_cast<std::uint32_t>(15000 + 10000 * ch));
        EXPECT_EQ(BlockDWord(Block, 16 * ch + 12), 10000u);
    }
    EXPECT_EQ(SimGetBlockByte(Block, 0x80), 5);
    EXPECT_EQ(SimGetBlockByte(Block, 0x81), 0);
    // 0 means the end of block closed it.
    EXPECT_EQ(SimBlockOpen(Block), 0);
    EXPECT_EQ(data_.ConfigImage, DistinctImage());
}

// Each case types into input 4's lead and reads the numerator written at 16 * 4 + 8 = 72. The
// empty text writes 0, and a comma separator counts only under the comma locale.
TEST_F(AinTest, LeadCompensationIsWrittenInTenThousandthsRoundedHalfToEven)
{
    const struct {
        const char* text;
        std::uint32_t numerator;
        bool comma; // under a locale whose separator is the comma
    } cases[] = {
        {"0.3", 3000, false},   {"1.23456", 12346, false}, {"2.50005", 25000, false},
        {"10000", 100000000, false}, {"", 0, false}, {"1,23456", 12346, true}, {"0,3", 3000, true},
        // The exact product of the stored double decides: the doubles nearest
        // 0.00025 and 0.00005 lie above them, the one nearest 0.00035 below.
        {"0.00025", 3, false}, {"0.00035", 3, false}, {"0.00005", 1, false}, {"0,00025", 3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The locale is set before Fresh and Open, so the dialog is created under it.
        LocaleScope locale(c.comma ? CommaLocale : PointLocale);
        Fresh(Model::Rz408);
        auto d = Open();
        LeadEdit(d.get(), 4)->setText(QString::fromLatin1(c.text));
        Button(d.get(), 5)->click();
        EXPECT_EQ(d->StatusText(), SettingsDialog::WriteDoneText); // verified without error
        EXPECT_EQ(BlockDWord(Block, 16 * 4 + 8), c.numerator);
        EXPECT_EQ(BlockDWord(Block, 16 * 4 + 12), 10000u);
    }
    // Read back, the numerator shows with the locale's separator.
    LocaleScope comma(CommaLocale);
    Fresh(Model::Rz408);
    SetRecord(0, {4, 0, 1, 0}, 12345, 10000);
    // A quotient shows its first ten significant digits rounded: 8624691 / 6986
    // is 1234.56784998..., which shows as 1234.5679 and is written so.
    SetRecord(1, {4, 0, 1, 0}, 8624691, 6986);
    auto d = Open();
    Button(d.get(), 6)->click();
    EXPECT_EQ(LeadEdit(d.get(), 0)->text(), QStringLiteral("1,2345"));
    EXPECT_EQ(LeadEdit(d.get(), 1)->text(), QStringLiteral("1234,5679"));
    Button(d.get(), 5)->click();
    EXPECT_EQ(d->StatusText(), SettingsDialog::WriteDoneText);
    // 1234.5679 * 10000.
    EXPECT_EQ(BlockDWord(Block, 16 * 1 + 8), 12345679u);
}

TEST_F(AinTest, AFailureAtEachExchangeOfAWriteStopsThereAndLeavesTheWordsBefore)
{
    std::unique_ptr<TFormNastavAIN> d;
    // Filled by the first run of the sweep. Later checks replay it.
    std::vector<Bytes8> clean; // the requests of the run without a fault
    std::map<int, int> factory;
    const int exchanges = RunFaultSweep({
        .prepare = [&] {
            Fresh(Model::Rz408);
            factory = ModuleBytes(0x82);
            data_.ConfigImage = DistinctImage();
            d = Open();
        },
        .run = [&] {
            Button(d.get(), 5)->click();
            if (clean.empty())
                clean = SentRequests();
        },
        .check = [&](int k) {
            EXPECT_EQ(d->StatusText(), FailureText(SIM_ERR_TIMEOUT));
            std::map<int, int> module = factory;
            // Requests whose bytes 1 and 2 are 103 and 20 are treated as word writes. The address
            // is bytes 4 and 5, low first, and the two data bytes are bytes 6 and 7. Only the
            // first k - 1 of them reached the module.
            for (int i = 0; i + 1 < k; ++i) {
                const Bytes8& r = clean[static_cast<std::size_t>(i)];
                if (r[1] == 103 && r[2] == 20) {
                    module[r[4] | r[5] << 8] = r[6];
                    module[(r[4] | r[5] << 8) + 1] = r[7];
                }
            }
            EXPECT_EQ(ModuleBytes(0x82), module);
            // The block stays open after a failure inside it: no end of block follows.
            EXPECT_EQ(SimBlockOpen(Block) != 0, k > 1 && k <= 51);
            EXPECT_EQ(d->ConfigCopy, DistinctImage());
            EXPECT_EQ(data_.ConfigImage, DistinctImage());
        },
    });
    // One step per request of a clean write.
    EXPECT_EQ(exchanges, 1 + 49 + 1 + 25);
    // The next write opens the block again and goes through.
    SimClearLog();
    Button(d.get(), 5)->click();
    EXPECT_EQ(d->StatusText(), SettingsDialog::WriteDoneText);
    // The first request after the sweep is again a begin of block.
    EXPECT_EQ(SentRequests().front(), Expected(BeginBlockWrite(Block)));
}

TEST_F(AinTest, AReadBackThatDiffersEndsTheVerification)
{
    const struct {
        int address; // the byte whose read-back differs
        int requests;
    } cases[] = {{0x13, 51 + 4}, {0x2A, 51 + 8}, {0x7C, 51 + 24}, {0x80, 51 + 25}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        Fresh(Model::Rz408);
        data_.ConfigImage = DistinctImage();
        SimCorruptReadBack(Block, c.address);
        auto d = Open();
        Button(d.get(), 5)->click();
        EXPECT_EQ(d->StatusText(), SettingsDialog::VerifyMismatchText);
        EXPECT_EQ(SimRequestCount(), c.requests);
        // A mismatch changes nothing already written in the module or in TData.
        EXPECT_EQ(SimGetBlockByte(Block, 0x80), 5); // the words stay written
        EXPECT_EQ(data_.ConfigImage, DistinctImage());
    }
    // The byte after the input count is written as 0 but never compared.
    Fresh(Model::Rz408);
    SimCorruptReadBack(Block, 0x81);
    auto d = Open();
    Button(d.get(), 5)->click();
    // Verification compares only the count byte of the word at 0x80.
    EXPECT_EQ(d->StatusText(), SettingsDialog::WriteDoneText);
}

TEST_F(AinTest, BadTextsAreRefusedAndNothingIsSent)
{
    const struct {
        int edit;
        const char* text;
        bool accepted;
    } cases[] = {
        {9, "0", false},   {9, "9", false},  {9, "264", false}, {9, "-248", false}, {9, "4.5", false},
        {9, "", false},    {9, "8", true},   {9, "1", true},    {3, "abc", false},  {3, "10000.1", false},
        {3, "-0.1", false}, {3, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "Edit" << c.edit << " \"" << c.text << '"');
        Fresh(Model::Rz408);
        auto d = Open();
        // Input 0's range and input 1's lead come before both Edit3 and Edit9. This is what lets
        // the check tell what was stored before the bad text.
        Choose(RangeCombo(d.get(), 0), 2);
        LeadEdit(d.get(), 1)->setText(QStringLiteral("7"));
        Edit(d.get(), c.edit)->setText(QString::fromLatin1(c.text));
        StatusRecorder recorder(d->StatusPanel());
        Button(d.get(), 5)->click();
        if (c.accepted) {
            EXPECT_EQ(d->StatusText(), SettingsDialog::WriteDoneText);
            continue;
        }
        // Only InputError appears. There is no NoError first, and no request is sent.
        EXPECT_EQ(recorder.Texts(), QStringList{InputError});
        EXPECT_EQ(SimRequestCount(), 0);
        // What came before the bad text is stored, the rest is not.
        EXPECT_EQ(d->ConfigCopy.AinSettings[0].InputRange, 2);
        EXPECT_EQ(d->ConfigCopy.AinSettings[1].LeadCompensation, 7.0);
        EXPECT_EQ(d->ConfigCopy.InputCount, 8);
        // "Ok" closes without storing.
        Button(d.get(), 7)->click();
        EXPECT_FALSE(d->isVisible());
        // data_ still holds a default-constructed image, because Ok did not store the half-read
        // copy.
        EXPECT_EQ(data_.ConfigImage, ConfigImage{});
    }
}

// ---------------------------------------------------------------------------
// The four-input model.

TEST_F(AinTest, FourInputModelHidesTheLastFourRowsAndStillWritesThem)
{
    Fresh(Model::Rz204);
    ConfigImage image = DistinctImage();
    // 8 exceeds the four-input maximum. It is kept in the copy and only the shown count is
    // limited.
    image.InputCount = 8;
    data_.ConfigImage = image;
    auto d = Open();
    auto* panel1 = Child<QFrame>(d.get(), QStringLiteral("Panel1"));
    auto* panel2 = Child<QFrame>(d.get(), QStringLiteral("Panel2"));
    auto* bar = Child<QStatusBar>(d.get(), QStringLiteral("StatusBar1"));
    EXPECT_TRUE(panel1->isHidden());
    EXPECT_EQ(panel2->y(), 191);
    // 356 - 97 = 259. Panel2 likewise moves from 288 to 191.
    EXPECT_EQ(d->height(), 356 - 97); // the outer height 390 less the panel
    EXPECT_EQ(bar->geometry().bottom(), d->height() - 1);
    EXPECT_EQ(Edit(d.get(), 9)->text(), QStringLiteral("4"));
    EXPECT_EQ(d->ConfigCopy.InputCount, 8); // shown as 4, not changed in the copy
    // The hidden rows keep the copy's values in their controls.
    EXPECT_EQ(RangeCombo(d.get(), 5)->currentIndex(), 25);
    EXPECT_EQ(LeadEdit(d.get(), 7)->text(), QStringLiteral("8.5000"));

    // Edit9 still takes 5..8; the hidden rows are written and verified.
    Edit(d.get(), 9)->setText(QStringLiteral("6"));
    Button(d.get(), 5)->click();
    EXPECT_EQ(d->StatusText(), SettingsDialog::WriteDoneText);
    // The same 76 requests as on the eight-input model: all 8 records are written and verified.
    EXPECT_EQ(SimRequestCount(), 76);
    EXPECT_EQ(SimGetBlockByte(Block, 16 * 5), 25);
    // 8.5 * 10000.
    EXPECT_EQ(BlockDWord(Block, 16 * 7 + 8), 85000u);
    EXPECT_EQ(SimGetBlockByte(Block, 0x80), 6);

    // The layout holds after a read; the next read shows 4.
    Button(d.get(), 6)->click();
    EXPECT_TRUE(panel1->isHidden());
    EXPECT_EQ(panel2->y(), 191);
    EXPECT_EQ(d->height(), 259);
    EXPECT_EQ(Edit(d.get(), 9)->text(), QStringLiteral("4"));
    // "Ok" stores what the controls show.
    Button(d.get(), 7)->click();
    // Ok stores what the controls show, so 4 rather than the module's 6.
    EXPECT_EQ(data_.ConfigImage.InputCount, 4);
}

TEST_F(AinTest, TheModelIsToldAfreshEachTime)
{
    Fresh(Model::Rz408);
    auto d = Open();
    auto* panel1 = Child<QFrame>(d.get(), QStringLiteral("Panel1"));
    EXPECT_FALSE(panel1->isHidden());
    EXPECT_EQ(d->height(), 356);
    EXPECT_EQ(Edit(d.get(), 9)->text(), QStringLiteral("8"));
    // Another module's identity, and the next showing of the values follows it.
    data_.ModuleIdentity = QStringLiteral("RZ-204   v.1.08");
    // Only the identity text changed, and this read already lays the dialog out for four inputs
    // and limits the count to 4.
    Button(d.get(), 6)->click();
    EXPECT_TRUE(panel1->isHidden());
    EXPECT_EQ(Child<QFrame>(d.get(), QStringLiteral("Panel2"))->y(), 191);
    EXPECT_EQ(d->ConfigCopy.InputCount, 4);
    // And nothing shows the panel again.
    data_.ModuleIdentity = QStringLiteral("RZ-408   v.1.08");
    // Going back to the eight-input text does not show Panel1 again in this dialog.
    Button(d.get(), 6)->click();
    EXPECT_TRUE(panel1->isHidden());

    // A dialog opened for the eight-input model after the four-input one shows every row.
    d.reset();
    auto fresh = Open();
    EXPECT_FALSE(Child<QFrame>(fresh.get(), QStringLiteral("Panel1"))->isHidden());
    EXPECT_EQ(fresh->height(), 356);
}

// ---------------------------------------------------------------------------
// Which controls an input shows and enables.

struct RuleCase {
    const char* name;
    Model model;
    int range;      // chosen by the operator
    int connection; // the input's connection code before
    bool kindShown, kindEnabled, connectionShown, connectionEnabled;
    // -1 means the list keeps its three design items.
    int connectionItems; // -1: the list is not refilled
    int connectionIndex;
    bool leadEnabled;
};

TEST_F(AinTest, EachInputShowsTheControlsItsRangeNeeds)
{
    // On RZ-204, voltage and thermocouple ranges show the kind, which is disabled for a
    // thermocouple. Resistance ranges show a three-item connection list. On RZ-408 the kind is
    // always hidden and the connection list is always shown, but it is refilled to one item and
    // enabled only for resistance ranges. In these cases the lead is enabled only at connection
    // index 0 after a refill.
    const RuleCase cases[] = {
        {"voltage, RZ-204", Model::Rz204, 2, 0, true, true, false, false, -1, 0, false},
        {"thermocouple, RZ-204", Model::Rz204, 15, 0, true, false, false, false, -1, 0, false},
        {"Pt100, RZ-204", Model::Rz204, 20, 0, false, false, true, true, 3, 0, true},
        {"Pt100 three-wire, RZ-204", Model::Rz204, 20, 1, false, false, true, true, 3, 1, false},
        {"resistance range, RZ-204", Model::Rz204, 7, 2, false, false, true, true, 3, 2, false},
        {"voltage, RZ-408", Model::Rz408, 2, 0, false, false, true, false, -1, 0, false},
        {"thermocouple, RZ-408", Model::Rz408, 15, 0, false, false, true, false, -1, 0, false},
        {"Pt100, RZ-408", Model::Rz408, 20, 0, false, false, true, true, 1, 0, true},
        // A connection the eight-input list does not offer: no selection, no lead compensation.
        {"resistance range four-wire, RZ-408", Model::Rz408, 6, 2, false, false, true, true, 1, -1, false},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh(c.model);
        for (int ch : {0, 5}) { // a row on the form, and one in Panel1 (hidden on the four-input model)
            SCOPED_TRACE(ch);
            // Only this input gets the connection code and kind 1. The kind of 1 is what the last
            // check tells from a forced 0.
            ConfigImage image;
            image.AinSettings[static_cast<std::size_t>(ch)].SensorConnection = c.connection;
            image.AinSettings[static_cast<std::size_t>(ch)].InputKind = 1;
            data_.ConfigImage = image;
            auto d = Open();
            Choose(RangeCombo(d.get(), ch), c.range);
            // A range choice runs the change handler, which reads every control. With no edited
            // text that is NoError.
            EXPECT_EQ(d->StatusText(), NoError);
            QComboBox* kind = KindCombo(d.get(), ch);
            QComboBox* connection = ConnectionCombo(d.get(), ch);
            EXPECT_EQ(!kind->isHidden(), c.kindShown);
            EXPECT_EQ(kind->isEnabled(), c.kindEnabled);
            EXPECT_EQ(!connection->isHidden(), c.connectionShown);
            EXPECT_EQ(connection->isEnabled(), c.connectionEnabled);
            EXPECT_EQ(connection->count(), c.connectionItems < 0 ? 3 : c.connectionItems);
            EXPECT_EQ(connection->currentIndex(), c.connectionIndex);
            EXPECT_EQ(LeadEdit(d.get(), ch)->isEnabled(), c.leadEnabled);
            EXPECT_TRUE(AveragingCombo(d.get(), ch)->isEnabled());
            EXPECT_FALSE(AveragingCombo(d.get(), ch)->isHidden());
            // A thermocouple on the four-input model is single-ended.
            EXPECT_EQ(kind->currentIndex(), c.model == Model::Rz204 && c.range == 15 ? 0 : 1);
        }
    }
}

TEST_F(AinTest, ChoosingAConnectionTakesEffectAtOnce)
{
    Fresh(Model::Rz204);
    auto d = Open();
    // The Pt100 range at two-wire enables the lead.
    Choose(RangeCombo(d.get(), 1), 20); // "Pt100 (3850 ppm/°C)"
    EXPECT_EQ(RangeCombo(d.get(), 1)->currentText(), QStringLiteral("Pt100 (3850 ppm/°C)"));
    EXPECT_TRUE(LeadEdit(d.get(), 1)->isEnabled());
    Choose(ConnectionCombo(d.get(), 1), 1); // "třívodičové"
    EXPECT_FALSE(LeadEdit(d.get(), 1)->isEnabled());
    // A connection choice reaches ConfigCopy at once, without a write.
    EXPECT_EQ(d->ConfigCopy.AinSettings[1].SensorConnection, 1);
    Choose(ConnectionCombo(d.get(), 1), 0);
    EXPECT_TRUE(LeadEdit(d.get(), 1)->isEnabled());

    // A thermocouple: the kind shows single-ended, and "Zapsat" writes it so.
    KindCombo(d.get(), 2)->setCurrentIndex(1);
    Choose(RangeCombo(d.get(), 2), 15); // "TC typ K"
    EXPECT_EQ(KindCombo(d.get(), 2)->currentText(), QStringLiteral("S.E. vstup"));
    EXPECT_FALSE(KindCombo(d.get(), 2)->isEnabled());
    // Forcing the kind to single-ended changes the control but not the copy.
    EXPECT_EQ(d->ConfigCopy.AinSettings[2].InputKind, 1); // the copy still holds the earlier choice
    Button(d.get(), 5)->click();
    EXPECT_EQ(d->StatusText(), SettingsDialog::WriteDoneText);
    EXPECT_EQ(SimGetBlockByte(Block, 16 * 2 + 0), 15);
    // The write takes the kind from the control, so 0. Input 1's connection byte also reads 0,
    // after the choice back to two-wire.
    EXPECT_EQ(SimGetBlockByte(Block, 16 * 2 + 3), 0);
    EXPECT_EQ(SimGetBlockByte(Block, 16 * 1 + 1), 0);
}

TEST_F(AinTest, AChangeWithABadTextShowsTheErrorAndPutsTheRestBack)
{
    Fresh(Model::Rz408);
    data_.ConfigImage = DistinctImage();
    auto d = Open();
    // setText alone triggers no handler. All three texts are read only when the range choice below
    // runs.
    LeadEdit(d.get(), 0)->setText(QStringLiteral("2.5"));
    LeadEdit(d.get(), 2)->setText(QStringLiteral("abc"));
    LeadEdit(d.get(), 5)->setText(QStringLiteral("9"));
    Choose(RangeCombo(d.get(), 6), 3);
    EXPECT_EQ(d->StatusText(), InputError);
    EXPECT_EQ(d->ConfigCopy.AinSettings[6].InputRange, 3); // the choices were stored
    // Texts before the bad one are stored and shown with four decimals. The bad one and those
    // after it are put back from the copy, with DistinctImage's leads 1.5 + 2 and 1.5 + 5.
    EXPECT_EQ(LeadEdit(d.get(), 0)->text(), QStringLiteral("2.5000"));
    EXPECT_EQ(LeadEdit(d.get(), 2)->text(), QStringLiteral("3.5000"));
    EXPECT_EQ(LeadEdit(d.get(), 5)->text(), QStringLiteral("6.5000"));
    EXPECT_EQ(SimRequestCount(), 0);
}

// ---------------------------------------------------------------------------
// Codes no list shows.

TEST_F(AinTest, AConnectionTheListDoesNotOfferGoesBackAsTheModuleHoldsIt)
{
    // The range calibration leaves four-wire on every input of a resistance range.
    Fresh(Model::Rz408);
    // Range 7 on RZ-408 gives a one-item connection list, so code 2 has no item and the selection
    // is -1.
    SetRecord(3, {7, 2, 1, 0}, 0, 10000);
    auto d = Open();
    Button(d.get(), 6)->click();
    EXPECT_EQ(ConnectionCombo(d.get(), 3)->currentIndex(), -1);
    EXPECT_FALSE(LeadEdit(d.get(), 3)->isEnabled());
    SimClearLog();
    Button(d.get(), 5)->click();
    EXPECT_EQ(d->StatusText(), SettingsDialog::WriteDoneText);
    // Address 16 * 3 + 1 is input 3's connection byte. With no selection, the write sends back the
    // code the module holds.
    EXPECT_EQ(SimGetBlockByte(Block, 16 * 3 + 1), 2);
    EXPECT_EQ(d->ConfigCopy.AinSettings[3].SensorConnection, 2);
    // The operator's choice of the one item the list offers does change it.
    Choose(ConnectionCombo(d.get(), 3), 0);
    EXPECT_TRUE(LeadEdit(d.get(), 3)->isEnabled());
    Button(d.get(), 5)->click();
    EXPECT_EQ(SimGetBlockByte(Block, 16 * 3 + 1), 0);
}

TEST_F(AinTest, CodesTheModuleCannotHoldAreNeverWritten)
{
    // A read that fails within input 0 leaves its codes as the module sent them.
    Fresh(Model::Rz408);
    SetRecord(0, {40, 7, 3, 2}, 0, 10000);
    auto d = Open();
    // With this failure injected, input 0's codes arrive unlimited and its lead reads never
    // complete. Range 40 and averaging 3 therefore have no item and show -1.
    SimFailSend(2, SIM_ERR_TIMEOUT, SIM_ERR_TIMEOUT);
    Button(d.get(), 6)->click();
    EXPECT_EQ(d->StatusText(), FailureText(SIM_ERR_TIMEOUT));
    EXPECT_EQ(RangeCombo(d.get(), 0)->currentIndex(), -1);
    EXPECT_EQ(AveragingCombo(d.get(), 0)->currentIndex(), -1);
    SimClearLog();
    Button(d.get(), 5)->click();
    // A write with unselected range or averaging controls is refused before any request.
    EXPECT_EQ(d->StatusText(), InputError);
    EXPECT_EQ(SimRequestCount(), 0);
    // A read that goes through puts the limits on them, and the write goes out.
    Button(d.get(), 6)->click();
    EXPECT_EQ(d->StatusText(), SettingsDialog::ReadDoneText);
    Button(d.get(), 5)->click();
    EXPECT_EQ(d->StatusText(), SettingsDialog::WriteDoneText);
    // The limited codes from a complete read: range 4, connection 0, averaging 1 and kind 0.
    const int written[] = {4, 0, 1, 0};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(SimGetBlockByte(Block, i), written[i]);
    // On the four-input model the operator can also choose his way out.
    Fresh(Model::Rz204);
    SetRecord(0, {40, 7, 3, 2}, 0, 10000);
    d = Open();
    SimFailSend(2, SIM_ERR_TIMEOUT, SIM_ERR_TIMEOUT);
    Button(d.get(), 6)->click();
    // Each choice runs the handler. The resistance range brings up the three-item connection list
    // on this model, and the voltage range then brings back the kind.
    Choose(RangeCombo(d.get(), 0), 6); // a resistance range shows the connection list
    Choose(ConnectionCombo(d.get(), 0), 1);
    Choose(RangeCombo(d.get(), 0), 1); // a voltage range shows the kind list
    AveragingCombo(d.get(), 0)->setCurrentIndex(0);
    KindCombo(d.get(), 0)->setCurrentIndex(1);
    SimClearLog();
    Button(d.get(), 5)->click();
    EXPECT_EQ(d->StatusText(), SettingsDialog::WriteDoneText);
    // Range 1, connection 1, averaging 0 and kind 1. The connection chosen while the list was
    // shown survives the switch back to a voltage range.
    const int chosen[] = {1, 1, 0, 1};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(SimGetBlockByte(Block, i), chosen[i]);
}

} // namespace
