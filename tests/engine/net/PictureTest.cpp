/*
 * Checks the decoding of PNG and JPEG pictures, both by calling the decoder directly and along the
 * whole way from a loopback HTTP server through a WebRequest to a texture. Most inputs are made in
 * memory: stb writes the plain ones, libpng the layouts stb cannot, and two helpers falsify the
 * size in a header. The fixture serves them from a map of path to bytes, and its requests finish
 * while the test ticks the engine. The hostile pictures come from disk and go both ways, once
 * through the server and once straight into the decoder.
 */
#include <gtest/gtest.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <png.h>

#include <fstream>
#include <sstream>

#include "engine/net/PictureDecoder.h"
#include "tests/engine/net/NetFixture.h"

using namespace eng;
using namespace nettest;

namespace {

// Write callback for stb, which may deliver a file in several pieces; hence it appends. `context`
// is the string being filled.
void appendTo(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), size_t(size));
}

/// A w x h picture: red at the top-left pixel, blue at the bottom-right, grey elsewhere.
std::vector<uint8_t> markedPixels(int w, int h) {
  // Four bytes a pixel, top row first and no padding, so pixel (x, y) starts at (y * w + x) * 4:
  // in a 3 x 2 picture (2, 1) starts at byte 20.
  std::vector<uint8_t> px(size_t(w) * size_t(h) * 4, 128);
  auto set = [&](int x, int y, uint8_t r, uint8_t g, uint8_t b) {
    uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
    p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
  };
  // The fill above set alpha to 128 too; this makes every pixel opaque, so grey reads back as 128,
  // 128, 128, 255.
  for (int i = 0; i < w * h; ++i) px[size_t(i) * 4 + 3] = 255;
  set(0, 0, 255, 0, 0);
  set(w - 1, h - 1, 0, 0, 255);
  return px;
}

// The last argument to stb is the length of a row in bytes, four per pixel.
std::string png(int w, int h) {
  std::string out;
  auto px = markedPixels(w, h);
  stbi_write_png_to_func(appendTo, &out, w, h, 4, px.data(), w * 4);
  return out;
}

// One flat colour at high quality, so that lossy compression shifts the values only slightly and a
// test can compare them with a small tolerance.
std::string jpeg(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  std::string out;
  std::vector<uint8_t> px;
  for (int i = 0; i < w * h; ++i) px.insert(px.end(), {r, g, b});
  stbi_write_jpg_to_func(appendTo, &out, w, h, 3, px.data(), 95);
  return out;
}

/// A picture from tests/fixtures/hostile, empty when it is missing.
std::string hostileFixture(const std::string& name) {
  // A file that cannot be opened raises no error here and yields an empty string, so a caller that
  // depends on the bytes has to check for that.
  std::ifstream in(std::string(SM_SOURCE_DIR) + "/tests/fixtures/hostile/" + name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Shared by the test that serves these files over HTTP and the one that decodes them directly, so
// a name added here is covered by both.
const char* const kHostilePictures[] = {
    "picture-png-endless-loop-98b.png",
    "picture-png-endless-loop-gAMA-289b.png",
    "picture-png-endless-loop-tIME-289b.png",
    "picture-svg-bomb-through-jpeg-header-132b.jpg",
    "picture-svg-reached-through-jpeg-sniffing-14b.bin",
    "picture-png-text-chunk-claims-1.8gb-125b.png",
};

/// A PNG written by libpng itself, for the layouts stb cannot write (palettes, interlacing, 16 bits).
std::string libpngPicture(int w, int h, int depth, int colourType, bool interlaced, const std::vector<png_color>& palette,
                          const std::vector<png_byte>& alphas, const std::vector<std::vector<png_byte>>& rows) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // Sends the output to `out` instead of a FILE; the callback gets the string back through
  // png_get_io_ptr. It captures nothing, which lets it convert to the plain function pointer
  // libpng takes.
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, size_t n) {
        static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), n);
      },
      nullptr);
  png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), depth, colourType,
               interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // Palette and alphas are optional chunks, and the palette has to be set first. Alpha i belongs
  // to palette entry i; entries past the end of the alphas are opaque.
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), int(palette.size()));
  if (!alphas.empty()) png_set_tRNS(png, info, alphas.data(), int(alphas.size()), nullptr);
  // libpng wants a table of non-const row pointers, but only reads the rows when writing. `rows`
  // keeps owning the bytes.
  std::vector<png_bytep> pointers;
  for (auto& r : rows) pointers.push_back(const_cast<png_bytep>(r.data()));
  png_set_rows(png, info, pointers.data());
  // Writes header, rows and end in one call. For an interlaced picture libpng splits the full rows
  // into passes itself, so callers give rows the same way in both cases.
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

