/*
 * The About box. The version is appended to Label2's designer text, a module picture is drawn at
 * run time, Label5 acts as a link to the page named by its own text, and the button closes the box
 * with accept.
 */
#include "core/About.h"

#include "platform/Shell.h"

#include "ui_About.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

const QString TFormOProgramu::Version = QStringLiteral("1.08");

namespace {

// A small picture of a module on a DIN rail: body, terminals and a status lamp.
QPixmap modulePicture()
{
    // A 56 by 56 picture drawn in code on a white background, to match the white panel.
    QPixmap picture(56, 56);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.setBrush(QColor(200, 200, 200));
    p.drawRect(2, 24, 51, 6); // rail
    p.setBrush(QColor(70, 110, 170));
    p.drawRoundedRect(12, 6, 32, 44, 3, 3); // body
    p.setBrush(QColor(230, 230, 230));
    for (int i = 0; i < 4; ++i) {
        p.drawRect(15 + i * 7, 8, 5, 5);  // upper terminals
        p.drawRect(15 + i * 7, 43, 5, 5); // lower terminals
    }
    p.setBrush(QColor(60, 200, 80));
    p.drawEllipse(QPointF(28, 27), 3, 3); // status lamp
    return picture;
}

} // namespace

TFormOProgramu::TFormOProgramu(QWidget* owner) : MenuWindow(owner), ui_(std::make_unique<Ui::TFormOProgramu>())
{
    ui_->setupUi(this);

    QPalette panel = ui_->Panel1->palette();
    panel.setColor(QPalette::Window, Qt::white);
    ui_->Panel1->setPalette(panel);
    ui_->Image1->setPixmap(modulePicture());

    // Blue text makes Label5 look like a link; the event filter installed on it makes it react to
    // clicks.
    QPalette link = ui_->Label5->palette();
    link.setColor(QPalette::WindowText, Qt::blue);
    ui_->Label5->setPalette(link);
    ui_->Label5->installEventFilter(this);

    connect(ui_->Button1, &QPushButton::clicked, this, &TFormOProgramu::Button1Click);
    FormCreate();
}

TFormOProgramu::~TFormOProgramu() = default;

// Appends to the designer text, so each call adds the version once more; the constructor calls it
// once.
void TFormOProgramu::FormCreate() { ui_->Label2->setText(ui_->Label2->text() + Version); }

void TFormOProgramu::Label5Click() { platform::OpenWebPage(ui_->Label5->text()); }

void TFormOProgramu::Button1Click() { accept(); }

bool TFormOProgramu::eventFilter(QObject* watched, QEvent* event)
{
    // Only a left-button release over Label5 opens the page, and that event is consumed; every
    // other event goes to MenuWindow.
    if (watched == ui_->Label5 && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        Label5Click();
        return true;
    }
    return MenuWindow::eventFilter(watched, event);
}
