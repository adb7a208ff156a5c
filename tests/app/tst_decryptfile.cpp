#include "DecryptFileCommand.h"
#include "EncryptedFile.h"
#include "WindowFixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>

namespace {
const QString keywordFirst = QStringLiteral("Attention|OK|A keyword must be entered first!");
const QString notEncrypted =
    QStringLiteral("Attention!|OK|This file is not a KRELVO5 encrypted file or it has been modified!");
const QString quoteInList =
    QStringLiteral("Attention|OK|You must remove any quotation marks from text you want to decrypt!");
const QString emptyList = QStringLiteral("Attention|OK|Please load a .KR5 file to decrypt first!.");

// "Hi" and a line end with the keyword k (107): H 72, i 105, CR 13, LF 10, each plus 107 plus 300.
const QByteArray hiWithK = encryptedFile("479,512,420,417,");
// Ninety-nine x (120) with the keyword a (97), then the code 0: with the keyword b the last comes out as -1.
const QByteArray xsThenNulWithA = encryptedFile(QByteArray("517,").repeated(99) + "397,");
} // namespace

class TestDecryptFile : public QObject {
    Q_OBJECT
private slots:
    void paths_data();
    void paths();
};

void TestDecryptFile::paths_data() {
    QTest::addColumn<QByteArray>("fileContent");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QStringList>("messageAnswers");
    QTest::addColumn<QStringList>("dialogAnswers");
    QTest::addColumn<QStringList>("expectedMessages");
    QTest::addColumn<QList<int>>("pointerAtMessage");
    QTest::addColumn<int>("dialogsShown"); // the open dialog, then the save dialog
    QTest::addColumn<QByteArray>("text1After");
    QTest::addColumn<int>("barAfter");     // tenths; 370 is the value shown before the click
    QTest::addColumn<QByteArray>("saved"); // empty: no file written

    const QStringList ok{"ok"};
    const QStringList inOut{"in.kr5", "out.txt"};
    const QStringList fullRun{Prompt::decryptQuestion, Prompt::finishedDecryption, Prompt::saved};
    const QList<int> fullRunPointers{11, 0, 0};
    const QByteArray old("old");
    const QByteArray none;

    QTest::newRow("success") << hiWithK << "k" << ok << inOut << fullRun << fullRunPointers << 2 << QByteArray("Hi\r\n")
                             << 0 << QByteArray("Hi\r\n\r\n");
    QTest::newRow("keyword one code higher: each code one lower")
        << hiWithK << "l" << ok << inOut << fullRun << fullRunPointers << 2 << QByteArray("Gh\x0c\t") << 0
        << QByteArray("Gh\x0c\t\r\n");
    QTest::newRow("digits after the last comma are dropped")
        << encryptedFile("479,512,420,417,99") << "k" << ok << inOut << fullRun << fullRunPointers << 2
        << QByteArray("Hi\r\n") << 0 << QByteArray("Hi\r\n\r\n");
    // Files made before encryption refused such keywords were made with "?" for each character: they still open.
    QTest::newRow("keyword outside the code page opens a file made with it")
        << encryptedFile("435,468,376,373,") << QString::fromUtf8("\u043f\u0430\u0440\u043e\u043b\u044c") << ok << inOut
        << fullRun << fullRunPointers << 2 << QByteArray("Hi\r\n") << 0 << QByteArray("Hi\r\n\r\n");
    QTest::newRow("empty keyword") << hiWithK << "" << ok << inOut << QStringList{keywordFirst} << QList<int>{0} << 0
                                   << old << 370 << none;
    QTest::newRow("cancel in the open dialog")
        << hiWithK << "k" << ok << QStringList{"cancel"} << QStringList() << QList<int>() << 1 << old << 370 << none;
    QTest::newRow("file missing") << hiWithK << "k" << ok << QStringList{"absent.kr5", "out.txt"} << QStringList()
                                  << QList<int>() << 1 << old << 370 << none;
    QTest::newRow("not encrypted") << QByteArray("hello, world\r\n") << "k" << ok << inOut << QStringList{notEncrypted}
                                   << QList<int>{0} << 1 << old << 370 << none;
    QTest::newRow("signature in other letter case")
        << ('"' + QByteArray(SignatureLine).toUpper() + "\"\r\n\"479,\"\r\n") << "k" << ok << inOut
        << QStringList{notEncrypted} << QList<int>{0} << 1 << old << 370 << none;
    QTest::newRow("signature only") << signatureLine() << "k" << ok << inOut << QStringList() << QList<int>() << 1
                                    << old << 370 << none;
    QTest::newRow("empty file") << QByteArray() << "k" << ok << inOut << QStringList() << QList<int>() << 1 << old
                                << 370 << none;
    QTest::newRow("list cut short: a truncated file") << (signatureLine() + "\"479,512,420,41") << "k" << ok << inOut
                                                      << QStringList() << QList<int>() << 1 << old << 370 << none;
    QTest::newRow("cancel at the question")
        << hiWithK << "k" << QStringList{"cancel"} << inOut << QStringList{Prompt::decryptQuestion} << QList<int>{11}
        << 1 << QByteArray() << 370 << none;
    // Only a hand-made file can carry a quote in its list: an unquoted second line.
    QTest::newRow("quote in the list") << (signatureLine() + "4\"79,512,\r\n") << "k" << ok << inOut
                                       << QStringList{Prompt::decryptQuestion, quoteInList} << QList<int>{11, 11} << 1
                                       << QByteArray() << 370 << none;
    QTest::newRow("quote in list and keyword: the list first")
        << (signatureLine() + "4\"79,512,\r\n") << "k\"" << ok << inOut
        << QStringList{Prompt::decryptQuestion, quoteInList} << QList<int>{11, 11} << 1 << QByteArray() << 370 << none;
    QTest::newRow("quote in keyword") << hiWithK << "k\"" << ok << inOut
                                      << QStringList{Prompt::decryptQuestion, Prompt::quoteInKeyword}
                                      << QList<int>{11, 11} << 1 << QByteArray() << 370 << none;
    QTest::newRow("empty list") << encryptedFile("") << "k" << ok << inOut
                                << QStringList{Prompt::decryptQuestion, emptyList} << QList<int>{11, 11} << 1
                                << QByteArray() << 370 << none;
    // Stretching a one-character keyword over a list of L characters ticks L + 4 times; decoding then ticks once
    // per character up to the failing comma. The bar keeps the value reached.
    QTest::newRow("wrong keyword gives a code below 0")
        << xsThenNulWithA << "b" << ok << inOut << QStringList{Prompt::decryptQuestion} << QList<int>{11} << 1
        << QByteArray() << 804 << none;
    QTest::newRow("not a number") << encryptedFile(QByteArray("517,").repeated(100) + "5a,") << "a" << ok << inOut
                                  << QStringList{Prompt::decryptQuestion} << QList<int>{11} << 1 << QByteArray() << 810
                                  << none;
    QTest::newRow("two commas in a row") << encryptedFile(QByteArray("517,").repeated(100) + ",") << "a" << ok << inOut
                                         << QStringList{Prompt::decryptQuestion} << QList<int>{11} << 1 << QByteArray()
                                         << 806 << none;
    QTest::newRow("cancel in the save dialog") << hiWithK << "k" << ok << QStringList{"in.kr5", "cancel"}
                                               << QStringList{Prompt::decryptQuestion, Prompt::finishedDecryption}
                                               << QList<int>{11, 0} << 2 << QByteArray("Hi\r\n") << 0 << none;
    QTest::newRow("folder missing") << hiWithK << "k" << ok << QStringList{"in.kr5", "missing/out.txt"}
                                    << QStringList{Prompt::decryptQuestion, Prompt::finishedDecryption}
                                    << QList<int>{11, 0} << 2 << QByteArray("Hi\r\n") << 0 << none;
}

