// Stopping a file command while it works (Escape, or closing the main window), sources that are not regular files
// (named pipes, devices: copied to an unnamed file in the cache folder, never held), and a failure that ends the
// reading where it is found.
#include "CommandRunner.h"
#include "CommandStop.h"
#include "DecryptFilePasses.h"
#include "OneShot.h"
#include "PipeFeeder.h"
#include "TextFileEncryption.h"
#include "TinyDisk.h"
#include "WindowFixture.h"

#include <QDirIterator>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr qint64 MiB = qint64(1) << 20;

QByteArray linesOf(qsizetype size) {
    const QByteArray line("The quick brown fox jumps over the lazy dog, 0123456789.\n");
    return line.repeated(size / line.size() + 1).first(size);
}

// x (120) with the keyword a: 517. The code 0 with a: 397, which the keyword b turns into -1.
QByteArray xsWithA(qsizetype numbers) {
    return QByteArray("517,").repeated(numbers);
}

// Escape as the window delivers it to the control with the focus, through the application's event filters.
void sendEscape(QWidget& window) {
    QWidget* target = window.focusWidget() ? window.focusWidget() : &window;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
}

// The same, queued as the window system queues it.
void postEscape(QWidget& window) {
    QWidget* target = window.focusWidget() ? window.focusWidget() : &window;
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier));
}

// Bytes this process has read from files so far, as the kernel counts them.
qint64 bytesReadSoFar() {
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

// Files under `folder`, at any depth.
QStringList filesUnder(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    return files;
}

// A named pipe nobody writes to. Should its reader still wait after `patience` (a window frozen in open()), a
// writer comes and goes, so that the test fails instead of hanging.
class AbsentWriter {
public:
    AbsentWriter(const QString& pipe, std::chrono::milliseconds patience)
        : m_pipe(QFile::encodeName(pipe)), m_thread([this, patience] {
              std::unique_lock lock(m_mutex);
              if (m_changed.wait_for(lock, patience, [this] { return m_done; }))
                  return;
              m_rescued = true;
              const int fd = ::open(m_pipe.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
              if (fd >= 0)
                  ::close(fd);
          }) {}
    ~AbsentWriter() {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    AbsentWriter(const AbsentWriter&) = delete;
    AbsentWriter& operator=(const AbsentWriter&) = delete;

    bool rescued() const { return m_rescued; }

private:
    QByteArray m_pipe;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_done = false;
    std::atomic<bool> m_rescued = false;
    std::thread m_thread;
};

} // namespace

class TestCommandStop : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void pipeWithoutWriterWaitsUntilEscape_data();
    void pipeWithoutWriterWaitsUntilEscape();
    void closingTheWindowStopsTheCommandThenEndsTheProgram();
    void stopAtEachStage_data();
    void stopAtEachStage();
    void pipeIsNotHeld_data();
    void pipeIsNotHeld();
    void fullCacheFolderFailsSilently_data();
    void fullCacheFolderFailsSilently();
    void wrongKeywordStopsTheReadingAtOnce();

private:
    QTemporaryDir m_cache;
};

void TestCommandStop::initTestCase() {
    QVERIFY(m_cache.isValid());
    qputenv("XDG_CACHE_HOME", QFile::encodeName(m_cache.path()));
    std::signal(SIGPIPE, SIG_IGN); // a writer whose reader stopped gets an error, and the test goes on
}

// Whatever a command did, stopped or not, the copies it made have no name: nothing is left in the cache folder.
void TestCommandStop::cleanup() {
    QCOMPARE(filesUnder(m_cache.path()), QStringList());
    QVERIFY(!CommandStop::requested());
}

void TestCommandStop::pipeWithoutWriterWaitsUntilEscape_data() {
    QTest::addColumn<CommandButton>("button");
    QTest::addColumn<QString>("pipe");
    QTest::newRow("Load and encrypt") << CommandButton::EncryptTextFile << "pipe.txt";
    QTest::newRow("Load and decrypt") << CommandButton::DecryptFile << "pipe.kr5";
}

// The window's thread never waits in open(): the window is served all the while (a timer stands for its paint
// events), and Escape, queued as the window system queues it, ends the command silently.
void TestCommandStop::pipeWithoutWriterWaitsUntilEscape() {
    QFETCH(CommandButton, button);
    QFETCH(QString, pipe);

    WindowFixture rig;
    rig.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&rig.form));
    QCOMPARE(::mkfifo(QFile::encodeName(rig.path(pipe)).constData(), 0600), 0);
    rig.context.setText("old");
    rig.form.Text2()->setText(QStringLiteral("a"));
    rig.answerDialogs({pipe, "out"});
    AbsentWriter rescue(rig.path(pipe), std::chrono::seconds(20));
    int served = 0;
    QTimer timer;
    timer.setInterval(10);
    connect(&timer, &QTimer::timeout, [&] {
        if (rig.form.commandRunner().isRunning() && ++served == 5)
            postEscape(rig.form);
    });
    timer.start();

    rig.click(button);

    QVERIFY(!rescue.rescued());
    QVERIFY(served >= 5);
    QVERIFY(!rig.form.commandRunner().isRunning());
    QCOMPARE(rig.messageLog(), QStringList());
    QCOMPARE(rig.dialogs.requests().size(), 1);
    QCOMPARE(rig.context.text(), Text("old"));
    QCOMPARE(rig.context.mousePointer(), BusyPointer::Default);
    QVERIFY(!rig.exists("out"));
}

