#include "platform/Codepage.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <array>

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
    QStringEncoder encoder("windows-1250", QStringEncoder::Flag::Default);
    if (!encoder.isValid())
        return text.toLatin1();
    QByteArray out;
    out.reserve(text.size());
    // One character at a time, so that a character without a code becomes a
    // single '?' and the rest of the text stays as it was.
    for (QChar c : text) {
        QByteArray one = encoder.encode(QString(c));
        if (encoder.hasError() || one.size() != 1) {
            encoder.resetState();
            out.append('?');
        } else {
            out.append(one);
        }
    }
    return out;
}

QChar CharFromCp1250(std::uint8_t code)
{
    const QString s = FromCp1250(QByteArray(1, static_cast<char>(code)));
    return s.isEmpty() ? QChar(u'?') : s.at(0);
}

std::uint8_t CharToCp1250(QChar character)
{
    const QByteArray b = ToCp1250(QString(character));
    return b.isEmpty() ? std::uint8_t('?') : static_cast<std::uint8_t>(b.at(0));
}

} // namespace platform
