/*
 * Checks the keyword cipher with worked numbers, round trips and slow reference forms.
 * StretchKeyword gives a repeating view of the keyword that reaches five characters past the
 * length asked for. EncodeText writes text code + keyword code + 300 and a comma for each
 * character, and DecodeText subtracts again, here with a view stretched to the length of the list.
 * A number that comes out above 255 repeats the last character, while one below 0 or not made of
 * digits ends in a Failure. The random data comes from fixed seeds, so a failing round turns up
 * again on the next run.
 */
#include "Cipher.h"
#include "Failure.h"
#include "OneShot.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace {

// Sums the batched tick counts and remembers how many calls carried them.
struct TickCount {
    qint64 total = 0;
    qint64 calls = 0;
    // The returned operation holds a pointer to this object, so the count has to stay alive and in
    // place for as long as the operation may be called.
    TickOperation operation() {
        return [this](qint64 count) {
            total += count;
            ++calls;
        };
    }
};

// Builds text from numeric codes, so that code 0 and codes above 127 can be written in a test row
// without escapes or an early end at a NUL.
Text bytes(std::initializer_list<int> codes) {
    Text text;
    for (int code : codes)
        text.append(static_cast<char>(code));
    return text;
}

// Writes the view out as real characters, so that the reference forms can index it without relying
// on the view's own at().
Text stretchedFor(const Text& keyword, qint64 covered) {
    return StretchKeyword(keyword, covered, {}).toText();
}

// The decoding steps taken literally, one character at a time, with a growing digit buffer: the yardstick for
// the fast reader. An empty optional stands for a failure.
std::optional<Text> referenceDecode(const Text& list, const Text& stretched) {
    Text result;
    Text last;
    std::string buffer;
    qint64 position = 0;
    for (char c : list) {
        if (c != ',') {
            buffer += c;
            continue;
        }
        // strtof would accept a sign, a point, an exponent or hexadecimal, so anything but digits
        // is turned away first. The search covers the whole buffer, including a NUL at which
        // c_str() would seem to end.
        if (buffer.empty() || buffer.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        // strtof sets errno on a range error but does not clear it on success, so an old ERANGE
        // would look like a failure of this number.
        errno = 0;
        const float v = std::strtof(buffer.c_str(), nullptr);
        if (errno == ERANGE || std::isinf(v))
            return std::nullopt;
        // With keyword code 97, 398 gives 398 - 97 - 300 = 1, and 999 gives 602, which is above
        // 255 and leaves the last character as it was.
        const double d = static_cast<double>(v) - static_cast<unsigned char>(stretched[position]) - 300;
        if (!(d > 255)) {
            if (d < 0)
                return std::nullopt;
            // By now d lies between 0 and 255, so the cast cannot lose anything. Until a number
            // gets here, last is empty and a number above 255 appends nothing.
            last = Text(1, static_cast<char>(static_cast<int>(std::nearbyint(d))));
        }
        result += last;
        buffer.clear();
        // The position counts numbers, not list characters: one keyword character is used up per
        // comma, also by a number that only repeats.
        ++position;
    }
    // Whatever is left in the buffer had no comma after it and is dropped without being checked.
    return result;
}

// Draws codes from lowest to 255, as the upper bound of bounded() is exclusive. The loop fills the
// whole text, which starts out uninitialized.
Text randomBytes(QRandomGenerator& random, qsizetype length, int lowest = 0) {
    Text text(length, Qt::Uninitialized);
    for (char& c : text)
        c = static_cast<char>(random.bounded(lowest, 256));
    return text;
}

} // namespace

// QTest runs the private slots as tests, and a slot whose name ends in _data supplies the rows for
// the slot of the same name without it. The names in QFETCH have to match the columns added there.
class TestCipher : public QObject {
    Q_OBJECT

private slots:
    void stretchKeyword_data();
    void stretchKeyword();
    void stretchKeywordIsAView();
    void stretchKeywordRefusesEmptyKeyword();
    void encodeText_data();
    void encodeText();
    void encodeTextMatchesNumberByNumberForm();
    void encodeTicksOncePerCharacterInFewCalls();
    void largeTextMatchesNumberByNumberForm();
    void keywordIsCaseSensitive();
    void roundTrip_data();
    void roundTrip();
    void decodeText_data();
    void decodeText();
    void decodeTicksOncePerListCharacterInFewCalls();
    void decodeWithNeighbouringKeywordShiftsOneCharacter();
    void decodeMatchesStepByStepReading();
    void longRunsMatchStepByStepReading_data();
    void longRunsMatchStepByStepReading();
    void decodeEveryNumberWithEveryKeywordCode();
    void decodeFailsAnywhereInALongList_data();
    void decodeFailsAnywhereInALongList();
    void keywordShorterThanItsTextFails();
};

