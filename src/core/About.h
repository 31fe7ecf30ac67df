#pragma once
// The About box: program name, version, maker and the maker's web page.

#include <QDialog>
#include <memory>

namespace Ui {
class TFormOProgramu;
}

class TFormOProgramu : public QDialog {
    Q_OBJECT

public:
    explicit TFormOProgramu(QWidget* owner = nullptr);
    ~TFormOProgramu() override;

    static const QString Version;

    void FormCreate();
    void Label5Click();
    void Button1Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<Ui::TFormOProgramu> ui;
};
