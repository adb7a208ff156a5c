#include "WaitingFile.h"

#include "CommonDialog.h"
#include "EncryptedFileReader.h"
#include "Failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>

WaitingFile::WaitingFile(CommonDialog& dialog, std::function<QPushButton*(CommandButton)> button)
    : m_dialog(dialog), m_button(std::move(button)) {}

CommandButton WaitingFile::commandFor(const QString& path) {
    if (path.endsWith(QStringLiteral(".kr5"), Qt::CaseInsensitive))
        return CommandButton::DecryptFile;
    // A renamed encrypted file is still known by its first line, as the desktop's file type knows it. Only a
    // regular file is looked into: a named pipe or a device would block the window, and gives nothing back.
    if (!QFileInfo(path).isFile())
        return CommandButton::EncryptTextFile;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return CommandButton::EncryptTextFile;
    try {
        if (EncryptedFileReader(file).readSignature())
            return CommandButton::DecryptFile;
    } catch (const Failure&) {
        // Empty, blank, cut short inside its first field or unreadable: nothing the decrypt command would open.
    }
    return CommandButton::EncryptTextFile;
}

QString WaitingFile::descriptionFor(const QString& path) {
    return QStringLiteral("Waiting file: %1. Enter the keyword, then press this button; its file dialog starts on "
                          "this file.")
        .arg(QDir::toNativeSeparators(path));
}

void WaitingFile::wait(const QString& path) {
    clear();
    m_path = path;
    m_command = commandFor(path);
    QPushButton* button = m_button(m_command);
    m_buttonDescription = button->accessibleDescription();
    const QString separator = m_buttonDescription.isEmpty() ? QString() : QStringLiteral("  ");
    button->setAccessibleDescription(m_buttonDescription + separator + descriptionFor(path));
}

void WaitingFile::clear() {
    if (m_command != CommandButton::None)
        m_button(m_command)->setAccessibleDescription(m_buttonDescription);
    m_buttonDescription.clear();
    m_path.clear();
    m_command = CommandButton::None;
}

void WaitingFile::run(CommandButton button, const std::function<void()>& command) {
    if (button != m_command || m_path.isEmpty()) {
        command();
        return;
    }
    // Whichever way the command ends: a file its open dialog has shown is done with; one it never reached (an
    // empty keyword, say) keeps waiting, and the offer must not reach another command's dialog.
    struct Offer {
        WaitingFile& waiting;
        ~Offer() {
            if (waiting.m_dialog.nextOpenSelection().isEmpty())
                waiting.clear();
            else
                waiting.m_dialog.selectOnNextOpen(QString());
        }
    } offer{*this};
    m_dialog.selectOnNextOpen(m_path);
    command();
}
