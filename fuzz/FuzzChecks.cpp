#include "FuzzChecks.h"

#include "Cipher.h"
#include "CipherDecoder.h"
#include "CipherEncoder.h"
#include "Codepage1252.h"
#include "CutShort.h"
#include "EncryptedFileBytes.h"
#include "EncryptedFileDecryptor.h"
#include "EncryptedFileReader.h"
#include "EncryptedFileSource.h"
#include "EncryptedFileWriter.h"
#include "Failure.h"
#include "InvariantBroken.h"
#include "LineEndConverter.h"
#include "OneShot.h"
#include "PastTheEnd.h"
#include "Reformatter.h"
#include "TextFileReader.h"

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <string>

namespace {

void require(bool holds, const std::string& what) {
    if (!holds)
        throw InvariantBroken(what);
}

// The readers take a path, so every input goes through a real file. One folder per process, in memory
// where the machine offers it, so that fuzzing does not wear a disk; removed when the process ends.
class ScratchFolder {
public:
    ScratchFolder() {
        QString base = qEnvironmentVariable("KRELVO_FUZZ_TMP");
        if (base.isEmpty())
            base = QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        m_path = QStringLiteral("%1/krelvo-fuzz-%2").arg(base).arg(QCoreApplication::applicationPid());
        QDir().mkpath(m_path);
    }
    ~ScratchFolder() { QDir(m_path).removeRecursively(); }
    QString file(const char* name) const { return m_path + QLatin1Char('/') + QLatin1String(name); }

private:
    QString m_path;
};

const ScratchFolder& scratch() {
    static const ScratchFolder folder;
    return folder;
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write the scratch file " + path.toStdString());
}

QByteArray readBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the scratch file " + path.toStdString());
    return file.readAll();
}

// Sums the ticks an engine loop reports; a negative batch is itself a fault.
struct TickSum {
    qint64 total = 0;
    TickOperation operation() {
        return [this](qint64 count) {
            require(count >= 0, "a tick batch was negative");
            total += count;
        };
    }
};

// Stretching as written: each pass ticks once and appends one more copy while the stretched keyword is shorter
// than covered + 5. Fuzz inputs are small, so walking the passes one by one costs nothing.
void checkStretch(const StretchedKeyword& stretched, const Text& keyword, qint64 covered, qint64 ticks) {
    qint64 length = keyword.size();
    qint64 passes = 0;
    do {
        ++passes;
        if (length < covered + 5)
            length += keyword.size();
    } while (length < covered + 5);
    require(stretched.keyword() == keyword, "the stretched keyword is not made of the keyword");
    require(stretched.length() == length, "the keyword was not stretched to the fewest copies that cover");
    require(ticks == passes, "stretching ticked a wrong number of times");
}

const Text& fixedKeyword() {
    static const Text keyword("fuzz key");
    return keyword;
}

// Every line end of a file (CR LF, lone LF, lone CR) becomes CR LF, and a last line without one gains one.
Text normaliseLines(const QByteArray& file, qint64* lines) {
    Text result;
    result.reserve(file.size() + 2);
    *lines = 0;
    for (qsizetype i = 0; i < file.size(); ++i) {
        const char c = file[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < file.size() && file[i + 1] == '\n')
                ++i;
            result += "\r\n";
            ++*lines;
        } else {
            result += c;
        }
    }
    if (!file.isEmpty() && file.back() != '\r' && file.back() != '\n') {
        result += "\r\n";
        ++*lines;
    }
    return result;
}

// The re-wrapping rule in its plainest form: a CR restarts the column count, a space past column 60 or any
// character past column 69 is followed by CR LF.
Text plainReformat(const Text& text) {
    Text result;
    int column = 0;
    for (const char c : text) {
        if (c == '\r')
            column = 0;
        result += c;
        ++column;
        if (c == ' ' && column > 60) {
            result += "\r\n";
            column = 0;
        }
        if (column > 69) {
            result += "\r\n";
            column = 0;
        }
    }
    return result;
}

