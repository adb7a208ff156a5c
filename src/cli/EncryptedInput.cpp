#include "EncryptedInput.h"

#include "CipherDecoder.h"
#include "CliError.h"
#include "CutShort.h"
#include "Failure.h"
#include "NameDisplay.h"
#include "PastTheEnd.h"
#include "ProblemText.h"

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

EncryptedInput::EncryptedInput(InputSource& source) : m_source(source), m_reader(source.device()) {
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

void EncryptedInput::finish(const CipherDecoder& decoder) {
    if (!m_reader.closingQuoteEndsLine())
        fail(QStringLiteral("damaged list: its closing quote (byte %1 of the list) is followed by %2, not by the end "
                            "of its line")
                 .arg(m_reader.listSize() + 1)
                 .arg(describeByte(m_reader.byteAfterClosingQuote())));
    if (decoder.numbersRead() == 0 && decoder.hasOpenNumber())
        fail(QStringLiteral("damaged list: it holds no comma"));
    if (decoder.hasOpenNumber())
        fail(QStringLiteral("damaged list: %1 after its last comma").arg(quantity(decoder.openNumberBytes(), "byte")));
    // A file the tool writes ends with the list's line: more is a second file joined to it, or junk.
    qint64 after = 0;
    try {
        after = m_reader.bytesAfterListLine();
    } catch (const Failure& failure) {
        fail(QString::fromStdString(failure.what()));
    }
    if (after > 0)
        fail(QStringLiteral("%1 after its number list").arg(quantity(after, "byte")));
}

CliError EncryptedInput::numberProblem(const CipherDecoder& decoder) const {
    return CliError(ExitFailed, QStringLiteral("%1: number %2 (byte %3 of the list) %4")
                                    .arg(name())
                                    .arg(decoder.failedNumber())
                                    .arg(decoder.failedByte() + 1)
                                    .arg(describeProblem(decoder.problem())));
}
