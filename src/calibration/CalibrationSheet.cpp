/*
 * Builds the calibration report and sends the set points. SheetText stacks a title, the three
 * header lines and then, for each input and range, a range title and one SheetPointLine per point.
 * Each nominal is read from the set-point text, and the full scale comes from point 15.
 * SheetPointLine assembles five columns from sign, blank and fixed-decimal pieces. WriteSheetFile
 * encodes the text in Windows-1250 and reports a failure of open, write, flush or close.
 */
#include "calibration/CalibrationSheet.h"

#include "calibration/KalibratorM141.h"
#include "platform/Codepage.h"
#include "platform/Format.h"
#include "platform/Numbers.h"

#include <QFile>
#include <QStringList>

#include <cmath>

namespace {

// The report's numbers are cut to 12 significant digits before they are
// rounded to their decimals.
constexpr int SheetPrecision = 12;
constexpr int VoltDecimals = 7;
constexpr int PercentDecimals = 4;

const QString ColumnGap = QStringLiteral("     ");
const QString LineEnd = QStringLiteral("\r\n");

const QString HeaderLines[] = {
    QStringLiteral("    Jmenovitá        Naměřená       Naměřená       Chyba       Chyba"),
    QStringLiteral("     hodnota          hodnota       odchylka     hodnoty     rozsahu"),
    QStringLiteral("       [V]              [V]            [V]         [%]         [%]"),
};

// Fixed notation with a minus for every negative value, also one that shows
// as zero, so that the columns keep their width.
QString Fixed(double x, int decimals)
{
    const QString digits = platform::FormatFixed(std::fabs(x), decimals, SheetPrecision);
    // The sign comes from x itself, so a small negative value that rounds to zero still keeps its
    // "-".
    return x < 0 ? QStringLiteral("-") + digits : digits;
}

// The blanks that right-align a value column for values below 10.
QString Lead(double x)
{
    QString blanks;
    // A non-negative value gets one blank in place of a minus, and a value below 10 in size one
    // more in place of a tens digit: 0.035 gets two blanks, -0.035 one, 12.5 one.
    if (x >= 0)
        blanks += u' ';
    if (std::fabs(x) < 10)
        blanks += u' ';
    return blanks;
}

// Zero and positive values get "+"; negative ones get "-" from Fixed, so either way the sign takes
// one character.
QString Plus(double x) { return x >= 0 ? QStringLiteral("+") : QString(); }

// A set-point text as a number: "." and "," anywhere count as the decimal
// separator. The table texts are all numbers.
double PointValue(int range, int point)
{
    // A text that does not parse counts as 0.0.
    return platform::ParseReal(CalibrationPointText(range, point), platform::DecimalSeparators::Everywhere).value_or(0.0);
}

} // namespace

bool CalibratorSetPoint(int Range, int Point)
{
    CalibratorSend(CalibratorPort, M141::DcVoltage(CalibrationPointText(Range, Point)));
    return true;
}

QString SheetPointLine(double nominal, double measured, double fullScale)
{
    const double deviation = measured - nominal;
    // With nominal -0.035 and measured -0.0351, the deviation is -0.0001, the value error +0.2857
    // % and the range error, over full scale 0.035, -0.2857 %.
    const double valueError = deviation / nominal * 100.0;
    const double rangeError = deviation / fullScale * 100.0;
    return QStringLiteral("  ") + Lead(nominal) + Fixed(nominal, VoltDecimals) + ColumnGap + Lead(measured)
           + Fixed(measured, VoltDecimals) + ColumnGap + Plus(deviation) + Fixed(deviation, VoltDecimals) + ColumnGap
           + Plus(valueError) + Fixed(valueError, PercentDecimals) + ColumnGap + Plus(rangeError)
           + Fixed(rangeError, PercentDecimals);
}

QString SheetText(const SheetValueTable& values, int inputCount)
{
    QStringList lines{QStringLiteral("RZ-204/408"), QString(), QString()};
    for (const QString& header : HeaderLines)
        lines << header;
    lines << QString();
    // Capping at InputCount keeps the index within values; an inputCount of 0 or below gives only
    // the title and the header.
    for (int n = 0; n < inputCount && n < SheetLayout::InputCount; ++n) {
        lines << QString() << QString() << QStringLiteral("Vstup AIN") + QString::number(n);
        for (int r = 0; r < SheetLayout::RangeCount; ++r) {
            lines << QString()
                  << QStringLiteral("Rozsah ") + CalibrationPointText(r, SheetLayout::FullScalePoint)
                         + QStringLiteral(" V");
            const double fullScale = PointValue(r, SheetLayout::FullScalePoint);
            for (int k = 0; k < SheetLayout::PointCount; ++k)
                lines << SheetPointLine(PointValue(r, k), values[n][r][k], fullScale);
        }
    }
    // Appending LineEnd after the join ends the last line with CR LF too.
    return lines.join(LineEnd) + LineEnd;
}

bool WriteSheetFile(const QString& path, const QString& text, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        error = file.errorString();
        return false;
    }
    const QByteArray bytes = platform::ToCp1250(text);
    // A short write counts as a failure, and so does a failed flush.
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    if (!written)
        error = file.errorString();
    file.close();
    // Close can still fail after a good flush. Its error is taken only when the write succeeded,
    // so an earlier message is not overwritten.
    if (written && file.error() != QFileDevice::NoError) {
        error = file.errorString();
        return false;
    }
    return written;
}
