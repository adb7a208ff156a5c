#include "KeywordSource.h"

#include "CliContext.h"
#include "CliError.h"
#include "Codepage1252.h"
#include "InputSource.h"
#include "KeywordLine.h"
#include "KeywordTerminal.h"
#include "NameDisplay.h"
#include "NamedDescriptor.h"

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

const QString TerminalName = QStringLiteral("/dev/tty");

QString reason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

[[noreturn]] void tooLong(const QString& name) {
    throw CliError(ExitUsage, QStringLiteral("%1: the keyword line is longer than 1 MiB").arg(name));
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
    return FileIdentity::of(fd).sameFile(FileIdentity::of(STDIN_FILENO));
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

KeywordSource::KeywordSource(const CommandArguments& arguments, CliContext& context) : m_context(context) {
    const std::optional<QByteArray> file = arguments.value(FileOption);
    const std::optional<QByteArray> fd = arguments.value(FdOption);
    if (file && fd)
        throw CliError(ExitUsage, QStringLiteral("--keyword-file and --keyword-fd cannot be used together"));
    if (file) {
        m_name = QStringLiteral("--keyword-file ") + displayName(*file);
        m_given = fromUtf8(readKeywordFile(*file));
    } else if (fd) {
        bool ok = false;
        const int number = QString::fromLatin1(*fd).toInt(&ok);
        if (!ok || number < 0)
            throw CliError(
                ExitUsage,
                QStringLiteral("--keyword-fd needs a file descriptor number, not \"%1\"").arg(displayName(*fd)));
        m_name = QStringLiteral("--keyword-fd %1").arg(number);
        if (!context.callerOpened(number))
            throw CliError(ExitUsage, QStringLiteral("file descriptor %1: is not open: --keyword-fd reads a "
                                                     "descriptor its caller opened")
                                          .arg(number));
        m_given = fromUtf8(readLineFrom(number));
    } else {
        m_name = TerminalName;
    }
}

// Reads the keyword line from a descriptor, taking nothing after its end from a stream it may share with the
// input.
QByteArray KeywordSource::readLineFrom(int fd) {
    m_identity = FileIdentity::of(fd);
    m_stream = fd;
    const KeywordLine::Read read = KeywordLine::fromDescriptor(fd, MaxKeywordBytes);
    if (read.error != 0)
        throw CliError(ExitUsage, QStringLiteral("%1: cannot read the keyword: %2").arg(m_name, reason(read.error)));
    if (read.tooLong)
        tooLong(m_name);
    // The byte after a CR alone belongs to whatever follows the line, and it cannot be given back.
    if (read.strayByte)
        throw CliError(ExitUsage, QStringLiteral("%1: the keyword line ends with a CR alone: end it with LF or CR LF "
                                                 "where the input follows it")
                                      .arg(m_name));
    return read.line;
}

QByteArray KeywordSource::readKeywordFile(const QByteArray& path) {
    if (path.isEmpty())
        throw CliError(ExitUsage, QStringLiteral("--keyword-file needs a file name, not an empty one"));
    // A name of one of the caller's descriptors is that descriptor, as --keyword-fd reads it.
    if (const int named = NamedDescriptor::callersOf(path, m_context); named >= 0)
        return readLineFrom(named);
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw CliError(ExitUsage, QStringLiteral("%1: cannot open: %2").arg(m_name, reason(errno)));
    try {
        m_identity = FileIdentity::of(fd);
        QByteArray line;
        if (m_identity.regular && isStandardInput(fd) && !m_context.inIsClosed) {
            // The file is standard input itself (the same file redirected to it): opened anew it would be read
            // from its start, whatever standard input has read of it, and the keyword line would stay in the
            // input. It is read through standard input.
            line = readLineFrom(STDIN_FILENO);
        } else if (m_identity.regular) {
            line = readFirstLineOfFile(fd, m_name);
        } else {
            // A pipe or a terminal may carry the input after the keyword: leave that where it is.
            line = readLineFrom(fd);
            m_stream = -1; // closed below; the stream itself is shared whoever reads it
        }
        ::close(fd);
        return line;
    } catch (...) {
        ::close(fd);
        throw;
    }
}

void KeywordSource::checkInput(const InputSource& input) const {
    // A pipe, a terminal: one stream, whoever reads it.
    if (!m_identity.regular || !m_identity.sameFile(input.identity()))
        return;
    // Read through one open file (or two at the same place), the input starts where the keyword line ended.
    const int in = input.descriptor();
    if (m_stream >= 0 && in >= 0 && ::lseek(in, 0, SEEK_CUR) == ::lseek(m_stream, 0, SEEK_CUR))
        return;
    throw CliError(ExitUsage, QStringLiteral("%1: is the file the keyword was read from (%2): read again, its "
                                             "keyword line would be taken as input")
                                  .arg(input.name(), m_name));
}

Text KeywordSource::fromUtf8(const QByteArray& utf8) const {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString keyword = decoder.decode(utf8);
    const auto refuse = [this](const QString& problem) {
        throw CliError(ExitUsage, m_name + QStringLiteral(": ") + problem);
    };
    if (decoder.hasError())
        refuse(QStringLiteral("the keyword is not valid UTF-8"));
    if (keyword.isEmpty())
        refuse(QStringLiteral("the keyword is empty"));
    if (keyword.contains(QLatin1Char('"')))
        refuse(QStringLiteral("the keyword contains a double quote (\"), which is not allowed"));
    if (Codepage1252::countUnmappable(keyword) > 0)
        refuse(QStringLiteral("the keyword contains a character outside Windows-1252, which would become \"?\" and "
                              "weaken it; choose another keyword"));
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
        throw CliError(ExitUsage, m_name + QStringLiteral(": no keyword was entered"));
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
    // Asked once for a whole run, however many files it goes through.
    m_given = keyword;
    return keyword;
}
