// Disks that fill up and files that vanish: the engine must fail cleanly and never lose a file that was there.
#include "EncryptedFileBytes.h"
#include "Failure.h"
#include "OneShot.h"
#include "TinyDisk.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <unistd.h>

namespace {

enum class Writer { Encrypted, Plain };
enum class Reader { Encrypted, Plain };

void write(Writer writer, const QString& path, const Text& contents) {
    if (writer == Writer::Encrypted)
        WriteEncryptedFile(path, contents);
    else
        SaveTextFile(path, contents);
}

void read(Reader reader, const QString& path) {
    if (reader == Reader::Encrypted)
        ReadEncryptedFile(path);
    else
        LoadTextFile(path, [](qint64) {});
}

QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList everythingIn(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

Q_DECLARE_METATYPE(Writer)
Q_DECLARE_METATYPE(Reader)

class TestFaultInjection : public QObject {
    Q_OBJECT

private slots:
    void fullDiskKeepsTheOldFile_data() {
        QTest::addColumn<Writer>("writer");
        QTest::addColumn<bool>("oldFile");
        QTest::addColumn<qint64>("excess"); // bytes beyond the free space
        for (const auto& [writer, name] :
             {std::pair{Writer::Encrypted, "encrypted"}, std::pair{Writer::Plain, "text"}}) {
            // Far too big fails while writing; a few bytes too many fail only when the last buffer is flushed.
            for (const qint64 excess : {qint64(192 * 1024), qint64(3)}) {
                QTest::addRow("%s file over an old one, %lld bytes too big", name, excess) << writer << true << excess;
                QTest::addRow("%s file, new name, %lld bytes too big", name, excess) << writer << false << excess;
            }
        }
    }

    void fullDiskKeepsTheOldFile() {
        QFETCH(Writer, writer);
        QFETCH(bool, oldFile);
        QFETCH(qint64, excess);
        TinyDisk disk;
        if (const QString why = disk.mount(); !why.isEmpty())
            QSKIP(qPrintable(why));

        const QString path = disk.path() + QStringLiteral("/secret.kr5");
        const QByteArray oldBytes = QByteArray("\" old contents\"\r\n\"301,302,\"\r\n").repeated(40);
        if (oldFile) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(oldBytes), oldBytes.size());
        }

        // Both writers add 2 bytes of line end to the text; the encrypted one also the signature line and quotes.
        const qint64 overhead = writer == Writer::Encrypted ? encryptedFile({}).size() : 2;
        const qint64 room = QStorageInfo(disk.path()).bytesAvailable();
        QVERIFY(room > 0);
        const Text tooBig(room + excess - overhead, '7');
        QVERIFY_THROWS_EXCEPTION(Failure, write(writer, path, tooBig));

        QCOMPARE(everythingIn(disk.path()), oldFile ? QStringList{"secret.kr5"} : QStringList{});
        if (oldFile)
            QCOMPARE(bytesOf(path), oldBytes);

        // Nothing of the failed write still takes room: a file that fits is written afterwards.
        const Text fits = QByteArray("300,").repeated(1024);
        write(writer, path, fits);
        QCOMPARE(everythingIn(disk.path()), QStringList{"secret.kr5"});
    }

    void unwritablePathFails_data() {
        QTest::addColumn<Writer>("writer");
        QTest::addColumn<QString>("name");
        QTest::newRow("encrypted file onto a folder") << Writer::Encrypted << "folder";
        QTest::newRow("text file onto a folder") << Writer::Plain << "folder";
        QTest::newRow("encrypted file in a missing folder") << Writer::Encrypted << "missing/secret.kr5";
        QTest::newRow("text file in a missing folder") << Writer::Plain << "missing/secret.txt";
    }

    void unwritablePathFails() {
        QFETCH(Writer, writer);
        QFETCH(QString, name);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkdir("folder"));
        QFile(dir.filePath("folder/inside")).open(QIODevice::WriteOnly);

        QVERIFY_THROWS_EXCEPTION(Failure, write(writer, dir.filePath(name), Text("301,")));

        QCOMPARE(everythingIn(dir.path()), QStringList{"folder"});
        QCOMPARE(everythingIn(dir.filePath("folder")), QStringList{"inside"});
    }

    void unreadablePathFails_data() {
        QTest::addColumn<Reader>("reader");
        QTest::addColumn<QString>("fault");
        for (const auto& [reader, name] :
             {std::pair{Reader::Encrypted, "encrypted"}, std::pair{Reader::Plain, "text"}}) {
            for (const char* fault : {"vanished", "folder", "read error", "no permission"})
                QTest::addRow("%s file, %s", name, fault) << reader << QString::fromLatin1(fault);
        }
    }

    void unreadablePathFails() {
        QFETCH(Reader, reader);
        QFETCH(QString, fault);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QString path = dir.filePath("chosen");
        {
            // A valid file of each kind, so that only the fault can make the read fail.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(encryptedFile("301,"));
        }

        if (fault == "vanished") {
            // Chosen in the dialog, gone before the read.
            QVERIFY(QFile::remove(path));
        } else if (fault == "folder") {
            QVERIFY(QFile::remove(path));
            QVERIFY(QDir().mkdir(path));
        } else if (fault == "read error") {
            // Opens fine, but reading its first page fails with EIO.
            path = QStringLiteral("/proc/self/mem");
        } else {
            QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
            if (QFile file(path); file.open(QIODevice::ReadOnly))
                QSKIP("this user reads files whatever their mode (root)");
        }

        QVERIFY_THROWS_EXCEPTION(Failure, read(reader, path));
    }
};

QTEST_GUILESS_MAIN(TestFaultInjection)
#include "tst_faultinjection.moc"
