#pragma once

#include "CommandLine.h"
#include "FileIdentity.h"
#include "Text.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

class InputSource;
struct CliContext;

// Where the keyword comes from: --keyword-file, --keyword-fd, or else the terminal. Never the command line or
// the environment, which other users and logs can read. Every refusal names the source.
class KeywordSource {
public:
    static QList<OptionDefinition> options();

    // Checks the keyword options and reads a keyword given by file or descriptor at once: a command makes one
    // before it opens anything, so that a descriptor number never means a file kr5 opened itself, and a keyword
    // sharing a stream with the input is read before the input. Throws CliError (status 2).
    KeywordSource(const CommandArguments& arguments, CliContext& context);

    // Refuses (status 2) an input that is the keyword's own regular file read a second time, by another open
    // file or from another place, where the keyword line would be read again as input. Where the two are one
    // stream (--keyword-fd 0 with standard input, /dev/stdin as both), the input goes on after the keyword line.
    void checkInput(const InputSource& input) const;

    // The keyword converted from UTF-8 to Windows-1252 as the window's keyword box converts it: the one read
    // already (or asked before), or else asked on the terminal (twice when `confirm`). Throws CliError (status 2)
    // for a refused keyword.
    Text keyword(bool confirm);

private:
    // The conversion alone; throws CliError (status 2) naming the source for an empty keyword, a double quote,
    // a character outside Windows-1252 or bytes that are not UTF-8.
    Text fromUtf8(const QByteArray& utf8) const;
    QByteArray readKeywordFile(const QByteArray& path);
    QByteArray readLineFrom(int fd);

    CliContext& m_context;
    QString m_name;          // "--keyword-file NAME", "--keyword-fd N", or the terminal's
    FileIdentity m_identity; // of what the keyword was read from
    int m_stream = -1;       // the caller's descriptor it was read through, which reads on after its line
    std::optional<Text> m_given;
};
