#include "FileBatch.h"

#include "CliContext.h"
#include "CliError.h"
#include "CommandArguments.h"
#include "CommandLine.h"
#include "Failure.h"
#include "NameDisplay.h"
#include "ProgressMeter.h"
#include "StreamSetup.h"

#include <algorithm>
#include <sys/stat.h>

bool FileBatch::isBatch(const CommandArguments& arguments) {
    return arguments.positional().size() > 1;
}

QByteArray FileBatch::outputName(const QByteArray& input, const Naming& naming) {
    // A name that is nothing but the ending (".txt") keeps it, as a hidden file's name.
    const qsizetype nameStart = input.lastIndexOf('/') + 1;
    if (input.endsWith(naming.from) && input.size() - nameStart > naming.from.size())
        return input.chopped(naming.from.size()).append(naming.to);
    return QByteArray(input).append(naming.to);
}

FileBatch::FileBatch(const CommandArguments& arguments, CliContext& context, Naming naming)
    : m_context(context), m_inputs(arguments.positional()), m_naming(naming),
      m_force(arguments.isSet(StreamSetup::ForceOption)) {
    if (!naming.to.isEmpty() && arguments.isSet(StreamSetup::OutputOption))
        throw CliError(ExitUsage, QStringLiteral("-o takes one input file, not %1: several inputs are each written "
                                                 "beside themselves (see --help)")
                                      .arg(m_inputs.size()));
    for (const QByteArray& input : m_inputs) {
        if (input == "-")
            throw CliError(ExitUsage, QStringLiteral("standard input (-) cannot be one of several input files"));
        if (input.isEmpty())
            throw CliError(ExitUsage, QStringLiteral("the input file name is empty (- means standard input)"));
    }
    // Looked at by name, opening nothing: no descriptor is taken before the keyword is read.
    for (const QByteArray& input : m_inputs) {
        struct stat status = {};
        if (::stat(input.constData(), &status) != 0)
            m_sizes.append(0); // it fails on its own turn, and counts for nothing
        else
            m_sizes.append(S_ISREG(status.st_mode) ? qint64(status.st_size) : -1);
    }
}

qint64 FileBatch::totalSize() const {
    qint64 total = 0;
    for (const qint64 size : m_sizes) {
        if (size < 0)
            return -1;
        total += size;
    }
    return total;
}

void FileBatch::claimOutput(const QByteArray& output, const QByteArray& input) {
    // Another input's output of this very run (a.txt and a both give a.kr5) is never replaced, --force or not.
    if (m_written.contains(output))
        throw CliError(ExitUsage, QStringLiteral("%1: not written for %2: it is the output of an earlier input")
                                      .arg(displayName(output), displayName(input)));
    // A dangling symbolic link counts: the new file would replace the link.
    struct stat status = {};
    if (!m_force && ::lstat(output.constData(), &status) == 0)
        throw CliError(ExitUsage,
                       QStringLiteral("%1: exists: not replaced (--force replaces it)").arg(displayName(output)));
}

void FileBatch::report(const QString& message, ProgressMeter* progress) {
    if (progress)
        progress->clearLine();
    // After the lines of the files before it, as a terminal shows both streams.
    m_context.out->waitForBytesWritten(-1);
    CommandLine::printError(m_context, QStringLiteral("kr5: ") + message + QLatin1Char('\n'));
}

int FileBatch::run(const Step& step, ProgressMeter* progress) {
    int highest = ExitDone;
    qint64 before = 0;
    for (qsizetype i = 0; i < m_inputs.size(); ++i) {
        const QByteArray& input = m_inputs[i];
        int status = ExitDone;
        try {
            const QByteArray output = m_naming.to.isEmpty() ? QByteArray() : outputName(input, m_naming);
            if (!output.isEmpty())
                claimOutput(output, input);
            step(input, output, before);
            if (!output.isEmpty())
                m_written.insert(output);
        } catch (const CliError& error) {
            status = error.status();
            report(error.message(), progress);
        } catch (const Failure& failure) {
            status = ExitFailed;
            report(QString::fromStdString(failure.what()), progress);
        }
        highest = std::max(highest, status);
        before += std::max<qint64>(0, m_sizes[i]);
    }
    return highest;
}
