#include "TemporaryNameRegistry.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <mutex>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace {

// The signals whose default action ends the program, and which a program may catch.
struct TerminatingSignals {
    int numbers[NSIG] = {};
    int count = 0;
    sigset_t set;
};

const TerminatingSignals& terminatingSignals() {
    static const TerminatingSignals list = [] {
        TerminatingSignals caught;
        const auto add = [&](int signal) { caught.numbers[caught.count++] = signal; };
        for (int signal : {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGSEGV, SIGUSR1,
                           SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGSYS})
            add(signal);
#ifdef SIGSTKFLT
        add(SIGSTKFLT);
#endif
#ifdef SIGPWR
        add(SIGPWR);
#endif
        // Those below SIGRTMIN belong to the C library's threads.
        for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
            add(signal);
        sigemptyset(&caught.set);
        for (int i = 0; i < caught.count; ++i)
            sigaddset(&caught.set, caught.numbers[i]);
        return caught;
    }();
    return list;
}

// Fixed buffers, so that the handler reads them without allocating or locking. The signal may be taken by any
// thread, even while another thread rewrites a slot: each rewrite (remember and forget) makes `version` odd
// while it lasts and even again after, and the handler removes a name only when the version it read before
// copying the slot is the one it reads after. A slot forgotten meanwhile belonged to a file whose owner has
// renamed or removed it already, and whose folder descriptor may since stand for another folder.
constexpr int SlotCount = 16;
constexpr int NameSize = NAME_MAX + 1;
struct Slot {
    std::atomic<bool> used{false};         // changed only under g_mutex
    std::atomic<unsigned> version{0};      // odd while the slot is being rewritten
    std::atomic<int> folder{-1};           // the descriptor of the file's folder
    std::atomic<char> name[NameSize] = {}; // one char at a time, which a handler may read while it changes
};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<unsigned>::is_always_lock_free &&
                  std::atomic<int>::is_always_lock_free && std::atomic<char>::is_always_lock_free,
              "a signal handler may only read lock-free atomics");
Slot g_slots[SlotCount];
// What each signal did before the handlers went in, by signal number.
struct sigaction g_previous[NSIG];
bool g_installed[NSIG] = {};
int g_active = 0; // slots in use; g_mutex guards it, g_installed, g_previous's writes and the choice of a slot
std::mutex g_mutex;

void removeAndReraise(int signal) {
    const int savedErrno = errno;
    for (Slot& slot : g_slots) {
        const unsigned before = slot.version.load(std::memory_order_acquire);
        if (before % 2 != 0 || !slot.used.load(std::memory_order_acquire))
            continue;
        const int folder = slot.folder.load(std::memory_order_relaxed);
        char name[NameSize];
        for (int i = 0; i < NameSize; ++i)
            if ((name[i] = slot.name[i].load(std::memory_order_relaxed)) == '\0')
                break;
        name[NameSize - 1] = '\0'; // a copy torn by a rewrite is dropped below, but must end all the same
        std::atomic_thread_fence(std::memory_order_acquire);
        if (slot.version.load(std::memory_order_relaxed) == before)
            ::unlinkat(folder, name, 0);
    }
    // Whatever was there before decides what the signal does now: as a rule, end the program by it. The signal
    // is held while this handler runs, so it arrives once the handler has returned.
    sigaction(signal, &g_previous[signal], nullptr);
    raise(signal);
    errno = savedErrno;
}

void install() {
    const TerminatingSignals& caught = terminatingSignals();
    for (int i = 0; i < caught.count; ++i) {
        const int signal = caught.numbers[i];
        sigaction(signal, nullptr, &g_previous[signal]);
        // An ignored signal (nohup, a background job) stays ignored.
        g_installed[signal] = g_previous[signal].sa_handler != SIG_IGN;
        if (!g_installed[signal])
            continue;
        struct sigaction action = {};
        action.sa_handler = removeAndReraise;
        action.sa_mask = caught.set; // one clean-up at a time
        sigaction(signal, &action, nullptr);
    }
}

void uninstall() {
    const TerminatingSignals& caught = terminatingSignals();
    for (int i = 0; i < caught.count; ++i) {
        const int signal = caught.numbers[i];
        if (!g_installed[signal])
            continue;
        // Put back what was there, unless someone has installed a handler of their own since.
        struct sigaction current = {};
        sigaction(signal, nullptr, &current);
        if (current.sa_handler == removeAndReraise)
            sigaction(signal, &g_previous[signal], nullptr);
        g_installed[signal] = false;
    }
}

} // namespace

int TemporaryNameRegistry::remember(int folder, QByteArrayView name) {
    if (name.size() >= NameSize || name.contains('\0') || name.contains('/'))
        return -1;
    std::lock_guard<std::mutex> lock(g_mutex);
    for (int i = 0; i < SlotCount; ++i) {
        Slot& slot = g_slots[i];
        if (slot.used.load(std::memory_order_relaxed))
            continue;
        slot.version.fetch_add(1, std::memory_order_relaxed); // odd: being rewritten
        std::atomic_thread_fence(std::memory_order_release);
        slot.folder.store(folder, std::memory_order_relaxed);
        for (qsizetype c = 0; c < name.size(); ++c)
            slot.name[c].store(name[c], std::memory_order_relaxed);
        slot.name[name.size()].store('\0', std::memory_order_relaxed);
        slot.version.fetch_add(1, std::memory_order_release); // even again: the record is whole
        slot.used.store(true, std::memory_order_release);
        if (g_active++ == 0)
            install();
        return i;
    }
    return -1;
}

void TemporaryNameRegistry::forget(int slot) {
    if (slot < 0 || slot >= SlotCount)
        return;
    std::lock_guard<std::mutex> lock(g_mutex);
    Slot& record = g_slots[slot];
    record.version.fetch_add(1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    record.used.store(false, std::memory_order_relaxed);
    record.version.fetch_add(1, std::memory_order_release);
    if (--g_active == 0)
        uninstall();
}

TemporaryNameRegistry::SignalsHeld::SignalsHeld() {
    pthread_sigmask(SIG_BLOCK, &terminatingSignals().set, &m_old);
}

TemporaryNameRegistry::SignalsHeld::~SignalsHeld() {
    pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
}
