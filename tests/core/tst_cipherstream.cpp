// The chunked encoder and decoder against the whole-text functions: every split of the input gives the same
// list, the same text, and the same failure at the same number.
#include "Cipher.h"
#include "CipherDecoder.h"
#include "CipherEncoder.h"
#include "Failure.h"
#include "OneShot.h"

#include <QRandomGenerator>
#include <QTest>

#include <optional>

namespace {

// Checks the chunked encoder and decoder by cutting one input at each length in Steps and
// comparing the result with that of the whole-text functions. The helpers run one input in pieces
// and fold text or failure message into an Outcome, so success and failure are compared alike.
// Later tests read the decoder's counters and failure positions directly. Each run needs a fresh
// coder, because it carries its state from one piece to the next. The small steps cut inside a
// four-byte number, 63 to 65 fall around a 64-byte boundary, and 1 << 20 exceeds every list here,
// giving a single call.
const QList<qint64> Steps = {1, 2, 3, 4, 5, 7, 63, 64, 65, 100, 4096, 1 << 20};

Text everyByte() {
    Text text;
    // The counter is an int because a one-byte counter could never reach 256 and the loop would
    // not end.
    for (int code = 0; code < 256; ++code)
        text.append(char(code));
    return text;
}

// The fixed seed gives the same bytes on every run, so a failing row can be repeated. The buffer
// starts uninitialized, and the loop must therefore write each byte.
Text randomBytes(qint64 size, quint32 seed) {
    QRandomGenerator random(seed);
    Text text(size, Qt::Uninitialized);
    for (char& c : text)
        c = char(random.bounded(256));
    return text;
}

// One encoder serves all pieces, since the place in the keyword has to carry over from one call to
// the next. The list is allocated up front at four bytes per character.
Text encodeInSteps(const Text& text, const Text& keyword, qint64 step) {
    CipherEncoder encoder(keyword);
    Text list(4 * text.size(), Qt::Uninitialized);
    for (qint64 at = 0; at < text.size(); at += step) {
        const qint64 length = std::min(step, text.size() - at);
        // Each character takes four bytes, so the piece starting at character 5 is written from
        // byte 20. Neither gaps nor overlaps arise, even when the last piece is shorter.
        encoder.encode(text.constData() + at, length, list.data() + 4 * at);
    }
    return list;
}

struct Outcome {
    Text text;
    std::optional<std::string> failure;
    // Compares the failure message along with the text, so two runs that fail with different
    // messages are not equal.
    bool operator==(const Outcome&) const = default;
};

// Pieces append to the same text, and a failure ends the run at once. An empty list makes no call
// at all and gives empty text without a failure.
Outcome decodeInSteps(const Text& list, const Text& keyword, qint64 step) {
    CipherDecoder decoder(keyword);
    Outcome outcome;
    try {
        for (qint64 at = 0; at < list.size(); at += step)
            decoder.decode(list.constData() + at, std::min(step, list.size() - at), outcome.text);
    } catch (const Failure& failure) {
        outcome.failure = failure.what();
        // When DecodeText throws, decodeWhole never assigns its text. Characters decoded before
        // the failure would make equal failures compare as different.
        outcome.text.clear(); // nothing of a partial result counts
    }
    return outcome;
}

Outcome decodeWhole(const Text& list, const Text& keyword) {
    Outcome outcome;
    try {
        // The list's size in bytes is used as the keyword length because it can't be less than the
        // count of numbers, whatever their width.
        outcome.text = DecodeText(list, StretchKeyword(keyword, list.size(), {}), {});
    } catch (const Failure& failure) {
        outcome.failure = failure.what();
    }
    return outcome;
}

} // namespace

class TestCipherStream : public QObject {
    Q_OBJECT

private slots:
    void encodeAnySplit_data() {
        QTest::addColumn<Text>("text");
        QTest::addColumn<Text>("keyword");
        QTest::newRow("one byte") << Text("A") << Text("key");
        // An escape such as \x01 takes in all hex digits that follow, so a letter from a to f
        // directly after it would change the keyword. The z here ends it.
        QTest::newRow("every byte") << everyByte() << Text("\xff\x01zq");
        QTest::newRow("line ends") << Text("a\r\nb\nc\rd") << Text("k");
        QTest::newRow("longer than the keyword run") << randomBytes(20000, 1) << Text("a keyword of 19 char");
        QTest::newRow("keyword longer than the text") << randomBytes(300, 2) << randomBytes(5000, 3);
    }

    void encodeAnySplit() {
        QFETCH(Text, text);
        QFETCH(Text, keyword);
        const Text whole = EncodeText(text, StretchKeyword(keyword, text.size(), {}), {});
        for (qint64 step : Steps)
            QCOMPARE(encodeInSteps(text, keyword, step), whole);
    }