// Decoding in its plainest form: one number at a time, read as a single-precision number by the C library.
// Returns nothing where decoding must fail.
std::optional<Text> plainDecode(const Text& list, const Text& keyword) {
    Text result;
    QByteArray digits;
    qint64 position = 0;
    int last = -1;
    for (const char c : list) {
        if (c != ',') {
            digits += c;
            continue;
        }
        if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), [](char d) { return d >= '0' && d <= '9'; }))
            return std::nullopt;
        const float value = std::strtof(digits.constData(), nullptr);
        if (std::isinf(value))
            return std::nullopt;
        const double d = double(value) - static_cast<unsigned char>(keyword[position % keyword.size()]) - 300;
        if (d < 0)
            return std::nullopt;
        if (d <= 255)
            last = int(std::nearbyint(d));
        if (last >= 0)
            result += char(last);
        digits.clear();
        ++position;
    }
    return result;
}

// Splits a fuzz input into a keyword (its length in the first byte, at least 1) and the rest. Returns false
// when nothing is left for the rest.
bool splitKeyword(const uint8_t* data, size_t size, Text* keyword, Text* rest) {
    if (size < 2)
        return false;
    const size_t keywordLength = std::max<size_t>(1, data[0]);
    if (1 + keywordLength >= size)
        return false;
    *keyword = Text(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(keywordLength));
    *rest =
        Text(reinterpret_cast<const char*>(data + 1 + keywordLength), static_cast<qsizetype>(size - 1 - keywordLength));
    return true;
}

// The 256 characters the code page gives the 256 codes, checked once: every code must come back unchanged.
const QString& codepageCharacters() {
    static const QString characters = [] {
        Text all(256, Qt::Uninitialized);
        for (int code = 0; code < 256; ++code)
            all[code] = static_cast<char>(code);
        const QString string = Codepage1252::toUnicode(all);
        require(string.size() == 256, "the 256 codes did not give 256 characters");
        qint64 unmappable = -1;
        require(Codepage1252::fromUnicode(string, &unmappable) == all, "the 256 codes do not round trip");
        require(unmappable == 0, "a code of the code page was counted as unmappable");
        return string;
    }();
    return characters;
}

// Piece lengths for feeding a streaming reader: mostly short, sometimes empty, sometimes long, from a seed.
class PieceLengths {
public:
    explicit PieceLengths(uint8_t seed) : m_state(seed * 2654435761u + 1) {}
    qint64 next() {
        m_state = m_state * 1103515245u + 12345u;
        const unsigned r = (m_state >> 16) & 0x7fff;
        return r % 8 == 0 ? 0 : r % 8 == 1 ? 1 + r % 4096 : r % 70;
    }

private:
    unsigned m_state;
};

// The outcome of a decoder run: the text, or the failure's message (which names the failing number).
std::string decodeOutcome(const Text& list, const Text& keyword, std::optional<PieceLengths> pieces) {
    Text text;
    try {
        if (!pieces)
            return DecodeText(list, StretchKeyword(keyword, list.size(), {}), {}).toStdString();
        CipherDecoder decoder(keyword);
        for (qint64 at = 0; at < list.size();) {
            const qint64 length = std::min(pieces->next(), list.size() - at);
            decoder.decode(list.constData() + at, length, text);
            at += length;
        }
    } catch (const Failure& failure) {
        return std::string("failed: ") + failure.what();
    }
    return text.toStdString();
}

// Decoding `list` whole, and reading its numbers without a keyword in pieces: the same number problem at the
// same number, or no failure at all before a code failure of decoding.
void checkNumbersOnly(const Text& list, const Text& keyword, PieceLengths& pieces) {
    CipherDecoder decoder(keyword);
    Text text;
    try {
        decoder.decode(list.constData(), list.size(), text);
    } catch (const Failure&) {
    }
    CipherDecoder checker = CipherDecoder::numbersOnly();
    Text none;
    try {
        for (qint64 at = 0; at < list.size();) {
            const qint64 length = std::min(pieces.next(), list.size() - at);
            checker.decode(list.constData() + at, length, none);
            at += length;
        }
    } catch (const Failure&) {
    }
    require(none.isEmpty(), "reading numbers without a keyword gave text");
    if (decoder.problem() == CipherDecoder::Problem::BelowZero) {
        require(checker.problem() == CipherDecoder::Problem::None || checker.failedNumber() > decoder.failedNumber(),
                "reading numbers without a keyword failed before a code below 0");
        return;
    }
    require(checker.problem() == decoder.problem() && checker.failedAt() == decoder.failedAt(),
            "reading numbers without a keyword fails elsewhere than decoding");
    require(checker.numbersRead() == decoder.numbersRead() && checker.openNumberBytes() == decoder.openNumberBytes(),
            "reading numbers without a keyword counts otherwise than decoding");
}

