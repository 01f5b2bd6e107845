#include "game/services/ads/AdsServices.h"

#include "engine/core/Engine.h"
#include "game/services/ads/ZKAdsManager.h"
#include "sdk/mediation/Mediation.h"

void buildAdsServices(eng::Engine& engine) {
  // The SDK is part of the platform, there before any scene asks for it.
  sdk::mediation::Mediation::install(engine);
  engine.createObject("ZKAdsManager").addComponent<ZKAdsManager>().useSmartBanner = false;
}