    // Every pair of text and keyword codes, through the vector path and the table path alike.
    void everySumIsWrittenAsThreeDigitsAndAComma() {
        // 256 + 15 gives 271 characters. An odd length can't be divided into even-sized blocks, so
        // some characters are left over for the path that handles the rest.
        const Text text = everyByte() + everyByte().left(15);
        for (int k = 0; k < 256; ++k) {
            // With a keyword of one byte, k is added at every position, so the 256 rounds over all
            // text codes cover each pair.
            const Text keyword(1, char(k));
            const Text list = EncodeText(text, StretchKeyword(keyword, text.size(), {}), {});
            QCOMPARE(list.size(), 4 * text.size());
            for (qsizetype i = 0; i < text.size(); ++i) {
                // The cast keeps codes from 128 up positive where char is signed. Sums run from 0
                // + 0 + 300 = 300 to 255 + 255 + 300 = 810, so three digits are enough for each.
                const int value = static_cast<unsigned char>(text[i]) + k + 300;
                QCOMPARE(list.mid(4 * i, 4), QByteArray::number(value) + ',');
            }
        }
    }

    void decodeAnySplit_data() {
        QTest::addColumn<Text>("list");
        QTest::addColumn<Text>("keyword");
        QTest::addColumn<bool>("fails");
        const Text keyword("Zebra!");
        const Text text = randomBytes(5000, 4);
        const Text list = EncodeText(text, StretchKeyword(keyword, text.size(), {}), {});
        QTest::newRow("as written") << list << keyword << false;
        // Only the fifth keyword letter differs, b (98) for a (97). A text code of 0 at such a
        // place is written as 397 and comes out as 397 - 300 - 98 = -1.
        QTest::newRow("wrong keyword, some codes below 0") << list << Text("Zebrb!") << true;
        // Subtracting 1 in place of a letter of at least 33 leaves every code too high, never
        // below 0. Codes above 255 are no failure.
        QTest::newRow("wrong keyword, codes above 255") << list << Text("\x01") << false;
        QTest::newRow("digits after the last comma") << list + "812" << keyword << false;
        QTest::newRow("empty") << Text() << keyword << false;
        QTest::newRow("comma first") << Text(",400,") << keyword << true;
        QTest::newRow("two commas late") << list.left(4000) + "," + list.mid(4000) << keyword << true;
        // Byte 3001 lies after the first digit of a number, as 750 numbers take 3000 bytes.
        QTest::newRow("letter late") << list.left(3001) + "x" + list.mid(3001) << keyword << true;
        // The zeros leave the number's value as it was but make it longer than 4096 bytes, so with
        // every step but the largest it spans several calls.
        QTest::newRow("leading zeros past a chunk")
            << list.left(400) + Text(5000, '0') + list.mid(400) << keyword << false;
        // This is 4 followed by 40 zeros, beyond the largest float of about 3.4 times ten to the
        // 38th.
        QTest::newRow("past single precision") << list.left(400) + "4" + Text(40, '0') + "," << keyword << true;
        QTest::newRow("just below the largest float")
            << list.left(400) + "340282346638528859811704183484516925440," << keyword << false;
        QTest::newRow("long number with a sign") << Text("+") + Text(100, '3') + "," << keyword << true;
        QTest::newRow("above 255 first") << Text("9999,400,9999,") << Text("a") << false;
        // The numbers decode to 0, 1, 0 and 0 with the keyword a (97), since leading zeros don't
        // count.
        QTest::newRow("short numbers") << Text("397,398,0397,00000000000000000000000397,") << Text("a") << false;
        QTest::newRow("halves round to even") << Text("33554433,") << Text("\x01") << false;
    }

    void decodeAnySplit() {
        QFETCH(Text, list);
        QFETCH(Text, keyword);
        QFETCH(bool, fails);
        const Outcome whole = decodeWhole(list, keyword);
        // The whole-text result is checked against the row first. Otherwise both ways could agree
        // on a wrong outcome and pass.
        QCOMPARE(whole.failure.has_value(), fails);
        for (qint64 step : Steps) {
            const Outcome split = decodeInSteps(list, keyword, step);
            // Both messages go into one arg call, so a percent sign with a digit inside the first
            // is not taken for a placeholder. When only the texts differ, this prints "ok / ok".
            QVERIFY2(split == whole, qPrintable(QStringLiteral("step %1: %2 / %3")
                                                    .arg(step)
                                                    .arg(QString::fromStdString(split.failure.value_or("ok")),
                                                         QString::fromStdString(whole.failure.value_or("ok")))));
        }
    }

