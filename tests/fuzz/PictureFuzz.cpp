// Downloaded pictures as a hostile server may send them: decoding must end, within its
// limits, with a picture no larger than asked for or with an error.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/net/PictureDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr int kMaxSide = 512;
  eng::DecodedPicture p =
      eng::decodePicture(std::string_view(reinterpret_cast<const char*>(data), size), kMaxSide, "fuzz");
  if (p.texture && (p.texture->width > kMaxSide || p.texture->height > kMaxSide || p.texture->width <= 0 ||
                    p.texture->height <= 0))
    std::abort();
  if (!p.texture && p.error.empty()) std::abort();
  return 0;
}
