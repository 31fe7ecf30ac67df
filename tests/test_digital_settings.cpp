// The digital input, output-mode and output settings dialogs against the
// simulated module: their controls, their steps on block 1 in order, the bytes
// they put back as read, failures at every exchange, and their text field.

#include "ProcedureTrace.h"
#include "FaultSweep.h"
#include "PrintTo.h"
#include "SimControl.h"
#include "SimLink.h"
#include "StatusRecorder.h"
#include "VirtualClock.h"
#include "WindowTest.h"

#include "core/Nxxx639.h"
#include "core/WindowCommands.h"
#include "windows/NastavDIN.h"
#include "windows/NastavDOUT.h"
#include "windows/NastavRezimDOUT.h"
#include "windows/SettingsDialog.h"
#include "windows/SettingsAndLiveWindows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

using Bytes8 = SentRequest;
using ByteMap = std::map<int, int>; // block-1 address -> byte

// Finds the check box named "CheckBox" followed by n; the dialogs number their boxes from 1, so
// Box(d, 1) is the first output or input.
QCheckBox* Box(QWidget* form, int n) { return Child<QCheckBox>(form, QStringLiteral("CheckBox%1").arg(n)); }

// Writes each address/byte pair of the map into the simulated digital I/O block. Addresses not in
// the map keep what they held, so a test can change only the bytes it cares about on top of
// oldModule.
void SetModule(const ByteMap& bytes)
{
    for (const auto& [address, value] : bytes)
        SimSetBlockByte(DigitalIoBlock, address, value);
}

// Reads back from the simulated block the byte at each address of like, ignoring like's values.
// Comparing ModuleBytes(m) with m therefore checks exactly the addresses m names and no others.
ByteMap ModuleBytes(const ByteMap& like)
{
    ByteMap bytes;
    for (const auto& entry : like)
        bytes[entry.first] = SimGetBlockByte(DigitalIoBlock, entry.first);
    return bytes;
}

// Every byte of block 1 that one of the dialogs reads or writes.
const ByteMap oldModule = {{0x20, 0x0A}, {0x21, 0xA1}, {0x22, 0xA2}, {0x23, 0xA3}, {0x34, 0x44},
                           {0x35, 0xB5}, {0x40, 0x00}, {0x41, 0x00}, {0x42, 0x00}, {0x43, 0x00}};

// The order matters: WriteCases lists its cases in this same order, so
// WriteCases()[static_cast<std::size_t>(kind)] picks the case of a kind.
enum class Kind { Din, RezimDout, Dout };

// Builds a new dialog of the kind, not yet shown and without data; DigitalTest::Open passes it on
// to Show together with &data_.
std::unique_ptr<SettingsDialog> Create(Kind kind)
{
    switch (kind) {
    case Kind::Din:
        return std::make_unique<TFormNastavDIN>();
    case Kind::RezimDout:
        return std::make_unique<TFormNastavRezimDOUT>();
    case Kind::Dout:
        // Dout leaves the switch so that the function returns on every path, including a value
        // outside the enum.
        break;
    }
    return std::make_unique<TFormNastavDOUT>();
}

const char* NameOf(Kind kind)
{
    return kind == Kind::Din ? "NastavDIN" : kind == Kind::RezimDout ? "NastavRezimDOUT" : "NastavDOUT";
}

// The regions of the image that a dialog does not own hold values the module
// does not: none of them may reach the module.
ConfigImage ForeignImage()
{
    // Starts from a default image and sets one byte in every region. Tests compare
    // data_.ConfigImage with this after failed writes and reads to show that none of them changed
    // the image.
    ConfigImage image;
    image.DinNegation[0] = 0x02;
    image.DoutNegation[0] = 0x05;
    image.DoutInitialState[0] = 0x03;
    image.DoutValidityTime = 9;
    return image;
}

