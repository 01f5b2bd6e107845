#include "sdk/mediation/AdError.h"

namespace sdk::mediation {

std::string AdError::text() const {
  if (code == AdErrorCode::None) return "No error";
  std::string out;
  switch (code) {
    case AdErrorCode::InitializationFailed: out = "Initialization failed"; break;
    case AdErrorCode::NotInitialized: out = "SDK not initialized"; break;
    case AdErrorCode::NoFill: out = "No fill"; break;
    case AdErrorCode::NotReady: out = "Ad not ready"; break;
    case AdErrorCode::AlreadyShowing: out = "An ad is already showing"; break;
    case AdErrorCode::Capped: out = "Capped"; break;
    case AdErrorCode::None: break;
  }
  if (!message.empty()) out += ": " + message;
  return out;
}

}  // namespace sdk::mediation
