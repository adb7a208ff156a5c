// kr5 run in-process: round trips, byte-for-byte agreement with the window's engine, damaged files, keywords.
#include "Cipher.h"
#include "KeywordLine.h"
#include "Kr5Harness.h"
#include "OneShot.h"
#include "RawFile.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The one keyword behind the tests that need a correct one. initTestCase() writes it into the
// keyword file given to kr5, and the same bytes go to windowEncrypts() and windowDecrypts(), so a
// difference in output comes from the two engines and not from their keywords. It is plain ASCII,
// so its UTF-8 form in the keyword file and its Windows-1252 form are the same bytes.
const QByteArray Keyword("Sesame, open");

// The seed fixes the whole sequence, so a failing row fails again with the same bytes on the next
// run. With `lines` set the result holds no NUL byte: each one drawn becomes a CR or an LF, which
// adds about one line end per 256 bytes, some 2,700 in 700,000 bytes, on top of those drawn
// directly.
Text randomText(qint64 size, quint32 seed, bool lines) {
    QRandomGenerator random(seed);
    Text text(size, Qt::Uninitialized);
    for (char& c : text) {
        c = char(random.bounded(256));
        if (lines && c == '\0')
            c = "\r\n"[random.bounded(2)];
    }
    return text;
}

// The counter is an int because a char could not reach the end value 256. Codes from 128 up wrap
// when they are narrowed to a signed char, but the byte stored is still the wanted one, so the
// text holds 256 different bytes, NUL, CR, LF and the double quote among them.
Text everyByte() {
    Text text;
    for (int code = 0; code < 256; ++code)
        text.append(char(code));
    return text;
}

} // namespace

// Each test runs kr5 in this process through runKr5() or runKr5Bytes() and judges its status, its
// two output streams and the files it leaves. Qt Test calls initTestCase() first, then each test
// once per row of its _data() function. All tests share m_folder and the keyword file in it, so a
// name used there, such as "never" or "missing", is reserved for the whole run; tests that list a
// folder's content make one of their own.
class TestKr5 : public QObject {
    Q_OBJECT

private:
    // Holds the input files made with fixture() and the named paths of the tests. It lives as long
    // as the test object, so files made for one row are still there during later rows.
    FixtureFolder m_folder{QString()};
    // Path of the file that withKeyword() hands over. It is set in initTestCase(), which Qt Test
    // runs before any _data() function; rows that call withKeyword() while they are being built
    // rely on that order.
    QString m_keywordFile;

    // The .kr5 file the window writes for the text file at `path`.
    QByteArray windowEncrypts(const QString& path, const QByteArray& keyword) {
        // The reference for encryption goes through the engine's own functions: load, stretch the
        // keyword to the length of the text, encode, write, then read the file back. Going through
        // the disk puts the signature line and quotes into the comparison, not just the number
        // list.
        const Text text = LoadTextFile(path, {});
        // One fixed name, overwritten by each call. That is why the bytes are returned and not the
        // path: the next call would change the file behind an earlier result.
        const QString target = m_folder.filePath(QStringLiteral("window.kr5"));
        WriteEncryptedFile(target, EncodeText(text, StretchKeyword(keyword, text.size(), {}), {}));
        return bytesOf(target);
    }

    // The text file the window saves after decrypting the .kr5 file at `path`.
    QByteArray windowDecrypts(const QString& path, const QByteArray& keyword) {
        // The result is dereferenced without a test, so `path` must name a file that
        // ReadEncryptedFile() accepts. The tests call this helper for files on which kr5 decrypt
        // has just ended with status 0.
        const Text list = *ReadEncryptedFile(path);
        const QString target = m_folder.filePath(QStringLiteral("window.txt"));
        // The keyword is stretched to the size of the list in bytes, which is more than is needed:
        // every number takes at least its comma, so "500,501," has 8 bytes for 2 characters.
        // Stretching to the character count would mean counting the numbers first.
        SaveTextFile(target, DecodeText(list, StretchKeyword(keyword, list.size(), {}), {}));
        return bytesOf(target);
    }

    // Numbers the folders of namesAreBytes(): bytes-1, bytes-2 and so on. Each row gets an empty
    // folder, so a file found under a decoded name was made by that row.
    int m_rows = 0;

    // A file made by the system's own calls, under a name that is bytes.
    static void writeRaw(const QByteArray& path, const QByteArray& bytes) {
        // The name goes to the system as it is, without passing through QString, which could not
        // carry a byte such as \xe9 that is not valid UTF-8. O_TRUNC lets a test overwrite a file
        // it made before. A failed check below ends this helper and marks the test as failed, but
        // the test that called it goes on.
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, bytes.constData(), std::size_t(bytes.size())), ssize_t(bytes.size()));
        QCOMPARE(::close(fd), 0);
    }

    // Takes the list by value, so the caller's list stays as it was, and appends after whatever is
    // there. The option therefore follows the input names on the command line, and kr5 has to
    // accept options in that place.
    QStringList withKeyword(QStringList arguments) {
        return arguments << QStringLiteral("--keyword-file") << m_keywordFile;
    }

