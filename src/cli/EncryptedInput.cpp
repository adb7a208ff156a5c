#include "EncryptedInput.h"

#include "CipherDecoder.h"
#include "CliError.h"
#include "CutShort.h"
#include "Failure.h"
#include "PastTheEnd.h"
#include "ProblemText.h"

EncryptedInput::EncryptedInput(const QString& path, CliContext& context)
    : m_source(path, context), m_reader(m_source.device()) {
    bool encrypted = false;
    try {
        encrypted = m_reader.readSignature();
    } catch (const PastTheEnd&) {
        // Nothing but blanks, or nothing at all: no signature to compare.
    } catch (const CutShort&) {
        fail(QStringLiteral("cut short inside its signature line"));
    } catch (const Failure& failure) {
        fail(QString::fromStdString(failure.what()));
    }
    if (!encrypted)
        throw CliError(ExitNotEncrypted,
                       QStringLiteral("%1: not a KRELVO5 encrypted file, or it has been modified").arg(name()));
}

void EncryptedInput::fail(const QString& problem) const {
    throw CliError(ExitFailed, QStringLiteral("%1: %2").arg(name(), problem));
}

Text EncryptedInput::next() {
    Text piece;
    try {
        piece = m_reader.readList(InputSource::StepSize);
    } catch (const PastTheEnd&) {
        fail(QStringLiteral("ends before its number list"));
    } catch (const CutShort&) {
        fail(QStringLiteral("cut short: its number list has no closing quote"));
    } catch (const Failure& failure) {
        fail(QString::fromStdString(failure.what()));
    }
    if (!m_reader.listIsQuoted())
        fail(QStringLiteral("damaged list: it is not between quotes"));
    return piece;
}

void EncryptedInput::finish(const CipherDecoder& decoder) const {
    if (!m_reader.closingQuoteEndsLine())
        fail(QStringLiteral("damaged list: a stray quote at byte %1 of the list").arg(m_reader.listSize() + 1));
    if (decoder.numbersRead() == 0 && decoder.hasOpenNumber())
        fail(QStringLiteral("damaged list: it holds no comma"));
    if (decoder.hasOpenNumber())
        fail(QStringLiteral("damaged list: %1 bytes after its last comma").arg(decoder.openNumberBytes()));
}

CliError EncryptedInput::numberProblem(const CipherDecoder& decoder) const {
    return CliError(ExitFailed, QStringLiteral("%1: number %2 (byte %3 of the list) %4")
                                    .arg(name())
                                    .arg(decoder.failedNumber())
                                    .arg(decoder.failedAt() + 1)
                                    .arg(describeProblem(decoder.problem())));
}
