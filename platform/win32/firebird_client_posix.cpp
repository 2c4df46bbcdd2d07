/*
 * Finds Firebird client functions by name with dlsym, in a library that the first call opens with
 * dlopen and later calls share.
 */
#include <dlfcn.h>

#include <mutex>

#include "platform/win32/firebird_client.h"

namespace {
const char kLibrary[] = "libfbclient.so.2";
}  // namespace

void* FirebirdClientFunction(const char* name, std::string* reason) {
  static std::once_flag once;
  static void* library = nullptr;
  static std::string failure;
  // Simultaneous first callers wait here for one attempt. A failed load is not tried again; its
  // text is kept for later calls.
  std::call_once(once, [] {
    // The program links the client, so this finds it already loaded.
    library = dlopen(kLibrary, RTLD_NOW | RTLD_GLOBAL);
    if (!library) {
      // dlerror may return null, which must not reach std::string.
      const char* why = dlerror();
      failure = std::string("не найдена клиентская библиотека Firebird ") + kLibrary + (why ? " (" + std::string(why) + ")" : "") +
                "; установите пакет libfbclient2";
    }
  });
  if (!library) {
    *reason = failure;
    return nullptr;
  }
  void* function = dlsym(library, name);
  if (!function)
    *reason = std::string("в клиентской библиотеке Firebird ") + kLibrary + " нет функции " + name +
              "; нужен клиент Firebird 3.0 или новее (пакет libfbclient2)";
  return function;
}
