/*
 * Connects the commands' abstract view to the real widgets. Text passes through the code page
 * helpers on its way in and out, except for the string versions, which keep Unicode. Pointer
 * changes go to the busy pointer, and the window actions to callbacks supplied by the owner.
 */
#include "MainWindowContext.h"

#include "Codepage1252.h"
#include "TextBoxBridge.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>

// The display takes its bar from m_window and the counter points at the display, so those members
// must stay declared in this order.
MainWindowContext::MainWindowContext(Window window, MessageBoxService& messageBox, CommonDialog& commonDialog,
                                     Printer& printer)
    : m_window(std::move(window)), m_messageBox(messageBox), m_commonDialog(commonDialog), m_printer(printer),
      m_display(m_window.bar), m_activity(&m_display), m_pointer(m_window.window) {}

Text MainWindowContext::text() const {
    return TextBoxBridge::text(m_window.text);
}

void MainWindowContext::setText(const Text& text) {
    TextBoxBridge::setText(m_window.text, text);
}

QString MainWindowContext::textString() const {
    // Unlike toPlainText(), toRawText() leaves no-break spaces as they are.
    return TextBoxBridge::withCrLf(m_window.text.document()->toRawText());
}

void MainWindowContext::setTextString(const QString& text) {
    m_window.text.setPlainText(text);
}

qint64 MainWindowContext::textUnmappable() const {
    return TextBoxBridge::unmappable(m_window.text);
}

Text MainWindowContext::keyword() const {
    return Codepage1252::fromUnicode(m_window.keyword.text());
}

void MainWindowContext::setKeyword(const Text& keyword) {
    m_window.keyword.setText(Codepage1252::toUnicode(keyword));
}

qint64 MainWindowContext::keywordUnmappable() const {
    // Counts in the box's Unicode text, because after conversion a lost character looks like a
    // typed "?".
    return Codepage1252::countUnmappable(m_window.keyword.text());
}

void MainWindowContext::setMousePointer(MousePointer pointer) {
    m_pointer.set(pointer);
}

void MainWindowContext::showInstructions() {
    m_window.showInstructions();
}

void MainWindowContext::quitProgram() {
    m_window.quitProgram();
}
