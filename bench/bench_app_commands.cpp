// The encrypt-file and decrypt commands as the user runs them, in a real main window on the offscreen
// platform with the dialog doubles answering, against the engine doing the same work with nothing on screen:
// the difference is the window's share (bar updates and the painting they allow, the pointer, the text box).
//
//   bench_app_commands [Google Benchmark options]        run both pairs, then print the summary
//   KRELVO_BENCH_MIB=64 bench_app_commands               a smaller text (default 256 MiB)
//   KRELVO_BENCH_TMP=/some/dir bench_app_commands        where the files go (default: the system temp folder)
//   bench_app_commands --once encrypt|decrypt IN OUT     one command on the given files in this process; prints
//                                                        what the bar and the pointer did (for /usr/bin/time -v)

#include "ActivityCounter.h"
#include "Cipher.h"
#include "CommandContext.h"
#include "CommonDialog.h"
#include "DecryptFileCommand.h"
#include "EncryptCommandSteps.h"
#include "EncryptTextFileCommand.h"
#include "EncryptedFileDecryptor.h"
#include "EncryptedFileSource.h"
#include "FakeDialogService.h"
#include "FakeMessageBoxService.h"
#include "FakePrinter.h"
#include "Form1.h"
#include "MainWindowContext.h"
#include "TextFile.h"
#include "TextFileEncryption.h"
#include "TextFileWriter.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <random>
#include <set>
#include <string>

namespace {

const Text Keyword("Lantern-42&Q"); // 12 characters, no quote

class NullDisplay : public ActivityDisplay {
public:
    void showActivity(float) override {}
};

// A main window on the doubles: every dialog answers the next queued path, every message box OK.
struct Window {
    FakeMessageBoxService messages;
    FakeDialogService dialogs;
    CommonDialog commonDialog{dialogs};
    FakePrinter printer;
    Form1 form{messages, commonDialog, printer};

    Window() { form.show(); }

