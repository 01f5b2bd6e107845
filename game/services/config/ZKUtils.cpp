/*
 * Turns a domain value into its server address or its name, and a name back into its value by
 * searching the same names, so both directions agree.
 */
#include "game/services/config/ZKUtils.h"

#include "engine/core/Engine.h"
#include "game/services/config/ZKConstants.h"

std::string ZKUtils::GetDomainStringFromEnum(DomainName domain) {
  const std::string* base = nullptr;
  switch (domain) {
    case DomainName::ZEKORA_DOT_COM: base = &ZKConstants::KEY_ZEKORA_DOT_COM; break;
    case DomainName::BRELLIX_DOT_COM: base = &ZKConstants::KEY_BRELLIX_DOT_COM; break;
    case DomainName::MOVANTE_DOT_COM: base = &ZKConstants::KEY_MOVANTE_DOT_COM; break;
    case DomainName::TULSENTRA_DOT_COM: base = &ZKConstants::KEY_TULSENTRA_DOT_COM; break;
    // Leaves before the settings are read, so NONE gets no address even when a publisher base is
    // set; past the switch, base is never null.
    default: return "";
  }
  if (eng::Engine* e = eng::Engine::active()) {
    std::string local = e->app().info().publisherBase;
    if (!local.empty()) {
      // Callers append paths directly, so the address must end in "/".
      if (local.back() != '/') local += '/';
      return local;
    }
  }
  return *base;
}

std::string ZKUtils::GetDomainEnumName(DomainName domain) {
  switch (domain) {
    case DomainName::ZEKORA_DOT_COM: return "ZEKORA_DOT_COM";
    case DomainName::BRELLIX_DOT_COM: return "BRELLIX_DOT_COM";
    case DomainName::MOVANTE_DOT_COM: return "MOVANTE_DOT_COM";
    case DomainName::TULSENTRA_DOT_COM: return "TULSENTRA_DOT_COM";
    default: return "NONE";
  }
}

std::optional<DomainName> ZKUtils::ParseDomainName(std::string_view name) {
  // Tries the values 0 to 4 in turn, so a domain added to the enum needs this bound raised as well
  // as a case in both switches.
  for (int v = 0; v <= 4; ++v)
    if (GetDomainEnumName(DomainName(v)) == name) return DomainName(v);
  return std::nullopt;
}
