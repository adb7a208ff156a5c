// kr5 run in-process: round trips, byte-for-byte agreement with the window's engine, damaged files, keywords.
#include "Cipher.h"
#include "Kr5Harness.h"
#include "TextFile.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>

namespace {

const QByteArray Keyword("Sesame, open");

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

Text everyByte() {
    Text text;
    for (int code = 0; code < 256; ++code)
        text.append(char(code));
    return text;
}

} // namespace

class TestKr5 : public QObject {
    Q_OBJECT

private:
    FixtureFolder m_folder{QString()};
    QString m_keywordFile;

    // The .kr5 file the window writes for the text file at `path`.
    QByteArray windowEncrypts(const QString& path, const QByteArray& keyword) {
        const Text text = LoadTextFile(path, {});
        const QString target = m_folder.filePath(QStringLiteral("window.kr5"));
        WriteEncryptedFile(target, EncodeText(text, StretchKeyword(keyword, text.size(), {}), {}));
        return bytesOf(target);
    }

    // The text file the window saves after decrypting the .kr5 file at `path`.
    QByteArray windowDecrypts(const QString& path, const QByteArray& keyword) {
        const Text list = *ReadEncryptedFile(path);
        const QString target = m_folder.filePath(QStringLiteral("window.txt"));
        SaveTextFile(target, DecodeText(list, StretchKeyword(keyword, list.size(), {}), {}));
        return bytesOf(target);
    }

