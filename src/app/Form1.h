#pragma once

#include "ActivityCounter.h"
#include "CommonDialog.h"
#include "MessageBoxService.h"
#include "Printer.h"
#include "Text.h"

#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class Form2;
class ProgressBarDisplay;

// The main window. Every control carries its name as objectName ("Text1", "Command1", ...).
class Form1 : public QWidget {
    Q_OBJECT
public:
    Form1(MessageBoxService& messageBox, CommonDialog& commonDialog, Printer& printer, QWidget* parent = nullptr);
    ~Form1() override;

    QPlainTextEdit* Text1() const;
    QLineEdit* Text2() const;
    QProgressBar* ProgressBar1() const;
    QPushButton* command(int number) const; // Command1 .. Command9
    QLabel* label(int number) const;        // Label1 .. Label4

    // Text1 as a Text: Windows-1252, every line break CR LF. Characters outside the code page become "?".
    Text text1() const;
    void setText1(const Text& text);
    qint64 text1Length() const;     // the length text1() would have, without building it
    qint64 text1Unmappable() const; // how many characters text1() would turn into "?"
    Text text2() const;
    void setText2(const Text& text);
    // Text1 as it stands, every line break CR LF, every character kept (for printing and re-wrapping, which
    // need no code page).
    QString text1String() const;
    void setText1String(const QString& text);

    // 11: hourglass, 0: the default pointer.
    void setMousePointer(int pointer);
    int mousePointer() const;

    ActivityCounter& activity();
    MessageBoxService& messageBox();
    CommonDialog& commonDialog();
    Printer& printer();
    Form2& form2(); // the instructions window, loaded on first use
    bool isForm2Created() const;

    // Runs one button's command: user input to both windows is dropped while it runs, and a click that
    // arrives meanwhile (re-entrant) is ignored. Returns false when the command was not run for that reason.
    bool runCommand(const std::function<void()>& command);
    bool isCommandRunning() const;

    // Ends the program: both windows close and the event loop stops. Inside a command this happens as soon
    // as the command returns.
    void quitProgram();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void endProgram();

    struct Controls;
    std::unique_ptr<Controls> m_controls;
};