// The view holds whole copies of the keyword until it reaches covered + 5, and each copy added to
// the first is one tick, with at least one tick in all. "abc" over 2 needs 7 characters: 3, 6, 9,
// so two ticks. "xy" over 100 needs 105, which takes 53 copies and 52 ticks.
void TestCipher::stretchKeyword_data() {
    QTest::addColumn<Text>("keyword");
    QTest::addColumn<qint64>("covered");
    QTest::addColumn<Text>("expected");
    QTest::addColumn<qint64>("ticks");

    QTest::newRow("three chars over two: two passes") << Text("abc") << qint64(2) << Text("abcabcabc") << qint64(2);
    QTest::newRow("already covers length + 5: one pass")
        << Text("abcdefg") << qint64(2) << Text("abcdefg") << qint64(1);
    QTest::newRow("one short of length + 5") << Text("abcdef") << qint64(2) << Text("abcdefabcdef") << qint64(1);
    QTest::newRow("empty text still needs five") << Text("k") << qint64(0) << Text("kkkkk") << qint64(4);
    QTest::newRow("long keyword over empty text") << Text("abcdefgh") << qint64(0) << Text("abcdefgh") << qint64(1);
    QTest::newRow("two chars over a hundred") << Text("xy") << qint64(100) << Text("xy").repeated(53) << qint64(52);
}

void TestCipher::stretchKeyword() {
    QFETCH(Text, keyword);
    QFETCH(qint64, covered);
    QFETCH(Text, expected);
    QFETCH(qint64, ticks);

    TickCount count;
    const StretchedKeyword stretched = StretchKeyword(keyword, covered, count.operation());
    QCOMPARE(stretched.toText(), expected);
    QCOMPARE(stretched.length(), expected.size());
    QCOMPARE(count.total, ticks);
    // The ticks come in a single call however many passes they stand for, so the cost of reporting
    // does not grow with the text.
    QCOMPARE(count.calls, qint64(1));
}

// Covers a gigabyte with a keyword of one character. The view keeps just that character and works
// out its length and the character at any position, while the ticks still count the gigabyte + 4
// copies that were never made.
void TestCipher::stretchKeywordIsAView() {
    const qint64 gigabyte = qint64(1) << 30;
    TickCount count;
    const StretchedKeyword stretched = StretchKeyword("q", gigabyte, count.operation());
    QCOMPARE(stretched.keyword(), Text("q"));
    QCOMPARE(stretched.length(), gigabyte + 5);
    QCOMPARE(count.total, gigabyte + 4);
    // The last valid position, one below the length.
    QCOMPARE(stretched.at(gigabyte + 4), static_cast<unsigned char>('q'));
}

// Repeating an empty keyword would never reach the length asked for, so it has to be refused
// instead of looped over.
void TestCipher::stretchKeywordRefusesEmptyKeyword() {
    TickCount count;
    QVERIFY_THROWS_EXCEPTION(Failure, StretchKeyword(Text(), 10, count.operation()));
}

// The rows pin the sum by hand: "A" with "A" is 65 + 65 + 300 = 430. The two extremes, 0 + 0 + 300
// = 300 and 255 + 255 + 300 = 810, show that a number always has three digits, which the size
// checks of 4 list characters per text character rest on.
void TestCipher::encodeText_data() {
    QTest::addColumn<Text>("text");
    QTest::addColumn<Text>("keyword");
    QTest::addColumn<Text>("expected");

    QTest::newRow("smallest number") << bytes({0}) << bytes({0}) << Text("300,");
    QTest::newRow("largest number") << bytes({255}) << bytes({255}) << Text("810,");
    QTest::newRow("one letter") << Text("A") << Text("A") << Text("430,");
    QTest::newRow("CR and LF each to a number") << Text("\r\n") << Text("a") << Text("410,407,");
    // The keyword codes 1 and 2 take turns: 97 + 1, 98 + 2, 99 + 1 and 100 + 2, each plus 300. The
    // equal numbers in the middle come from different letters.
    QTest::newRow("keyword repeats") << Text("abcd") << Text("\x01\x02") << Text("398,400,400,402,");
}

