#pragma once
// The calibration sheet: how accurately the module measures its six voltage
// ranges. The calibrator steps through 16 set points a range, every input's
// value in volts is read at each, and a fixed-column text report,
// Kalibracni_list.txt, gives the nominal and measured value, the deviation,
// the error of the value and the error of the range. The run itself belongs
// to the range calibration window (TFormKalibrace); this unit holds the set
// points, the report and the file.

#include <QString>
#include <array>

namespace SheetLayout {
inline constexpr int InputCount = 8;  // read at every point, whatever the model
inline constexpr int RangeCount = 6;  // the voltage ranges 0..5
inline constexpr int PointCount = 16;
inline constexpr int FullScalePoint = 15;
} // namespace SheetLayout

// The set points in volts, most negative first, point 15 the full scale; no
// zero point. Sent to the calibrator and shown in the memo exactly as they
// stand, a leading blank included; every "." is a "." whatever the locale.
inline constexpr std::array<std::array<const char*, SheetLayout::PointCount>, SheetLayout::RangeCount>
    CalibrationPoints{{
        {"-0.035", "-0.030", "-0.025", "-0.020", "-0.015", "-0.010", "-0.005", "-0.001", "0.001", " 0.005",
         " 0.010", " 0.015", " 0.020", " 0.025", " 0.030", " 0.035"},
        {"-0.070", "-0.060", "-0.050", "-0.040", "-0.030", "-0.020", "-0.010", "-0.001", "0.001", " 0.010",
         " 0.020", " 0.030", " 0.040", " 0.050", " 0.060", " 0.070"},
        {"-0.150", "-0.140", "-0.120", "-0.100", "-0.080", "-0.060", "-0.040", "-0.020", " 0.020", " 0.040",
         " 0.060", " 0.080", " 0.100", " 0.120", " 0.140", " 0.150"},
        {"-0.300", "-0.280", "-0.240", "-0.200", "-0.160", "-0.120", "-0.080", "-0.040", " 0.040", " 0.080",
         " 0.120", " 0.160", " 0.200", " 0.240", " 0.280", " 0.300"},
        {"-0.600", "-0.560", "-0.480", "-0.400", "-0.320", "-0.240", "-0.160", "-0.080", " 0.080", " 0.160",
         " 0.240", " 0.320", " 0.400", " 0.480", " 0.560", " 0.600"},
        {"-1.200", "-1.120", "-0.960", "-0.800", "-0.640", "-0.480", "-0.320", "-0.160", " 0.160", " 0.320",
         " 0.480", " 0.640", " 0.800", " 0.960", " 1.120", " 1.200"},
    }};

inline QString CalibrationPointText(int range, int point) { return QString::fromLatin1(CalibrationPoints[range][point]); }

// Volts read from input n at point k of range r: [n][r][k].
using SheetValueTable = std::array<std::array<std::array<double, SheetLayout::PointCount>, SheetLayout::RangeCount>,
                                   SheetLayout::InputCount>;

inline const QString SheetFileName = QStringLiteral("Kalibracni_list.txt");

// "FUNC DC;:VOLT " + the set-point text on the calibrator port; true.
bool CalibratorSetPoint(int Range, int Point);

// One point line: nominal N, measured M, full scale F of the range, in volts.
QString SheetPointLine(double nominal, double measured, double fullScale);

// The whole report for inputs 0..inputCount - 1, every line ended by CR LF;
// numbers with the locale's decimal separator.
QString SheetText(const SheetValueTable& values, int inputCount);

// The report into the file, created or emptied, in Windows-1250. False when it
// cannot be created or written; error then says why. The file is closed either way.
bool WriteSheetFile(const QString& path, const QString& text, QString& error);