// The controls set before "Zapsat", and what the write then does.
struct WriteCase {
    Kind kind;
    // Sets the dialog's controls as an operator would, before "Zapsat" (Button1) is pressed.
    std::function<void(QWidget&)> edit;
    ByteMap written; // the module afterwards
    // Every request the write sends, in order. The fault sweep fails each one in turn, so the size
    // of this list is also the number of exchanges the sweep must find.
    std::vector<ModuleRequest> requests;
    QStringList texts; // "Zapsat" reads the controls first, then writes
    std::vector<int> processedAt; // requests sent when pending messages were processed
};

// Built once and shared by the write, round-trip, sweep and read-back tests; its order must follow
// Kind.
const std::vector<WriteCase>& WriteCases()
{
    static const std::vector<WriteCase> cases = {
        {Kind::Din,
         [](QWidget& d) {
             // Checking DIN0 and DIN1 sets bits 0 and 1, so 0x21 becomes 0x03. The word at 0x21
             // carries 0xA2, the byte read at 0x22, so that byte is written back unchanged.
             Box(&d, 1)->setChecked(true);
             Box(&d, 2)->setChecked(true);
         },
         {{0x20, 0x0A}, {0x21, 0x03}, {0x22, 0xA2}, {0x23, 0xA3}, {0x34, 0x44}, {0x35, 0xB5}},
         {BeginBlockWrite(1), ReadBlockDWord(0x21, 1), WriteBlockWord(0x21, 0x03, 0xA2),
          EndBlockWrite(1), ReadBlockDWord(0x21, 1)},
         {NoError, Write(0), Read(100), Write(100), Verify(0), Verify(100), WriteDone},
         {1, 2, 4}},
        {Kind::RezimDout,
         [](QWidget& d) {
             // Boxes 2 and 4 are checked (n % 2 == 0), setting bits 1 and 3: 0x02 + 0x08 = 0x0A at
             // 0x22. The modes are written as two zero words at 0x40 and 0x42, and the negation
             // word keeps 0xA3 at 0x23.
             for (int n = 1; n <= 4; ++n)
                 Box(&d, n)->setChecked(n % 2 == 0);
         },
         {{0x20, 0x0A}, {0x21, 0xA1}, {0x22, 0x0A}, {0x23, 0xA3}, {0x34, 0x44}, {0x35, 0xB5},
          {0x40, 0}, {0x41, 0}, {0x42, 0}, {0x43, 0}},
         {BeginBlockWrite(1), ReadBlockDWord(0x22, 1), WriteBlockWord(0x40, 0, 0),
          WriteBlockWord(0x42, 0, 0), WriteBlockWord(0x22, 0x0A, 0xA3), EndBlockWrite(1),
          ReadBlockDWord(0x40, 1), ReadBlockDWord(0x42, 1), ReadBlockDWord(0x22, 1)},
         {NoError, Write(0), Read(33), Write(33), Write(67), Write(100), Verify(0), Verify(33), Verify(67),
          Verify(100), WriteDone},
         {1, 2, 2, 3, 3, 4, 4, 5, 6, 6, 7, 7, 8, 8, 9}},
        {Kind::Dout,
         [](QWidget& d) {
             // Boxes 1 and 4 set bits 0 and 3, giving 0x09 at 0x20. Box 5 enables the validity
             // time, so "200" lands at 0x34. Both words keep the neighbouring bytes that were read
             // first (0xA1, 0xB5).
             for (int n = 1; n <= 4; ++n)
                 Box(&d, n)->setChecked(n == 1 || n == 4);
             Box(&d, 5)->setChecked(true);
             Child<QLineEdit>(&d, QStringLiteral("Edit1"))->setText(QStringLiteral("200"));
         },
         {{0x20, 0x09}, {0x21, 0xA1}, {0x22, 0xA2}, {0x23, 0xA3}, {0x34, 200}, {0x35, 0xB5}},
         {BeginBlockWrite(1), ReadBlockDWord(0x20, 1), ReadBlockDWord(0x34, 1),
          WriteBlockWord(0x20, 0x09, 0xA1), WriteBlockWord(0x34, 200, 0xB5), EndBlockWrite(1),
          ReadBlockDWord(0x20, 1), ReadBlockDWord(0x34, 1)},
         {NoError, Write(0), Read(50), Read(100), Write(50), Write(100), Verify(0), Verify(50), Verify(100),
          WriteDone},
         {1, 2, 2, 3, 3, 4, 4, 5, 6, 6, 7, 7, 8}},
    };
    return cases;
}

