#include "core/StatusPanels.h"

#include <QEvent>
#include <QHash>
#include <QObject>
#include <QResizeEvent>
#include <QWidget>

namespace {

std::function<void(QLabel*, const QString&)>& observer()
{
    static std::function<void(QLabel*, const QString&)> f;
    return f;
}

// The place of one panel in the status bar. The bar's layout sizes the slot,
// never the label: a widget without a layout of its own is all the label's
// parent has, so a new text asks no layout pass of the bar or of the window
// (a label placed in the bar itself would, on every change of its text, and a
// dialog of fixed size would grow to the text).
class PanelSlot final : public QWidget {
public:
    PanelSlot(QStatusBar* bar, QLabel* label) : QWidget(bar), label_(label)
    {
        label_->setParent(this);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        label_->setGeometry(rect());
    }

private:
    QLabel* label_;
};

// What each panel last painted, so that a text it already shows is not
// painted again: repainting an unchanged text was most of the program's work
// in a live window that polls every 10 ms.
class PaintedTexts final : public QObject {
public:
    void Watch(QLabel* panel)
    {
        if (painted_.contains(panel))
            return;
        painted_.insert(panel, Painted{});
        panel->installEventFilter(this);
        connect(panel, &QObject::destroyed, this, [this](QObject* gone) { painted_.remove(gone); });
    }

    // True when the panel's last paint showed this text.
    bool Shows(QLabel* panel, const QString& text)
    {
        Watch(panel);
        const Painted& painted = painted_[panel];
        return painted.Done && painted.Text == text;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted_[watched] = Painted{true, static_cast<QLabel*>(watched)->text()};
        return false;
    }

private:
    // The text of a panel's last paint; none yet before its first paint.
    struct Painted {
        bool Done = false;
        QString Text;
    };
    QHash<const QObject*, Painted> painted_;
};

PaintedTexts& paintedTexts()
{
    static PaintedTexts texts;
    return texts;
}

} // namespace

QList<QLabel*> AddStatusPanels(QStatusBar* bar, const std::vector<std::pair<QString, int>>& panels)
{
    QList<QLabel*> labels;
    for (std::size_t i = 0; i < panels.size(); ++i) {
        auto* label = new QLabel(panels[i].first);
        label->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        paintedTexts().Watch(label);
        auto* slot = new PanelSlot(bar, label);
        slot->setObjectName(QStringLiteral("StatusPanelSlot%1").arg(i));
        // One line of text in the panel's frame, whatever the text.
        slot->setFixedHeight(label->fontMetrics().height() + 2 * (label->frameWidth() + label->margin()));
        const bool last = i + 1 == panels.size();
        if (last)
            slot->setMinimumWidth(panels[i].second); // and the rest of the bar
        else
            slot->setFixedWidth(panels[i].second);
        bar->addWidget(slot, last ? 1 : 0);
        labels.append(label);
    }
    return labels;
}

void ShowStatus(QLabel* panel, const QString& text)
{
    if (panel == nullptr)
        return;
    const bool painted = paintedTexts().Shows(panel, text);
    if (!painted || panel->text() != text) {
        panel->setText(text);
        panel->repaint();
    }
    // Every text is reported, also one that was already shown: progress
    // texts are behaviour.
    if (observer())
        observer()(panel, text);
}

void SetStatusObserver(std::function<void(QLabel*, const QString&)> f)
{
    observer() = std::move(f);
}

bool LinkReadyForCommand(const TData* data, QLabel* panel)
{
    if (data == nullptr)
        return false;
    if (!LinkReady(data)) {
        ShowStatus(panel, LinkNotReadyText);
        return false;
    }
    return true;
}
