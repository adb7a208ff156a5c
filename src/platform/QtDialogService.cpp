#include "QtDialogService.h"

#include "FontColorDialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QRegularExpression>

namespace {

std::optional<QString> runFileDialog(const DialogRequest& request, QFileDialog::AcceptMode mode,
                                     QFileDialog::FileMode fileMode, const QString& title) {
    QFileDialog dialog(QApplication::activeWindow(), title);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(fileMode);
    // The chosen name is used exactly as typed: no extension is added.
    dialog.setDefaultSuffix(QString());
    const QStringList filters = QtDialogService::qtNameFilters(request.nameFilters);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        dialog.selectNameFilter(filters.value(request.selectedFilter, filters.first()));
    }
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return std::nullopt;
    return chosen.first();
}

} // namespace

QStringList QtDialogService::qtNameFilters(const QStringList& nameFilters) {
    static const QRegularExpression anyFile(QStringLiteral("(^|\\(|\\s)\\*\\.\\*(?=\\s|\\)|$)"));
    QStringList result;
    for (const QString& filter : nameFilters) {
        QString converted = filter;
        const qsizetype open = converted.lastIndexOf(QLatin1Char('('));
        if (open >= 0 && converted.endsWith(QLatin1Char(')'))) {
            QString patterns = converted.mid(open);
            patterns.replace(anyFile, QStringLiteral("\\1*"));
            converted = converted.left(open) + patterns;
        }
        result.append(converted);
    }
    return result;
}

std::optional<QString> QtDialogService::openFile(const DialogRequest& request) {
    return runFileDialog(request, QFileDialog::AcceptOpen, QFileDialog::ExistingFile,
                         QApplication::translate("QtDialogService", "Open"));
}

std::optional<QString> QtDialogService::saveFile(const DialogRequest& request) {
    // Overwrite confirmation is QFileDialog's default (DontConfirmOverwrite stays off).
    return runFileDialog(request, QFileDialog::AcceptSave, QFileDialog::AnyFile,
                         QApplication::translate("QtDialogService", "Save As"));
}

std::optional<FontChoice> QtDialogService::chooseFont(const DialogRequest& request) {
    FontColorDialog dialog(request.font, request.flags, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.choice();
}
