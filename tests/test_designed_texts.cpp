// The windows' texts against the room their controls give them, measured with
// the font the program uses: the font itself; every design text of every
// window (labels, buttons, check boxes, list items, grid headers, group
// titles), no label running into another or out of its window; the main
// window's status panels with the longest identity, address and speed the
// program can show; and the live grids with the longest values their cells
// can take. A text counts as fitting when the whole of it, to the last
// fraction of a pixel, lies in the room where its control draws it: Qt cuts
// an item's text with "…" and a label's text at its edge otherwise.
#include "LocaleScope.h"
#include "PrintTo.h"
#include "SettingsFile.h"
#include "SimControl.h"
#include "SimLink.h"
#include "WindowTest.h"

#include "calibration/CalibrationWindows.h"
#include "core/About.h"
#include "core/AinLayout.h"
#include "core/Hlavni.h"
#include "core/Nxxx639.h"
#include "core/Pripojeni.h"
#include "core/ProgramFont.h"
#include "core/WindowCommands.h"
#include "windows/OkamAIN.h"
#include "windows/OkamAINservis.h"
#include "windows/OkamKOMP.h"
#include "windows/SettingsAndLiveWindows.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// Measuring.

int TextWidth(const QFont& font, const QString& text)
{
    return static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
}

// A label draws its text in its contents less its margin and, beside a frame,
// the indent of half an "x" on the side it is aligned to.
QRect LabelTextRoom(const QLabel* label)
{
    QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
    int indent = label->indent();
    if (indent < 0)
        indent = label->frameWidth() > 0 ? label->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 : 0;
    if (label->alignment() & Qt::AlignLeft)
        room.setLeft(room.left() + indent);
    if (label->alignment() & Qt::AlignRight)
        room.setRight(room.right() - indent);
    return room;
}

// The part of its room that a one-line label's text covers.
QRect LabelTextExtent(const QLabel* label)
{
    const QRect room = LabelTextRoom(label);
    const QSize text(TextWidth(label->font(), label->text()), label->fontMetrics().height());
    return QStyle::alignedRect(label->layoutDirection(), label->alignment(), text, room)
        .translated(label->pos());
}

// A cell of a grid draws its text in the column less the grid line and the
// item's text margin on either side.
int CellTextRoom(const QTableWidget* grid, int column)
{
    const int gridLine = grid->showGrid() ? 1 : 0;
    const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
    return grid->columnWidth(column) - gridLine - 2 * margin;
}

// A list's text stands in its edit field less a pixel on either side.
int ComboTextRoom(const QComboBox* combo)
{
    QStyleOptionComboBox option;
    option.initFrom(combo);
    return combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo).width() - 2;
}

int ButtonTextRoom(const QAbstractButton* button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    if (qobject_cast<const QCheckBox*>(button) != nullptr)
        contents = QStyle::SE_CheckBoxContents;
    else if (qobject_cast<const QRadioButton*>(button) != nullptr)
        contents = QStyle::SE_RadioButtonContents;
    return button->style()->subElementRect(contents, &option, button).width();
}

QString Without(QString text, QChar c) { return text.remove(c); }

QAction* MenuItem(QWidget& window, const char* name) { return window.findChild<QAction*>(QString::fromLatin1(name)); }

bool IsStatusPanel(const QWidget* w) { return w->objectName().startsWith(QStringLiteral("StatusPanel")); }

std::string Where(const QWidget* window, const QWidget* control)
{
    return (window->objectName() + QStringLiteral(" / ") + control->objectName()).toStdString();
}

// ---------------------------------------------------------------------------
// Every design text of a window, as it stands.

void ExpectLabelsFit(QWidget* window)
{
    for (const QLabel* label : window->findChildren<QLabel*>()) {
        if (label->text().isEmpty() || IsStatusPanel(label))
            continue;
        const QString text = Qt::mightBeRichText(label->text()) ? [&] {
            QTextDocument document;
            document.setHtml(label->text());
            return document.toPlainText();
        }() : label->text();
        if (label->wordWrap()) {
            EXPECT_LE(label->heightForWidth(label->width()), label->height()) << Where(window, label) << ": " << text.toStdString();
            continue;
        }
        for (const QString& line : text.split(u'\n'))
            EXPECT_LE(TextWidth(label->font(), line), LabelTextRoom(label).width())
                << Where(window, label) << ": " << line.toStdString();
    }
}

