#include "Form2.h"

#include "AppIcon.h"
#include "ButtonKeys.h"
#include "InstructionsText.h"
#include "ReturnPressesButton.h"
#include "TextBoxBridge.h"
#include "WindowPlacement.h"

#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QPushButton>

Form2::Form2(QWidget& mainWindow, const std::function<bool()>& mayPress)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_mainWindow(mainWindow),
      m_text1(new QPlainTextEdit(this)), m_command1(new QPushButton(this)) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Krelvo5"));
    setWindowIcon(AppIcon::icon());
    setFont(WindowPlacement::defaultFont());
    setFixedSize(WindowPlacement::fromTwips(8715), WindowPlacement::fromTwips(5865));

    m_text1->setObjectName(QStringLiteral("Text1"));
    m_text1->setGeometry(WindowPlacement::fromTwips(QRect(120, 120, 8535, 4935)));
    m_text1->setReadOnly(true);
    m_text1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_text1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_text1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_text1->setTabChangesFocus(true);
    m_text1->setAccessibleName(QStringLiteral("Instructions"));
    m_text1->setAccessibleDescription(QStringLiteral("How to use the program, and notices.  Read only."));

    m_command1->setObjectName(QStringLiteral("Command1"));
    m_command1->setText(QStringLiteral("Return to the program"));
    m_command1->setGeometry(WindowPlacement::fromTwips(QRect(120, 5160, 3375, 615)));
    m_command1->setAutoDefault(false);
    m_command1->setDefault(false);
    ReturnPressesButton::attach(*m_command1);
    // Escape leaves the window as it leaves a dialog; F1, which opened it, closes it again.
    ButtonKeys::attach(*m_command1,
                       ButtonKeys::standardOr(QKeySequence::Cancel, Qt::Key_Escape) +
                           ButtonKeys::standardOr(QKeySequence::HelpContents, Qt::Key_F1),
                       mayPress);
    m_command1->setAccessibleName(m_command1->text());
    m_command1->setAccessibleDescription(
        QStringLiteral("Closes the instructions and shows the program's window again."));

    setTabOrder(m_text1, m_command1);
    m_text1->setFocus();
    connect(m_command1, &QPushButton::clicked, this, &Form2::returnToProgram);
}

Form2::~Form2() = default;

void Form2::showEvent(QShowEvent* event) {
    if (!m_loaded) {
        load();
    }
    QWidget::showEvent(event);
}

void Form2::closeEvent(QCloseEvent* event) {
    if (m_closeAllowed) {
        event->accept();
    } else {
        event->ignore();
    }
}

void Form2::load() {
    m_loaded = true;
    TextBoxBridge::setText(*m_text1, InstructionsText::text());
    WindowPlacement::centreOnScreen(*this);
}

void Form2::returnToProgram() {
    m_mainWindow.show();
    hide();
}
