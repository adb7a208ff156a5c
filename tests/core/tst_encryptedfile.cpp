// The encrypted file: the writer's exact layout, and the reader meeting files the tool wrote and files it did not.
#include "EncryptedFile.h"
#include "Failure.h"
#include "FixtureFolder.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <unistd.h>

namespace {

enum class Outcome { List, NotEncrypted, Fails };

const QByteArray Signature = QByteArray("\" www.krelvo.example\"");

// A cipher list as the encoder writes it: `count` three-digit numbers, each closed by a comma.
Text numbers(int count) {
    Text list;
    list.reserve(4 * count);
    for (int i = 0; i < count; ++i)
        list += QByteArray::number(300 + (i * 37) % 511) + ',';
    return list;
}

} // namespace

Q_DECLARE_METATYPE(Outcome)

class TestEncryptedFile : public QObject {
    Q_OBJECT

private:
    FixtureFolder m_dir{QStringLiteral(".kr5")};

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void signatureIsASpaceThenAHostName() {
        const QByteArray signature(SignatureLine);
        QVERIFY(signature.startsWith(' '));
        QVERIFY(signature.endsWith(".example"));
        QVERIFY(!signature.contains('"'));
        QCOMPARE(signature.count(' '), 1);
    }

    void writesTwoQuotedLines() {
        const QString path = m_dir.filePath(QStringLiteral("layout.kr5"));
        WriteEncryptedFile(path, "301,810,");
        QCOMPARE(bytesOf(path), QByteArray("\" www.krelvo.example\"\r\n\"301,810,\"\r\n"));
    }

    void writingReplacesTheWholeOldFile() {
        const QString path = m_dir.fixture(QByteArray(5000, 'x'));
        WriteEncryptedFile(path, "300,");
        QCOMPARE(bytesOf(path), Signature + "\r\n\"300,\"\r\n");
    }

    void roundTrip_data() {
        QTest::addColumn<Text>("list");
        QTest::newRow("one number") << Text("300,");
        QTest::newRow("smallest and largest") << Text("300,810,");
        QTest::newRow("empty list") << Text();
        QTest::newRow("a million numbers") << numbers(1000000);
    }
    void roundTrip() {
        QFETCH(Text, list);
        const QString path = m_dir.filePath(QStringLiteral("roundtrip.kr5"));
        WriteEncryptedFile(path, list);
        const std::optional<Text> read = ReadEncryptedFile(path);
        QVERIFY(read.has_value());
        QCOMPARE(read->size(), list.size());
        QVERIFY(*read == list);
    }

    // Files the tool wrote, files it did not, and hostile ones: each gives a list, NotEncrypted or a failure.
    void read_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<Text>("list");
        const QByteArray sig = Signature;
        const QByteArray longNumber = QByteArray(100000, '9');

