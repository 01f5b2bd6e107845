#pragma once
// Who sends the events: a random install id made once and kept in the data folder, a session
// id new at every start of the game, and what the game runs on. With them the collector can
// tell players, runs and resent batches apart.
#include <string>

namespace sdk::analytics {

/// File name of the install id inside the data folder.
inline constexpr const char* kInstallIdFileName = "analytics-install-id";

/// 32 lowercase hex digits from the system's random source.
std::string randomId();
/// The install id kept in `dataDir`, made and stored durably on first use; a missing or damaged
/// file gets a new one. An empty folder (or one that cannot be written) gives an id for this run
/// only, with `error` set when the folder could not be written.
std::string installIdIn(const std::string& dataDir, std::string* error = nullptr);
/// "linux-x86_64" and the like: the system and machine the game runs on.
std::string platformName();

}  // namespace sdk::analytics
