// The engine's speed and memory on a large English-like text: keyword stretching, encoding and decoding in
// memory, and the whole file paths against the floor of reading the input and writing the output through
// the page cache, all in one run so that the machine's mood is the same for every figure.
//
//   bench_engine [Google Benchmark options]           run everything, then print the summary
//   KRELVO_BENCH_MIB=64 bench_engine                  a smaller text (default 256 MiB)
//   KRELVO_BENCH_TMP=/some/dir bench_engine           where the files go (default: the system temp folder)
//   bench_engine --peak encrypt|decrypt IN OUT        one file path in this fresh process; prints its peak RSS

#include "ActivityCounter.h"
#include "Cipher.h"
#include "OneShot.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <random>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

const Text Keyword("Lantern-42&Q"); // 12 characters

// Counts how often the counter tells it something: the display a command would drive.
class CountingDisplay : public ActivityDisplay {
public:
    void showActivity(float value) override {
        ++updates;
        last = value;
    }
    qint64 updates = 0;
    float last = 0;
};

struct Fixture {
    qint64 plainBytes = 0;
    Text text;
    Text cipherList;
    QString input;     // the text as a file
    QString encrypted; // written by the encrypt path, read by the decrypt path
    QString decrypted;
    QString floorFile; // the dd-like writes
    CountingDisplay display;
    ActivityCounter counter{&display}; // the default throttle, as in the window
};

Fixture* fixture = nullptr;
std::map<std::string, double> bestSeconds;    // fastest iteration of each benchmark, wall clock
std::map<std::string, double> bestCpuSeconds; // least processor time (user + system) of an iteration

// Lines of common words, capitals after a full stop, commas now and then, CR LF at the end of each line of
// up to about 72 characters. The same bytes on every machine.
Text englishLikeText(qint64 size) {
    static const char* const words[] = {
        "the",     "of",     "and",   "to",     "a",       "in",      "is",      "it",      "you",     "that",
        "he",      "was",    "for",   "on",     "are",     "with",    "as",      "his",     "they",    "be",
        "at",      "one",    "have",  "this",   "from",    "or",      "had",     "by",      "word",    "but",
        "what",    "some",   "we",    "can",    "out",     "other",   "were",    "all",     "there",   "when",
        "up",      "use",    "your",  "how",    "said",    "an",      "each",    "which",   "she",     "do",
        "their",   "time",   "if",    "will",   "way",     "about",   "many",    "then",    "them",    "write",
        "would",   "like",   "so",    "these",  "her",     "long",    "make",    "thing",   "see",     "him",
        "two",     "has",    "look",  "more",   "day",     "could",   "go",      "come",    "did",     "number",
        "sound",   "no",     "most",  "people", "my",      "over",    "know",    "water",   "than",    "call",
        "first",   "who",    "may",   "down",   "side",    "been",    "now",     "find",    "message", "secret",
        "keyword", "letter", "paper", "window", "harbour", "lantern", "morning", "between", "quietly", "across"};
    constexpr int wordCount = sizeof(words) / sizeof(words[0]);
    std::mt19937 random(20240501);
    Text text;
    text.reserve(size + 128);
    qint64 column = 0;
    bool sentenceStart = true;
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
        if (sentenceStart)
            text[text.size() - length] = char(std::toupper(static_cast<unsigned char>(word[0])));
        column += length;
        const unsigned roll = random() % 16;
        sentenceStart = roll == 0;
        if (roll == 0) {
            text.append('.');
            ++column;
        } else if (roll == 1) {
            text.append(',');
            ++column;
        }
    }
    text.truncate(size - 2);
    text.append("\r\n");
    return text;
}

void writePlainFile(const QString& path, const Text& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// The floor: what `cat file > /dev/null` does.
qint64 catToNull(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        qFatal("cannot open %s", qPrintable(path));
    static char buffer[128 * 1024];
    qint64 total = 0;
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
        total += got;
    ::close(fd);
    return total;
}

// The floor: what `dd if=/dev/zero of=file bs=1M count=...` does, through the page cache; with `sync`, what
// `conv=fdatasync` adds: the data on the disk before the call returns, as a safe save needs.
void ddWrite(const QString& path, qint64 size, bool sync = false) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        qFatal("cannot create %s", qPrintable(path));
    static char block[1024 * 1024];
    for (qint64 left = size; left > 0;) {
        const ssize_t written = ::write(fd, block, size_t(std::min<qint64>(left, sizeof block)));
        if (written <= 0)
            qFatal("cannot write %s", qPrintable(path));
        left -= written;
    }
    if (sync)
        ::fdatasync(fd);
    ::close(fd);
}

