/*
 * Supplies the version and probe address compiled into the build, and lays a JSON settings file
 * over an AppInfo. Loading stops at the first problem, and fields read before it keep their new
 * values, so after a false return the AppInfo can be partly updated.
 */
#include "engine/core/AppInfo.h"

#include <fstream>
#include <nlohmann/json.hpp>

namespace eng {

const char* buildVersion() { return SM_VERSION; }
const char* buildProbeUrl() { return SM_PROBE_URL; }

bool loadAppInfo(const std::string& path, AppInfo& info, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot read application settings " + path;
    return false;
  }
  // With exceptions turned off, bad syntax comes back as a discarded value.
  nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    error = "application settings " + path + " are not a JSON object";
    return false;
  }
  // An absent key counts as success and leaves its field alone.
  auto text = [&](const char* key, std::string& field) {
    if (!j.contains(key)) return true;
    if (!j[key].is_string()) {
      error = std::string("application settings ") + path + ": \"" + key + "\" must be text";
      return false;
    }
    field = j[key].get<std::string>();
    return true;
  };
  if (!text("identifier", info.identifier) || !text("storeHost", info.storeHost) ||
      !text("developerAccount", info.developerAccount) || !text("privacyPage", info.privacyPage) ||
      !text("domain", info.domain) || !text("publisherBase", info.publisherBase))
    return false;
  if (j.contains("targetFrameRate")) {
    // A value written as 60.0 is refused too, since the parser stores it as a float.
    if (!j["targetFrameRate"].is_number_integer()) {
      error = "application settings " + path + ": \"targetFrameRate\" must be an integer";
      return false;
    }
    info.targetFrameRate = j["targetFrameRate"].get<int>();
  }
  return true;
}

}  // namespace eng
