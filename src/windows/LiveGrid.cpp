/*
 * Sets up the read-only string grids of the live windows, writes and reads their cells by (column,
 * row), formats module values and moves an analog-input window into its short layout. SetCell and
 * CellText act only on items that SetUpGrid created: a cell without an item is left alone by
 * SetCell and reads as an empty string.
 */
#include "windows/LiveGrid.h"

#include "core/Dekl.h"
#include "platform/Format.h"

#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>

void SetUpGrid(QTableWidget* grid, std::initializer_list<int> columnWidths)
{
    int column = 0;
    for (int width : columnWidths)
        grid->setColumnWidth(column++, width + GridLineWidth);
    for (int row = 0; row < grid->rowCount(); ++row)
        grid->setRowHeight(row, GridRowHeight + GridLineWidth);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    grid->setFocusPolicy(Qt::NoFocus);
    const QBrush fixed = grid->palette().button();
    for (int r = 0; r < grid->rowCount(); ++r) {
        for (int c = 0; c < grid->columnCount(); ++c) {
            auto* item = new QTableWidgetItem;
            item->setFlags(Qt::ItemIsEnabled);
            // Row 0 and column 0 are the fixed header cells; the button brush is taken from the
            // palette once, before the loops.
            if (r == 0 || c == 0)
                item->setBackground(fixed);
            grid->setItem(r, c, item);
        }
    }
    // Leaves no item current, so no cell starts out marked as the current one.
    grid->setCurrentItem(nullptr);
}

void SetCell(QTableWidget* grid, int column, int row, const QString& text)
{
    QTableWidgetItem* item = grid->item(row, column);
    // The same text again costs no repaint.
    if (item != nullptr && item->text() != text)
        item->setText(text);
}

QString CellText(const QTableWidget* grid, int column, int row)
{
    const QTableWidgetItem* item = grid->item(row, column);
    return item != nullptr ? item->text() : QString();
}

QString ModuleValueText(std::uint8_t d1, std::uint8_t d2, std::uint8_t d3, std::uint8_t d4)
{
    // The decimals come from D4 through DecimalsOf; the five-argument overload does the
    // formatting.
    return ModuleValueText(d1, d2, d3, d4, DecimalsOf(d4));
}

QString ModuleValueText(std::uint8_t d1, std::uint8_t d2, std::uint8_t d3, std::uint8_t d4, int decimals)
{
    return platform::FormatFixed(DecodeValue(d1, d2, d3, d4), decimals);
}

namespace {

// The designed layout and what the four-input model takes from it.
constexpr int DesignedGridHeight = 181;
constexpr int ShortGridHeight = 101;
constexpr int DesignedButtonTop = 224;
constexpr int DesignedClientHeight = 284;
// 181 − 101 = 80 pixels, the four rows AIN4..AIN7 at 19 + 1 pixels each.
constexpr int Shrink = DesignedGridHeight - ShortGridHeight;

} // namespace

void ShowInputRows(QWidget* form, QTableWidget* grid, QPushButton* button, QStatusBar* statusBar,
                   bool fourInputs)
{
    // On the four-input model the client height is 284 − 80 = 204, the grid 101 and the button top
    // 144; otherwise shrink is 0 and the designed values stand. The status bar is then placed
    // along the bottom of the new height.
    const int shrink = fourInputs ? Shrink : 0;
    const int height = DesignedClientHeight - shrink;
    grid->resize(grid->width(), DesignedGridHeight - shrink);
    button->move(button->x(), DesignedButtonTop - shrink);
    form->setFixedSize(form->width(), height);
    statusBar->setGeometry(0, height - statusBar->height(), form->width(), statusBar->height());
}
