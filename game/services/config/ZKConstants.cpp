#include "game/services/config/ZKConstants.h"

// The addresses come from the build (CMake cache variables SM_BASE_URL_*), so a
// publisher can point a build at its servers without touching code.
#ifndef SM_KEY_ZEKORA_DOT_COM
#error "SM_KEY_ZEKORA_DOT_COM must be defined by the build (game/services/config/CMakeLists.txt)"
#endif

const std::string ZKConstants::KEY_ZEKORA_DOT_COM = SM_KEY_ZEKORA_DOT_COM;
const std::string ZKConstants::KEY_BRELLIX_DOT_COM = SM_KEY_BRELLIX_DOT_COM;
const std::string ZKConstants::KEY_MOVANTE_DOT_COM = SM_KEY_MOVANTE_DOT_COM;
const std::string ZKConstants::KEY_TULSENTRA_DOT_COM = SM_KEY_TULSENTRA_DOT_COM;
