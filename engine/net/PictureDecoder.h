#pragma once
// Decoding of downloaded pictures. Network bytes are untrusted: only PNG and JPEG
// are accepted, each by its own decoder (libpng, libjpeg-turbo) with nothing that
// sniffs content and hands it elsewhere. The declared size, the memory for the
// pixels and for the decoder's own chunks are checked before they are allocated,
// and a decode that runs past its time budget stops itself.
#include <atomic>
#include <cstddef>
#include <cstdint>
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

struct PictureLimits {
  /// Widest and tallest picture accepted, pixels.
  int maxSide = 4096;
  /// Decoded RGBA pixels at most, bytes (a 4096 x 4096 picture needs all of it).
  size_t maxPixelBytes = size_t(64) << 20;
  /// Largest single chunk or marker the decoder may buffer (text, colour profiles), bytes.
  size_t maxChunkBytes = size_t(1) << 20;
  /// Ancillary PNG chunks kept at most; a file of thousands of tiny chunks is hostile.
  unsigned maxAncillaryChunks = 64;
  /// Wall-clock budget of one decode, seconds; past it the decode gives up.
  double seconds = 2.0;
};

struct DecodedPicture {
  /// RGBA8 pixels, rows top-down; null on failure.
  TexturePtr texture;
  /// Why decoding failed, empty on success.
  std::string error;
  /// The decode gave up because its time budget ran out (or it was cancelled).
  bool timedOut = false;
};

/// Decodes a PNG or JPEG held in memory with the default limits and a side of at most
/// `maxSide` pixels. `source` is stored in the texture. Safe to call from any thread.
DecodedPicture decodePicture(std::string_view bytes, int maxSide, std::string source);

/// The same with explicit limits; setting `*cancel` makes a running decode give up soon.
DecodedPicture decodePicture(std::string_view bytes, const PictureLimits& limits, std::string source,
                             const std::atomic<bool>* cancel = nullptr);

/// Pictures decodePicture() decoded so far on the calling thread, for checks that the frame's
/// thread decodes none.
uint64_t picturesDecodedOnThisThread();

}  // namespace eng
