#pragma once
// Stored settings: integers by key, kept in a file of the data folder. Every
// write reaches the disk before it returns; a damaged file gives defaults.
#include <map>
#include <string>
#include <string_view>

namespace eng {

class Log;
class Trace;

class Prefs {
 public:
  Prefs(Log& log, Trace& trace) : log_(log), trace_(trace) {}
  /// Reads `path` (missing file: empty store; damaged file: empty store and one error line).
  void open(std::string path);
  int getInt(std::string_view key, int defaultValue = 0) const;
  bool hasKey(std::string_view key) const { return values_.count(std::string(key)) != 0; }
  /// Stores and writes the whole file durably (temporary file, flush, rename).
  void setInt(std::string_view key, int value);
  void deleteKey(std::string_view key);
  const std::string& path() const { return path_; }
  /// Every stored key and its value.
  const std::map<std::string, int, std::less<>>& values() const { return values_; }

 private:
  void save();

  Log& log_;
  Trace& trace_;
  std::string path_;
  std::map<std::string, int, std::less<>> values_;
};

/// Writes `contents` to `path` so that a crash leaves either the old or the new file.
[[nodiscard]] bool writeFileDurably(const std::string& path, std::string_view contents, std::string* error = nullptr);

}  // namespace eng
