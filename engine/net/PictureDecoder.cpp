#include "engine/net/PictureDecoder.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

namespace eng {

namespace {

constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

uint32_t readBigEndian(std::string_view b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v = (v << 8) | uint8_t(b[at + size_t(i)]);
  return v;
}

std::optional<PictureSize> pngSize(std::string_view b) {
  // Signature (8), chunk length (4), "IHDR" (4), width (4), height (4).
  if (b.size() < 24 || b.substr(12, 4) != "IHDR") return std::nullopt;
  uint32_t w = readBigEndian(b, 16, 4), h = readBigEndian(b, 20, 4);
  if (w > 0x7fffffff || h > 0x7fffffff) return PictureSize{0x7fffffff, 0x7fffffff};
  return PictureSize{int(w), int(h)};
}

bool isStartOfFrame(uint8_t marker) {
  // SOF0..SOF15, except DHT (C4), JPG (C8) and DAC (CC), which share the range.
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

std::optional<PictureSize> jpegSize(std::string_view b) {
  size_t at = 2;  // after SOI
  while (at + 4 <= b.size()) {
    if (uint8_t(b[at]) != 0xFF) return std::nullopt;
    uint8_t marker = uint8_t(b[at + 1]);
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // markers without a length
      at += 2;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // image data before any frame header
    size_t length = readBigEndian(b, at + 2, 2);
    if (length < 2) return std::nullopt;
    if (isStartOfFrame(marker)) {
      // Length (2), precision (1), height (2), width (2).
      if (at + 9 > b.size()) return std::nullopt;
      return PictureSize{int(readBigEndian(b, at + 7, 2)), int(readBigEndian(b, at + 5, 2))};
    }
    at += 2 + length;
  }
  return std::nullopt;
}

}  // namespace

PictureFormat pictureFormatOf(std::string_view b) {
  if (b.size() >= 8 && std::memcmp(b.data(), kPngSignature, 8) == 0) return PictureFormat::Png;
  if (b.size() >= 3 && uint8_t(b[0]) == 0xFF && uint8_t(b[1]) == 0xD8 && uint8_t(b[2]) == 0xFF)
    return PictureFormat::Jpeg;
  return PictureFormat::Unknown;
}

std::optional<PictureSize> readPictureSize(std::string_view bytes) {
  switch (pictureFormatOf(bytes)) {
    case PictureFormat::Png: return pngSize(bytes);
    case PictureFormat::Jpeg: return jpegSize(bytes);
    case PictureFormat::Unknown: break;
  }
  return std::nullopt;
}

DecodedPicture decodePicture(std::string_view bytes, int maxSide, std::string source) {
  DecodedPicture out;
  PictureFormat format = pictureFormatOf(bytes);
  if (format == PictureFormat::Unknown) {
    out.error = "Picture is neither PNG nor JPEG";
    return out;
  }
  auto declared = readPictureSize(bytes);
  if (!declared || declared->width <= 0 || declared->height <= 0) {
    out.error = "Picture header is damaged";
    return out;
  }
  auto tooLarge = [&](int w, int h) {
    if (w <= maxSide && h <= maxSide) return false;
    out.error = "Picture of " + std::to_string(w) + " x " + std::to_string(h) + " pixels exceeds the limit of " +
                std::to_string(maxSide);
    return true;
  };
  if (tooLarge(declared->width, declared->height)) return out;

  // The body limit keeps sizes far below INT_MAX, which SDL's memory reader takes.
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
  SDL_Surface* decoded = rw ? IMG_LoadTyped_RW(rw, 1, format == PictureFormat::Png ? "PNG" : "JPG") : nullptr;
  if (!decoded) {
    out.error = std::string("Cannot decode picture: ") + IMG_GetError();
    return out;
  }
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(decoded);
  if (!rgba) {
    out.error = std::string("Cannot convert picture: ") + SDL_GetError();
    return out;
  }
  if (!tooLarge(rgba->w, rgba->h)) {
    auto tex = std::make_shared<Texture>();
    tex->width = rgba->w;
    tex->height = rgba->h;
    tex->source = std::move(source);
    const size_t rowBytes = size_t(rgba->w) * 4;
    tex->pixels.resize(rowBytes * size_t(rgba->h));
    SDL_LockSurface(rgba);
    const auto* src = static_cast<const uint8_t*>(rgba->pixels);
    for (int y = 0; y < rgba->h; ++y)
      std::memcpy(tex->pixels.data() + size_t(y) * rowBytes, src + size_t(y) * size_t(rgba->pitch), rowBytes);
    SDL_UnlockSurface(rgba);
    out.texture = std::move(tex);
  }
  SDL_FreeSurface(rgba);
  return out;
}

}  // namespace eng
