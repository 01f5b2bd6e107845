/*
 * Supplies the ids and platform text that are sent along with events. The install id is read back
 * from the data folder or created there.
 */
#include "sdk/analytics/Identity.h"

#include <sys/utsname.h>

#include <cctype>
#include <fstream>
#include <random>
#include <sstream>

#include "engine/core/Prefs.h"

namespace sdk::analytics {

namespace {

// Accepts exactly the form randomId produces, 32 lowercase hex digits; a damaged or edited file
// therefore gets a new id.
bool isId(const std::string& s) {
  if (s.size() != 32) return false;
  for (char c : s)
    if (!std::isxdigit(static_cast<unsigned char>(c)) || std::isupper(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

std::string randomId() {
  std::random_device rd;
  static const char kHex[] = "0123456789abcdef";
  std::string id;
  for (int i = 0; i < 4; ++i) {
    uint32_t v = rd();
    // Four draws of eight digits give 32. Digits come out lowest first: 0x1a yields "a1000000".
    for (int k = 0; k < 8; ++k, v >>= 4) id += kHex[v & 15];
  }
  return id;
}

std::string installIdIn(const std::string& dataDir, std::string* error) {
  if (dataDir.empty()) return randomId();
  const std::string path = dataDir + "/" + kInstallIdFileName;
  {
    std::ifstream in(path);
    std::string stored;
    if (in && std::getline(in, stored) && isId(stored)) return stored;
  }
  std::string id = randomId();
  // When writing fails the id is still returned, and `error` tells the caller it was not stored.
  if (!eng::writeFileDurably(path, id + "\n", error) && error) *error = path + ": " + *error;
  return id;
}

std::string platformName() {
  utsname u{};
  if (::uname(&u) != 0) return "unknown";
  std::string system = u.sysname;
  for (char& c : system) c = char(std::tolower(static_cast<unsigned char>(c)));
  return system + "-" + u.machine;
}

}  // namespace sdk::analytics