// Requests are compared by their encoded bytes; this returns 0 if there is no end of block. Din,
// for example: Begin, Read, Write, End, Read gives 4, so failures at exchanges 2 to 4 leave the
// block open.
int EndPosition(const WriteCase& c) // 1-based place of EndBlockWrite among the requests
{
    for (std::size_t i = 0; i < c.requests.size(); ++i)
        if (Expected(c.requests[i]) == Expected(EndBlockWrite(1)))
            return static_cast<int>(i) + 1;
    return 0;
}

class DigitalTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        // Set before Fresh, since Fresh restarts the module and the link but does not touch data_.
        data_.ConfigImage = ForeignImage();
        Fresh();
    }

    // A fresh module holding oldModule, with the link open again and an empty log.
    void Fresh()
    {
        SimTest::Fresh();
        SetModule(oldModule);
    }

    // Hands the new dialog and the fixture's data to the helper Show.
    std::unique_ptr<SettingsDialog> Open(Kind kind) { return Show(Create(kind), &data_); }

    // Given to ProcedureTrace, which reports the sleeps a write asks for. A whole write is
    // expected to sleep once, for 20.
    VirtualClock clock_;
};

// ---------------------------------------------------------------------------

TEST(DigitalDialogs, DesignStates)
{
    TFormNastavDIN din;
    EXPECT_EQ(din.windowTitle(), QStringLiteral(" Nastavení digitálních vstupů"));
    EXPECT_EQ(Child<QGroupBox>(&din, QStringLiteral("GroupBox1"))->title(), QStringLiteral(" Negace DIN "));
    EXPECT_EQ(Box(&din, 1)->text(), QStringLiteral("DIN0"));
    EXPECT_EQ(Box(&din, 2)->text(), QStringLiteral("DIN1"));

    TFormNastavRezimDOUT rezim;
    EXPECT_EQ(rezim.windowTitle(), QStringLiteral(" Nastavení režimu digitálních výstupů"));
    EXPECT_EQ(Child<QLabel>(&rezim, QStringLiteral("Label5"))->text(), QStringLiteral("Režim"));
    EXPECT_EQ(Child<QLabel>(&rezim, QStringLiteral("Label6"))->text(), QStringLiteral("Negace"));
    // Each of the four outputs has a label DOUT0–DOUT3, a list with its one mode already selected,
    // and a checked negation box without text.
    for (int n = 1; n <= 4; ++n) {
        EXPECT_EQ(Child<QLabel>(&rezim, QStringLiteral("Label%1").arg(n))->text(), QStringLiteral("DOUT%1").arg(n - 1));
        auto* combo = Child<QComboBox>(&rezim, QStringLiteral("ComboBox%1").arg(n));
        EXPECT_EQ(combo->count(), 1);
        EXPECT_EQ(combo->itemText(0), QStringLiteral("digitální výstup GPIO"));
        EXPECT_EQ(combo->currentIndex(), 0);
        EXPECT_FALSE(combo->isEditable());
        EXPECT_TRUE(Box(&rezim, n)->isChecked());
        EXPECT_TRUE(Box(&rezim, n)->text().isEmpty());
    }

    TFormNastavDOUT dout;
    EXPECT_EQ(dout.windowTitle(), QStringLiteral(" Nastavení digitálních výstupů"));
    EXPECT_EQ(Child<QGroupBox>(&dout, QStringLiteral("GroupBox3"))->title(), QStringLiteral(" Počáteční stav DOUT "));
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(Box(&dout, n)->text(), QStringLiteral("DOUT%1").arg(n - 1));
    EXPECT_EQ(Box(&dout, 5)->text(), QStringLiteral("Povolit dobu platnosti digitálních výstupů DOUT"));
    EXPECT_FALSE(Box(&dout, 5)->isChecked());
    auto* label = Child<QLabel>(&dout, QStringLiteral("Label1"));
    auto* edit = Child<QLineEdit>(&dout, QStringLiteral("Edit1"));
    EXPECT_EQ(label->text(), QStringLiteral("Doba platnosti [1-255s]"));
    // The label and the edit stay disabled until box 5 is checked; the edit starts at "120".
    EXPECT_FALSE(label->isEnabled());
    EXPECT_EQ(edit->text(), QStringLiteral("120"));
    EXPECT_FALSE(edit->isEnabled());

    // Every dialog has Button1 to Button4 as Zapsat, Přečíst, Ok and Cancel. The tests press them
    // by these names: 1 writes, 2 reads, 3 keeps the values and 4 cancels.
    for (QWidget* form : std::initializer_list<QWidget*>{&din, &rezim, &dout}) {
        const char* captions[] = {"Zapsat", "Přečíst", "Ok", "Cancel"};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(ButtonOf(form, QStringLiteral("Button%1").arg(i + 1).toLatin1().constData())->text(),
                      QString::fromUtf8(captions[i]));
    }
}

