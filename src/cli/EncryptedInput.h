#pragma once

#include "EncryptedFileReader.h"
#include "InputSource.h"
#include "Text.h"

#include <QString>

class CipherDecoder;
class CliError;

// The input of decrypt and check: checks its signature and hands out the number list a step at a time, turning
// what the reader and the decoder find into kr5's statuses and messages. Every damaged frame is a failure here,
// even where the window reads on without a word: a list not between quotes, one cut short before its closing
// quote, more on its line after the closing quote, a list without a comma or with bytes after its last comma,
// and any byte after the list's line.
class EncryptedInput {
public:
    // Reads the signature of `source`, which must outlive this. Throws CliError: status 3 for anything but an
    // encrypted file of this tool (an empty or blank input included), 1 when it cannot be read or is cut short.
    explicit EncryptedInput(InputSource& source);

    const QString& name() const { return m_source.name(); }
    // The input's size, or -1 when not known in advance, and how far it has been read: for the progress bar.
    qint64 size() const { return m_source.size(); }
    qint64 position() { return m_source.device().pos(); }

    // The next step of the list; empty at its end. Throws CliError (status 1).
    Text next();
    // After the list's last step went through `decoder`: throws CliError (status 1) when the file is damaged
    // where the decoder does not fail. Reads the input to its end.
    void finish(const CipherDecoder& decoder);
    // The failure of `decoder` at a number, as kr5 words it.
    CliError numberProblem(const CipherDecoder& decoder) const;

private:
    [[noreturn]] void fail(const QString& problem) const;

    InputSource& m_source;
    EncryptedFileReader m_reader;
};