/// Rewrites the size a PNG's header declares, leaving the pixel data as it was.
std::string withDeclaredPngSize(std::string p, uint32_t w, uint32_t h) {
  // Width is at byte 16 and height at 20, after the 8-byte signature and the chunk's length and
  // type, each with the high byte first: 100000 becomes 00 01 86 A0. The chunk's checksum is not
  // renewed, so a test that expects a size error also expects the size to be judged before the
  // checksum.
  for (int i = 0; i < 4; ++i) {
    p[size_t(16 + i)] = char(w >> (24 - 8 * i));
    p[size_t(20 + i)] = char(h >> (24 - 8 * i));
  }
  return p;
}

/// Rewrites the size a JPEG's frame header declares.
std::string withDeclaredJpegSize(std::string j, uint16_t w, uint16_t h) {
  // Starts after the two-byte start marker and looks for a baseline (C0) or progressive (C2) frame
  // header. Marker, length and precision take five bytes, then height comes before width, two
  // bytes each: a width of 5000 becomes 13 88. The loop bound keeps i + 8 inside the string.
  for (size_t i = 2; i + 9 < j.size(); ++i)
    if (uint8_t(j[i]) == 0xFF && (uint8_t(j[i + 1]) == 0xC0 || uint8_t(j[i + 1]) == 0xC2)) {
      j[i + 5] = char(h >> 8), j[i + 6] = char(h), j[i + 7] = char(w >> 8), j[i + 8] = char(w);
      return j;
    }
  // Marks the test as failed but goes on with the unchanged picture.
  ADD_FAILURE() << "no frame header";
  return j;
}

class PictureTest : public NetFixture {
 protected:
  // The handler looks requests up here while it answers, so a test that adds entries does so
  // before its first request. The keys include the leading slash, as req.path does.
  std::map<std::string, std::string> files;
  void SetUp() override {
    NetFixture::SetUp();
    std::string good = png(3, 2);
    // The first 40 bytes hold the signature (8) and the whole header chunk (25), so the size still
    // reads as 3 x 2 and passes. The filler then breaks the data chunk, which makes this a
    // decoding error and not a size or format error.
    std::string corrupt = good.substr(0, 40) + std::string(60, '\x5a');
    files = {
        {"/marked.png", good},
        {"/green.jpg", jpeg(16, 8, 0, 200, 0)},
        {"/corrupt.png", corrupt},
        {"/text.png", "<html>not a picture</html>"},
        {"/wide-4096.png", png(kMaxSide, 1)},
        {"/wide-4097.png", png(kMaxSide + 1, 1)},
        {"/declared-huge.png", withDeclaredPngSize(good, 100000, 100000)},
        {"/declared-huge.jpg", withDeclaredJpegSize(jpeg(8, 8, 1, 2, 3), 5000, 8)},
    };
    server.http().Get("/(.*)", [this](const httplib::Request& req, httplib::Response& res) {
      auto it = files.find(req.path);
      if (it == files.end()) {
        res.status = 404;
        return;
      }
      // The same neutral type for every file, so the format has to be told from the bytes, not
      // from the response header.
      res.set_content(it->second, "application/octet-stream");
    });
    // Comes last, once the files and the route are in place.
    server.start();
  }
  // The paths and expected messages in the tests spell this limit out as 4096 and 4097, so
  // changing it means changing them too.
  static constexpr int kMaxSide = NetLimits::kMaxPictureSide;
};

TEST_F(PictureTest, PngDecodesToTopDownRgbaPixels) {
  auto req = fetchPicture(server.url("/marked.png"));
  ASSERT_EQ(req->result(), WebResult::Success) << req->error();
  const TexturePtr& t = req->texture();
  ASSERT_TRUE(t);
  EXPECT_EQ(t->width, 3);
  EXPECT_EQ(t->height, 2);
  ASSERT_EQ(t->pixels.size(), 3u * 2u * 4u);
  auto pixel = [&](int x, int y) {
    const uint8_t* p = &t->pixels[(size_t(y) * 3 + size_t(x)) * 4];
    return std::vector<int>{p[0], p[1], p[2], p[3]};
  };
  EXPECT_EQ(pixel(0, 0), (std::vector<int>{255, 0, 0, 255})) << "first row is the top row";
  EXPECT_EQ(pixel(2, 1), (std::vector<int>{0, 0, 255, 255}));
  EXPECT_EQ(pixel(1, 0), (std::vector<int>{128, 128, 128, 255}));
  EXPECT_EQ(t->source, server.url("/marked.png"));
}