void ExpectButtonsFit(QWidget* window)
{
    for (const QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        const QString text = Without(button->text(), u'&');
        const bool designed = qobject_cast<const QPushButton*>(button) != nullptr
                              || qobject_cast<const QCheckBox*>(button) != nullptr
                              || qobject_cast<const QRadioButton*>(button) != nullptr;
        if (text.isEmpty() || !designed)
            continue;
        EXPECT_LE(TextWidth(button->font(), text), ButtonTextRoom(button)) << Where(window, button) << ": " << text.toStdString();
    }
}

void ExpectListItemsFit(QWidget* window)
{
    for (const QComboBox* combo : window->findChildren<QComboBox*>())
        for (int i = 0; i < combo->count(); ++i)
            EXPECT_LE(TextWidth(combo->font(), combo->itemText(i)), ComboTextRoom(combo))
                << Where(window, combo) << ": " << combo->itemText(i).toStdString();
}

void ExpectGroupTitlesFit(QWidget* window)
{
    for (const QGroupBox* group : window->findChildren<QGroupBox*>()) {
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = group->title();
        option.subControls = QStyle::SC_GroupBoxLabel;
        const QRect title = group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
        EXPECT_LE(title.left() + TextWidth(group->font(), group->title()), group->width())
            << Where(window, group) << ": " << group->title().toStdString();
    }
}

void ExpectCellsFit(QWidget* window)
{
    for (const QTableWidget* grid : window->findChildren<QTableWidget*>())
        for (int row = 0; row < grid->rowCount(); ++row)
            for (int column = 0; column < grid->columnCount(); ++column)
                if (const QTableWidgetItem* item = grid->item(row, column)) {
                    EXPECT_LE(TextWidth(grid->font(), item->text()), CellTextRoom(grid, column))
                        << Where(window, grid) << " cell " << column << "," << row << ": " << item->text().toStdString();
                }
}

// Among the labels in view: each lies in its parent, and no two texts meet.
void ExpectLabelsApart(QWidget* window)
{
    std::vector<const QLabel*> shown;
    for (const QLabel* label : window->findChildren<QLabel*>())
        if (!label->text().isEmpty() && !label->wordWrap() && !IsStatusPanel(label) && label->isVisibleTo(window))
            shown.push_back(label);
    for (const QLabel* label : shown)
        EXPECT_TRUE(label->parentWidget()->rect().contains(LabelTextExtent(label)))
            << Where(window, label) << " leaves its window: " << label->text().toStdString();
    for (std::size_t i = 0; i < shown.size(); ++i)
        for (std::size_t j = i + 1; j < shown.size(); ++j)
            if (shown[i]->parentWidget() == shown[j]->parentWidget()) {
                EXPECT_FALSE(LabelTextExtent(shown[i]).intersects(LabelTextExtent(shown[j])))
                    << Where(window, shown[i]) << " meets " << shown[j]->objectName().toStdString();
            }
}

void ExpectDesignTextsFit(QWidget* window)
{
    ExpectLabelsFit(window);
    ExpectButtonsFit(window);
    ExpectListItemsFit(window);
    ExpectGroupTitlesFit(window);
    ExpectCellsFit(window);
    ExpectLabelsApart(window);
}

// Each page of a window's page controls in turn, or the window as it is.
void ExpectEveryPageFits(QWidget* window)
{
    SCOPED_TRACE(window->objectName().toStdString());
    ExpectDesignTextsFit(window);
    for (QTabWidget* pages : window->findChildren<QTabWidget*>()) {
        for (int page = 0; page < pages->count(); ++page) {
            pages->setCurrentIndex(page);
            SCOPED_TRACE(pages->tabText(page).toStdString());
            ExpectLabelsApart(window);
        }
    }
}

class DesignedTexts : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        RemoveSettingsFile();
    }
    void TearDown() override
    {
        RemoveSettingsFile();
        SimTest::TearDown();
    }
};