private slots:
    void initTestCase() {
        // Without the folder every later test would fail for a reason of its own; a failure here
        // makes Qt Test skip them.
        QVERIFY(m_folder.isValid());
        // The CR LF and the second line are part of the test: if the reader took the CR or the
        // next line into the keyword, the output would no longer match the window's, which gets
        // the bare Keyword.
        m_keywordFile = m_folder.fixture(Keyword + "\r\nsecond line is not read\n");
    }

    void roundTrip_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("one byte") << QByteArray("x");
        QTest::newRow("every byte") << everyByte();
        QTest::newRow("CR LF") << QByteArray("one\r\ntwo\r\n");
        QTest::newRow("LF") << QByteArray("one\ntwo\n");
        QTest::newRow("CR") << QByteArray("one\rtwo\r");
        QTest::newRow("no final line end") << QByteArray("one\r\ntwo");
        QTest::newRow("only a line end") << QByteArray("\r\n");
        // The 262,143 letters put the CR at byte 262,144, which is 256 times 1024, and the LF
        // right after it, so a reader that takes steps of that size sees the two halves of one
        // line end in different steps. The random part then runs over further steps, and the CR
        // appended last leaves a lone CR at the very end of the text.
        QTest::newRow("longer than one step, CR LF split across steps")
            << randomText(700'000, 7, true).append("\r").prepend(QByteArray(262'143, 'a') + "\r\n");
    }

    // --binary gives back the exact bytes; the default mode gives what the window gives, file for file.
    void roundTrip() {
        QFETCH(QByteArray, input);
        const QString plain = m_folder.fixture(input);

        // Encryption reads a named file and the decryption below reads standard input, so one pass
        // covers both ways of giving the input. No -o is used: the result comes back through the
        // buffer in `out`.
        const Kr5Run encrypted = runKr5(withKeyword({"encrypt", "--binary", plain}));
        QCOMPARE(encrypted.status, 0);
        QCOMPARE(encrypted.err, QByteArray());
        const Kr5Run decrypted = runKr5(withKeyword({"decrypt", "--binary"}), encrypted.out);
        QCOMPARE(decrypted.status, 0);
        QVERIFY(decrypted.out == input);

        const Kr5Run asWindow = runKr5(withKeyword({"encrypt", plain}));
        // Only the default mode refuses an empty input; the --binary pass above has already taken
        // the same file with status 0. There is no encrypted file to compare after a refusal, so
        // the row ends here.
        if (input.isEmpty()) {
            QCOMPARE(asWindow.status, 1);
            QVERIFY(asWindow.err.contains("is empty"));
            QCOMPARE(asWindow.out, QByteArray());
            return;
        }
        QCOMPARE(asWindow.status, 0);
        QVERIFY(asWindow.out == windowEncrypts(plain, Keyword));
        const QString kr5File = m_folder.fixture(asWindow.out);
        const Kr5Run back = runKr5(withKeyword({"decrypt", kr5File}));
        QCOMPARE(back.status, 0);
        // The comparison is with what the window would save and not with `input`, because the
        // default mode does not give the input back: it adds a line end. For "text\r\n" the
        // decrypted text is "text\r\n\r\n", as terminalPrompt() shows.
        QVERIFY(back.out == windowDecrypts(kr5File, Keyword));
    }

    // Lists the window reads but never writes: short numbers, leading zeros, values above 255, digits after the
    // last comma, numbers cut by the steps of the reader.
    void handMadeListsDecodeAsTheWindowDecodes_data() {
        QTest::addColumn<QByteArray>("file");
        QByteArray mixed;
        QRandomGenerator random(11);
        // Each number runs from 430 to 555 and gets 0 to 3 leading zeros, so an entry with its
        // comma is 4 to 7 bytes long. Because the lengths vary, the ends of the reader's steps
        // fall at changing places inside the numbers over the 600,000 bytes. The fixed seed keeps
        // the list the same in each run.
        while (mixed.size() < 600'000)
            mixed += QByteArray(random.bounded(4), '0') + QByteArray::number(430 + random.bounded(126)) + ",";
        QTest::newRow("mixed lengths across steps") << encryptedFileBytes(mixed);
        // The same value 999 stands before and after the first character. At the start it gives no
        // character, later on it does, so the row fails if the decoder treats both places alike.
        QTest::newRow("above 255 first") << encryptedFileBytes("999,500,999,");
        // Blanks before the signature, a lone CR as line end and blanks before the opening quote:
        // the frame is read loosely up to the list. After the closing quote the rule is strict, as
        // the rows of damagedFrames_data() show.
        QTest::newRow("blanks and lone CR") << QByteArray("  \" www.krelvo.example\"\r \t\"500,\"\r");
    }

    // Nothing here states the expected text. The row passes when kr5 and the window's functions
    // give the same bytes for a list that neither of them wrote.
    void handMadeListsDecodeAsTheWindowDecodes() {
        QFETCH(QByteArray, file);
        const QString path = m_folder.fixture(file);
        const Kr5Run run = runKr5(withKeyword({"decrypt", path}));
        QCOMPARE(run.status, 0);
        QVERIFY(run.out == windowDecrypts(path, Keyword));
    }

    // Each damaged file fails with its status and a message naming the file, and -o leaves nothing behind.
    void damagedFiles_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        // Five characters give five numbers of three digits, each with its comma: 20 bytes. The
        // positions in the messages below follow from that: whatever is added after `good` is
        // number 6 and begins at byte 21.
        const Text good = EncodeText("Hello", StretchKeyword(Keyword, 5, {}), {});
        QTest::newRow("wrong signature") << QByteArray("\" www.krelvo.exampel\"\r\n\"500,\"\r\n") << 3
                                         << "not a KRELVO5 encrypted file";
        QTest::newRow("plain text") << QByteArray("Dear John, how are you\r\n") << 3 << "not a KRELVO5 encrypted file";
        QTest::newRow("empty file") << QByteArray() << 3 << "not a KRELVO5 encrypted file";
        QTest::newRow("truncated after the signature")
            << QByteArray("\" www.krelvo.example\"\r\n") << 1 << "ends before its number list";
        QTest::newRow("empty list") << encryptedFileBytes("") << 1 << "the number list is empty";
        QTest::newRow("quotes in the list")
            << QByteArray("\" www.krelvo.example\"\r\n5\"00\r\n") << 1 << "damaged list: it is not between quotes";
        // A comma in front makes the first number empty, so the fault is at number 1, byte 1,
        // although the five numbers after it are well formed.
        QTest::newRow("comma first") << encryptedFileBytes("," + good) << 1 << "number 1 (byte 1 of the list) is empty";
        // The byte named is the first one that is wrong: the first that is no digit, the first of a number
        // that is wrong as a whole.
        QTest::newRow("letter") << encryptedFileBytes(good.left(8) + "4x1," + good.mid(8)) << 1
                                << "number 3 (byte 10 of the list) is not a decimal number";
        // The number is a 4 with 39 zeros, 4e39, while the largest single precision value is about
        // 3.4e38. It must be reported as too large and not become an infinity that is decoded
        // further.
        QTest::newRow("past single precision") << encryptedFileBytes(good + "4" + QByteArray(39, '0') + ",") << 1
                                               << "number 6 (byte 21 of the list) is too large";
        // The list is well formed and the fault shows only in decoding: 300 is too small for any
        // character under this keyword. The message names both causes because the tool cannot tell
        // a wrong keyword from a changed number.
        QTest::newRow("wrong keyword, code below 0") << encryptedFileBytes(good + "300,") << 1
                                                     << "number 6 (byte 21 of the list) decodes to a character "
                                                        "code below 0: wrong keyword or damaged file";
    }

    void damagedFiles() {
        QFETCH(QByteArray, file);
        QFETCH(int, status);
        QFETCH(QString, message);
        const QString path = m_folder.fixture(file);
        // A folder for each row, named after the row, so the listings below see nothing but what
        // this row's runs leave there.
        QDir folder(m_folder.filePath(QStringLiteral("out-%1").arg(QTest::currentDataTag())));
        QVERIFY(folder.mkpath(QStringLiteral(".")));
        const QString target = folder.filePath(QStringLiteral("plain.txt"));

        const Kr5Run run = runKr5(withKeyword({"decrypt", "-o", target, path}));
        QCOMPARE(run.status, status);
        QVERIFY2(run.err.startsWith("kr5: " + path.toUtf8() + ": "), run.err.constData());
        QVERIFY2(run.err.contains(message.toUtf8()), run.err.constData());
        QCOMPARE(run.err.count('\n'), 1);
        // Hidden files are listed too: output collected under a temporary name starting with a dot
        // would otherwise be left behind unnoticed. This first run has no earlier target; the
        // second run below has one.
        QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden), QStringList());

        // An earlier file of that name stays as it was.
        QFile earlier(target);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
        earlier.close();
        // The same failing run with the target already there. A tool that opened the target for
        // writing before it had checked the whole list would have emptied it by now, even though
        // the status would be the same.
        QCOMPARE(runKr5(withKeyword({"decrypt", "-o", target, path})).status, status);
        QCOMPARE(bytesOf(target), QByteArray("earlier"));
        QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden), QStringList{"plain.txt"});
    }

    // A damaged frame around the list: decrypt and check give the same status and one line naming the file, and
    // decrypt -o writes nothing. A file the tool writes ends with the list's line: any byte after it is damage.
    void damagedFrames_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        // The rows put their frames together by hand from the signature line, the quotes and the
        // line end, so that each part can be left out or damaged on its own. encryptedFileBytes()
        // gives the whole frame where only the list or the bytes after it matter.
        const QByteArray sig = signatureLine();
        // 70,000 times 4 bytes is 280,000, more than the 262,144 bytes after which
        // roundTrip_data() expects a new step. The fault in the rows that use it lies at the far
        // end, so it must be found in a later step than the opening quote.
        const QByteArray longList = QByteArray("500,").repeated(70'000); // longer than a step
        const QString notEncrypted = QStringLiteral("not a KRELVO5 encrypted file, or it has been modified");
        // Status 3 says that the signature was not found, status 1 that the file began like an
        // encrypted one and is damaged after that. Unlike in damagedFiles(), the message here is
        // the whole text after the file name, because damagedFrames() compares the complete line.
        QTest::newRow("zero bytes") << QByteArray() << 3 << notEncrypted;
        QTest::newRow("blanks only") << QByteArray(" \t\r\n \r\n") << 3 << notEncrypted;
        QTest::newRow("cut short inside the signature")
            << QByteArray("\"") + SignatureLine << 1 << "cut short inside its signature line";
        QTest::newRow("unquoted list") << sig + "  500,501,\r\n" << 1 << "damaged list: it is not between quotes";
        // The list lacks its opening quote, and the quote further inside must not be taken for
        // one. Skipping ahead to the first quote would read "01," as the list.
        QTest::newRow("unquoted list holding a quote") << sig + "500,5\"01,\r\n"
                                                       << 1 << "damaged list: it is not between quotes";
        QTest::newRow("empty line for a list") << sig + "\r\n\"500,\"\r\n"
                                               << 1 << "damaged list: it is not between quotes";
        QTest::newRow("cut short inside the list")
            << sig + "\"500,501,5" << 1 << "cut short: its number list has no closing quote";
        QTest::newRow("cut short after a comma, past a step")
            << sig + "\"" + longList << 1 << "cut short: its number list has no closing quote";
        QTest::newRow("cut short after the opening quote")
            << sig + "\"" << 1 << "cut short: its number list has no closing quote";
        QTest::newRow("no comma") << encryptedFileBytes("500501502") << 1 << "damaged list: it holds no comma";
        QTest::newRow("digits after the last comma, past a step")
            << encryptedFileBytes(longList + "50") << 1 << "damaged list: 2 bytes after its last comma";
        QTest::newRow("one digit after the last comma")
            << encryptedFileBytes("500,5") << 1 << "damaged list: 1 byte after its last comma";
        // Whatever follows the closing quote on its line is named as it is.
        QTest::newRow("a quote inside the list") << sig + "\"500,5\"01,\"\r\n"
                                                 << 1
                                                 << "damaged list: its closing quote (byte 6 of the list) is followed "
                                                    "by \"0\", not by the end of its line";
        QTest::newRow("more after the closing quote") << sig + "\"500,\"501,\r\n"
                                                      << 1
                                                      << "damaged list: its closing quote (byte 5 of the list) is "
                                                         "followed by \"5\", not by the end of its line";
        QTest::newRow("two closing quotes") << sig + "\"500,\"\"\r\n"
                                            << 1
                                            << "damaged list: its closing quote (byte 5 of the list) is followed by "
                                               "another quote, not by the end of its line";
        QTest::newRow("a space after the closing quote") << sig + "\"500,\" \r\n"
                                                         << 1
                                                         << "damaged list: its closing quote (byte 5 of the list) is "
                                                            "followed by a space, not by the end of its line";
        // A byte that cannot be printed is named by its code, so that the message stays readable
        // and on one line. Space and quote have words of their own in the rows above, since they
        // would be hard to see between quotes.
        QTest::newRow("a control byte after the closing quote")
            << sig + "\"500,\"\x01\r\n"
            << 1
            << "damaged list: its closing quote (byte 5 of the list) is followed by the byte \\x01, not by the end of "
               "its line";
        // The count begins after the list's own line end: "more" is 4 bytes, CR LF 2 and the quote
        // 1, which makes 7. The last byte being a quote must not make the reader look there for
        // the end of the list.
        QTest::newRow("extra lines after the list")
            << encryptedFileBytes("500,") + "more\r\n\"" << 1 << "7 bytes after its number list";
        QTest::newRow("two files joined")
            << encryptedFileBytes("500,") + encryptedFileBytes("501,") << 1
            << QStringLiteral("%1 bytes after its number list").arg(encryptedFileBytes("501,").size());
        QTest::newRow("an empty line after the list") << encryptedFileBytes("500,") + "\r\n"
                                                      << 1 << "2 bytes after its number list";
        QTest::newRow("one byte after the list") << encryptedFileBytes("500,") + "\n"
                                                 << 1 << "1 byte after its number list";
        // This row and the next mark where tolerance ends: the list's line may end with a lone LF
        // or with nothing at all. Their status is 0, so the message column is not used.
        QTest::newRow("a lone LF ends the list's line") << sig + "\"500,\"\n" << 0 << "";
        QTest::newRow("no line end after the list") << sig + "\"500,\"" << 0 << "";
    }

    void damagedFrames() {
        QFETCH(QByteArray, file);
        QFETCH(int, status);
        QFETCH(QString, message);
        const QString path = m_folder.fixture(file);
        QDir folder(m_folder.filePath(QStringLiteral("frame-%1").arg(QTest::currentDataTag())));
        QVERIFY(folder.mkpath(QStringLiteral(".")));
        const QString target = folder.filePath(QStringLiteral("plain.txt"));

        const Kr5Run decrypted = runKr5(withKeyword({"decrypt", "-o", target, path}));
        // check gets no keyword. The frame can be judged without one, so both commands must reach
        // the same verdict and the same words.
        const Kr5Run checked = runKr5({"check", path});
        for (const Kr5Run& run : {decrypted, checked}) {
            QCOMPARE(run.status, status);
            if (status == 0) {
                QCOMPARE(run.err, QByteArray());
                continue;
            }
            // The whole line is compared and not just a part of it, so a second message or a
            // changed path would fail here.
            QCOMPARE(run.err, "kr5: " + path.toUtf8() + ": " + message.toUtf8() + "\n");
        }
        // One listing covers both outcomes: with status 0 the decrypted file and nothing else,
        // with any other status an empty folder, hidden files included.
        QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden), status == 0 ? QStringList{"plain.txt"} : QStringList());
    }

    void checkReportsWithoutKeyword_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("well formed") << encryptedFileBytes("500,501,502,") << 0
                                     << "a KRELVO5 encrypted file holding 3 characters; its number list is well formed";
        QTest::newRow("digits after the last comma")
            << encryptedFileBytes("500,50") << 1 << "damaged list: 2 bytes after its last comma";
        QTest::newRow("two commas") << encryptedFileBytes("500,,501,") << 1 << "number 2 (byte 5 of the list) is empty";
        // The 39 nines are just under 1e39 and so past single precision, as in
        // damagedFiles_data(). This fault is found without a keyword, because it lies in the
        // number and not in what it decodes to. The number starts at byte 5, after the four bytes
        // of "500,".
        QTest::newRow("too large") << encryptedFileBytes("500," + QByteArray(39, '9') + ",") << 1
                                   << "number 2 (byte 5 of the list) is too large";
        QTest::newRow("one character")
            << encryptedFileBytes("500,") << 0
            << "a KRELVO5 encrypted file holding 1 character; its number list is well formed";
        // Above 810 a first number is above 255 whatever the keyword: decrypt writes nothing for it.
        QTest::newRow("numbers above 810 first")
            << encryptedFileBytes("811,999,500,900,") << 0
            << "a KRELVO5 encrypted file holding 2 characters; its number list is well formed";
        // The border case to the row above: 810 can still be a character under some keyword, so
        // check, which does not know the keyword, counts it. With 811 and 999 in front the first
        // two numbers are left out and 500 and 900 remain; here both numbers count.
        QTest::newRow("810 first") << encryptedFileBytes("810,500,") << 0
                                   << "a KRELVO5 encrypted file holding 2 characters; its number list is well formed";
        QTest::newRow("bytes after the list")
            << encryptedFileBytes("500,") + "junk" << 1 << "4 bytes after its number list";
        QTest::newRow("not encrypted") << QByteArray("text\r\n") << 3 << "not a KRELVO5 encrypted file";
    }

    void checkReportsWithoutKeyword() {
        QFETCH(QByteArray, file);
        QFETCH(int, status);
        QFETCH(QString, message);
        // Neither a keyword option nor a terminal is given, so the run would fail if check asked
        // for a keyword.
        const Kr5Run run = runKr5({"check", m_folder.fixture(file)});
        QCOMPARE(run.status, status);
        // A good verdict is the command's result and goes to standard output, a bad one goes to
        // standard error. When the check fails, both streams are shown.
        QVERIFY2((status == 0 ? run.out : run.err).contains(message.toUtf8()), (run.out + run.err).constData());
    }

    // The keyword as the window's box turns it into Windows-1252: the same typed keyword opens the same file.
    void keywordIsConvertedAsTheWindowDoes() {
        const QString plain = m_folder.fixture("text\r\n");
        // The keyword file holds UTF-8, where ü and ß take two bytes each and the euro sign three.
        // In Windows-1252 each is one byte: \xfc, \xdf and \x80.
        const QString keyFile = m_folder.fixture(QStringLiteral("Grüße €").toUtf8() + "\n");
        const Kr5Run run = runKr5({"encrypt", "--keyword-file", keyFile, plain});
        QCOMPARE(run.status, 0);
        // The literal is split because e is a hexadecimal digit: written in one piece, \xdfe would
        // be read as a single escape and not as \xdf followed by the letter.
        QVERIFY(run.out == windowEncrypts(plain, "Gr\xfc\xdf"
                                                 "e \x80"));
    }

    // A refused keyword is refused by name of its source: the keyword file, the descriptor, the terminal.
    void refusedKeywords_data() {
        QTest::addColumn<QByteArray>("keyword");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << QByteArray("\n") << "the keyword is empty";
        QTest::newRow("double quote") << QByteArray("say \"hi\"")
                                      << "the keyword contains a double quote (\"), which is not allowed";
        QTest::newRow("outside Windows-1252")
            << QStringLiteral("Ωmega").toUtf8()
            << "the keyword contains a character outside Windows-1252, which would become \"?\" and weaken it; "
               "choose another keyword";
        // In UTF-8 the byte \xe9 opens a sequence of three bytes, and here nothing follows it. The
        // keyword must be refused: a replacement character in its place would be a different
        // keyword from the one in the file.
        QTest::newRow("not UTF-8") << QByteArray("caf\xe9") << "the keyword is not valid UTF-8";
    }

    void refusedKeywords() {
        QFETCH(QByteArray, keyword);
        QFETCH(QString, message);
        const QString keyFile = m_folder.fixture(keyword);
        // The descriptor is opened by the test and reaches kr5 by its number. That works because
        // kr5 runs in this same process and shares its descriptor table.
        const int fd = ::open(QFile::encodeName(keyFile).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(fd >= 0);
        // A failed QCOMPARE or QVERIFY returns from the function in the middle of the loop, so the
        // descriptor is closed by a guard and not by a last statement.
        const auto closeFd = qScopeGuard([fd] { ::close(fd); });
        for (const char* command : {"encrypt", "decrypt"}) {
            const Kr5Run fromFile =
                runKr5({command, "--binary", "--keyword-file", keyFile}, encryptedFileBytes("500,"));
            // The encrypt pass leaves the descriptor's position behind the keyword, so without
            // going back to the start the decrypt pass would read an empty keyword and give
            // another message. The call also needs the descriptor to be open still, so a kr5 that
            // closed its caller's descriptor would fail here in the second pass.
            QVERIFY(::lseek(fd, 0, SEEK_SET) == 0);
            const Kr5Run fromFd =
                runKr5({command, "--binary", "--keyword-fd", QString::number(fd)}, encryptedFileBytes("500,"));
            // A terminal hands over the line without its end, so the line end is taken off here.
            // The row with nothing but a line end thus becomes an empty answer, as if the user had
            // just pressed Enter.
            const QByteArray typed = KeywordLine::firstLine(keyword).toByteArray();
            // Two answers, because encrypt may ask a second time to confirm. The same list serves
            // decrypt, where an answer left over does no harm.
            ScriptedTerminal terminal({typed, typed});
            const Kr5Run fromTerminal = runKr5({command, "--binary"}, encryptedFileBytes("500,"), &terminal);
            // The three runs must differ in nothing but the source named in the message. Each pair
            // joins a run with the words by which its source is called.
            for (const auto& [run, source] : {std::pair{fromFile, "--keyword-file " + keyFile},
                                              std::pair{fromFd, QStringLiteral("--keyword-fd %1").arg(fd)},
                                              std::pair{fromTerminal, QStringLiteral("/dev/tty")}}) {
                QCOMPARE(run.status, 2);
                QCOMPARE(QString::fromUtf8(run.err), "kr5: " + source + ": " + message + "\n");
                QCOMPARE(run.out, QByteArray());
            }
        }
    }

    void terminalPrompt() {
        const QString plain = m_folder.fixture("text\r\n");
        // The terminal holds exactly as many answers as there should be questions. One question
        // more would get no answer, and the recorded prompts show the wording and the order.
        ScriptedTerminal twice({Keyword, Keyword});
        const Kr5Run encrypted = runKr5({"encrypt", plain}, {}, &twice);
        QCOMPARE(encrypted.status, 0);
        QCOMPARE(twice.prompts, (QStringList{"Keyword: ", "Keyword again: "}));
        QVERIFY(encrypted.out == windowEncrypts(plain, Keyword));

        ScriptedTerminal once({Keyword});
        const Kr5Run decrypted = runKr5({"decrypt"}, encrypted.out, &once);
        QCOMPARE(decrypted.status, 0);
        QCOMPARE(once.prompts, QStringList{"Keyword: "});
        // The encrypted text is "text\r\n". Decrypting in the default mode adds a CR LF of its
        // own, so the result ends in two line ends.
        QCOMPARE(decrypted.out, QByteArray("text\r\n\r\n"));

        // The second answer has one character more. The run must stop before it writes anything: a
        // file encrypted with a mistyped keyword could not be opened with the one the user had in
        // mind.
        ScriptedTerminal differ({Keyword, Keyword + "!"});
        const Kr5Run refused = runKr5({"encrypt", plain}, {}, &differ);
        QCOMPARE(refused.status, 2);
        QVERIFY(refused.err.contains("the two keywords differ"));
        QCOMPARE(refused.out, QByteArray());
    }

    void usageErrors_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("no command") << QStringList() << "a command is needed";
        QTest::newRow("unknown command") << QStringList{"scramble"} << "unknown command";
        QTest::newRow("unknown option") << QStringList{"encrypt", "--fast"} << "Unknown option";
        // Several inputs are each written beside themselves: nothing is read or written for these.
        QTest::newRow("-o with two inputs")
            << withKeyword({"encrypt", "-o", m_folder.filePath("never"), "a", "b"})
            << "kr5: -o takes one input file, not 2: several inputs are each written beside themselves (see --help)";
        QTest::newRow("decrypt -o with three inputs")
            << withKeyword({"decrypt", "--output=" + m_folder.filePath("never"), "a", "b", "c"})
            << "kr5: -o takes one input file, not 3";
        // Standard input has no name and no folder, so no output could be put beside it. The - is
        // refused whether it stands first or later: here it is the last input, in the next row the
        // first.
        QTest::newRow("standard input among several") << withKeyword({"decrypt", m_folder.filePath("never"), "-"})
                                                      << "kr5: standard input (-) cannot be one of several input files";
        QTest::newRow("check standard input among several")
            << QStringList{"check", "-", m_folder.filePath("never")}
            << "kr5: standard input (-) cannot be one of several input files";
        QTest::newRow("an empty name among several")
            << withKeyword({"encrypt", m_folder.filePath("never"), ""}) << "the input file name is empty";
        QTest::newRow("no keyword source without a terminal") << QStringList{"encrypt"}
                                                              << "--keyword-file FILE or "
                                                                 "--keyword-fd N";
        QTest::newRow("both keyword sources")
            << QStringList{"decrypt", "--keyword-file", "k", "--keyword-fd", "3"} << "cannot be used together";
        QTest::newRow("keyword on the command line") << QStringList{"encrypt", "--keyword", "x"} << "Unknown option";
        QTest::newRow("check without a file") << QStringList{"check"} << "kr5: check needs one input file (see --help)";
        // Only - means a standard stream: an empty name is a script's unset variable.
        QTest::newRow("empty input name") << QStringList{"encrypt", "-o", m_folder.filePath("never"), ""}
                                          << "the input file name is empty (- means standard input)";
        QTest::newRow("empty name to check") << QStringList{"check", ""} << "the input file name is empty";
        QTest::newRow("empty output name") << QStringList{"decrypt", "-o", ""} << "-o needs a file name";
        QTest::newRow("empty keyword file name")
            << QStringList{"encrypt", "--keyword-file", "", "-"} << "--keyword-file needs a file name";
        QTest::newRow("-o twice") << QStringList{"decrypt", "-o", "a", "--output", "b"} << "-o is given more than once";
        QTest::newRow("--keyword-file twice")
            << QStringList{"encrypt", "--keyword-file", m_keywordFile, "--keyword-file", m_keywordFile}
            << "--keyword-file is given more than once";
        QTest::newRow("--keyword-fd twice") << QStringList{"decrypt", "--keyword-fd", "0", "--keyword-fd", "0"}
                                            << "--keyword-fd is given more than once";
        // One rule for every option, flags and the program's own included, whichever of its names is used.
        QTest::newRow("--binary twice") << QStringList{"encrypt", "--binary", "--binary", "-o",
                                                       m_folder.filePath("never")}
                                        << "kr5: --binary is given more than once (see --help)";
        // The message uses one fixed name for the option, not the one typed: -q with --quiet is
        // reported as --quiet, and -o with --output= as -o. Counting has to go by option and not
        // by spelling, or these rows would pass unnoticed.
        QTest::newRow("-q and --quiet") << QStringList{"decrypt", "-q", "--quiet", "-o", m_folder.filePath("never")}
                                        << "kr5: --quiet is given more than once (see --help)";
        QTest::newRow("-o and --output=")
            << QStringList{"encrypt", "-o", "a", "--output=b"} << "kr5: -o is given more than once (see --help)";
        QTest::newRow("--help twice") << QStringList{"check", "-h", "--help"}
                                      << "kr5: --help is given more than once (see --help)";
        QTest::newRow("--version twice") << QStringList{"-v", "--version"}
                                         << "kr5: --version is given more than once (see --help)";
        // Nothing is read or written for a descriptor the caller never opened.
        QTest::newRow("keyword descriptor not open")
            << QStringList{"encrypt", "--keyword-fd", "97", "-o", m_folder.filePath("never")}
            << "kr5: file descriptor 97: is not open: --keyword-fd reads a descriptor its caller opened";
    }

    // Input that could be read is supplied in every row, so a run that went on in spite of its
    // arguments would produce output and fail below. The row for descriptor 97 needs that number
    // to be unused in the test process.
    void usageErrors() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const Kr5Run run = runKr5(arguments, encryptedFileBytes("500,"));
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.contains(message.toUtf8()), run.err.constData());
        QCOMPARE(run.err.count('\n'), 1);
        QCOMPARE(run.out, QByteArray());
        // "never" is a name that no test creates. Many rows use it as an output or an input, so
        // its absence shows that the arguments were refused before any file was opened for
        // writing.
        QVERIFY(!QFile::exists(m_folder.filePath("never")));
    }

    // Several inputs: each output beside its input, named after it, and the very bytes a run over that one file
    // writes with -o.
    void severalFilesBesideTheirInputs_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<QStringList>("outputs");
        // One final .txt is taken off and .kr5 is added: d.txt.txt becomes d.txt.kr5. The ending
        // counts only in small letters, so e.TXT keeps it, and a name that is nothing but the
        // ending is kept whole, so .txt becomes .txt.kr5 and not a bare .kr5.
        QTest::newRow("encrypt") << "encrypt" << QStringList{"a.txt", "b", "c.kr5", "d.txt.txt", ".txt", "e.TXT"}
                                 << QStringList{"a.kr5", "b.kr5", "c.kr5.kr5", "d.txt.kr5", ".txt.kr5", "e.TXT.kr5"};
        // The same rule the other way round: .kr5 is taken off and .txt is added. A name with any
        // other ending, .txt included, only grows, so c.txt becomes c.txt.txt and the output can
        // never fall on its own input.
        QTest::newRow("decrypt") << "decrypt" << QStringList{"a.kr5", "b", "c.txt", ".kr5"}
                                 << QStringList{"a.txt", "b.txt", "c.txt.txt", ".kr5.txt"};
    }

    void severalFilesBesideTheirInputs() {
        QFETCH(QString, command);
        QFETCH(QStringList, inputs);
        QFETCH(QStringList, outputs);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QStringList paths;
        for (qsizetype i = 0; i < inputs.size(); ++i) {
            const QByteArray text = "text number " + QByteArray::number(i) + "\r\n";
            // Made for encrypt rows too, where only the plain text is used. The number in each
            // text makes the inputs differ, so outputs swapped between two inputs would be
            // noticed.
            const Kr5Run encrypted = runKr5(withKeyword({"encrypt"}), text);
            paths.append(folder.filePath(inputs[i]));
            writeRaw(QFile::encodeName(paths.last()), command == "decrypt" ? encrypted.out : text);
        }
        const Kr5Run run = runKr5(withKeyword(QStringList{command} + paths));
        QCOMPARE(run.status, 0);
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.out, QByteArray());
        for (qsizetype i = 0; i < inputs.size(); ++i) {
            // One name for all the single runs. From the second pass on the file exists and the
            // run must still end with 0: an output named with -o is replaced without --force,
            // unlike one placed beside its input.
            const QString alone = folder.filePath(QStringLiteral("alone"));
            QCOMPARE(runKr5(withKeyword({command, "-o", alone, paths[i]})).status, 0);
            QVERIFY2(bytesOf(folder.filePath(outputs[i])) == bytesOf(alone), qPrintable(outputs[i]));
        }
        // Each input has one output, and "alone" is one file more: 6 inputs make 13 files, 4
        // inputs make 9. Any other count means a temporary file left behind or an output under an
        // unexpected name. The keyword file is in another folder and does not count.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 2 * inputs.size() + 1);
    }

    // An output that exists is reported and skipped, the others written; --force replaces it. Another input's
    // output of the same run is never replaced.
    void existingOutputs_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("force");
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<QStringList>("outputs");
        QTest::addColumn<QStringList>("existing"); // with the bytes "old"
        QTest::addColumn<QStringList>("skipped");  // each reported, in this order
        QTest::addColumn<int>("status");
        QTest::newRow("encrypt, skipped")
            << "encrypt" << false << QStringList{"a.txt", "b.txt", "c.txt"} << QStringList{"a.kr5", "b.kr5", "c.kr5"}
            << QStringList{"b.kr5"} << QStringList{"b.kr5"} << 2;
        QTest::newRow("encrypt, --force")
            << "encrypt" << true << QStringList{"a.txt", "b.txt"} << QStringList{"a.kr5", "b.kr5"}
            << QStringList{"a.kr5", "b.kr5"} << QStringList() << 0;
        QTest::newRow("decrypt, skipped")
            << "decrypt" << false << QStringList{"a.kr5", "b.kr5"} << QStringList{"a.txt", "b.txt"}
            << QStringList{"a.txt", "b.txt"} << QStringList{"a.txt", "b.txt"} << 2;
        QTest::newRow("decrypt, --force")
            << "decrypt" << true << QStringList{"a.kr5", "b.kr5"} << QStringList{"a.txt", "b.txt"}
            << QStringList{"b.txt"} << QStringList() << 0;
        // Both a.txt and a lead to a.kr5. --force permits replacing files from before the run, not
        // an output this run has just written, so the second input is skipped and the status is 2.
        QTest::newRow("two inputs, one output, --force")
            << "encrypt" << true << QStringList{"a.txt", "a"} << QStringList{"a.kr5", "a.kr5"} << QStringList()
            << QStringList{"a.kr5"} << 2;
    }

    void existingOutputs() {
        QFETCH(QString, command);
        QFETCH(bool, force);
        QFETCH(QStringList, inputs);
        QFETCH(QStringList, outputs);
        QFETCH(QStringList, existing);
        QFETCH(QStringList, skipped);
        QFETCH(int, status);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QStringList arguments{command};
        if (force)
            arguments << QStringLiteral("--force");
        for (qsizetype i = 0; i < inputs.size(); ++i) {
            // The text holds the input's name. When two inputs claim one output, its content
            // therefore tells which of them was written.
            const QByteArray text = "text of " + inputs[i].toUtf8() + "\r\n";
            const QByteArray bytes = command == "decrypt" ? runKr5(withKeyword({"encrypt"}), text).out : text;
            writeRaw(QFile::encodeName(folder.filePath(inputs[i])), bytes);
            arguments << folder.filePath(inputs[i]);
        }
        for (const QString& name : existing)
            writeRaw(QFile::encodeName(folder.filePath(name)), "old");

        const Kr5Run run = runKr5(withKeyword(arguments));
        QCOMPARE(run.status, status);
        QByteArray expected;
        // Whether the name was there before the run decides which of the two messages is due. In
        // the row without earlier files the skipped output was claimed by the later input, which
        // is the last in the list, so inputs.last() is the one named.
        for (const QString& name : skipped)
            expected += "kr5: " + folder.filePath(name).toUtf8() +
                        (existing.contains(name) ? ": exists: not replaced (--force replaces it)\n"
                                                 : ": not written for " + folder.filePath(inputs.last()).toUtf8() +
                                                       ": it is the output of an earlier input\n");
        QCOMPARE(run.err, expected);
        QCOMPARE(run.out, QByteArray());
        // Outputs already compared. For two inputs with one output the first is checked against
        // its own input; the second must be passed over, because running it alone gives another
        // text than the file holds.
        QStringList seen;
        for (qsizetype i = 0; i < outputs.size(); ++i) {
            const QByteArray written = bytesOf(folder.filePath(outputs[i]));
            if (skipped.contains(outputs[i]) && existing.contains(outputs[i])) {
                QCOMPARE(written, QByteArray("old"));
                continue;
            }
            // An output claimed twice holds what the first input gave.
            if (seen.contains(outputs[i]))
                continue;
            seen.append(outputs[i]);
            // A single input without -o goes to standard output, so this run neither touches the
            // files under test nor meets the rule about existing outputs.
            const Kr5Run alone = runKr5(withKeyword({command, folder.filePath(inputs[i])}));
            QCOMPARE(alone.status, 0);
            QVERIFY2(written == alone.out, qPrintable(outputs[i]));
        }
    }

    // A file that fails is reported on its own line and the others go on; the run ends with the highest status.
    void failingFileAmongGoodOnes_data() {
        QTest::addColumn<QString>("command");
        // The word "missing" is a mark inside the table: the path is still passed to kr5, but no
        // file is made for it. An entry with no bytes is different, it makes an empty file.
        QTest::addColumn<QList<QByteArray>>("files"); // one per input; "missing" is no file at all
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("problems"); // how each failing input's line ends, in the order of the inputs
        const QByteArray good = encryptedFileBytes("500,501,");
        const QByteArray notEncrypted("plain text\r\n");
        const QByteArray damaged = encryptedFileBytes("500,") + "\r\n";
        QTest::newRow("decrypt, not encrypted in the middle")
            << "decrypt" << QList<QByteArray>{good, notEncrypted, good} << 3
            << QStringList{": not a KRELVO5 encrypted file, or it has been modified"};
        // The damaged file with status 1 comes first and the unencrypted one with status 3 last,
        // with a good one between them. The result 3 shows that the run went on after the first
        // failure and kept the highest status.
        QTest::newRow("decrypt, the highest of 1 and 3")
            << "decrypt" << QList<QByteArray>{damaged, good, notEncrypted} << 3
            << QStringList{": 2 bytes after its number list", ": not a KRELVO5 encrypted file, or it has been "
                                                              "modified"};
        QTest::newRow("decrypt, a missing file first") << "decrypt" << QList<QByteArray>{"missing", good} << 1
                                                       << QStringList{": cannot open: No such file or directory"};
        QTest::newRow("encrypt, a missing and an empty file")
            << "encrypt" << QList<QByteArray>{"text\r\n", "missing", "", "more\r\n"} << 1
            << QStringList{": cannot open: No such file or directory",
                           ": is empty: there is no text to encrypt (--binary encrypts an empty input)"};
        QTest::newRow("check, damaged among good ones")
            << "check" << QList<QByteArray>{good, damaged, good} << 1 << QStringList{": 2 bytes after its number list"};
        QTest::newRow("check, all good") << "check" << QList<QByteArray>{good, good} << 0 << QStringList();
    }

    void failingFileAmongGoodOnes() {
        QFETCH(QString, command);
        QFETCH(QList<QByteArray>, files);
        QFETCH(int, status);
        QFETCH(QStringList, problems);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QStringList arguments{command};
        QStringList failing;
        for (qsizetype i = 0; i < files.size(); ++i) {
            const QString path =
                folder.filePath(QStringLiteral("file%1.%2").arg(i).arg(command == "encrypt" ? "txt" : "kr5"));
            // The path is added before the test for "missing", so the argument list has one path
            // for each entry and entry i stands at arguments[i + 1].
            arguments << path;
            if (files[i] == "missing")
                continue;
            writeRaw(QFile::encodeName(path), files[i]);
        }
        // The keyword options are joined on in the call and not stored in `arguments`, which the
        // loop below walks through as a list of paths. check takes no keyword and gets none.
        const Kr5Run run = runKr5(command == "check" ? arguments : withKeyword(arguments));
        QCOMPARE(run.status, status);
        // Each good file gives what a run over it alone gives; a failing one nothing.
        QByteArray expectedErr, expectedOut;
        // Starts at 1, since arguments[0] is the command. Each path is run again alone, and the
        // sums of those results are what the joint run must have given, in the order of the
        // inputs.
        for (qsizetype i = 1; i < arguments.size() && i - 1 < files.size(); ++i) {
            const QString& path = arguments[i];
            const Kr5Run alone = runKr5(command == "check" ? QStringList{command, path} : withKeyword({command, path}));
            // Both endings have four characters, so chopping four leaves the name without its
            // ending: file0.txt leads to file0.kr5 and the other way round.
            const QString beside = command == "encrypt" ? path.chopped(4) + ".kr5" : path.chopped(4) + ".txt";
            if (alone.status != 0) {
                expectedErr += alone.err;
                QVERIFY(!QFile::exists(beside));
                continue;
            }
            expectedOut += alone.out;
            if (command != "check")
                QVERIFY2(bytesOf(beside) == alone.out, qPrintable(beside));
        }
        QCOMPARE(run.err, expectedErr);
        QCOMPARE(run.err.count('\n'), problems.size());
        // The sums above would also agree if the single runs were wrong in the same way, so the
        // ends of the lines are compared with fixed texts as well.
        for (qsizetype i = 0; i < problems.size(); ++i)
            QVERIFY2(run.err.split('\n')[i].endsWith(problems[i].toUtf8()), run.err.constData());
        // check: one line per good file, each with its name; encrypt and decrypt write beside their inputs.
        QCOMPARE(run.out, command == "check" ? expectedOut : QByteArray());
    }

    // The keyword is asked once for a whole run, and checked against every input.
    void keywordOnceForSeveralFiles() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString a = folder.filePath(QStringLiteral("a.txt")), b = folder.filePath(QStringLiteral("b.txt"));
        writeRaw(QFile::encodeName(a), "first\r\n");
        writeRaw(QFile::encodeName(b), "second\r\n");
        ScriptedTerminal terminal({Keyword, Keyword});
        const Kr5Run run = runKr5({"encrypt", a, b}, {}, &terminal);
        QCOMPARE(run.status, 0);
        QCOMPARE(terminal.prompts, (QStringList{"Keyword: ", "Keyword again: "}));
        // Decryption asks once for both files. A second question would find the list of answers
        // empty and also show in the recorded prompts.
        ScriptedTerminal decrypting({Keyword});
        QCOMPARE(
            runKr5({"decrypt", "--force", folder.filePath("a.kr5"), folder.filePath("b.kr5")}, {}, &decrypting).status,
            0);
        QCOMPARE(decrypting.prompts, QStringList{"Keyword: "});
        // The original b.txt was replaced, which is why the decryption needs --force: the text now
        // has the additional line end that decrypting in the default mode gives.
        QCOMPARE(bytesOf(b), QByteArray("second\r\n\r\n"));

        // The keyword's own file among the inputs is refused, as for one input; the others go on.
        const QString keywordFile = folder.filePath(QStringLiteral("keyword.txt"));
        writeRaw(QFile::encodeName(keywordFile), Keyword + "\n");
        // --force is needed because a.kr5 is left from the first run; without it that file would
        // be reported as well and the count of one line below would fail.
        const Kr5Run same = runKr5({"encrypt", "--force", "--keyword-file", keywordFile, a, keywordFile});
        QCOMPARE(same.status, 2);
        QVERIFY2(same.err.startsWith("kr5: " + keywordFile.toUtf8() + ": is the file the keyword was read from"),
                 same.err.constData());
        QCOMPARE(same.err.count('\n'), 1);
        // keyword.kr5 is the name that keyword.txt would lead to, so its absence shows that the
        // refused input was not encrypted.
        QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("keyword.kr5"))));
    }

    // An input that cannot be read is refused by the rule every reader of the tool's files follows, before
    // anything is written: a folder would open and read as an empty file.
    void unreadableInput_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message"); // %1 is the name
        for (const char* command : {"encrypt", "decrypt", "check"}) {
            // The row's name begins with the command, and unreadableInput() takes the command from
            // there instead of from a column. The first word must therefore stay the bare command.
            QTest::addRow("%s a folder", command) << "folder"
                                                  << "kr5: %1: is a folder, not a file\n";
            QTest::addRow("%s a missing file", command) << "missing"
                                                        << "kr5: %1: cannot open: No such file or directory\n";
        }
    }
    void unreadableInput() {
        QFETCH(QString, name);
        QFETCH(QString, message);
        const QString command = QString::fromLatin1(QTest::currentDataTag()).section(QLatin1Char(' '), 0, 0);
        const QString path = m_folder.filePath(name);
        // The folder is made when a row first needs it and shared by the three commands; mkpath()
        // also succeeds when it exists. "missing" must not be created in m_folder by any test.
        if (name == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(path));
        const Kr5Run run =
            runKr5(command == QLatin1String("check") ? QStringList{command, path} : withKeyword({command, path}));
        QCOMPARE(run.status, 1);
        QCOMPARE(QString::fromUtf8(run.err), message.arg(path));
        QCOMPARE(run.out, QByteArray());
    }

    // Whatever a command writes to standard output must get there, or it fails: help and version included.
    void outputErrors_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("--help") << QStringList{"--help"};
        QTest::newRow("--version") << QStringList{"--version"};
        QTest::newRow("encrypt --help") << QStringList{"encrypt", "--help"};
        QTest::newRow("decrypt --help") << QStringList{"decrypt", "--help"};
        QTest::newRow("check --help") << QStringList{"check", "--help"};
        QTest::newRow("check") << QStringList{"check", "-"};
        QTest::newRow("encrypt") << withKeyword({"encrypt", "--binary"});
        QTest::newRow("decrypt") << withKeyword({"decrypt"});
    }
    void outputErrors() {
        QFETCH(QStringList, arguments);
        // Accepts being opened but fails at every write, so the error comes up only when output is
        // sent. A command that ignored the result of its write would end with 0.
        FullDevice full;
        // The input is an encrypted file: decrypt and check need one, and encrypt --binary takes
        // any bytes. So each command gets as far as writing, and the full device is the one thing
        // that can fail.
        const Kr5Run run = runKr5(arguments, encryptedFileBytes("500,"), nullptr, false, &full);
        QCOMPARE(run.status, 1);
        QCOMPARE(run.err, QByteArray("kr5: standard output: cannot write: No space left on device\n"));
    }

    // Names are the exact bytes given, whatever they decode to, for the input, -o and --keyword-file: a Latin-1
    // name is that file, not the one its decoding would name, and a message shows the name's bytes escaped, on
    // one line.
    void namesAreBytes_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("shown");
        // A byte that is not valid UTF-8 and a newline are shown as \x and two digits. A backslash
        // in a name is doubled, so a name that really contains the characters \xe9 cannot be
        // mistaken for the byte. Valid UTF-8 is shown as it is.
        QTest::newRow("Latin-1") << QByteArray("caf\xe9") << "caf\\xe9";
        QTest::newRow("a newline") << QByteArray("two\nlines") << "two\\x0alines";
        QTest::newRow("a backslash") << QByteArray("back\\slash") << "back\\\\slash";
        QTest::newRow("UTF-8") << QStringLiteral("café").toUtf8() << QStringLiteral("café");
    }
    void namesAreBytes() {
        QFETCH(QByteArray, name);
        QFETCH(QString, shown);
        const QString folder = m_folder.filePath(QStringLiteral("bytes-%1").arg(++m_rows));
        QVERIFY(QDir().mkpath(folder));
        // Two forms of one path are kept: `base` has the exact bytes for the system and for kr5,
        // `shownBase` the escaped form expected in messages. They differ in the first three rows
        // and agree in the UTF-8 row.
        const QByteArray base = folder.toUtf8() + '/' + name;
        const QString shownBase = folder + QLatin1Char('/') + shown;
        const QByteArray text("the right file\r\n");
        writeRaw(base + ".txt", text);
        writeRaw(base + ".key", Keyword + "\n");
        // The file whose name the decoding gives, wherever it differs.
        const QByteArray decoded = QString::fromUtf8(name).toUtf8();
        if (decoded != name)
            writeRaw(folder.toUtf8() + '/' + decoded + ".txt", "the wrong file\r\n");

        // The arguments go in as bytes: runKr5() would encode text as UTF-8 and could not pass on
        // the Latin-1 name.
        const Kr5Run encrypted = runKr5Bytes({"encrypt", "--keyword-file", base + ".key", base + ".txt"});
        QCOMPARE(encrypted.status, 0);
        // The same text under an ordinary name must give the same file, which shows both that the
        // right file was read and that the name has no part in the output.
        QVERIFY(encrypted.out == runKr5(withKeyword({"encrypt", m_folder.fixture(text)})).out);
        writeRaw(base + ".kr5", encrypted.out);
        const Kr5Run decrypted = runKr5Bytes({"decrypt", "--keyword-file", base + ".key", base + ".kr5"});
        QCOMPARE(decrypted.status, 0);
        QCOMPARE(decrypted.out, text + "\r\n");
        const Kr5Run written =
            runKr5Bytes({"decrypt", "--keyword-file", base + ".key", "-o", base + ".out", base + ".kr5"});
        QCOMPARE(written.status, 0);
        QCOMPARE(rawBytesAt(base + ".out"), text + "\r\n");
        if (decoded != name)
            QVERIFY(!QFile::exists(QString::fromUtf8(folder.toUtf8() + '/' + decoded + ".out")));
        // The output's folder does not exist. The failure has status 1, and the message must name
        // the path in its escaped form on one line, even when the name holds a newline.
        const Kr5Run nowhere =
            runKr5Bytes({"decrypt", "--keyword-file", base + ".key", "-o", base + ".none/out", base + ".kr5"});
        QCOMPARE(nowhere.status, 1);
        QVERIFY2(nowhere.err.startsWith("kr5: " + shownBase.toUtf8() + ".none"), nowhere.err.constData());
        QCOMPARE(nowhere.err.count('\n'), 1);
        const Kr5Run checked = runKr5Bytes({"check", base + ".kr5"});
        QCOMPARE(checked.status, 0);
        // "the right file" has 14 characters, and CR LF makes 16. The encrypted file thus holds
        // the text as it was given; the two bytes more in the decrypted output come from decrypt.
        QCOMPARE(QString::fromUtf8(checked.out),
                 shownBase + ".kr5: a KRELVO5 encrypted file holding 16 characters; its number list is well formed\n");

        const Kr5Run missing = runKr5Bytes({"check", base + ".missing"});
        QCOMPARE(missing.status, 1);
        QCOMPARE(QString::fromUtf8(missing.err),
                 "kr5: " + shownBase + ".missing: cannot open: No such file or directory\n");
        const Kr5Run noKey = runKr5Bytes({"decrypt", "--keyword-file", base + ".nokey", base + ".kr5"});
        // A keyword file that cannot be opened ends with status 2, while the same fault in an
        // input, just above, ends with 1. The message puts the option in front of the name to tell
        // the two apart.
        QCOMPARE(noKey.status, 2);
        QCOMPARE(QString::fromUtf8(noKey.err),
                 "kr5: --keyword-file " + shownBase + ".nokey: cannot open: No such file or directory\n");
    }

    // The keyword file read again as the input would carry the keyword line into the output: refused, by any
    // name of that file, naming both. Another file with the same bytes is no such case.
    void oneFileAsKeywordAndInput_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<int>("encryptStatus");
        QTest::addColumn<int>("decryptStatus");
        QTest::newRow("the same name") << "same" << 2 << 2;
        QTest::newRow("a hard link") << "hard" << 2 << 2;
        QTest::newRow("a symbolic link") << "symbolic" << 2 << 2;
        // Equal bytes in a second file are no reason to refuse, so the rule must compare the files
        // and not their content. The copy then goes through the usual checks: encrypt takes it,
        // and decrypt finds no signature and ends with 3.
        QTest::newRow("a copy") << "copy" << 0 << 3;
    }
    // The file begins with the keyword line and goes on with text, so it would serve as a keyword
    // file and as an input to encrypt. Nothing but the check for one and the same file can refuse
    // it.
    void oneFileAsKeywordAndInput() {
        QFETCH(QString, route);
        QFETCH(int, encryptStatus);
        QFETCH(int, decryptStatus);
        const QByteArray bytes = Keyword + "\nthe text\r\n";
        const QString keyFile = m_folder.fixture(bytes);
        QString input = keyFile;
        if (route == QLatin1String("hard")) {
            input = m_folder.filePath(QStringLiteral("hard-link"));
            QCOMPARE(::link(keyFile.toUtf8().constData(), input.toUtf8().constData()), 0);
        } else if (route == QLatin1String("symbolic")) {
            input = m_folder.filePath(QStringLiteral("symbolic-link"));
            QCOMPARE(::symlink(keyFile.toUtf8().constData(), input.toUtf8().constData()), 0);
        } else if (route == QLatin1String("copy")) {
            input = m_folder.fixture(bytes);
        }
        for (const auto& [command, status] :
             {std::pair{"encrypt", encryptStatus}, std::pair{"decrypt", decryptStatus}}) {
            const Kr5Run run = runKr5({command, "--keyword-file", keyFile, input});
            QCOMPARE(run.status, status);
            // For the copy only the status is compared; with 2 the message must name the input as
            // it was given and the keyword file by its own name, which differ for the two links.
            if (status != 2)
                continue;
            QCOMPARE(QString::fromUtf8(run.err),
                     "kr5: " + input + ": is the file the keyword was read from (--keyword-file " + keyFile +
                         "): read again, its keyword line would be taken as input\n");
            QCOMPARE(run.out, QByteArray());
        }
    }

    // check counts what decrypt writes: a number above 810 before the first character gives none, whatever the
    // keyword.
    void checkCountsTheCharactersDecryptWrites_data() {
        QTest::addColumn<QByteArray>("list");
        QTest::newRow("as written") << QByteArray("500,501,502,");
        QTest::newRow("above 810 first") << QByteArray("811,999,500,900,");
        // No number here can be a character, so the count is 0: decrypt writes nothing and still
        // succeeds, and check must say "0 characters".
        QTest::newRow("only above 810") << QByteArray("900,").repeated(20);
        // Seventeen numbers to be left out and then sixteen characters: the change comes one
        // number after a block of 16, so code that looks at whole blocks has to go on leaving out
        // numbers in the next block and stop in the middle of it. The count must be 16.
        QTest::newRow("above 810 after a block of 16")
            << QByteArray("999,").repeated(17) + QByteArray("500,").repeated(16);
    }
    void checkCountsTheCharactersDecryptWrites() {
        QFETCH(QByteArray, list);
        const QString file = m_folder.fixture(encryptedFileBytes(list));
        const Kr5Run decrypted = runKr5(withKeyword({"decrypt", "--binary", file}));
        QCOMPARE(decrypted.status, 0);
        const Kr5Run checked = runKr5({"check", file});
        QCOMPARE(checked.status, 0);
        // --binary matters here: the default mode would add a line end, and the size would no
        // longer be the number of characters.
        const qint64 characters = decrypted.out.size();
        QCOMPARE(QString::fromUtf8(checked.out),
                 QStringLiteral("%1: a KRELVO5 encrypted file holding %2 character%3; its number list is well formed\n")
                     .arg(file)
                     .arg(characters)
                     .arg(characters == 1 ? "" : "s"));
    }

    // The terminal hands over at most 4095 bytes of a line and drops the rest: a keyword that long may have
    // been cut, and would not give the file --keyword-file gives.
    void typedKeywordAtTheTerminalsLineLimit_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("status");
        QTest::newRow("one byte short of the limit") << 4094 << 0;
        // The limit itself is refused too: 4095 bytes may be a whole keyword or the beginning of a
        // longer one, and the two look the same.
        QTest::newRow("at the limit") << 4095 << 2;
    }
    void typedKeywordAtTheTerminalsLineLimit() {
        QFETCH(int, length);
        QFETCH(int, status);
        // decrypt asks once, so one answer is enough. With a keyword of one repeated letter the
        // result is easy to follow: k is 107 and ] is 93, and 500 - 107 - 93 = 300. The same 300
        // gives the limit 810 used in other rows: 300 + 255 + 255.
        ScriptedTerminal terminal({QByteArray(length, 'k')});
        const Kr5Run run = runKr5({"decrypt", "--binary"}, encryptedFileBytes("500,"), &terminal);
        QCOMPARE(run.status, status);
        if (status == 0)
            QCOMPARE(run.out, QByteArray("]"));
        else
            QCOMPARE(run.err, QByteArray("kr5: the typed keyword reaches the terminal's line limit of 4095 bytes and "
                                         "may have been cut short: give it with --keyword-file FILE\n"));
    }

    // Help is written once: every option of every command is in its --help and in the manual page, and every
    // command's synopsis is in kr5 --help.
    void everyOptionIsDocumented() {
        QFile manual(QStringLiteral(KRELVO_SOURCE_DIR "/src/cli/kr5.1"));
        QVERIFY(manual.open(QIODevice::ReadOnly));
        // The manual page writes a hyphen in an option as \-, so these are turned into plain
        // hyphens before the search; otherwise --binary would not be found in it.
        const QString manPage = QString::fromUtf8(manual.readAll()).replace(QLatin1String("\\-"), QLatin1String("-"));
        const QString mainHelp = QString::fromUtf8(runKr5({"--help"}).out);
        // Turns the names in a definition into what a user types: one dash for a single letter,
        // two for a longer name. Each name is looked for separately, so a short form missing from
        // the help is found even if its long form is there.
        const auto names = [](const OptionDefinition& option) {
            QStringList shown;
            for (const QString& name : option.names)
                shown.append((name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name);
            return shown;
        };
        for (const OptionDefinition& option : Kr5::options())
            for (const QString& name : names(option)) {
                QVERIFY2(mainHelp.contains(name), qPrintable(name));
                QVERIFY2(manPage.contains(name), qPrintable(name));
            }
        // The commands and options come from the tables that Kr5 itself hands out, so an option
        // added there without a line in the manual page fails here with no change to this test.
        for (const CommandDefinition& command : Kr5::commands()) {
            QVERIFY2(mainHelp.contains(CommandLine::synopsis(command)), qPrintable(command.name));
            // Taken from a real run and not from the function that builds the text, so it is the
            // help a user would see for this command.
            const QString help = QString::fromUtf8(runKr5({command.name, "--help"}).out);
            for (const OptionDefinition& option : command.options)
                for (const QString& name : names(option)) {
                    QVERIFY2(help.contains(name), qPrintable(command.name + QLatin1Char(' ') + name));
                    QVERIFY2(manPage.contains(name), qPrintable(command.name + QLatin1Char(' ') + name));
                }
        }
    }

    void helpAndVersionGoToStandardOutput_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("text");
        QTest::newRow("--help") << QStringList{"--help"} << "Usage: kr5 COMMAND";
        QTest::newRow("encrypt --help") << QStringList{"encrypt", "--help"} << "Usage: kr5 encrypt";
        QTest::newRow("encrypt --help, its input") << QStringList{"encrypt", "--help"} << "\n  INPUT  ";
        QTest::newRow("encrypt --help, its statuses") << QStringList{"encrypt", "--help"} << "Exit status:\n  0  done";
        QTest::newRow("check --help, not encrypted")
            << QStringList{"check", "--help"} << "  3  not an encrypted file of this tool\n";
        QTest::newRow("--help, every status")
            << QStringList{"--help"} << "  3  not an encrypted file of this tool\nSee kr5(1).";
        QTest::newRow("decrypt -h") << QStringList{"decrypt", "-h"} << "-o never leaves a";
        // Only the beginning of the version is compared, so a change after "5." needs no change
        // here.
        QTest::newRow("--version") << QStringList{"--version"} << "kr5 5.";
    }

    void helpAndVersionGoToStandardOutput() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, text);
        // No keyword, input or terminal is given: help and version must be answered before any of
        // them is asked for, and with nothing on standard error.
        const Kr5Run run = runKr5(arguments);
        QCOMPARE(run.status, 0);
        QVERIFY2(run.out.contains(text.toUtf8()), run.out.constData());
        QCOMPARE(run.err, QByteArray());
    }

    // Encrypted data and decrypted text reach a terminal only when -o - asks for it.
    void noOutputToTerminalUnlessAsked() {
        const QString plain = m_folder.fixture("text");
        // The last argument tells kr5 that its output is a terminal, while the bytes still go to
        // the buffer, so the test can see that nothing was written before the refusal.
        const Kr5Run refused = runKr5(withKeyword({"encrypt", plain}), {}, nullptr, true);
        QCOMPARE(refused.status, 2);
        QVERIFY(refused.err.contains("refusing to write encrypted data to a terminal"));
        QCOMPARE(refused.out, QByteArray());
        // The same run with -o - passes, so it is the explicit request that makes the difference.
        // Its output also serves as input for the decryption below, which is refused for its own
        // output although the input is in order.
        const Kr5Run forced = runKr5(withKeyword({"encrypt", "-o", "-", plain}), {}, nullptr, true);
        QCOMPARE(forced.status, 0);
        QVERIFY(forced.out == windowEncrypts(plain, Keyword));
        const Kr5Run decryptRefused = runKr5(withKeyword({"decrypt"}), forced.out, nullptr, true);
        QCOMPARE(decryptRefused.status, 2);
        QVERIFY(decryptRefused.err.contains("refusing to write decrypted text to a terminal"));
    }
};

// The variant without a GUI application: the tool and these tests need no window, so the program
// also runs where there is no display.
QTEST_GUILESS_MAIN(TestKr5)
#include "tst_kr5.moc"