    QStringList withKeyword(QStringList arguments) {
        return arguments << QStringLiteral("--keyword-file") << m_keywordFile;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_folder.isValid());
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
        QTest::newRow("longer than one step, CR LF split across steps")
            << randomText(700'000, 7, true).append("\r").prepend(QByteArray(262'143, 'a') + "\r\n");
    }

    // --binary gives back the exact bytes; the default mode gives what the window gives, file for file.
    void roundTrip() {
        QFETCH(QByteArray, input);
        const QString plain = m_folder.fixture(input);

        const Kr5Run encrypted = runKr5(withKeyword({"encrypt", "--binary", plain}));
        QCOMPARE(encrypted.status, 0);
        QCOMPARE(encrypted.err, QByteArray());
        const Kr5Run decrypted = runKr5(withKeyword({"decrypt", "--binary"}), encrypted.out);
        QCOMPARE(decrypted.status, 0);
        QVERIFY(decrypted.out == input);

        const Kr5Run asWindow = runKr5(withKeyword({"encrypt", plain}));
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
        QVERIFY(back.out == windowDecrypts(kr5File, Keyword));
    }

    // Lists the window reads but never writes: short numbers, leading zeros, values above 255, digits after the
    // last comma, numbers cut by the steps of the reader.
    void handMadeListsDecodeAsTheWindowDecodes_data() {
        QTest::addColumn<QByteArray>("file");
        QByteArray mixed;
        QRandomGenerator random(11);
        while (mixed.size() < 600'000)
            mixed += QByteArray(random.bounded(4), '0') + QByteArray::number(430 + random.bounded(126)) + ",";
        QTest::newRow("mixed lengths across steps") << encryptedFileBytes(mixed);
        QTest::newRow("above 255 first") << encryptedFileBytes("999,500,999,");
        QTest::newRow("blanks and lone CR") << QByteArray("  \" www.krelvo.example\"\r \t\"500,\"\r");
    }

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
        QTest::newRow("comma first") << encryptedFileBytes("," + good) << 1 << "number 1 (byte 1 of the list) is empty";
        QTest::newRow("letter") << encryptedFileBytes(good.left(8) + "4x1," + good.mid(8)) << 1
                                << "number 3 (byte 12 of the list) is not a decimal number";
        QTest::newRow("past single precision") << encryptedFileBytes(good + "4" + QByteArray(39, '0') + ",") << 1
                                               << "number 6 (byte 61 of the list) is too large";
        QTest::newRow("wrong keyword, code below 0") << encryptedFileBytes(good + "300,") << 1
                                                     << "number 6 (byte 24 of the list) decodes to a character "
                                                        "code below 0: wrong keyword or damaged file";
    }

    void damagedFiles() {
        QFETCH(QByteArray, file);
        QFETCH(int, status);
        QFETCH(QString, message);
        const QString path = m_folder.fixture(file);
        QDir folder(m_folder.filePath(QStringLiteral("out-%1").arg(QTest::currentDataTag())));
        QVERIFY(folder.mkpath(QStringLiteral(".")));
        const QString target = folder.filePath(QStringLiteral("plain.txt"));

        const Kr5Run run = runKr5(withKeyword({"decrypt", "-o", target, path}));
        QCOMPARE(run.status, status);
        QVERIFY2(run.err.startsWith("kr5: " + path.toUtf8() + ": "), run.err.constData());
        QVERIFY2(run.err.contains(message.toUtf8()), run.err.constData());
        QCOMPARE(run.err.count('\n'), 1);
        QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden), QStringList());

        // An earlier file of that name stays as it was.
        QFile earlier(target);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
        earlier.close();
        QCOMPARE(runKr5(withKeyword({"decrypt", "-o", target, path})).status, status);
        QCOMPARE(bytesOf(target), QByteArray("earlier"));
        QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden), QStringList{"plain.txt"});
    }

    // A damaged frame around the list: decrypt and check give the same status and one line naming the file, and
    // decrypt -o writes nothing. Extra lines after a whole list are no damage.
    void damagedFrames_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        const QByteArray sig = signatureLine();
        const QByteArray longList = QByteArray("500,").repeated(70'000); // longer than a step
        const QString notEncrypted = QStringLiteral("not a KRELVO5 encrypted file, or it has been modified");
        QTest::newRow("zero bytes") << QByteArray() << 3 << notEncrypted;
        QTest::newRow("blanks only") << QByteArray(" \t\r\n \r\n") << 3 << notEncrypted;
        QTest::newRow("cut short inside the signature")
            << QByteArray("\"") + SignatureLine << 1 << "cut short inside its signature line";
        QTest::newRow("unquoted list") << sig + "  500,501,\r\n" << 1 << "damaged list: it is not between quotes";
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
        QTest::newRow("a stray quote") << sig + "\"500,5\"01,\"\r\n"
                                       << 1 << "damaged list: a stray quote at byte 6 of the list";
        QTest::newRow("more after the closing quote") << sig + "\"500,\"501,\r\n"
                                                      << 1 << "damaged list: a stray quote at byte 5 of the list";
        QTest::newRow("extra lines after the list") << encryptedFileBytes("500,") + "more\r\n\"" << 0 << "";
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
        const Kr5Run checked = runKr5({"check", path});
        for (const Kr5Run& run : {decrypted, checked}) {
            QCOMPARE(run.status, status);
            if (status == 0) {
                QCOMPARE(run.err, QByteArray());
                continue;
            }
            QCOMPARE(run.err, "kr5: " + path.toUtf8() + ": " + message.toUtf8() + "\n");
        }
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
        QTest::newRow("too large") << encryptedFileBytes("500," + QByteArray(39, '9') + ",") << 1
                                   << "number 2 (byte 44 of the list) is too large";
        QTest::newRow("not encrypted") << QByteArray("text\r\n") << 3 << "not a KRELVO5 encrypted file";
    }

    void checkReportsWithoutKeyword() {
        QFETCH(QByteArray, file);
        QFETCH(int, status);
        QFETCH(QString, message);
        const Kr5Run run = runKr5({"check", m_folder.fixture(file)});
        QCOMPARE(run.status, status);
        QVERIFY2((status == 0 ? run.out : run.err).contains(message.toUtf8()), (run.out + run.err).constData());
    }

    // The keyword as the window's box turns it into Windows-1252: the same typed keyword opens the same file.
    void keywordIsConvertedAsTheWindowDoes() {
        const QString plain = m_folder.fixture("text\r\n");
        const QString keyFile = m_folder.fixture(QStringLiteral("Grüße €").toUtf8() + "\n");
        const Kr5Run run = runKr5({"encrypt", "--keyword-file", keyFile, plain});
        QCOMPARE(run.status, 0);
        QVERIFY(run.out == windowEncrypts(plain, "Gr\xfc\xdf"
                                                 "e \x80"));
    }

    void refusedKeywords_data() {
        QTest::addColumn<QByteArray>("keyword");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << QByteArray("\n") << "the keyword is empty";
        QTest::newRow("double quote") << QByteArray("say \"hi\"") << "double quote";
        QTest::newRow("outside Windows-1252") << QStringLiteral("Ωmega").toUtf8() << "outside Windows-1252";
        QTest::newRow("not UTF-8") << QByteArray("caf\xe9") << "not valid UTF-8";
    }

    void refusedKeywords() {
        QFETCH(QByteArray, keyword);
        QFETCH(QString, message);
        const QString keyFile = m_folder.fixture(keyword);
        for (const char* command : {"encrypt", "decrypt"}) {
            const Kr5Run run = runKr5({command, "--binary", "--keyword-file", keyFile}, encryptedFileBytes("500,"));
            QCOMPARE(run.status, 2);
            QVERIFY2(run.err.contains(message.toUtf8()), run.err.constData());
            QCOMPARE(run.out, QByteArray());
        }
    }

    void terminalPrompt() {
        const QString plain = m_folder.fixture("text\r\n");
        ScriptedTerminal twice({Keyword, Keyword});
        const Kr5Run encrypted = runKr5({"encrypt", plain}, {}, &twice);
        QCOMPARE(encrypted.status, 0);
        QCOMPARE(twice.prompts, (QStringList{"Keyword: ", "Keyword again: "}));
        QVERIFY(encrypted.out == windowEncrypts(plain, Keyword));

        ScriptedTerminal once({Keyword});
        const Kr5Run decrypted = runKr5({"decrypt"}, encrypted.out, &once);
        QCOMPARE(decrypted.status, 0);
        QCOMPARE(once.prompts, QStringList{"Keyword: "});
        QCOMPARE(decrypted.out, QByteArray("text\r\n\r\n"));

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
        QTest::newRow("two inputs") << QStringList{"encrypt", "a", "b"} << "one input file at most";
        QTest::newRow("no keyword source without a terminal") << QStringList{"encrypt"}
                                                              << "--keyword-file FILE or "
                                                                 "--keyword-fd N";
        QTest::newRow("both keyword sources")
            << QStringList{"decrypt", "--keyword-file", "k", "--keyword-fd", "3"} << "cannot be used together";
        QTest::newRow("keyword on the command line") << QStringList{"encrypt", "--keyword", "x"} << "Unknown option";
        QTest::newRow("check without a file") << QStringList{"check"} << "check needs one input file";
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
        // Nothing is read or written for a descriptor the caller never opened.
        QTest::newRow("keyword descriptor not open")
            << QStringList{"encrypt", "--keyword-fd", "97", "-o", m_folder.filePath("never")}
            << "kr5: file descriptor 97: is not open: --keyword-fd reads a descriptor its caller opened";
    }

    void usageErrors() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const Kr5Run run = runKr5(arguments, encryptedFileBytes("500,"));
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.contains(message.toUtf8()), run.err.constData());
        QCOMPARE(run.err.count('\n'), 1);
        QCOMPARE(run.out, QByteArray());
        QVERIFY(!QFile::exists(m_folder.filePath("never")));
    }

    // An input that cannot be read is refused by the rule every reader of the tool's files follows, before
    // anything is written: a folder would open and read as an empty file.
    void unreadableInput_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message"); // %1 is the name
        for (const char* command : {"encrypt", "decrypt", "check"}) {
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
        FullDevice full;
        const Kr5Run run = runKr5(arguments, encryptedFileBytes("500,"), nullptr, false, &full);
        QCOMPARE(run.status, 1);
        QCOMPARE(run.err, QByteArray("kr5: standard output: cannot write: No space left on device\n"));
    }

    // The terminal hands over at most 4095 bytes of a line and drops the rest: a keyword that long may have
    // been cut, and would not give the file --keyword-file gives.
    void typedKeywordAtTheTerminalsLineLimit_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("status");
        QTest::newRow("one byte short of the limit") << 4094 << 0;
        QTest::newRow("at the limit") << 4095 << 2;
    }
    void typedKeywordAtTheTerminalsLineLimit() {
        QFETCH(int, length);
        QFETCH(int, status);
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
        const QString manPage = QString::fromUtf8(manual.readAll()).replace(QLatin1String("\\-"), QLatin1String("-"));
        const QString mainHelp = QString::fromUtf8(runKr5({"--help"}).out);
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
        for (const CommandDefinition& command : Kr5::commands()) {
            QVERIFY2(mainHelp.contains(CommandLine::synopsis(command)), qPrintable(command.name));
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
        QTest::newRow("decrypt -h") << QStringList{"decrypt", "-h"} << "-o never leaves a";
        QTest::newRow("--version") << QStringList{"--version"} << "kr5 5.";
    }

    void helpAndVersionGoToStandardOutput() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, text);
        const Kr5Run run = runKr5(arguments);
        QCOMPARE(run.status, 0);
        QVERIFY2(run.out.contains(text.toUtf8()), run.out.constData());
        QCOMPARE(run.err, QByteArray());
    }

    // Encrypted data and decrypted text reach a terminal only when -o - asks for it.
    void noOutputToTerminalUnlessAsked() {
        const QString plain = m_folder.fixture("text");
        const Kr5Run refused = runKr5(withKeyword({"encrypt", plain}), {}, nullptr, true);
        QCOMPARE(refused.status, 2);
        QVERIFY(refused.err.contains("refusing to write encrypted data to a terminal"));
        QCOMPARE(refused.out, QByteArray());
        const Kr5Run forced = runKr5(withKeyword({"encrypt", "-o", "-", plain}), {}, nullptr, true);
        QCOMPARE(forced.status, 0);
        QVERIFY(forced.out == windowEncrypts(plain, Keyword));
        const Kr5Run decryptRefused = runKr5(withKeyword({"decrypt"}), forced.out, nullptr, true);
        QCOMPARE(decryptRefused.status, 2);
        QVERIFY(decryptRefused.err.contains("refusing to write decrypted text to a terminal"));
    }
};

QTEST_GUILESS_MAIN(TestKr5)
#include "tst_kr5.moc"
