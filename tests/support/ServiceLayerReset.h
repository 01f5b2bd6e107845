#pragma once
// The analytics and ads managers keep their run's instance and whether their first start has
// happened in class-wide state, which outlives a test. Tests that build the services as the
// splash leaves them forget both, so that each test's managers start as a fresh run's.
#include "game/services/ads/ZKAdsManager.h"
#include "game/services/config/ZKAnalyticsManager.h"

namespace servicetest {

/// Forgets the previous run's analytics and ads managers.
inline void resetServiceManagers() {
  ZKAnalyticsManager::isFromAwake = false;
  ZKAnalyticsManager::_instance.reset();
  ZKAdsManager::isFromAwake = false;
  ZKAdsManager::_instance.reset();
}

}  // namespace servicetest
