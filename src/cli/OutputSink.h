#pragma once

#include "AtomicFileWriter.h"

#include <QByteArrayView>
#include <QIODevice>
#include <QString>
#include <optional>

struct CliContext;

// Where a command's output goes: with -o FILE a file written atomically and durably (it replaces an earlier
// file of that name only once complete; on any failure nothing of it remains), with -o - or without -o
// standard output, which is refused when it is a terminal unless -o - asks for it.
class OutputSink {
public:
    // `path` is the value of -o, or a null string without -o. `what` names the output in the refusal.
    OutputSink(const QString& path, CliContext& context, const QString& what);
    // The constructor's refusal of a terminal alone (status 2), for a command to check before it asks anything.
    static void refuseTerminal(const QString& path, const CliContext& context, const QString& what);

    // Both throw CliError (status 1).
    void write(QByteArrayView bytes);
    void commit();

private:
    std::optional<AtomicFileWriter> m_file;
    QIODevice* m_out = nullptr;
};
