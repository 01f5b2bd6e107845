#include "engine/net/PictureDecoder.h"

// Both libraries report fatal errors by longjmp. Every function below that calls setjmp keeps its
// state in a context object owned by its caller, so no C++ object lives in a frame that a jump skips.
#include <jpeglib.h>
#include <png.h>

#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

namespace eng {

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
/// A real progressive JPEG has about ten scans; thousands make libjpeg redo the whole picture each time.
constexpr int kMaxJpegScans = 100;
/// Corrupt-data warnings tolerated before a JPEG counts as broken; damaged pictures warn once per damage.
constexpr int kMaxJpegWarnings = 50;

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

/// The time budget of one decode and the caller's cancel switch.
struct Budget {
  SteadyClock::time_point end;
  const std::atomic<bool>* cancel = nullptr;
  bool spent() const { return (cancel && cancel->load(std::memory_order_relaxed)) || SteadyClock::now() >= end; }
};

/// What the decoders fill in; lives in decodePicture's frame, above every setjmp.
struct Decoding {
  std::string_view bytes;
  const PictureLimits* limits = nullptr;
  Budget budget;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
  std::string error;
  bool timedOut = false;
};

std::string sizeRefusal(uint64_t w, uint64_t h, const PictureLimits& limits) {
  if (w > uint64_t(limits.maxSide) || h > uint64_t(limits.maxSide))
    return "Picture of " + std::to_string(w) + " x " + std::to_string(h) + " pixels exceeds the limit of " +
           std::to_string(limits.maxSide);
  if (w * h * 4 > limits.maxPixelBytes)
    return "Picture of " + std::to_string(w) + " x " + std::to_string(h) + " pixels needs more than " +
           std::to_string(limits.maxPixelBytes) + " bytes";
  return {};
}

constexpr const char* kOutOfTime = "Picture took too long to decode";

// ---- PNG

struct PngState {
  Decoding* d = nullptr;
  size_t at = 0;
  png_structp png = nullptr;
  png_infop info = nullptr;
};

[[noreturn]] void pngFail(png_structp png, const char* message) {
  auto* s = static_cast<PngState*>(png_get_error_ptr(png));
  if (s->d->error.empty()) s->d->error = std::string("Cannot decode picture: ") + message;
  png_longjmp(png, 1);
}

void pngError(png_structp png, png_const_charp message) { pngFail(png, message); }
void pngWarning(png_structp, png_const_charp) {}

void pngRead(png_structp png, png_bytep out, size_t n) {
  auto* s = static_cast<PngState*>(png_get_io_ptr(png));
  if (s->d->budget.spent()) {
    s->d->timedOut = true;
    s->d->error = kOutOfTime;
    png_longjmp(png, 1);
  }
  if (n > s->d->bytes.size() - s->at) pngFail(png, "the data ends early");
  std::memcpy(out, s->d->bytes.data() + s->at, n);
  s->at += n;
}

bool decodePngSteps(PngState& s) {
  Decoding& d = *s.d;
  if (setjmp(png_jmpbuf(s.png))) return false;
  png_set_read_fn(s.png, &s, pngRead);
  png_set_user_limits(s.png, png_uint_32(d.limits->maxSide), png_uint_32(d.limits->maxSide));
  png_set_chunk_cache_max(s.png, d.limits->maxAncillaryChunks);
  png_set_chunk_malloc_max(s.png, d.limits->maxChunkBytes);
  png_read_info(s.png, s.info);
  png_uint_32 w = 0, h = 0;
  int depth = 0, colourType = 0, interlace = 0;
  png_get_IHDR(s.png, s.info, &w, &h, &depth, &colourType, &interlace, nullptr, nullptr);
  if (std::string refusal = sizeRefusal(w, h, *d.limits); !refusal.empty()) {
    d.error = std::move(refusal);
    return false;
  }
  // Everything becomes 8-bit RGBA: palettes and low bit depths expanded, transparency to alpha.
  png_set_expand(s.png);
  png_set_strip_16(s.png);
  png_set_gray_to_rgb(s.png);
  png_set_add_alpha(s.png, 0xff, PNG_FILLER_AFTER);
  const int passes = png_set_interlace_handling(s.png);
  png_read_update_info(s.png, s.info);
  const size_t rowBytes = size_t(w) * 4;
  if (png_get_rowbytes(s.png, s.info) != rowBytes) pngFail(s.png, "unexpected pixel layout");
  d.pixels.assign(rowBytes * h, 0);
  for (int pass = 0; pass < passes; ++pass)
    for (png_uint_32 y = 0; y < h; ++y) {
      if (d.budget.spent()) {
        d.timedOut = true;
        d.error = kOutOfTime;
        return false;
      }
      png_read_row(s.png, d.pixels.data() + size_t(y) * rowBytes, nullptr);
    }
  // What follows the pixels (text, time stamps) is never read: the picture is complete.
  d.width = int(w);
  d.height = int(h);
  return true;
}

// libpng buffers a chunk as long as its header claims before it reads the data, whatever the
// chunk size limit says for text chunks: a 125-byte file claiming a 1.8 GB tEXt chunk made it ask
// for 1.8 GB. The whole file is in memory, so every chunk is checked first: it must fit in the
// file and, unless it holds pixel data, under the chunk limit.
std::string pngChunkRefusal(std::string_view b, const PictureLimits& limits) {
  size_t at = 8;  // past the signature
  while (at + 8 <= b.size()) {
    const uint32_t length = readBigEndian(b, at, 4);
    const std::string_view type = b.substr(at + 4, 4);
    if (length > b.size() - at - 8 || b.size() - at - 8 - length < 4)
      return "Cannot decode picture: a " + std::string(type) + " chunk is longer than the file";
    if (type != "IDAT" && length > limits.maxChunkBytes)
      return "Cannot decode picture: a " + std::string(type) + " chunk of " + std::to_string(length) +
             " bytes is over the limit of " + std::to_string(limits.maxChunkBytes);
    if (type == "IEND") break;
    at += size_t(length) + 12;
  }
  return {};
}

bool decodePng(Decoding& d) {
  if (std::string refusal = pngChunkRefusal(d.bytes, *d.limits); !refusal.empty()) {
    d.error = std::move(refusal);
    return false;
  }
  PngState s;
  s.d = &d;
  s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &s, pngError, pngWarning);
  if (s.png) s.info = png_create_info_struct(s.png);
  if (!s.png || !s.info) {
    png_destroy_read_struct(s.png ? &s.png : nullptr, nullptr, nullptr);
    d.error = "Cannot decode picture: out of memory";
    return false;
  }
  bool ok = decodePngSteps(s);
  png_destroy_read_struct(&s.png, &s.info, nullptr);
  return ok;
}

