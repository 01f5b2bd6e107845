#pragma once
// This module's persistent service objects, authored the way the splash scene holds them.
namespace eng {
class Engine;
}

/// Creates the objects "ZKAllPluginsDonotDestroy" (the build's domain, from the application
/// settings' `domain`), "ZKAnalyticsManager" and "ZKLogsManager" as roots of the scene being
/// built. Call from the splash scene's builder; each object persists from its first run.
void buildConfigServices(eng::Engine& engine);
