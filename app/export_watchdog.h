// What ends `brevan export` from outside its run, whatever call the run
// waits in (a server that stopped answering holds it in one it cannot
// leave):
//
// - SIGINT and SIGTERM. The first one asks the run to stop at its next
//   progress notice; a run that does not reach one within a second is ended
//   from the watching thread with "interrupted" and 128 + the signal. A
//   second signal ends the process at once, as the signal does by default.
// - --timeout SECONDS: a database server that has not answered (no row, no
//   statement run, no connection) for that long ends the run with a
//   message naming the server, exit 1. There is none by default.
//
// Both end the process while the workbook is written and flushed, as at
// any other moment: nothing of it is at the output path yet. From the
// moment the save puts it in place the run ends by itself: a signal then no
// longer undoes the save.
#pragma once

namespace ExportWatchdog {

// Installs the handlers and starts the watching thread; the first thing the
// command does, so that a signal at any moment after it is the command's.
void Start();
// The exit status of the first signal received (130 for SIGINT, 143 for
// SIGTERM), or 0.
int Signal();
// Seconds without an answer of the server that end the run; 0: none.
void SetTimeout(int seconds);
// The command is settling its result: the thread ends nothing more, and a
// first signal from here on is too late to undo the run (a second one
// still ends the process). It does not return once the watching thread
// has begun to end the process: the run then goes no further.
void Finish();
// Ends the watching thread and waits for it; the command calls it last,
// whatever its way out, before main returns. A signal after it is no
// longer watched (the command is returning); a second one still ends the
// process at once.
void Stop();

}  // namespace ExportWatchdog