TEST_F(PictureTest, JpegDecodes) {
  auto req = fetchPicture(server.url("/green.jpg"));
  ASSERT_EQ(req->result(), WebResult::Success) << req->error();
  ASSERT_TRUE(req->texture());
  EXPECT_EQ(req->texture()->width, 16);
  EXPECT_EQ(req->texture()->height, 8);
  // Pixel (8, 4), the middle of the 16 x 8 picture. The colours get a tolerance because JPEG is
  // lossy; alpha does not, as JPEG has none and the decoder fills in 255.
  const uint8_t* p = &req->texture()->pixels[(4 * 16 + 8) * 4];
  EXPECT_NEAR(p[0], 0, 8);
  EXPECT_NEAR(p[1], 200, 8);
  EXPECT_NEAR(p[2], 0, 8);
  EXPECT_EQ(p[3], 255);
}

// Kept compressed, a picture is decoded again when first drawn: on the picture workers, the
// frame's thread only asking and going on (a large picture froze the frame for most of a second).
TEST_F(PictureTest, APictureKeptCompressedHoldsNoPixelsAndIsDecodedOffTheFrameWhenDrawn) {
  // Taken before the first request and compared after both pictures: the test's own thread is the
  // one that ticks the frames, so a decode there would show as a difference.
  const uint64_t decodedOnTheFrame = picturesDecodedOnThisThread();
  for (const char* path : {"/marked.png", "/green.jpg"}) {
    SCOPED_TRACE(path);
    // The same file fetched the usual way gives the size and pixels that the compressed copy has
    // to match.
    auto decoded = fetchPicture(server.url(path));
    auto kept = WebRequest::getTexture(server.url(path), 5);
    kept->setKeepsPictureCompressed(true);
    tickUntilDone(engine, kept);
    ASSERT_EQ(kept->result(), WebResult::Success) << kept->error();
    const TexturePtr& t = kept->texture();
    ASSERT_TRUE(t && decoded->texture());
    EXPECT_EQ(t->width, decoded->texture()->width);
    EXPECT_EQ(t->height, decoded->texture()->height);
    EXPECT_TRUE(t->pixels.empty());
    ASSERT_TRUE(t->unpack);
    std::vector<uint8_t> pixels;
    EXPECT_FALSE(t->unpack->take(pixels)) << "the first ask starts the decode and returns";
    // Real time bounds the polling. If the decode never finishes, the loop ends with `pixels` not
    // filled and the comparison below fails, where the test would otherwise hang.
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!t->unpack->take(pixels) && std::chrono::steady_clock::now() < guard) engine.tick();
    EXPECT_EQ(pixels, decoded->texture()->pixels);
    EXPECT_TRUE(t->pixels.empty()) << "the pixels go to the one who asked";
  }
  EXPECT_EQ(picturesDecodedOnThisThread(), decodedOnTheFrame) << "a picture was decoded on the frame's thread";
  // Only a picture that decoded is kept: a broken one fails as it always did.
  auto broken = WebRequest::getTexture(server.url("/corrupt.png"), 5);
  broken->setKeepsPictureCompressed(true);
  tickUntilDone(engine, broken);
  EXPECT_EQ(broken->result(), WebResult::DataError);
  EXPECT_FALSE(broken->texture());
}