void TestCipher::encodeText() {
    QFETCH(Text, text);
    QFETCH(Text, keyword);
    QFETCH(Text, expected);

    TickCount count;
    const Text list = EncodeText(text, StretchKeyword(keyword, text.size(), {}), count.operation());
    QCOMPARE(list, expected);
    QCOMPARE(count.total, text.size());
}

// Compares the encoder with the sum written out one number at a time, over text lengths from 1 to
// 2999 and keywords of 1 to 39 characters, so that text ends and keyword wraps fall at many
// different places.
void TestCipher::encodeTextMatchesNumberByNumberForm() {
    QRandomGenerator random(7);
    for (int round = 0; round < 50; ++round) {
        const Text text = randomBytes(random, random.bounded(1, 3000));
        const Text keyword = randomBytes(random, random.bounded(1, 40));
        const Text stretched = stretchedFor(keyword, text.size());
        Text expected;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const int value = static_cast<unsigned char>(text[i]) + static_cast<unsigned char>(stretched[i]) + 300;
            expected += Text::number(value) + ',';
        }
        QCOMPARE(EncodeText(text, StretchKeyword(keyword, text.size(), {}), {}), expected);
    }
}

void TestCipher::encodeTicksOncePerCharacterInFewCalls() {
    const Text text(1'000'003, 'e');
    TickCount count;
    const Text list = EncodeText(text, StretchKeyword("key", text.size(), {}), count.operation());
    QCOMPARE(list.size(), 4 * text.size());
    QCOMPARE(count.total, text.size());
    // At most 20 calls for 1,000,003 characters means batches of about 50,000 or more on average.
    // The total above must still be exact, so the last partial batch has to be reported too.
    QVERIFY2(count.calls <= 20, qPrintable(QString::number(count.calls)));
}

// Lists of several megabytes take another way to memory than small ones: the same bytes must come out.
void TestCipher::largeTextMatchesNumberByNumberForm() {
    QRandomGenerator random(31);
    const Text text = randomBytes(random, 2'600'003);
    // Seven characters, which is why the check below can take keyword[i % 7] directly without
    // stretching the keyword.
    const Text keyword("seven!7");
    const Text list = EncodeText(text, StretchKeyword(keyword, text.size(), {}), {});
    QCOMPARE(list.size(), 4 * text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int value = static_cast<unsigned char>(text[i]) + static_cast<unsigned char>(keyword[i % 7]) + 300;
        // As a number and its comma always take four characters, number i starts at 4 * i and can
        // be checked in place, without building a second list of over ten megabytes.
        const char* number = list.constData() + 4 * i;
        if (number[0] - '0' != value / 100 || number[1] - '0' != value / 10 % 10 || number[2] - '0' != value % 10 ||
            number[3] != ',')
            QFAIL(
                qPrintable(QString("character %1: %2 instead of %3,").arg(i).arg(QLatin1String(number, 4)).arg(value)));
    }
    QCOMPARE(DecodeText(list, StretchKeyword(keyword, list.size(), {}), {}), text);
}

// The keyword has 19 characters and the text 18, so its first letter is used just once and a
// change of its case touches one number. Decoding with the other case gives a wrong character, not
// a Failure: 'M' becomes 77 + 115 + 300 = 492, and 492 - 83 - 300 = 109 is 'm'.
void TestCipher::keywordIsCaseSensitive() {
    const Text text("Meet me at noon.\r\n");
    const Text lower = EncodeText(text, StretchKeyword("secret keyword 19ch", text.size(), {}), {});
    const Text upper = EncodeText(text, StretchKeyword("Secret keyword 19ch", text.size(), {}), {});
    QVERIFY(lower != upper);
    QCOMPARE(lower.mid(4), upper.mid(4)); // only the first character meets the changed keyword letter
    const Text back = DecodeText(lower, StretchKeyword("Secret keyword 19ch", lower.size(), {}), {});
    QVERIFY(back != text);
}