TEST(DigitalDialogs, MenuItemsOpenThem)
{
    RegisterSettingsAndLiveWindows();
    TData data;
    const std::pair<const char*, const char*> items[] = {{"NastavDIO1", "TFormNastavDIN"},
                                                         {"Reimdigitlnchvstup1", "TFormNastavRezimDOUT"},
                                                         {"Digitlnvstupy1", "TFormNastavDOUT"}};
    // Each menu action's name must resolve to a factory. The factory builds its dialog class
    // without a parent and hands it the given data.
    for (const auto& [item, className] : items) {
        WindowFactory factory = FindWindowCommand(QString::fromLatin1(item));
        ASSERT_TRUE(factory) << item;
        std::unique_ptr<QDialog> window(factory(nullptr, &data));
        EXPECT_STREQ(window->metaObject()->className(), className);
        EXPECT_EQ(static_cast<SettingsDialog*>(window.get())->Data, &data);
    }
}

TEST_F(DigitalTest, WriteSendsTheStepsInOrder)
{
    for (const WriteCase& c : WriteCases()) {
        SCOPED_TRACE(NameOf(c.kind));
        // Each case starts over, with oldModule in the module and an empty request log, because
        // all cases share one fixture.
        Fresh();
        const ConfigImage before = data_.ConfigImage;
        auto dialog = Open(c.kind);
        c.edit(*dialog);
        // The trace starts after the edit, so it records only what the click does.
        ProcedureTrace trace(clock_, dialog->StatusPanel());
        ButtonOf(dialog.get(), "Button1")->click();
        trace.Stop();

        EXPECT_EQ(trace.Texts(), c.texts);
        std::vector<Bytes8> expected;
        for (const ModuleRequest& r : c.requests)
            expected.push_back(Expected(r));
        EXPECT_EQ(SentRequests(), expected);
        EXPECT_EQ(trace.ProcessedAt(), c.processedAt);
        EXPECT_EQ(trace.Sleeps(), std::vector<int>{20});
        EXPECT_EQ(ModuleBytes(c.written), c.written);
        // A write alone leaves data_'s image untouched; only Ok copies the dialog's values into
        // it.
        EXPECT_EQ(data_.ConfigImage, before);
    }
}

