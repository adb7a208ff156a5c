#include "CommonDialog.h"

#include "Failure.h"

#include <algorithm>
#include <utility>

CommonDialog::CommonDialog(DialogService& service) : m_service(service) {}

QStringList CommonDialog::nameFiltersOf(const QString& filter) {
    QStringList result;
    if (filter.isEmpty())
        return result;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& pattern : patterns)
            pattern = pattern.trimmed();
        patterns.removeAll(QString());
        if (patterns.isEmpty())
            continue; // a description without a pattern selects nothing
        const QString joined = patterns.join(QLatin1Char(' '));
        const QString description = parts[i].trimmed();
        const QString suffix = QStringLiteral("(%1)").arg(joined);
        if (description.isEmpty())
            result.append(suffix);
        else if (description.endsWith(suffix))
            result.append(description);
        else
            result.append(description + QLatin1Char(' ') + suffix);
    }
    // A trailing description without its pattern (an odd number of parts) is dropped.
    return result;
}

DialogRequest CommonDialog::fileRequest(DialogRequest::Kind kind) const {
    DialogRequest request;
    request.kind = kind;
    request.fileName = FileName;
    request.nameFilters = nameFiltersOf(Filter);
    const int last = std::max(0, static_cast<int>(request.nameFilters.size()) - 1);
    request.selectedFilter = std::clamp(FilterIndex - 1, 0, last);
    request.flags = Flags;
    return request;
}

void CommonDialog::cancelled() const {
    if (CancelError)
        throw Failure("Cancel was selected.");
}

void CommonDialog::ShowOpen() {
    DialogRequest request = fileRequest(DialogRequest::Open);
    if (request.fileName.isEmpty())
        request.fileName = std::exchange(m_nextOpenSelection, QString());
    fileChosen(m_service.openFile(request));
}

void CommonDialog::ShowSave() {
    fileChosen(m_service.saveFile(fileRequest(DialogRequest::Save)));
}

void CommonDialog::fileChosen(const std::optional<QString>& path) {
    // A cancelled dialog chose no file: with CancelError off the caller goes on and reads FileName, which must
    // not name the file of an earlier dialog.
    FileName = path.value_or(QString());
    if (!path)
        cancelled();
}

void CommonDialog::ShowFont() {
    DialogRequest request;
    request.kind = DialogRequest::Font;
    request.flags = Flags;
    // An empty name or a size of 0 (nothing chosen yet this run) lets the dialog start from its own defaults.
    request.font = FontChoice{FontName, FontSize, FontBold, FontItalic, FontUnderline, FontStrikethru, Color};
    const std::optional<FontChoice> choice = m_service.chooseFont(request);
    if (!choice) {
        cancelled();
        return;
    }
    FontName = choice->name;
    FontSize = choice->size;
    FontBold = choice->bold;
    FontItalic = choice->italic;
    FontUnderline = choice->underline;
    FontStrikethru = choice->strikethru;
    Color = choice->color;
}
