#pragma once

#include <QList>
#include <QString>

// The exit statuses of kr5.
enum ExitStatus : int {
    ExitDone = 0,
    ExitFailed = 1,
    ExitUsage = 2,
    ExitNotEncrypted = 3,
};

// What the statuses mean, written once for kr5's --help and every command's: one line each, in the order given.
QString exitStatusLines(const QList<int>& statuses);
