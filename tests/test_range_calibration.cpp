// The range calibration through its real window against the simulated module
// and the simulated M-141 calibrator, on the virtual clock: the window as
// created and opened from the hidden menu item, whole manual voltage and
// resistance calibrations with the constants checked against values worked
// out here from the simulated readings, the gain and ratio bounds with the
// rounding, the entered values in both locales, every button in every state,
// failed readings, writes and range set-ups, the automatic run over the six
// voltage ranges with a failed write that resumes, the calibrator that cannot
// be opened or reset, the live value, a procedure the operator presses
// buttons in or closes, and the port closed by every way the window closes.

#include "CalibrationTest.h"
#include "LocaleScope.h"
#include "PrintTo.h"
#include "SimCalibratorPort.h"
#include "SimControl.h"
#include "SimLink.h"
#include "StatusRecorder.h"
#include "VirtualClock.h"
#include "WindowTest.h"

#include "calibration/CalibrationWindows.h"
#include "calibration/Kalibrace.h"
#include "calibration/KalibratorM141.h"
#include "core/AinLayout.h"
#include "core/Hlavni.h"
#include "core/Nxxx639.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Form = TFormKalibrace;
using Bytes8 = SentRequest;

const QString LinkText = QStringLiteral(" Připojení k modulu není inicializováno.");
const QString RefusedText = QStringLiteral(" Modul požadavek odmítl");
constexpr std::int64_t MidScale = 0x80000;

void Append(std::vector<Bytes8>& out, const std::vector<ModuleRequest>& requests)
{
    const std::vector<Bytes8> more = ExpectedAll(requests);
    out.insert(out.end(), more.begin(), more.end());
}

struct Constants {
    std::uint32_t offset, numerator, denominator;
    int decimals;
    bool operator==(const Constants&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Constants& c)
{
    return os << "{" << c.offset << ", " << c.numerator << ", " << c.denominator << ", " << c.decimals << "}";
}

std::vector<ModuleRequest> ZapisKonstantyRequests(int input, int range, const Constants& c)
{
    return ::ZapisKonstantyRequests(input, range, c.offset, c.numerator, c.denominator, c.decimals);
}

// The constants of a range as the module holds them.
Constants Record(int input, int range)
{
    const int a = 16 * range;
    return {BlockDWord(7 + input, a), BlockDWord(7 + input, a + 4), BlockDWord(7 + input, a + 8),
            SimGetBlockByte(7 + input, a + 12)};
}

// The decimals the module shows on a voltage range.
int VoltageDecimals(int range)
{
    static const int decimals[] = {4, 4, 3, 3, 3, 2};
    return decimals[range];
}

// The constants of a voltage range from two raw counts and the voltage in mV,
// worked out here as the calibration defines them: the offset takes the zero
// to mid-scale, the gain is mV per count times 1000, its numerator gain x 10^9
// plus one, rounded with ties to even.
Constants VoltageConstants(std::int64_t zero, std::int64_t gain, double millivolts, int range)
{
    const double g = millivolts / static_cast<double>(gain - zero) * 1000.0;
    return {static_cast<std::uint32_t>(MidScale - zero), static_cast<std::uint32_t>(std::llrint(g * 1e9 + 1.0)),
            1000000000u, VoltageDecimals(range)};
}

// A module value: magnitude with its sign, and the decimals in D4.
std::uint32_t Packed(std::int64_t value, int decimals)
{
    const auto magnitude = static_cast<std::uint32_t>(value < 0 ? -value : value);
    const std::uint32_t d3 = (magnitude >> 16 & 0x7F) | (value < 0 ? 0x80u : 0u);
    return (magnitude & 0xFFFF) | d3 << 16 | static_cast<std::uint32_t>(decimals) << 24;
}

double ServiceValue(int reg)
{
    const std::uint32_t v = SimGetServiceRegister(reg);
    return DecodeValue(v & 0xFF, v >> 8 & 0xFF, v >> 16 & 0xFF, v >> 24 & 0xFF);
}

QStringList CancelLines() { return ClosingLines<Form>(Form::CancelLine); }
QStringList SuccessLines() { return ClosingLines<Form>(Form::SuccessLine); }
// The memo after "Kalibrace" on a range.
QStringList Started(int range)
{
    return {Form::IdlePrompt, "", Form::RangeHeader + RangeCaption(static_cast<std::uint8_t>(range)), "",
            range <= 5 ? Form::ShortInputPrompt : Form::ResistorPrompt};
}

// The texts of one filter-settle wait: the countdown, then " ".
QStringList SettleTexts()
{
    QStringList texts;
    for (int left = 119; left >= 0; --left)
        texts << Form::SettleText + QString::number(left);
    texts << " ";
    return texts;
}

// The C locale, whose decimal separator is the point.
const QLocale CLocale = QLocale::c();

class RangeCalibrationTest : public SimTest {
protected:
    void TearDown() override
    {
        clock_.OnProcessMessages({});
        CalibratorClose(CalibratorPort);
        SimTest::TearDown();
    }

    // A fresh module and link.
    TData& Relink()
    {
        Fresh();
        return data_;
    }

    // "Kalibrace" on the range.
    void Start(Form& form, int range)
    {
        Combo(form, "ComboBox1")->setCurrentIndex(range);
        Button(form, "Button1")->click();
        ASSERT_EQ(form.CalibrationState(), range <= 5 ? Form::VoltageZero : Form::Resistance);
    }

    // "Kalibrace" and the zero step with the raw count given; then the gain
    // step with the raw count and the entry given.
    void VoltageCalibration(Form& form, int range, std::uint32_t zero, std::uint32_t gain, const QString& entry)
    {
        Start(form, range);
        SimSetServiceRegister(0x82, zero);
        Button(form, "Button2")->click();
        ASSERT_EQ(form.CalibrationState(), Form::VoltageGain);
        SimSetServiceRegister(0x82, gain);
        Edit(form, "Edit2")->setText(entry);
        SimClearLog();
        Button(form, "Button2")->click();
    }