// The window's passes over an encrypted file: measured (from its layout where it can be), decoded for the bar,
// then decoded again for the file, in pieces of `pieceSize`. Both give what the whole list gives, and the bar ends
// where stretching over the true list and decoding it leave it, however wrong the length from the layout was; a
// failure ends a pass where it is found.
void checkStreamPasses(const QString& input, const Text& list, const std::optional<Text>& expected, qint64 pieceSize) {
    EncryptedFileSource source(input);
    require(source.measure(), "the stream finds no signature where the reader found one");
    require(source.listSize() == list.size() || (!source.listSizeExact() && source.listSize() > list.size()),
            "the stream measured the list wrong");
    require(source.listHoldsQuote() == list.contains('"'), "the stream is wrong about a quote in the list");
    const auto stretchTicksOver = [](qint64 length) {
        qint64 ticks = 0;
        StretchKeyword(fixedKeyword(), length, [&](qint64 count) { ticks += count; });
        return ticks;
    };
    const qint64 measured = source.listSize();
    const bool measuredExactly = source.listSizeExact();
    EncryptedFileDecryptor decryptor(fixedKeyword());
    for (int pass = 1; pass <= 2; ++pass) {
        source.startPass();
        TickSum ticks;
        const EncryptedFileDecryptor::Progress progress{ticks.operation(), [&] { ticks.total = 0; }};
        const auto pieces = [&] { return source.nextPiece(pieceSize); };
        Text text;
        const auto sink = [&](QByteArrayView piece) { text.append(piece); };
        bool failed = false;
        try {
            if (pass == 1)
                decryptor.stretchAndDecode(source, sink, progress, pieces);
            else
                decryptor.decode(source, sink, progress.tick, pieces);
        } catch (const Failure&) {
            failed = true;
        }
        require(failed == !expected, "the stream decodes otherwise than the whole list");
        require(failed || text == *expected, "the stream's text differs from the whole list's");
        const qint64 decoded = failed ? decryptor.decoder().failedAt() + 1 : list.size();
        // A failure ends the pass at once: the bar stands where stretching over the length as measured and
        // decoding up to the failure left it, and the length is what was measured.
        const qint64 stretchedOver = failed ? measured : list.size();
        require(ticks.total == (pass == 1 ? stretchTicksOver(stretchedOver) : 0) + decoded,
                "the stream ticked otherwise");
        if (failed)
            require(source.listSize() == measured && source.listSizeExact() == measuredExactly,
                    "the stream read on after a failure");
        else
            require(source.listSize() == list.size() && source.listSizeExact(), "the stream missed the list's length");
    }
}

} // namespace

