#pragma once

#include <QWidget>
#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class CommandContext;
class CommandRunner;
class CommonDialog;
class Form2;
class MainWindowContext;
class MessageBoxService;
class Printer;
class WaitingFile;
enum class CommandButton;

// The main window. Every control carries its name as objectName ("Text1", "Command1", ...). Its buttons run
// their commands through a CommandRunner; the commands see the window through a MainWindowContext.
class Form1 : public QWidget {
    Q_OBJECT
public:
    Form1(MessageBoxService& messageBox, CommonDialog& commonDialog, Printer& printer, QWidget* parent = nullptr);
    ~Form1() override;

    // The controls by name. Outside the window, tests and benchmarks use them to drive it as a user would.
    QPlainTextEdit* Text1() const;
    QLineEdit* Text2() const;
    QProgressBar* ProgressBar1() const;
    QPushButton* command(int number) const; // Command1 .. Command9
    QPushButton* command(CommandButton button) const;
    QLabel* label(int number) const; // Label1 .. Label4

    // The window as commands see it, and what runs them; outside the window only tests and benchmarks use them.
    MainWindowContext& context();
    CommandRunner& commandRunner();

    // Gets the window ready for a file, as when the program is started with it or the file is dropped onto the
    // window: the keyword box takes the focus, and the button that handles the file waits for it.
    void openWithFile(const QString& path);
    const WaitingFile& waitingFile() const; // for tests

    Form2& form2(); // the instructions window, made on first use
    void showInstructions();

    // Ends the program: both windows close and the event loop stops. Inside a command this happens as soon
    // as the command returns.
    void quitProgram();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    using Command = void (*)(CommandContext& context);

    void setUpWindow();
    void buildControls();
    void orderTabStops();
    void connectCommands(MessageBoxService& messageBox, CommonDialog& commonDialog, Printer& printer);
    void acceptDroppedFiles();
    // What a click on `button` does: `action` runs alone (the runner), is offered the waiting file when that file
    // is this button's, and sees the window through the context.
    void runButton(CommandButton button, Command action);
    void endProgram();

    struct Controls;
    std::unique_ptr<Controls> m_controls;
};
