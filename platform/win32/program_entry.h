// Program entry: the system's entry point (main on Linux; wmain on Windows,
// which hands on the arguments in UTF-8) calls the program's own.
#pragma once

int BrevanMain(int argc, char** argv);
