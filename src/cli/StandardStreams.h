#pragma once

#include "CliContext.h"
#include "DevTtyTerminal.h"

#include <QFile>
#include <bitset>
#include <optional>

// The real standard input, output and error and the controlling terminal, as a CliContext: what kr5's main and
// the tests that run kr5 in a process of its own set up alike. Made first of all, before anything opens a file:
// it takes note of which descriptors the caller handed over, and puts /dev/null on a closed standard stream so
// that no file opened later lands there and is taken for it. A closed standard input is remembered as closed;
// writing to a closed standard output or error fails (/dev/null is opened for reading only), so kr5 can say so.
class StandardStreams {
public:
    StandardStreams();
    StandardStreams(const StandardStreams&) = delete;
    StandardStreams& operator=(const StandardStreams&) = delete;

    CliContext& context() { return m_context; }
    // The program's exit status once `status` is through: standard output is closed, and a failure that only
    // shows then (some file systems, NFS among them, report a failed write only at close) ends it with status 1.
    int finish(int status);

private:
    // Descriptors below this are remembered as the caller left them; a caller passing a higher one is taken at
    // its word, as kr5 itself never opens that many files.
    static constexpr int RememberedDescriptors = 1024;

    std::bitset<RememberedDescriptors> m_callerOpened;
    QFile m_in;
    QFile m_out;
    QFile m_err;
    std::optional<DevTtyTerminal> m_terminal;
    CliContext m_context;
};
