#pragma once

#include <QWidget>
#include <functional>

class QPlainTextEdit;
class QPushButton;

// The instructions window: a read-only text and the button that returns to the main window. It has no
// title-bar buttons and refuses to be closed until the program ends (allowClose()).
class Form2 : public QWidget {
    Q_OBJECT
public:
    // `mainWindow` is shown again by "Return to the program", also pressed by Escape and F1 while `mayPress`
    // says yes (no command is running).
    Form2(QWidget& mainWindow, const std::function<bool()>& mayPress);
    ~Form2() override;

    // The controls, for tests.
    QPlainTextEdit* Text1() const { return m_text1; }
    QPushButton* Command1() const { return m_command1; }

    // Lets the next close event through; used when the program ends.
    void allowClose() { m_closeAllowed = true; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void load();
    void returnToProgram();

    QWidget& m_mainWindow;
    QPlainTextEdit* m_text1;
    QPushButton* m_command1;
    bool m_loaded = false;
    bool m_closeAllowed = false;
};
