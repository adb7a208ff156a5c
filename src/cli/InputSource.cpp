#include "InputSource.h"

#include "CliContext.h"
#include "CliError.h"
#include "Failure.h"
#include "FileOpening.h"

InputSource::InputSource(const QString& path, CliContext& context) {
    // Only "-" means standard input: an empty name is more likely a script's unset variable.
    if (path.isEmpty())
        throw CliError(ExitUsage, QStringLiteral("the input file name is empty (- means standard input)"));
    if (path == QLatin1String("-")) {
        m_device = context.in;
        m_name = QStringLiteral("standard input");
        return;
    }
    m_name = path;
    m_file = std::make_unique<QFile>();
    try {
        openForReading(*m_file, path);
    } catch (const Failure& failure) {
        throw CliError(ExitFailed, QString::fromStdString(failure.what()));
    }
    m_device = m_file.get();
}

qint64 InputSource::size() const {
    if (!m_device || m_device->isSequential())
        return -1;
    return m_device->size();
}
