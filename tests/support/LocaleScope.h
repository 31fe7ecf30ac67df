#pragma once
// A default locale for the length of a scope, and the two locales the tests
// run under: one whose decimal separator is the point, one whose is the comma;
// and a text as the default locale shows it.

#include <QLocale>
#include <QString>

class LocaleScope {
public:
    explicit LocaleScope(const QLocale& locale) : previous_(QLocale()) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(previous_); }
    LocaleScope(const LocaleScope&) = delete;
    LocaleScope& operator=(const LocaleScope&) = delete;

private:
    QLocale previous_;
};

inline const QLocale PointLocale{QLocale::English, QLocale::UnitedStates};
inline const QLocale CommaLocale{QLocale::Czech, QLocale::CzechRepublic};

// A text as the default locale shows it: the point becomes its decimal separator.
inline QString Shown(const char* text) { return QString::fromLatin1(text).replace(u'.', QLocale().decimalPoint()); }
