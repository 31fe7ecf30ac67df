#pragma once
// The connection dialog: the only place where the link to a module is opened,
// configured, identified and recorded in TData. Any open link is closed first;
// after a failed attempt no link is open.

#include "core/Dekl.h"
#include "core/MenuWindow.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>

class QLabel;
class QWidget;

namespace Ui {
class TFormPripojeni;
}

// ---------------------------------------------------------------------------
// Lookup routines of the speed list, the reply time-out and the parity list.

// 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200 Bd for 0..8; 9600 otherwise.
std::int32_t SpeedFromIndex(std::uint8_t index);
// The inverse; a speed not in the list gives 4 ("9600 Bd").
std::uint8_t IndexFromSpeed(std::int32_t speed);
// 1000 ms for 600 and 1200 Bd (indexes 0 and 1), 500 ms for every other index.
std::int32_t TimeoutFromSpeedIndex(std::uint32_t index);
// Parity list index 0 "sudá" -> 1, 1 "lichá" -> 2, 2 "žádná" -> 0, any other -> 1.
std::int32_t ParityCode(std::int32_t parityIndex);

// ---------------------------------------------------------------------------

// Its sequence processes no window messages, so no close can come in between.
class TFormPripojeni : public MenuWindow {
    Q_OBJECT

public:
    explicit TFormPripojeni(QWidget* owner = nullptr);
    ~TFormPripojeni() override;

    void FormShow() override;

public slots:
    // The operator chose another interface: its row controls, filled from TData.
    void ComboBox2Change(int index);
    // The connect sequence.
    void Button1Click();
    void Button2Click();

private:
    void ShowRowControls(int interfaceType);
    void CloseOpenLink();
    std::uint8_t TakeBusAddress();
    // Reads the row controls of the type into TData and InitParams; false, with
    // the text in Panel1, when the type or one of its values is refused.
    bool TakeInterfaceParameters(int interfaceType, QByteArray& ipText);
    bool TakeComPort();
    void TakeIsaBase();
    bool TakeLanParameters(QByteArray& ipText);
    // Closes the link just opened after a later step failed.
    void AbandonLink(std::int32_t& handle);
    void ShowText(const QString& text);

    std::unique_ptr<Ui::TFormPripojeni> ui_;
};