// Seconds spent in each step of one file path, wall clock and processor, for the summary's breakdown.
struct Stages {
    struct Step {
        const char* name;
        double seconds;
        double cpuSeconds;
    };
    std::vector<Step> steps;
    std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
    std::clock_t lastCpu = std::clock();
    void mark(const char* name) {
        const auto now = std::chrono::steady_clock::now();
        const std::clock_t nowCpu = std::clock();
        steps.push_back(
            {name, std::chrono::duration<double>(now - last).count(), double(nowCpu - lastCpu) / CLOCKS_PER_SEC});
        last = now;
        lastCpu = nowCpu;
    }
};

std::map<std::string, Stages> fastestStages; // the steps of the fastest run of each file path

void encryptFile(const QString& input, const QString& output, ActivityCounter& counter, Stages* stages = nullptr) {
    counter.reset();
    const Text text = LoadTextFile(input, counter.lineTicks());
    if (stages)
        stages->mark("LoadTextFile");
    counter.reset();
    const StretchedKeyword keyword = StretchKeyword(Keyword, text.size(), counter.tenthTicks());
    if (stages)
        stages->mark("StretchKeyword");
    const Text cipherList = EncodeText(text, keyword, counter.tenthTicks());
    if (stages)
        stages->mark("EncodeText");
    WriteEncryptedFile(output, cipherList);
    if (stages)
        stages->mark("WriteEncryptedFile");
    counter.clear();
}

void decryptFile(const QString& input, const QString& output, ActivityCounter& counter, Stages* stages = nullptr) {
    counter.reset();
    const std::optional<Text> cipherList = ReadEncryptedFile(input);
    if (!cipherList)
        qFatal("%s is not an encrypted file", qPrintable(input));
    if (stages)
        stages->mark("ReadEncryptedFile");
    const StretchedKeyword keyword = StretchKeyword(Keyword, cipherList->size(), counter.tenthTicks());
    if (stages)
        stages->mark("StretchKeyword");
    const Text text = DecodeText(*cipherList, keyword, counter.tenthTicks());
    if (stages)
        stages->mark("DecodeText");
    SaveTextFile(output, text);
    if (stages)
        stages->mark("SaveTextFile");
    counter.clear();
}

// Times each iteration itself so that the summary can set paths against floors measured in the same run.
template <typename Body> void timed(benchmark::State& state, const std::string& name, qint64 bytes, Body body) {
    double best = 1e300;
    double bestCpu = 1e300;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const std::clock_t cpuStart = std::clock();
        body();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        bestCpu = std::min(bestCpu, double(std::clock() - cpuStart) / CLOCKS_PER_SEC);
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    auto& slot = bestSeconds[name];
    slot = slot > 0 ? std::min(slot, best) : best;
    auto& cpuSlot = bestCpuSeconds[name];
    cpuSlot = cpuSlot > 0 ? std::min(cpuSlot, bestCpu) : bestCpu;
}

void BM_StretchKeyword(benchmark::State& state) {
    timed(state, "stretch", fixture->plainBytes, [] {
        benchmark::DoNotOptimize(StretchKeyword(Keyword, fixture->plainBytes, fixture->counter.tenthTicks()));
    });
}

void BM_EncodeText(benchmark::State& state) {
    const StretchedKeyword keyword = StretchKeyword(Keyword, fixture->text.size(), {});
    timed(state, "encode", fixture->plainBytes, [&] {
        const Text list = EncodeText(fixture->text, keyword, fixture->counter.tenthTicks());
        benchmark::DoNotOptimize(list.constData());
    });
}

void BM_DecodeText(benchmark::State& state) {
    const StretchedKeyword keyword = StretchKeyword(Keyword, fixture->cipherList.size(), {});
    timed(state, "decode", fixture->plainBytes, [&] {
        const Text text = DecodeText(fixture->cipherList, keyword, fixture->counter.tenthTicks());
        benchmark::DoNotOptimize(text.constData());
    });
}

void BM_FloorEncrypt(benchmark::State& state) {
    const qint64 outputSize = QFile(fixture->encrypted).size();
    timed(state, "floor encrypt", fixture->plainBytes, [&] {
        benchmark::DoNotOptimize(catToNull(fixture->input));
        ddWrite(fixture->floorFile, outputSize);
    });
}

// Keeps the step times of the fastest whole run of a path.
void keepIfFastest(const std::string& name, const Stages& stages) {
    auto total = [](const Stages& s) {
        double sum = 0;
        for (const Stages::Step& step : s.steps)
            sum += step.seconds;
        return sum;
    };
    auto found = fastestStages.find(name);
    if (found == fastestStages.end() || total(stages) < total(found->second))
        fastestStages[name] = stages;
}

void BM_EncryptFile(benchmark::State& state) {
    timed(state, "encrypt file", fixture->plainBytes, [] {
        Stages stages;
        encryptFile(fixture->input, fixture->encrypted, fixture->counter, &stages);
        keepIfFastest("encrypt", stages);
    });
}

