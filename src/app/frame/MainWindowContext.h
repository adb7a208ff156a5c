#pragma once

#include "ActivityCounter.h"
#include "BusyPointer.h"
#include "CommandContext.h"
#include "ProgressBarDisplay.h"

#include <functional>

class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QWidget;

// The main window as its commands see it: its boxes' contents, its pointer and its bar, and the services it was
// given. It holds the few widgets and window actions it needs, not the window, so the window can own it.
class MainWindowContext : public CommandContext {
public:
    struct Window {
        QWidget& window; // the pointer shows over it and every control in it
        QPlainTextEdit& text;
        QLineEdit& keyword;
        QProgressBar& bar;
        std::function<void()> showInstructions;
        std::function<void()> quitProgram;
    };

    MainWindowContext(Window window, MessageBoxService& messageBox, CommonDialog& commonDialog, Printer& printer);

    Text text() const override;
    void setText(const Text& text) override;
    QString textString() const override;
    void setTextString(const QString& text) override;
    qint64 textUnmappable() const override;
    Text keyword() const override;
    void setKeyword(const Text& keyword) override;
    qint64 keywordUnmappable() const override;
    void setMousePointer(MousePointer pointer) override;
    ActivityCounter& activity() override { return m_activity; }
    MessageBoxService& messageBox() override { return m_messageBox; }
    CommonDialog& commonDialog() override { return m_commonDialog; }
    Printer& printer() override { return m_printer; }
    void showInstructions() override;
    void quitProgram() override;

    // What the pointer shows; only tests and benchmarks ask, commands set it and never read it back.
    MousePointer mousePointer() const { return m_pointer.value(); }

private:
    Window m_window;
    MessageBoxService& m_messageBox;
    CommonDialog& m_commonDialog;
    Printer& m_printer;
    ProgressBarDisplay m_display;
    ActivityCounter m_activity;
    BusyPointer m_pointer;
};
