#pragma once

#include "FontChoice.h"

#include <QString>
#include <QStringList>

// What a file or font dialog is asked to show; the test double records these.
struct DialogRequest {
    enum Kind { Open, Save, Font };
    Kind kind = Open;
    QString fileName;        // the preset name: empty, or the file an open dialog starts on
    QStringList nameFilters; // Qt name filters, e.g. "Text Files (*.txt)"
    int selectedFilter = 0;  // 0-based index into nameFilters
    int flags = 0;
    FontChoice font; // font dialog: the choice to start from
};
