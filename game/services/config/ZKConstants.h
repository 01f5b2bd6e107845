#pragma once
// The service layer's build settings: the base address of each of the
// publisher's servers, each an https address ending in "/" so a path can follow.
#include <string>

struct ZKConstants {
  static const std::string KEY_ZEKORA_DOT_COM;
  static const std::string KEY_BRELLIX_DOT_COM;
  static const std::string KEY_MOVANTE_DOT_COM;
  static const std::string KEY_TULSENTRA_DOT_COM;
};
