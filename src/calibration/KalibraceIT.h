#pragma once
// Calibration of the module's internal thermometer against a temperature the
// operator enters: two raw readings of the thermometer, a gain, and the
// thermometer's constants written into block 6 and read back. Instructions
// and results go into the memo, link errors into the status bar. A timer
// polls the link every 500 ms.

#include "calibration/CalibrationWindow.h"
#include "core/Nxxx639.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

namespace Ui {
class TFormKalibraceIT;
}

// Block 6: the first 12 bytes, little-endian.
namespace ThermometerLayout = rz::ThermometerLayout;

struct ThermometerConstants {
    std::int32_t Offset = 0;
    std::int32_t GainNumerator = 0;
    std::int32_t GainDenominator = 0;
};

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

    std::uint8_t CalibrationState() const { return CalibrationState_; }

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
    void FormCreate();
    void Calibrate();
    bool ReadThermometer(std::uint8_t reg, double& reading);
    bool WriteConstants();
    bool VerifyConstants(bool& equal);
    bool Exchange(const ModuleRequest& request, ModuleReply& reply);

    std::unique_ptr<Ui::TFormKalibraceIT> ui;

    std::uint8_t CalibrationState_ = Idle;
    std::int32_t LinkHandle = 0;
    std::uint8_t BusAddress = 0;
    double EnteredTemperature = 0.0;
    double ReadingA = 0.0;
    double ReadingB = 0.0;
    double Gain = 0.0;
    ThermometerConstants Constants;

    QString lastFailureText_; // the driver's text of the last failed exchange
};
