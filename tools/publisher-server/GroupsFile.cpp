/*
 * Parses the text of a groups file into a map keyed by package, from which the two queries are
 * answered. parse() is the only code here that adds entries, and a line it rejects costs just that
 * line and a numbered warning. An unknown package is no error: both lookups fall back to a fixed
 * value.
 */
#include "tools/publisher-server/GroupsFile.h"

#include <cctype>
#include <sstream>

namespace publisher {

bool isPlainField(std::string_view f) {
  if (f.empty()) return false;
  for (unsigned char c : f)
    if (!std::isalnum(c) && c != '.' && c != '_' && c != '-') return false;
  return true;
}

GroupsFile GroupsFile::parse(std::string_view text, std::string_view fileName) {
  GroupsFile out;
  std::istringstream in{std::string(text)};
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // Cutting the comment before splitting lets "a b 1#x" still yield three fields, and a line
    // holding nothing but a comment ends up empty and is passed over without a warning.
    if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream fields(line);
    std::vector<std::string> f;
    for (std::string w; fields >> w;) f.push_back(w);
    if (f.empty()) continue;
    auto where = std::string(fileName) + ":" + std::to_string(number) + ": ";
    if (f.size() != 3 || !isPlainField(f[0]) || !isPlainField(f[1]) || !isPlainField(f[2])) {
      out.warnings_.push_back(where + "expected 'package group switch' of letters, digits, '.', '_', '-'; skipped");
      continue;
    }
    // emplace leaves an existing entry untouched and reports false, which is what triggers the
    // warning.
    if (!out.entries_.emplace(f[0], GroupEntry{f[1], f[2]}).second)
      out.warnings_.push_back(where + "package " + f[0] + " listed again; the first line wins");
  }
  return out;
}

std::string GroupsFile::groupOf(std::string_view package) const {
  auto it = entries_.find(package);
  return it == entries_.end() ? "" : it->second.group;
}

std::string GroupsFile::switchOf(std::string_view package) const {
  auto it = entries_.find(package);
  return it == entries_.end() ? "0" : it->second.enabled;
}

}  // namespace publisher
