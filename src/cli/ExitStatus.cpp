/*
 * Builds the exit status section of the help text, one numbered line for each status in the
 * caller's list, in that order and with repeats kept.
 */
#include "ExitStatus.h"

namespace {

QString meaning(int status) {
    switch (status) {
    case ExitDone:
        return QStringLiteral("done (check: a well-formed encrypted file)");
    case ExitFailed:
        // The five spaces that open a continued line match the two spaces, one digit and two
        // spaces that exitStatusLines puts before a meaning.
        return QStringLiteral("a failure: a file that cannot be read or written, a damaged or cut-short file, a\n"
                              "     number that cannot be read, a wrong keyword detected, an empty or closed input");
    case ExitUsage:
        return QStringLiteral("a usage error, a refused keyword, or an output refused: to a terminal unless\n"
                              "     asked for, into the input it reads, through a descriptor kr5 was not given,\n"
                              "     or over an existing file without --force");
    case ExitNotEncrypted:
        return QStringLiteral("not an encrypted file of this tool");
    }
    // A status without a case gets its number and an empty meaning.
    return QString();
}

} // namespace

QString exitStatusLines(const QList<int>& statuses) {
    QString lines = QStringLiteral("Exit status:\n");
    for (int status : statuses)
        lines += QStringLiteral("  %1  %2\n").arg(status).arg(meaning(status));
    return lines;
}