namespace FuzzChecks {

void encryptedFile(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString input = scratch().file("input.kr5");
    writeBytes(input, bytes);

    std::optional<Text> list;
    try {
        list = ReadEncryptedFile(input);
    } catch (const Failure&) {
        return;
    }
    if (!list)
        return;

    // The writer quotes the list, so a list holding a quote (possible only from a hand-made file with an
    // unquoted field) cannot come back whole; every other list must.
    if (!list->contains('"')) {
        const QString copy = scratch().file("copy.kr5");
        WriteEncryptedFile(copy, *list);
        const QByteArray written = readBytes(copy);
        const QByteArray expected = encryptedFile(*list);
        require(written == expected, "the writer's bytes are not the signature line and the quoted list");
        const std::optional<Text> again = ReadEncryptedFile(copy);
        require(again.has_value(), "a file the writer wrote was read as not encrypted");
        require(*again == *list, "the list written back and read again differs");
    }

    TickSum stretchTicks;
    const StretchedKeyword keyword = StretchKeyword(fixedKeyword(), list->size(), stretchTicks.operation());
    checkStretch(keyword, fixedKeyword(), list->size(), stretchTicks.total);

    const std::optional<Text> expected = plainDecode(*list, fixedKeyword());
    checkStreamPasses(input, *list, expected, 1 + qint64(size % 7));
    TickSum decodeTicks;
    Text decoded;
    try {
        decoded = DecodeText(*list, keyword, decodeTicks.operation());
    } catch (const Failure&) {
        require(!expected, "decoding failed on a list that decodes");
        return;
    }
    require(expected && decoded == *expected, "decoding differs from decoding number by number");
    require(decodeTicks.total == list->size(), "decoding did not tick once per character of the list");
}

void textFile(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString input = scratch().file("input.txt");
    writeBytes(input, bytes);

    TickSum ticks;
    Text loaded;
    try {
        loaded = LoadTextFile(input, ticks.operation());
    } catch (const Failure&) {
        require(bytes.isEmpty(), "loading a readable, non-empty file failed");
        return;
    }
    require(!bytes.isEmpty(), "loading an empty file did not fail");

    qint64 lines = 0;
    require(loaded == normaliseLines(bytes, &lines), "the loaded text is not the file's lines each ended by CR LF");
    require(ticks.total == lines, "loading did not tick once per line");

    // Read again instead of held: every pass hands over the loaded text, the first one ticking as loading does.
    TextFileReader reader(input);
    Text passes[2];
    TickSum passTicks;
    reader.load([&](QByteArrayView piece) { passes[0].append(piece); }, passTicks.operation());
    reader.readAgain([&](QByteArrayView piece) { passes[1].append(piece); });
    require(passes[0] == loaded && passes[1] == loaded && reader.length() == loaded.size(),
            "a pass of the text file reader differs from the loaded text");
    require(passTicks.total == lines, "the reader's first pass did not tick once per line");

    // Saving the loaded text without its last line end writes the loaded text back byte for byte.
    const QString copy = scratch().file("copy.txt");
    SaveTextFile(copy, loaded.chopped(2));
    require(readBytes(copy) == loaded, "saving did not write the text followed by CR LF");
}

void reformat(const uint8_t* data, size_t size) {
    const Text text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TickSum ticks;
    const Text wrapped = Reformatter::reformat(text, ticks.operation());
    require(wrapped == plainReformat(text), "re-wrapping differs from the rule");
    require(ticks.total == text.size(), "re-wrapping did not tick once per character");
}

void codepage(const uint8_t* data, size_t size) {
    const QString& characters = codepageCharacters();

    const Text bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString string = Codepage1252::toUnicode(bytes);
    require(string.size() == bytes.size(), "a code did not become exactly one character");
    for (qsizetype i = 0; i < bytes.size(); ++i)
        require(string[i] == characters[static_cast<unsigned char>(bytes[i])], "a code decoded differently in context");
    qint64 unmappable = -1;
    require(Codepage1252::fromUnicode(string, &unmappable) == bytes, "bytes to characters and back changed them");
    require(unmappable == 0 && Codepage1252::countUnmappable(string) == 0, "a decoded character was unmappable");

    // The same bytes as arbitrary UTF-16, unpaired surrogates included: every character the code page holds
    // becomes its code, every other character a "?". A surrogate pair is one character, so one "?".
    QString utf16(static_cast<qsizetype>(size / 2), Qt::Uninitialized);
    std::memcpy(utf16.data(), data, (size / 2) * sizeof(char16_t));
    Text expected;
    qint64 expectedUnmappable = 0;
    for (qsizetype i = 0; i < utf16.size(); ++i) {
        const qsizetype code = characters.indexOf(utf16[i]);
        if (code < 0 && utf16[i].isHighSurrogate() && i + 1 < utf16.size() && utf16[i + 1].isLowSurrogate())
            ++i;
        expected += code >= 0 ? static_cast<char>(code) : '?';
        expectedUnmappable += code < 0;
    }
    unmappable = -1;
    require(Codepage1252::fromUnicode(utf16, &unmappable) == expected, "characters to codes is not the code page");
    require(unmappable == expectedUnmappable, "fromUnicode miscounted the unmappable characters");
    require(Codepage1252::fromUnicode(utf16) == expected, "fromUnicode without a count gave other codes");
    require(Codepage1252::countUnmappable(utf16) == expectedUnmappable, "countUnmappable miscounted");
}

void cipherRoundTrip(const uint8_t* data, size_t size) {
    Text keyword;
    Text text;
    if (!splitKeyword(data, size, &keyword, &text))
        return;

    TickSum stretchTicks;
    const StretchedKeyword forText = StretchKeyword(keyword, text.size(), stretchTicks.operation());
    checkStretch(forText, keyword, text.size(), stretchTicks.total);

    TickSum encodeTicks;
    const Text list = EncodeText(text, forText, encodeTicks.operation());
    require(encodeTicks.total == text.size(), "encoding did not tick once per character");
    require(list.size() == 4 * text.size(), "the list is not four characters per character");
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int value =
            static_cast<unsigned char>(text[i]) + static_cast<unsigned char>(keyword[i % keyword.size()]) + 300;
        const char number[4] = {char('0' + value / 100), char('0' + value / 10 % 10), char('0' + value % 10), ','};
        require(std::memcmp(list.constData() + 4 * i, number, 4) == 0,
                "a number of the list is not code + keyword code + 300");
    }

