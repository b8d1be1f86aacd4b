#pragma once

// Crash notes. After Blackbox_Init a crash of the process (SIGSEGV, SIGABRT, SIGBUS, SIGFPE,
// SIGILL) writes a short text note into the dump folder before the process ends by that signal
// as it would have without the handler (same signal, core dump as the system's settings say).
//
// A note is the file "crash-<seconds since 1970>-<process id>.txt", owner-only (0600), holding
// the program, the signal, the fault address (or the sender of a sent signal), the process and
// thread ids, the dump type and the backtrace of the crashing thread, one frame a line. Without a dump folder the note goes to
// standard error. The handler only makes async-signal-safe calls (open, write, unlink,
// backtrace_symbols_fd); what it needs is prepared by the calls below. When two threads crash at
// once, the first writes the note and the second waits (up to ten seconds) for it to end the
// process. The thread that calls Blackbox_Init gets a stack of its own for the handler (unless it
// has one already), so a stack overflow on that thread writes its note too; a stack overflow on
// any other thread ends the process without a note, since the handler has no stack to run on
// there.
//
// The set-up calls are meant for one thread at start-up and Blackbox_Release at the end; they may
// run on any thread but not at the same time as each other.

// Installs the crash handler, and the handler's own stack for the calling thread (freed when that
// thread ends). True also when it is already installed; false when a handler cannot be installed
// (nothing is then installed).
bool Blackbox_Init();

// Puts back the handlers that were in place before Blackbox_Init (when it is installed) and
// forgets the dump folder.
void Blackbox_Release();

// The folder that receives the notes: an absolute path of an existing directory. False (the
// earlier folder, if any, stays in use) for null, a relative path or a path that is no directory.
// Notes beyond the maximum count are removed, oldest first (see Blackbox_SetDumpMaxCount).
bool Blackbox_SetDumpPath(const char* path);

// A number that the note records as its dump type; a note's content does not depend on it.
// Always true.
bool Blackbox_SetDumpType(int type);

// How many notes the dump folder keeps (at least 1; 10 until set). The oldest notes beyond that
// count are removed now; when a new note is written the oldest of those left is removed after it,
// so the folder keeps the newest `count` notes and the note of the latest crash survives a
// restart. False for a count below 1 (the count stays as it was).
bool Blackbox_SetDumpMaxCount(int count);