// ---- JPEG

struct JpegState {
  jpeg_error_mgr err{};  // first, so the library's error pointer is also ours
  jpeg_progress_mgr progress{};
  std::jmp_buf jump;
  Decoding* d = nullptr;
  int warnings = 0;
  jpeg_decompress_struct cinfo{};
};

JpegState* stateOf(j_common_ptr cinfo) { return reinterpret_cast<JpegState*>(cinfo->err); }

[[noreturn]] void jpegFail(j_common_ptr cinfo) {
  JpegState* s = stateOf(cinfo);
  if (s->d->error.empty()) {
    char message[JMSG_LENGTH_MAX] = {};
    (*cinfo->err->format_message)(cinfo, message);
    s->d->error = std::string("Cannot decode picture: ") + message;
  }
  std::longjmp(s->jump, 1);
}

void jpegMessage(j_common_ptr cinfo, int level) {
  if (level >= 0) return;  // trace messages
  JpegState* s = stateOf(cinfo);
  if (++s->warnings > kMaxJpegWarnings) {
    s->d->error = "Cannot decode picture: too much corrupt data";
    std::longjmp(s->jump, 1);
  }
}

void jpegProgress(j_common_ptr cinfo) {
  JpegState* s = stateOf(cinfo);
  if (s->d->budget.spent()) {
    s->d->timedOut = true;
    s->d->error = kOutOfTime;
    std::longjmp(s->jump, 1);
  }
  if (cinfo->is_decompressor && reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxJpegScans) {
    s->d->error = "Cannot decode picture: more than " + std::to_string(kMaxJpegScans) + " scans";
    std::longjmp(s->jump, 1);
  }
}