void BM_FloorEncryptSynced(benchmark::State& state) {
    const qint64 outputSize = QFile(fixture->encrypted).size();
    timed(state, "floor encrypt synced", fixture->plainBytes, [&] {
        benchmark::DoNotOptimize(catToNull(fixture->input));
        ddWrite(fixture->floorFile, outputSize, true);
    });
}

void BM_FloorDecryptSynced(benchmark::State& state) {
    timed(state, "floor decrypt synced", fixture->plainBytes, [&] {
        benchmark::DoNotOptimize(catToNull(fixture->encrypted));
        ddWrite(fixture->floorFile, fixture->plainBytes + 2, true);
    });
}

void BM_FloorDecrypt(benchmark::State& state) {
    timed(state, "floor decrypt", fixture->plainBytes, [&] {
        benchmark::DoNotOptimize(catToNull(fixture->encrypted));
        ddWrite(fixture->floorFile, fixture->plainBytes + 2);
    });
}

void BM_DecryptFile(benchmark::State& state) {
    timed(state, "decrypt file", fixture->plainBytes, [] {
        Stages stages;
        decryptFile(fixture->encrypted, fixture->decrypted, fixture->counter, &stages);
        keepIfFastest("decrypt", stages);
    });
}

qint64 peakResidentBytes() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return -1;
}

// Prints the peak resident set of this process, then the time of each step, one per line.
int runPeakChild(const char* mode, const char* input, const char* output) {
    CountingDisplay display;
    ActivityCounter counter(&display);
    Stages stages;
    if (std::strcmp(mode, "encrypt") == 0)
        encryptFile(QString::fromLocal8Bit(input), QString::fromLocal8Bit(output), counter, &stages);
    else
        decryptFile(QString::fromLocal8Bit(input), QString::fromLocal8Bit(output), counter, &stages);
    std::printf("%lld\n", static_cast<long long>(peakResidentBytes()));
    for (const Stages::Step& step : stages.steps)
        std::printf("%s %.6f %.6f\n", step.name, step.seconds, step.cpuSeconds);
    return 0;
}

// Each file path runs once more in a fresh process of its own, so that its peak holds nothing of this one.
struct ChildRun {
    qint64 peak = -1;
};

ChildRun runPath(const char* argv0, const QString& mode, const QString& input, const QString& output) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QString::fromLocal8Bit(argv0), {"--peak", mode, input, output});
    ChildRun run;
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        return run;
    run.peak = child.readAllStandardOutput().trimmed().split('\n').first().toLongLong();
    return run;
}

