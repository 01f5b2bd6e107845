#pragma once
// Helpers of the service layer around the publisher domain.
#include <optional>
#include <string>
#include <string_view>

#include "game/services/config/DomainName.h"

struct ZKUtils {
  /// Base address of `domain`'s server ("" for NONE and any value outside 1..4). When the
  /// application settings give a publisher base address (a local server), it stands in for
  /// the chosen domain's address; NONE stays "" either way.
  static std::string GetDomainStringFromEnum(DomainName domain);
  /// The member's name ("ZEKORA_DOT_COM"); "NONE" for values outside 0..4.
  static std::string GetDomainEnumName(DomainName domain);
  /// The member named `name` exactly, or nullopt.
  static std::optional<DomainName> ParseDomainName(std::string_view name);
};
