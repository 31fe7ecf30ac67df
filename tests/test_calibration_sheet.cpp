// The calibration sheet through the range calibration window against the
// simulated module and the simulated M-141 calibrator, on the virtual clock:
// the whole run over six ranges of 16 set points, the command lines and
// pauses, the file compared byte for byte with the sheets under tests/data
// (both models, both locales, values of 10 V and more), a file that cannot be
// created or written, a failed reading, and a range set-up that fails and
// resumes.
//
// The module reads, at each set point, the values of the table below; the
// expected sheets were worked out from the same table by
// tests/data/make_calibration_sheets.py, and a few of their lines by hand here.

#include "CalibrationTest.h"
#include "LocaleScope.h"
#include "PrintTo.h"
#include "SimCalibratorPort.h"
#include "SimControl.h"
#include "SimLink.h"
#include "VirtualClock.h"
#include "WindowTest.h"

#include "calibration/CalibrationSheet.h"
#include "calibration/Kalibrace.h"
#include "calibration/KalibratorM141.h"
#include "core/Nxxx639.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Form = TFormKalibrace;

// The value the module reads on input n at point k of range r: a magnitude
// with its sign and decimals, as the module sends it.
struct Reading {
    std::uint32_t magnitude;
    int decimals;
    bool negative;
};

Reading ReadingAt(int n, int r, int k)
{
    static const int decimals[] = {7, 7, 6, 6, 6, 5};
    const struct {
        int n, r, k;
        Reading reading;
    } special[] = {
        {0, 0, 0, {349871, 7, true}},    // the worked example: -0.0349871 V at -0.035 V
        {1, 5, 15, {1234567, 5, false}}, // 12.34567 V
        {2, 5, 0, {1050000, 5, true}},   // -10.5 V
        {3, 4, 8, {1000000, 5, false}},  // exactly 10 V
        {3, 4, 9, {999999, 5, false}},   // just below 10 V
        {2, 0, 8, {0, 7, true}},         // a negative zero
        {3, 0, 11, {8388607, 2, false}}, // 83886.07 V: errors of more than 12 digits
    };
    for (const auto& s : special)
        if (s.n == n && s.r == r && s.k == k)
            return s.reading;
    const double nominal = std::stod(CalibrationPoints[r][k]);
    const auto scaled = static_cast<std::int64_t>(std::llround(nominal * std::pow(10.0, decimals[r])));
    const std::int64_t value = scaled + (n + 1) * (2 * k - 15) * (r + 1) * 7 + (n * 13 + k * 5) % 11 - 5;
    return {static_cast<std::uint32_t>(std::llabs(value)), decimals[r], value < 0};
}

std::uint32_t Packed(const Reading& v)
{
    return (v.magnitude & 0xFFFF) | ((v.magnitude >> 16 & 0x7F) | (v.negative ? 0x80u : 0u)) << 16
           | static_cast<std::uint32_t>(v.decimals) << 24;
}

// The point of a range at a calibrator voltage; -1 for none.
int PointAt(int range, double volts)
{
    for (int k = 0; k < 16; ++k)
        if (std::fabs(std::stod(CalibrationPoints[range][k]) - volts) < 1e-9)
            return k;
    return -1;
}

QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// This source's folder. A compiler cache may hand the compiler a path relative
// to the folder it ran in, the tests' build folder, which holds the folder of
// this test program.
QDir SourceDir()
{
    const QFileInfo source(QStringLiteral(__FILE__));
    if (source.isAbsolute())
        return source.dir();
    return QFileInfo(QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).filePath(source.filePath()))
        .dir();
}

QByteArray ExpectedSheet(const char* name)
{
    const QByteArray bytes = Contents(SourceDir().filePath(QStringLiteral("data/") + name));
    EXPECT_FALSE(bytes.isEmpty()) << name;
    return bytes;
}

// The line of input n, range r, point k in a sheet.
int LineOf(int n, int r, int k) { return 7 + n * 111 + 3 + 18 * r + 2 + k; }

const QStringList Prepared = {Form::IdlePrompt, "", Form::SheetHeader, "", Form::FixturePrompt};

// The memo lines of the ranges from..5 of a run.
QStringList RangeLines(int from)
{
    QStringList lines;
    for (int r = from; r <= 5; ++r) {
        lines << "Rozsah " + RangeCaption(static_cast<std::uint8_t>(r));
        for (int k = 0; k < 16; ++k)
            lines << CalibrationPointText(r, k) + " V";
    }
    return lines;
}

QStringList DoneLines() { return ClosingLines<Form>(Form::SheetDoneLine); }

class SheetTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        ASSERT_TRUE(dir_.isValid());
        previousDirectory_ = QDir::currentPath();
        QDir::setCurrent(dir_.path()); // the sheet goes into the current directory
    }
    void TearDown() override
    {
        clock_.OnProcessMessages({});
        CalibratorClose(CalibratorPort);
        QDir::setCurrent(previousDirectory_);
        SimTest::TearDown();
    }

    QString SheetPath() const { return dir_.filePath(QStringLiteral("Kalibracni_list.txt")); }

    // "Kalibrační list": the calibrator opened and reset, the state SheetRun;
    // the readings served, and also called at every processing of messages.
    std::unique_ptr<Form> Prepare(TData& data, std::function<void()> also = {})
    {
        auto form = Open<Form>(&data);
        Button(*form, "Button6")->click();
        EXPECT_EQ(form->CalibrationState(), Form::SheetRun);
        ServeReadings(*form, std::move(also));
        return form;
    }

    // Lets the calibrator take every line the program has sent.
    void Drain() { calibrator_.Serve(); }

    // At the end of every filter-settle wait the calibrator has taken what
    // was sent to it, and the module reads the table's values for the range
    // it is set to and the calibrator's voltage; with the output off or at a
    // voltage that is no set point, a value no table holds.
    void ServeReadings(Form& form, std::function<void()> also)
    {
        // The hook may outlive the form: a later window of the test processes messages too.
        clock_.OnProcessMessages([this, form = QPointer<Form>(&form), also] {
            if (also)
                also();
            if (!form || form->StatusPanel()->text() != Form::SettleText + QStringLiteral("0"))
                return;
            Drain();
            const int range = SimGetBlockByte(5, 0);
            const int point = range <= 5 && calibrator_.Calibrator().OutputOn()
                                  ? PointAt(range, calibrator_.Calibrator().Volts())
                                  : -1;
            for (int n = 0; n < 8; ++n)
                SimSetServiceRegister(0xAA + n, point < 0 ? Packed({999, 0, false}) : Packed(ReadingAt(n, range, point)));
        });
    }

    // The requests of one range: its set-up, then eight readings at each point.
    static std::vector<std::uint8_t> ReadRegisters(const std::vector<SentRequest>& requests)
    {
        std::vector<std::uint8_t> registers;
        for (const SentRequest& r : requests)
            if (r[1] == 2)
                registers.push_back(r[2]);
        return registers;
    }

    VirtualClock clock_;
    SimCalibratorPort calibrator_{clock_};
    QTemporaryDir dir_;
    QString previousDirectory_;
};

// Closes every error box shown meanwhile and keeps its text.
class ErrorBoxes {
public:
    ErrorBoxes()
    {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr)
                return;
            texts_ << box->text();
            icons_.push_back(box->icon());
            box->accept();
        });
        timer_.start();
    }

    const QStringList& Texts() const { return texts_; }
    const std::vector<QMessageBox::Icon>& Icons() const { return icons_; }

private:
    QTimer timer_;
    QStringList texts_;
    std::vector<QMessageBox::Icon> icons_;
};

} // namespace

