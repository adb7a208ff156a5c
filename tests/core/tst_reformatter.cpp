// Re-wrapping for the printer: soft breaks after a space past column 60, hard breaks past column 69.
#include "Reformatter.h"
#include "TickLog.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {

Text letters(qsizetype count, char letter = 'x') {
    return Text(count, letter);
}

} // namespace

// A break the reformatter inserts restarts the count at column 1, while a CR of the text itself
// takes column 1 of its new line. The expected values below depend on that difference.
class TestReformatter : public QObject {
    Q_OBJECT

private slots:
    void reformat_data() {
        QTest::addColumn<Text>("text");
        QTest::addColumn<Text>("expected");
        const Text words13 = Text("abcd ").repeated(13);
        QTest::newRow("empty stays empty") << Text() << Text();
        QTest::newRow("short lines untouched") << Text("hello\r\nworld\r\n") << Text("hello\r\nworld\r\n");
        QTest::newRow("69 letters untouched") << letters(69) << letters(69);
        QTest::newRow("70 letters get a break") << letters(70) << letters(70) + "\r\n";
        QTest::newRow("100 letters: 70 and 30") << letters(100) << letters(70) + "\r\n" + letters(30);
        // Thirteen words of five characters put spaces in columns 5, 10 and so on to 65. The one
        // in column 60 comes too early to break at, so the line ends after the one in column 65.
        QTest::newRow("four-letter words: lines of 65")
            << words13 + words13 + "abcd" << words13 + "\r\n" + words13 + "\r\nabcd";
        QTest::newRow("space in column 61 breaks") << letters(60) + " y" << letters(60) + " \r\ny";
        QTest::newRow("space in column 60 does not")
            << letters(59) + " " + letters(20, 'y') << letters(59) + " " + letters(10, 'y') + "\r\n" + letters(10, 'y');
        // CR takes column 1 and LF column 2, so 68 letters fill the line up to column 70 and the
        // other 32 follow the break.
        QTest::newRow("after CR LF text goes on at column 3")
            << "\r\n" + letters(100) << "\r\n" + letters(68) + "\r\n" + letters(32);
        QTest::newRow("a lone CR starts a new count")
            << letters(50) + "\r" + letters(100) << letters(50) + "\r" + letters(69) + "\r\n" + letters(31);
        QTest::newRow("a lone LF counts as a character")
            << "\n" + letters(100) << "\n" + letters(69) + "\r\n" + letters(31);
        QTest::newRow("a tab counts one") << "\t" + letters(100) << "\t" + letters(69) + "\r\n" + letters(31);
        QTest::newRow("long word cut without hyphen")
            << "ab " + letters(80) << "ab " + letters(67) + "\r\n" + letters(13);
        QTest::newRow("NUL and high bytes count one")
            << Text(35, '\0') + Text(35, '\xff') + "z" << Text(35, '\0') + Text(35, '\xff') + "\r\nz";
    }
    void reformat() {
        QFETCH(Text, text);
        QFETCH(Text, expected);
        TickLog ticks;
        QCOMPARE(Reformatter::reformat(text, ticks.operation()), expected);
        // Progress counts the characters read, not the breaks added.
        QCOMPARE(ticks.total, qint64(text.size()));
    }

    // The second run breaks after the 70th letter before it meets the CR LF already there, which
    // leaves an empty line.
    void runningTwiceCanAddBreaks() {
        const Text once = Reformatter::reformat(letters(100), {});
        QCOMPARE(Reformatter::reformat(once, {}), letters(70) + "\r\n\r\n" + letters(30));
    }

    // A text past the display limit keeps every character: without the inserted CR LF it is the input again.
    void noCharacterIsLost() {
        QRandomGenerator random(5);
        Text text;
        while (text.size() < 40000) {
            // The upper bound is exclusive: words have 1 to 94 letters, so some are cut at column
            // 70 and others end at a soft break.
            const int length = random.bounded(1, 95);
            text += Text(length, char('a' + random.bounded(26)));
            text += random.bounded(40) == 0 ? '\n' : ' ';
        }
        TickLog ticks;
        const Text wrapped = Reformatter::reformat(text, ticks.operation());
        // Lines hold at most 70 characters and a lone LF ends none, so 40,000 characters need at
        // least 571 breaks of two bytes.
        QVERIFY(wrapped.size() > text.size() + 2 * 500);
        Text unwrapped = wrapped;
        // The input has no CR, so a CR LF found here was inserted.
        unwrapped.replace("\r\n", "");
        QCOMPARE(unwrapped, text);
        for (const QByteArray& line : wrapped.split('\r'))
            QVERIFY2(line.size() <= 71, line.constData()); // 70 characters and the LF of the break before
        QCOMPARE(ticks.total, qint64(text.size()));
        QVERIFY(ticks.calls < 10);
    }
};

QTEST_GUILESS_MAIN(TestReformatter)
#include "tst_reformatter.moc"