    VirtualClock clock_;
};

// With the simulated calibrator on COM1.
class CalibratorRunTest : public RangeCalibrationTest {
protected:
    // Lets the calibrator take every line the program has sent.
    void Drain() { calibrator_.Serve(); }

    // At the end of every filter-settle wait the calibrator has taken what
    // was sent before it, as an instrument that settles within the wait.
    void SettleCalibratorInWaits(Form& form)
    {
        // The hook may outlive the form: a later window of the test processes messages too.
        clock_.OnProcessMessages([this, form = QPointer<Form>(&form)] {
            if (form && form->StatusPanel()->text() == Form::SettleText + QStringLiteral("0"))
                Drain();
        });
    }

    std::vector<std::string> Lines() { return calibrator_.Calibrator().Lines(); }

    SimCalibratorPort calibrator_{clock_};
};

void PressEscape(QWidget& form)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&form, &press);
}

} // namespace

TEST_F(RangeCalibrationTest, TheWindowAsCreated)
{
    Form form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral(" Kalibrace analogových vstupů"));
    EXPECT_TRUE(form.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(form.windowFlags() & Qt::WindowSystemMenuHint);
    const std::pair<const char*, const char*> labels[] = {{"Label1", "Kalibrovaný vstup"},
                                                          {"Label5", "Kalibrovaný rozsah"},
                                                          {"Label2", "Zadaná hodnota [mV, ohm]"},
                                                          {"Label4", "Okamžitá hodnota"},
                                                          {"Label3", "Pokyn"}};
    for (const auto& [name, text] : labels)
        EXPECT_EQ(form.findChild<QLabel*>(name)->text(), QString::fromUtf8(text)) << name;

    QComboBox* inputs = Combo(form, "ComboBox2");
    EXPECT_FALSE(inputs->isEnabled());
    ASSERT_EQ(inputs->count(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(inputs->itemText(i), QStringLiteral("AIN%1").arg(i));
    EXPECT_EQ(inputs->currentIndex(), 0);
    QComboBox* ranges = Combo(form, "ComboBox1");
    ASSERT_EQ(ranges->count(), 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(ranges->itemText(i), AinLayout::RangeText(i)); // the index is the range code
    EXPECT_EQ(ranges->currentIndex(), 0);

    EXPECT_EQ(Edit(form, "Edit2")->text(), QStringLiteral("0,0"));
    EXPECT_EQ(Edit(form, "Edit3")->text(), QString());
    EXPECT_TRUE(Edit(form, "Edit3")->isReadOnly());
    auto* memo = form.findChild<QPlainTextEdit*>("Memo1");
    EXPECT_FALSE(memo->isReadOnly()); // a memo with a vertical scroll bar, nothing more
    EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(MemoLines(form), QStringList{Form::IdlePrompt});

    const struct {
        const char* name;
        const char* caption;
        bool visible;
    } buttons[] = {{"Button1", "Kalibrace", true},        {"Button2", "Potvrzení", true},
                   {"Button4", "Zrušit", true},           {"Button5", "Autokalibrace U", false},
                   {"Button6", "Kalibrační list", false}, {"Button3", "Cancel", true}};
    for (const auto& b : buttons) {
        EXPECT_EQ(Button(form, b.name)->text(), QString::fromUtf8(b.caption)) << b.name;
        EXPECT_EQ(Button(form, b.name)->isHidden(), !b.visible) << b.name;
    }
    EXPECT_EQ(form.findChild<QStatusBar*>("StatusBar1")->findChildren<QLabel*>().size(), 1);
    EXPECT_EQ(form.Timer1->interval(), 1000);
    EXPECT_TRUE(form.Timer1->isActive());
    EXPECT_EQ(form.CalibrationState(), Form::Idle);
    EXPECT_EQ(Form::SeparatorLine, QString(48, u'_') + u' ');

    const char* captions[] = {" (+/- 35mV) ", " (+/- 70mV) ", " (+/- 150mV) ", " (+/- 300mV) ",
                              " (+/- 600mV) ", " (+/- 1.2V) ", " (120 ohm) ",   " (250 ohm) ",
                              " (500 ohm) ",   " (1 kohm) ",    " (2 kohm) ",    " (4 kohm) "};
    for (int code = 0; code < 12; ++code)
        EXPECT_EQ(RangeCaption(static_cast<std::uint8_t>(code)), QString::fromLatin1(captions[code]));
    for (int code : {12, 100, 255})
        EXPECT_EQ(RangeCaption(static_cast<std::uint8_t>(code)), QStringLiteral(" (?\?\?)   "));
}

TEST_F(RangeCalibrationTest, LongMemoLinesWrapAtTheMemosWidth)
{
    TData& data = Link();
    auto form = Open<Form>(&data);
    Start(*form, 6);
    SimSetServiceRegister(0x8C, Packed(0, 0)); // a measured 0: the measured-value error
    Edit(*form, "Edit2")->setText(QStringLiteral("100"));
    Button(*form, "Button2")->click();

    auto* memo = form->findChild<QPlainTextEdit*>("Memo1");
    ASSERT_TRUE(MemoLines(*form).contains(Form::MeasuredValueError));
    ExpectMemoWraps(*memo, Form::ResistorPrompt);
}

TEST_F(RangeCalibrationTest, TheHiddenMenuItemOpensTheWindowForAWholeVoltageCalibration)
{
    RegisterCalibrationWindows();
    TForm1 main;
    ASSERT_NE(main.Data, nullptr);
    ASSERT_TRUE(ConnectSim(*main.Data));
    auto* item = main.findChild<QAction*>("Kalibracevstup1");
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->isVisible());
    const ConfigImage image = main.Data->ConfigImage;

    bool inspected = false;
    std::int64_t zero = 0, gain = 0;
    WhenModalShown([&](QWidget* modal) {
        auto* form = qobject_cast<Form*>(modal);
        ASSERT_NE(form, nullptr);
        inspected = true;
        EXPECT_EQ(form->Data, main.Data);
        EXPECT_EQ(form->parentWidget(), &main);
        form->Timer1->stop();
        StatusRecorder recorder(form->StatusPanel());

        Combo(*form, "ComboBox1")->setCurrentIndex(2); // +/- 150 mV
        Button(*form, "Button1")->click();
        // Every input on the range, two-wire, averaging on; 8 measured inputs.
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ((std::vector<int>{SimGetBlockByte(5, 16 * i), SimGetBlockByte(5, 16 * i + 1),
                                        SimGetBlockByte(5, 16 * i + 2), SimGetBlockByte(5, 16 * i + 3)}),
                      (std::vector<int>{2, 0, 1, 0}));
        EXPECT_EQ(SimGetBlockByte(5, 0x80), 8);

        SimSetInputSignal(0, 0.0); // the input shorted
        zero = SimGetServiceRegister(0x82);
        Button(*form, "Button2")->click();
        SimSetInputSignal(0, 135.0);
        gain = SimGetServiceRegister(0x82);
        Edit(*form, "Edit2")->setText(QStringLiteral("135,0"));
        Button(*form, "Button2")->click();

        EXPECT_EQ(MemoLines(*form), Started(2) + QStringList{Form::VoltagePrompt} + SuccessLines());
        EXPECT_EQ(recorder.Texts(), (QStringList{" "} + SettleTexts() + QStringList{" "} + SettleTexts()
                                     + QStringList{Form::WritingText, " "}));
        EXPECT_EQ(form->CalibrationState(), Form::Idle);
    });
    item->trigger();
    ASSERT_TRUE(inspected);

    EXPECT_NE(zero, gain);
    EXPECT_EQ(Record(0, 2), VoltageConstants(zero, gain, 135.0, 2));
    // The module now measures the applied voltage on the calibrated range.
    EXPECT_NEAR(ServiceValue(0x8C), 135.0, 0.0015);
    EXPECT_EQ(main.Data->ConfigImage, image);
    EXPECT_EQ(CalibratorPort, ClosedPort);
    DisconnectSim(*main.Data);
}

TEST_F(RangeCalibrationTest, AResistanceCalibrationMeasuresUncorrectedThenWritesTheRatio)
{
    TData& data = Link();
    auto form = Open<Form>(&data);
    Start(*form, 8); // 500 ohm: every input four-wire
    std::vector<Bytes8> setUp;
    Append(setUp, NastavRozsahRequests(8, 2, 1));
    EXPECT_EQ(SentRequests(), setUp);
    SimSetInputSignal(0, 420.0);

    Constants duringWait{};
    double measured = 0.0;
    clock_.OnProcessMessages([&] {
        if (!form->StatusPanel()->text().startsWith(Form::SettleText))
            return;
        duringWait = Record(0, 8);
        measured = ServiceValue(0x8C);
    });
    Edit(*form, "Edit2")->setText(QStringLiteral("415,5"));
    SimClearLog();
    StatusRecorder recorder(form->StatusPanel());
    Button(*form, "Button2")->click();

    EXPECT_EQ(duringWait, (Constants{0, 1, 1, 0})); // the module measured uncorrected
    ASSERT_GT(measured, 400.0);
    const Constants expected{0, static_cast<std::uint32_t>(std::llrint(415.5 / measured * 1e9 + 1.0)), 1000000000u, 0};
    EXPECT_EQ(Record(0, 8), expected);
    std::vector<Bytes8> requests;
    Append(requests, ZapisKonstantyRequests(0, 8, {0, 1, 1, 0}));
    Append(requests, {ReadServiceRegister(0x8C)});
    Append(requests, ZapisKonstantyRequests(0, 8, expected));
    EXPECT_EQ(SentRequests(), requests);
    EXPECT_EQ(recorder.Texts(), (SettleTexts() + QStringList{Form::WritingText, " "}));
    EXPECT_EQ(MemoLines(*form), Started(8) + SuccessLines());
    EXPECT_EQ(form->CalibrationState(), Form::Idle);
    clock_.OnProcessMessages({});
    EXPECT_NEAR(ServiceValue(0x8C), 415.5, 0.002);
}

TEST_F(RangeCalibrationTest, TheGainMustLieWithin0And4AndItsNumeratorIsRoundedAfterAddingOne)
{
    const std::uint32_t mid = 0x80000;
    const struct {
        const char* entry;
        std::uint32_t zero, gain; // raw counts as the module sends them
        std::int64_t offset;      // 0: refused
        std::uint32_t numerator;
        int range;
    } cases[] = {
        {"3,999", mid, mid + 1000, 0, 3999000001u, 0},
        {"3.999999", mid, mid + 1000, 0, 3999999001u, 1},
        {"2.5", mid, mid + 1000, 0, 2500000001u, 2},                  // above 2^31
        {"0.0015", mid, mid + 512, 0, 2929688u, 3},                   // 2929688.5: the tie goes to even
        {"-3", mid + 1000, mid, 0, 3000000001u, 4},                   // both reversed: positive
        // A hair below ...641.5, where the floating sum gain x 10^9 + 1 is the half.
        {"641.0323379540055", 528997, 1671328, 0, 561161641u, 1},
        {"4", mid, mid + 1000, -1, 0, 0},                             // exactly 4
        {"1e-320", mid, mid + 100000, -1, 0, 0},                      // a gain of exactly 0
        {"30", mid, mid - 1000, -1, 0, 0},                            // negative
        {"30", mid, mid, -1, 0, 0},                                   // equal readings: no division
        {"30", mid, 0, -1, 0, 0},                                     // gain reading 0
        {"30", mid, 0xFFFFFFFFu, -1, 0, 0},                           // gain reading -1
        {"1000", 0x80080000u, 0x7FFFFFFFu, -1, 0, 0},                 // the offset would not fit 32 bits
        {"1000", 0x80080001u, 0x7FFFFFFFu, -1, 0, 5},                 // the offset fits, the span does not
        {"1000", 0x80000000u, 1000, -1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        TData& data = Relink();
        const Constants factory = Record(0, c.range);
        auto form = Open<Form>(&data);
        VoltageCalibration(*form, c.range, c.zero, c.gain, QString::fromUtf8(c.entry));
        EXPECT_EQ(form->CalibrationState(), Form::Idle);
        if (c.offset == 0) {
            const std::int64_t zero = static_cast<std::int32_t>(c.zero);
            const Constants expected{static_cast<std::uint32_t>(MidScale - zero), c.numerator, 1000000000u,
                                     VoltageDecimals(c.range)};
            EXPECT_EQ(Record(0, c.range), expected);
            EXPECT_EQ(MemoLines(*form), Started(c.range) + QStringList{Form::VoltagePrompt} + SuccessLines());
        } else {
            EXPECT_EQ(SentRequests(), std::vector<Bytes8>{Expected(ReadServiceRegister(0x82))}); // nothing written
            EXPECT_EQ(Record(0, c.range), factory);
            EXPECT_EQ(MemoLines(*form),
                      (Started(c.range) + QStringList{Form::VoltagePrompt, Form::MeasuredValueError} + CancelLines()));
        }
    }
}

TEST_F(RangeCalibrationTest, TheResistanceRatioMustLieWithin0And4)
{
    const struct {
        const char* entry;
        std::int64_t measured; // ohm, no decimals
        std::uint32_t numerator; // 0: the measured-value error
    } cases[] = {
        {"3", 1024, 2929688u},      // 2929688.5: the tie goes to even
        {"2000", 1000, 2000000001u},
        {"4096", 1024, 0},           // exactly 4
        {"100", 0, 0},               // no division by a measured 0
        {"100", -100, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        TData& data = Relink();
        auto form = Open<Form>(&data);
        Start(*form, 9);
        SimSetServiceRegister(0x8C, Packed(c.measured, 0));
        Edit(*form, "Edit2")->setText(QString::fromUtf8(c.entry));
        SimClearLog();
        Button(*form, "Button2")->click();
        EXPECT_EQ(form->CalibrationState(), Form::Idle);
        if (c.numerator != 0) {
            EXPECT_EQ(Record(0, 9), (Constants{0, c.numerator, 1000000000u, 0}));
            EXPECT_EQ(MemoLines(*form), Started(9) + SuccessLines());
        } else {
            EXPECT_EQ(SimRequestCount(), 21); // the neutral constants and the reading
            EXPECT_EQ(Record(0, 9), (Constants{0, 1, 1, 0}));
            EXPECT_EQ(MemoLines(*form), Started(9) + QStringList{Form::MeasuredValueError} + CancelLines());
        }
    }
}

TEST_F(RangeCalibrationTest, TheEnteredValueTakesAPointOrACommaBeforeItsLastCharacter)
{
    const std::uint32_t mid = 0x80000;
    const struct {
        QLocale locale;
        const char* entry;
        std::uint32_t numerator; // 0: the entry error; raw counts 10000 apart
        bool resistance = false;
    } cases[] = {
        {CLocale, "30.5", 3050000001u},
        {CLocale, "30,5", 3050000001u},
        {CommaLocale, "30.5", 3050000001u},
        {CommaLocale, "30,5", 3050000001u},
        {CLocale, " 30 ", 3000000001u},
        {CLocale, "30.", 3000000001u}, // the last character converts only as the locale's separator
        {CommaLocale, "30,", 3000000001u},
        {CLocale, "30,", 0},
        {CommaLocale, "30.", 0},
        {CLocale, "0,0", 0}, // the text at create
        {CLocale, "0", 0},
        {CLocale, "", 0},
        {CLocale, "abc", 0},
        {CLocale, "1.234,5", 0},
        {CommaLocale, "1 234,5", 0},
        {CLocale, "nan", 0},
        {CLocale, "1e-400", 0}, // too small for a double: 0
        {CLocale, "-5", 0, true}, // a negative resistance
        {CLocale, "0.0", 0, true},
        {CommaLocale, "1e-400", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.entry) + " " + c.locale.name().toStdString());
        LocaleScope locale(c.locale);
        TData& data = Relink();
        auto form = Open<Form>(&data);
        if (c.resistance) {
            Start(*form, 6);
            Edit(*form, "Edit2")->setText(QString::fromUtf8(c.entry));
            SimClearLog();
            Button(*form, "Button2")->click();
        } else {
            VoltageCalibration(*form, 0, mid, mid + 10000, QString::fromUtf8(c.entry));
        }
        EXPECT_EQ(form->CalibrationState(), Form::Idle);
        if (c.numerator != 0) {
            EXPECT_EQ(Record(0, 0).numerator, c.numerator);
            continue;
        }
        EXPECT_EQ(SimRequestCount(), 0); // refused before any wait or exchange
        const QStringList before = c.resistance ? Started(6) : Started(0) + QStringList{Form::VoltagePrompt};
        EXPECT_EQ(MemoLines(*form), before + QStringList{Form::EntryError} + CancelLines());
    }
}

TEST_F(RangeCalibrationTest, AFailedReadingCancelsWithTheDriversText)
{
    const struct {
        const char* step;
        int range;
        bool zeroStep;
    } cases[] = {{"zero step", 0, true}, {"gain step", 0, false}, {"resistance", 6, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        TData& data = Relink();
        const QString text = DriverText(ComVelnet, 1);
        auto form = Open<Form>(&data);
        Start(*form, c.range);
        QStringList memo = Started(c.range);
        if (!c.zeroStep && c.range <= 5) {
            Button(*form, "Button2")->click();
            memo << Form::VoltagePrompt;
        }
        Edit(*form, "Edit2")->setText(QStringLiteral("30"));
        // The reading is the first exchange of a voltage step, the 21st of the resistance procedure.
        SimClearLog();
        SimFailSend(c.range <= 5 ? 1 : 21, 1, 1);
        StatusRecorder recorder(form->StatusPanel());
        Button(*form, "Button2")->click();
        EXPECT_EQ(recorder.Texts().back(), " " + text);
        EXPECT_EQ(MemoLines(*form), memo + QStringList{text} + CancelLines());
        EXPECT_EQ(form->CalibrationState(), Form::Idle);
    }
}

TEST_F(RangeCalibrationTest, AFailedWriteKeepsTheStepForAnotherPotvrzeni)
{
    // Voltage: the zero reading stays, and only the gain step is repeated.
    {
        TData& data = Link();
        auto form = Open<Form>(&data);
        SimSetServiceRegister(0x82, 0x80000 - 40);
        Start(*form, 1);
        Button(*form, "Button2")->click();
        SimSetServiceRegister(0x82, 0x80000 + 20000);
        Edit(*form, "Edit2")->setText(QStringLiteral("60"));
        SimFailSend(3, 3, 3); // the first word of the constants
        Button(*form, "Button2")->click();
        EXPECT_EQ(form->StatusPanel()->text(), RefusedText);
        EXPECT_EQ(form->CalibrationState(), Form::VoltageGain);
        EXPECT_EQ(MemoLines(*form), Started(1) + QStringList{Form::VoltagePrompt});

        SimClearLog();
        const std::size_t sleeps = clock_.Sleeps().size();
        Button(*form, "Button2")->click();
        const Constants expected = VoltageConstants(0x80000 - 40, 0x80000 + 20000, 60, 1);
        std::vector<Bytes8> requests = {Expected(ReadServiceRegister(0x82))};
        Append(requests, ZapisKonstantyRequests(0, 1, expected));
        EXPECT_EQ(SentRequests(), requests);
        EXPECT_EQ(clock_.Sleeps().size() - sleeps, 120u); // one wait
        EXPECT_EQ(Record(0, 1), expected);
        EXPECT_EQ(MemoLines(*form), Started(1) + QStringList{Form::VoltagePrompt} + SuccessLines());
        EXPECT_EQ(form->StatusPanel()->text(), QStringLiteral(" "));
    }
    // Resistance: a failed neutral or final write keeps the state; the next
    // "Potvrzení" runs the whole procedure again.
    for (int failAt : {1, 22}) {
        SCOPED_TRACE(failAt);
        TData& data = Relink();
        auto form = Open<Form>(&data);
        Start(*form, 7);
        Edit(*form, "Edit2")->setText(QStringLiteral("200"));
        SimClearLog();
        SimFailSend(failAt, 3, 3);
        Button(*form, "Button2")->click();
        EXPECT_EQ(form->StatusPanel()->text(), RefusedText);
        EXPECT_EQ(form->CalibrationState(), Form::Resistance);
        EXPECT_EQ(MemoLines(*form), Started(7));
        SimClearLog();
        Button(*form, "Button2")->click();
        EXPECT_EQ(SimRequestCount(), 41);
        EXPECT_EQ(MemoLines(*form), Started(7) + SuccessLines());
    }
    // A read-back that differs shows its own text.
    {
        TData& data = Relink();
        auto form = Open<Form>(&data);
        Start(*form, 7);
        Edit(*form, "Edit2")->setText(QStringLiteral("200"));
        SimCorruptReadBack(7, 16 * 7 + 4);
        Button(*form, "Button2")->click();
        EXPECT_EQ(form->StatusPanel()->text(), QStringLiteral(" Chyba zápisu dat do paměti."));
        EXPECT_EQ(form->CalibrationState(), Form::Resistance);
    }
}

TEST_F(RangeCalibrationTest, ARangeSetUpThatFailsStaysIdle)
{
    for (bool readBack : {false, true}) {
        SCOPED_TRACE(readBack ? "read-back" : "exchange");
        TData& data = Relink();
        auto form = Open<Form>(&data);
        if (readBack)
            SimCorruptReadBack(5, 0x80);
        else
            SimFailSend(5, 3, 3);
        Button(*form, "Button1")->click();
        EXPECT_EQ(form->StatusPanel()->text(), readBack ? QStringLiteral(" Chyba zápisu dat do paměti.") : RefusedText);
        EXPECT_EQ(form->CalibrationState(), Form::Idle);
        EXPECT_EQ(MemoLines(*form), QStringList{Form::IdlePrompt});
    }
}

TEST_F(RangeCalibrationTest, WithoutALinkEveryButtonAndTickShowsTheLinkText)
{
    TData data; // not connected
    auto form = Open<Form>(&data);
    StatusRecorder recorder(form->StatusPanel());
    for (const char* name : {"Button1", "Button2", "Button4", "Button5", "Button6"})
        Button(*form, name)->click();
    form->Timer1Timer();
    EXPECT_EQ(recorder.Texts(), QStringList(6, LinkText));
    EXPECT_EQ(MemoLines(*form), QStringList{Form::IdlePrompt});
    EXPECT_EQ(form->CalibrationState(), Form::Idle);
    EXPECT_TRUE(clock_.Sleeps().empty()); // the calibrator was not touched

    // Without TData nothing at all happens.
    recorder.Clear();
    auto bare = Open<Form>(nullptr);
    for (const char* name : {"Button1", "Button2", "Button4", "Button5", "Button6"})
        Button(*bare, name)->click();
    bare->Timer1Timer();
    EXPECT_TRUE(recorder.Texts().isEmpty());
    EXPECT_EQ(MemoLines(*bare), QStringList{Form::IdlePrompt});
    EXPECT_EQ(SimRequestCount(), 0);
    Button(*bare, "Button3")->click(); // "Cancel" still closes
    EXPECT_FALSE(bare->isVisible());
}

TEST_F(RangeCalibrationTest, TheTimerShowsTheLiveValueWithItsDecimals)
{
    TData& data = Link();
    auto form = Open<Form>(&data);
    QLineEdit* live = Edit(*form, "Edit3");
    const struct {
        QLocale locale;
        std::uint32_t value;
        const char* text;
    } cases[] = {
        {CLocale, Packed(123456, 4), "12.3456"},
        {CommaLocale, Packed(-123456, 4), "-12,3456"},
        {CLocale, Packed(8388607, 3), "8388.607"},
        {CLocale, Packed(42, 0) | 0x82000000u, "0.42"}, // bit 7 of D4 is ignored
        {CLocale, Packed(123456, 11), "123456"},        // above 10: no decimals
        {CLocale, Packed(7, 10), "0.0000000007"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        LocaleScope locale(c.locale);
        SimSetServiceRegister(0x8C, c.value);
        form->Timer1Timer();
        EXPECT_EQ(live->text(), QString::fromLatin1(c.text));
    }
    EXPECT_EQ(SentRequests(), std::vector<Bytes8>(std::size(cases), Expected(ReadServiceRegister(0x8C))));
    EXPECT_EQ(form->StatusPanel()->text(), QStringLiteral(" ")); // the empty error text at create went

    // A failure empties the value and shows its text until a good reading.
    const QString failure = " " + DriverText(ComVelnet, 1);
    SimFailSend(1, 1, 1);
    form->Timer1Timer();
    EXPECT_EQ(live->text(), QString());
    EXPECT_EQ(form->StatusPanel()->text(), failure);
    form->Timer1Timer();
    EXPECT_EQ(form->StatusPanel()->text(), QStringLiteral(" "));
    EXPECT_FALSE(live->text().isEmpty());
    // Any other text stays: here the text of a range set-up that failed.
    SimFailSend(1, 1, 1);
    form->Timer1Timer();
    SimFailSend(1, 3, 3);
    Button(*form, "Button1")->click();
    form->Timer1Timer();
    EXPECT_EQ(form->StatusPanel()->text(), RefusedText);

    // The bus address is taken again at every tick.
    SimSetBusAddress(9);
    data.Address = 9;
    SimClearLog();
    form->Timer1Timer();
    EXPECT_EQ(SentRequests(), std::vector<Bytes8>{Expected(ReadServiceRegister(0x8C), 9)});
}

TEST_F(RangeCalibrationTest, WhileAProcedureRunsButtonsDoNothingTheTimerReadsAndACloseWaits)
{
    for (bool titleBar : {false, true}) {
        SCOPED_TRACE(titleBar ? "closed by the title bar" : "Cancel");
        TData& data = Relink();
        auto form = Open<Form>(&data);
        Start(*form, 0);
        SimClearLog();
        int step = 0;
        std::vector<int> requestsAtTick;
        clock_.OnProcessMessages([&] {
            ++step;
            if (step == 1) {
                for (const char* name : {"Button1", "Button2", "Button4", "Button5", "Button6"})
                    Button(*form, name)->click();
                if (titleBar)
                    form->close();
                else
                    Button(*form, "Button3")->click();
                EXPECT_TRUE(form->isVisible());
            }
            if (step == 60) {
                form->Timer1Timer(); // between the procedure's exchanges
                requestsAtTick.push_back(SimRequestCount());
            }
        });
        StatusRecorder recorder(form->StatusPanel());
        Button(*form, "Button2")->click();
        clock_.OnProcessMessages({});
        // The wait went on undisturbed: its countdown and the zero reading after it.
        EXPECT_EQ(recorder.Texts(), SettleTexts() + QStringList{" "});
        EXPECT_EQ(requestsAtTick, std::vector<int>{1});
        EXPECT_EQ(SentRequests(), (std::vector<Bytes8>{Expected(ReadServiceRegister(0x8C)),
                                                        Expected(ReadServiceRegister(0x82))}));
        EXPECT_FALSE(Edit(*form, "Edit3")->text().isEmpty());
        EXPECT_EQ(MemoLines(*form), Started(0) + QStringList{Form::VoltagePrompt});
        EXPECT_EQ(form->CalibrationState(), Form::VoltageGain);
        EXPECT_FALSE(form->isVisible()); // closed once the step had ended
    }
}

TEST_F(CalibratorRunTest, EachButtonActsOnlyInItsState)
{
    using S = Form::State;
    enum MemoChange { Unchanged, Cancelled, Appended };
    const std::vector<S> states = {Form::Idle,       Form::VoltageZero, Form::VoltageGain,
                                   Form::Resistance, Form::AutoRun,     Form::SheetRun};
    struct Row {
        const char* button;
        S from, to;
        MemoChange memo;
        bool sends; // requests to the module
    };
    std::vector<Row> rows;
    for (S s : states) {
        const bool idle = s == Form::Idle;
        rows.push_back({"Button1", s, idle ? Form::VoltageZero : s, idle ? Appended : Unchanged, idle});
        rows.push_back({"Button2", s,
                        s == Form::VoltageZero ? Form::VoltageGain : Form::Idle,
                        idle ? Unchanged : Appended, !idle});
        rows.push_back({"Button4", s, Form::Idle, idle ? Unchanged : Cancelled, false});
        rows.push_back({"Button5", s, idle ? Form::AutoRun : s, idle ? Appended : Unchanged, false});
        rows.push_back({"Button6", s, idle ? Form::SheetRun : s, idle ? Appended : Unchanged, false});
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.button) + " in state " + std::to_string(row.from));
        TData& data = Relink();
        auto form = Open<Form>(&data);
        Edit(*form, "Edit2")->setText(QStringLiteral("30"));
        switch (row.from) {
        case Form::VoltageZero:
            Start(*form, 0);
            break;
        case Form::VoltageGain:
            Start(*form, 0);
            Button(*form, "Button2")->click();
            break;
        case Form::Resistance:
            Start(*form, 6);
            break;
        case Form::AutoRun:
            Button(*form, "Button5")->click();
            break;
        case Form::SheetRun:
            Button(*form, "Button6")->click();
            break;
        default:
            break;
        }
        ASSERT_EQ(form->CalibrationState(), row.from);
        if (row.from == Form::AutoRun || row.from == Form::SheetRun)
            SimFailCommand(2, -1, 1, 1); // the run ends at its first reading
        const QStringList memo = MemoLines(*form);
        const bool portOpen = CalibratorPort != ClosedPort;
        SimClearLog();
        Button(*form, row.button)->click();

        EXPECT_EQ(form->CalibrationState(), row.to);
        EXPECT_EQ(SimRequestCount() > 0, row.sends);
        const QStringList now = MemoLines(*form);
        switch (row.memo) {
        case Unchanged:
            EXPECT_EQ(now, memo);
            break;
        case Cancelled:
            EXPECT_EQ(now, memo + CancelLines());
            break;
        case Appended:
            EXPECT_GT(now.size(), memo.size());
            EXPECT_EQ(now.mid(0, memo.size()), memo);
            break;
        }
        // "Zrušit" closes the port in every state; the runs and their
        // preparation leave it open.
        const bool opened = std::string(row.button) == "Button5" || std::string(row.button) == "Button6";
        const bool expectOpen = std::string(row.button) != "Button4" && (portOpen || (opened && row.from == Form::Idle));
        EXPECT_EQ(CalibratorPort != ClosedPort, expectOpen);
    }
}

TEST_F(CalibratorRunTest, TheAutomaticRunCalibratesTheSixVoltageRangesAndResumesAfterAFailedWrite)
{
    TData& data = Link();
    auto form = Open<Form>(&data);
    Button(*form, "Button5")->click();
    ASSERT_EQ(form->CalibrationState(), Form::AutoRun);
    EXPECT_EQ(MemoLines(*form), (QStringList{Form::IdlePrompt, "", Form::AutoRunHeader, "", Form::FixturePrompt}));
    EXPECT_EQ(form->StatusPanel()->text(), QStringLiteral(" "));
    Drain();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"*RST", "*IDN?"}));

    // The write of range 3 fails at its first word.
    bool failed = false;
    auto watch = [&] {
        if (form->StatusPanel()->text() == Form::SettleText + QStringLiteral("0"))
            Drain();
        if (failed || SimRequestCount() == 0 || SimGetBlockByte(5, 0) != 3)
            return;
        std::array<std::uint8_t, 8> last{};
        SimGetRequest(SimRequestCount() - 1, last.data());
        if (last == Expected(BeginBlockWrite(7))) {
            SimFailSend(1, 3, 3);
            failed = true;
        }
    };
    clock_.OnProcessMessages(watch);
    SimClearLog();
    const std::size_t sleeps = clock_.Sleeps().size();
    Button(*form, "Button2")->click();
    ASSERT_TRUE(failed);
    EXPECT_EQ(form->StatusPanel()->text(), RefusedText);
    EXPECT_EQ(form->CalibrationState(), Form::AutoRun);
    EXPECT_EQ(form->CalibratedRange(), 3);
    QStringList memo = {Form::IdlePrompt, "", Form::AutoRunHeader, "", Form::FixturePrompt};
    for (int r = 0; r <= 3; ++r)
        memo << "Rozsah " + RangeCaption(static_cast<std::uint8_t>(r));
    EXPECT_EQ(MemoLines(*form), memo);
    // Each range: 0 V, a second, on, the wait; then off, the set point, a second, on, the wait.
    std::vector<int> perRange = {1000};
    perRange.insert(perRange.end(), 120, 100);
    perRange.push_back(1000);
    perRange.insert(perRange.end(), 120, 100);
    std::vector<int> expectedSleeps;
    for (int r = 0; r <= 3; ++r)
        expectedSleeps.insert(expectedSleeps.end(), perRange.begin(), perRange.end());
    EXPECT_EQ(std::vector<int>(clock_.Sleeps().begin() + static_cast<long>(sleeps), clock_.Sleeps().end()),
              expectedSleeps);

    // "Potvrzení" goes on at range 3; ranges 0 to 2 are not repeated.
    SimClearLog();
    Button(*form, "Button2")->click();
    clock_.OnProcessMessages({});
    Drain();
    EXPECT_EQ(form->CalibrationState(), Form::Idle);
    EXPECT_EQ(form->StatusPanel()->text(), QStringLiteral(" "));
    for (int r = 3; r <= 5; ++r)
        memo << "Rozsah " + RangeCaption(static_cast<std::uint8_t>(r));
    EXPECT_EQ(MemoLines(*form), memo + SuccessLines());
    const std::vector<Bytes8> resumed = SentRequests();
    ASSERT_GE(resumed.size(), 2u);
    EXPECT_EQ(resumed[0], Expected(BeginBlockWrite(5)));
    EXPECT_EQ(resumed[1], Expected(WriteBlockWord(0, 3, 0))); // range 3 first
    EXPECT_EQ(SimGetBlockByte(5, 0), 5); // every input left on the last range

    // The command lines, in order, with the run's set points.
    const char* setPoints[] = {"0.030", "0.060", "0.120", "0.240", "0.500", "1.000"};
    std::vector<std::string> expectedLines = {"*RST", "*IDN?"};
    for (int r : {0, 1, 2, 3, 3, 4, 5}) { // the second pass repeats range 3
        for (const std::string& line : {std::string("FUNC DC;:VOLT 0"), std::string("OUTP ON"), std::string("OUTP OFF"),
                                        std::string("FUNC DC;:VOLT ") + setPoints[r], std::string("OUTP ON"),
                                        std::string("OUTP OFF")})
            expectedLines.push_back(line);
    }
    EXPECT_EQ(Lines(), expectedLines);
    EXPECT_FALSE(calibrator_.Calibrator().OutputOn());
    EXPECT_EQ(calibrator_.Calibrator().Errors(), 0);

    // The constants of every range, worked out from the raw counts the module
    // gives at 0 V and at the set point.
    const double millivolts[] = {30, 60, 120, 240, 500, 1000};
    for (int r = 0; r <= 5; ++r) {
        SCOPED_TRACE(r);
        SimSetBlockByte(5, 0, r);
        SimSetVoltageSource(1, 0.0);
        const std::int64_t zero = SimGetServiceRegister(0x82);
        SimSetVoltageSource(1, millivolts[r]);
        const std::int64_t gain = SimGetServiceRegister(0x82);
        EXPECT_EQ(Record(0, r), VoltageConstants(zero, gain, millivolts[r], r));
        EXPECT_NEAR(ServiceValue(0x8C), millivolts[r], millivolts[r] * 1e-4);
    }
    EXPECT_NE(CalibratorPort, ClosedPort); // the run never closes the port
    Button(*form, "Button3")->click();
    EXPECT_EQ(CalibratorPort, ClosedPort);
}

