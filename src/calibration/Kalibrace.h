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
#include "calibration/CalibrationWrites.h"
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

    std::uint8_t CalibrationState() const { return progress_.CalibrationState; }
    std::uint8_t CalibratedRange() const { return progress_.CalibratedRange; }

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
    // What carries over from one press of a button to the next: the state;
    // the link, the input and the range a procedure took when it started (the
    // timer takes the bus address again at every tick); and the zero reading,
    // which the gain step needs: a failed write repeats the gain step alone,
    // with the same zero reading.
    struct Progress {
        std::uint8_t CalibrationState = Idle;
        std::uint8_t CalibratedInput = 0;
        std::uint8_t CalibratedRange = 0;
        std::int32_t LinkHandle = 0;
        std::uint8_t BusAddress = 0;
        std::int32_t ZeroReading = 0;
    };

    void FormCreate();

    // "Kalibrace" and the preparation of the two calibrator runs.
    void StartManualProcedure();
    void PrepareCalibratorRun(State runState, const QString& header);

    // The step of each state behind "Potvrzení". A step that is cancelled has
    // written its reason into the memo; one kept for a retry has shown its
    // result text.
    StepOutcome ZeroStep();
    StepOutcome GainStep();
    StepOutcome ResistanceProcedure();
    StepOutcome AutomaticRun();
    StepOutcome CalibrationSheetRun();
    // What follows a step of the state that is done.
    void StepDone(State step);

    // The start of each range of the automatic run and of the sheet: the
    // range recorded, its memo line and its set-up; false when the set-up
    // failed (its text shown).
    bool BeginRunRange(std::uint8_t r);
    bool WriteSheet();

    // The entered value in Edit2; nothing after writing the entry error.
    std::optional<double> ReadEntry(bool resistance);
    // The constants of the calibrated range; its result text shown on failure.
    bool WriteRangeConstants(std::uint8_t input, const CalibrationConstants& constants);

    void FilterSettleWait();
    // One reading of a service register of an input; on failure its text is
    // in the status bar and in the memo.
    std::optional<ModuleReply> ReadService(std::uint8_t reg);
    std::optional<std::int32_t> ReadRawCount(std::uint8_t input);
    std::optional<double> ReadMeasuredValue(std::uint8_t input);
    std::optional<double> ReadVolts(std::uint8_t input);

    void MemoClosing(const QString& line); // the closing lines of a success, then Idle
    void Link(); // LinkHandle and BusAddress from TData

    std::unique_ptr<Ui::TFormKalibrace> ui_;
    Progress progress_;
    // Kept until the window closes: a sheet that resumes after a failed range
    // set-up writes the earlier ranges from the first pass.
    SheetValueTable SheetValues{};
    QString TimerErrorText;
};
