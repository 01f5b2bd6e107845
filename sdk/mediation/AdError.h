#pragma once
// What went wrong with an ad request, in a form that prints.
#include <string>

namespace sdk::mediation {

enum class AdErrorCode {
  None = 0,
  InitializationFailed,
  NotInitialized,
  NoFill,
  NotReady,
  AlreadyShowing,
  /// Frequency capping or pacing holds interstitials back for now.
  Capped,
};

struct AdError {
  AdErrorCode code = AdErrorCode::None;
  std::string message;

  /// Printable description, "No error" when `code` is None.
  std::string text() const;
};

}  // namespace sdk::mediation
