// What the program's database server has last done, for a watcher on
// another thread (the command line's --timeout): a count that every answer
// of the server moves on, and the name of the server while a connection to
// it is being made or held. Safe to call from any thread.
#pragma once

#include <string>

// The server answered a call (a row, a statement run, a connection made or
// refused).
void NoteDatabaseAnswer();
unsigned long DatabaseAnswerCount();

// The server the program talks to, as the connection names it with its
// database ("host/port:database"); empty when none.
void SetDatabaseServerName(const std::string& name);
std::string DatabaseServerName();
