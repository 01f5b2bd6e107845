/*
 * Writes the service layer's diagnostic lines: the overloads for components and scene objects pick
 * a name for the source and call the string_view version, which formats the line and passes it to
 * the engine log. The writing functions are static and use no instance; the component part only
 * keeps one recorded, persistent object.
 */
#include "game/services/config/ZKLogsManager.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/SingleInstance.h"

ZKLogsManager* ZKLogsManager::instance() {
  // Must precede the lookup, which may set `_instance`.
  bool known = _instance.get() != nullptr;
  ZKLogsManager* found = eng::lookupSingleInstance(_instance);
  if (found && !known) found->object().markPersistent();
  return found;
}

std::string ZKLogsManager::formatLine(std::string_view sourceName, std::string_view text) {
  std::string line;
  // The 2 is for ": "; source "Object" with text "x" needs 15 + 6 + 2 + 1 = 24 characters.
  line.reserve(kPrefix.size() + sourceName.size() + 2 + text.size());
  line.append(kPrefix).append(sourceName).append(": ").append(text);
  return line;
}

void ZKLogsManager::DebugLog(std::string_view sourceName, std::string_view text) {
  eng::logInfo(formatLine(sourceName, text));
}

void ZKLogsManager::DebugLogError(std::string_view sourceName, std::string_view text) {
  eng::logError(formatLine(sourceName, text));
}

void ZKLogsManager::DebugLog(const eng::Component& source, std::string_view text) {
  DebugLog(source.typeName(), text);
}

void ZKLogsManager::DebugLogError(const eng::Component& source, std::string_view text) {
  DebugLogError(source.typeName(), text);
}

// The parameter is unnamed because the object's own name is not logged; scene objects all appear
// as "Object".
void ZKLogsManager::DebugLog(const eng::Object&, std::string_view text) { DebugLog(kSceneObjectTypeName, text); }

void ZKLogsManager::DebugLogError(const eng::Object&, std::string_view text) {
  DebugLogError(kSceneObjectTypeName, text);
}

void ZKLogsManager::awake() { eng::claimSingleInstance(_instance, *this); }

void ZKLogsManager::start() { object().markPersistent(); }
