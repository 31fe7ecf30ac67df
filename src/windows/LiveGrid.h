#pragma once
// What the grid windows of the live values share: the class library's string
// grid in Qt, the module's values as the grids show them, and the short layout
// of the analog-input windows on the four-input model.
//
// The grid is a QTableWidget whose form gives its size, row and column count
// and hidden headers; its first row and first column are fixed cells drawn in
// the button colour, so that cell (column, row) of the window's table is the
// widget's item (row, column). Nothing in it can be edited, selected or
// focused.
//
// A cell of the class library's grid is its designed width or height plus the
// grid line after it. Qt draws that line inside the cell's section, so every
// section is one line larger than the designed size; the line of the last
// row and column falls under the grid's frame. A grid of its designed size so
// shows whole rows and columns and nothing of the next one.

#include <QString>
#include <cstdint>
#include <initializer_list>

class QPushButton;
class QStatusBar;
class QTableWidget;
class QWidget;

constexpr int GridLineWidth = 1;
constexpr int GridRowHeight = 19; // the designed height of every row of these grids

// The designed column widths left to right, and the row height; every cell
// gets an empty item, the fixed ones their look; no cell is current.
void SetUpGrid(QTableWidget* grid, std::initializer_list<int> columnWidths);

void SetCell(QTableWidget* grid, int column, int row, const QString& text);
QString CellText(const QTableWidget* grid, int column, int row);

// A module value (PackedValue D1..D4) in fixed notation with the decimals it
// carries: the low seven bits of D4, none above 10 (then DecodeValue leaves
// the magnitude undivided, so nothing is lost). The magnitude has at most
// seven digits, so no value has more than the ten significant digits the
// windows allow.
QString ModuleValueText(std::uint8_t d1, std::uint8_t d2, std::uint8_t d3, std::uint8_t d4);
// The same value with a fixed number of decimals.
QString ModuleValueText(std::uint8_t d1, std::uint8_t d2, std::uint8_t d3, std::uint8_t d4, int decimals);

// The analog-input value windows are designed for eight rows below the header.
// On the four-input model only the header and the rows AIN0..AIN3 stay in
// view: the grid, the button and the status bar move up and the window loses
// the 80 pixels the grid loses. Otherwise the designed layout stands.
void ShowInputRows(QWidget* form, QTableWidget* grid, QPushButton* button, QStatusBar* statusBar,
                   bool fourInputs);
