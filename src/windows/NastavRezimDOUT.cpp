/*
 * Moves the four output modes and the output-negation bits between the module's digital I/O block,
 * the image and four combo and check-box pairs, index n standing for DOUTn. The four modes are
 * read as one double word and written as two words. The negation byte is written with its
 * neighbouring byte kept as read.
 */
#include "windows/NastavRezimDOUT.h"

#include "ui_NastavRezimDOUT.h"
#include "windows/DigitalIoBlock.h"

TFormNastavRezimDOUT::TFormNastavRezimDOUT(QWidget* owner)
    : SettingsDialog(owner, {VerifyCompare::LowByte, StepMessages::BeforeAndAfterEach}),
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
    ReadProcedure(DigitalIoBlock, {
        {DigitalIo::Modes01, Share(1, 2), [&image](const DWordBytes& d) { image.DoutModes = d; }},
        {DigitalIo::DoutNegation, Share(2, 2), [&image](const DWordBytes& d) { image.DoutNegation[0] = d[0]; }},
    });
}

void TFormNastavRezimDOUT::ZapisData(::ConfigImage image)
{
    // The byte at 0x23 belongs to no dialog: it goes back as the module holds it.
    // Only the byte at each address is compared: DOUT1, DOUT3 and 0x23 are not.
    const auto& m = image.DoutModes;
    std::uint8_t neighbour = 0;
    // The words are built when the callable is called, so the third word carries the byte that the
    // keep-read stored.
    WriteProcedure({
        .Block = DigitalIoBlock,
        .KeepReads = {{DigitalIo::DoutNegation, Share(1, 3), [&](const DWordBytes& d) { neighbour = d[1]; }}},
        .Words = [&] {
            return std::vector<WordStep>{
                {DigitalIo::Modes01, m[0], m[1], Share(1, 3)},
                {DigitalIo::Modes23, m[2], m[3], Share(2, 3)},
                {DigitalIo::DoutNegation, image.DoutNegation[0], neighbour, Share(3, 3)},
            };
        },
    });
}

void TFormNastavRezimDOUT::PrectiOkno(::ConfigImage& image)
{
    std::uint8_t negation = 0;
    for (std::size_t n = 0; n < modes_.size(); ++n) {
        StoreChoice(modes_[n], image.DoutModes[n]);
        // Check box n sets bit n; bits 4..7 stay 0.
        if (negations_[n]->isChecked())
            negation |= static_cast<std::uint8_t>(1u << n);
    }
    image.DoutNegation[0] = negation;
    ShowStatusText(NoErrorText);
}

void TFormNastavRezimDOUT::ZapisOkno(::ConfigImage image)
{
    for (std::size_t n = 0; n < modes_.size(); ++n) {
        ShowChoice(modes_[n], image.DoutModes[n]);
        // Bit n of the negation byte checks box n; for 0x06 those are CheckBox2 and CheckBox3.
        negations_[n]->setChecked((image.DoutNegation[0] >> n) & 1);
    }
}