void TestCipher::roundTrip_data() {
    QTest::addColumn<Text>("text");
    QTest::addColumn<Text>("keyword");

    Text allCodes;
    for (int code = 0; code < 256; ++code)
        allCodes.append(static_cast<char>(code));
    Text reversed = allCodes;
    std::reverse(reversed.begin(), reversed.end());

    // The codes run against each other, so each number is 255 + 300 = 555. The next two rows reach
    // the ends of the range instead: 555 to 810 with keyword 255, and 300 to 555 with keyword 0.
    QTest::newRow("all codes, keyword of all codes") << allCodes << reversed;
    QTest::newRow("all codes, one-char keyword 255") << allCodes << bytes({255});
    QTest::newRow("all codes, one-char keyword 0") << allCodes << bytes({0});
    QTest::newRow("CR LF lines") << Text("first line\r\nsecond line\r\n\r\nlast") << Text("Keyword12345");
    QTest::newRow("one character") << Text("x") << Text("a long keyword");

    QRandomGenerator random(2024);
    for (int round = 0; round < 20; ++round) {
        const Text text = randomBytes(random, random.bounded(1, 5000));
        const Text keyword = randomBytes(random, random.bounded(1, 30));
        QTest::addRow("random %d", round) << text << keyword;
    }
}

void TestCipher::roundTrip() {
    QFETCH(Text, text);
    QFETCH(Text, keyword);

    const Text list = EncodeText(text, StretchKeyword(keyword, text.size(), {}), {});
    QCOMPARE(list.size(), 4 * text.size());
    // Here the keyword is stretched over the list, not the text. The list is at least as long as
    // the count of its numbers, so the view is sure to reach far enough.
    QCOMPARE(DecodeText(list, StretchKeyword(keyword, list.size(), {}), {}), text);
}

// The ticks column follows one rule: a list that decodes counts all its characters, including a
// dropped end, and a list that fails counts up to and including the comma of the bad number.
// "398,,399," fails at its second comma, so 5.
void TestCipher::decodeText_data() {
    QTest::addColumn<Text>("list");
    QTest::addColumn<Text>("keyword");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<Text>("expected");
    QTest::addColumn<qint64>("ticks");

    // Keyword "a" is code 97, so the number 397 decodes to code 0 and 398 to code 1.
    const Text a("a");
    QTest::newRow("empty list") << Text() << a << false << Text() << qint64(0);
    QTest::newRow("plain") << Text("398,399,") << a << false << bytes({1, 2}) << qint64(8);
    QTest::newRow("leading zeros") << Text("0000397,") << a << false << bytes({0}) << qint64(8);
    QTest::newRow("many leading zeros") << Text(200, '0') + "398," << a << false << bytes({1}) << qint64(204);
    QTest::newRow("above 255 first appends nothing") << Text("999,398,") << a << false << bytes({1}) << qint64(8);
    QTest::newRow("above 255 repeats the last")
        << Text("398,999,399,653,") << a << false << bytes({1, 1, 2, 2}) << qint64(16);
    // Code 0 is a character like any other, not the absence of one.
    QTest::newRow("above 255 repeats a last code 0") << Text("397,999,") << a << false << bytes({0, 0}) << qint64(8);
    QTest::newRow("largest code") << Text("652,") << a << false << bytes({255}) << qint64(4);
    // 1 followed by 38 zeros still fits a float, whose largest value is about 3.4e38, so it counts
    // as above 255 and appends nothing. The later row with 4 in place of 1 is over that limit and
    // fails.
    QTest::newRow("huge but finite") << Text("1") + Text(38, '0') + "," << a << false << Text() << qint64(40);
    QTest::newRow("digits after last comma dropped") << Text("398,12") << a << false << bytes({1}) << qint64(6);
    QTest::newRow("anything after last comma dropped") << Text("398,x y") << a << false << bytes({1}) << qint64(7);
    QTest::newRow("no comma at all") << Text("398") << a << false << Text() << qint64(3);

    QTest::newRow("comma first") << Text(",398,") << a << true << Text() << qint64(1);
    QTest::newRow("two commas") << Text("398,,399,") << a << true << Text() << qint64(5);
    QTest::newRow("sign") << Text("+398,") << a << true << Text() << qint64(5);
    QTest::newRow("minus") << Text("-1,") << a << true << Text() << qint64(3);
    QTest::newRow("decimal point") << Text("398.5,") << a << true << Text() << qint64(6);
    QTest::newRow("leading space") << Text(" 398,") << a << true << Text() << qint64(5);
    QTest::newRow("trailing space") << Text("398 ,") << a << true << Text() << qint64(5);
    QTest::newRow("exponent") << Text("4e2,") << a << true << Text() << qint64(4);
    QTest::newRow("hexadecimal") << Text("0x18e,") << a << true << Text() << qint64(6);
    // The explicit length 5 takes in the NUL and what follows it; without it the text would end
    // after "39".
    QTest::newRow("NUL inside") << Text("39\0"
                                        "8,",
                                        5)
                                << a << true << Text() << qint64(5);
    QTest::newRow("overflows float") << Text(50, '9') + "," << a << true << Text() << qint64(51);
    QTest::newRow("just above float range") << Text("4") + Text(38, '0') + "," << a << true << Text() << qint64(40);
    QTest::newRow("below 0") << Text("398,396,") << a << true << Text() << qint64(8);
    // Twenty good numbers of four characters come first, so the failing comma is character 20 * 4
    // + 4 = 84.
    QTest::newRow("below 0 in a long list")
        << Text("398,").repeated(20) + "000," + Text("398,").repeated(20) << a << true << Text() << qint64(84);
}

