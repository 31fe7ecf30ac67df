#include "platform/IniFile.h"

#include "platform/Codepage.h"
#include "platform/Numbers.h"

#include <QFile>
#include <QSaveFile>

#include <limits>
#include <optional>
#include <vector>

namespace platform {
namespace {

// One line of the file: its bytes as they stand (without the line end), so that
// a write gives back every line it does not change byte for byte, and its text.
struct Line {
    QByteArray raw;
    QString text;
};

struct Lines {
    std::vector<Line> lines;
    bool readable = true; // false: the file exists but could not be read
    QString error;
};

Lines readLines(const QString& path)
{
    Lines result;
    QFile file(path);
    if (!file.exists())
        return result;
    if (!file.open(QIODevice::ReadOnly)) {
        result.readable = false;
        result.error = file.errorString();
        return result;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        result.readable = false;
        result.error = file.errorString();
        return result;
    }
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        QByteArray raw = bytes.mid(start, end - start);
        if (raw.endsWith('\r'))
            raw.chop(1);
        result.lines.push_back({raw, FromCp1250(raw)});
        start = end + 1;
    }
    return result;
}

// The section name of a "[name]" line; nothing for any other line.
std::optional<QString> sectionOf(const Line& line)
{
    const QString t = line.text.trimmed();
    if (!t.startsWith(u'['))
        return std::nullopt;
    const qsizetype close = t.indexOf(u']');
    return (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
}

// The key of a "key=value" line; nothing for a line without "=" or a comment.
std::optional<QString> keyOf(const Line& line)
{
    const qsizetype eq = line.text.indexOf(u'=');
    if (eq < 0 || line.text.trimmed().startsWith(u';'))
        return std::nullopt;
    return line.text.left(eq).trimmed();
}

bool same(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Where a section's lines are: the header index and one past its last line.
struct SectionSpan {
    std::size_t header;
    std::size_t end;
};

std::optional<SectionSpan> findSection(const std::vector<Line>& lines, const QString& section)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto name = sectionOf(lines[i]);
        if (!name || !same(*name, section))
            continue;
        std::size_t end = i + 1;
        while (end < lines.size() && !sectionOf(lines[end]))
            ++end;
        return SectionSpan{i, end};
    }
    return std::nullopt;
}

std::optional<std::size_t> findKey(const std::vector<Line>& lines, const SectionSpan& span, const QString& key)
{
    for (std::size_t i = span.header + 1; i < span.end; ++i) {
        const auto name = keyOf(lines[i]);
        if (name && same(*name, key))
            return i;
    }
    return std::nullopt;
}

// A line break inside a key or value would split the line and corrupt the file.
QString oneLine(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text.at(i) == u'\r' || text.at(i) == u'\n')
            return text.left(i);
    return text;
}

Line makeLine(const QString& text) { return {ToCp1250(text), text}; }

// A value in matching double or single quotes is read without them, as the
// Windows profile functions read it; what stands inside is kept as it is.
QString unquoted(const QString& value)
{
    if (value.size() >= 2 && value.front() == value.back() && (value.front() == u'"' || value.front() == u'\''))
        return value.mid(1, value.size() - 2);
    return value;
}

} // namespace

IniFile::IniFile(QString path) : path_(std::move(path)) {}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const Lines file = readLines(path_);
    const auto span = findSection(file.lines, section);
    if (!span)
        return defaultValue;
    const auto at = findKey(file.lines, *span, key);
    if (!at)
        return defaultValue;
    const QString& text = file.lines[*at].text;
    return unquoted(text.mid(text.indexOf(u'=') + 1).trimmed());
}

std::int32_t IniFile::ReadInteger(const QString& section, const QString& key, std::int32_t defaultValue) const
{
    const QString text = ReadString(section, key, QString());
    return ParseInt32(text).value_or(defaultValue);
}

bool IniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    lastError_.clear();
    Lines file = readLines(path_);
    if (!file.readable) {
        // Writing now would replace a file we could not read with one key.
        lastError_ = file.error;
        return false;
    }
    auto& lines = file.lines;
    const QString entry = oneLine(key) + u'=' + oneLine(value);
    const auto span = findSection(lines, section);
    if (!span) {
        if (!lines.empty() && !lines.back().text.trimmed().isEmpty())
            lines.push_back(makeLine(QString()));
        lines.push_back(makeLine(u'[' + oneLine(section) + u']'));
        lines.push_back(makeLine(entry));
    } else if (const auto at = findKey(lines, *span, key)) {
        lines[*at] = makeLine(entry);
    } else {
        // After the section's last non-blank line, so that a blank line that
        // parts it from the next section stays where it is.
        std::size_t insertAt = span->end;
        while (insertAt > span->header + 1 && lines[insertAt - 1].text.trimmed().isEmpty())
            --insertAt;
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), makeLine(entry));
    }

    QByteArray bytes;
    for (const Line& line : lines)
        bytes += line.raw + "\r\n";

    QSaveFile out(path_);
    // A file in a folder we may not create files in is still written in place.
    out.setDirectWriteFallback(true);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        lastError_ = out.errorString();
        return false;
    }
    return true;
}

bool IniFile::WriteInteger(const QString& section, const QString& key, std::int32_t value)
{
    return WriteString(section, key, QString::number(value));
}

} // namespace platform
