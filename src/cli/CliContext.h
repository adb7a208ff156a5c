#pragma once

#include <QIODevice>
#include <functional>

class KeywordTerminal;

// What a command talks to: standard input, output and error, and the terminal. The program hands in the real
// ones (StandardStreams); tests hand in buffers and a scripted terminal, and run commands in-process.
struct CliContext {
    QIODevice* in = nullptr;
    QIODevice* out = nullptr;
    QIODevice* err = nullptr;
    bool outIsTerminal = false;
    bool errIsTerminal = false;
    // The caller left standard input closed: what stands there now only keeps its number taken.
    bool inIsClosed = false;
    // Asks for the keyword without echo; nullptr when there is no terminal.
    KeywordTerminal* terminal = nullptr;
    // Whether the caller handed kr5 this descriptor open; unset, whether it is open now.
    std::function<bool(int)> descriptorIsOpen;

    bool callerOpened(int fd) const;
    // The descriptor behind one of the streams above, or -1 when it has none (a buffer).
    static int descriptorOf(const QIODevice* device);
};
