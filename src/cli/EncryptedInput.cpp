#include "EncryptedInput.h"

#include "CipherDecoder.h"
#include "CliError.h"
#include "CutShort.h"
#include "Failure.h"
#include "NameDisplay.h"
#include "PastTheEnd.h"
#include "ProblemText.h"

#include <QFileDevice>

namespace {

// What a byte of the file is, for a message: the byte itself where it shows as one.
QString describeByte(int byte) {
    if (byte == '"')
        return QStringLiteral("another quote");
    if (byte == ' ')
        return QStringLiteral("a space");
    if (byte == '\t')
        return QStringLiteral("a tab");
    const char c = char(byte);
    if (byte > ' ' && byte < 0x7f)
        return QStringLiteral("\"%1\"").arg(QLatin1Char(c));
    return QStringLiteral("the byte ") + displayName(QByteArrayView(&c, 1));
}

} // namespace

EncryptedInput::EncryptedInput(InputSource& input) : m_input(input), m_source(input.device()) {
    bool encrypted = false;
    try {
        encrypted = m_source.readSignature();
    } catch (const PastTheEnd&) {
        // Nothing but blanks, or nothing at all: no signature to compare.
    } catch (const CutShort&) {
        failIfUnreadable();
        fail(QStringLiteral("cut short inside its signature line"));
    } catch (const Failure& failure) {
        fail(QString::fromStdString(failure.what()));
    }
    if (!encrypted) {
        failIfUnreadable();
        throw CliError(ExitNotEncrypted,
                       QStringLiteral("%1: not a KRELVO5 encrypted file, or it has been modified").arg(name()));
    }
}

// The signature is read a byte at a time, where a read that fails looks like the end of the input: an input that
// could not be read (a folder, a descriptor open only for writing, an I/O error) is a failure, not a file of
// another kind.
void EncryptedInput::failIfUnreadable() const {
    const auto* file = qobject_cast<const QFileDevice*>(&m_input.device());
    if (file && file->error() != QFileDevice::NoError)
        fail(QStringLiteral("cannot read: %1").arg(file->errorString()));
}

void EncryptedInput::fail(const QString& problem) const {
    throw CliError(ExitFailed, QStringLiteral("%1: %2").arg(name(), problem));
}

Text EncryptedInput::nextStep() {
    Text piece;
    try {
        piece = m_source.nextPiece(InputSource::StepSize);
    } catch (const PastTheEnd&) {
        fail(QStringLiteral("ends before its number list"));
    } catch (const CutShort&) {
        fail(QStringLiteral("cut short: its number list has no closing quote"));
    } catch (const Failure& failure) {
        fail(QString::fromStdString(failure.what()));
    }
    // Before the first step is decoded: an unquoted list is refused whatever its numbers.
    if (!m_source.listIsQuoted())
        fail(QStringLiteral("damaged list: it is not between quotes"));
    return piece;
}

EncryptedListEnd EncryptedInput::decode(EncryptedFileDecryptor& decryptor, const EncryptedFileDecryptor::TextSink& sink,
                                        const Progress& progress) {
    bool stepTaken = false;
    const auto steps = [&] {
        // The step before this one has been decoded and its text handed on.
        if (stepTaken && progress)
            progress(m_input.device().pos());
        stepTaken = true;
        return nextStep();
    };
    EncryptedListEnd end;
    try {
        end = decryptor.decode(m_source, sink, {}, steps);
    } catch (const Failure&) {
        // Reading fails as a CliError: only a number that cannot be decoded comes here.
        throw numberProblem(decryptor.decoder());
    }
    finish(end);
    return end;
}

void EncryptedInput::finish(EncryptedListEnd& end) {
    if (!end.closingQuoteEndsLine)
        fail(QStringLiteral("damaged list: its closing quote (byte %1 of the list) is followed by %2, not by the end "
                            "of its line")
                 .arg(end.listSize + 1)
                 .arg(describeByte(end.byteAfterClosingQuote)));
    if (end.numbers == 0 && end.openNumberBytes > 0)
        fail(QStringLiteral("damaged list: it holds no comma"));
    if (end.openNumberBytes > 0)
        fail(QStringLiteral("damaged list: %1 after its last comma").arg(quantity(end.openNumberBytes, "byte")));
    // A file the tool writes ends with the list's line: more is a second file joined to it, or junk.
    try {
        end.bytesAfterListLine = m_source.countBytesAfterListLine().bytesAfterListLine;
    } catch (const Failure& failure) {
        fail(QString::fromStdString(failure.what()));
    }
    if (end.bytesAfterListLine > 0)
        fail(QStringLiteral("%1 after its number list").arg(quantity(end.bytesAfterListLine, "byte")));
}

CliError EncryptedInput::numberProblem(const CipherDecoder& decoder) const {
    return CliError(ExitFailed, QStringLiteral("%1: number %2 (byte %3 of the list) %4")
                                    .arg(name())
                                    .arg(decoder.failedNumber())
                                    .arg(decoder.failedByte() + 1)
                                    .arg(describeProblem(decoder.problem())));
}
