#pragma once

#include <QByteArrayView>

#include <csignal>

// The named temporary files that exist, kept where a signal handler can find them, so that every signal whose
// default action ends the program removes them first: SIGHUP, SIGINT, SIGQUIT, SIGILL, SIGTRAP, SIGABRT, SIGBUS,
// SIGFPE, SIGSEGV, SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF,
// SIGIO, SIGPWR, SIGSYS and SIGRTMIN to SIGRTMAX. SIGKILL cannot be caught: it alone leaves a file behind.
// The handlers are installed with the first name and put back with the last. After removing the files, a handler
// puts back what the signal did before and raises it again: as a rule the program ends by the signal as it would
// have; a handler installed before (a sanitizer's, the terminal prompt's) runs next, and is taken to end the
// program too, since the files are gone; an ignored signal is left ignored and gets no handler at all.
//
// A file is recorded by its folder's descriptor and its name in that folder, so a handler needs nothing but
// unlinkat(), and a change of working folder or a renamed folder does not lead it astray. The descriptor must
// stay open until forget().
class TemporaryNameRegistry {
public:
    // Records the file `name` (one name, no slash) in the folder open on `folder` and returns its slot, or -1
    // when every slot is taken or the name is too long: that file then goes unprotected. Call it only once the
    // file exists, so that a name another program took first is never removed, and under SignalsHeld.
    static int remember(int folder, QByteArrayView name);
    // Forgets a slot (nothing for -1) once its file has been renamed or removed, under SignalsHeld.
    static void forget(int slot);

    // Holds the signals above back in this thread while it lives, so that a signal taken by this thread finds a
    // file and its record in step: create and remember, or rename (remove) and forget, inside one. Another thread
    // may still take the signal in between: it then finds a file not yet recorded (left behind) or a record whose
    // file is gone (nothing to remove), never someone else's file.
    class SignalsHeld {
    public:
        SignalsHeld();
        ~SignalsHeld();
        SignalsHeld(const SignalsHeld&) = delete;
        SignalsHeld& operator=(const SignalsHeld&) = delete;

    private:
        sigset_t m_old;
    };
};