    // Without a keyword the decoder reads the numbers by the same rules, in any split: it fails at the number
    // decoding fails at for the number's own sake, and never for a code; no text comes out.
    void numbersOnly_data() {
        QTest::addColumn<Text>("list");
        QTest::addColumn<qint64>("numbers");  // read before the end or the failure
        QTest::addColumn<int>("problem");     // CipherDecoder::Problem
        QTest::addColumn<qint64>("failedAt"); // -1 without a failure
        const Text keyword("Zebra!");
        const Text list = EncodeText(randomBytes(5000, 5), StretchKeyword(keyword, 5000, {}), {});
        // A cell must have exactly its column's type, hence the casts to int and qint64 throughout
        // the rows.
        const int none = int(CipherDecoder::Problem::None);
        QTest::newRow("as written") << list << qint64(5000) << none << qint64(-1);
        QTest::newRow("codes below 0 and above 255") << Text("0,1,99999,") << qint64(3) << none << qint64(-1);
        // The two digits lack their comma, so they are neither counted as a number nor a failure.
        QTest::newRow("digits after the last comma") << list + "81" << qint64(5000) << none << qint64(-1);
        QTest::newRow("comma first") << Text(",400,") << qint64(0) << int(CipherDecoder::Problem::EmptyNumber)
                                     << qint64(0);
        QTest::newRow("two commas late") << list.left(4000) + "," + list.mid(4000) << qint64(1000)
                                         << int(CipherDecoder::Problem::EmptyNumber) << qint64(4000);
        // The failure is placed at the number's comma, not at the letter: x is byte 3001, the two
        // digits left follow, and the comma is byte 3004. The 750 numbers before it count as read.
        QTest::newRow("letter in a block") << list.left(3001) + "x" + list.mid(3001) << qint64(750)
                                           << int(CipherDecoder::Problem::NotANumber) << qint64(3004);
        // 100 numbers fill bytes 0 to 399 and the 41 digits fill 400 to 440, so the comma is byte
        // 441.
        QTest::newRow("past single precision") << list.left(400) + "4" + Text(40, '0') + "," << qint64(100)
                                               << int(CipherDecoder::Problem::TooLarge) << qint64(441);
    }

    void numbersOnly() {
        QFETCH(Text, list);
        QFETCH(qint64, numbers);
        QFETCH(int, problem);
        QFETCH(qint64, failedAt);
        for (qint64 step : Steps) {
            CipherDecoder checker = CipherDecoder::numbersOnly();
            Text out;
            bool failed = false;
            try {
                for (qint64 at = 0; at < list.size(); at += step)
                    checker.decode(list.constData() + at, std::min(step, list.size() - at), out);
            } catch (const Failure&) {
                failed = true;
            }
            QCOMPARE(out, Text());
            QCOMPARE(failed, failedAt >= 0);
            QCOMPARE(int(checker.problem()), problem);
            QCOMPARE(checker.failedAt(), failedAt);
            QCOMPARE(checker.numbersRead(), numbers);
        }
    }

    // A failure points at the first byte that is wrong, in any split: the first byte that is no digit, the
    // comma of an empty number, the first byte of a number too large or decoding below 0. With and without a
    // keyword alike.
    void failureNamesItsFirstBadByte_data() {
        QTest::addColumn<Text>("list");
        QTest::addColumn<qint64>("failedByte");
        QTest::addColumn<bool>("numbersOnlyFails"); // a code below 0 needs a keyword
        // 40 numbers make 160 bytes, so whatever is appended begins at byte 160.
        const Text good = EncodeText(randomBytes(40, 9), StretchKeyword("Zebra!", 40, {}), {});
        QTest::newRow("letter inside a number") << good + "41x5," << qint64(162) << true;
        QTest::newRow("letter first") << good + "x415," << qint64(160) << true;
        QTest::newRow("sign") << good.left(80) + "-415," + good.mid(80) << qint64(80) << true;
        QTest::newRow("comma first") << Text(",400,") << qint64(0) << true;
        QTest::newRow("two commas") << good + "," << qint64(160) << true;
        // The size shows only after many digits, perhaps several calls later, yet the byte
        // reported is the number's first.
        QTest::newRow("too large") << good + "4" + Text(40, '0') + "," << qint64(160) << true;
        // This is the 41st number, which meets the fifth keyword letter a (97): 300 - 300 - 97 =
        // -97. Without a keyword 300 is a valid number.
        QTest::newRow("below 0") << good + "300," << qint64(160) << false;
        QTest::newRow("below 0 in a block") << good.left(8) + "300," + good.mid(8) << qint64(8) << false;
    }
    void failureNamesItsFirstBadByte() {
        QFETCH(Text, list);
        QFETCH(qint64, failedByte);
        QFETCH(bool, numbersOnlyFails);
        for (qint64 step : Steps) {
            CipherDecoder decoder("Zebra!");
            CipherDecoder checker = CipherDecoder::numbersOnly();
            for (CipherDecoder* d : {&decoder, &checker}) {
                Text out;
                try {
                    for (qint64 at = 0; at < list.size(); at += step)
                        d->decode(list.constData() + at, std::min(step, list.size() - at), out);
                } catch (const Failure&) {
                }
                // The exception is swallowed above because the position is read from the object
                // afterwards. A run without a failure must report -1.
                const bool fails = d == &decoder || numbersOnlyFails;
                QCOMPARE(d->failedByte(), fails ? failedByte : qint64(-1));
            }
        }
    }

