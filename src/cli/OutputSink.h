#pragma once

#include "AtomicFileWriter.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QString>
#include <optional>

class InputSource;
struct CliContext;

// Where a command's output goes: with -o FILE a file written atomically and durably (it replaces an earlier
// file of that name only once complete; on any failure nothing of it remains), with -o - or without -o
// standard output, which is refused when it is a terminal unless -o - asks for it. A name of one of the
// caller's descriptors (/dev/stdout, /dev/fd/N) is written through that descriptor.
class OutputSink {
public:
    // Looks at where the output is to go, creating nothing yet. `name` is the value of -o, std::nullopt without
    // -o; `what` names the output in the refusal of a terminal. Throws CliError (status 2) for an empty name, a
    // name of a descriptor the caller did not open, and a terminal not asked for.
    OutputSink(const std::optional<QByteArray>& name, CliContext& context, const QString& what);

    // Refuses (status 2), as cat does, output that goes through a descriptor into the regular file the input
    // reads while the input still has bytes left there: it would be read again, and grow without end.
    void refuseInput(const InputSource& input) const;
    // Whether what is written shows on a terminal, where a progress bar would be drawn into it.
    bool isTerminal() const { return m_terminal; }

    // Creates the file -o names. Throws CliError (status 1).
    void open();
    // Both throw CliError (status 1).
    void write(QByteArrayView bytes);
    void commit();

private:
    std::optional<QByteArray> m_name; // of the file to create; std::nullopt for standard output
    QIODevice* m_out = nullptr;
    int m_fd = -1; // the descriptor written through, where kr5 knows it before writing
    bool m_terminal = false;
    std::optional<AtomicFileWriter> m_file;
};
