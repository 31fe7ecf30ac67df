#pragma once
// The address and communication settings dialog: the module's bus address,
// speed, parity and protocol, read and written one parameter at a time, each
// written one read back at once. The link itself keeps its address, speed and
// parity until the operator connects again.

#include "windows/SettingsDialog.h"

#include <memory>

namespace Ui {
class TFormNastavAdr;
}

class TFormNastavAdr : public SettingsDialog {
    Q_OBJECT

public:
    explicit TFormNastavAdr(QWidget* owner = nullptr);
    ~TFormNastavAdr() override;

    void PrectiData(::ConfigImage& image) override;
    void ZapisData(::ConfigImage image) override;
    void PrectiOkno(::ConfigImage& image) override;
    void ZapisOkno(::ConfigImage image) override;

    // The protocol list changed: the parity controls follow at once; a bad
    // address text puts every control back.
    void ComboBox2Change();

    static inline const QString AddressErrorText = QStringLiteral(" Adresa modulu musí být v rozsahu 0-255.");
    // A read-back that differs from the parameter written.
    static inline const QString WriteMismatchText = QStringLiteral(" Chyba zápisu dat.");

private:
    std::unique_ptr<Ui::TFormNastavAdr> ui_;
};
