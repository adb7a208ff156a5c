#include "DevTtyTerminal.h"

#include "KeywordLine.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <iterator>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The longest keyword line read; the rest of a longer line is dropped.
constexpr qsizetype MaxLine = 1 << 20;

// Every signal whose default action ends the program and that a terminal or a user sends at a prompt.
constexpr int Signals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};
int index(int signal) {
    return int(std::find(std::begin(Signals), std::end(Signals), signal) - Signals);
}

// What the signal handlers need to put the terminal back: plain data, set before echo goes off.
volatile sig_atomic_t g_restoreFd = -1;
termios g_saved;
// What the signals did before the prompt: it is what they do once the terminal is back (end the program, or
// first let a file being written clean up after itself).
struct sigaction g_previous[std::size(Signals)];

void restoreAndReraise(int signal) {
    if (g_restoreFd >= 0)
        tcsetattr(g_restoreFd, TCSANOW, &g_saved);
    sigaction(signal, &g_previous[index(signal)], nullptr);
    std::raise(signal);
}

// Echo off for its lifetime, with the signal handlers in place.
class EchoOff {
public:
    explicit EchoOff(int fd) : m_fd(fd) {
        if (tcgetattr(fd, &g_saved) != 0)
            return;
        termios quiet = g_saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        g_restoreFd = fd;
        for (int signal : Signals) {
            // An ignored signal (nohup) stays ignored: the prompt goes on, echo still off.
            sigaction(signal, nullptr, &g_previous[index(signal)]);
            if (g_previous[index(signal)].sa_handler == SIG_IGN)
                continue;
            struct sigaction action = {};
            action.sa_handler = restoreAndReraise;
            sigemptyset(&action.sa_mask);
            sigaction(signal, &action, nullptr);
        }
        tcsetattr(fd, TCSAFLUSH, &quiet);
    }
    ~EchoOff() {
        if (g_restoreFd < 0)
            return;
        tcsetattr(m_fd, TCSANOW, &g_saved);
        g_restoreFd = -1;
        for (int signal : Signals)
            sigaction(signal, &g_previous[index(signal)], nullptr);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    int m_fd;
};

void writeAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += n;
    }
}

} // namespace

DevTtyTerminal::DevTtyTerminal() : m_fd(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC)) {}

DevTtyTerminal::~DevTtyTerminal() {
    if (m_fd >= 0)
        ::close(m_fd);
}

std::optional<QByteArray> DevTtyTerminal::askHidden(const QString& prompt) {
    if (m_fd < 0)
        return std::nullopt;
    KeywordLine::Read read;
    {
        // Echo goes off before the prompt shows, so that nothing typed after the prompt is ever echoed.
        EchoOff echoOff(m_fd);
        writeAll(m_fd, prompt.toUtf8());
        read = KeywordLine::fromDescriptor(m_fd, MaxLine);
        // What is typed past the limit, or after a CR alone, is dropped with the rest of its line, so that the
        // next prompt starts on a line of its own.
        for (KeywordLine::Read rest = read; rest.error == 0 && (rest.tooLong || rest.strayByte);)
            rest = KeywordLine::fromDescriptor(m_fd, MaxLine);
    }
    writeAll(m_fd, "\n"); // the typed line was not echoed, nor was its line end
    if (!read.ended && read.line.isEmpty())
        return std::nullopt;
    return read.line;
}
