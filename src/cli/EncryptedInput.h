#pragma once

#include "EncryptedDeviceSource.h"
#include "EncryptedFileDecryptor.h"
#include "EncryptedListEnd.h"
#include "InputSource.h"
#include "Text.h"

#include <QString>
#include <functional>

class CliError;

// The input of decrypt and check: the core's EncryptedDeviceSource over the input, read a step at a time, whose
// list an EncryptedFileDecryptor decodes; what they find becomes kr5's statuses and messages. Every damaged frame
// is a failure here, even where the window reads on without a word: a list not between quotes, one cut short
// before its closing quote, more on its line after the closing quote, a list without a comma or with bytes after
// its last comma, and any byte after the list's line.
class EncryptedInput {
public:
    // How far the input has been read, after each step of the list: for the progress bar.
    using Progress = std::function<void(qint64 position)>;

    // Reads the signature of `input`, which must outlive this. Throws CliError: status 3 for anything but an
    // encrypted file of this tool (an empty or blank input included), 1 when it cannot be read (from its first
    // byte on) or is cut short.
    explicit EncryptedInput(InputSource& input);

    const QString& name() const { return m_input.name(); }
    // The input's size, or -1 when not known in advance: for the progress bar.
    qint64 size() const { return m_input.size(); }

    // Decodes the list through `decryptor`, handing the text to `sink` as it comes (also the text before a
    // number that cannot be decoded), then judges the list's end, reading the input to its end. Throws CliError
    // (status 1) for a damaged list or one that cannot be read, and whatever `sink` throws.
    EncryptedListEnd decode(EncryptedFileDecryptor& decryptor, const EncryptedFileDecryptor::TextSink& sink,
                            const Progress& progress = {});

private:
    Text nextStep();
    void finish(EncryptedListEnd& end);
    CliError numberProblem(const CipherDecoder& decoder) const;
    [[noreturn]] void fail(const QString& problem) const;
    void failIfUnreadable() const;

    InputSource& m_input;
    EncryptedDeviceSource m_source;
};