    // Numbers above 255 before the first character give none: the decoder counts the characters it writes,
    // and without a keyword counts those that are above 255 whatever the keyword (above 810) out.
    void charactersLeaveOutLeadingNumbersAbove255_data() {
        QTest::addColumn<Text>("list");
        QTest::addColumn<qint64>("withKeyword"); // keyword "a", code 97: above 652 gives no character
        QTest::addColumn<qint64>("numbersOnly");
        QTest::newRow("all characters") << Text("400,500,") << qint64(2) << qint64(2);
        QTest::newRow("above 810 first") << Text("811,999,400,999,") << qint64(2) << qint64(2);
        // With a (97) the code is 810 - 300 - 97 = 413, so no character. Without a keyword 810
        // still counts, as 255 + 255 + 300 reaches it.
        QTest::newRow("810 first") << Text("810,400,") << qint64(1) << qint64(2);
        QTest::newRow("above 255 for this keyword only") << Text("700,400,") << qint64(1) << qint64(2);
        QTest::newRow("only numbers above 810") << Text("900,").repeated(40) << qint64(0) << qint64(0);
        // The twenty leading numbers are dropped, but the 999 at the end follows a character and
        // counts, giving 20 + 1 = 21.
        QTest::newRow("above 810 after a block")
            << Text("900,").repeated(20) + Text("400,").repeated(20) + Text("999,") << qint64(21) << qint64(21);
    }
    void charactersLeaveOutLeadingNumbersAbove255() {
        QFETCH(Text, list);
        QFETCH(qint64, withKeyword);
        QFETCH(qint64, numbersOnly);
        for (qint64 step : Steps) {
            CipherDecoder decoder("a");
            CipherDecoder checker = CipherDecoder::numbersOnly();
            // Both decoders append to the same text. Its size is compared with the keyword
            // decoder's count alone, so a byte written by the checker would show.
            Text out;
            for (qint64 at = 0; at < list.size(); at += step) {
                const qint64 length = std::min(step, list.size() - at);
                decoder.decode(list.constData() + at, length, out);
                checker.decode(list.constData() + at, length, out);
            }
            QCOMPARE(decoder.characters(), withKeyword);
            QCOMPARE(out.size(), withKeyword);
            QCOMPARE(checker.characters(), numbersOnly);
        }
    }

    void failureNamesTheNumberAndItsComma() {
        CipherDecoder decoder("a");
        Text out;
        // The second number is split after 39 and completed as 396 by the next call: 396 - 300 -
        // 97 = -1. Numbers count from 1 and bytes from 0, so this is number 2 with its comma at
        // byte 7.
        decoder.decode("397,39", 6, out);
        QVERIFY_THROWS_EXCEPTION(Failure, decoder.decode("6,", 2, out));
        QCOMPARE(decoder.problem(), CipherDecoder::Problem::BelowZero);
        QCOMPARE(decoder.failedNumber(), 2);
        QCOMPARE(decoder.failedAt(), 7);
        // The length is given because a plain literal would end at its zero byte and compare as
        // empty. The character decoded before the failure stays in the output.
        QCOMPARE(out, Text("\x00", 1));
        // Spent: it never goes on after a failure.
        QVERIFY_THROWS_EXCEPTION(Failure, decoder.decode("397,", 4, out));
    }

    void openNumberIsReported() {
        CipherDecoder decoder("a");
        Text out;
        decoder.decode("397,3", 5, out);
        // Digits are pending without their comma. The next call completes 397, which decodes to 0
        // and closes the number.
        QVERIFY(decoder.hasOpenNumber());
        decoder.decode("97,", 3, out);
        QVERIFY(!decoder.hasOpenNumber());
        QCOMPARE(decoder.numbersRead(), 2);
        QCOMPARE(out, Text("\x00\x00", 2));
    }
};

// The class has Q_OBJECT in a .cpp file, so the generated .moc has to be included below, after the
// class definition.
QTEST_GUILESS_MAIN(TestCipherStream)
#include "tst_cipherstream.moc"
