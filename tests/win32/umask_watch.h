// Counts the calls of umask in the test program that links umask_watch.cpp.
// That file defines umask itself (forwarding to the system call), so calls
// from the code under test reach it: a test can show that a writer leaves
// the process-wide file-creation mask alone, however short the moment it
// would be changed.
#pragma once

long UmaskCalls();
