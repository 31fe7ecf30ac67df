#include "platform/Codepage.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <utility>

namespace platform {

namespace {

// Windows-1250 is a single-byte code page: the character of each code, taken
// once from the system's decoder. A live window turns a driver text into a
// string after every exchange, and building a decoder each time cost more
// than the rest of its tick.
const std::array<QChar, 256>& DecodeTable()
{
    static const std::array<QChar, 256> table = [] {
        std::array<QChar, 256> t{};
        QStringDecoder decoder("windows-1250");
        for (int code = 0; code < 256; ++code) {
            const QByteArray one(1, static_cast<char>(code));
            const QString s = decoder.isValid() ? QString(decoder.decode(one)) : QString::fromLatin1(one);
            decoder.resetState();
            t[static_cast<std::size_t>(code)] = s.isEmpty() ? QChar(QChar::ReplacementCharacter) : s.at(0);
        }
        return t;
    }();
    return table;
}

// The same data the other way round: each character of the code page with its
// code, sorted by character. Encoding through the table keeps no state, so a
// character without a code affects nothing after it.
using EncodeEntry = std::pair<char16_t, std::uint8_t>;

const std::array<EncodeEntry, 256>& EncodeTable()
{
    static const std::array<EncodeEntry, 256> table = [] {
        const std::array<QChar, 256>& decode = DecodeTable();
        std::array<EncodeEntry, 256> t{};
        for (std::size_t code = 0; code < decode.size(); ++code)
            t[code] = {decode[code].unicode(), static_cast<std::uint8_t>(code)};
        // Sorted by character; of two codes for one character the lower stays first.
        std::stable_sort(t.begin(), t.end(), [](const EncodeEntry& a, const EncodeEntry& b) { return a.first < b.first; });
        return t;
    }();
    return table;
}

constexpr char NoCode = '?';

// The code of one character; NoCode when it has none. The replacement
// character stands for a code the decoder could not read and has no code.
char Encode(QChar character)
{
    const char16_t u = character.unicode();
    if (u == QChar::ReplacementCharacter)
        return NoCode;
    const std::array<EncodeEntry, 256>& table = EncodeTable();
    const auto it = std::lower_bound(table.begin(), table.end(), u,
                                     [](const EncodeEntry& entry, char16_t c) { return entry.first < c; });
    return it != table.end() && it->first == u ? static_cast<char>(it->second) : NoCode;
}

} // namespace

QString FromCp1250(const QByteArray& bytes)
{
    const std::array<QChar, 256>& table = DecodeTable();
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        text[i] = table[static_cast<std::uint8_t>(bytes.at(i))];
    return text;
}

QByteArray ToCp1250(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A character outside the first plane is two units and one '?'.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        out.append(Encode(c));
    }
    return out;
}

QChar CharFromCp1250(std::uint8_t code)
{
    return DecodeTable()[code];
}

std::uint8_t CharToCp1250(QChar character)
{
    return static_cast<std::uint8_t>(Encode(character));
}

} // namespace platform
