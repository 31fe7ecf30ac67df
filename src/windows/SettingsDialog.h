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
// PrectiOkno and ZapisOkno. A dialog that owns a configuration block describes
// its read, write and verification as tables of steps (address, bytes,
// progress number) and hands them to ReadProcedure and WriteProcedure, which
// walk them with the texts, the message processing and the failure rules that
// every dialog shares. Its change handlers are wired with ConnectChoice and
// ConnectToggle, which ignore the operator while a procedure runs.

#include "core/Dekl.h"
#include "core/Nxxx639.h"
#include "core/MenuWindow.h"

#include <QComboBox>
#include <QSize>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QStatusBar;

// The four bytes D1..D4 of a double word read from a configuration block.
using DWordBytes = std::array<std::uint8_t, 4>;

class SettingsDialog : public MenuWindow {
    Q_OBJECT

public:
    // What VerifikaceDF compares of the double word it reads back.
    enum class VerifyCompare {
        LowByte,   // the byte at the address with the low byte
        BothBytes, // and the byte at address + 1 with the high byte
    };

    // Where a dialog's procedures let pending window messages be processed,
    // and whether a pause follows the end of the block write. Each style is
    // one row of the table of message points in SettingsDialog.cpp, which the
    // procedures read; nothing else branches on the style.
    enum class StepMessages {
        // Before every read, word and read-back (the PrectiDF, ZapisDF and
        // VerifikaceDF family); 20 ms pause after the end of the block write.
        BeforeEach,
        // The same, and after each successful step of the write and the
        // verification; after the end of the block write whatever its status,
        // before a failure is shown.
        BeforeAndAfterEach,
        // Steps written out: after each read and read-back, before each word;
        // no pause after the end of the block write.
        WrittenOut,
    };

    struct Style {
        VerifyCompare Compare = VerifyCompare::LowByte;
        StepMessages Messages = StepMessages::BeforeEach;
    };

    enum class Phase { Reading, Writing, Verifying };

    // One ReadBlockDWord of a procedure. Store puts what was read into the
    // image at once; Progress is the number shown after the step.
    struct ReadStep {
        std::uint16_t Address = 0;
        int Progress = 0;
        std::function<void(const DWordBytes&)> Store;
    };
    // One WriteBlockWord: Low at the address, High at address + 1.
    struct WordStep {
        std::uint16_t Address = 0;
        std::uint8_t Low = 0;
        std::uint8_t High = 0;
        int Progress = 0;
    };
    // One read-back of the verification: the first Compared bytes of the
    // double word at the address must equal Expected, compared as numbers
    // (so an expected value outside 0..255 never matches).
    struct CheckStep {
        std::uint16_t Address = 0;
        std::array<int, 4> Expected{};
        int Compared = 4;
        int Progress = 0;
    };
    // The write procedure of a block and its verification.
    struct BlockWrite {
        std::uint16_t Block = 0;
        // Reads inside the open block before the words: a word that also holds a
        // byte the dialog does not own writes that byte back as read.
        std::vector<ReadStep> KeepReads{};
        // The words in their order, asked for once the keep reads are done.
        std::function<std::vector<WordStep>()> Words{};
        // The read-backs in their order; when empty, every word is read back at
        // its address, compared as the dialog's VerifyCompare says and counted
        // with the word's progress number.
        std::vector<CheckStep> Checks{};
    };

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

    void FormShow() override;
    void Button1Click(); // "Zapsat"
    void Button2Click(); // "Přečíst"
    void Button3Click(); // "Ok"
    void Button4Click(); // "Cancel"

    QLabel* StatusPanel() const { return statusPanel_; }
    QString StatusText() const;

    // The progress number of the family: the share done (capped at 1) times
    // 100, rounded half up; Share(n, total) for n steps of total.
    static int ProgressNumber(double fraction);
    static int Share(int n, int total) { return ProgressNumber(static_cast<double>(n) / total); }
    // The progress number of steps written out: step * 100 div steps.
    static int StepNumber(int step, int steps) { return steps > 0 ? step * 100 / steps : 100; }
    static QString ProgressText(Phase phase, int number);

    static inline const QString NoErrorText = QStringLiteral(" ");
    static inline const QString ReadDoneText = QStringLiteral(" Konfigurace přečtena.");
    static inline const QString WriteDoneText = QStringLiteral(" Konfigurace zapsána.");
    static inline const QString VerifyMismatchText = QStringLiteral(" Chyba zápisu dat do paměti.");
    // The error text of the analog, scaling, compensation and comparator dialogs' fields.
    static inline const QString InputErrorText = QStringLiteral(" Chyba zadaných parametrů");

protected:
    SettingsDialog(QWidget* owner, Style style);