// The digit the program's font draws widest, for the longest numbers.
QChar WidestDigit()
{
    const QFont font = ProgramFont();
    QChar widest = u'0';
    for (char16_t d = u'0'; d <= u'9'; ++d)
        if (QFontMetricsF(font).horizontalAdvance(QChar(d)) > QFontMetricsF(font).horizontalAdvance(widest))
            widest = QChar(d);
    return widest;
}

// ---------------------------------------------------------------------------
// The font.

TEST(ProgramFont, IsTheOneOfEveryWindowAndNoStandIn)
{
    // The family is there by itself, not as the configuration's substitute.
    ASSERT_TRUE(QFontDatabase::hasFamily(ProgramFontFamily)) << "install fonts-dejavu-extra";
    const QFontInfo regular(QApplication::font());
    EXPECT_EQ(regular.family(), ProgramFontFamily);
    EXPECT_EQ(regular.pixelSize(), ProgramFontPixelSize);
    EXPECT_FALSE(regular.bold());

    QFont boldFont = QApplication::font();
    boldFont.setBold(true);
    const QFontInfo bold(boldFont);
    EXPECT_EQ(bold.family(), ProgramFontFamily);
    EXPECT_TRUE(bold.bold());

    // A window's controls take it, the bold ones of a form included.
    TFormOkamAIN window;
    EXPECT_EQ(QFontInfo(window.findChild<QTableWidget*>(QStringLiteral("StringGrid1"))->font()).family(), ProgramFontFamily);
    TFormOProgramu about;
    const QFontInfo title(about.findChild<QLabel*>(QStringLiteral("Label1"))->font());
    EXPECT_EQ(title.family(), ProgramFontFamily);
    EXPECT_TRUE(title.bold());
}

// ---------------------------------------------------------------------------
// Design texts.

TEST_F(DesignedTexts, EveryWindowsDesignTextsFitTheirControlsAndStayApart)
{
    RegisterSettingsAndLiveWindows();
    RegisterCalibrationWindows();
    for (bool fourInputs : {false, true}) {
        SCOPED_TRACE(fourInputs ? "RZ-204" : "RZ-408");
        data_.ModuleIdentity = QString::fromLatin1(fourInputs ? "RZ-204   v.1.08" : "RZ-408   v.1.08");
        TForm1 main;
        main.show();
        ExpectEveryPageFits(&main);
        {
            TFormOProgramu about(&main);
            about.show();
            ExpectEveryPageFits(&about);
        }
        {
            // Each interface shows its own row captions.
            TFormPripojeni connection(&main);
            connection.Data = &data_;
            connection.show();
            for (int type = 0; type < 7; ++type) {
                SCOPED_TRACE(type);
                Choose(Combo(&connection, 2), type);
                ExpectEveryPageFits(&connection);
            }
        }
        int windows = 0;
        for (const QAction* item : main.findChildren<QAction*>()) {
            const WindowFactory make = FindWindowCommand(item->objectName());
            if (!make)
                continue;
            std::unique_ptr<QDialog> window(make(&main, &data_));
            window->show();
            ExpectEveryPageFits(window.get());
            ++windows;
        }
        EXPECT_EQ(windows, 18); // every window of the menu was measured
        main.hide();
    }
}

// ---------------------------------------------------------------------------
// Texts of the running program.