    TickSum stretchListTicks;
    const StretchedKeyword forList = StretchKeyword(keyword, list.size(), stretchListTicks.operation());
    checkStretch(forList, keyword, list.size(), stretchListTicks.total);

    TickSum decodeTicks;
    const Text decoded = DecodeText(list, forList, decodeTicks.operation());
    require(decoded == text, "decoding with the same keyword did not give the text back");
    require(decodeTicks.total == list.size(), "decoding did not tick once per character of the list");
}

void cipherDecode(const uint8_t* data, size_t size) {
    Text keyword;
    Text list;
    if (!splitKeyword(data, size, &keyword, &list))
        return;
    TickSum stretchTicks;
    const StretchedKeyword stretched = StretchKeyword(keyword, list.size(), stretchTicks.operation());
    checkStretch(stretched, keyword, list.size(), stretchTicks.total);

    const std::optional<Text> expected = plainDecode(list, keyword);
    TickSum ticks;
    std::optional<Text> decoded;
    try {
        decoded = DecodeText(list, stretched, ticks.operation());
    } catch (const Failure&) {
        require(!expected, "decoding failed on a list that decodes");
        return;
    }
    require(expected.has_value(), "decoding did not fail on a list that cannot be decoded");
    require(*decoded == *expected, "decoding differs from decoding number by number");
    require(ticks.total == list.size(), "decoding did not tick once per character of the list");
}

