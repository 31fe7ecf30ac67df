/*
 * Moves the initial-state byte and the validity time of the digital outputs between the module's
 * digital I/O block, the image and the controls. Each value goes into the low byte of its word,
 * whose high byte is kept as read, and only low bytes are compared. Check boxes 1..4 are bits 0..3
 * of the initial state. Check box 5 enables the validity-time edit, and a stored time of 0 stands
 * for disabled.
 */
#include "windows/NastavDOUT.h"

#include "ui_NastavDOUT.h"
#include "windows/DigitalIoBlock.h"
#include "windows/ParseRoutines.h"

#include <QSignalBlocker>

TFormNastavDOUT::TFormNastavDOUT(QWidget* owner)
    : SettingsDialog(owner, {VerifyCompare::LowByte, StepMessages::BeforeAndAfterEach}),
      ui_(std::make_unique<Ui::TFormNastavDOUT>())
{
    ui_->setupUi(this);
    SetupFrame(ui_->Button1, ui_->Button2, ui_->Button3, ui_->Button4, ui_->StatusBar1);
    // The position in this array is the bit number that PrectiOkno and ZapisOkno use.
    initialStates_ = {ui_->CheckBox1, ui_->CheckBox2, ui_->CheckBox3, ui_->CheckBox4};
    ConnectToggle(ui_->CheckBox5, [this](bool checked) { CheckBox5Click(checked); });
}

TFormNastavDOUT::~TFormNastavDOUT() = default;

void TFormNastavDOUT::PrectiData(::ConfigImage& image)
{
    ReadProcedure(DigitalIoBlock, {
        {DigitalIo::InitialState, Share(1, 2), [&image](const DWordBytes& d) { image.DoutInitialState[0] = d[0]; }},
        {DigitalIo::ValidityTime, Share(2, 2), [&image](const DWordBytes& d) { image.DoutValidityTime = d[0]; }},
    });
}

void TFormNastavDOUT::ZapisData(::ConfigImage image)
{
    // The byte at 0x21 belongs to the digital-input dialog and the one at 0x35
    // to no dialog: both go back as the module holds them.
    std::uint8_t dinNegation = 0;
    std::uint8_t neighbour = 0;
    WriteProcedure({
        .Block = DigitalIoBlock,
        .KeepReads = {
            {DigitalIo::InitialState, Share(1, 2), [&](const DWordBytes& d) { dinNegation = d[1]; }},
            {DigitalIo::ValidityTime, Share(2, 2), [&](const DWordBytes& d) { neighbour = d[1]; }},
        },
        .Words = [&] {
            return std::vector<WordStep>{
                {DigitalIo::InitialState, image.DoutInitialState[0], dinNegation, Share(1, 2)},
                {DigitalIo::ValidityTime, static_cast<std::uint8_t>(image.DoutValidityTime & 0xFF),
                 neighbour, Share(2, 2)},
            };
        },
    });
}

void TFormNastavDOUT::PrectiOkno(::ConfigImage& image)
{
    const bool enabled = ui_->CheckBox5->isChecked();
    std::uint8_t seconds = 0;
    // A disabled time is not parsed at all. A failed parse returns before anything is stored, so
    // the image keeps all its previous values.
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
    // While the time is disabled, the edit keeps whatever text it had.
    if (enabled)
        ui_->Edit1->setText(QString::number(image.DoutValidityTime));
}

void TFormNastavDOUT::CheckBox5Click(bool checked) { EnableValidityTime(checked); }

void TFormNastavDOUT::EnableValidityTime(bool enabled)
{
    ui_->Label1->setEnabled(enabled);
    ui_->Edit1->setEnabled(enabled);
}
