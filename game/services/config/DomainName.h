#pragma once
// The publisher's server a build talks to.
#include <cstdint>

enum class DomainName : int32_t {
  NONE = 0,
  ZEKORA_DOT_COM = 1,
  BRELLIX_DOT_COM = 2,
  MOVANTE_DOT_COM = 3,
  TULSENTRA_DOT_COM = 4,
};
