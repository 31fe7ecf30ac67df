#pragma once
// Calibration of the module's internal thermometer against a temperature the
// operator enters: two raw readings of the thermometer, a gain, and the
// thermometer's constants written into block 6 and read back. Instructions
// and results go into the memo, link errors into the status bar. A timer
// polls the link every 500 ms.

#include "calibration/CalibrationMath.h"
#include "calibration/CalibrationWindow.h"
#include "core/Nxxx639.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

namespace Ui {
class TFormKalibraceIT;
}

class TFormKalibraceIT : public CalibrationWindow {
    Q_OBJECT
public:
    enum State : std::uint8_t { Idle = 0, AwaitingTemperature = 1 };

    explicit TFormKalibraceIT(QWidget* owner = nullptr);
    ~TFormKalibraceIT() override;

    void Button1Click(); // "Kalibrace"
    void Button2Click(); // "Potvrzení"
    void Button4Click(); // "Zrušit"
    void Button3Click(); // "Cancel"
    void Timer1Timer() override;
    void VypisKalibraceUkoncena();

    std::uint8_t CalibrationState() const { return progress_.CalibrationState; }

    static inline const QString SeparatorLine = QString(66, u'_') + u' ';
    static inline const QString IdlePrompt = QStringLiteral("Pro zahájení kalibrování stiskni tlačítko Kalibrace.");
    static inline const QString TemperaturePrompt = QStringLiteral("Zadej hodnotu teploty a stiskni tlačítko Potvrzení.");
    static inline const QString EntryError = QStringLiteral("Chybně zadaná hodnota teploty.");
    static inline const QString MeasuredValueError =
        QStringLiteral("Chyba naměřených hodnot. Zkontroluj připojení vstupu a proveď znovu kalibraci.");
    static inline const QString VerificationError = QStringLiteral("Chyba zápisu do konfigurační paměti modulu.");
    static inline const QString SuccessLine = QStringLiteral("Interní teploměr zkalibrován.");
    static inline const QString CancelLine =
        QStringLiteral("Kalibrace modulu zrušena ! Je NUTNÉ provést novou kalibraci !!!");
    static inline const QString MeasuringText = QStringLiteral(" Probíhá měření ...");
    static inline const QString WritingText = QStringLiteral(" Probíhá zápis kalibračních konstant.");

private:
    // What carries over from "Kalibrace" to "Potvrzení": the state, and the
    // link the calibration took (the timer takes the bus address again at
    // every tick).
    struct Progress {
        std::uint8_t CalibrationState = Idle;
        std::int32_t LinkHandle = 0;
        std::uint8_t BusAddress = 0;
    };

    void FormCreate();
    // The calibration behind "Potvrzení". Cancelled: its reason is in the
    // memo. Kept for a retry: a failed exchange while writing or verifying,
    // its text in the status bar.
    StepOutcome Calibrate();
    // One raw reading of the thermometer; on failure its text is in the
    // status bar and in the memo.
    std::optional<double> ReadThermometer(std::uint8_t reg);
    bool WriteConstants(const ThermometerConstants& constants);
    // Whether the module holds the constants; nothing when an exchange failed.
    std::optional<bool> VerifyConstants(const ThermometerConstants& constants);
    // One exchange over the link the calibration took; on failure its text is
    // in the status bar, and in failure when given.
    std::optional<ModuleReply> Exchange(const ModuleRequest& request, QString* failure = nullptr);

    std::unique_ptr<Ui::TFormKalibraceIT> ui_;
    Progress progress_;
};
