/*
 * Hands the system's arguments and the exit code through unchanged.
 */
#include "platform/win32/program_entry.h"

int main(int argc, char** argv) { return BrevanMain(argc, argv); }
