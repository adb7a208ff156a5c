// The bridge between Texts and the text boxes' Unicode strings.
#include "Codepage1252.h"

#include <QtTest>

#include <initializer_list>

namespace {

// A string of UTF-16 units as they stand, lone surrogates included.
QString units(std::initializer_list<char16_t> list) {
    // QChar and char16_t have the same size and layout. The explicit length keeps zero units, and
    // QString copies the units, so the result outlives the list.
    return QString(reinterpret_cast<const QChar*>(list.begin()), qsizetype(list.size()));
}

} // namespace

// Checks both directions of the conversion, and that the count fromUnicode hands back agrees with
// countUnmappable on the same string.
class TestCodepage1252 : public QObject {
    Q_OBJECT

private slots:
    void allCodesRoundTrip() {
        Text all;
        for (int code = 0; code < 256; ++code)
            all += char(code);
        const QString unicode = Codepage1252::toUnicode(all);
        QCOMPARE(unicode.size(), 256);
        // Starting at -1 shows that fromUnicode really writes the count; a variable left untouched
        // would fail the comparison with 0.
        qint64 unmappable = -1;
        QCOMPARE(Codepage1252::fromUnicode(unicode, &unmappable), all);
        QCOMPARE(unmappable, qint64(0));
        QCOMPARE(Codepage1252::countUnmappable(unicode), qint64(0));
    }

    void code_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("unicode");
        QTest::newRow("NUL") << 0x00 << 0x0000;
        QTest::newRow("CR") << 0x0D << 0x000D;
        QTest::newRow("letter") << 0x41 << 0x0041;
        QTest::newRow("DEL") << 0x7F << 0x007F;
        QTest::newRow("euro sign") << 0x80 << 0x20AC;
        // The five codes without a character, 0x81, 0x8D, 0x8F, 0x90 and 0x9D, map to the control
        // of the same value. That keeps all 256 codes reversible.
        QTest::newRow("undefined 0x81") << 0x81 << 0x0081;
        QTest::newRow("low quote") << 0x82 << 0x201A;
        QTest::newRow("ellipsis") << 0x85 << 0x2026;
        QTest::newRow("S caron") << 0x8A << 0x0160;
        QTest::newRow("undefined 0x8D") << 0x8D << 0x008D;
        QTest::newRow("undefined 0x8F") << 0x8F << 0x008F;
        QTest::newRow("undefined 0x90") << 0x90 << 0x0090;
        QTest::newRow("left single quote") << 0x91 << 0x2018;
        QTest::newRow("em dash") << 0x97 << 0x2014;
        QTest::newRow("trade mark") << 0x99 << 0x2122;
        QTest::newRow("undefined 0x9D") << 0x9D << 0x009D;
        QTest::newRow("Y diaeresis") << 0x9F << 0x0178;
        QTest::newRow("no-break space") << 0xA0 << 0x00A0;
        QTest::newRow("e acute") << 0xE9 << 0x00E9;
        QTest::newRow("y diaeresis") << 0xFF << 0x00FF;
    }
    void code() {
        QFETCH(int, code);
        QFETCH(int, unicode);
        const Text text(1, char(code));
        QCOMPARE(Codepage1252::toUnicode(text), QString(QChar(unicode)));
        QCOMPARE(Codepage1252::fromUnicode(QString(QChar(unicode))), text);
    }

    // Characters the code page lacks become one "?" each, counted; a surrogate pair is one character.
    void unmappable_data() {
        QTest::addColumn<QString>("string");
        QTest::addColumn<Text>("text");
        QTest::addColumn<qint64>("count");
        QTest::newRow("empty") << QString() << Text() << qint64(0);
        // The literal is split before the 5 because 5 is a hex digit and would otherwise become
        // part of the \x80 escape.
        QTest::newRow("all mappable") << QStringLiteral("Caf\u00e9 \u20ac5")
                                      << Text("Caf\xe9 \x80"
                                              "5")
                                      << qint64(0);
        QTest::newRow("CJK") << QStringLiteral("a\u65e5\u672cb") << Text("a??b") << qint64(2);
        // Codes 0x80 and 0x9F stand for U+20AC and U+0178, which leaves no code for these two
        // controls, unlike U+0081.
        QTest::newRow("C1 control not in the code page") << QStringLiteral("\u0080\u009f") << Text("??") << qint64(2);
        // Cutting the unit down to its low byte would give a NUL here in place of the question
        // mark.
        QTest::newRow("just above 0xFF") << QStringLiteral("\u0100") << Text("?") << qint64(1);
        QTest::newRow("emoji") << QStringLiteral("a\U0001F600b") << Text("a?b") << qint64(1);
        QTest::newRow("two emoji") << QStringLiteral("\U0001F600\U0001F601") << Text("??") << qint64(2);
        // The high surrogate has no partner, so only it is replaced and the b after it must
        // survive.
        QTest::newRow("lone high surrogate") << units({u'a', 0xD83D, u'b'}) << Text("a?b") << qint64(1);
        // Nothing follows the high surrogate, so looking for its partner must stop at the string's
        // end.
        QTest::newRow("lone high surrogate last") << units({u'a', 0xD83D}) << Text("a?") << qint64(1);
        QTest::newRow("lone low surrogate") << units({u'a', 0xDE00, u'b'}) << Text("a?b") << qint64(1);
        // A real question mark is mappable, so the count can't be taken from the question marks in
        // the result.
        QTest::newRow("question mark itself") << QStringLiteral("?") << Text("?") << qint64(0);
    }
    void unmappable() {
        QFETCH(QString, string);
        QFETCH(Text, text);
        QFETCH(qint64, count);
        qint64 counted = -1;
        QCOMPARE(Codepage1252::fromUnicode(string, &counted), text);
        QCOMPARE(counted, count);
        QCOMPARE(Codepage1252::countUnmappable(string), count);
    }

    void longTextRoundTrips() {
        Text text;
        // As 7 is odd, each run of 256 holds every code once, and i / 256 shifts the next run by
        // one: i = 0 gives 0, i = 256 gives 1. A misplaced block would therefore show.
        for (int i = 0; i < 300000; ++i)
            text += char((i * 7 + i / 256) % 256);
        QCOMPARE(Codepage1252::fromUnicode(Codepage1252::toUnicode(text)), text);
    }
};

QTEST_GUILESS_MAIN(TestCodepage1252)
#include "tst_codepage1252.moc"
