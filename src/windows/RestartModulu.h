#pragma once
// The module restart dialog: one restart request on the open link. The link
// stays recorded as open; the program does not connect again by itself.

#include "core/Dekl.h"

#include <QDialog>
#include <memory>

class QLabel;

namespace Ui {
class TFormRestartModulu;
}

class TFormRestartModulu : public QDialog {
    Q_OBJECT

public:
    explicit TFormRestartModulu(QWidget* owner = nullptr);
    ~TFormRestartModulu() override;

    void Button1Click(); // "Restartovat"
    void Button2Click(); // "Cancel"

    QLabel* StatusPanel() const { return statusPanel_; }
    QString StatusText() const;

    static inline const QString RestartedText = QStringLiteral(" Modul restartován.");

    TData* Data = nullptr;

private:
    std::unique_ptr<Ui::TFormRestartModulu> ui_;
    QLabel* statusPanel_ = nullptr;
};
