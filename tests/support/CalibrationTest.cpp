/*
 * Builds the request sequences that the calibration writes must send, so tests can compare them
 * with what the simulated module logged, and checks how a calibration memo lays out a long line.
 * WriteWord turns a value into the two bytes of one block word. NastavRozsahRequests and
 * ZapisKonstantyRequests wrap those words between the begin and end of block writes and add the
 * read-backs. ExpectMemoWraps asks Qt's text layout how many rows a memo line takes.
 */
#include "CalibrationTest.h"

#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

ModuleRequest WriteWord(std::uint16_t address, std::uint32_t value)
{
    // Only bits 0..15 go out, low byte first; callers pass value >> 16 for the high word. For
    // example, 0x12345678 gives the bytes 0x78 and 0x56.
    return WriteBlockWord(address, static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>(value >> 8 & 0xFF));
}

std::vector<ModuleRequest> NastavRozsahRequests(std::uint8_t range, std::uint8_t connection, std::uint8_t averaging)
{
    // Block 5 holds one 16-byte record per input: the word at 16*i carries the range and
    // connection, and the word at 16*i+2 carries the averaging and a zero byte.
    std::vector<ModuleRequest> r = {BeginBlockWrite(5)};
    for (std::uint16_t i = 0; i < 8; ++i) {
        r.push_back(WriteBlockWord(16 * i, range, connection));
        r.push_back(WriteBlockWord(16 * i + 2, averaging, 0));
    }
    // Word 0x80, after the eight records, gets 8, the count of inputs measured.
    r.push_back(WriteBlockWord(0x80, 8, 0));
    r.push_back(EndBlockWrite(5));
    // The read-back comes after block 5 is closed. The whole sequence is 1 + 16 + 1 + 1 + 8 + 1 =
    // 28 requests.
    for (std::uint16_t i = 0; i < 8; ++i)
        r.push_back(ReadBlockDWord(16 * i, 5));
    r.push_back(ReadBlockDWord(0x80, 5));
    return r;
}

std::vector<ModuleRequest> ZapisKonstantyRequests(int input, int range, std::uint32_t offset, std::uint32_t numerator,
                                                  std::uint32_t denominator, int decimals)
{
    // Input 0 uses block 7 and input 7 uses block 14. Each range has a 16-byte record, so range 2
    // starts at 32.
    const auto block = static_cast<std::uint16_t>(7 + input);
    const auto a = static_cast<std::uint16_t>(16 * range);
    std::vector<ModuleRequest> r = {BeginBlockWrite(block),
                                    WriteWord(a, offset),
                                    WriteWord(a + 2, offset >> 16),
                                    WriteWord(a + 4, numerator),
                                    WriteWord(a + 6, numerator >> 16),
                                    WriteWord(a + 8, denominator),
                                    WriteWord(a + 10, denominator >> 16),
                                    WriteWord(a + 12, static_cast<std::uint32_t>(decimals))};
    // All eight blocks 7..14 are closed, not only the one that was written.
    for (std::uint16_t b = 7; b <= 14; ++b)
        r.push_back(EndBlockWrite(b));
    // Offset, numerator, denominator and decimals are read back as double words at a, a+4, a+8 and
    // a+12.
    for (std::uint16_t at : {0, 4, 8, 12})
        r.push_back(ReadBlockDWord(a + at, block));
    return r;
}

namespace {

// The rows that line number `line` of the memo takes at the memo's width.
int MemoRowsOf(QPlainTextEdit& memo, int line)
{
    // In a plain-text document each '\n'-separated line is one block, so a line index from split
    // is also a block number.
    const QTextBlock block = memo.document()->findBlockByNumber(line);
    // Lays the block out at the memo's width, if it has not been yet.
    memo.document()->documentLayout()->blockBoundingRect(block);
    // lineCount counts the rows the block wraps into, so a value above 1 means the line wrapped.
    return block.layout()->lineCount();
}

} // namespace

void ExpectMemoWraps(QPlainTextEdit& memo, const QString& longLine)
{
    const QStringList lines = memo.toPlainText().split(QLatin1Char('\n'));
    // indexOf finds the first equal line; -1 fails the assertion and ends the test there.
    const auto at = lines.indexOf(longLine);
    ASSERT_GE(at, 0) << "not in the memo: " << longLine.toStdString();
    EXPECT_GT(MemoRowsOf(memo, static_cast<int>(at)), 1);
    EXPECT_EQ(MemoRowsOf(memo, 0), 1); // the idle prompt fits
    EXPECT_EQ(memo.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // With the horizontal bar always off and its maximum 0, the text must wrap instead of
    // scrolling.
    EXPECT_EQ(memo.horizontalScrollBar()->maximum(), 0); // nothing lies beyond the edge
    EXPECT_EQ(memo.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}
