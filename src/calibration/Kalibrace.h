#pragma once
// Calibration of the module's twelve basic analog ranges: the six voltage
// ranges by hand (short the input, then apply a known voltage) or all six
// automatically with the M-141 calibrator as the source, the six resistance
// ranges by hand against a reference resistor; and the calibration sheet of
// the voltage ranges with the calibrator. For the range under calibration
// every input is set to that range, the readings give the constants of the
// range, and they are written into the input's calibration block and read
// back. Instructions and results go into the memo; a live value of the
// calibrated input is shown every second.

#include "calibration/CalibrationSheet.h"
#include "calibration/CalibrationWindow.h"
#include "core/Nxxx639.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

namespace Ui {
class TFormKalibrace;
}

// The caption of a range code in the memo headers: " (+/- 35mV) " .. " (4 kohm) ",
// " (???)   " for any other code.
QString RangeCaption(std::uint8_t Code);

class TFormKalibrace : public CalibrationWindow {
    Q_OBJECT
public:
    enum State : std::uint8_t {
        Idle = 0,
        VoltageZero = 1,
        VoltageGain = 2,
        Resistance = 11,
        AutoRun = 100,
        SheetRun = 200,
    };

    explicit TFormKalibrace(QWidget* owner = nullptr);
    // Closes the calibrator port: it is closed whenever the window goes.
    ~TFormKalibrace() override;

    void Button1Click(); // "Kalibrace"
    void Button2Click(); // "Potvrzení"
    void Button4Click(); // "Zrušit"
    void Button5Click(); // "Autokalibrace U"
    void Button6Click(); // "Kalibrační list"
    void Button3Click(); // "Cancel"
    void Timer1Timer() override;
    void VypisKalibraceUkoncena();

    // The calibration writes over this window's TData.
    std::uint8_t NastavRozsah(std::uint8_t Range, std::uint8_t Connection, std::uint8_t Averaging);
    std::uint8_t ZapisKonstanty(std::uint8_t Input, std::uint8_t Range, std::int32_t Offset,
                                std::uint32_t GainNumerator, std::int32_t GainDenominator, std::uint8_t DecimalsCode);

    std::uint8_t CalibrationState() const { return CalibrationState_; }
    std::uint8_t CalibratedRange() const { return CalibratedRange_; }

    static inline const QString IdlePrompt = QStringLiteral("Vyber kalibrovaný rozsah, stiskni tlačítko Kalibrace.");
    static inline const QString SeparatorLine = QString(48, u'_') + u' ';
    static inline const QString SuccessLine = QStringLiteral("Zkalibrováno.");
    static inline const QString CancelLine = QStringLiteral("Kalibrace zrušena !");
    static inline const QString SheetDoneLine = QStringLiteral("Kalibrační list dokončen.");
    static inline const QString EntryError = QStringLiteral("Chyba zadané hodnoty.");
    static inline const QString MeasuredValueError =
        QStringLiteral("Chyba naměřených hodnot. Zkontroluj připojení vstupu a proveď znovu kalibraci.");
    static inline const QString ShortInputPrompt = QStringLiteral("Zkratuj vstup AIN0 a stiskni tlačítko Potvrzení.");
    static inline const QString VoltagePrompt =
        QStringLiteral("Připoj na vstup AIN0 napětí 80-100% rozsahu, zadej hodnotu napětí a stiskni tlačítko Potvrzení.");
    static inline const QString ResistorPrompt = QStringLiteral(
        "Připoj na vstup AIN0 kalibrační odpor 80-100% rozsahu, zadej jeho přesnou hodnotu a stiskni tlačítko Potvrzení.");
    static inline const QString FixturePrompt =
        QStringLiteral("Připoj modul přes přípravek ke kalibrátoru a stiskni tlačítko Potvrzení.");
    static inline const QString RangeHeader = SeparatorLine + QStringLiteral("Kalibrace rozsahu ");
    static inline const QString AutoRunHeader = SeparatorLine + QStringLiteral("Automatická kalibrace");
    static inline const QString SheetHeader = SeparatorLine + QStringLiteral("Kalibrační list");
    static inline const QString SettleText = QStringLiteral(" Čekání na ustálení filtru - ");
    static inline const QString WritingText = QStringLiteral(" Probíhá zápis kalibračních konstant.");
    static inline const QString CalibratorPortName = QStringLiteral("COM1");

protected:
    // Closing the port under a running procedure would silence the calibrator
    // for the rest of it: the port closes with the window.
    void WindowClosing() override;

private:
    void FormCreate();

    // The procedures behind "Kalibrace", "Potvrzení" and the two hidden buttons.
    void StartManualProcedure();
    void ZeroStep();
    void GainStep();
    void ResistanceProcedure();
    void PrepareCalibratorRun(State runState, const QString& header);
    // The start of each range of the automatic run and of the sheet: the
    // range recorded, its memo line and its set-up; false when the set-up
    // failed (its text shown; the state and the range stay for "Potvrzení").
    bool BeginRunRange(std::uint8_t r);
    void AutomaticRun();
    void CalibrationSheetRun();
    bool WriteSheet();

    // Fills Offset, DecimalsCode, Gain, GainNumerator and GainDenominator from
    // the two raw counts and U in mV; false for readings that give no valid
    // constants.
    bool VoltageConstants(double U);
    // The entered value in Edit2; nothing after writing the entry error.
    std::optional<double> EnteredValueOrCancel(bool resistance);
    // Writes the constants of CalibratedRange_; shows its result text on failure.
    bool WriteRangeConstants(std::uint8_t input);

    void FilterSettleWait();
    // One reading of a service register of the calibrated input; on failure
    // the reading failure has been written and the procedure is cancelled.
    bool ReadService(std::uint8_t reg, ModuleReply& reply);
    bool ReadRawCount(std::uint8_t input, std::int32_t& count);
    bool ReadMeasuredValue(std::uint8_t input, double& value);
    bool ReadVolts(std::uint8_t input, double& volts);

    void MemoClosing(const QString& line); // the closing lines of a success, then Idle
    void Link(); // LinkHandle and BusAddress from TData

    std::unique_ptr<Ui::TFormKalibrace> ui;

    std::uint8_t CalibrationState_ = Idle;
    std::uint8_t CalibratedInput = 0;
    std::uint8_t CalibratedRange_ = 0;
    std::int32_t LinkHandle = 0;
    std::uint8_t BusAddress = 0;
    double EnteredValue = 0.0;
    double Gain = 0.0;
    std::int32_t ZeroReading = 0;
    std::int32_t GainReading = 0;
    std::int32_t Offset = 0;
    std::uint32_t GainNumerator = 0;
    std::int32_t GainDenominator = 0;
    std::uint8_t DecimalsCode = 0;
    SheetValueTable SheetValues{};
    QString TimerErrorText;
};
