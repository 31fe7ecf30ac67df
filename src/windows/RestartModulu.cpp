/*
 * Restarts the module on request. Button1 sends one restart command over the link held in Data and
 * shows the outcome in the single status panel, which StatusText reads back; Button2 closes the
 * window.
 */
#include "windows/RestartModulu.h"

#include "core/Nxxx639.h"
#include "core/StatusPanels.h"
#include "ui_RestartModulu.h"

#include <QLabel>
#include <QPushButton>
#include <QStatusBar>

TFormRestartModulu::TFormRestartModulu(QWidget* owner)
    : MenuWindow(owner), ui_(std::make_unique<Ui::TFormRestartModulu>())
{
    ui_->setupUi(this);
    // Enter must not restart the module behind the operator's back.
    for (QPushButton* button : {ui_->Button1, ui_->Button2}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    connect(ui_->Button1, &QPushButton::clicked, this, &TFormRestartModulu::Button1Click);
    connect(ui_->Button2, &QPushButton::clicked, this, &TFormRestartModulu::Button2Click);
    ui_->StatusBar1->setSizeGripEnabled(false);
    // The single panel is kept so that StatusText and Button1Click can reach it.
    statusPanel_ = AddStatusPanels(ui_->StatusBar1, {{QString(), 50}}).front();
}

TFormRestartModulu::~TFormRestartModulu() = default;

QString TFormRestartModulu::StatusText() const { return statusPanel_->text(); }

void TFormRestartModulu::Button1Click()
{
    // With no Data there is no link to use, so the click does nothing.
    if (Data == nullptr)
        return;
    if (!LinkReady(Data)) {
        ShowStatus(statusPanel_, LinkNotReadyText);
        return;
    }
    // One request and no messages processed: nothing can come in between.
    const ModuleReply reply = ModuleExchange(Data->InterfaceType, Data->DriverHandle, Data->Address, RestartModule());
    // The driver text is built from the reply status whether or not the exchange worked, but only
    // a failure shows it.
    const QString driverText = DriverText(Data->InterfaceType, reply.Status);
    ShowStatus(statusPanel_, reply.Ok() ? RestartedText : ExchangeFailureText(driverText));
}

void TFormRestartModulu::Button2Click() { reject(); }
