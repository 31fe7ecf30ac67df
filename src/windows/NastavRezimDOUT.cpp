#include "windows/NastavRezimDOUT.h"

#include "platform/Clock.h"
#include "ui_NastavRezimDOUT.h"
#include "windows/DigitalIoBlock.h"

TFormNastavRezimDOUT::TFormNastavRezimDOUT(QWidget* owner)
    : SettingsDialog(owner, VerifyCompare::LowByte),
      ui_(std::make_unique<Ui::TFormNastavRezimDOUT>())
{
    ui_->setupUi(this);
    SetupFrame(ui_->Button1, ui_->Button2, ui_->Button3, ui_->Button4, ui_->StatusBar1);
    modes_ = {ui_->ComboBox1, ui_->ComboBox2, ui_->ComboBox3, ui_->ComboBox4};
    negations_ = {ui_->CheckBox1, ui_->CheckBox2, ui_->CheckBox3, ui_->CheckBox4};
}

TFormNastavRezimDOUT::~TFormNastavRezimDOUT() = default;

void TFormNastavRezimDOUT::PrectiData(::ConfigImage& image)
{
    if (!LinkIsReady())
        return;
    ShowProgress(Phase::Reading, 0);
    DWordBytes d{};
    if (!PrectiDF(DigitalIo::Modes01, DigitalIoBlock, 1.0 / 2, d))
        return;
    image.DoutModes = d;
    if (!PrectiDF(DigitalIo::DoutNegation, DigitalIoBlock, 2.0 / 2, d))
        return;
    image.DoutNegation[0] = d[0];
    ShowStatusText(ReadDoneText);
}

void TFormNastavRezimDOUT::ZapisData(::ConfigImage image)
{
    if (!LinkIsReady())
        return;
    const auto& m = image.DoutModes;
    const std::uint8_t negation = image.DoutNegation[0];
    ShowProgress(Phase::Writing, 0);
    if (!BeginBlock(DigitalIoBlock))
        return;
    // The byte at 0x23 belongs to no dialog: it goes back as the module holds it.
    DWordBytes d{};
    if (!PrectiDF(DigitalIo::DoutNegation, DigitalIoBlock, 1.0 / 3, d))
        return;
    const std::uint8_t neighbour = d[1];
    platform::ProcessMessages();
    if (!ZapisDF(DigitalIo::Modes01, 1.0 / 3, m[0], m[1]))
        return;
    platform::ProcessMessages();
    if (!ZapisDF(DigitalIo::Modes23, 2.0 / 3, m[2], m[3]))
        return;
    platform::ProcessMessages();
    if (!ZapisDF(DigitalIo::DoutNegation, 3.0 / 3, negation, neighbour))
        return;
    platform::ProcessMessages();
    if (!EndBlock(DigitalIoBlock))
        return;
    platform::ProcessMessages();
    WaitAfterBlockWrite();
    ShowProgress(Phase::Verifying, 0);
    // Only the byte at each address is compared: DOUT1, DOUT3 and 0x23 are not.
    if (!VerifikaceDF(DigitalIo::Modes01, DigitalIoBlock, 1.0 / 3, m[0], m[1]))
        return;
    platform::ProcessMessages();
    if (!VerifikaceDF(DigitalIo::Modes23, DigitalIoBlock, 2.0 / 3, m[2], m[3]))
        return;
    platform::ProcessMessages();
    if (!VerifikaceDF(DigitalIo::DoutNegation, DigitalIoBlock, 3.0 / 3, negation, neighbour))
        return;
    platform::ProcessMessages();
    ShowStatusText(WriteDoneText);
}

void TFormNastavRezimDOUT::PrectiOkno(::ConfigImage& image)
{
    std::uint8_t negation = 0;
    for (std::size_t n = 0; n < modes_.size(); ++n) {
        const int index = modes_[n]->currentIndex();
        if (index >= 0)
            image.DoutModes[n] = static_cast<std::uint8_t>(index);
        if (negations_[n]->isChecked())
            negation |= static_cast<std::uint8_t>(1u << n);
    }
    image.DoutNegation[0] = negation;
    ShowStatusText(NoErrorText);
}

void TFormNastavRezimDOUT::ZapisOkno(::ConfigImage image)
{
    for (std::size_t n = 0; n < modes_.size(); ++n) {
        const int mode = image.DoutModes[n];
        modes_[n]->setCurrentIndex(mode < modes_[n]->count() ? mode : -1);
        negations_[n]->setChecked((image.DoutNegation[0] >> n) & 1);
    }
}
