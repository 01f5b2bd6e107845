// The service layer lives on objects of the first scene and persists from there.
#include "engine/core/Engine.h"
#include "game/scenes/Scenes.h"
#include "game/services/ads/AdsServices.h"
#include "game/services/config/ConfigServices.h"
#include "game/services/crosspromo/CrossPromoServices.h"

namespace game {

void buildSplashServices(eng::Engine& engine) {
  buildConfigServices(engine);
  buildCrossPromoServices(engine);
  buildAdsServices(engine);
}

}  // namespace game
