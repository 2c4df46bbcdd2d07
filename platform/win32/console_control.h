// Console control: what asks a console program from outside to stop
// (Ctrl+C, the console closed, the session or the system ending), as Win32
// hands it to the program's handlers. On this system these are the signals
// SIGINT (CTRL_C_EVENT) and SIGTERM (CTRL_CLOSE_EVENT).
#pragma once

#include "platform/win32/types.h"

#define CTRL_C_EVENT 0
#define CTRL_BREAK_EVENT 1
#define CTRL_CLOSE_EVENT 2
#define CTRL_LOGOFF_EVENT 5
#define CTRL_SHUTDOWN_EVENT 6

typedef BOOL (*PHANDLER_ROUTINE)(DWORD ctrlType);

// Adds (`add` TRUE) or removes a handler; the one added last is asked
// first. A handler returns TRUE when it has taken the event; when none
// does, the event ends the process as it would without handlers. Up to
// eight handlers; FALSE with ERROR_NOT_ENOUGH_MEMORY beyond.
//
// A handler runs on a thread of its own, here as on Windows: SIGINT and
// SIGTERM are kept out of every other thread of the process, so that a
// signal is taken even while those are held in a call they cannot leave.
// Trap: where that thread cannot be had, a handler runs inside the signal
// handler, on whatever thread the signal lands, and may interrupt that
// thread anywhere: so it may use lock-free atomics, SetEvent and
// ExitStatusOfConsoleEvent, nothing else (no allocation, no lock, no
// stdio). A program that starts another program gives it the signals
// unblocked again.
BOOL SetConsoleCtrlHandler(PHANDLER_ROUTINE handler, BOOL add);

// Hands the handlers, now and on the calling thread, the events that were
// sent to this very thread while it kept them out (raise(), a tracer's
// signal): only the process's own ones reach the handlers' thread. Where
// events come to a thread of their own anyway (Windows), nothing.
void TakeThisThreadsConsoleEvents();

// The exit status that tells the program's caller that the event ended it,
// as shells report a signal: 130 (128 + SIGINT) for Ctrl+C and Ctrl+Break,
// 143 (128 + SIGTERM) for the others. Safe in a handler.
int ExitStatusOfConsoleEvent(DWORD ctrlType);

// The program's earliest start. Where the system lets a program run code
// before the libraries' own initialisers (here: ELF's pre-initialisers,
// which the C library hands the command line), the platform calls this
// function then, when the program defines it, so that a handler can be in
// place before the tens of milliseconds those initialisers take. Where the
// system has no such moment it is not called.
void OnEarliestStart(int argc, char** argv);
