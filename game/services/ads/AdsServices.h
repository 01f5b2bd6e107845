#pragma once
// This module's persistent service objects, authored the way the splash scene holds them.
namespace eng {
class Engine;
}

/// Installs the mediation SDK stand-in (settings from SM_MEDIATION_SETTINGS or
/// assets/mediation.json) and creates the object "ZKAdsManager" (standard banner, not smart)
/// as a root of the scene being built. Call from the splash scene's builder; the manager
/// persists from its creation and initialises the SDK in its first run.
void buildAdsServices(eng::Engine& engine);