// The identity is the model's eight characters, " v." and four of firmware:
// the two models with a version d.dd of the widest digits, at the widest
// address and the fastest speed, connected through the connection dialog.
TEST_F(DesignedTexts, TheMainWindowsPanelsHoldTheLongestIdentityAddressAndSpeed)
{
    const QChar w = WidestDigit();
    const QString version = QString(w) + u'.' + w + w;
    int address = 0;
    for (int a = 1; a < 256; ++a)
        if (TextWidth(ProgramFont(), QString::number(a)) > TextWidth(ProgramFont(), QString::number(address)))
            address = a;
    for (int model : {204, 408}) {
        SCOPED_TRACE(model);
        SimReset();
        SimSetModel(model);
        SimSetFirmware(version.toLatin1().constData());
        SimSetBusAddress(address);
        TForm1 main;
        main.show();
        QString connected;
        WhenModalShown([&](QWidget* dialog) {
            Edit(dialog, 1)->setText(QString::number(address));
            Choose(Combo(dialog, 2), ComVelnet);
            Choose(Combo(dialog, 1), 8); // 115200 Bd, the longest speed
            Press(dialog, 1);
            auto* status = Child<QLabel>(dialog, "Panel1");
            connected = status->text();
            EXPECT_LE(TextWidth(status->font(), connected), LabelTextRoom(status).width()) << connected.toStdString();
        });
        MenuItem(main, "Pipojen1")->trigger();
        const QString identity = QStringLiteral("RZ-%1   v.").arg(model) + version;
        ASSERT_TRUE(connected.endsWith(identity)) << connected.toStdString();

        const QString expected[] = {QStringLiteral(" Modul  ") + identity, QStringLiteral(" Adresa  %1").arg(address),
                                    QStringLiteral(" Rychlost  115200Bd")};
        for (int i = 0; i < 3; ++i) {
            QLabel* panel = main.StatusPanel(i);
            ASSERT_EQ(panel->text(), expected[i]);
            EXPECT_LE(TextWidth(panel->font(), panel->text()), LabelTextRoom(panel).width())
                << "panel " << i << ": " << panel->text().toStdString();
        }
        main.close();
    }
}

// Values as long as a module can send them: a PackedValue of the full
// magnitude with its sign and ten decimals, and the same without decimals
// (a count above 10); a count of all 32 bits; every fault flag set.
constexpr std::uint32_t TenDecimals = 0x0AFFFFFFu;
constexpr std::uint32_t NoDecimals = 0xFFFFFFFFu;

void SetEveryServiceValue(std::uint32_t value)
{
    std::array<std::uint8_t, 16> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(value >> (8 * (i % 4)));
    for (int group = 2; group <= 21; ++group)
        SimSetServiceGroup(group, bytes.data());
}

void SetEveryInputValue(std::uint32_t value)
{
    for (int n = 0; n < AinLayout::InputCount; ++n)
        SimSetRegister(Register::Ain0 + n, value);
}

TEST_F(DesignedTexts, TheLiveGridsHoldTheirHeadersAndTheLongestValues)
{
    TData& data = Link();
    // Thermocouple ranges on the even inputs with broken circuits, the odd
    // ones on a voltage range: "Err", "Ok" and " - " all appear.
    for (int n = 0; n < AinLayout::InputCount; ++n)
        SimSetBlockByte(AinSettingsBlock, 16 * n, n % 2 == 0 ? 15 : 4);
    SimSetRegister(Register::ThermocoupleBreak, 0x0F);
    SimSetServiceRegister(0x5B, 0xFF);
    SimSetServiceRegister(0x5C, 0xFF);
    for (const QLocale& locale : {PointLocale, CommaLocale}) {
        LocaleScope scope(locale);
        SCOPED_TRACE(locale.name().toStdString());
        for (std::uint32_t value : {TenDecimals, NoDecimals}) {
            SCOPED_TRACE(value);
            SetEveryServiceValue(value);
            SetEveryInputValue(value);
            for (const WindowMaker& make : {Maker<TFormOkamAIN>(), Maker<TFormOkamKOMP>(), Maker<TFormOkamAINservis>()}) {
                auto window = Open(make(), &data);
                window->Timer1Timer();
                ASSERT_EQ(Panel(window.get())->text(), OkText());
                SCOPED_TRACE(window->objectName().toStdString());
                ExpectCellsFit(window.get());
            }
        }
    }
    // The texts measured were the long ones.
    auto service = Open<TFormOkamAINservis>(&data);
    service->Timer1Timer();
    const QTableWidget* grid = service->findChild<QTableWidget*>(QStringLiteral("StringGrid1"));
    EXPECT_EQ(grid->item(1, 1)->text(), QStringLiteral("Err - 4294967295"));
    EXPECT_EQ(grid->item(1, 8)->text(), Shown("-8388607.0"));
    SetEveryServiceValue(TenDecimals);
    service->Timer1Timer();
    EXPECT_EQ(grid->item(1, 7)->text(), QStringLiteral("Err - ") + Shown("-0.0008388607"));
}

} // namespace
