#pragma once
// Holds the publisher domain this build uses; lives on a persistent object of the first scene.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/services/config/DomainName.h"

class ZKAllPluginsDonotDestroy : public eng::Component {
 public:
  /// The recorded component, else the first one in the loaded scenes (recorded and made
  /// persistent); null when there is none, which callers treat as domain NONE.
  static ZKAllPluginsDonotDestroy* instance();

  /// The domain this build uses; set when the scene is built, never changed at run time.
  DomainName _domianNameURL = DomainName::NONE;

  static inline eng::Ref<ZKAllPluginsDonotDestroy> _instance;

  /// Records itself as the single instance and persists; a later copy destroys its object.
  void awake() override;
  /// Keeps its object across scene loads.
  void start() override;
};