// On this kind of virtual machine the first touch of memory the guest has never used since it booted is many
// times slower than any later touch. Touching as much as the paths will use, once, in the huge pages the
// engine asks for, keeps that one-time cost out of every figure alike.
void warmUpMemory(qint64 bytes) {
    constexpr std::uintptr_t hugePage = std::uintptr_t(2) << 20;
    char* block = static_cast<char*>(std::malloc(size_t(bytes)));
    if (!block)
        return;
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t begin = (start + hugePage - 1) & ~(hugePage - 1);
    const std::uintptr_t end = (start + std::uintptr_t(bytes)) & ~(hugePage - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    for (qint64 at = 0; at < bytes; at += 4096)
        block[at] = 1;
    benchmark::DoNotOptimize(block);
    std::free(block);
}

double mbPerSecond(qint64 bytes, double seconds) {
    return bytes / seconds / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "--peak") == 0)
        return runPeakChild(argv[2], argv[3], argv[4]);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    const qint64 mib =
        qEnvironmentVariableIsSet("KRELVO_BENCH_MIB") ? qEnvironmentVariableIntValue("KRELVO_BENCH_MIB") : 256;
    const QString tmpBase =
        qEnvironmentVariableIsSet("KRELVO_BENCH_TMP") ? qEnvironmentVariable("KRELVO_BENCH_TMP") : QDir::tempPath();
    QDir().mkpath(tmpBase);
    QTemporaryDir dir(tmpBase + "/krelvo-bench-XXXXXX");
    if (!dir.isValid())
        qFatal("cannot make a folder under %s", qPrintable(tmpBase));

    Fixture data;
    fixture = &data;
    data.text = englishLikeText(mib << 20);
    data.plainBytes = data.text.size();
    data.cipherList = EncodeText(data.text, StretchKeyword(Keyword, data.text.size(), {}), {});
    data.input = dir.filePath("input.txt");
    data.encrypted = dir.filePath("encrypted.kr5");
    data.decrypted = dir.filePath("decrypted.txt");
    data.floorFile = dir.filePath("floor.bin");
    writePlainFile(data.input, data.text);
    WriteEncryptedFile(data.encrypted, data.cipherList);

    const int memoryIterations = 5;
    const int fileIterations = 3;
    warmUpMemory(9 * data.plainBytes);
    benchmark::RegisterBenchmark("StretchKeyword", BM_StretchKeyword);
    benchmark::RegisterBenchmark("EncodeText", BM_EncodeText)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(memoryIterations);
    benchmark::RegisterBenchmark("DecodeText", BM_DecodeText)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(memoryIterations);
    benchmark::RegisterBenchmark("Floor/cat input + dd kr5", BM_FloorEncrypt)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(fileIterations);
    benchmark::RegisterBenchmark("Floor/cat input + dd kr5 conv=fdatasync", BM_FloorEncryptSynced)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(fileIterations);
    benchmark::RegisterBenchmark("EncryptFile", BM_EncryptFile)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(fileIterations);
    benchmark::RegisterBenchmark("Floor/cat kr5 + dd text", BM_FloorDecrypt)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(fileIterations);
    benchmark::RegisterBenchmark("Floor/cat kr5 + dd text conv=fdatasync", BM_FloorDecryptSynced)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(fileIterations);
    benchmark::RegisterBenchmark("DecryptFile", BM_DecryptFile)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(fileIterations);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    if (QFile::exists(data.decrypted)) {
        // The whole trip must give back the text, plus the one CR LF that saving adds.
        QFile back(data.decrypted);
        back.open(QIODevice::ReadOnly);
        if (back.size() != data.plainBytes + 2)
            std::printf("WARNING: the decrypted file has %lld bytes, expected %lld\n",
                        static_cast<long long>(back.size()), static_cast<long long>(data.plainBytes + 2));
    }

    const double n = double(data.plainBytes);
    std::printf("\nSummary: plain text N = %lld bytes (%.0f MiB), keyword of %lld characters, fastest of each\n",
                static_cast<long long>(data.plainBytes), n / (1 << 20), static_cast<long long>(Keyword.size()));
    std::printf("activity display updates during the run: %lld\n", static_cast<long long>(data.display.updates));
    auto line = [&](const char* label, const std::string& key) {
        if (bestSeconds.count(key))
            std::printf("  %-28s %9.1f ms  %8.0f MB/s of plain text   (processor time %9.1f ms, %8.0f MB/s)\n", label,
                        bestSeconds[key] * 1e3, mbPerSecond(data.plainBytes, bestSeconds[key]),
                        bestCpuSeconds[key] * 1e3, mbPerSecond(data.plainBytes, bestCpuSeconds[key]));
    };
    line("StretchKeyword", "stretch");
    line("EncodeText", "encode");
    line("DecodeText", "decode");
    line("floor: cat input + dd .kr5", "floor encrypt");
    line("  same, dd conv=fdatasync", "floor encrypt synced");
    line("encrypt file path", "encrypt file");
    line("floor: cat .kr5 + dd text", "floor decrypt");
    line("  same, dd conv=fdatasync", "floor decrypt synced");
    line("decrypt file path", "decrypt file");
    auto ratio = [&](const char* label, const std::string& path, const std::string& floor) {
        if (bestSeconds.count(path) && bestSeconds.count(floor))
            std::printf("  %-28s %5.2f x floor (target <= 1.50); in processor time %5.2f x\n", label,
                        bestSeconds[path] / bestSeconds[floor], bestCpuSeconds[path] / bestCpuSeconds[floor]);
    };
    ratio("encrypt file path", "encrypt file", "floor encrypt");
    ratio("decrypt file path", "decrypt file", "floor decrypt");
    // The writers save through QSaveFile, whose commit waits for the disk; the synced floor does the same.
    ratio("encrypt vs synced floor", "encrypt file", "floor encrypt synced");
    ratio("decrypt vs synced floor", "decrypt file", "floor decrypt synced");

    // The decrypt child needs the encrypted file; the encrypt child writes it anew first.
    const double budget = 5 * n + 64.0 * (1 << 20);
    for (const char* mode : {"encrypt", "decrypt"}) {
        const bool encrypt = std::strcmp(mode, "encrypt") == 0;
        const ChildRun run =
            runPath(argv[0], mode, encrypt ? data.input : data.encrypted, encrypt ? data.encrypted : data.decrypted);
        std::printf("  peak RSS, %s file path   %7.0f MiB  (budget 5N + 64 MiB = %.0f MiB; %.2f N)\n", mode,
                    run.peak / double(1 << 20), budget / (1 << 20), run.peak / n);
        if (fastestStages.count(mode)) {
            std::printf("    fastest %s run above, step by step (wall / processor time):\n", mode);
            for (const Stages::Step& step : fastestStages[mode].steps)
                std::printf("      %-20s %8.0f ms / %8.0f ms\n", step.name, step.seconds * 1e3, step.cpuSeconds * 1e3);
        }
    }
    return 0;
}
