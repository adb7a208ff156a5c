#include "InputSource.h"

#include "CliContext.h"
#include "CliError.h"

#include <QFileInfo>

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
    if (QFileInfo(path).isDir())
        throw CliError(ExitFailed, QStringLiteral("%1: is a folder, not a file").arg(path));
    m_file = std::make_unique<QFile>(path);
    if (!m_file->open(QIODevice::ReadOnly))
        throw CliError(ExitFailed, QStringLiteral("%1: cannot open: %2").arg(path, m_file->errorString()));
    m_device = m_file.get();
}

qint64 InputSource::size() const {
    if (!m_device || m_device->isSequential())
        return -1;
    return m_device->size();
}
