#include "KeywordSource.h"

#include "CliContext.h"
#include "CliError.h"
#include "Codepage1252.h"
#include "KeywordTerminal.h"

#include <QCommandLineParser>
#include <QFile>
#include <QStringDecoder>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

// A keyword line longer than this is refused rather than read without end from a stream.
constexpr qsizetype MaxKeywordBytes = 1 << 20;

const QString FileOption = QStringLiteral("keyword-file");
const QString FdOption = QStringLiteral("keyword-fd");

// Reads up to the first line end (or the end of the data) from a descriptor, a byte at a time so that nothing
// after the line is taken from a shared pipe.
QByteArray readLineFrom(int fd, const QString& name) {
    QByteArray line;
    char c;
    for (;;) {
        const ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw CliError(ExitUsage, QStringLiteral("%1: cannot read the keyword: %2")
                                          .arg(name, QString::fromLocal8Bit(std::strerror(errno))));
        if (n == 0 || c == '\n' || c == '\r')
            return line;
        if (line.size() == MaxKeywordBytes)
            throw CliError(ExitUsage, QStringLiteral("%1: the keyword line is longer than 1 MiB").arg(name));
        line.append(c);
    }
}

} // namespace

QList<QCommandLineOption> KeywordSource::options() {
    return {
        QCommandLineOption(FileOption, QStringLiteral("Read the keyword from the first line of FILE."),
                           QStringLiteral("FILE")),
        QCommandLineOption(FdOption, QStringLiteral("Read the keyword from file descriptor N."), QStringLiteral("N"))};
}

QByteArray KeywordSource::firstLine(const QByteArray& bytes) {
    qsizetype end = 0;
    while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r')
        ++end;
    return bytes.left(end);
}

Text KeywordSource::fromUtf8(const QByteArray& utf8) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString keyword = decoder.decode(utf8);
    if (decoder.hasError())
        throw CliError(ExitUsage, QStringLiteral("the keyword is not valid UTF-8"));
    if (keyword.isEmpty())
        throw CliError(ExitUsage, QStringLiteral("the keyword is empty"));
    if (keyword.contains(QLatin1Char('"')))
        throw CliError(ExitUsage, QStringLiteral("the keyword contains a double quote (\"), which is not allowed"));
    if (Codepage1252::countUnmappable(keyword) > 0)
        throw CliError(ExitUsage, QStringLiteral("the keyword contains a character outside Windows-1252, which "
                                                 "would become \"?\" and weaken it; choose another keyword"));
    return Codepage1252::fromUnicode(keyword);
}

Text KeywordSource::read(const QCommandLineParser& parser, CliContext& context, bool confirm) {
    const bool fromFile = parser.isSet(FileOption);
    const bool fromFd = parser.isSet(FdOption);
    if (fromFile && fromFd)
        throw CliError(ExitUsage, QStringLiteral("--keyword-file and --keyword-fd cannot be used together"));
    if (fromFile) {
        const QString path = parser.value(FileOption);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw CliError(ExitUsage,
                           QStringLiteral("%1: cannot open the keyword file: %2").arg(path, file.errorString()));
        const QByteArray head = file.read(MaxKeywordBytes + 1);
        const QByteArray line = firstLine(head);
        if (line.size() > MaxKeywordBytes)
            throw CliError(ExitUsage, QStringLiteral("%1: the keyword line is longer than 1 MiB").arg(path));
        return fromUtf8(line);
    }
    if (fromFd) {
        bool ok = false;
        const int fd = parser.value(FdOption).toInt(&ok);
        if (!ok || fd < 0)
            throw CliError(
                ExitUsage,
                QStringLiteral("--keyword-fd needs a file descriptor number, not \"%1\"").arg(parser.value(FdOption)));
        return fromUtf8(readLineFrom(fd, QStringLiteral("file descriptor %1").arg(fd)));
    }
    if (!context.terminal)
        throw CliError(ExitUsage, QStringLiteral("no terminal to ask for the keyword: give it with --keyword-file "
                                                 "FILE or --keyword-fd N"));
    const auto first = context.terminal->askHidden(QStringLiteral("Keyword: "));
    if (!first)
        throw CliError(ExitUsage, QStringLiteral("no keyword was entered"));
    const Text keyword = fromUtf8(*first);
    if (confirm) {
        const auto again = context.terminal->askHidden(QStringLiteral("Keyword again: "));
        if (!again || *again != *first)
            throw CliError(ExitUsage, QStringLiteral("the two keywords differ"));
    }
    return keyword;
}
