#pragma once

#include <QIODevice>
#include <functional>

class KeywordTerminal;

// What a command talks to: standard input, output and error, and the terminal. The program hands in the real
// ones; tests hand in buffers and a scripted terminal, and run commands in-process.
struct CliContext {
    QIODevice* in = nullptr;
    QIODevice* out = nullptr;
    QIODevice* err = nullptr;
    bool outIsTerminal = false;
    bool errIsTerminal = false;
    // Asks for the keyword without echo; nullptr when there is no terminal.
    KeywordTerminal* terminal = nullptr;
    // Whether the caller handed kr5 this descriptor open; unset, whether it is open now.
    std::function<bool(int)> descriptorIsOpen;
};
