#pragma once

#include <QString>

// The exit statuses of kr5.
enum ExitStatus : int {
    ExitDone = 0,
    ExitFailed = 1,       // cannot read or write, a number that cannot be read, a wrong keyword, an empty input
    ExitUsage = 2,        // wrong arguments, a refused keyword, output refused to a terminal
    ExitNotEncrypted = 3, // the input is not an encrypted file of this tool
};

// Ends a command: the message (one line, without "kr5: ") goes to standard error, the status is the exit status.
class CliError {
public:
    CliError(int status, QString message) : m_status(status), m_message(std::move(message)) {}
    int status() const { return m_status; }
    const QString& message() const { return m_message; }

private:
    int m_status;
    QString m_message;
};