TEST_F(SheetTest, AnRZ408UnderAPointLocaleGetsTheWholeSheet)
{
    LocaleScope locale(QLocale::c());
    TData& data = Link();
    {
        // An existing file is replaced without asking.
        QFile old(SheetPath());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(100000, 'x'));
    }
    auto form = Prepare(data);
    Drain();
    EXPECT_EQ(calibrator_.Calibrator().Lines(), (std::vector<std::string>{"*RST", "*IDN?"}));
    const std::size_t sleeps = clock_.Sleeps().size();
    SimClearLog();
    Button(*form, "Button2")->click();
    Drain();

    const QByteArray sheet = Contents(SheetPath());
    EXPECT_EQ(sheet, ExpectedSheet("sheet_rz408_point.txt"));
    // A few lines worked out by hand from the column rules.
    const QStringList lines = QString::fromLatin1(sheet).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 7 + 8 * 111 + 1);
    EXPECT_EQ(lines[LineOf(0, 0, 0)], "   -0.0350000      -0.0349871     +0.0000129     -0.0369     +0.0369");
    EXPECT_EQ(lines[LineOf(1, 5, 15)], "    1.2000000      12.3456700     +11.1456700     +928.8058     +928.8058");
    EXPECT_EQ(lines[LineOf(2, 5, 0)], "   -1.2000000     -10.5000000     -9.3000000     +775.0000     -775.0000");
    // 12 significant digits, then zeros.
    EXPECT_EQ(lines[LineOf(3, 0, 11)],
              "    0.0150000      83886.0700000     +83886.0550000     +559240366.6670     +239674442.8570");
    EXPECT_EQ(lines[LineOf(0, 0, 0) - 1], "Rozsah  0.035 V"); // two blanks after the word

    EXPECT_EQ(MemoLines(*form), Prepared + RangeLines(0) + DoneLines());
    EXPECT_EQ(form->CalibrationState(), Form::Idle);
    EXPECT_EQ(form->StatusPanel()->text(), QStringLiteral(" "));

    // Each range: its set-up, then at each point the set point, a second,
    // the output on, the wait and eight readings; the output off at its end.
    std::vector<std::string> expectedLines = {"*RST", "*IDN?"};
    std::vector<int> expectedSleeps;
    std::vector<std::uint8_t> expectedRegisters;
    for (int r = 0; r <= 5; ++r) {
        for (int k = 0; k < 16; ++k) {
            expectedLines.push_back(std::string("FUNC DC;:VOLT ") + CalibrationPoints[r][k]);
            expectedLines.push_back("OUTP ON");
            expectedSleeps.push_back(1000);
            expectedSleeps.insert(expectedSleeps.end(), 120, 100);
            for (std::uint8_t n = 0; n < 8; ++n)
                expectedRegisters.push_back(0xAA + n);
        }
        expectedLines.push_back("OUTP OFF");
    }
    EXPECT_EQ(calibrator_.Calibrator().Lines(), expectedLines);
    EXPECT_EQ(calibrator_.Calibrator().Errors(), 0);
    EXPECT_NE(calibrator_.Server().Received().find("FUNC DC;:VOLT  0.005\n"), std::string::npos);
    EXPECT_EQ(std::vector<int>(clock_.Sleeps().begin() + static_cast<long>(sleeps), clock_.Sleeps().end()),
              expectedSleeps);
    const std::vector<SentRequest> requests = SentRequests();
    EXPECT_EQ(ReadRegisters(requests), expectedRegisters);
    EXPECT_EQ(requests.size(), 6 * 28 + 96 * 8u); // six range set-ups and the readings
    EXPECT_EQ(SimGetBlockByte(5, 0), 5);
    EXPECT_NE(CalibratorPort, ClosedPort); // the sheet never closes the port
}

TEST_F(SheetTest, AnRZ204UnderACommaLocaleGetsFourInputsAndTheCalibratorStillGetsPoints)
{
    LocaleScope locale(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    SimSetModel(204);
    TData& data = Link();
    data.ModuleIdentity = QStringLiteral("RZ-204   v.1.08");
    auto form = Prepare(data);
    SimClearLog();
    Button(*form, "Button2")->click();
    Drain();

    EXPECT_EQ(Contents(SheetPath()), ExpectedSheet("sheet_rz204_comma.txt"));
    const QStringList lines = QString::fromLatin1(Contents(SheetPath())).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 7 + 4 * 111 + 1);
    EXPECT_EQ(lines[LineOf(2, 5, 0)], "   -1,2000000     -10,5000000     -9,3000000     +775,0000     -775,0000");
    // All eight inputs were read at every point all the same.
    EXPECT_EQ(ReadRegisters(SentRequests()).size(), 96 * 8u);
    for (const std::string& line : calibrator_.Calibrator().Lines())
        EXPECT_EQ(line.find(','), std::string::npos) << line;
    EXPECT_EQ(MemoLines(*form), Prepared + RangeLines(0) + DoneLines());
}