// Closing the main window while a command waits stops the command; once its clean-up has run, the window closes
// and the program ends.
void TestCommandStop::closingTheWindowStopsTheCommandThenEndsTheProgram() {
    WindowFixture rig;
    rig.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&rig.form));
    QCOMPARE(::mkfifo(QFile::encodeName(rig.path("pipe.kr5")).constData(), 0600), 0);
    rig.form.Text2()->setText(QStringLiteral("a"));
    rig.answerDialogs({"pipe.kr5", "out.txt"});
    AbsentWriter rescue(rig.path("pipe.kr5"), std::chrono::seconds(20));
    bool closedAtOnce = true;
    QTimer::singleShot(50, &rig.form, [&] { closedAtOnce = rig.form.close(); });

    rig.click(CommandButton::DecryptFile);

    QVERIFY(!rescue.rescued());
    QVERIFY(!closedAtOnce);
    QVERIFY(!rig.form.isVisible());
    QCOMPARE(rig.messageLog(), QStringList());
    QCOMPARE(rig.context.mousePointer(), BusyPointer::Default);
    QVERIFY(!rig.exists("out.txt"));
}

void TestCommandStop::stopAtEachStage_data() {
    QTest::addColumn<CommandButton>("button");
    QTest::addColumn<QString>("moment"); // a message box's prompt, or "save dialog"
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("dialogs");

    const QStringList encrypting{Prompt::encryptQuestion, Prompt::finishedEncrypting};
    const QStringList decrypting{Prompt::decryptQuestion, Prompt::finishedDecryption};
    QTest::newRow("Load and encrypt: Escape as the encoding for the bar begins")
        << CommandButton::EncryptTextFile << Prompts::beginEncryption << QStringList{Prompt::encryptQuestion} << 1;
    // Pressed while the hourglass shows and seen as the window paints last: the save dialog does not open.
    QTest::newRow("Load and encrypt: Escape as the encoding for the bar ends")
        << CommandButton::EncryptTextFile << Prompts::finishedEncrypting << encrypting << 1;
    QTest::newRow("Load and encrypt: Escape as the save begins")
        << CommandButton::EncryptTextFile << "save dialog" << encrypting << 2;
    QTest::newRow("Load and decrypt: Escape as the decoding for the bar begins")
        << CommandButton::DecryptFile << Prompts::beginDecryption << QStringList{Prompt::decryptQuestion} << 1;
    QTest::newRow("Load and decrypt: Escape as the decoding for the bar ends")
        << CommandButton::DecryptFile << Prompts::finishedDecryption << decrypting << 1;
    QTest::newRow("Load and decrypt: Escape as the save begins")
        << CommandButton::DecryptFile << "save dialog" << decrypting << 2;
    QTest::newRow("Encrypt typed text: Escape as the save begins")
        << CommandButton::EncryptTypedText << "save dialog" << encrypting << 1;
}

// Escape pressed just before a stage's work: the command stops there, silently. Nothing is saved, the file it was
// to replace is unchanged, no temporary file is left, and the pointer is back to normal.
void TestCommandStop::stopAtEachStage() {
    QFETCH(CommandButton, button);
    QFETCH(QString, moment);
    QFETCH(QStringList, messages);
    QFETCH(int, dialogs);

    WindowFixture rig;
    rig.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&rig.form));
    const bool decrypts = button == CommandButton::DecryptFile;
    const QString source = decrypts ? "in.kr5" : "in.txt";
    const QString target = decrypts ? "out.txt" : "out.kr5";
    // A text the window shows whole, so that no message box comes before the question.
    rig.write(source, decrypts ? encryptedFile(xsWithA(300000)) : linesOf(DisplayLimit - 1000));
    rig.write(target, "what was there before");
    if (button == CommandButton::EncryptTypedText) {
        rig.context.setText(linesOf(100000));
        rig.answerDialogs({target});
    } else {
        rig.answerDialogs({source, target});
    }
    rig.form.Text2()->setText(QStringLiteral("a"));
    rig.messages.onShow([&](const FakeMessageBoxService::Call& call) {
        if (call.prompt == moment)
            sendEscape(rig.form);
    });
    rig.dialogs.onShow([&](const DialogRequest& request) {
        if (request.kind == DialogRequest::Save && moment == QLatin1String("save dialog"))
            sendEscape(rig.form);
    });

    rig.click(button);

    QCOMPARE(rig.messageLog(), messages);
    QCOMPARE(rig.dialogs.requests().size(), dialogs);
    QVERIFY(rig.read(target) == "what was there before");
    QCOMPARE(QDir(rig.dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
             (button == CommandButton::EncryptTypedText ? QStringList{"in.txt", target} : QStringList{source, target}));
    QCOMPARE(rig.context.mousePointer(), BusyPointer::Default);
    QVERIFY(!rig.form.commandRunner().isRunning());
}

