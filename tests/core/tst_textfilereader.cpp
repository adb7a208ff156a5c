// A text file read again instead of held: every pass hands over what LoadTextFile loads, the reader holds a few
// buffers whatever the file's size, and a pass over a file changed since the first fails.
#include "Failure.h"
#include "FixtureFolder.h"
#include "OneShot.h"
#include "PastTheEnd.h"
#include "PipeFeeder.h"
#include "TextFileReader.h"
#include "TickLog.h"

#include <QBuffer>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr qint64 MiB = qint64(1) << 20;

// The pieces of one pass, joined, and the most the reader held while handing them over.
struct Pass {
    Text text;
    qint64 mostHeld = 0;
    qint64 pieces = 0;
};

ByteSink into(Pass& pass, const TextFileReader& reader) {
    return [&](QByteArrayView piece) {
        QVERIFY(!piece.isEmpty());
        pass.text.append(piece);
        pass.mostHeld = std::max(pass.mostHeld, reader.heldBytes());
        ++pass.pieces;
    };
}

} // namespace

class TestTextFileReader : public QObject {
    Q_OBJECT

private:
    FixtureFolder m_dir{QStringLiteral(".txt")};

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // Copies of what cannot be read again go to the cache folder: one of this test's own.
        qputenv("XDG_CACHE_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("cache"))));
    }

