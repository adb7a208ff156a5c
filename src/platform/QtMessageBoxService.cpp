#include "QtMessageBoxService.h"

#include <QApplication>
#include <QMessageBox>

MessageBoxService::Answer QtMessageBoxService::show(const QString& prompt, Buttons buttons, const QString& title) {
    QMessageBox box(QApplication::activeWindow());
    box.setIcon(QMessageBox::NoIcon);
    box.setWindowTitle(title);
    // Prompts may carry file names or user text: never let them be read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(prompt);
    box.setStandardButtons(buttons == OkCancel ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok);
    // QMessageBox makes Cancel (or the only button) the escape button, so Escape and closing the window
    // answer Cancel on an OK/Cancel box and OK on an OK box.
    return box.exec() == QMessageBox::Cancel ? Cancel : Ok;
}
