#pragma once
// The About box: program name, version, maker and the maker's web page. It
// gets no shared record.

#include "core/MenuWindow.h"

#include <memory>

namespace Ui {
class TFormOProgramu;
}

class TFormOProgramu : public MenuWindow {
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
    std::unique_ptr<Ui::TFormOProgramu> ui_;
};
