// An allocation-failure seam for the tests of one program: the program's
// global operator new (failing_allocations.cpp) throws std::bad_alloc at
// the n-th allocation of the thread that asked for it, so that every
// allocation inside one call can be made to fail in turn, or at every
// allocation of the other threads.
#pragma once

// Fails the n-th allocation (n >= 1) of the calling thread from now on;
// 0 turns the failure off. Other threads allocate as usual.
void FailNthAllocation(long n);
// TRUE once the failure asked for has happened; FailNthAllocation resets it.
bool AllocationFailed();
// Allocations of the calling thread since the last FailNthAllocation.
long AllocationsSinceArmed();
// While on, every allocation of every thread but the calling one fails
// (threads of the code under test, which the test cannot arm).
void FailAllocationsOfOtherThreads(bool on);