void TestCipher::decodeText() {
    QFETCH(Text, list);
    QFETCH(Text, keyword);
    QFETCH(bool, fails);
    QFETCH(Text, expected);
    QFETCH(qint64, ticks);

    const StretchedKeyword stretched = StretchKeyword(keyword, list.size(), {});
    TickCount count;
    if (fails) {
        QVERIFY_THROWS_EXCEPTION(Failure, DecodeText(list, stretched, count.operation()));
    } else {
        QCOMPARE(DecodeText(list, stretched, count.operation()), expected);
    }
    // Checked after a failure as well, so the decoder has to report the ticks it still holds
    // before it throws.
    QCOMPARE(count.total, ticks);
}

void TestCipher::decodeTicksOncePerListCharacterInFewCalls() {
    const Text text(500'001, 'd');
    // The "12" has no comma after it: it adds nothing to the decoded text, but its two characters
    // still count as ticks.
    const Text list = EncodeText(text, StretchKeyword("key", text.size(), {}), {}) + "12";
    TickCount count;
    QCOMPARE(DecodeText(list, StretchKeyword("key", list.size(), {}), count.operation()), text);
    QCOMPARE(count.total, list.size());
    QVERIFY2(count.calls <= 40, qPrintable(QString::number(count.calls)));
}

void TestCipher::decodeWithNeighbouringKeywordShiftsOneCharacter() {
    // The lowest code here is 10 for LF, so one less is still a valid character. A code 0 under
    // the changed keyword letter would come out as -1 and fail the whole list.
    const Text text = Text("hello, world\r\n").repeated(10);
    const Text list = EncodeText(text, StretchKeyword("abc", text.size(), {}), {});
    // Every third keyword character is one higher, so every third character comes back one lower.
    const Text decoded = DecodeText(list, StretchKeyword("abd", list.size(), {}), {});
    QCOMPARE(decoded.size(), text.size());
    for (qsizetype i = 0; i < text.size(); ++i)
        QCOMPARE(static_cast<int>(static_cast<unsigned char>(decoded[i])),
                 static_cast<unsigned char>(text[i]) - (i % 3 == 2 ? 1 : 0));
}

// Lists with numbers of every shape (three digits, extra leading zeros, short, long, above 255, below 0),
// mixed so that the fast blocks meet them at every offset: the decoder must agree with the literal steps.
void TestCipher::decodeMatchesStepByStepReading() {
    QRandomGenerator random(99);
    int failures = 0;
    for (int round = 0; round < 400; ++round) {
        const Text keyword = randomBytes(random, random.bounded(1, 25));
        const int numbers = random.bounded(0, 120);
        // Drawn anew for each round, so some lists are full of odd numbers and others have hardly
        // one among long stretches of plain ones.
        const int oddShapeOneIn = random.bounded(2, 200);
        Text list;
        for (int n = 0; n < numbers; ++n) {
            if (random.bounded(oddShapeOneIn) != 0) {
                const int code = static_cast<unsigned char>(keyword[n % keyword.size()]);
                // 300 + keyword code + 0 to 255 always decodes to a valid character, so a failure
                // can come only from the odd shapes below.
                list += Text::number(300 + code + random.bounded(256)) + ',';
                continue;
            }
            switch (random.bounded(5)) {
            case 0:
                list += Text(random.bounded(1, 4), '0') + Text::number(random.bounded(300, 811)) + ',';
                break;
            case 1:
                // Below 300, so it is negative for any keyword code and the list fails.
                list += Text::number(random.bounded(0, 100)) + ',';
                break;
            case 2:
                // Even 811 with keyword code 255 gives 256, so these numbers always repeat the
                // last character.
                list += Text::number(random.bounded(811, 100000000)) + ',';
                break;
            case 3:
                list += Text::number(random.bounded(300, 811)) + (random.bounded(2) ? ",," : "x,");
                break;
            default:
                // Any of three results, depending on the keyword code: 300 with code 1 is -1, 400
                // with code 50 is 50, and 559 with code 0 is 259.
                list += Text::number(random.bounded(300, 560)) + ',';
                break;
            }
        }
        // About a third of the lists end in digits without a comma, which must be dropped but
        // still counted.
        if (random.bounded(3) == 0)
            list += Text::number(random.bounded(1000));
        const StretchedKeyword stretched = StretchKeyword(keyword, list.size(), {});
        const std::optional<Text> expected = referenceDecode(list, stretched.toText());
        TickCount count;
        if (expected) {
            QCOMPARE(DecodeText(list, stretched, count.operation()), *expected);
            QCOMPARE(count.total, list.size());
        } else {
            ++failures;
            QVERIFY_THROWS_EXCEPTION(Failure, DecodeText(list, stretched, count.operation()));
        }
    }
    // Guards the test itself: if nearly all lists failed, or hardly any, one of the two branches
    // above would be left almost untested.
    QVERIFY(failures > 20);
    QVERIFY(failures < 380);
}

void TestCipher::longRunsMatchStepByStepReading_data() {
    QTest::addColumn<int>("keywordLength");
    QTest::addColumn<int>("repeatOneIn"); // a number above 255 (the last character again) one in so many; 0: none
    QTest::newRow("one character, wrapped many times within a run") << 1 << 0;
    QTest::newRow("19 characters, repeats inside runs") << 19 << 301;
    QTest::newRow("longer than the keyword run, repeats inside runs") << 5000 << 97;
}

// Lists of thousands of numbers as the tool writes them, so that the fast reader goes through long runs: the
// keyword position wraps inside a run, and a number above 255 in the middle of one is taken on its own before the
// run goes on.
void TestCipher::longRunsMatchStepByStepReading() {
    QFETCH(int, keywordLength);
    QFETCH(int, repeatOneIn);
    // The keyword length doubles as the seed, so each row has its own data and gets the same data
    // on each run.
    QRandomGenerator random(keywordLength);
    const Text keyword = randomBytes(random, keywordLength);
    Text list;
    for (int n = 0; n < 20000; ++n) {
        const int code = static_cast<unsigned char>(keyword[n % keyword.size()]);
        // The first number is never a repeat, as there is no character yet to repeat. The test for
        // repeatOneIn > 0 comes before the draw, so a 0 is not passed to bounded().
        const bool repeat = n > 0 && repeatOneIn > 0 && random.bounded(repeatOneIn) == 0;
        // 999 is above 255 for any keyword code: even with 255 it leaves 444.
        list += Text::number(repeat ? 999 : 300 + code + random.bounded(256)) + ',';
    }
    const StretchedKeyword stretched = StretchKeyword(keyword, list.size(), {});
    const std::optional<Text> expected = referenceDecode(list, stretched.toText());
    // The list is built to be valid, so a reference failure means the test data is wrong. It also
    // has to stop here before the empty optional is read.
    QVERIFY(expected);
    QCOMPARE(DecodeText(list, stretched, {}), *expected);
}

// Every three-digit number against every keyword code, in blocks long enough for the fast reader: the codes 0
// and 255 at the edges, a repeat of the character before for anything above 255, and a failure one below 0.
void TestCipher::decodeEveryNumberWithEveryKeywordCode() {
    for (int k = 0; k < 256; ++k) {
        const Text keyword(1, static_cast<char>(k));
        // An 'A' after each tested number makes a repeat easy to tell: a number above 255 must
        // give 'A' again, not the code of the number tested before it.
        const Text letterA = Text::number(300 + k + 'A') + ',';
        Text list;
        Text expected;
        // Starts at the number for code 0, so the first number sets a character and there is
        // always one to repeat. For k = 97, 397 gives code 0, 652 gives 255, and 653 to 999 give
        // the 'A' before them.
        for (int value = 300 + k; value <= 999; ++value) {
            list += Text::number(value) + ',' + letterA;
            expected += (value - 300 - k <= 255 ? static_cast<char>(value - 300 - k) : 'A');
            expected += 'A';
        }
        QCOMPARE(DecodeText(list, StretchKeyword(keyword, list.size(), {}), {}), expected);

        // Puts the number that decodes to -1 after 20 good ones and leaves more good ones behind
        // it, so that it sits inside a long list and not at its end.
        const Text failing = list.left(4 * 20) + Text::number(299 + k) + ',' + list.mid(4 * 20);
        QVERIFY_THROWS_EXCEPTION(Failure, DecodeText(failing, StretchKeyword(keyword, failing.size(), {}), {}));
    }
}

void TestCipher::decodeFailsAnywhereInALongList_data() {
    QTest::addColumn<int>("badNumber");
    QTest::addColumn<Text>("replacement");

    for (int at : {0, 5, 15, 16, 31, 99}) {
        QTest::addRow("letter in number %d", at) << at << Text("3a8");
        QTest::addRow("below 0 at number %d", at) << at << Text("299");
        QTest::addRow("empty number %d", at) << at << Text();
        // ':' and '/' are the neighbours of '9' and '0' in ASCII, so they catch a digit test that
        // is off by one. Taken as a digit worth 10, the colon in "39:" would make 400, which
        // decodes to a valid character instead of failing.
        QTest::addRow("colon first at %d", at) << at << Text(":98");
        QTest::addRow("colon second at %d", at) << at << Text("3:8");
        QTest::addRow("colon third at %d", at) << at << Text("39:");
        QTest::addRow("slash second at %d", at) << at << Text("3/8");
        QTest::addRow("point before the comma at %d", at) << at << Text("398.");
    }
}

void TestCipher::decodeFailsAnywhereInALongList() {
    QFETCH(int, badNumber);
    QFETCH(Text, replacement);

    // Five lines of 22 characters give 110 numbers, so number 99, the highest in the rows, still
    // has others after it.
    const Text text = Text("The quick brown fox.\r\n").repeated(5);
    const Text keyword("abc");
    Text list = EncodeText(text, StretchKeyword(keyword, text.size(), {}), {});
    // Replaces the three digits and leaves the comma, so an empty replacement puts two commas
    // together, or one at the very start of the list.
    list.replace(4 * badNumber, 3, replacement);
    // The good numbers before it take four characters each. An empty number 5 has its comma at
    // index 20, so 21 characters are counted when the decoder gives up.
    const qint64 failingComma = 4 * badNumber + replacement.size();
    TickCount count;
    QVERIFY_THROWS_EXCEPTION(Failure, DecodeText(list, StretchKeyword(keyword, list.size(), {}), count.operation()));
    QCOMPARE(count.total, failingComma + 1);
}

void TestCipher::keywordShorterThanItsTextFails() {
    const Text text("a text longer than its keyword");
    // Built directly because StretchKeyword would have repeated the keyword past the end of the
    // text, and this test needs a view that is too short. Both directions have to refuse it
    // instead of reading on past its end.
    const StretchedKeyword shortKeyword("key", 2);
    QVERIFY_THROWS_EXCEPTION(Failure, EncodeText(text, shortKeyword, {}));
    const Text list = EncodeText(text, StretchKeyword("key", text.size(), {}), {});
    QVERIFY_THROWS_EXCEPTION(Failure, DecodeText(list, shortKeyword, {}));
}

// The guiless main starts a core application without a display. The moc include after it is needed
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCipher)
#include "tst_cipher.moc"
