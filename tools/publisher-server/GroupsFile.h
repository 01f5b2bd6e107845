#pragma once
// Which cross-promotion group each game belongs to and whether promotion is on
// for it: the data behind the server's two controller queries.
//
// File format ("CrossPromotion/groups.txt"), one game a line, fields separated
// by blanks, '#' starts a comment:
//     com.zk.schoolmissions   Group1   1
// package name, group name, switch ("1" means on). Each field is letters,
// digits, '.', '_' or '-' only, so the same file can be turned into a web-server
// configuration without quoting. Bad lines are reported and skipped; the first
// line of a package wins.
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace publisher {

struct GroupEntry {
  std::string group;
  std::string enabled;
};

class GroupsFile {
 public:
  GroupsFile() = default;
  /// Parses the text of a groups file; problems are collected in warnings().
  static GroupsFile parse(std::string_view text, std::string_view fileName = "groups.txt");

  /// Answer of the group query: the group name, "" for an unknown package.
  std::string groupOf(std::string_view package) const;
  /// Answer of the switch query: the switch value, "0" for an unknown package.
  std::string switchOf(std::string_view package) const;

  size_t size() const { return entries_.size(); }
  const std::vector<std::string>& warnings() const { return warnings_; }

 private:
  std::map<std::string, GroupEntry, std::less<>> entries_;
  std::vector<std::string> warnings_;
};

/// Whether `field` may appear in a groups file (and unquoted in generated configuration).
bool isPlainField(std::string_view field);

}  // namespace publisher
