#pragma once
// The module restart dialog: one restart request on the open link. The link
// stays recorded as open; the program does not connect again by itself.

#include "core/MenuWindow.h"

#include <memory>

class QLabel;

namespace Ui {
class TFormRestartModulu;
}

// No show handler; its one request processes no window messages.
class TFormRestartModulu : public MenuWindow {
    Q_OBJECT

public:
    explicit TFormRestartModulu(QWidget* owner = nullptr);
    ~TFormRestartModulu() override;

    void Button1Click(); // "Restartovat"
    void Button2Click(); // "Cancel"

    QLabel* StatusPanel() const { return statusPanel_; }
    QString StatusText() const;

    static inline const QString RestartedText = QStringLiteral(" Modul restartován.");

private:
    std::unique_ptr<Ui::TFormRestartModulu> ui_;
    QLabel* statusPanel_ = nullptr;
};
