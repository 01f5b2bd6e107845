#pragma once
// The more-games popup: its yes button opens the publisher's page in the store.
#include "engine/core/Component.h"

class GTMoreGames : public eng::Component {
 public:
  /// Opens the developer account's store page, reports it and hides the popup (this object).
  void moreAppsButtonAction();
};
