#include "MainWindowContext.h"

#include "Codepage1252.h"
#include "Form1.h"
#include "TextBoxBridge.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>

MainWindowContext::MainWindowContext(Form1& window, MessageBoxService& messageBox, CommonDialog& commonDialog,
                                     Printer& printer)
    : m_window(window), m_messageBox(messageBox), m_commonDialog(commonDialog), m_printer(printer),
      m_display(*window.ProgressBar1()), m_activity(&m_display), m_pointer(window) {}

Text MainWindowContext::text() const {
    return TextBoxBridge::text(*m_window.Text1());
}

void MainWindowContext::setText(const Text& text) {
    TextBoxBridge::setText(*m_window.Text1(), text);
}

QString MainWindowContext::textString() const {
    return TextBoxBridge::withCrLf(m_window.Text1()->document()->toRawText());
}

void MainWindowContext::setTextString(const QString& text) {
    m_window.Text1()->setPlainText(text);
}

qint64 MainWindowContext::textUnmappable() const {
    return TextBoxBridge::unmappable(*m_window.Text1());
}

Text MainWindowContext::keyword() const {
    return Codepage1252::fromUnicode(m_window.Text2()->text());
}

void MainWindowContext::setKeyword(const Text& keyword) {
    m_window.Text2()->setText(Codepage1252::toUnicode(keyword));
}

qint64 MainWindowContext::keywordUnmappable() const {
    return Codepage1252::countUnmappable(m_window.Text2()->text());
}

void MainWindowContext::setMousePointer(int pointer) {
    m_pointer.set(pointer);
}

void MainWindowContext::showInstructions() {
    m_window.showInstructions();
}

void MainWindowContext::quitProgram() {
    m_window.quitProgram();
}
