// The Windows entry point: the arguments as the system holds them, UTF-16,
// handed on in UTF-8, so that a Cyrillic shop folder arrives whole whatever
// the ANSI code page; the console shows UTF-8 output.
#include <string>
#include <vector>

#include "platform/win32/program_entry.h"
#include "platform/win32/windows_calls.h"

int wmain(int argc, wchar_t** argv) {
  wincall::UseUtf8Console();
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.push_back(wincall::Utf8(argv[i], std::char_traits<wchar_t>::length(argv[i])));
  std::vector<char*> pointers;
  for (std::string& arg : args) pointers.push_back(&arg[0]);
  pointers.push_back(nullptr);
  return BrevanMain(argc, pointers.data());
}
