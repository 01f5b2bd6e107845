#pragma once
// Decoding of downloaded pictures. Network bytes are untrusted, so only PNG and
// JPEG are accepted, their size is read from the header and capped before any
// pixel is decoded, and the decoder is the system's libpng/libjpeg through
// SDL_image (never stb_image, whose JPEG path writes out of bounds on crafted input).
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Texture.h"

namespace eng {

enum class PictureFormat { Unknown, Png, Jpeg };

struct PictureSize {
  int width = 0;
  int height = 0;
};

/// Format recognised from the first bytes (signature), Unknown for anything else.
PictureFormat pictureFormatOf(std::string_view bytes);

/// Width and height as the PNG IHDR chunk or the JPEG frame header declares them, without
/// decoding; nullopt when the header is missing or cut short.
std::optional<PictureSize> readPictureSize(std::string_view bytes);

struct DecodedPicture {
  /// RGBA8 pixels, rows top-down; null on failure.
  TexturePtr texture;
  /// Why decoding failed, empty on success.
  std::string error;
};

/// Decodes a PNG or JPEG held in memory. Pictures wider or taller than `maxSide` pixels are
/// refused before decoding (and checked again after). `source` is stored in the texture.
DecodedPicture decodePicture(std::string_view bytes, int maxSide, std::string source);

}  // namespace eng