bool decodeJpegSteps(JpegState& s) {
  Decoding& d = *s.d;
  j_decompress_ptr c = &s.cinfo;
  if (setjmp(s.jump)) return false;
  jpeg_create_decompress(c);
  c->progress = &s.progress;
  // Working memory (progressive coefficients, colour buffers) beside the pixels themselves.
  c->mem->max_memory_to_use = long(d.limits->maxPixelBytes * 2);
  jpeg_mem_src(c, reinterpret_cast<const unsigned char*>(d.bytes.data()), static_cast<unsigned long>(d.bytes.size()));
  if (jpeg_read_header(c, TRUE) != JPEG_HEADER_OK) {
    d.error = "Cannot decode picture: no image in the JPEG data";
    return false;
  }
  if (std::string refusal = sizeRefusal(c->image_width, c->image_height, *d.limits); !refusal.empty()) {
    d.error = std::move(refusal);
    return false;
  }
  if (c->jpeg_color_space == JCS_CMYK || c->jpeg_color_space == JCS_YCCK) {
    d.error = "Cannot decode picture: CMYK JPEG is not supported";
    return false;
  }
  c->out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(c);
  if (c->output_components != 4 || c->output_width != c->image_width || c->output_height != c->image_height) {
    d.error = "Cannot decode picture: unexpected pixel layout";
    return false;
  }
  const size_t rowBytes = size_t(c->output_width) * 4;
  d.pixels.assign(rowBytes * c->output_height, 0);
  while (c->output_scanline < c->output_height) {
    JSAMPROW row = d.pixels.data() + size_t(c->output_scanline) * rowBytes;
    if (jpeg_read_scanlines(c, &row, 1) != 1) {
      d.error = "Cannot decode picture: the data ends early";
      return false;
    }
  }
  d.width = int(c->output_width);
  d.height = int(c->output_height);
  return true;
}

bool decodeJpeg(Decoding& d) {
  JpegState s;
  s.d = &d;
  s.cinfo.err = jpeg_std_error(&s.err);
  s.err.error_exit = jpegFail;
  s.err.emit_message = jpegMessage;
  s.err.output_message = [](j_common_ptr) {};
  s.progress.progress_monitor = jpegProgress;
  bool ok = decodeJpegSteps(s);
  jpeg_destroy_decompress(&s.cinfo);
  return ok;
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
  PictureLimits limits;
  limits.maxSide = maxSide;
  return decodePicture(bytes, limits, std::move(source));
}

namespace {
thread_local uint64_t decodedOnThisThread = 0;
}  // namespace

uint64_t picturesDecodedOnThisThread() { return decodedOnThisThread; }

DecodedPicture decodePicture(std::string_view bytes, const PictureLimits& limits, std::string source,
                             const std::atomic<bool>* cancel) {
  DecodedPicture out;
  ++decodedOnThisThread;
  PictureFormat format = pictureFormatOf(bytes);
  if (format == PictureFormat::Unknown) {
    out.error = "Picture is neither PNG nor JPEG";
    return out;
  }
  // The header's own claim is refused before either library sees the data.
  auto declared = readPictureSize(bytes);
  if (!declared || declared->width <= 0 || declared->height <= 0) {
    out.error = "Picture header is damaged";
    return out;
  }
  if (std::string refusal = sizeRefusal(uint64_t(declared->width), uint64_t(declared->height), limits);
      !refusal.empty()) {
    out.error = std::move(refusal);
    return out;
  }
  Decoding d;
  d.bytes = bytes;
  d.limits = &limits;
  d.budget.end = SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(
                                          std::chrono::duration<double>(limits.seconds));
  d.budget.cancel = cancel;
  bool ok = format == PictureFormat::Png ? decodePng(d) : decodeJpeg(d);
  if (!ok) {
    out.error = d.error.empty() ? "Cannot decode picture" : std::move(d.error);
    out.timedOut = d.timedOut;
    return out;
  }
  auto tex = std::make_shared<Texture>();
  tex->width = d.width;
  tex->height = d.height;
  tex->source = std::move(source);
  tex->pixels = std::move(d.pixels);
  out.texture = std::move(tex);
  return out;
}

}  // namespace eng
