#pragma once

#include "CliContext.h"
#include "EncryptedFile.h"
#include "EncryptedFileBytes.h"
#include "FixtureFolder.h"
#include "KeywordTerminal.h"
#include "Kr5.h"

#include <QBuffer>
#include <QStringList>
#include <deque>

// A terminal that answers the prompts from a list and records them.
class ScriptedTerminal : public KeywordTerminal {
public:
    explicit ScriptedTerminal(QList<QByteArray> answers) : m_answers(answers.begin(), answers.end()) {}
    std::optional<QByteArray> askHidden(const QString& prompt) override {
        prompts.append(prompt);
        if (m_answers.empty())
            return std::nullopt;
        QByteArray answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }
    QStringList prompts;

private:
    std::deque<QByteArray> m_answers;
};

// Standard output on a full disk: every write fails.
class FullDevice : public QIODevice {
public:
    FullDevice() { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64) override {
        setErrorString(QStringLiteral("No space left on device"));
        return -1;
    }
};

struct Kr5Run {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// Runs kr5 in-process with buffers as standard input, output and error; the arguments are the exact bytes of
// the program's. `outDevice`, when given, stands in for standard output (and `out` stays empty).
inline Kr5Run runKr5Bytes(const QList<QByteArray>& arguments, QByteArray input = {},
                          KeywordTerminal* terminal = nullptr, bool outIsTerminal = false,
                          QIODevice* outDevice = nullptr) {
    QBuffer in(&input);
    QByteArray outBytes, errBytes;
    QBuffer out(&outBytes), err(&errBytes);
    in.open(QIODevice::ReadOnly);
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    CliContext context;
    context.in = &in;
    context.out = outDevice ? outDevice : &out;
    context.err = &err;
    context.outIsTerminal = outIsTerminal;
    context.terminal = terminal;
    Kr5Run run;
    run.status = Kr5::run(QList<QByteArray>{"kr5"} + arguments, context);
    run.out = outBytes;
    run.err = errBytes;
    return run;
}

// The same with arguments as text, each handed over as its UTF-8 bytes.
inline Kr5Run runKr5(const QStringList& arguments, QByteArray input = {}, KeywordTerminal* terminal = nullptr,
                     bool outIsTerminal = false, QIODevice* outDevice = nullptr) {
    QList<QByteArray> bytes;
    for (const QString& argument : arguments)
        bytes.append(argument.toUtf8());
    return runKr5Bytes(bytes, std::move(input), terminal, outIsTerminal, outDevice);
}

// An encrypted file's bytes around a cipher list, as the window writes them.
inline QByteArray encryptedFileBytes(const QByteArray& list) {
    return encryptedFile(list);
}
