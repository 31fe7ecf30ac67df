#include "windows/NastavDOUT.h"

#include "platform/Clock.h"
#include "ui_NastavDOUT.h"
#include "windows/DigitalIoBlock.h"
#include "windows/ParseRoutines.h"

#include <QSignalBlocker>

TFormNastavDOUT::TFormNastavDOUT(QWidget* owner)
    : SettingsDialog(owner, VerifyCompare::LowByte), ui_(std::make_unique<Ui::TFormNastavDOUT>())
{
    ui_->setupUi(this);
    SetupFrame(ui_->Button1, ui_->Button2, ui_->Button3, ui_->Button4, ui_->StatusBar1);
    initialStates_ = {ui_->CheckBox1, ui_->CheckBox2, ui_->CheckBox3, ui_->CheckBox4};
    connect(ui_->CheckBox5, &QCheckBox::toggled, this, &TFormNastavDOUT::CheckBox5Click);
}

TFormNastavDOUT::~TFormNastavDOUT() = default;

void TFormNastavDOUT::PrectiData(::ConfigImage& image)
{
    if (!LinkIsReady())
        return;
    ShowProgress(Phase::Reading, 0);
    DWordBytes d{};
    if (!PrectiDF(DigitalIo::InitialState, DigitalIoBlock, 1.0 / 2, d))
        return;
    image.DoutInitialState[0] = d[0];
    if (!PrectiDF(DigitalIo::ValidityTime, DigitalIoBlock, 2.0 / 2, d))
        return;
    image.DoutValidityTime = d[0];
    ShowStatusText(ReadDoneText);
}

void TFormNastavDOUT::ZapisData(::ConfigImage image)
{
    if (!LinkIsReady())
        return;
    const std::uint8_t initialState = image.DoutInitialState[0];
    const auto validityTime = static_cast<std::uint8_t>(image.DoutValidityTime & 0xFF);
    ShowProgress(Phase::Writing, 0);
    if (!BeginBlock(DigitalIoBlock))
        return;
    // The byte at 0x21 belongs to the digital-input dialog and the one at 0x35
    // to no dialog: both go back as the module holds them.
    DWordBytes d{};
    if (!PrectiDF(DigitalIo::InitialState, DigitalIoBlock, 1.0 / 2, d))
        return;
    const std::uint8_t dinNegation = d[1];
    platform::ProcessMessages();
    if (!PrectiDF(DigitalIo::ValidityTime, DigitalIoBlock, 2.0 / 2, d))
        return;
    const std::uint8_t neighbour = d[1];
    platform::ProcessMessages();
    if (!ZapisDF(DigitalIo::InitialState, 1.0 / 2, initialState, dinNegation))
        return;
    platform::ProcessMessages();
    if (!ZapisDF(DigitalIo::ValidityTime, 2.0 / 2, validityTime, neighbour))
        return;
    platform::ProcessMessages();
    if (!EndBlock(DigitalIoBlock))
        return;
    platform::ProcessMessages();
    WaitAfterBlockWrite();
    ShowProgress(Phase::Verifying, 0);
    if (!VerifikaceDF(DigitalIo::InitialState, DigitalIoBlock, 1.0 / 2, initialState, dinNegation))
        return;
    platform::ProcessMessages();
    if (!VerifikaceDF(DigitalIo::ValidityTime, DigitalIoBlock, 2.0 / 2, validityTime, neighbour))
        return;
    platform::ProcessMessages();
    ShowStatusText(WriteDoneText);
}

void TFormNastavDOUT::PrectiOkno(::ConfigImage& image)
{
    const bool enabled = ui_->CheckBox5->isChecked();
    std::uint8_t seconds = 0;
    if (enabled && !ParseByteInRange(ui_->Edit1->text(), 1, 255, seconds)) {
        ShowStatusText(ValidityTimeErrorText);
        return;
    }
    std::uint8_t states = 0;
    for (std::size_t n = 0; n < initialStates_.size(); ++n)
        if (initialStates_[n]->isChecked())
            states |= static_cast<std::uint8_t>(1u << n);
    image.DoutInitialState[0] = states;
    image.DoutValidityTime = enabled ? seconds : 0;
    ShowStatusText(NoErrorText);
}

void TFormNastavDOUT::ZapisOkno(::ConfigImage image)
{
    for (std::size_t n = 0; n < initialStates_.size(); ++n)
        initialStates_[n]->setChecked((image.DoutInitialState[0] >> n) & 1);
    const bool enabled = image.DoutValidityTime != 0;
    {
        // The states follow below; the click handler would refuse a change
        // made while "Přečíst" runs.
        const QSignalBlocker blocker(ui_->CheckBox5);
        ui_->CheckBox5->setChecked(enabled);
    }
    EnableValidityTime(enabled);
    if (enabled)
        ui_->Edit1->setText(QString::number(image.DoutValidityTime));
}

void TFormNastavDOUT::CheckBox5Click(bool checked)
{
    if (SequenceRunning()) {
        const QSignalBlocker blocker(ui_->CheckBox5);
        ui_->CheckBox5->setChecked(!checked);
        return;
    }
    EnableValidityTime(checked);
}

void TFormNastavDOUT::EnableValidityTime(bool enabled)
{
    ui_->Label1->setEnabled(enabled);
    ui_->Edit1->setEnabled(enabled);
}