    // Wires the frame's four buttons (wherever the form holds them) and adds
    // the one status panel.
    void SetupFrame(QPushButton* write, QPushButton* read, QPushButton* ok, QPushButton* cancel,
                    QStatusBar* statusBar);

    // Change handlers of the dialog's own controls. Only the operator's choice
    // in a combo box fires one (never a selection or list change the program
    // makes); while a procedure runs the handler is not called, and a check
    // box the operator clicks returns to its state.
    void ConnectChoice(QComboBox* combo, std::function<void()> handler);
    void ConnectToggle(QCheckBox* box, std::function<void(bool checked)> handler);

    bool LinkIsReady() const { return LinkReady(Data); }
    // The link-ready test of "Zapsat" and "Přečíst": without a link they say so and send nothing.
    bool CheckLink();
    // True while a read, write or verification runs.
    bool SequenceRunning() const { return guard_.Running(); }

    // The read procedure of the dialog's block: " ... (0 %)", the steps in
    // order, " Konfigurace přečtena.". Without a ready link it returns at once
    // and shows nothing. False when a step failed; what was stored before it stays.
    bool ReadProcedure(std::uint16_t block, const std::vector<ReadStep>& steps);
    // The write procedure and its verification: begin, keep reads, words, end,
    // (pause), read-backs, " Konfigurace zapsána.". A failed step shows its
    // text and ends it at once: no end of block after a failure inside the
    // block, nothing undone. Without a ready link it returns at once.
    bool WriteProcedure(const BlockWrite& write);

    // The three operations of the family: one exchange each, the progress
    // number shown after success. The procedures process pending messages
    // around them where the dialog's style says (the family: before each).
    bool PrectiDF(std::uint16_t address, std::uint16_t block, int progress, DWordBytes& bytes);
    bool ZapisDF(std::uint16_t address, int progress, std::uint8_t low, std::uint8_t high);
    bool VerifikaceDF(std::uint16_t block, const CheckStep& check);

    // A 32-bit value of a table of steps: written as two words, the low word
    // first at the lower address, each with its progress number, and read
    // back whole.
    static void AddDWordWords(std::vector<WordStep>& words, std::uint16_t address, std::uint32_t value,
                              int lowProgress, int highProgress);
    static CheckStep DWordCheck(std::uint16_t address, std::uint32_t value, int progress);
    // D1..D4 as one value, D1 least significant.
    static std::uint32_t DWordOf(const DWordBytes& bytes);

    // A code shown as the selection of its list (index = code - firstCode); a
    // code the list does not hold shows no selection.
    static void ShowChoice(QComboBox* combo, int code, int firstCode = 0);
    // The list's selection stored as its code. A list without a selection
    // keeps the code it was shown for: a code the module reported that the
    // list does not offer goes back as it came, and an index of -1 never
    // becomes a code.
    template <class Code>
    static void StoreChoice(const QComboBox* combo, Code& code, int firstCode = 0)
    {
        if (const int index = combo->currentIndex(); index >= 0)
            code = static_cast<Code>(index + firstCode);
    }

    // A real in an edit: fixed notation with the field's decimals, the value
    // first cut to ten significant digits, as every settings dialog shows them.
    static QString FixedText(double value, int decimals);

    // The four-input model's layout of a dialog whose rows of inputs 4..7
    // stand in one panel: that panel hidden, the panel of buttons moved up by
    // its height, the window shortened by as much, the status bar at its foot.
    // The rows keep their values, which are still read and written.
    void HideUpperInputRows(QWidget* rowsPanel, QWidget* buttonsPanel, int buttonsDesignTop, QSize designSize);

    void ShowStatusText(const QString& text);
    void ShowProgress(Phase phase, int number);
    // " " and the driver's text for the status of a failed exchange.
    void ShowExchangeFailure(std::uint8_t status);

    // One request with TData's interface, handle and bus address; a failure
    // shows its text and gives false.
    bool Exchange(const ModuleRequest& request, ModuleReply& reply);

private:
    bool BeginBlock(std::uint16_t block);
    // The end of the block write; messages processed after it, before its
    // status is looked at, where the style says so.
    bool EndBlock(std::uint16_t block, bool messagesAfter);
    bool ReadDWord(std::uint16_t address, std::uint16_t block, DWordBytes& bytes);
    // A read step: PrectiDF, then what was read goes into the image.
    bool ReadAndStore(std::uint16_t block, const ReadStep& step);
    // The read-back of a word, compared as the dialog's VerifyCompare says.
    CheckStep CheckOf(const WordStep& word) const;

    Style style_;
    QStatusBar* statusBar_ = nullptr;
    QLabel* statusPanel_ = nullptr;
};
