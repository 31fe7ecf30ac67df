#include "windows/NastavAdr.h"

#include "platform/Clock.h"
#include "ui_NastavAdr.h"
#include "windows/ParseRoutines.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {

// The four communication parameters in the order they are read and written.
struct CommField {
    std::uint8_t Parameter;
    std::uint8_t ConfigImage::*Field;
};
constexpr CommField CommFields[] = {
    {CommParam::BusAddress, &ConfigImage::ModuleAddress},
    {CommParam::SpeedCode, &ConfigImage::ModuleSpeedCode},
    {CommParam::Parity, &ConfigImage::ModuleParity},
    {CommParam::Protocol, &ConfigImage::ModuleProtocol},
};
constexpr int FieldCount = static_cast<int>(std::size(CommFields));

// The speed list starts at code 2 (2400 Bd); codes 0 and 1 (600 and 1200 Bd)
// are the module's too, but this dialog does not offer them.
constexpr int FirstListedSpeedCode = 2;
constexpr int ModbusRtu = 1;

constexpr int PauseBetweenReadsMs = 1;

} // namespace

TFormNastavAdr::TFormNastavAdr(QWidget* owner)
    : SettingsDialog(owner, {VerifyCompare::LowByte, StepMessages::WrittenOut}),
      ui_(std::make_unique<Ui::TFormNastavAdr>())
{
    ui_->setupUi(this);
    SetupFrame(ui_->Button1, ui_->Button2, ui_->Button3, ui_->Button4, ui_->StatusBar1);
    ConnectChoice(ui_->ComboBox2, [this] { ComboBox2Change(); });
}

TFormNastavAdr::~TFormNastavAdr() = default;

// ---------------------------------------------------------------------------
// The module.

void TFormNastavAdr::PrectiData(::ConfigImage& image)
{
    if (!LinkIsReady())
        return;
    ShowProgress(Phase::Reading, 0);
    for (int i = 0; i < FieldCount; ++i) {
        const CommField& f = CommFields[i];
        ModuleReply reply;
        if (!Exchange(ReadCommParam(f.Parameter), reply))
            return;
        image.*f.Field = reply.B3;
        ShowProgress(Phase::Reading, StepNumber(i + 1, FieldCount));
        if (i + 1 < FieldCount) {
            platform::ProcessMessages();
            platform::SleepMs(PauseBetweenReadsMs);
        }
    }
    ShowStatusText(ReadDoneText);
}

void TFormNastavAdr::ZapisData(::ConfigImage image)
{
    if (!LinkIsReady())
        return;
    ShowProgress(Phase::Writing, 0);
    // Every request goes to the link's address, the read-back of a new bus
    // address too: the module answers to the old one until it restarts. The
    // image's codes go out as they are, also one that no list offers: a
    // module that refuses one says so in its answer or its read-back.
    for (int i = 0; i < FieldCount; ++i) {
        const CommField& f = CommFields[i];
        const std::uint8_t value = image.*f.Field;
        ModuleReply reply;
        if (!Exchange(WriteCommParam(f.Parameter, value), reply))
            return;
        platform::ProcessMessages();
        if (!Exchange(ReadCommParam(f.Parameter), reply))
            return;
        if (reply.B3 != value) {
            ShowStatusText(WriteMismatchText);
            return;
        }
        ShowProgress(Phase::Writing, StepNumber(i + 1, FieldCount));
        if (i + 1 < FieldCount)
            platform::ProcessMessages();
    }
    ShowStatusText(WriteDoneText);
}

// ---------------------------------------------------------------------------
// The controls.

void TFormNastavAdr::PrectiOkno(::ConfigImage& image)
{
    if (!ParseByteInRange(ui_->Edit1->text(), 0, 255, image.ModuleAddress)) {
        ShowStatusText(AddressErrorText);
        return;
    }
    StoreChoice(ui_->ComboBox1, image.ModuleSpeedCode, FirstListedSpeedCode);
    StoreChoice(ui_->ComboBox2, image.ModuleProtocol);
    StoreChoice(ui_->ComboBox3, image.ModuleParity);
    ShowStatusText(NoErrorText);
}

void TFormNastavAdr::ZapisOkno(::ConfigImage image)
{
    ui_->Edit1->setText(QString::number(image.ModuleAddress));
    ShowChoice(ui_->ComboBox1, image.ModuleSpeedCode, FirstListedSpeedCode);
    ShowChoice(ui_->ComboBox2, image.ModuleProtocol);
    ShowChoice(ui_->ComboBox3, image.ModuleParity);
    // Parity is a setting of Modbus RTU only.
    const bool modbus = image.ModuleProtocol == ModbusRtu;
    ui_->Label4->setEnabled(modbus);
    ui_->ComboBox3->setEnabled(modbus);
}

void TFormNastavAdr::ComboBox2Change()
{
    if (Data == nullptr)
        return;
    PrectiOkno(ConfigCopy);
    ZapisOkno(ConfigCopy);
}
