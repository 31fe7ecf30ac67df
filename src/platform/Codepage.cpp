#include "platform/Codepage.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace platform {

QString FromCp1250(const QByteArray& bytes)
{
    QStringDecoder decoder("windows-1250");
    if (!decoder.isValid())
        return QString::fromLatin1(bytes);
    return decoder.decode(bytes);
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