TEST_F(PictureTest, UnusablePicturesAreDataErrorsAndOversizedOnesAreRefusedBeforeDecoding) {
  struct Case {
    const char* path;
    const char* errorStart;
  };
  // Only the start of each message is compared. The 4097 picture really has that width, while the
  // two declared-huge files are small pictures whose headers claim more.
  const Case cases[] = {
      {"/corrupt.png", "Cannot decode picture"},
      {"/text.png", "Picture is neither PNG nor JPEG"},
      {"/wide-4097.png", "Picture of 4097 x 1 pixels exceeds the limit of 4096"},
      {"/declared-huge.png", "Picture of 100000 x 100000 pixels exceeds"},
      {"/declared-huge.jpg", "Picture of 5000 x 8 pixels exceeds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto req = fetchPicture(server.url(c.path));
    EXPECT_EQ(req->result(), WebResult::DataError);
    // The transfer itself succeeded; the error arises from the body, which is why it is a
    // DataError and not a ProtocolError.
    EXPECT_EQ(req->responseCode(), 200);
    EXPECT_FALSE(req->texture());
    EXPECT_TRUE(req->error().starts_with(c.errorStart)) << req->error();
    EXPECT_EQ(req->text(), files[c.path]) << "the body stays readable";
  }
  // The limit is inclusive: a side of exactly 4096 still decodes.
  auto edge = fetchPicture(server.url("/wide-4096.png"));
  EXPECT_EQ(edge->result(), WebResult::Success) << edge->error();
}

// An HTTP failure is reported as such, and the missing picture is not turned into a decoding
// error.
TEST_F(PictureTest, MissingPictureIsAnHttpErrorWithoutTexture) {
  auto req = fetchPicture(server.url("/nothing.png"));
  EXPECT_EQ(req->result(), WebResult::ProtocolError);
  EXPECT_EQ(req->responseCode(), 404);
  EXPECT_FALSE(req->texture());
}

TEST_F(PictureTest, HostilePicturesFromTheServerEndAsDataErrorsWhileFramesGoOn) {
  for (const char* name : kHostilePictures) files["/" + std::string(name)] = hostileFixture(name);
  std::vector<WebRequestPtr> requests;
  // All requests are started before the first tick, so one that got stuck could hold up the others
  // and would show in their results too.
  for (const char* name : kHostilePictures) requests.push_back(WebRequest::getTexture(server.url("/" + std::string(name)), 5));
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  auto allDone = [&] {
    for (auto& r : requests)
      if (!r->isDone()) return false;
    return true;
  };
  while (!allDone() && std::chrono::steady_clock::now() < until) engine.tick();
  for (size_t i = 0; i < requests.size(); ++i) {
    SCOPED_TRACE(kHostilePictures[i]);
    EXPECT_EQ(requests[i]->result(), WebResult::DataError) << requests[i]->error();
    EXPECT_FALSE(requests[i]->texture());
  }
  // A request that ended in an error must leave the in-flight count just like one that succeeded.
  EXPECT_EQ(net->requestsInFlight(), 0u);
}

TEST_F(PictureTest, APictureOverItsTimeBudgetIsDroppedWithOneWarning) {
  // With a budget of zero seconds even this tiny picture is late, so the test needs no slow input.
  net->setPictureDecodeSeconds(0);
  auto req = fetchPicture(server.url("/marked.png"));
  EXPECT_EQ(req->result(), WebResult::DataError);
  EXPECT_EQ(req->error(), "Picture took too long to decode");
  int warnings = 0;
  // The fixture's trace listener has been collecting these lines since SetUp. Each warning must
  // name the picture and the budget, and the count afterwards shows that there was just one.
  for (const std::string& line : traceLines)
    if (line.find("\"level\":\"warning\"") != std::string::npos) {
      ++warnings;
      EXPECT_NE(line.find("Picture " + server.url("/marked.png") + " was not decoded within 0 s and is dropped"),
                std::string::npos)
          << line;
    }
  EXPECT_EQ(warnings, 1);
  // Puts the budget back to show that a dropped picture does not stop later ones from decoding.
  net->setPictureDecodeSeconds(NetLimits::kPictureDecodeSeconds);
  EXPECT_EQ(fetchPicture(server.url("/marked.png"))->result(), WebResult::Success) << "the next picture decodes";
}

TEST(HostilePictures, EachFixtureStopsOnAnErrorOfItsOwnBeforeTheTimeBudget) {
  for (const char* name : kHostilePictures) {
    SCOPED_TRACE(name);
    std::string bytes = hostileFixture(name);
    ASSERT_FALSE(bytes.empty()) << "missing fixture";
    // No server or engine is involved, so the error text and the timeout flag are the decoder's
    // own.
    DecodedPicture p = decodePicture(bytes, NetLimits::kMaxPictureSide, name);
    EXPECT_FALSE(p.texture);
    EXPECT_FALSE(p.timedOut) << "the decoder has to find the fault itself, not run into its budget";
    EXPECT_TRUE(p.error.starts_with("Cannot decode picture: ")) << p.error;
  }
  // Refused from its chunk header, before the library would buffer what it claims.
  EXPECT_EQ(decodePicture(hostileFixture("picture-png-text-chunk-claims-1.8gb-125b.png"), NetLimits::kMaxPictureSide, "t").error,
            "Cannot decode picture: a tEXt chunk is longer than the file");
}

TEST(PictureLimitsTest, PixelMemoryAndTimeAreRefusedBeforeOrWhileDecoding) {
  const std::string big = png(64, 64);
  struct Case {
    const char* what;
    PictureLimits limits;
    const char* error;
    bool timedOut;
  };
  PictureLimits memory, time, cancelled;
  // 64 x 64 pixels at four bytes need 16384 bytes, so this limit of 16383, the number in the
  // expected message, is one byte short.
  memory.maxPixelBytes = 64 * 64 * 4 - 1;
  time.seconds = 0;
  const Case cases[] = {
      {"pixel memory", memory, "Picture of 64 x 64 pixels needs more than 16383 bytes", false},
      {"time budget", time, "Picture took too long to decode", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both formats run under the same limits and must give the same message. The JPEG is stored
    // with three channels but is charged four bytes a pixel, as it becomes RGBA.
    for (const std::string& bytes : {big, jpeg(64, 64, 9, 9, 9)}) {
      DecodedPicture p = decodePicture(bytes, c.limits, "test");
      EXPECT_FALSE(p.texture);
      EXPECT_EQ(p.error, c.error);
      EXPECT_EQ(p.timedOut, c.timedOut);
    }
  }
  // Set before the call, and `cancelled` keeps the default limits, so only the flag can stop this
  // decode. The result reports it through timedOut, with no separate state for cancelling.
  std::atomic<bool> cancel{true};
  DecodedPicture p = decodePicture(big, cancelled, "test", &cancel);
  EXPECT_TRUE(p.timedOut) << "a cancelled decode gives up like one out of time";
}

// One-bit pixels are read from the high bit down, and the bits left over in the byte are padding.
// The first row, 0b01000000, gives indices 0, 1, 0; the second, 0b10100000, gives 1, 0, 1, hence
// blue, red, blue. A transparent pixel keeps its colour and gets alpha 0. In the 16-bit picture
// each sample takes two bytes, so 0xff, 0xff is one white pixel that becomes 255.
TEST(PictureLayouts, PalettesTransparencyInterlacingAndSixteenBitsAllBecomeRgba) {
  // 1-bit palette, interlaced, index 1 transparent: red, blue(transparent), red on one row of 3.
  const std::string palette = libpngPicture(3, 2, 1, PNG_COLOR_TYPE_PALETTE, true, {{255, 0, 0}, {0, 0, 255}}, {255, 0},
                                            {{0b01000000}, {0b10100000}});
  // 16-bit grey, one row: black, white.
  const std::string grey16 = libpngPicture(2, 1, 16, PNG_COLOR_TYPE_GRAY, false, {}, {}, {{0, 0, 0xff, 0xff}});
  struct Case {
    const char* what;
    std::string bytes;
    int w, h;
    std::vector<std::vector<int>> pixels;  // row by row
  };
  const Case cases[] = {
      {"palette", palette, 3, 2,
       {{255, 0, 0, 255}, {0, 0, 255, 0}, {255, 0, 0, 255}, {0, 0, 255, 0}, {255, 0, 0, 255}, {0, 0, 255, 0}}},
      {"grey 16", grey16, 2, 1, {{0, 0, 0, 255}, {255, 255, 255, 255}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DecodedPicture p = decodePicture(c.bytes, NetLimits::kMaxPictureSide, "test");
    ASSERT_TRUE(p.texture) << p.error;
    // The size checks are ASSERTs because the loop below indexes the pixels by the expected count,
    // which is valid only if the sizes agree.
    ASSERT_EQ(p.texture->width, c.w);
    ASSERT_EQ(p.texture->height, c.h);
    for (size_t i = 0; i < c.pixels.size(); ++i) {
      const uint8_t* px = &p.texture->pixels[i * 4];
      EXPECT_EQ((std::vector<int>{px[0], px[1], px[2], px[3]}), c.pixels[i]) << "pixel " << i;
    }
  }
}

TEST(PictureHeader, SizeIsReadFromPngAndJpegHeadersAndCutHeadersGiveNothing) {
  // Width and height differ in both pictures, so a reader that swapped them would be noticed. JPEG
  // stores the height first, PNG the width.
  std::string p = png(7, 5), j = jpeg(9, 4, 0, 0, 0);
  auto ps = readPictureSize(p), js = readPictureSize(j);
  ASSERT_TRUE(ps && js);
  EXPECT_EQ(ps->width, 7);
  EXPECT_EQ(ps->height, 5);
  EXPECT_EQ(js->width, 9);
  EXPECT_EQ(js->height, 4);
  // Twenty bytes end right after the PNG's width, so the height is missing. Ten bytes of the JPEG
  // end before its frame header. Both must give an empty result and not a partial size.
  EXPECT_FALSE(readPictureSize(p.substr(0, 20)));
  EXPECT_FALSE(readPictureSize(j.substr(0, 10)));
  // A signature that is neither PNG nor JPEG gives no size either.
  EXPECT_FALSE(readPictureSize("GIF89a......"));
}

}  // namespace
