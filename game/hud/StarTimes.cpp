/*
 * Turns the campus JSON text into a list of star thresholds, one per level, and answers lookups by
 * level index. The lookup parses the file on its first call and keeps the list in a function-local
 * static, so later changes to the file go unnoticed until the next run. Problems in the text
 * become warnings, not failures.
 */
#include "game/hud/StarTimes.h"

#include <fstream>
#include <sstream>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Json.h"

namespace game::hud {

std::vector<StarThresholds> parseStarTimes(std::string_view campusJson, std::vector<std::string>& warnings) {
  std::vector<StarThresholds> out;
  eng::JsonParseResult doc = eng::Json::parse(campusJson);
  if (!doc.ok()) {
    warnings.push_back("campus: " + doc.error);
    return out;
  }
  if (!doc.value.contains("starTimes")) return out;
  const eng::Json times = doc.value.member("starTimes");
  if (!times.isArray()) {
    warnings.push_back("campus: starTimes: not an array of [three, two] pairs");
    return out;
  }
  for (size_t i = 0; i < times.items().size(); ++i) {
    const auto& pair = times.items()[i].items();
    StarThresholds t = kDefaultStarTimes;
    if (pair.size() == 2 && pair[0].isNumber() && pair[1].isNumber() && pair[0].asNumber() > 0 &&
        pair[1].asNumber() >= pair[0].asNumber()) {
      t = {float(pair[0].asNumber()), float(pair[1].asNumber())};
    } else {
      warnings.push_back("campus: starTimes[" + std::to_string(i) +
                         "]: not [three, two] seconds with two >= three > 0; using the default");
    }
    // Pushed even when the pair was rejected, so entry i stays level i: for [[20, 40], [50, 10],
    // [30, 45]] index 1 gets the default and index 2 still gets 30 and 45.
    out.push_back(t);
  }
  return out;
}

StarThresholds starTimesFor(int levelIndex) {
  static std::vector<StarThresholds> times = [] {
    std::ifstream in(eng::assetPath("campus.json"), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::vector<std::string> warnings;
    std::vector<StarThresholds> t = parseStarTimes(text.str(), warnings);
    // The list is built just once, so with no engine active at that moment the warnings are
    // dropped.
    if (eng::Engine* e = eng::Engine::active())
      for (const std::string& w : warnings) e->log().warning(w);
    return t;
  }();
  if (levelIndex < 0 || size_t(levelIndex) >= times.size()) return kDefaultStarTimes;
  return times[size_t(levelIndex)];
}

}  // namespace game::hud
