#pragma once
// What the calibration tests share: the requests of the calibration writes,
// built here as the module must receive them, the closing lines of a
// procedure in a calibration window's memo, and how a memo line shows.

#include "core/Nxxx639.h"

#include <QString>
#include <QStringList>

class QPlainTextEdit;

#include <cstdint>
#include <vector>

// WriteBlockWord of the low 16 bits of value, low byte first.
ModuleRequest WriteWord(std::uint16_t address, std::uint32_t value);

// The range set-up: every input of block 5 on the range, connection and
// averaging, eight inputs measured, then every record read back.
std::vector<ModuleRequest> NastavRozsahRequests(std::uint8_t range, std::uint8_t connection, std::uint8_t averaging);

// The constants of one range of an input (block 7 + input): offset,
// numerator, denominator and decimals; blocks 7..14 closed; the four double
// words read back.
std::vector<ModuleRequest> ZapisKonstantyRequests(int input, int range, std::uint32_t offset, std::uint32_t numerator,
                                                  std::uint32_t denominator, int decimals);

// The memo's last lines after a procedure of the window Form that ends with line.
template <class Form>
QStringList ClosingLines(const QString& line)
{
    return {"", line, "", Form::SeparatorLine, "", Form::IdlePrompt};
}

// A calibration window's memo as the operator reads it: longLine, one of its
// lines, wraps at the memo's width, its first line (the idle prompt) takes one
// row, nothing lies beyond the right edge and only the vertical scroll bar shows.
void ExpectMemoWraps(QPlainTextEdit& memo, const QString& longLine);