TEST_F(CalibratorRunTest, AFailedReadingOrMeasuredValueEndsTheAutomaticRun)
{
    // A reading fails: its text, the cancel lines, and the output left on.
    {
        TData& data = Link();
        auto form = Open<Form>(&data);
        Button(*form, "Button5")->click();
        SettleCalibratorInWaits(*form);
        SimFailCommand(2, 0x82, 1, 1);
        Button(*form, "Button2")->click();
        Drain();
        const QString text = DriverText(ComVelnet, 1);
        EXPECT_EQ(form->StatusPanel()->text(), " " + text);
        EXPECT_EQ(MemoLines(*form).mid(5), QStringList{"Rozsah " + RangeCaption(0)} + QStringList{text} + CancelLines());
        EXPECT_EQ(form->CalibrationState(), Form::Idle);
        EXPECT_TRUE(calibrator_.Calibrator().OutputOn());
        EXPECT_EQ(Lines().back(), "OUTP ON");
    }
    // Readings that give no constants: the measured-value error, nothing written.
    {
        TData& data = Relink();
        auto form = Open<Form>(&data);
        Button(*form, "Button5")->click();
        SimSetServiceRegister(0x82, 0x80000);
        const Constants factory = Record(0, 0);
        Button(*form, "Button2")->click();
        EXPECT_EQ(MemoLines(*form).mid(5),
                  (QStringList{"Rozsah " + RangeCaption(0), Form::MeasuredValueError} + CancelLines()));
        EXPECT_EQ(form->CalibrationState(), Form::Idle);
        EXPECT_EQ(Record(0, 0), factory);
    }
}

