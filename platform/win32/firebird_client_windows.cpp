// fbclient.dll on Windows, loaded where the shop's Firebird client lies.
#include <mutex>
#include <vector>

#include "platform/win32/firebird_client.h"
#include "platform/win32/windows_calls.h"

namespace {

const char kLibrary[] = "fbclient.dll";

// ERROR_BAD_EXE_FORMAT: a DLL of the other bitness.
const uint32_t kBadExeFormat = 193;

#if defined(_WIN64)
const char kBitness[] = "64-разрядный";
#else
const char kBitness[] = "32-разрядный";
#endif

std::string FolderOf(const std::string& path) {
  size_t at = path.find_last_of("\\/");
  return at == std::string::npos ? std::string() : path.substr(0, at);
}

std::string Joined(const std::string& folder, const char* name) {
  if (folder.empty()) return std::string();
  return folder + (folder.back() == '\\' || folder.back() == '/' ? "" : "\\") + name;
}

// Where to look, in order; the last one, the bare name, is the system's
// search path.
std::vector<std::string> Candidates() {
  std::vector<std::string> paths;
  paths.push_back(Joined(FolderOf(wincall::ModulePath(nullptr)), kLibrary));
  // The Firebird installer writes its folder here (Firebird 2.5 keeps the
  // client in bin\, later ones beside the server).
  std::string root;
  if (wincall::ReadMachineRegistry("SOFTWARE\\Firebird Project\\Firebird Server\\Instances", "DefaultInstance",
                                   &root)) {
    paths.push_back(Joined(root, kLibrary));
    paths.push_back(Joined(Joined(root, "bin"), kLibrary));
  }
  std::string programs;
  for (const char* variable : {"ProgramFiles", "ProgramFiles(x86)"}) {
    if (!wincall::GetEnvironment(variable, &programs)) continue;
    for (const char* folder : {"Firebird\\Firebird_5_0", "Firebird\\Firebird_4_0", "Firebird\\Firebird_3_0",
                               "Firebird\\Firebird_2_5\\bin"})
      paths.push_back(Joined(Joined(programs, folder), kLibrary));
  }
  paths.push_back(kLibrary);
  return paths;
}

}  // namespace

void* FirebirdClientFunction(const char* name, std::string* reason) {
  static std::once_flag once;
  static void* library = nullptr;
  static std::string loaded, failure;
  std::call_once(once, [] {
    bool otherBitness = false;
    for (const std::string& path : Candidates()) {
      // A candidate that is not there is passed over quietly; one that is
      // there and cannot be loaded says why.
      wincall::FileFacts facts;
      if (path != kLibrary && !wincall::GetFacts(path, &facts, nullptr)) continue;
      uint32_t error = 0;
      library = wincall::LoadModule(path, &error);
      if (library) {
        loaded = wincall::ModulePath(library);
        return;
      }
      if (error == kBadExeFormat) otherBitness = true;
    }
    failure = std::string("не найдена клиентская библиотека Firebird ") + kLibrary +
              " (её ищут в папке программы, в папке Firebird, указанной в реестре, в папках Firebird в Program Files "
              "и по системному пути поиска); " +
              (otherBitness ? std::string("найденная библиотека другой разрядности, а нужен ") + kBitness + " клиент; "
                            : std::string()) +
              "установите клиент Firebird (" + kBitness + ", версии 3.0 или новее) или положите " + kLibrary +
              " рядом с brevan.exe";
  });
  if (!library) {
    *reason = failure;
    return nullptr;
  }
  void* function = wincall::FindEntry(library, name);
  if (!function)
    *reason = std::string("в клиентской библиотеке Firebird ") + loaded + " нет функции " + name +
              "; нужен клиент Firebird версии 3.0 или новее";
  return function;
}