// The operator's round trip: write in one dialog, close it with "Cancel",
// open it again, read, and keep the values with "Ok".
TEST_F(DigitalTest, WrittenValuesComeBackInANewDialog)
{
    // Picks out the bytes of the image that the dialog of a kind reads and writes.
    const auto region = [](Kind kind, const ConfigImage& i) {
        switch (kind) {
        case Kind::Din:
            return std::vector<int>{i.DinNegation[0]};
        case Kind::RezimDout:
            return std::vector<int>{i.DoutModes[0], i.DoutModes[1], i.DoutModes[2], i.DoutModes[3],
                                    i.DoutNegation[0]};
        case Kind::Dout:
            break;
        }
        return std::vector<int>{i.DoutInitialState[0], i.DoutValidityTime};
    };
    for (const WriteCase& c : WriteCases()) {
        SCOPED_TRACE(NameOf(c.kind));
        Fresh();
        data_.ConfigImage = ConfigImage{};
        auto first = Open(c.kind);
        c.edit(*first);
        ButtonOf(first.get(), "Button1")->click();
        ASSERT_EQ(first->StatusText(), WriteDone);
        // The copy is taken now, because the dialog is destroyed two lines later.
        const ConfigImage written = first->ConfigCopy;
        ButtonOf(first.get(), "Button4")->click();
        first.reset();
        ASSERT_NE(region(c.kind, data_.ConfigImage), region(c.kind, written));

        auto again = Open(c.kind);
        // Reads from the module into the new dialog; Ok then copies into data_.
        ButtonOf(again.get(), "Button2")->click();
        EXPECT_EQ(again->StatusText(), ReadDone);
        ButtonOf(again.get(), "Button3")->click();
        EXPECT_EQ(region(c.kind, data_.ConfigImage), region(c.kind, written));
    }
}

TEST_F(DigitalTest, FailureAtEachExchangeOfAWriteStopsThereAndLeavesTheWordsBefore)
{
    // Only Command and Sub of this request are used, to recognise which requests write a word.
    const ModuleRequest word = WriteBlockWord(0, 0, 0);
    for (const WriteCase& c : WriteCases()) {
        SCOPED_TRACE(NameOf(c.kind));
        std::unique_ptr<SettingsDialog> dialog;
        // check gets k, the exchange that failed, counting from 1; the k−1 requests before it
        // completed.
        const int exchanges = RunFaultSweep({
            .prepare = [&] {
                Fresh();
                dialog = Open(c.kind);
                c.edit(*dialog);
            },
            .run = [&] { ButtonOf(dialog.get(), "Button1")->click(); },
            .check = [&](int k) {
                EXPECT_EQ(dialog->StatusText(), FailureText(SIM_ERR_TIMEOUT));
                ByteMap module = oldModule;
                // Applies every word write sent before the failing one. The address is B1 | B2 <<
                // 8, with B3 at that address and B4 at the next. For Din with k = 4, 0x21 becomes
                // 0x03 and 0x22 becomes 0xA2.
                for (int i = 0; i + 1 < k; ++i) {
                    const ModuleRequest& r = c.requests[static_cast<std::size_t>(i)];
                    if (r.Command == word.Command && r.Sub == word.Sub) {
                        module[r.B1 | (r.B2 << 8)] = r.B3;
                        module[(r.B1 | (r.B2 << 8)) + 1] = r.B4;
                    }
                }
                EXPECT_EQ(ModuleBytes(module), module);
                // No end of block after a failure inside it.
                EXPECT_EQ(SimBlockOpen(DigitalIoBlock) != 0, k > 1 && k <= EndPosition(c));
                EXPECT_EQ(data_.ConfigImage, ForeignImage());

                // The next write starts again with opening the block.
                SimClearLog();
                ButtonOf(dialog.get(), "Button1")->click();
                EXPECT_EQ(dialog->StatusText(), WriteDone);
                // ASSERT stops the case before front() is called on an empty log.
                ASSERT_GT(SimRequestCount(), 0);
                EXPECT_EQ(SentRequests().front(), Expected(BeginBlockWrite(1)));
            },
        });
        EXPECT_EQ(exchanges, static_cast<int>(c.requests.size()));
    }
}