TEST_F(SheetTest, ASheetFileThatCannotBeWrittenKeepsTheRunOnRange5)
{
    TData& data = Link();
    const QDir dir(dir_.path());
    // First the file cannot be created (a folder holds its name), then it
    // takes no bytes; each time the error box, and the state stays on range 5.
    ASSERT_TRUE(dir.mkdir(QStringLiteral("Kalibracni_list.txt")));
    auto form = Prepare(data);
    ErrorBoxes boxes;
    QStringList memo = Prepared + RangeLines(0);
    for (const char* failure : {"cannot be created", "cannot be written"}) {
        SCOPED_TRACE(failure);
        if (std::string(failure) == "cannot be written") {
            ASSERT_TRUE(dir.rmdir(QStringLiteral("Kalibracni_list.txt")));
            ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), SheetPath()));
            memo += RangeLines(5);
        }
        const int boxesBefore = static_cast<int>(boxes.Texts().size());
        SimClearLog();
        Button(*form, "Button2")->click();
        ASSERT_EQ(boxes.Texts().size(), boxesBefore + 1);
        EXPECT_EQ(boxes.Icons().back(), QMessageBox::Critical);
        EXPECT_TRUE(boxes.Texts().back().startsWith(QStringLiteral("Kalibrační list nelze zapsat do souboru ")))
            << boxes.Texts().back().toStdString();
        EXPECT_EQ(form->CalibrationState(), Form::SheetRun);
        EXPECT_EQ(form->CalibratedRange(), 5);
        EXPECT_EQ(MemoLines(*form), memo);
    }
    // The second try measured range 5 alone.
    EXPECT_EQ(ReadRegisters(SentRequests()).size(), 16 * 8u);

    // Once the file can be written, "Potvrzení" measures range 5 again and
    // writes the whole sheet.
    ASSERT_TRUE(QFile::remove(SheetPath()));
    Drain();
    const std::size_t linesBefore = calibrator_.Calibrator().Lines().size();
    SimClearLog();
    Button(*form, "Button2")->click();
    Drain();
    EXPECT_EQ(boxes.Texts().size(), 2);
    EXPECT_EQ(Contents(SheetPath()), ExpectedSheet("sheet_rz408_point.txt"));
    EXPECT_EQ(ReadRegisters(SentRequests()).size(), 16 * 8u);
    EXPECT_EQ(calibrator_.Calibrator().Lines().size() - linesBefore, 33u); // 16 set points, 16 on, one off
    EXPECT_EQ(MemoLines(*form), memo + RangeLines(5) + DoneLines());
    EXPECT_EQ(form->CalibrationState(), Form::Idle);
}

TEST_F(SheetTest, AFailedReadingEndsTheSheetWithoutAFile)
{
    TData& data = Link();
    auto form = Prepare(data);
    SimFailCommand(2, 0xAA + 5, 1, 1); // input 5 at the first point
    Button(*form, "Button2")->click();
    Drain();
    const QString text = DriverText(ComVelnet, 1);
    EXPECT_EQ(form->StatusPanel()->text(), " " + text);
    EXPECT_EQ(MemoLines(*form), (Prepared + QStringList{"Rozsah " + RangeCaption(0), "-0.035 V", text}
                                 + QStringList{"", Form::CancelLine, "", Form::SeparatorLine, "", Form::IdlePrompt}));
    EXPECT_EQ(form->CalibrationState(), Form::Idle);
    EXPECT_FALSE(QFile::exists(SheetPath()));
    EXPECT_TRUE(calibrator_.Calibrator().OutputOn()); // left on
}

TEST_F(SheetTest, ARangeSetUpThatFailsResumesThereAndTheSheetKeepsTheEarlierRanges)
{
    TData& data = Link();
    // The range word of range 3 is taken; the averaging word after it fails.
    bool failed = false;
    const SentRequest rangeWord = {1, 103, 20, 0, 0, 0, 3, 0};
    auto form = Prepare(data, [&] {
        std::array<std::uint8_t, 8> last{};
        if (!failed && SimRequestCount() > 0 && SimGetRequest(SimRequestCount() - 1, last.data()) && last == rangeWord) {
            SimFailSend(1, 3, 3);
            failed = true;
        }
    });
    Button(*form, "Button2")->click();
    ASSERT_TRUE(failed);
    EXPECT_EQ(form->StatusPanel()->text(), QStringLiteral(" Modul požadavek odmítl"));
    EXPECT_EQ(form->CalibrationState(), Form::SheetRun);
    EXPECT_EQ(form->CalibratedRange(), 3);
    const QStringList firstPass = Prepared + RangeLines(0).mid(0, 3 * 17 + 1);
    EXPECT_EQ(MemoLines(*form), firstPass);
    EXPECT_FALSE(QFile::exists(SheetPath()));

    Drain();
    const std::size_t linesBefore = calibrator_.Calibrator().Lines().size();
    SimClearLog();
    Button(*form, "Button2")->click();
    Drain();
    // Ranges 0 to 2 come from the first pass.
    EXPECT_EQ(Contents(SheetPath()), ExpectedSheet("sheet_rz408_point.txt"));
    const std::vector<std::string> lines = calibrator_.Calibrator().Lines();
    ASSERT_EQ(lines.size() - linesBefore, 3 * 33u);
    EXPECT_EQ(lines[linesBefore], "FUNC DC;:VOLT -0.300");
    EXPECT_EQ(ReadRegisters(SentRequests()).size(), 3 * 16 * 8u);
    EXPECT_EQ(MemoLines(*form), firstPass + RangeLines(3) + DoneLines());
    EXPECT_EQ(form->CalibrationState(), Form::Idle);
}
