#pragma once

#include "DialogService.h"

#include <QColor>
#include <QString>

// The one dialog object the main window's commands share. Its properties keep their values between
// dialogs for the whole run. With CancelError set, Cancel makes ShowOpen/ShowSave/ShowFont throw Failure.
class CommonDialog {
public:
    explicit CommonDialog(DialogService& service);

    // Filter is "description|pattern|description|pattern..."; FilterIndex counts pairs from 1.
    QString FileName;
    QString Filter;
    int FilterIndex = 0;
    int Flags = 0;
    bool CancelError = false;
    QString FontName;
    double FontSize = 0.0;
    bool FontBold = false;
    bool FontItalic = false;
    bool FontUnderline = false;
    bool FontStrikethru = false;
    QColor Color = Qt::black;

    // A file the next open dialog starts on instead of an empty FileName, used once: the file the program was
    // started with, or one dropped onto the window. FileName itself stays as the commands set it.
    void selectOnNextOpen(const QString& path) { m_nextOpenSelection = path; }
    const QString& nextOpenSelection() const { return m_nextOpenSelection; }

    void ShowOpen();
    void ShowSave();
    void ShowFont();

    // The Filter as Qt name filters ("description (pattern)" when the description lacks the pattern).
    static QStringList nameFiltersOf(const QString& filter);

private:
    DialogRequest fileRequest(DialogRequest::Kind kind) const;
    void cancelled() const; // throws Failure when CancelError is set
    void fileChosen(const std::optional<QString>& path);

    DialogService& m_service;
    QString m_nextOpenSelection;
};