TEST_F(CalibratorRunTest, ACalibratorThatCannotBeOpenedOrResetLeavesTheWindowIdle)
{
    for (const char* button : {"Button5", "Button6"}) {
        SCOPED_TRACE(button);
        // No device: two opens a second apart.
        {
            TData& data = Relink();
            auto form = Open<Form>(&data);
            const QByteArray device = qgetenv("RZ_COM1");
            qputenv("RZ_COM1", "/nonexistent/ttyRZ");
            const std::size_t sleeps = clock_.Sleeps().size();
            Button(*form, button)->click();
            qputenv("RZ_COM1", device);
            EXPECT_EQ(form->StatusPanel()->text(), QStringLiteral(" Chyba inicializace COM1 (M-141)"));
            EXPECT_EQ(std::vector<int>(clock_.Sleeps().begin() + static_cast<long>(sleeps), clock_.Sleeps().end()),
                      (std::vector<int>{1000, 1000}));
            EXPECT_EQ(form->CalibrationState(), Form::Idle);
            EXPECT_EQ(MemoLines(*form), QStringList{Form::IdlePrompt});
            EXPECT_EQ(CalibratorPort, ClosedPort);
        }
        // An instrument that does not identify itself: the port stays open.
        {
            TData& data = Relink();
            auto form = Open<Form>(&data);
            calibrator_.Calibrator().SetIdentificationReply("SHORT");
            Button(*form, button)->click();
            calibrator_.Calibrator().SetIdentificationReply(std::string(simcal::SimCalibrator::DefaultIdentification));
            EXPECT_EQ(form->StatusPanel()->text(), QStringLiteral(" Chyba připojení kalibrátoru M-141"));
            EXPECT_EQ(form->CalibrationState(), Form::Idle);
            EXPECT_EQ(MemoLines(*form), QStringList{Form::IdlePrompt});
            EXPECT_NE(CalibratorPort, ClosedPort);
        }
    }
}

