#include "windows/NastavDIN.h"

#include "ui_NastavDIN.h"
#include "windows/DigitalIoBlock.h"

TFormNastavDIN::TFormNastavDIN(QWidget* owner)
    : SettingsDialog(owner, VerifyCompare::LowByte), ui_(std::make_unique<Ui::TFormNastavDIN>())
{
    ui_->setupUi(this);
    SetupFrame(ui_->Button1, ui_->Button2, ui_->Button3, ui_->Button4, ui_->StatusBar1);
}

TFormNastavDIN::~TFormNastavDIN() = default;

void TFormNastavDIN::PrectiData(::ConfigImage& image)
{
    if (!LinkIsReady())
        return;
    ShowProgress(Phase::Reading, 0);
    DWordBytes d{};
    if (!PrectiDF(DigitalIo::DinNegation, DigitalIoBlock, 1.0, d))
        return;
    image.DinNegation[0] = d[0];
    ShowStatusText(ReadDoneText);
}

void TFormNastavDIN::ZapisData(::ConfigImage image)
{
    if (!LinkIsReady())
        return;
    ShowProgress(Phase::Writing, 0);
    if (!BeginBlock(DigitalIoBlock))
        return;
    // The byte at 0x22 belongs to the output-mode dialog: it goes back as the module holds it.
    DWordBytes d{};
    if (!PrectiDF(DigitalIo::DinNegation, DigitalIoBlock, 1.0, d))
        return;
    const std::uint8_t doutNegation = d[1];
    if (!ZapisDF(DigitalIo::DinNegation, 1.0, image.DinNegation[0], doutNegation))
        return;
    if (!EndBlock(DigitalIoBlock))
        return;
    WaitAfterBlockWrite();
    ShowProgress(Phase::Verifying, 0);
    if (!VerifikaceDF(DigitalIo::DinNegation, DigitalIoBlock, 1.0, image.DinNegation[0], 0))
        return;
    ShowStatusText(WriteDoneText);
}

void TFormNastavDIN::PrectiOkno(::ConfigImage& image)
{
    image.DinNegation[0] = static_cast<std::uint8_t>((ui_->CheckBox1->isChecked() ? 1 : 0)
                                                     | (ui_->CheckBox2->isChecked() ? 2 : 0));
    ShowStatusText(NoErrorText);
}

void TFormNastavDIN::ZapisOkno(::ConfigImage image)
{
    ui_->CheckBox1->setChecked((image.DinNegation[0] & 1) != 0);
    ui_->CheckBox2->setChecked((image.DinNegation[0] & 2) != 0);
}