void chunkedEngine(const uint8_t* data, size_t size) {
    if (size < 1)
        return;
    const uint8_t seed = data[0];
    Text keyword;
    Text input;
    if (!splitKeyword(data + 1, size - 1, &keyword, &input))
        return;

    // Encoding in pieces gives the whole text's list; decoding that list in pieces gives the text back.
    PieceLengths pieces(seed);
    const Text whole = EncodeText(input, StretchKeyword(keyword, input.size(), {}), {});
    Text list(4 * input.size(), Qt::Uninitialized);
    CipherEncoder encoder(keyword);
    for (qint64 at = 0; at < input.size();) {
        const qint64 length = std::min(pieces.next(), input.size() - at);
        encoder.encode(input.constData() + at, length, list.data() + 4 * at);
        at += length;
    }
    require(list == whole, "encoding in pieces differs from encoding the whole text");
    QByteArray written;
    EncryptedFileWriter writer(keyword, [&](QByteArrayView bytes) { written.append(bytes); });
    for (qint64 at = 0; at < input.size();) {
        const qint64 length = std::min(pieces.next(), input.size() - at);
        writer.write(QByteArrayView(input).sliced(at, length));
        at += length;
    }
    writer.finish();
    require(written == encryptedFile(whole), "the encrypted file writer fed in pieces differs from the whole list");
    require(decodeOutcome(list, keyword, pieces) == input.toStdString(), "decoding in pieces lost the text");

    // The input as a hand-made list: the same text, or the same failure at the same number.
    require(decodeOutcome(input, keyword, pieces) == decodeOutcome(input, keyword, std::nullopt),
            "decoding in pieces differs from decoding the whole list");

    // The input as a text file: the converter in pieces loads what LoadTextFile loads.
    const QString path = scratch().file("chunked");
    writeBytes(path, input);
    Text converted;
    LineEndConverter converter;
    for (qint64 at = 0; at < input.size();) {
        const qint64 length = std::min(pieces.next(), input.size() - at);
        converter.convert(input.constData() + at, length, converted);
        at += length;
    }
    converter.finish(converted);
    require(converted == LoadTextFile(path, {}), "the line-end converter differs from LoadTextFile");

    // The input as a hand-made list read without a keyword: the decoder's number rules alone, in pieces, fail
    // where decoding fails for a number's sake, and never for a code.
    checkNumbersOnly(input, keyword, pieces);

    // The input as an encrypted file: the reader in pieces reads what ReadEncryptedFile reads, and learns the
    // same of the list's frame whatever the piece sizes.
    std::string expected;
    try {
        const std::optional<Text> read = ReadEncryptedFile(path);
        expected = read ? "list: " + read->toStdString() : "not encrypted";
    } catch (const CutShort&) {
        expected = "cut short";
    } catch (const PastTheEnd&) {
        expected = "ends early";
    } catch (const Failure&) {
        expected = "failed";
    }
    const auto readInPieces = [&](const std::function<qint64()>& pieceSize, std::string* frame) {
        QBuffer buffer(&input);
        buffer.open(QIODevice::ReadOnly);
        EncryptedFileReader reader(buffer);
        std::string streamed;
        try {
            if (!reader.readSignature())
                return std::string("not encrypted");
            streamed = "list: ";
            for (Text piece = readListPiece(reader, pieceSize()); !piece.isEmpty();
                 piece = readListPiece(reader, pieceSize()))
                streamed += piece.toStdString();
        } catch (const CutShort&) {
            return std::string("cut short");
        } catch (const PastTheEnd&) {
            return std::string("ends early");
        } catch (const Failure&) {
            return std::string("failed");
        }
        require(reader.listSize() == qint64(streamed.size()) - 6, "the reader miscounted the list's bytes");
        *frame = std::to_string(reader.listIsQuoted()) + std::to_string(reader.listHoldsQuote()) +
                 std::to_string(reader.closingQuoteEndsLine());
        return streamed;
    };
    std::string frame;
    std::string wholeFrame;
    require(readInPieces([&] { return 1 + pieces.next(); }, &frame) == expected,
            "the streaming reader differs from ReadEncryptedFile");
    readInPieces([&] { return input.size() + 1; }, &wholeFrame);
    require(frame == wholeFrame, "what the reader learns of the frame depends on the piece sizes");
}

std::span<const Target> targets() {
    static constexpr std::array<Target, 7> all{{
        {"encrypted_file", &encryptedFile},
        {"text_file", &textFile},
        {"reformat", &reformat},
        {"codepage", &codepage},
        {"cipher_round_trip", &cipherRoundTrip},
        {"cipher_decode", &cipherDecode},
        {"chunked_engine", &chunkedEngine},
    }};
    return all;
}

int runForFuzzer(Check check, const uint8_t* data, size_t size) {
    try {
        check(data, size);
    } catch (const InvariantBroken& broken) {
        std::fprintf(stderr, "==krelvo== invariant broken: %s\n", broken.what());
        std::abort();
    } catch (const std::exception& stray) {
        std::fprintf(stderr, "==krelvo== unexpected exception: %s\n", stray.what());
        std::abort();
    }
    return 0;
}

} // namespace FuzzChecks
