#pragma once

#include "ExitStatus.h"

#include <QString>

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
