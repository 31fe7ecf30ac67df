#include "core/StatusPanels.h"

namespace {

std::function<void(QLabel*, const QString&)>& observer()
{
    static std::function<void(QLabel*, const QString&)> f;
    return f;
}

} // namespace

QList<QLabel*> AddStatusPanels(QStatusBar* bar, const std::vector<std::pair<QString, int>>& panels)
{
    QList<QLabel*> labels;
    for (std::size_t i = 0; i < panels.size(); ++i) {
        auto* label = new QLabel(panels[i].first, bar);
        label->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setMinimumWidth(panels[i].second);
        // The last panel takes the rest of the bar, as a status panel does.
        bar->addWidget(label, i + 1 == panels.size() ? 1 : 0);
        labels.append(label);
    }
    return labels;
}

void ShowStatus(QLabel* panel, const QString& text)
{
    if (panel == nullptr)
        return;
    panel->setText(text);
    panel->repaint();
    if (observer())
        observer()(panel, text);
}

void SetStatusObserver(std::function<void(QLabel*, const QString&)> f)
{
    observer() = std::move(f);
}
