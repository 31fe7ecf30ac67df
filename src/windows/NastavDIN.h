/*
 * Declares the dialog's four image hooks over SettingsDialog. The destructor is defined in the
 * source file, where Ui::TFormNastavDIN is complete, because the unique_ptr must be able to delete
 * it there.
 */
#pragma once
// The digital-input settings dialog: negation of DIN0 and DIN1.

#include "windows/SettingsDialog.h"

#include <memory>

namespace Ui {
class TFormNastavDIN;
}

class TFormNastavDIN : public SettingsDialog {
    Q_OBJECT

public:
    explicit TFormNastavDIN(QWidget* owner = nullptr);
    ~TFormNastavDIN() override;

    void PrectiData(::ConfigImage& image) override;
    void ZapisData(::ConfigImage image) override;
    void PrectiOkno(::ConfigImage& image) override;
    void ZapisOkno(::ConfigImage image) override;

private:
    std::unique_ptr<Ui::TFormNastavDIN> ui_;
};