void TestDecryptFile::paths() {
    QFETCH(QByteArray, fileContent);
    QFETCH(QString, keyword);
    QFETCH(QStringList, messageAnswers);
    QFETCH(QStringList, dialogAnswers);
    QFETCH(QStringList, expectedMessages);
    QFETCH(QList<int>, pointerAtMessage);
    QFETCH(int, dialogsShown);
    QFETCH(QByteArray, text1After);
    QFETCH(int, barAfter);
    QFETCH(QByteArray, saved);

    WindowFixture rig;
    QVERIFY(rig.dir.isValid());
    rig.prepareFileRun("in.kr5", fileContent, keyword, messageAnswers, dialogAnswers);

    DecryptFileCommand(rig.context).run();

    QCOMPARE(rig.messageLog(), expectedMessages);
    QCOMPARE(rig.pointerAtMessage, pointerAtMessage);
    rig.verifyOpenThenSave(dialogsShown, Filters::anyEncrypted, Filters::text);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(rig.form.context().text(), text1After);
    QCOMPARE(rig.form.Text2()->text(), keyword);
    QCOMPARE(rig.bar(), barAfter);
    QCOMPARE(rig.form.context().mousePointer(), 0);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QCOMPARE(rig.read("in.kr5"), fileContent);
    if (saved.isEmpty()) {
        QVERIFY(!rig.exists("out.txt"));
        QVERIFY(!rig.exists("missing"));
    } else {
        QCOMPARE(rig.read("out.txt"), saved);
    }
}

QTEST_MAIN(TestDecryptFile)
#include "tst_decryptfile.moc"
