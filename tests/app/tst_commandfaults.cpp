// The file commands meeting a failing disk or a file that goes away while its dialog is open: each must run
// its silent clean-up and leave every file that was there as it was.
#include "BusyPointer.h"
#include "DecryptFileCommand.h"
#include "EncryptTextFileCommand.h"
#include "EncryptTypedTextCommand.h"
#include "SaveTextCommand.h"
#include "TinyDisk.h"
#include "WindowFixture.h"

#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QtTest>

namespace {

enum class Command { SaveText, EncryptTyped, EncryptTextFile, DecryptFile };

// What happens to the file the dialog answers with.
enum class Fault {
    VanishesAtOpen, // deleted while the open dialog answers
    FolderAtOpen,   // the open dialog answers a folder
    FullDiskAtSave, // the save dialog answers a name on a disk too small for the result
};

void run(Command command, CommandContext& context) {
    switch (command) {
    case Command::SaveText:
        SaveTextCommand(context).run();
        break;
    case Command::EncryptTyped:
        EncryptTypedTextCommand(context).run();
        break;
    case Command::EncryptTextFile:
        EncryptTextFileCommand(context).run();
        break;
    case Command::DecryptFile:
        DecryptFileCommand(context).run();
        break;
    }
}

// Each overflows the tiny disk: 20,000 x as a cipher list (80,000 bytes), 70,000 x as a text file.
const QByteArray manyX(20000, 'x');
const QByteArray moreX(70000, 'x');
// x (120) with the keyword k (107): 527 each.
const QByteArray manyXWithK = encryptedFile(QByteArray("527,").repeated(70000));
const QByteArray oldBytes("\" earlier file\"\r\n\"301,\"\r\n");

} // namespace

Q_DECLARE_METATYPE(Command)
Q_DECLARE_METATYPE(Fault)

class TestCommandFaults : public QObject {
    Q_OBJECT

private slots:
    void cleanUpIsSilent_data() {
        QTest::addColumn<Command>("command");
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<QStringList>("expectedMessages"); // never "The file has been saved!"
        QTest::addColumn<QByteArray>("text1After");
        QTest::addColumn<QString>("text2After");
        QTest::addColumn<int>("barAfter"); // tenths; 370 is the value shown before the click

        const QStringList encrypting{Prompt::encryptQuestion, Prompt::finishedEncrypting};
        const QStringList decrypting{Prompt::decryptQuestion, Prompt::finishedDecryption};

        QTest::newRow("save text onto a full disk")
            << Command::SaveText << Fault::FullDiskAtSave << QStringList() << moreX << "k" << 370;
        QTest::newRow("encrypt typed text onto a full disk")
            << Command::EncryptTyped << Fault::FullDiskAtSave << encrypting << manyX << "" << 0;
        QTest::newRow("encrypt a text file that vanishes")
            << Command::EncryptTextFile << Fault::VanishesAtOpen << QStringList() << QByteArray("before") << "k" << 0;
        QTest::newRow("encrypt a folder")
            << Command::EncryptTextFile << Fault::FolderAtOpen << QStringList() << QByteArray("before") << "k" << 0;
        QTest::newRow("encrypt a text file onto a full disk")
            << Command::EncryptTextFile << Fault::FullDiskAtSave << encrypting << (manyX + "\r\n") << "" << 0;
        QTest::newRow("decrypt a file that vanishes")
            << Command::DecryptFile << Fault::VanishesAtOpen << QStringList() << QByteArray("before") << "k" << 370;
        QTest::newRow("decrypt a folder")
            << Command::DecryptFile << Fault::FolderAtOpen << QStringList() << QByteArray("before") << "k" << 370;
        QTest::newRow("decrypt onto a full disk")
            << Command::DecryptFile << Fault::FullDiskAtSave << decrypting << QByteArray(DisplayLimit, 'x') << "k" << 0;
    }

    void cleanUpIsSilent() {
        QFETCH(Command, command);
        QFETCH(Fault, fault);
        QFETCH(QStringList, expectedMessages);
        QFETCH(QByteArray, text1After);
        QFETCH(QString, text2After);
        QFETCH(int, barAfter);

        WindowFixture rig;
        QVERIFY(rig.dir.isValid());
        TinyDisk disk;
        const QString target = disk.filePath("secret.kr5");
        if (fault == Fault::FullDiskAtSave) {
            if (const QString why = disk.mount(); !why.isEmpty())
                QSKIP(qPrintable(why));
            QFile old(target);
            QVERIFY(old.open(QIODevice::WriteOnly));
            QCOMPARE(old.write(oldBytes), oldBytes.size());
        }

        // The file an open dialog answers: a text file to encrypt, or an encrypted file to decrypt.
        const QString source = rig.path("chosen");
        rig.write("chosen", command == Command::DecryptFile ? manyXWithK : manyX);
        if (fault == Fault::FolderAtOpen) {
            QVERIFY(QFile::remove(source));
            QVERIFY(QDir().mkdir(source));
        }
        if (command == Command::EncryptTextFile || command == Command::DecryptFile)
            rig.dialogs.queuePath(source);
        rig.dialogs.queuePath(target);
        rig.dialogs.onShow([&](const DialogRequest& request) {
            if (fault == Fault::VanishesAtOpen && request.kind == DialogRequest::Open)
                QFile::remove(source);
        });

        rig.form.context().setText(command == Command::SaveText       ? moreX
                                   : command == Command::EncryptTyped ? manyX
                                                                      : QByteArray("before"));
        rig.form.Text2()->setText("k");
        rig.presetBar(37);

        run(command, rig.context);

        QCOMPARE(rig.messageLog(), expectedMessages);
        QCOMPARE(rig.form.context().mousePointer(), BusyPointer::Default);
        QCOMPARE(rig.bar(), barAfter);
        QCOMPARE(rig.form.context().text(), text1After);
        QCOMPARE(rig.form.Text2()->text(), text2After);
        if (fault == Fault::FullDiskAtSave) {
            QCOMPARE(disk.entries(), QStringList{"secret.kr5"});
            QFile old(target);
            QVERIFY(old.open(QIODevice::ReadOnly));
            QCOMPARE(old.readAll(), oldBytes);
        }
    }
};

QTEST_MAIN(TestCommandFaults)
#include "tst_commandfaults.moc"