TEST_F(CalibratorRunTest, TheCalibratorPortClosesWhicheverWayTheWindowCloses)
{
    const std::vector<std::pair<const char*, std::function<void(Form&)>>> routes = {
        {"Cancel", [](Form& f) { Button(f, "Button3")->click(); }},
        {"close box", [](Form& f) { f.close(); }},
    };
    for (const auto& [name, close] : routes) {
        SCOPED_TRACE(name);
        TData& data = Relink();
        auto form = Open<Form>(&data);
        Button(*form, "Button5")->click();
        ASSERT_NE(CalibratorPort, ClosedPort);
        close(*form);
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(CalibratorPort, ClosedPort);
    }
    // Destroyed with the port open, as when its owner goes.
    {
        TData& data = Relink();
        auto form = Open<Form>(&data);
        Button(*form, "Button6")->click();
        ASSERT_NE(CalibratorPort, ClosedPort);
        form.reset();
        EXPECT_EQ(CalibratorPort, ClosedPort);
    }
    // Opened from the main menu, where Escape closes nothing, and left by its title bar.
    RegisterCalibrationWindows();
    TForm1 main;
    ASSERT_TRUE(ConnectSim(*main.Data));
    bool inspected = false;
    WhenModalShown([&](QWidget* modal) {
        auto* form = qobject_cast<Form*>(modal);
        ASSERT_NE(form, nullptr);
        inspected = true;
        form->Timer1->stop();
        Button(*form, "Button5")->click();
        EXPECT_EQ(form->CalibrationState(), Form::AutoRun);
        EXPECT_NE(CalibratorPort, ClosedPort);
        PressEscape(*form);
        EXPECT_TRUE(form->isVisible());
        form->close();
    });
    main.findChild<QAction*>("Kalibracevstup1")->trigger();
    EXPECT_TRUE(inspected);
    EXPECT_EQ(CalibratorPort, ClosedPort);
    DisconnectSim(*main.Data);
}
