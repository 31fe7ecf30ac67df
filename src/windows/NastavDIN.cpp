/*
 * Moves the input-negation byte between the module's digital I/O block, the image and two check
 * boxes, bits 0 and 1 standing for DIN0 and DIN1. A write's read-back compares only the low byte,
 * and the word written pairs this byte with the high byte kept as read.
 */
#include "windows/NastavDIN.h"

#include "ui_NastavDIN.h"
#include "windows/DigitalIoBlock.h"

TFormNastavDIN::TFormNastavDIN(QWidget* owner)
    : SettingsDialog(owner, {VerifyCompare::LowByte, StepMessages::BeforeEach}), ui_(std::make_unique<Ui::TFormNastavDIN>())
{
    ui_->setupUi(this);
    SetupFrame(ui_->Button1, ui_->Button2, ui_->Button3, ui_->Button4, ui_->StatusBar1);
}

TFormNastavDIN::~TFormNastavDIN() = default;

void TFormNastavDIN::PrectiData(::ConfigImage& image)
{
    ReadProcedure(DigitalIoBlock, {
        {DigitalIo::DinNegation, Share(1, 1), [&image](const DWordBytes& d) { image.DinNegation[0] = d[0]; }},
    });
}

void TFormNastavDIN::ZapisData(::ConfigImage image)
{
    // The byte at 0x22 belongs to the output-mode dialog: it goes back as the module holds it.
    std::uint8_t doutNegation = 0;
    // Words is a callable, so the step is built only when it is called, with whatever the
    // keep-read has stored in doutNegation by then.
    WriteProcedure({
        .Block = DigitalIoBlock,
        .KeepReads = {{DigitalIo::DinNegation, Share(1, 1), [&](const DWordBytes& d) { doutNegation = d[1]; }}},
        .Words = [&] {
            return std::vector<WordStep>{
                {DigitalIo::DinNegation, image.DinNegation[0], doutNegation, Share(1, 1)},
            };
        },
    });
}

void TFormNastavDIN::PrectiOkno(::ConfigImage& image)
{
    // Every other bit is cleared: with both boxes checked the byte is 3, with only the second
    // checked it is 2.
    image.DinNegation[0] = static_cast<std::uint8_t>((ui_->CheckBox1->isChecked() ? 1 : 0)
                                                     | (ui_->CheckBox2->isChecked() ? 2 : 0));
    ShowStatusText(NoErrorText);
}

void TFormNastavDIN::ZapisOkno(::ConfigImage image)
{
    ui_->CheckBox1->setChecked((image.DinNegation[0] & 1) != 0);
    ui_->CheckBox2->setChecked((image.DinNegation[0] & 2) != 0);
}