    void encryptFile(const QString& input, const QString& output) { run<EncryptTextFileCommand>(input, output); }
    void decryptFile(const QString& input, const QString& output) { run<DecryptFileCommand>(input, output); }

private:
    template <typename Command> void run(const QString& input, const QString& output) {
        messages.clear();
        dialogs.clear();
        dialogs.queuePath(input);
        dialogs.queuePath(output);
        form.context().setKeyword(Keyword);
        Command(form.context()).run();
        if (messages.calls().isEmpty() || messages.calls().last().prompt != QLatin1String("The file has been saved!"))
            qFatal("the command did not save %s", qPrintable(output));
    }
};

// The same steps as the commands, the units they use without the window: nothing shown, nothing asked.
void engineEncryptFile(const QString& input, const QString& output, ActivityCounter& counter) {
    counter.reset();
    TextFileEncryption text(input);
    text.load(counter.lineTicks());
    counter.reset();
    const StretchedKeyword keyword = StretchKeyword(Keyword, text.length(), counter.tenthTicks());
    counter.reset();
    encodeForProgress(text.passes(), keyword, counter.tenthTicks());
    writeEncryptedText(output, text.passes(), keyword);
}

void engineDecryptFile(const QString& input, const QString& output, ActivityCounter& counter) {
    EncryptedFileSource source(input);
    if (!source.measure())
        qFatal("%s is not an encrypted file", qPrintable(input));
    counter.reset();
    EncryptedFileDecryptor decryptor(Keyword);
    Text shown;
    decryptor.stretchAndDecode(source,
                               [&](QByteArrayView text) {
                                   if (shown.size() < DisplayLimit)
                                       shown.append(text.first(std::min(text.size(), DisplayLimit - shown.size())));
                               },
                               {.tick = counter.tenthTicks(), .restart = [&] { counter.reset(); }});
    source.startPass();
    TextFileWriter writer(output);
    decryptor.decode(source, [&](QByteArrayView text) { writer.write(text); });
    writer.commit();
}

// Lines of common words of up to about 72 characters, each ended by CR LF; the same bytes on every machine.
Text proseOf(qint64 size) {
    static const char* const words[] = {
        "the",  "of",  "and",  "to",   "a",     "in",      "is",     "it",      "you",     "that",   "was",    "for",
        "on",   "are", "with", "as",   "they",  "be",      "at",     "one",     "have",    "this",   "from",   "or",
        "word", "but", "what", "some", "water", "message", "secret", "keyword", "harbour", "window", "lantern"};
    constexpr int wordCount = sizeof(words) / sizeof(words[0]);
    std::mt19937 random(7);
    Text text;
    text.reserve(size + 128);
    qint64 column = 0;
    while (text.size() < size) {
        const char* word = words[random() % wordCount];
        const qint64 length = qint64(std::strlen(word));
        if (column > 0 && column + 1 + length > 72) {
            text.append("\r\n");
            column = 0;
        } else if (column > 0) {
            text.append(' ');
            ++column;
        }
        text.append(word, length);
        column += length;
    }
    text.truncate(size - 2);
    text.append("\r\n");
    return text;
}

struct Fixture {
    qint64 plainBytes = 0;
    QString input;
    QString encrypted; // written by the encrypt benchmarks, read by the decrypt ones
    QString decrypted;
    Window* window = nullptr;
    NullDisplay display;
    ActivityCounter counter{&display}; // the window's throttle, without the window
};

Fixture* fixture = nullptr;
std::map<std::string, double> bestSeconds;    // fastest iteration of each benchmark, wall clock
std::map<std::string, double> bestCpuSeconds; // least processor time (user + system) of an iteration

template <typename Body> void timed(benchmark::State& state, const std::string& name, Body body) {
    double best = 1e300;
    double bestCpu = 1e300;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const std::clock_t cpuStart = std::clock();
        body();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        bestCpu = std::min(bestCpu, double(std::clock() - cpuStart) / CLOCKS_PER_SEC);
    }
    state.SetBytesProcessed(state.iterations() * fixture->plainBytes);
    auto& slot = bestSeconds[name];
    slot = slot > 0 ? std::min(slot, best) : best;
    auto& cpuSlot = bestCpuSeconds[name];
    cpuSlot = cpuSlot > 0 ? std::min(cpuSlot, bestCpu) : bestCpu;
}

void BM_EngineEncryptFile(benchmark::State& state) {
    timed(state, "engine encrypt", [] { engineEncryptFile(fixture->input, fixture->encrypted, fixture->counter); });
}

void BM_CommandEncryptFile(benchmark::State& state) {
    timed(state, "command encrypt", [] { fixture->window->encryptFile(fixture->input, fixture->encrypted); });
}

void BM_EngineDecryptFile(benchmark::State& state) {
    timed(state, "engine decrypt", [] { engineDecryptFile(fixture->encrypted, fixture->decrypted, fixture->counter); });
}

void BM_CommandDecryptFile(benchmark::State& state) {
    timed(state, "command decrypt", [] { fixture->window->decryptFile(fixture->encrypted, fixture->decrypted); });
}

