// Module values, double words, error-text buffers, the Modbus function-69
// frame and the small tests on TData.
#include "core/Dekl.h"
#include "platform/Codepage.h"
#include "rz_protocol.h"

#include <gtest/gtest.h>

#include <QStringDecoder>

#include <utility>
#include <vector>

namespace {

// The four module bytes in the order DecodeValue takes them, and the value they must give.
struct DecodeCase {
    std::uint8_t d1, d2, d3, d4;
    double expected;
};

// As the cases show, D1, D2 and the low seven bits of D3 form the magnitude, least significant
// first. Bit 7 of D3 is the sign, and the low seven bits of D4 count the decimals, with more than
// ten meaning none. For example, 0x39, 0x30 is 0x3039 = 12345, which two decimals make 123.45.
// 0xFF, 0xFF, 0x7F is the largest magnitude, 8388607.
TEST(DecodeValue, MagnitudeSignAndDecimals)
{
    const DecodeCase cases[] = {
        {0x39, 0x30, 0x00, 0x02, 12345.0 / 10 / 10},
        {0x39, 0x30, 0x80, 0x02, -(12345.0 / 10 / 10)},
        {0x39, 0x30, 0x00, 0x82, 12345.0 / 10 / 10},        // bit 7 of D4 ignored
        {0x39, 0x30, 0x00, 0x0B, 12345.0},                  // eleven: no division
        {0x39, 0x30, 0x00, 0x7F, 12345.0},
        {0x39, 0x30, 0x00, 0x8B, 12345.0},                  // eleven with bit 7
        {0xFF, 0xFF, 0x7F, 0x00, 8388607.0},
        {0xFF, 0xFF, 0xFF, 0x00, -8388607.0},
        {0x00, 0x00, 0x80, 0x03, -0.0},
        {0x01, 0x00, 0x00, 0x00, 1.0},
        {0x00, 0x01, 0x00, 0x00, 256.0},
        {0x00, 0x00, 0x01, 0x00, 65536.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeValue(c.d1, c.d2, c.d3, c.d4), c.expected)
            << int(c.d1) << ' ' << int(c.d2) << ' ' << int(c.d3) << ' ' << int(c.d4);
}

TEST(DecodeValue, DividesByTenOnceForEachDecimal)
{
    // 7 / 10 / 10 / 10 is not 7 / 1000 nor 7 * 0.001 in doubles: the repeated
    // division gives the last digit the module's values show.
    double repeated = 7.0;
    for (int i = 0; i < 3; ++i)
        repeated /= 10.0;
    // This assertion makes sure the two ways of dividing really differ, so the next check can tell
    // which one DecodeValue uses.
    ASSERT_NE(repeated, 7.0 / 1000.0);
    EXPECT_EQ(DecodeValue(7, 0, 0, 3), repeated);

    // Ten decimals, the most DecimalsOf allows, are ten divisions in turn.
    double ten = 12345.0;
    for (int i = 0; i < 10; ++i)
        ten /= 10.0;
    EXPECT_EQ(DecodeValue(0x39, 0x30, 0x00, 0x0A), ten);
}

// DecimalsOf keeps the low seven bits of D4 and gives 0 when they exceed ten. So 0x8A gives 10,
// while 0xFF, whose low bits are 0x7F, gives 0.
TEST(DecimalsOf, LowSevenBitsUpToTen)
{
    const std::pair<std::uint8_t, int> cases[] = {
        {0x00, 0}, {0x02, 2}, {0x0A, 10}, {0x0B, 0}, {0x7F, 0}, {0x82, 2}, {0x8A, 10}, {0xFF, 0}};
    for (const auto& [d4, decimals] : cases)
        EXPECT_EQ(DecimalsOf(d4), decimals) << int(d4);
}

// The first byte is the lowest, and all-ones read as int32 is -1.
TEST(PackDWord, LeastSignificantFirst)
{
    EXPECT_EQ(PackDWord(0x78, 0x56, 0x34, 0x12), 0x12345678u);
    EXPECT_EQ(PackDWord(0xFF, 0xFF, 0xFF, 0xFF), 0xFFFFFFFFu);
    EXPECT_EQ(static_cast<std::int32_t>(PackDWord(0xFF, 0xFF, 0xFF, 0xFF)), -1);
    EXPECT_EQ(PackDWord(0x00, 0x00, 0x00, 0x80), 0x80000000u);
    EXPECT_EQ(PackDWord(0x01, 0x00, 0x00, 0x00), 1u);
}

TEST(ErrorTextBuffer, TextGoesFromWordOneAndIsCutTo99)
{
    ErrorTextBuffer buffer;
    // The words start at 77 so the checks show what the write set. Word 0 becomes 0 and words 1 to
    // 99 take the first 99 of the 150 characters. An empty text sets every word to 0, leaving
    // nothing of the earlier fill, and TextToErrorBuf returns 0 both times.
    buffer.fill(77);
    EXPECT_EQ(TextToErrorBuf(QString(150, u'x'), buffer), 0);
    EXPECT_EQ(buffer[0], 0);
    for (int i = 1; i <= 99; ++i)
        EXPECT_EQ(buffer[i], 'x') << i;
    EXPECT_EQ(ErrorBufToText(buffer), QString(99, u'x'));

    EXPECT_EQ(TextToErrorBuf(QString(), buffer), 0);
    for (int word : buffer)
        EXPECT_EQ(word, 0);
    EXPECT_EQ(ErrorBufToText(buffer), QString());
}

TEST(ErrorTextBuffer, CzechTextsTravelAsWindows1250Codes)
{
    ErrorTextBuffer buffer;
    const QString text = QStringLiteral("Chyba při čtení: žádná odpověď Š");
    TextToErrorBuf(text, buffer);
    // Counting from 'C' in word 1, word 8 holds the 'ř' of "při" and word 11 the 'č' of "čtení".
    EXPECT_EQ(buffer[1], 'C');
    EXPECT_EQ(buffer[8], 0xF8);  // 'ř'
    EXPECT_EQ(buffer[11], 0xE8); // 'č'
    EXPECT_EQ(ErrorBufToText(buffer), text);

    // A driver's buffer: codes from word 0, only the low 8 bits count.
    ErrorTextBuffer driver{};
    // Only a word's low byte picks the code, so 0x1E8 reads as 0xE8 and -98 as 0x9E, giving the
    // five expected characters.
    const std::int32_t codes[] = {0x8A, 0x1E8, -98 /* 0xFFFFFF9E */, 'A', 0xF8};
    for (std::size_t i = 0; i < std::size(codes); ++i)
        driver[i] = codes[i];
    EXPECT_EQ(ErrorBufToText(driver), QStringLiteral("ŠčžAř"));
}

// Every code, decoded through the program's table, reads as the system's
// decoder reads the whole code page at once.
TEST(Codepage, EveryCodeDecodesAsTheSystemDecoderHasIt)
{
    // Every byte value appears once, in order, so one comparison covers the whole table.
    QByteArray all;
    for (int code = 0; code < 256; ++code)
        all.append(static_cast<char>(code));
    QStringDecoder decoder("windows-1250");
    ASSERT_TRUE(decoder.isValid());
    const QString expected = decoder.decode(all);
    EXPECT_EQ(platform::FromCp1250(all), expected);
    EXPECT_EQ(platform::FromCp1250(QByteArray("\x8A\xE1\xE8", 3)), QStringLiteral("Šáč"));
}

// Encoding is the decoder's table the other way round: every code comes back
// as itself, one character at a time or in a text.
TEST(Codepage, EveryCodeEncodesBackToItself)
{
    QByteArray all;
    for (int code = 0; code < 256; ++code)
        all.append(static_cast<char>(code));
    // Decoding all 256 codes and encoding the result must give the same bytes back, so no two
    // codes may decode to the same character.
    EXPECT_EQ(platform::ToCp1250(platform::FromCp1250(all)), all);
    for (int code = 0; code < 256; ++code)
        EXPECT_EQ(platform::CharToCp1250(platform::CharFromCp1250(static_cast<std::uint8_t>(code))), code) << code;
}

// Only the character without a code becomes '?': the characters after it keep
// their codes.
TEST(Codepage, ACharacterWithoutACodeBecomesOneQuestionMark)
{
    // 'ñ' has no code in the page, while '€' has 0x80. A character outside the first plane counts
    // as one character, so its two UTF-16 units give a single '?', as does a lone high surrogate.
    const std::pair<const char*, QByteArray> cases[] = {
        {"abñcd", "ab?cd"},
        {"ñab", "?ab"},
        {"abñ", "ab?"},
        {"ññřx", "??\xF8x"},
        {"a€ñčñ", "a\x80?\xE8?"},
        {"a\xF0\x9F\x98\x80" "b", "a?b"}, // one character outside the first plane, two UTF-16 units
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(platform::ToCp1250(QString::fromUtf8(text)), expected) << text;
    EXPECT_EQ(platform::ToCp1250(QString(QChar(0xD800)) + QStringLiteral("b")), QByteArray("?b")); // a lone half
    EXPECT_EQ(platform::CharToCp1250(QChar(u'ñ')), '?');
    EXPECT_EQ(platform::CharToCp1250(QChar(u'ř')), 0xF8);
}

TEST(ErrorTextBuffer, ReadingStopsAtTheFirstZeroAfterWordZero)
{
    // Where the text starts depends on word 0. A non-zero word 0 starts it there; a zero word 0
    // starts it at word 1, and a zero there ends it at once, whatever follows. An embedded NUL
    // also ends the text.
    ErrorTextBuffer buffer{};
    buffer[0] = 'E';
    EXPECT_EQ(ErrorBufToText(buffer), QStringLiteral("E"));

    buffer = {};
    buffer[2] = 'x';
    buffer[3] = 'y';
    EXPECT_EQ(ErrorBufToText(buffer), QString()); // words 0 and 1 are 0

    buffer = {};
    buffer[1] = 'a';
    buffer[2] = 'b';
    EXPECT_EQ(ErrorBufToText(buffer), QStringLiteral("ab")); // word 0 empty: text from word 1

    buffer.fill('z'); // no end word at all: 100 characters at most
    EXPECT_EQ(ErrorBufToText(buffer), QString(100, u'z'));

    TextToErrorBuf(QStringLiteral("ab") + QChar(0) + QStringLiteral("cd"), buffer);
    EXPECT_EQ(ErrorBufToText(buffer), QStringLiteral("ab"));
}

// ---------------------------------------------------------------------------
// Function 69: the program and the simulated driver share this codec, so the
// words are spelled here as the line has them.

namespace Function69 = rz::Function69;

TEST(Function69, RequestGoesAsAddressFunctionByteCountAndTheEightBytes)
{
    // The frame is twelve words: the request's first byte as address, then 69, then the byte count
    // 8 as a high and a low word, then the eight bytes. Unwrapping twelve words gives the request
    // back.
    const rz::RequestBytes request = {1, 102, 22, 0, 0x80, 0, 5, 0};
    const Function69::Frame frame = Function69::WrapRequest(request);
    EXPECT_EQ(std::vector<std::int32_t>(frame.begin(), frame.end()),
              (std::vector<std::int32_t>{1, 69, 0, 8, 1, 102, 22, 0, 0x80, 0, 5, 0}));

    rz::RequestBytes back{};
    ASSERT_TRUE(Function69::UnwrapRequest(frame.data(), 12, back));
    EXPECT_EQ(back, request);
}

TEST(Function69, WordsThatAreNoFrameOfEightBytesGiveNoRequest)
{
    // A frame passes only with twelve words, function 69, a count of 0 and 8, and an address word
    // equal to the request's first byte (word 4). Each case breaks exactly one of these, and the
    // request must stay all zero.
    const std::int32_t good[12] = {7, 69, 0, 8, 7, 0, 0x40, 0, 0, 0, 0, 0};
    struct Case {
        int word, value, count;
    };
    const Case cases[] = {
        {-1, 0, 11}, {1, 68, 12}, {2, 1, 12}, {3, 7, 12}, {0, 6, 12}, {4, 6, 12},
    };
    for (const Case& c : cases) {
        std::int32_t frame[12];
        std::copy(std::begin(good), std::end(good), frame);
        if (c.word >= 0)
            frame[c.word] = c.value;
        rz::RequestBytes request{};
        EXPECT_FALSE(Function69::UnwrapRequest(frame, c.count, request)) << c.word << " " << c.count;
        EXPECT_EQ(request, rz::RequestBytes{}) << "left as it was";
    }
}

TEST(Function69, ReplyHeaderCarriesTheCountTheRequestAndTheAnswer)
{
    std::int32_t raw[100] = {};
    // For answer 200 and count 300 = 1 × 256 + 44, the header is address 7, then 69, then the
    // count as 1 and 44. The request's first three bytes go in words 4 to 6 and the answer in word
    // 7, while word 8 is still the zero of raw.
    Function69::WrapReplyHeader({7, 200, 2, 0, 0, 0, 0, 0}, 200, 300, raw);
    EXPECT_EQ(std::vector<std::int32_t>(raw, raw + 9), (std::vector<std::int32_t>{7, 69, 1, 44, 7, 200, 2, 200, 0}));
}

TEST(Function69, ReplyGivesTheAnswerAndAsManyDataWordsAsAnnouncedUpTo92)
{
    struct Case {
        std::int32_t countHigh, countLow;
        int copied;
    };
    // The count is high × 256 + low, cut to 92 and taken as 0 when negative: 1, 44 is 300 and
    // gives 92, while -1, 0 is -256 and gives 0. The answer comes from word 7 and the data from
    // word 8 onwards, so 92 data words end at the hundredth word. Reply words past the count keep
    // their -7.
    const Case cases[] = {{0, 4, 4}, {0, 0, 0}, {0, 92, 92}, {1, 44, 92}, {0, 300, 92}, {-1, 0, 0}};
    for (const Case& c : cases) {
        std::int32_t raw[100];
        for (int i = 0; i < 100; ++i)
            raw[i] = 1000 + i;
        raw[2] = c.countHigh;
        raw[3] = c.countLow;
        raw[7] = 200;
        std::int32_t reply[100];
        std::fill(std::begin(reply), std::end(reply), -7);
        std::int32_t answer = 0;
        EXPECT_EQ(Function69::UnwrapReply(raw, answer, reply), c.copied) << c.countHigh << " " << c.countLow;
        EXPECT_EQ(answer, 200);
        for (int i = 0; i < 100; ++i)
            EXPECT_EQ(reply[i], i < c.copied ? 1008 + i : -7) << i;
    }
}

// A link is ready only with a record, its Connected flag set and a non-zero driver handle; a
// default TData has none of these.
TEST(LinkReady, NeedsRecordConnectedFlagAndHandle)
{
    EXPECT_FALSE(LinkReady(nullptr));
    TData data;
    EXPECT_FALSE(LinkReady(&data));
    data.Connected = true;
    EXPECT_FALSE(LinkReady(&data)); // handle 0
    data.DriverHandle = 5;
    EXPECT_TRUE(LinkReady(&data));
    data.Connected = false;
    EXPECT_FALSE(LinkReady(&data));
}

TEST(IsFourInputModel, FirstSixCharactersExactly)
{
    // Only the first six characters are compared, including case and position. A longer identity
    // starting with "RZ-204" counts, but a shorter one or one with a leading blank does not, and a
    // null record gives false.
    const std::pair<const char*, bool> cases[] = {
        {"RZ-204   v.1.02", true}, {"RZ-2040", true},        {"RZ-204", true}, {"RZ-408   v.1.02", false},
        {"rz-204   v.1.02", false}, {" RZ-204", false},      {"RZ-20", false}, {"", false},
    };
    TData data;
    for (const auto& [identity, four] : cases) {
        data.ModuleIdentity = QString::fromUtf8(identity);
        EXPECT_EQ(IsFourInputModel(&data), four) << identity;
    }
    EXPECT_FALSE(IsFourInputModel(nullptr));
}

} // namespace
