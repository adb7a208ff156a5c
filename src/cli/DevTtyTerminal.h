#pragma once

#include "KeywordTerminal.h"

// The controlling terminal, /dev/tty, whatever standard input and output are. Echo is switched off only while a
// line is read, and back on for every way out: a return, an exception, and SIGINT, SIGTERM or SIGHUP, whose
// handlers restore the terminal and then die of the signal as usual.
class DevTtyTerminal : public KeywordTerminal {
public:
    DevTtyTerminal();
    ~DevTtyTerminal() override;
    DevTtyTerminal(const DevTtyTerminal&) = delete;
    DevTtyTerminal& operator=(const DevTtyTerminal&) = delete;

    // Whether there is a controlling terminal to ask.
    bool isOpen() const { return m_fd >= 0; }
    std::optional<QByteArray> askHidden(const QString& prompt) override;

private:
    int m_fd = -1;
};
