#pragma once
// An ini file with the semantics of the Windows profile functions: sections and
// keys are found without regard to case, the first of duplicate sections or keys
// counts, a write updates one key in place and keeps every other section, key
// and line of the file, a missing key is added at the end of its section and a
// missing section at the end of the file, and the file is created by the first
// write. The text is Windows-1250 with CR LF line ends. Each call reads or
// writes the file itself, as the Windows functions do.

#include <QString>
#include <cstdint>

namespace platform {

class IniFile {
public:
    explicit IniFile(QString path);

    const QString& Path() const { return path_; }

    // The value with surrounding blanks removed, and then without the quotes
    // when it stands in matching double or single quotes; the default when the
    // file, the section or the key is missing.
    QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;
    // A signed 32-bit decimal number, or hexadecimal after "$", "0x" or "0X";
    // the default for a missing key, an empty value or any other text.
    std::int32_t ReadInteger(const QString& section, const QString& key, std::int32_t defaultValue) const;

    // False when the file cannot be written; LastError() then says why.
    bool WriteString(const QString& section, const QString& key, const QString& value);
    // Written in decimal.
    bool WriteInteger(const QString& section, const QString& key, std::int32_t value);

    QString LastError() const { return lastError_; }

private:
    QString path_;
    QString lastError_;
};

} // namespace platform
