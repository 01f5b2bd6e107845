#pragma once
// The service layer's diagnostic log: "ZKLogsManager: " + source class + ": " + text.
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class ZKLogsManager : public eng::Component {
 public:
  static ZKLogsManager* instance();
  /// Information line; `sourceName` is the reporting class's name.
  static void DebugLog(std::string_view sourceName, std::string_view text);
  static void DebugLogError(std::string_view sourceName, std::string_view text);
  /// Same, naming a component by its engine type name.
  static void DebugLog(const eng::Component& source, std::string_view text);
  static void DebugLogError(const eng::Component& source, std::string_view text);

  static inline eng::Ref<ZKLogsManager> _instance;
  void start() override;
};