void TestCommandStop::pipeIsNotHeld_data() {
    QTest::addColumn<bool>("decrypts");
    QTest::newRow("a text through a pipe") << false;
    QTest::newRow("an encrypted file through a pipe") << true;
}

// What a command holds of a pipe, by its own account, stays a few megabytes below the pipe's content, and every
// reading gives the content.
void TestCommandStop::pipeIsNotHeld() {
    QFETCH(bool, decrypts);

    QTemporaryDir dir;
    const QString pipe = dir.filePath("pipe");
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const qsizetype characters = 4 * MiB;
    const QByteArray content = decrypts ? encryptedFile(xsWithA(characters)) : linesOf(4 * characters);
    PipeFeeder feeder(pipe, content);
    qint64 mostHeld = 0;
    const qint64 bound = 6 * MiB;

    if (decrypts) {
        DecryptFilePasses file(pipe);
        QVERIFY(file.scan());
        feeder.finish();
        const TickOperation tick = [&](qint64) { mostHeld = std::max(mostHeld, file.heldBytes()); };
        const Text shown = file.decodeForDisplay("a", {.tick = tick, .restart = {}}, DisplayLimit);
        QVERIFY(shown == Text(DisplayLimit, 'x'));
        file.save(dir.filePath("out.txt"), tick);
        QFile out(dir.filePath("out.txt"));
        QVERIFY(out.open(QIODevice::ReadOnly));
        QVERIFY(out.readAll() == Text(characters, 'x') + "\r\n");
    } else {
        std::optional<TextFileEncryption> text;
        text.emplace(pipe);
        feeder.finish();
        text->load({});
        mostHeld = text->heldBytes();
        const QString copy = dir.filePath("copy.txt");
        {
            QFile file(copy);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(content), content.size());
        }
        const Text expected = LoadTextFile(copy, {});
        for (int pass = 0; pass < 2; ++pass) {
            qint64 length = 0;
            text->passes().read([&](QByteArrayView piece) {
                QVERIFY(piece == QByteArrayView(expected).sliced(length, piece.size()));
                length += piece.size();
                mostHeld = std::max(mostHeld, text->heldBytes());
            });
            QCOMPARE(length, expected.size());
        }
    }
    QVERIFY2(mostHeld > 0 && mostHeld <= bound, qPrintable(QStringLiteral("%1 bytes held").arg(mostHeld)));
    QVERIFY(mostHeld < content.size() / 2);
}

void TestCommandStop::fullCacheFolderFailsSilently_data() {
    QTest::addColumn<CommandButton>("button");
    QTest::newRow("Load and encrypt") << CommandButton::EncryptTextFile;
    QTest::newRow("Load and decrypt") << CommandButton::DecryptFile;
}

// A device that never ends fills the cache folder: a failure like any other, silent, with nothing left there.
void TestCommandStop::fullCacheFolderFailsSilently() {
    QFETCH(CommandButton, button);
    TinyDisk disk;
    if (const QString why = disk.mount(); !why.isEmpty())
        QSKIP(qPrintable(why));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(disk.path()));
    const auto restore = qScopeGuard([&] { qputenv("XDG_CACHE_HOME", QFile::encodeName(m_cache.path())); });

    WindowFixture rig;
    rig.context.setText("old");
    rig.form.Text2()->setText(QStringLiteral("a"));
    rig.dialogs.queuePath(QStringLiteral("/dev/zero"));
    rig.answerDialogs({"out"});

    rig.click(button);

    QCOMPARE(rig.messageLog(), QStringList());
    QCOMPARE(rig.context.text(), Text("old"));
    QCOMPARE(rig.context.mousePointer(), BusyPointer::Default);
    QCOMPARE(filesUnder(disk.path()), QStringList());
    QVERIFY(!rig.exists("out"));
}

// A wrong keyword that fails at the first number ends the command without reading the rest of a long list: what
// is read stays within the few pieces read ahead.
void TestCommandStop::wrongKeywordStopsTheReadingAtOnce() {
    WindowFixture rig;
    const QByteArray list = "397," + xsWithA(6 * MiB);
    rig.prepareFileRun("in.kr5", encryptedFile(list), "b", {"ok"}, {"in.kr5", "out.txt"});
    const qint64 before = bytesReadSoFar();
    QVERIFY(before >= 0);

    rig.click(CommandButton::DecryptFile);

    const qint64 read = bytesReadSoFar() - before;
    QCOMPARE(rig.messageLog(), QStringList{Prompt::decryptQuestion});
    QVERIFY(!rig.exists("out.txt"));
    QCOMPARE(rig.context.mousePointer(), BusyPointer::Default);
    QVERIFY2(read < 8 * MiB, qPrintable(QStringLiteral("%1 bytes read of a list of %2").arg(read).arg(list.size())));
}

QTEST_MAIN(TestCommandStop)
#include "tst_commandstop.moc"
