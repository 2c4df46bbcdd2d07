/*
 * Keeps one process-wide list of classes, searched from the front by lower-cased ProgID or by
 * CLSID. The public functions hold the one mutex for their whole body, so the helpers beneath them
 * take no lock. Look-ups copy their answer out under the lock, so a caller never holds a reference
 * into the list, whose entries move as it grows or shrinks.
 */
#include "platform/com/class_registry.h"

#include <mutex>
#include <string>
#include <vector>

namespace {

struct ComClass {
  std::u16string progId;  // kept in lower case: ProgIDs ignore case
  CLSID clsid;
  ComClassFactory factory;
};

std::mutex& RegistryMutex() {
  static std::mutex mutex;
  return mutex;
}

std::vector<ComClass>& Registry() {
  static std::vector<ComClass> classes;
  return classes;
}

// A null ProgID gives the empty key, as an empty text does. Only A to Z change: "Demo.App" becomes
// "demo.app".
std::u16string LowerProgId(LPCOLESTR progId) {
  std::u16string s;
  for (; progId && *progId; ++progId) {
    char16_t c = *progId;
    s += (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
  }
  return s;
}

}  // namespace

void RegisterComClass(LPCOLESTR progId, REFCLSID clsid, ComClassFactory factory) {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  std::u16string key = LowerProgId(progId);
  for (ComClass& c : Registry()) {
    if (c.progId == key) {
      c.clsid = clsid;
      c.factory = std::move(factory);
      return;
    }
  }
  Registry().push_back(ComClass{key, clsid, std::move(factory)});
}

void UnregisterComClass(LPCOLESTR progId) {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  std::u16string key = LowerProgId(progId);
  auto& classes = Registry();
  for (auto it = classes.begin(); it != classes.end(); ++it) {
    if (it->progId == key) {
      classes.erase(it);
      return;
    }
  }
}

bool FindComClassByProgId(LPCOLESTR progId, CLSID* clsid) {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  std::u16string key = LowerProgId(progId);
  for (const ComClass& c : Registry()) {
    if (c.progId == key) {
      *clsid = c.clsid;
      return true;
    }
  }
  return false;
}

bool FindComClassFactory(REFCLSID clsid, ComClassFactory* factory) {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  for (const ComClass& c : Registry()) {
    // An entry without a factory is passed over, so a later one with the same CLSID can still
    // supply it.
    if (c.clsid == clsid && c.factory) {
      *factory = c.factory;
      return true;
    }
  }
  return false;
}
