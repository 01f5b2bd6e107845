#pragma once
// The service layer's diagnostic log: one line "ZKLogsManager: " + the source's
// class name + ": " + text, at information or error level. The log is never
// switched off and needs no component: the operations write whether or not one exists.
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace eng {
class Object;
}

class ZKLogsManager : public eng::Component {
 public:
  /// The recorded component, else the first one in the loaded scenes (recorded and made persistent); may be null.
  static ZKLogsManager* instance();

  /// Information line; `sourceName` is the reporting class's name (plain objects report this way).
  static void DebugLog(std::string_view sourceName, std::string_view text);
  /// Error line; `sourceName` as for DebugLog.
  static void DebugLogError(std::string_view sourceName, std::string_view text);
  /// Information line naming a component by its engine type name.
  static void DebugLog(const eng::Component& source, std::string_view text);
  /// Error line naming a component by its engine type name.
  static void DebugLogError(const eng::Component& source, std::string_view text);
  /// Information line naming a scene object by the engine's type name for scene objects.
  static void DebugLog(const eng::Object& source, std::string_view text);
  /// Error line naming a scene object by the engine's type name for scene objects.
  static void DebugLogError(const eng::Object& source, std::string_view text);

  /// The class name a line carries for a scene object.
  static constexpr std::string_view kSceneObjectTypeName = "Object";
  /// The text every line starts with.
  static constexpr std::string_view kPrefix = "ZKLogsManager: ";

  /// The full line for `sourceName` and `text`.
  static std::string formatLine(std::string_view sourceName, std::string_view text);

  static inline eng::Ref<ZKLogsManager> _instance;

  /// Records itself as the single instance and persists; a later copy destroys its object.
  void awake() override;
  /// Keeps its object across scene loads.
  void start() override;
};