        QTest::newRow("as written") << sig + "\r\n\"300,301,\"\r\n" << Outcome::List << Text("300,301,");
        QTest::newRow("two words and a comma") << QByteArray("hello,world\r\n") << Outcome::NotEncrypted << Text();
        QTest::newRow("signature in other case")
            << QByteArray("\" WWW.Krelvo.Example\"\r\n\"300,\"\r\n") << Outcome::NotEncrypted << Text();
        QTest::newRow("signature without its space")
            << QByteArray("\"www.krelvo.example\"\r\n\"300,\"\r\n") << Outcome::NotEncrypted << Text();
        QTest::newRow("signature cut short")
            << QByteArray("\" www.krelvo.exampl\"\r\n\"300,\"\r\n") << Outcome::NotEncrypted << Text();
        QTest::newRow("signature running on")
            << QByteArray("\" www.krelvo.examples\"\r\n\"300,\"\r\n") << Outcome::NotEncrypted << Text();
        QTest::newRow("signature unquoted")
            << QByteArray(" www.krelvo.example\r\n\"300,\"\r\n") << Outcome::NotEncrypted << Text();
        QTest::newRow("byte-order mark first") << QByteArray("\xEF\xBB\xBF") + sig + "\r\n\"300,\"\r\n"
                                               << Outcome::NotEncrypted << Text();
        QTest::newRow("empty list") << sig + "\r\n\"\"\r\n" << Outcome::List << Text();
        QTest::newRow("no second line") << sig + "\r\n" << Outcome::Fails << Text();
        QTest::newRow("signature alone, no line end") << sig << Outcome::Fails << Text();
        QTest::newRow("only blanks after the signature") << sig + "\r\n  \t " << Outcome::Fails << Text();
        QTest::newRow("empty file") << QByteArray() << Outcome::Fails << Text();
        QTest::newRow("only blanks") << QByteArray(" \t ") << Outcome::Fails << Text();
        QTest::newRow("extra lines ignored") << sig + "\r\n\"300,\"\r\nmore text\r\n\"400,\"\r\n"
                                             << Outcome::List << Text("300,");
        QTest::newRow("LF line ends") << sig + "\n\"300,\"\n" << Outcome::List << Text("300,");
        QTest::newRow("lone CR line ends") << sig + "\r\"300,\"\r" << Outcome::List << Text("300,");
        QTest::newRow("mixed line ends") << sig + "\n\"300,\"\r\nx\r" << Outcome::List << Text("300,");
        QTest::newRow("no final line end") << sig + "\r\n\"300,\"" << Outcome::List << Text("300,");
        QTest::newRow("both fields on one line") << sig + ",\"300,\"\r\n" << Outcome::List << Text("300,");
        QTest::newRow("blanks before the fields") << " \t" + sig + "\r\n \t \"300,\"\r\n"
                                                  << Outcome::List << Text("300,");
        QTest::newRow("bytes after a closing quote skipped") << sig + " junk\r\n\"300,\"junk\r\n"
                                                             << Outcome::List << Text("300,");
        QTest::newRow("empty line where the list should be") << sig + "\r\n\r\n\"300,\"\r\n" << Outcome::List << Text();
        QTest::newRow("unquoted list ends at its first comma") << sig + "\r\n300,301,\r\n"
                                                               << Outcome::List << Text("300");
        QTest::newRow("unquoted list loses its trailing blanks") << sig + "\r\n 300 \t\r\n"
                                                                 << Outcome::List << Text("300");
        QTest::newRow("unclosed list runs to the end")
            << sig + "\r\n\"300,\r\n301," << Outcome::List << Text("300,\r\n301,");
        QTest::newRow("unclosed signature swallows the file")
            << QByteArray("\" www.krelvo.example\r\n\"300,\"\r\n") << Outcome::NotEncrypted << Text();
        QTest::newRow("unclosed signature that is the whole file")
            << QByteArray("\" www.krelvo.example") << Outcome::Fails << Text();
        QTest::newRow("a lone quote") << QByteArray("\"") << Outcome::NotEncrypted << Text();
        QTest::newRow("quotes only") << QByteArray("\"\"\"\"\"") << Outcome::NotEncrypted << Text();
        QTest::newRow("NUL bytes in the list")
            << sig + raw("\r\n\"300,\0,301,\"\r\n") << Outcome::List << raw("300,\0,301,");
        QTest::newRow("NUL byte before the signature") << QByteArray("\0", 1) + sig + "\r\n\"300,\"\r\n"
                                                       << Outcome::NotEncrypted << Text();
        QTest::newRow("commas only") << QByteArray(",,,,\r\n") << Outcome::NotEncrypted << Text();
        QTest::newRow("commas only after the signature") << sig + "\r\n,,,," << Outcome::List << Text();
        QTest::newRow("digits without commas") << QByteArray("300301302") << Outcome::NotEncrypted << Text();
        QTest::newRow("list of digits without commas") << sig + "\r\n\"300301302\"\r\n"
                                                       << Outcome::List << Text("300301302");
        QTest::newRow("very long number") << sig + "\r\n\"" + longNumber + ",\"\r\n"
                                          << Outcome::List << Text(longNumber + ",");
        QTest::newRow("very long first field") << QByteArray(3000000, '7') << Outcome::NotEncrypted << Text();
        QTest::newRow("very long quoted first field")
            << "\"" + QByteArray(3000000, ' ') + "\"\r\n\"300,\"" << Outcome::NotEncrypted << Text();
        QTest::newRow("bytes 128 to 255 in the list") << sig + "\r\n\"\x80\xff\xa0\"\r\n"
                                                      << Outcome::List << Text("\x80\xff\xa0");
    }
    void read() {
        QFETCH(QByteArray, bytes);
        QFETCH(Outcome, outcome);
        QFETCH(Text, list);
        const QString path = m_dir.fixture(bytes);
        if (outcome == Outcome::Fails) {
            QVERIFY_THROWS_EXCEPTION(Failure, ReadEncryptedFile(path));
            return;
        }
        const std::optional<Text> read = ReadEncryptedFile(path);
        QCOMPARE(read.has_value(), outcome == Outcome::List);
        if (read)
            QCOMPARE(*read, list);
    }

    void unreadablePathFails_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("a folder") << m_dir.path();
        QTest::newRow("no such file") << m_dir.filePath(QStringLiteral("missing.kr5"));
        QTest::newRow("in no such folder") << m_dir.filePath(QStringLiteral("missing/file.kr5"));
        QTest::newRow("empty path") << QString();
    }
    void unreadablePathFails() {
        QFETCH(QString, path);
        QVERIFY_THROWS_EXCEPTION(Failure, ReadEncryptedFile(path));
    }

    void fileWithoutReadPermissionFails() {
        if (geteuid() == 0)
            QSKIP("running as root, a file without read permission can still be read");
        const QString path = m_dir.fixture(Signature + "\r\n\"300,\"\r\n");
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
        QVERIFY_THROWS_EXCEPTION(Failure, ReadEncryptedFile(path));
    }
};

QTEST_GUILESS_MAIN(TestEncryptedFile)
#include "tst_encryptedfile.moc"
