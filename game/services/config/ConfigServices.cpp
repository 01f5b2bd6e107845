/*
 * Builds three root objects, one component each, and turns the domain text of the application
 * settings into the enum value that the analytics download later reads.
 */
#include "game/services/config/ConfigServices.h"

#include "engine/core/Engine.h"
#include "game/services/config/ZKAllPluginsDonotDestroy.h"
#include "game/services/config/ZKAnalyticsManager.h"
#include "game/services/config/ZKLogsManager.h"
#include "game/services/config/ZKUtils.h"

void buildConfigServices(eng::Engine& engine) {
  const std::string& domainText = engine.app().info().domain;
  std::optional<DomainName> domain = ZKUtils::ParseDomainName(domainText);
  if (!domain) {
    engine.log().warning("ZKAllPluginsDonotDestroy: unknown domain \"" + domainText + "\" in the app settings, using NONE");
    // From here on the optional holds a value, so the dereference below is valid for unknown text
    // too.
    domain = DomainName::NONE;
  }
  engine.createObject("ZKAllPluginsDonotDestroy").addComponent<ZKAllPluginsDonotDestroy>()._domianNameURL = *domain;
  // Editor values: analytics and debug off and empty ids until the configuration says otherwise.
  engine.createObject("ZKAnalyticsManager").addComponent<ZKAnalyticsManager>();
  engine.createObject("ZKLogsManager").addComponent<ZKLogsManager>();
}
