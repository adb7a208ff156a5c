/*
 * Turns dialog requests into modal Qt dialogs and hands back what the user accepted, or an empty
 * optional when they cancel. Opening and saving share one routine and differ only in a flag; the
 * font path runs its own dialog and reads the choice after it closes.
 */
#include "QtDialogService.h"

#include "FontColorDialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QRegularExpression>

std::optional<QString> QtDialogService::runFileDialog(const DialogRequest& request, bool save) const {
    QFileDialog dialog(QApplication::activeWindow(), save ? QApplication::translate("QtDialogService", "Save As")
                                                          : QApplication::translate("QtDialogService", "Open"));
    dialog.setOption(QFileDialog::DontUseNativeDialog, m_fileDialogs == FileDialogs::QtWidgets);
    // Overwrite confirmation is QFileDialog's default (DontConfirmOverwrite stays off).
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The chosen name is used exactly as typed: no extension is added.
    dialog.setDefaultSuffix(QString());
    const QStringList filters = QtDialogService::qtNameFilters(request.nameFilters);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // Conversion keeps the filters' number and order, so the zero-based index still fits; an
        // index out of range falls back to the first filter.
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

QStringList QtDialogService::qtNameFilters(const QStringList& nameFilters) {
    // Matches "*.*" only as a whole pattern, so "*.*x" stays. The lookahead leaves the separator
    // unconsumed for the next match: in "(*.* *.*)" both are replaced, giving "(* *)".
    static const QRegularExpression anyFile(QStringLiteral("(^|\\(|\\s)\\*\\.\\*(?=\\s|\\)|$)"));
    QStringList result;
    for (const QString& filter : nameFilters) {
        QString converted = filter;
        // Only the last parenthesised group holds patterns: "All (old) (*.*)" becomes "All (old)
        // (*)". A filter without a closing parenthesis at its end passes through unchanged.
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
    return runFileDialog(request, false);
}

std::optional<QString> QtDialogService::saveFile(const DialogRequest& request) {
    return runFileDialog(request, true);
}

std::optional<FontChoice> QtDialogService::chooseFont(const DialogRequest& request) {
    FontColorDialog dialog(request.font, request.flags, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.choice();
}
