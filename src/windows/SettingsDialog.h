#pragma once
// The frame of every settings dialog. A dialog works on a private copy of the
// whole configuration image: "Přečíst" reads its region from the module into
// the copy and shows it, "Zapsat" reads the controls into the copy and writes
// and verifies the region in the module, "Ok" hands the copy back to the
// shared image, "Cancel" drops it. Everything is reported in the one status
// panel; a text of one blank means no error.
//
// A dialog derives from SettingsDialog, builds its form, calls SetupFrame with
// its four buttons and its status bar, and implements PrectiData, ZapisData,
// PrectiOkno and ZapisOkno. Its read and write procedures use the block
// operations below: PrectiDF, ZapisDF and VerifikaceDF (with the progress
// number from a fraction), or ReadDWord, WriteWord and ShowStepProgress for
// procedures written out step by step.

#include "core/Dekl.h"
#include "core/Nxxx639.h"
#include "windows/SequenceGuard.h"

#include <QDialog>
#include <QString>
#include <array>
#include <cstdint>

class QCloseEvent;
class QLabel;
class QPushButton;
class QShowEvent;
class QStatusBar;

// The four bytes D1..D4 of a double word read from a configuration block.
using DWordBytes = std::array<std::uint8_t, 4>;

class SettingsDialog : public QDialog {
    Q_OBJECT

public:
    // What VerifikaceDF compares of the double word it reads back.
    enum class VerifyCompare {
        LowByte,   // the byte at the address with the low byte
        BothBytes, // and the byte at address + 1 with the high byte
    };

    enum class Phase { Reading, Writing, Verifying };

    TData* Data = nullptr;
    ::ConfigImage ConfigCopy{};

    // Reads the dialog's region from the module into image; without a ready
    // link returns without a word.
    virtual void PrectiData(::ConfigImage& image) = 0;
    // Writes and verifies the dialog's region of image; changes no image.
    virtual void ZapisData(::ConfigImage image) = 0;
    // Reads the controls into image; ends with the status " " or the dialog's error text.
    virtual void PrectiOkno(::ConfigImage& image) = 0;
    // Shows image in the controls.
    virtual void ZapisOkno(::ConfigImage image) = 0;

    void FormShow();
    void Button1Click(); // "Zapsat"
    void Button2Click(); // "Přečíst"
    void Button3Click(); // "Ok"
    void Button4Click(); // "Cancel"

    QLabel* StatusPanel() const { return statusPanel_; }
    QString StatusText() const;

    // The fraction, capped at 1, times 100, rounded half up.
    static int ProgressNumber(double fraction);
    static QString ProgressText(Phase phase, int number);

    static inline const QString NoErrorText = QStringLiteral(" ");
    static inline const QString ReadDoneText = QStringLiteral(" Konfigurace přečtena.");
    static inline const QString WriteDoneText = QStringLiteral(" Konfigurace zapsána.");
    static inline const QString VerifyMismatchText = QStringLiteral(" Chyba zápisu dat do paměti.");

    // A close waits for a running procedure to end.
    void reject() override;

protected:
    explicit SettingsDialog(QWidget* owner, VerifyCompare compare = VerifyCompare::LowByte);

    // Wires the frame's four buttons (wherever the form holds them) and adds
    // the one status panel.
    void SetupFrame(QPushButton* write, QPushButton* read, QPushButton* ok, QPushButton* cancel,
                    QStatusBar* statusBar);

    bool LinkIsReady() const { return LinkReady(Data); }
    // The link-ready test of "Zapsat" and "Přečíst": without a link they say so and send nothing.
    bool CheckLink();
    // True while a read, write or verification runs: the dialog's own change
    // handlers then do nothing.
    bool SequenceRunning() const { return guard_.Running(); }

    void ShowStatusText(const QString& text);
    void ShowProgress(Phase phase, int number);
    // N = step * 100 div steps, for procedures that count their steps.
    void ShowStepProgress(Phase phase, int step, int steps);
    // " " and the driver's text for the status of a failed exchange.
    void ShowExchangeFailure(std::uint8_t status);

    // One request with TData's interface, handle and bus address; a failure
    // shows its text and gives false.
    bool Exchange(const ModuleRequest& request, ModuleReply& reply);
    bool BeginBlock(std::uint16_t block);
    bool EndBlock(std::uint16_t block);
    bool ReadDWord(std::uint16_t address, std::uint16_t block, DWordBytes& bytes);
    bool WriteWord(std::uint16_t address, std::uint8_t low, std::uint8_t high);

    // The block operations with pending messages processed first and the
    // progress number of the fraction shown after success.
    bool PrectiDF(std::uint16_t address, std::uint16_t block, double fraction, DWordBytes& bytes);
    bool ZapisDF(std::uint16_t address, double fraction, std::uint8_t low, std::uint8_t high);
    bool VerifikaceDF(std::uint16_t address, std::uint16_t block, double fraction, std::uint8_t low,
                      std::uint8_t high);
    // The pause between closing a block written with ZapisDF and verifying it.
    void WaitAfterBlockWrite();

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    VerifyCompare compare_;
    SequenceGuard guard_;
    QLabel* statusPanel_ = nullptr;
};