    // Nothing left in the cache folder: the copies have no name.
    void cleanup() {
        const QStringList left = QDir(m_dir.filePath(QStringLiteral("cache")))
                                     .entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(' ')));
    }

    void everyPassGivesTheLoadedText_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("two letters, no final line end") << raw("a\r\nb");
        QTest::newRow("LF then CR is two line ends") << raw("\n\r");
        QTest::newRow("mixed line ends") << raw("a\r\nb\nc\rd");
        // Line ends on the boundaries of the blocks a pass reads: a CR LF split, a lone CR last in a block.
        QTest::newRow("CR LF split between blocks")
            << QByteArray(MiB - 1, 'a') + "\r\n" + QByteArray(MiB - 2, 'b') + "\r\n";
        QTest::newRow("lone CR last in a block") << QByteArray(MiB - 1, 'a') + "\rb\n" + QByteArray(MiB, 'c');
        QTest::newRow("many short LF lines") << QByteArray("ab\n").repeated(MiB);
    }
    void everyPassGivesTheLoadedText() {
        QFETCH(QByteArray, bytes);
        const QString path = m_dir.fixture(bytes);
        TickLog loadTicks;
        const Text loaded = LoadTextFile(path, loadTicks.operation());

        TextFileReader reader(path);
        Pass first;
        TickLog ticks;
        reader.load(into(first, reader), ticks.operation());
        QVERIFY(first.text == loaded);
        QCOMPARE(reader.length(), loaded.size());
        QCOMPARE(ticks.total, loadTicks.total);
        for (int again = 0; again < 2; ++again) {
            Pass pass;
            reader.readAgain(into(pass, reader));
            QVERIFY(pass.text == loaded);
        }
    }

    void emptyFileFailsAtTheFirstPass() {
        TextFileReader reader(m_dir.fixture({}));
        TickLog ticks;
        QVERIFY_THROWS_EXCEPTION(PastTheEnd, reader.load({}, ticks.operation()));
        QCOMPARE(ticks.total, qint64(0));
    }

    // However large the file, a pass holds a block and its text.
    void holdsItsBuffersOnly_data() {
        QTest::addColumn<qint64>("size");
        QTest::newRow("4 MiB") << 4 * MiB;
        QTest::newRow("24 MiB") << 24 * MiB;
    }
    void holdsItsBuffersOnly() {
        QFETCH(qint64, size);
        // Lone LF line ends: each grows by a byte, the most a block's text can grow.
        TextFileReader reader(m_dir.fixture(QByteArray("\n").repeated(size)));
        Pass first;
        reader.load(into(first, reader), {});
        Pass again;
        reader.readAgain(into(again, reader));
        QCOMPARE(reader.length(), 2 * size);
        QVERIFY(first.pieces > 1);
        const qint64 bound = 4 * MiB;
        QVERIFY2(first.mostHeld <= bound && again.mostHeld <= bound && reader.heldBytes() <= bound,
                 qPrintable(QStringLiteral("%1 and %2 held").arg(first.mostHeld).arg(again.mostHeld)));
    }

    void fileChangedBetweenPassesFails() {
        const QByteArray bytes = QByteArray("line\r\n").repeated(1000);
        const QString path = m_dir.fixture(bytes);
        TextFileReader reader(path);
        reader.load({}, {});
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite)); // the same file, same size, another byte
            QVERIFY(file.seek(100));
            QCOMPARE(file.write("X"), 1);
        }
        QVERIFY_THROWS_EXCEPTION(Failure, reader.readAgain({}));
    }

    // A later pass is checked at its end too: a file appended to while the last pass reads it (the window's encrypt
    // commits right after that pass) fails that pass, not a later one.
    void fileAppendedToDuringAPassFails() {
        const QByteArray bytes = QByteArray("line\r\n").repeated(1000);
        const QString path = m_dir.fixture(bytes);
        TextFileReader reader(path);
        reader.load({}, {});
        bool appended = false;
        const auto appendOnce = [&](QByteArrayView) {
            if (appended)
                return;
            appended = true;
            QFile file(path);
            QVERIFY(file.open(QIODevice::Append));
            QCOMPARE(file.write("more\r\n"), 6);
        };
        QVERIFY_THROWS_EXCEPTION(Failure, reader.readAgain(appendOnce));
        QVERIFY(appended);
    }

    // A file of size 0 that yields bytes is made up as it is read: it is read once into a copy, as a pipe is.
    void kernelFileIsCopied() {
        const QString path = QStringLiteral("/proc/self/status");
        if (!QFile::exists(path))
            QSKIP("no /proc on this system");
        TextFileReader reader(path);
        Pass first;
        reader.load(into(first, reader), {});
        QVERIFY(first.text.startsWith("Name:"));
        Pass again;
        reader.readAgain(into(again, reader));
        QVERIFY(again.text == first.text);
    }

    // A named pipe is read once, into an unnamed copy, when it is opened; every pass reads the copy, holding its
    // buffers only.
    void pipeIsCopied() {
        const QString pipe = m_dir.filePath(QStringLiteral("pipe.txt"));
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        const QByteArray bytes = QByteArray("one\ntwo\r\n").repeated(800000);
        std::signal(SIGPIPE, SIG_IGN);
        PipeFeeder writer(pipe, bytes);
        TextFileReader reader(pipe);
        Pass first;
        TickLog ticks;
        reader.load(into(first, reader), ticks.operation());
        writer.finish();
        const Text expected = QByteArray("one\r\ntwo\r\n").repeated(800000);
        QVERIFY(first.text == expected);
        QCOMPARE(ticks.total, qint64(1600000));
        Pass again;
        reader.readAgain(into(again, reader));
        QVERIFY(again.text == expected);
        const qint64 bound = 4 * MiB;
        QVERIFY2(first.mostHeld <= bound && again.mostHeld <= bound,
                 qPrintable(QStringLiteral("%1 and %2 held").arg(first.mostHeld).arg(again.mostHeld)));
    }

    // Given a device, the reader reads it once, from where it stands, a block at a time: the text is what
    // LoadTextFile loads of the bytes left, however the blocks split its line ends, and with KeepBytes the bytes
    // themselves. The progress counts the bytes read, a block at a time.
    void deviceIsReadOnceFromWhereItStands_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("start");
        QTest::addColumn<qint64>("blockSize");
        QTest::addColumn<bool>("keepBytes");
        QTest::newRow("after a first line") << raw("skip me\r\none\ntwo\rthree") << qint64(9) << MiB << false;
        QTest::newRow("CR LF split between blocks") << raw("abc\r\ndef\r\n") << qint64(0) << qint64(4) << false;
        QTest::newRow("lone CR last in a block") << raw("abc\rdef\n\n") << qint64(0) << qint64(4) << false;
        QTest::newRow("from between a CR and its LF") << raw("one\r\ntwo") << qint64(4) << qint64(3) << false;
        QTest::newRow("bytes kept, after some") << raw("skip\r\na\rb\n\r\0\xff") << qint64(4) << qint64(3) << true;
        QTest::newRow("bytes kept, none left") << raw("all read") << qint64(8) << qint64(4) << true;
    }
    void deviceIsReadOnceFromWhereItStands() {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, start);
        QFETCH(qint64, blockSize);
        QFETCH(bool, keepBytes);
        QBuffer device(&bytes);
        QVERIFY(device.open(QIODevice::ReadOnly));
        QVERIFY(device.seek(start));
        const QByteArray left = bytes.mid(start);
        TickLog loadTicks;
        const Text expected = keepBytes ? left : LoadTextFile(m_dir.fixture(left), loadTicks.operation());

        TextFileReader reader(device, keepBytes ? TextFileReader::KeepBytes : TextFileReader::ConvertLineEnds,
                              blockSize);
        QCOMPARE(device.pos(), start);
        Pass pass;
        TickLog ticks;
        QList<qint64> progress;
        reader.load(into(pass, reader), ticks.operation(), [&](qint64 read) { progress.append(read); });
        QVERIFY(pass.text == expected);
        QCOMPARE(reader.length(), expected.size());
        QCOMPARE(ticks.total, loadTicks.total);
        QVERIFY(device.atEnd());
        QCOMPARE(progress.size(), (left.size() + blockSize - 1) / blockSize);
        if (!progress.isEmpty())
            QCOMPARE(progress.last(), left.size());
        QVERIFY_THROWS_EXCEPTION(Failure, reader.readAgain({}));
    }

    // No text left where the device stands is an empty text; a read that fails is no empty text, and the device
    // keeps its reason for the caller.
    void deviceWithoutTextFails() {
        QByteArray bytes("read already\n");
        QBuffer read(&bytes);
        QVERIFY(read.open(QIODevice::ReadOnly));
        QVERIFY(read.seek(bytes.size()));
        QVERIFY_THROWS_EXCEPTION(PastTheEnd, TextFileReader(read, TextFileReader::ConvertLineEnds).load({}, {}));

        QFile folder;
        const int fd = ::open(QFile::encodeName(m_dir.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        QVERIFY(fd >= 0 && folder.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
        TextFileReader reader(folder, TextFileReader::KeepBytes);
        try {
            reader.load({}, {});
            QFAIL("a folder was read");
        } catch (const PastTheEnd&) {
            QFAIL("a failed read taken for the end");
        } catch (const Failure& failure) {
            QCOMPARE(QString::fromStdString(failure.what()), QStringLiteral("cannot read ") + folder.errorString());
        }
    }

    // A pipe is read once, from where it stands, holding a block and its text whatever its length: nothing is
    // copied to the cache folder.
    void pipeDeviceIsReadOnce() {
        int ends[2];
        QCOMPARE(::pipe2(ends, O_CLOEXEC), 0);
        const QByteArray bytes = QByteArray("one\ntwo\r\n").repeated(800000);
        std::signal(SIGPIPE, SIG_IGN);
        std::thread writer([&] {
            for (qint64 done = 0; done < bytes.size();) {
                const ssize_t written = ::write(ends[1], bytes.constData() + done, bytes.size() - done);
                if (written <= 0)
                    break;
                done += written;
            }
            ::close(ends[1]);
        });
        char first[4];
        QCOMPARE(::read(ends[0], first, sizeof first), qint64(sizeof first)); // "one\n", before the reader
        QFile device;
        QVERIFY(device.open(ends[0], QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
        TextFileReader reader(device, TextFileReader::ConvertLineEnds, 256 * 1024);
        Pass pass;
        TickLog ticks;
        reader.load(into(pass, reader), ticks.operation());
        writer.join();
        QVERIFY(pass.text == "two\r\n" + QByteArray("one\r\ntwo\r\n").repeated(799999));
        QCOMPARE(ticks.total, qint64(1599999));
        QVERIFY2(pass.mostHeld <= MiB, qPrintable(QStringLiteral("%1 held").arg(pass.mostHeld)));
    }
};

QTEST_GUILESS_MAIN(TestTextFileReader)
#include "tst_textfilereader.moc"
