#include "FileChoice.h"

#include "CommandStop.h"
#include "CommonDialog.h"

const QString FileChoice::EncryptedFiles = QStringLiteral("All Files (*.kr5)|*.kr5|Text Files (*.kr5)|*.kr5");
const QString FileChoice::TextFiles = QStringLiteral("All Files (*.*)|*.*|Text Files (*.txt)|*.txt");
const QString FileChoice::AnyEncrypted = QStringLiteral("All Files (*.*)|*.*|Text Files (*.kr5)|*.kr5");

namespace {
void prepare(CommonDialog& dialog, const QString& filter) {
    // A stop asked for while the command worked ends it before the user is asked anything more.
    CommandStop::check();
    dialog.FileName = QString();
    dialog.Filter = filter;
    dialog.FilterIndex = 2;
}
} // namespace

QString FileChoice::open(CommonDialog& dialog, const QString& filter) {
    prepare(dialog, filter);
    dialog.ShowOpen();
    return dialog.FileName;
}

QString FileChoice::save(CommonDialog& dialog, const QString& filter) {
    prepare(dialog, filter);
    dialog.ShowSave();
    return dialog.FileName;
}
