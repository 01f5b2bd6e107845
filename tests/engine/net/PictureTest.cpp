#include <gtest/gtest.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "engine/net/PictureDecoder.h"
#include "tests/engine/net/NetFixture.h"

using namespace eng;
using namespace nettest;

namespace {

void appendTo(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), size_t(size));
}

/// A w x h picture: red at the top-left pixel, blue at the bottom-right, grey elsewhere.
std::vector<uint8_t> markedPixels(int w, int h) {
  std::vector<uint8_t> px(size_t(w) * size_t(h) * 4, 128);
  auto set = [&](int x, int y, uint8_t r, uint8_t g, uint8_t b) {
    uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
    p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
  };
  for (int i = 0; i < w * h; ++i) px[size_t(i) * 4 + 3] = 255;
  set(0, 0, 255, 0, 0);
  set(w - 1, h - 1, 0, 0, 255);
  return px;
}

std::string png(int w, int h) {
  std::string out;
  auto px = markedPixels(w, h);
  stbi_write_png_to_func(appendTo, &out, w, h, 4, px.data(), w * 4);
  return out;
}

std::string jpeg(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  std::string out;
  std::vector<uint8_t> px;
  for (int i = 0; i < w * h; ++i) px.insert(px.end(), {r, g, b});
  stbi_write_jpg_to_func(appendTo, &out, w, h, 3, px.data(), 95);
  return out;
}

/// Rewrites the size a PNG's header declares, leaving the pixel data as it was.
std::string withDeclaredPngSize(std::string p, uint32_t w, uint32_t h) {
  for (int i = 0; i < 4; ++i) {
    p[size_t(16 + i)] = char(w >> (24 - 8 * i));
    p[size_t(20 + i)] = char(h >> (24 - 8 * i));
  }
  return p;
}

/// Rewrites the size a JPEG's frame header declares.
std::string withDeclaredJpegSize(std::string j, uint16_t w, uint16_t h) {
  for (size_t i = 2; i + 9 < j.size(); ++i)
    if (uint8_t(j[i]) == 0xFF && (uint8_t(j[i + 1]) == 0xC0 || uint8_t(j[i + 1]) == 0xC2)) {
      j[i + 5] = char(h >> 8), j[i + 6] = char(h), j[i + 7] = char(w >> 8), j[i + 8] = char(w);
      return j;
    }
  ADD_FAILURE() << "no frame header";
  return j;
}

class PictureTest : public NetFixture {
 protected:
  std::map<std::string, std::string> files;
  void SetUp() override {
    NetFixture::SetUp();
    std::string good = png(3, 2);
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
      res.set_content(it->second, "application/octet-stream");
    });
    server.start();
  }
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
  const uint8_t* p = &req->texture()->pixels[(4 * 16 + 8) * 4];
  EXPECT_NEAR(p[0], 0, 8);
  EXPECT_NEAR(p[1], 200, 8);
  EXPECT_NEAR(p[2], 0, 8);
  EXPECT_EQ(p[3], 255);
}

TEST_F(PictureTest, UnusablePicturesAreDataErrorsAndOversizedOnesAreRefusedBeforeDecoding) {
  struct Case {
    const char* path;
    const char* errorStart;
  };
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
    EXPECT_EQ(req->responseCode(), 200);
    EXPECT_FALSE(req->texture());
    EXPECT_TRUE(req->error().starts_with(c.errorStart)) << req->error();
    EXPECT_EQ(req->text(), files[c.path]) << "the body stays readable";
  }
  auto edge = fetchPicture(server.url("/wide-4096.png"));
  EXPECT_EQ(edge->result(), WebResult::Success) << edge->error();
}

TEST_F(PictureTest, MissingPictureIsAnHttpErrorWithoutTexture) {
  auto req = fetchPicture(server.url("/nothing.png"));
  EXPECT_EQ(req->result(), WebResult::ProtocolError);
  EXPECT_EQ(req->responseCode(), 404);
  EXPECT_FALSE(req->texture());
}

TEST(PictureHeader, SizeIsReadFromPngAndJpegHeadersAndCutHeadersGiveNothing) {
  std::string p = png(7, 5), j = jpeg(9, 4, 0, 0, 0);
  auto ps = readPictureSize(p), js = readPictureSize(j);
  ASSERT_TRUE(ps && js);
  EXPECT_EQ(ps->width, 7);
  EXPECT_EQ(ps->height, 5);
  EXPECT_EQ(js->width, 9);
  EXPECT_EQ(js->height, 4);
  EXPECT_FALSE(readPictureSize(p.substr(0, 20)));
  EXPECT_FALSE(readPictureSize(j.substr(0, 10)));
  EXPECT_FALSE(readPictureSize("GIF89a......"));
}

}  // namespace
