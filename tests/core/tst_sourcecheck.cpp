/*
 * Tests how raw file names are escaped for messages, then the parts that let a file be read in two
 * passes and refused if it changed in between. Checksum and identity are first tested alone, on
 * byte arrays and open descriptors. SourcePasses is then driven over a real file: startPass, add
 * for the pieces in order, endPass, then a change on disk and a second pass that either succeeds
 * or throws Failure. The file tests work in temporary folders of their own, so no state passes
 * from one row to the next.
 */
#include "ContentChecksum.h"
#include "Failure.h"
#include "FileIdentity.h"
#include "NameDisplay.h"
#include "SourcePasses.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

// What a file name looks like in a message, and how a file read twice is known to be the same.
class TestSourceCheck : public QObject {
    Q_OBJECT

private:
    // The size is also the seed, so two calls with the same size return the same bytes. The rename
    // row of passesFindTheSameBytes relies on this to write a second file with the contents of the
    // first.
    static QByteArray randomBytes(qsizetype size) {
        QByteArray bytes(size, Qt::Uninitialized);
        QRandomGenerator generator(size);
        for (char& byte : bytes)
            byte = char(generator.bounded(256));
        return bytes;
    }

private slots:
    void namesInMessages_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << QByteArray("notes.txt") << QStringLiteral("notes.txt");
        QTest::newRow("spaces and dots") << QByteArray("./my file..kr5") << QStringLiteral("./my file..kr5");
        QTest::newRow("UTF-8 kept") << QByteArray("caf\xc3\xa9.txt") << QStringLiteral(u"café.txt");
        // A byte that is not part of valid UTF-8 is shown as \x and two hex digits, so the name
        // stays readable around it.
        QTest::newRow("Latin-1 byte") << QByteArray("caf\xe9.txt") << QStringLiteral("caf\\xe9.txt");
        QTest::newRow("newline cannot forge a line") << QByteArray("a\nkr5: b") << QStringLiteral("a\\x0akr5: b");
        QTest::newRow("tab and escape") << QByteArray("a\t\x1b[2J") << QStringLiteral("a\\x09\\x1b[2J");
        // Without the doubling, a name holding the four characters \xe9 would look the same as one
        // holding the byte 0xe9.
        QTest::newRow("backslash doubled") << QByteArray("a\\xe9") << QStringLiteral("a\\\\xe9");
        QTest::newRow("DEL") << QByteArray("a\x7f") << QStringLiteral("a\\x7f");
        // Valid UTF-8 for U+0085, but a control character, so both of its bytes are escaped.
        QTest::newRow("C1 control in UTF-8") << QByteArray("a\xc2\x85") << QStringLiteral("a\\xc2\\x85");
        // Two bytes that a lax decoder would turn into a slash; they are escaped as invalid
        // instead.
        QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << QStringLiteral("\\xc0\\xaf");
        QTest::newRow("surrogate") << QByteArray("\xed\xa0\x80") << QStringLiteral("\\xed\\xa0\\x80");
        QTest::newRow("cut sequence") << QByteArray("\xe2\x82") << QStringLiteral("\\xe2\\x82");
        QTest::newRow("four-byte character") << QByteArray("\xf0\x9f\x94\x91") << QStringLiteral(u"\U0001F511");
    }
    void namesInMessages() {
        QFETCH(QByteArray, name);
        QFETCH(QString, shown);
        QCOMPARE(displayName(name), shown);
    }

    void checksumIgnoresHowTheBytesArrive() {
        // 100,003 bytes are 3,125 blocks of 32 and three single bytes. Pieces of 31, 32 and 33
        // fall just short of a block, on it and just past it, so blocks must be put together
        // across add() calls.
        const QByteArray bytes = randomBytes(100003);
        ContentChecksum whole;
        whole.add(bytes);
        for (qsizetype piece : {1, 7, 31, 32, 33, 4096, 65537}) {
            ContentChecksum pieces;
            for (qsizetype at = 0; at < bytes.size(); at += piece)
                pieces.add(QByteArrayView(bytes).sliced(at, std::min(piece, bytes.size() - at)));
            QCOMPARE(pieces.value(), whole.value());
            QCOMPARE(pieces.size(), bytes.size());
        }
    }

    void checksumSeesEveryChange_data() {
        QTest::addColumn<QByteArray>("original");
        QTest::addColumn<QByteArray>("changed");
        const QByteArray bytes = randomBytes(1000);
        QByteArray flipped = bytes;
        flipped[500] = char(flipped[500] ^ 1);
        QByteArray lastFlipped = bytes;
        lastFlipped[999] = char(lastFlipped[999] ^ 0x80);
        QByteArray swapped = bytes;
        // Bytes 0 and 8 hold the same place in neighbouring 8-byte words, so a plain sum of the
        // words would not notice the exchange.
        std::swap(swapped[0], swapped[8]);
        QTest::newRow("one bit inside") << bytes << flipped;
        QTest::newRow("one bit in the last byte") << bytes << lastFlipped;
        QTest::newRow("two words swapped") << bytes << swapped;
        QTest::newRow("cut by one byte") << bytes << bytes.left(999);
        QTest::newRow("one byte appended") << bytes << bytes + '\0';
        // Zeros add nothing to a plain sum, so the length or the number of blocks has to count as
        // well.
        QTest::newRow("a zero block appended") << bytes << bytes + QByteArray(32, '\0');
        // 1,000 bytes end in a whole word after the last block; 1,003 in three single bytes after it.
        const QByteArray ragged = randomBytes(1003);
        QByteArray raggedLastFlipped = ragged;
        raggedLastFlipped[1002] = char(raggedLastFlipped[1002] ^ 1);
        QTest::newRow("one bit in the last byte of a ragged tail") << ragged << raggedLastFlipped;
    }
    void checksumSeesEveryChange() {
        QFETCH(QByteArray, original);
        QFETCH(QByteArray, changed);
        ContentChecksum before;
        before.add(original);
        ContentChecksum other;
        other.add(changed);
        QVERIFY(other.value() != before.value());
    }

    void identityFollowsTheFileNotTheName_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("sameFile");
        QTest::newRow("untouched") << "none" << true;
        QTest::newRow("edited in place, same size") << "edit" << true;
        QTest::newRow("appended to") << "append" << true;
        QTest::newRow("truncated") << "truncate" << true;
        QTest::newRow("replaced by rename") << "rename" << false;
    }
    void identityFollowsTheFileNotTheName() {
        QFETCH(QString, change);
        QFETCH(bool, sameFile);
        QTemporaryDir folder;
        const QByteArray path = QFile::encodeName(folder.filePath("source.txt"));
        const QByteArray other = QFile::encodeName(folder.filePath("other.txt"));
        // Both files get the same ten bytes, so after the rename neither size nor contents tells
        // them apart.
        for (const QByteArray& name : {path, other}) {
            const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            QVERIFY(fd >= 0);
            QCOMPARE(::write(fd, "0123456789", 10), 10);
            ::close(fd);
        }
        // Kept open across the change: after the rename this descriptor still leads to the old
        // file, while the name leads to the new one.
        const int reader = ::open(path.constData(), O_RDONLY);
        QVERIFY(reader >= 0);
        const FileIdentity before = FileIdentity::of(reader);
        QVERIFY(before.known);
        QVERIFY(before.regular);
        QCOMPARE(before.size, 10);
        // Times have a coarse grain on some file systems; a change must show all the same.
        QTest::qWait(20);
        // Opened without O_TRUNC, so in the untouched row opening and closing leaves the file as
        // it was.
        const int writer = ::open(path.constData(), O_WRONLY);
        if (change == "edit")
            QCOMPARE(::pwrite(writer, "x", 1, 3), 1);
        else if (change == "append")
            QCOMPARE(::pwrite(writer, "x", 1, 10), 1);
        else if (change == "truncate")
            QCOMPARE(::ftruncate(writer, 4), 0);
        else if (change == "rename")
            QCOMPARE(::rename(other.constData(), path.constData()), 0);
        ::close(writer);

        // Expected to differ after the rename too: the old file has lost its name, which changes
        // its status though none of its bytes.
        const FileIdentity sameDescriptor = FileIdentity::of(reader);
        const int reopened = ::open(path.constData(), O_RDONLY);
        const FileIdentity byName = FileIdentity::of(reopened);
        ::close(reopened);
        ::close(reader);
        QCOMPARE(sameDescriptor == before, change == "none");
        // sameFile() holds through edits and changes of size, whereas == also demands that nothing
        // has changed since.
        QCOMPARE(byName.sameFile(before), sameFile);
        QCOMPARE(byName == before, change == "none");
    }

    void passesFindTheSameBytes_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("unchanged") << "none" << true;
        QTest::newRow("edited in place, same size") << "edit" << false;
        QTest::newRow("appended to") << "append" << false;
        QTest::newRow("truncated") << "truncate" << false;
        QTest::newRow("replaced by rename") << "rename" << false; // the name no longer leads to what was read
        // Nothing else has the name: what stays open is still what the user chose, unchanged.
        QTest::newRow("removed") << "remove" << true;
        QTest::newRow("moved to another name") << "move" << true;
        QTest::newRow("removed, another file under its name") << "remove and create" << false;
        // An edit within one tick of the file system's clock leaves size and times as they were: the pass reads
        // other bytes of the same length from a file whose identity is unchanged, and only the checksum tells.
        QTest::newRow("other bytes, same length and identity") << "other bytes" << false;
    }
    void passesFindTheSameBytes() {
        QFETCH(QString, change);
        QFETCH(bool, accepted);
        QTemporaryDir folder;
        const QString path = folder.filePath("source.txt");
        const QByteArray bytes = randomBytes(5000);
        {
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(bytes);
        }
        QFile file(path);
        // Unbuffered, so the second pass reads from the file again and not from bytes QFile has
        // kept.
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        SourcePasses passes(file);
        QVERIFY(passes.readableAgain());
        // One complete pass. The two calls use pieces of 1000 and 777 bytes, so the passes must
        // agree whatever the cuts.
        const auto readPass = [&](qint64 piece, bool otherBytes) {
            passes.startPass();
            file.seek(0);
            for (QByteArray read; !(read = file.read(piece)).isEmpty();) {
                // The position equals the piece's length only after the first piece, so a single
                // bit of the whole pass is flipped, in memory and not on disk.
                if (otherBytes && file.pos() == read.size())
                    read[0] = char(read[0] ^ 1);
                passes.add(read);
            }
            passes.endPass();
        };
        readPass(1000, false);
        QTest::qWait(20);
        // The open descriptor keeps a removed file readable, so the second pass still gets all
        // 5,000 bytes.
        if (change.startsWith("remove")) {
            QVERIFY(QFile::remove(path));
            if (change == "remove and create") {
                QFile other(path);
                QVERIFY(other.open(QIODevice::WriteOnly));
                // The same bytes as before: what must be refused is that the name now leads to
                // another file.
                other.write(bytes);
            }
        } else if (change == "move") {
            QVERIFY(QFile::rename(path, folder.filePath("moved.txt")));
        } else if (change != "none" && change != "other bytes") {
            QFile other(change == "rename" ? folder.filePath("other.txt") : path);
            // ReadWrite does not truncate as WriteOnly would, so the edit replaces the first byte
            // and the size stays 5,000.
            QVERIFY(other.open(change == "append" ? QIODevice::Append : QIODevice::ReadWrite));
            if (change == "edit")
                other.write("x");
            else if (change == "append")
                other.write("x");
            else if (change == "truncate")
                QVERIFY(other.resize(10));
            else
                other.write(randomBytes(5000));
            other.close();
            // The system call replaces an existing target, which QFile::rename refuses to do. The
            // new file has equal contents, so the checksum alone would accept it.
            if (change == "rename")
                QCOMPARE(::rename(QFile::encodeName(folder.filePath("other.txt")).constData(),
                                  QFile::encodeName(path).constData()),
                         0);
        }
        bool threw = false;
        // Only the second pass may throw; a Failure from the first would escape and fail the test.
        try {
            readPass(777, change == "other bytes");
        } catch (const Failure& failure) {
            threw = true;
            QVERIFY(QByteArray(failure.what()).endsWith(": changed while it was read"));
        }
        QCOMPARE(!threw, accepted);
    }

    void aPipeCannotBeReadAgain() {
        int ends[2];
        QCOMPARE(::pipe(ends), 0);
        QFile file;
        // The QFile closes the reading end itself, which leaves the writing end to be closed by
        // hand.
        QVERIFY(file.open(ends[0], QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
        QVERIFY(!SourcePasses(file).readableAgain());
        ::close(ends[1]);
    }

    // Descriptor -1 cannot be examined. The result is unequal even to itself, so two failed
    // lookups never count as proof that a file is unchanged.
    void unknownIdentityEqualsNothing() {
        const FileIdentity unknown = FileIdentity::of(-1);
        QVERIFY(!unknown.known);
        QVERIFY(!(unknown == unknown));
        QVERIFY(!unknown.sameFile(unknown));
    }
};

QTEST_GUILESS_MAIN(TestSourceCheck)
#include "tst_sourcecheck.moc"