TEST_F(DigitalTest, FailureAtEachExchangeOfAReadKeepsWhatWasReadBefore)
{
    // What each read of a dialog takes from oldModule, in the order of the reads.
    using Take = std::function<void(ConfigImage&)>;
    // For each read exchange, in order, what it copies from oldModule into the dialog's
    // ConfigCopy: Din 0x21; RezimDout 0x40–0x43, then 0x22; Dout 0x20, then 0x34.
    const struct {
        Kind kind;
        std::vector<Take> reads;
    } cases[] = {
        {Kind::Din, {[](ConfigImage& i) { i.DinNegation[0] = 0xA1; }}},
        {Kind::RezimDout,
         {[](ConfigImage& i) { i.DoutModes = {0, 0, 0, 0}; }, [](ConfigImage& i) { i.DoutNegation[0] = 0xA2; }}},
        {Kind::Dout,
         {[](ConfigImage& i) { i.DoutInitialState[0] = 0x0A; }, [](ConfigImage& i) { i.DoutValidityTime = 0x44; }}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(NameOf(c.kind));
        std::unique_ptr<SettingsDialog> dialog;
        const int exchanges = RunFaultSweep({
            .prepare = [&] {
                Fresh();
                dialog = Open(c.kind);
            },
            .run = [&] { ButtonOf(dialog.get(), "Button2")->click(); },
            .check = [&](int k) {
                EXPECT_EQ(dialog->StatusText(), FailureText(SIM_ERR_TIMEOUT));
                ConfigImage expected = ForeignImage();
                // A failure at exchange k keeps the first k−1 reads in ConfigCopy.
                for (int i = 0; i + 1 < k; ++i)
                    c.reads[static_cast<std::size_t>(i)](expected);
                EXPECT_EQ(dialog->ConfigCopy, expected);
                EXPECT_EQ(data_.ConfigImage, ForeignImage());
            },
        });
        EXPECT_EQ(exchanges, static_cast<int>(c.reads.size()));
    }
}

TEST_F(DigitalTest, ReadBackThatDiffersIsReportedOnlyForComparedBytes)
{
    // address is the byte whose read-back the simulator corrupts. reported says whether the dialog
    // compares that byte. requests is how many were sent by the time the write stopped. RezimDout
    // stops at 7, 8 or 9: the verify read that found the difference is the last request sent.
    const struct {
        Kind kind;
        int address;
        bool reported;
        int requests;
    } cases[] = {
        {Kind::Din, 0x21, true, 5},        {Kind::Din, 0x22, false, 5},
        {Kind::RezimDout, 0x40, true, 7},  {Kind::RezimDout, 0x42, true, 8},
        {Kind::RezimDout, 0x22, true, 9},  {Kind::RezimDout, 0x41, false, 9},
        {Kind::RezimDout, 0x43, false, 9}, {Kind::RezimDout, 0x23, false, 9},
        {Kind::Dout, 0x20, true, 7},       {Kind::Dout, 0x34, true, 8},
        {Kind::Dout, 0x21, false, 8},      {Kind::Dout, 0x35, false, 8},
    };
    // The byte each dialog fills with its own value. It is checked to still hold the written value
    // after a mismatch, since a mismatch undoes nothing.
    const std::map<Kind, int> ownByte = {{Kind::Din, 0x21}, {Kind::RezimDout, 0x22}, {Kind::Dout, 0x20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << NameOf(c.kind) << std::hex << ", address 0x" << c.address);
        Fresh();
        const ConfigImage before = data_.ConfigImage;
        SimCorruptReadBack(DigitalIoBlock, c.address);
        auto dialog = Open(c.kind);
        // Indexing by kind relies on WriteCases following the order of Kind.
        const WriteCase& w = WriteCases()[static_cast<std::size_t>(c.kind)];
        w.edit(*dialog);
        ButtonOf(dialog.get(), "Button1")->click();
        EXPECT_EQ(dialog->StatusText(), c.reported ? Mismatch : WriteDone);
        EXPECT_EQ(SimRequestCount(), c.requests);
        const int own = ownByte.at(c.kind);
        EXPECT_EQ(SimGetBlockByte(DigitalIoBlock, own), w.written.at(own)); // the words stay written
        EXPECT_EQ(data_.ConfigImage, before);
    }
}

TEST_F(DigitalTest, DinReadKeepsAllBitsAndWriteSendsTwo)
{
    // 0x21 holds all eight bits set. The read keeps all of them in ConfigCopy, while the write
    // sends only the two bits of DIN0 and DIN1 (0x03) and leaves 0x22 at 0x5A.
    SetModule({{0x21, 0xFF}, {0x22, 0x5A}});
    auto dialog = Open(Kind::Din);
    StatusRecorder recorder(dialog->StatusPanel());
    ButtonOf(dialog.get(), "Button2")->click();
    EXPECT_EQ(recorder.Texts(), (QStringList{Read(0), Read(100), ReadDone}));
    EXPECT_TRUE(Box(dialog.get(), 1)->isChecked());
    EXPECT_TRUE(Box(dialog.get(), 2)->isChecked());
    EXPECT_EQ(dialog->ConfigCopy.DinNegation[0], 0xFF);

    ButtonOf(dialog.get(), "Button1")->click();
    EXPECT_EQ(dialog->StatusText(), WriteDone);
    EXPECT_EQ(SimGetBlockByte(DigitalIoBlock, 0x21), 3);
    EXPECT_EQ(SimGetBlockByte(DigitalIoBlock, 0x22), 0x5A);
}

TEST_F(DigitalTest, OutputModeUnknownToTheListShowsNoSelectionAndIsKept)
{
    // Mode 3 at 0x41 is not in the one-item list, so that list shows index −1 while ConfigCopy
    // keeps 3. The write sends the 3 back unchanged. Negation 0xF3 checks boxes 1 and 2, and the
    // write sends only its low four bits, 0x03.
    SetModule({{0x40, 0}, {0x41, 3}, {0x42, 0}, {0x43, 0}, {0x22, 0xF3}});
    auto dialog = Open(Kind::RezimDout);
    StatusRecorder recorder(dialog->StatusPanel());
    ButtonOf(dialog.get(), "Button2")->click();
    EXPECT_EQ(recorder.Texts(), (QStringList{Read(0), Read(50), Read(100), ReadDone}));
    const int indices[] = {0, -1, 0, 0};
    const bool negated[] = {true, true, false, false};
    for (int n = 0; n < 4; ++n) {
        EXPECT_EQ(Child<QComboBox>(dialog.get(), QStringLiteral("ComboBox%1").arg(n + 1))->currentIndex(),
                  indices[n]);
        EXPECT_EQ(Box(dialog.get(), n + 1)->isChecked(), negated[n]);
    }
    EXPECT_EQ(dialog->ConfigCopy.DoutModes, (std::array<std::uint8_t, 4>{0, 3, 0, 0}));
    EXPECT_EQ(dialog->ConfigCopy.DoutNegation[0], 0xF3);

    ButtonOf(dialog.get(), "Button1")->click();
    EXPECT_EQ(dialog->StatusText(), WriteDone);
    EXPECT_EQ(SimGetBlockByte(DigitalIoBlock, 0x41), 3);
    EXPECT_EQ(SimGetBlockByte(DigitalIoBlock, 0x22), 0x03);

    // Ok copies the dialog's values, the unknown mode included, into data_.
    ButtonOf(dialog.get(), "Button3")->click();
    EXPECT_EQ(data_.ConfigImage.DoutModes, (std::array<std::uint8_t, 4>{0, 3, 0, 0}));
    EXPECT_EQ(data_.ConfigImage.DoutNegation[0], 0x03);
}

TEST_F(DigitalTest, OutputReadShowsInitialStateAndValidityTime)
{
    // 0xF5 has bits 0 and 2 set in its low four, so DOUT0 and DOUT2 start on. A nonzero time of 30
    // checks box 5 and enables the field.
    SetModule({{0x20, 0xF5}, {0x34, 30}});
    auto dialog = Open(Kind::Dout);
    auto* label = Child<QLabel>(dialog.get(), QStringLiteral("Label1"));
    auto* edit = Child<QLineEdit>(dialog.get(), QStringLiteral("Edit1"));
    StatusRecorder recorder(dialog->StatusPanel());
    ButtonOf(dialog.get(), "Button2")->click();
    EXPECT_EQ(recorder.Texts(), (QStringList{Read(0), Read(50), Read(100), ReadDone}));
    const bool states[] = {true, false, true, false};
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ(Box(dialog.get(), n + 1)->isChecked(), states[n]);
    EXPECT_EQ(dialog->ConfigCopy.DoutInitialState[0], 0xF5);
    EXPECT_TRUE(Box(dialog.get(), 5)->isChecked());
    EXPECT_TRUE(label->isEnabled());
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_EQ(edit->text(), QStringLiteral("30"));

    // 0: not enabled; the edit keeps its text.
    SimSetBlockByte(DigitalIoBlock, 0x34, 0);
    ButtonOf(dialog.get(), "Button2")->click();
    EXPECT_FALSE(Box(dialog.get(), 5)->isChecked());
    EXPECT_FALSE(label->isEnabled());
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_EQ(edit->text(), QStringLiteral("30"));
    EXPECT_EQ(dialog->ConfigCopy.DoutValidityTime, 0);

    // With the data's time and the module's both 0, a new dialog keeps its design default "120" in
    // the disabled field.
    data_.ConfigImage.DoutValidityTime = 0;
    auto fresh = Open(Kind::Dout);
    ButtonOf(fresh.get(), "Button2")->click();
    EXPECT_EQ(Child<QLineEdit>(fresh.get(), QStringLiteral("Edit1"))->text(), QStringLiteral("120"));
    EXPECT_FALSE(Child<QLineEdit>(fresh.get(), QStringLiteral("Edit1"))->isEnabled());
}

TEST_F(DigitalTest, ValidityTimeEntries)
{
    // With box 5 checked, only a whole number from 1 to 255 is accepted. With it unchecked, the
    // text is ignored and 0 is written. A rejected entry shows the error text, sends no request
    // and leaves ConfigCopy as it was.
    const struct {
        bool checked;
        const char* text;
        bool accepted;
        int written;
    } cases[] = {
        {true, "0", false, 0},    {true, "256", false, 0}, {true, "abc", false, 0},
        {true, "", false, 0},     {true, "1.5", false, 0}, {true, "1", true, 1},
        {true, "255", true, 255}, {false, "abc", true, 0}, {false, "", true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.checked ? "checked, " : "unchecked, ") << '"' << c.text << '"');
        Fresh();
        auto dialog = Open(Kind::Dout);
        Box(dialog.get(), 1)->setChecked(true);
        Box(dialog.get(), 5)->setChecked(c.checked);
        Child<QLineEdit>(dialog.get(), QStringLiteral("Edit1"))->setText(QString::fromUtf8(c.text));
        const ConfigImage before = dialog->ConfigCopy;
        ButtonOf(dialog.get(), "Button1")->click();
        if (c.accepted) {
            EXPECT_EQ(dialog->StatusText(), WriteDone);
            EXPECT_EQ(SimGetBlockByte(DigitalIoBlock, 0x34), c.written);
            EXPECT_EQ(dialog->ConfigCopy.DoutValidityTime, c.written);
        } else {
            EXPECT_EQ(dialog->StatusText(), TFormNastavDOUT::ValidityTimeErrorText);
            EXPECT_EQ(SimRequestCount(), 0);
            EXPECT_EQ(dialog->ConfigCopy, before);
        }
    }
}

} // namespace
