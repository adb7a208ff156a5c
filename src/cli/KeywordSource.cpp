#include "KeywordSource.h"

#include "CliContext.h"
#include "CliError.h"
#include "Codepage1252.h"
#include "KeywordLine.h"
#include "KeywordTerminal.h"

#include <QCommandLineParser>
#include <QFile>
#include <QStringDecoder>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A keyword line longer than this is refused rather than read without end from a stream.
constexpr qsizetype MaxKeywordBytes = 1 << 20;

const QString FileOption = QStringLiteral("keyword-file");
const QString FdOption = QStringLiteral("keyword-fd");

QString reason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

[[noreturn]] void tooLong(const QString& name) {
    throw CliError(ExitUsage, QStringLiteral("%1: the keyword line is longer than 1 MiB").arg(name));
}

// Reads the keyword line from a descriptor, taking nothing after its end from a stream it may share with the
// input.
QByteArray readLineFrom(int fd, const QString& name) {
    const KeywordLine::Read read = KeywordLine::fromDescriptor(fd, MaxKeywordBytes);
    if (read.error != 0)
        throw CliError(ExitUsage, QStringLiteral("%1: cannot read the keyword: %2").arg(name, reason(read.error)));
    if (read.tooLong)
        tooLong(name);
    // The byte after a CR alone belongs to whatever follows the line, and it cannot be given back.
    if (read.strayByte)
        throw CliError(ExitUsage, QStringLiteral("%1: the keyword line ends with a CR alone: end it with LF or CR LF "
                                                 "where the input follows it")
                                      .arg(name));
    return read.line;
}

// The first line of a regular file, read in one go: nothing else reads that file.
QByteArray readFirstLineOfFile(int fd, const QString& name) {
    QByteArray head(MaxKeywordBytes + 1, Qt::Uninitialized);
    qsizetype got = 0;
    while (got < head.size()) {
        const ssize_t n = ::read(fd, head.data() + got, std::size_t(head.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw CliError(ExitUsage, QStringLiteral("%1: cannot read the keyword: %2").arg(name, reason(errno)));
        if (n == 0)
            break;
        got += n;
    }
    head.truncate(got);
    const QByteArrayView line = KeywordLine::firstLine(head);
    if (line.size() > MaxKeywordBytes)
        tooLong(name);
    return line.toByteArray();
}

// Whether `fd` is open on the same file as standard input.
bool isStandardInput(int fd) {
    struct stat file = {}, in = {};
    return ::fstat(fd, &file) == 0 && ::fstat(STDIN_FILENO, &in) == 0 && file.st_dev == in.st_dev &&
           file.st_ino == in.st_ino;
}

QByteArray readKeywordFile(const QString& path) {
    if (path.isEmpty())
        throw CliError(ExitUsage, QStringLiteral("--keyword-file needs a file name, not an empty one"));
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw CliError(ExitUsage, QStringLiteral("%1: cannot open the keyword file: %2").arg(path, reason(errno)));
    struct stat info = {};
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    try {
        // A pipe or a terminal may carry the input after the keyword: leave that where it is. So may a file that
        // is standard input itself (/dev/stdin < file): opened anew it would be read from its start, whatever
        // standard input has read of it, and the keyword line would stay in the input. It is read through
        // standard input.
        const int from = regular && isStandardInput(fd) ? STDIN_FILENO : fd;
        QByteArray line = regular && from == fd ? readFirstLineOfFile(fd, path) : readLineFrom(from, path);
        ::close(fd);
        return line;
    } catch (...) {
        ::close(fd);
        throw;
    }
}

bool descriptorIsOpen(const CliContext& context, int fd) {
    if (context.descriptorIsOpen)
        return context.descriptorIsOpen(fd);
    return ::fcntl(fd, F_GETFD) != -1;
}

} // namespace

QList<OptionDefinition> KeywordSource::options() {
    return {{{FileOption},
             QStringLiteral("FILE"),
             QStringLiteral("the keyword is the first line of FILE"),
             QStringLiteral("keyword")},
            {{FdOption},
             QStringLiteral("N"),
             QStringLiteral("the keyword is the first line read from file descriptor N"),
             QStringLiteral("keyword")}};
}

KeywordSource::KeywordSource(const QCommandLineParser& parser, CliContext& context) : m_context(context) {
    const bool fromFile = parser.isSet(FileOption);
    const bool fromFd = parser.isSet(FdOption);
    if (fromFile && fromFd)
        throw CliError(ExitUsage, QStringLiteral("--keyword-file and --keyword-fd cannot be used together"));
    if (fromFile)
        m_given = fromUtf8(readKeywordFile(parser.value(FileOption)));
    if (fromFd) {
        bool ok = false;
        const int fd = parser.value(FdOption).toInt(&ok);
        if (!ok || fd < 0)
            throw CliError(
                ExitUsage,
                QStringLiteral("--keyword-fd needs a file descriptor number, not \"%1\"").arg(parser.value(FdOption)));
        const QString name = QStringLiteral("file descriptor %1").arg(fd);
        if (!descriptorIsOpen(context, fd))
            throw CliError(
                ExitUsage,
                QStringLiteral("%1: is not open: --keyword-fd reads a descriptor its caller opened").arg(name));
        m_given = fromUtf8(readLineFrom(fd, name));
    }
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

Text KeywordSource::keyword(bool confirm) {
    if (m_given)
        return *m_given;
    if (!m_context.terminal)
        throw CliError(ExitUsage, QStringLiteral("no terminal to ask for the keyword: give it with --keyword-file "
                                                 "FILE or --keyword-fd N"));
    const auto first = m_context.terminal->askHidden(QStringLiteral("Keyword: "));
    if (!first)
        throw CliError(ExitUsage, QStringLiteral("no keyword was entered"));
    // The terminal drops what is typed past its line limit without a word: such a keyword may not be the one
    // that was typed, and would not give the file --keyword-file gives.
    if (first->size() >= KeywordTerminal::LineLimit)
        throw CliError(ExitUsage, QStringLiteral("the typed keyword reaches the terminal's line limit of %1 bytes "
                                                 "and may have been cut short: give it with --keyword-file FILE")
                                      .arg(KeywordTerminal::LineLimit));
    const Text keyword = fromUtf8(*first);
    if (confirm) {
        const auto again = m_context.terminal->askHidden(QStringLiteral("Keyword again: "));
        if (!again || *again != *first)
            throw CliError(ExitUsage, QStringLiteral("the two keywords differ"));
    }
    return keyword;
}