// One command on the user's files: how often the bar moved, the longest wait between two moves (the window
// repaints only then), what the pointer showed meanwhile, and when each message box opened.
int runOnce(const char* mode, const QString& input, const QString& output) {
    Window window;
    int barChanges = 0;
    std::set<int> pointers;
    const auto start = std::chrono::steady_clock::now();
    auto lastChange = start;
    double longestGap = 0;
    QObject::connect(window.form.ProgressBar1(), &QProgressBar::valueChanged, [&](int) {
        const auto now = std::chrono::steady_clock::now();
        longestGap = std::max(longestGap, std::chrono::duration<double>(now - lastChange).count());
        lastChange = now;
        ++barChanges;
        pointers.insert(static_cast<int>(window.form.context().mousePointer()));
    });
    window.messages.onShow([&](const FakeMessageBoxService::Call& call) {
        std::printf("  %6.2f s  %s\n", std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                    qPrintable(call.prompt));
    });
    if (std::strcmp(mode, "encrypt") == 0)
        window.encryptFile(input, output);
    else
        window.decryptFile(input, output);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s %s -> %s: %.1f s, the bar changed %d times, longest wait between changes %.2f s, pointer "
                "while it moved:",
                mode, qPrintable(input), qPrintable(output), seconds, barChanges, longestGap);
    for (int pointer : pointers)
        std::printf(" %d", pointer);
    std::printf("\n");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 5 && std::strcmp(argv[1], "--once") == 0)
        return runOnce(argv[2], QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    const qint64 mib =
        qEnvironmentVariableIsSet("KRELVO_BENCH_MIB") ? qEnvironmentVariableIntValue("KRELVO_BENCH_MIB") : 256;
    const QString tmpBase =
        qEnvironmentVariableIsSet("KRELVO_BENCH_TMP") ? qEnvironmentVariable("KRELVO_BENCH_TMP") : QDir::tempPath();
    QDir().mkpath(tmpBase);
    QTemporaryDir dir(tmpBase + "/krelvo-bench-app-XXXXXX");
    if (!dir.isValid())
        qFatal("cannot make a folder under %s", qPrintable(tmpBase));

    Fixture data;
    fixture = &data;
    data.input = dir.filePath("input.txt");
    data.encrypted = dir.filePath("encrypted.kr5");
    data.decrypted = dir.filePath("decrypted.txt");
    {
        const Text text = proseOf(mib << 20);
        data.plainBytes = text.size();
        QFile file(data.input);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            qFatal("cannot write %s", qPrintable(data.input));
    }
    // The decrypt benchmarks may run first; this also touches the memory every later run needs.
    engineEncryptFile(data.input, data.encrypted, data.counter);
    Window window;
    data.window = &window;

    // Each command runs next to the engine doing its work; on a busy machine add
    // --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true.
    const int iterations = 3;
    using Function = void (*)(benchmark::State&);
    const std::pair<const char*, Function> benchmarks[] = {{"Engine/EncryptFile", BM_EngineEncryptFile},
                                                           {"Command/EncryptFile", BM_CommandEncryptFile},
                                                           {"Engine/DecryptFile", BM_EngineDecryptFile},
                                                           {"Command/DecryptFile", BM_CommandDecryptFile}};
    for (const auto& [name, function] : benchmarks)
        benchmark::RegisterBenchmark(name, function)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(iterations);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    QFile back(data.decrypted);
    if (back.size() != data.plainBytes + 2)
        std::printf("WARNING: the decrypted file has %lld bytes, expected %lld\n", static_cast<long long>(back.size()),
                    static_cast<long long>(data.plainBytes + 2));

    std::printf("\nSummary: plain text N = %lld bytes (%.0f MiB), fastest of each\n",
                static_cast<long long>(data.plainBytes), data.plainBytes / double(1 << 20));
    for (const auto& [label, engine, command] : {std::tuple{"encrypt a text file", "engine encrypt", "command encrypt"},
                                                 std::tuple{"decrypt a file", "engine decrypt", "command decrypt"}}) {
        if (!bestSeconds.count(engine) || !bestSeconds.count(command))
            continue;
        const double e = bestSeconds[engine];
        const double c = bestSeconds[command];
        const double eCpu = bestCpuSeconds[engine];
        const double cCpu = bestCpuSeconds[command];
        std::printf("  %-20s engine %8.1f ms %5.0f MB/s   command %8.1f ms %5.0f MB/s   window's share %+5.1f%%\n",
                    label, e * 1e3, data.plainBytes / e / 1e6, c * 1e3, data.plainBytes / c / 1e6, (c / e - 1) * 100);
        std::printf("  %-20s processor time: engine %8.1f ms, command %8.1f ms, window's share %+5.1f%% "
                    "(target <= 25%%)\n",
                    "", eCpu * 1e3, cCpu * 1e3, (cCpu / eCpu - 1) * 100);
    }
    return 0;
}
