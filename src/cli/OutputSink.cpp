#include "OutputSink.h"

#include "CliContext.h"
#include "CliError.h"
#include "Failure.h"

#include <QFile>

void OutputSink::refuseTerminal(const QString& path, const CliContext& context, const QString& what) {
    if (path.isNull() && context.outIsTerminal)
        throw CliError(ExitUsage, QStringLiteral("refusing to write %1 to a terminal: redirect it, give -o FILE, "
                                                 "or -o - to write it there anyway")
                                      .arg(what));
}

OutputSink::OutputSink(const QString& path, CliContext& context, const QString& what) {
    refuseTerminal(path, context, what);
    if (path.isNull() || path == QLatin1String("-")) {
        m_out = context.out;
        return;
    }
    try {
        m_file.emplace(QFile::encodeName(path));
    } catch (const Failure& failure) {
        throw CliError(ExitFailed, QString::fromStdString(failure.what()));
    }
}

void OutputSink::write(QByteArrayView bytes) {
    if (m_file) {
        try {
            m_file->write(bytes);
        } catch (const Failure& failure) {
            throw CliError(ExitFailed, QString::fromStdString(failure.what()));
        }
        return;
    }
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 written = m_out->write(bytes.data() + done, bytes.size() - done);
        if (written <= 0)
            throw CliError(ExitFailed, QStringLiteral("standard output: cannot write: %1").arg(m_out->errorString()));
        done += written;
    }
}

void OutputSink::commit() {
    if (m_file) {
        try {
            m_file->commit();
        } catch (const Failure& failure) {
            throw CliError(ExitFailed, QString::fromStdString(failure.what()));
        }
    }
}
