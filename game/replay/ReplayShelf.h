#pragma once
// Where the data folder keeps recorded runs: each level's best finish, and the last ten runs
// whatever their end. A file that is damaged or of another build is passed over, never trusted.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/InputTape.h"

namespace game::replay {

class ReplayShelf {
 public:
  static constexpr size_t kRecentKept = 10;
  static constexpr const char* kExtension = ".smr";

  /// `folder`: the data folder's "replays" folder; made when first needed.
  explicit ReplayShelf(std::string folder) : folder_(std::move(folder)) {}
  const std::string& folder() const { return folder_; }

  /// Keeps `run` among the recent ones (the oldest beyond ten go), and as its level's best when
  /// it finished the level faster than the best kept. Returns the recent file's path, or "" with
  /// `error`.
  std::string keep(const eng::Recording& run, std::string& error) const;
  /// The kept best finish of the 0-based `level`, or nullopt (none, or unreadable: `error`).
  std::optional<eng::Recording> best(int level, std::string& error) const;
  std::string bestPath(int level) const;
  /// The recent runs' files, newest first.
  std::vector<std::string> recent() const;

 private:
  std::string folder_;
};

}  // namespace game::replay
