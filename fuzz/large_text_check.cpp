// A manual check, not part of the test suite: a text past 2 GiB through stretching, encoding and decoding
// (and, with a folder given, through the .kr5 and text files), so that every size and index is shown to be
// 64-bit end to end. Built with the sanitizers, a 32-bit overflow anywhere is a report, not a silent wrap.
//
//   krelvo_large_text_check [MiB of text, default 2049] [folder for the files, default: no files]
//
// Needs about 6.5 times the text in memory (the text, its cipher list, the decoded text).
#include "Cipher.h"
#include "OneShot.h"

#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>

namespace {

QElapsedTimer clock_;

[[noreturn]] void die(const char* what) {
    std::fprintf(stderr, "FAILED: %s\n", what);
    std::exit(1);
}

void expect(bool holds, const char* what) {
    if (!holds)
        die(what);
}

void report(const char* step, qint64 bytes) {
    const double seconds = std::max<qint64>(1, clock_.restart()) / 1000.0;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%-34s %8.1f s %9.1f MB/s   peak RSS %6.2f GiB\n", step, seconds, bytes / 1e6 / seconds,
                usage.ru_maxrss / 1024.0 / 1024.0);
    std::fflush(stdout);
}

// Lines of 62 characters from every code but CR and LF, each ended by CR LF, so that a saved and reloaded
// copy must come back unchanged.
Text makeText(qint64 length) {
    Text block;
    for (int line = 0; block.size() < 64 * 1024; ++line) {
        for (int column = 0; column < 62; ++column) {
            int code = (line * 62 + column) * 37 % 256;
            if (code == '\r' || code == '\n')
                code = ' ';
            block += char(code);
        }
        block += "\r\n";
    }
    Text text(length, Qt::Uninitialized);
    for (qint64 done = 0; done < length;) {
        const qint64 n = std::min<qint64>(block.size(), length - done);
        std::memcpy(text.data() + done, block.constData(), size_t(n));
        done += n;
    }
    // End on a line end, so that the saved file loads back as exactly the text plus one line end.
    text[length - 2] = '\r';
    text[length - 1] = '\n';
    return text;
}

// The number for text position `i`, checked where sizes cross 2^31, 2^32 and 2^33 bytes.
void spotCheck(const Text& list, const Text& text, const Text& keyword) {
    const qint64 length = text.size();
    for (const qint64 i : {qint64(0), (qint64(1) << 29) - 1, qint64(1) << 29, (qint64(1) << 30) - 1, qint64(1) << 30,
                           (qint64(1) << 31) - 1, qint64(1) << 31, length - 1}) {
        if (i < 0 || i >= length)
            continue;
        const int value =
            static_cast<unsigned char>(text[i]) + static_cast<unsigned char>(keyword[i % keyword.size()]) + 300;
        const char number[4] = {char('0' + value / 100), char('0' + value / 10 % 10), char('0' + value % 10), ','};
        expect(std::memcmp(list.constData() + 4 * i, number, 4) == 0, "a number past 2 GiB is wrong");
    }
}

} // namespace

int main(int argc, char** argv) {
    const qint64 mebibytes = argc > 1 ? std::atoll(argv[1]) : 2049;
    const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    // A few bytes past a whole number of MiB, so that nothing lines up with a power of two.
    const qint64 length = mebibytes * 1024 * 1024 + 7;
    const Text keyword("Keyword12345");
    std::printf("text of %lld bytes (%.2f GiB), keyword of %lld\n", length, length / 1073741824.0, keyword.size());

    const QString encrypted = folder + QStringLiteral("/large.kr5");
    const QString plain = folder + QStringLiteral("/large.txt");
    qint64 ticks = 0;
    const TickOperation tick = [&ticks](qint64 count) { ticks += count; };

    clock_.start();
    const Text text = makeText(length);
    report("generate text", length);

    const StretchedKeyword forText = StretchKeyword(keyword, length, tick);
    expect(forText.length() >= length + 5 && forText.length() - keyword.size() < length + 5, "stretched length");
    expect(ticks == forText.copies() - 1, "stretching ticks");
    ticks = 0;

    Text list = EncodeText(text, forText, tick);
    report("EncodeText", length);
    expect(list.size() == 4 * length, "the list is not 4 bytes per character");
    expect(ticks == length, "encoding ticks");
    spotCheck(list, text, keyword);

    if (!folder.isEmpty()) {
        WriteEncryptedFile(encrypted, list);
        report("WriteEncryptedFile", length);
        list = Text();
        const std::optional<Text> read = ReadEncryptedFile(encrypted);
        report("ReadEncryptedFile", length);
        expect(read.has_value() && read->size() == 4 * length, "the list read back has another length");
        list = *read;
        spotCheck(list, text, keyword);
    }

    ticks = 0;
    const StretchedKeyword forList = StretchKeyword(keyword, list.size(), tick);
    expect(ticks == forList.copies() - 1, "stretching ticks over the list");
    ticks = 0;
    const Text decoded = DecodeText(list, forList, tick);
    report("DecodeText", length);
    expect(ticks == list.size(), "decoding ticks");
    expect(decoded.size() == length, "decoded length");
    expect(std::memcmp(decoded.constData(), text.constData(), size_t(length)) == 0, "decoded text differs");
    list = Text();

    if (!folder.isEmpty()) {
        SaveTextFile(plain, decoded);
        report("SaveTextFile", length);
        ticks = 0;
        const Text loaded = LoadTextFile(plain, tick);
        report("LoadTextFile", length);
        expect(loaded.size() == length + 2 && loaded.startsWith(decoded) && loaded.endsWith("\r\n\r\n"),
               "the loaded text is not the saved text and one line end");
        expect(ticks == text.count("\r\n") + 1, "loading ticks");
        QFile::remove(encrypted);
        QFile::remove(plain);
    }
    std::printf("OK\n");
    return 0;
}
