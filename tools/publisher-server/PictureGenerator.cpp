// publisher-pictures: draws the sample tree's cross-promotion pictures at build
// time, so no binary file lives in the repository. For every game of the list it
// writes CrossPromotion/Icons/<package>.png, Interstitials/<package>.jpg and
// Banner/<package>.jpg under the output folder: a flat colour per game, a simple
// shape and the game's initial or title, so each picture is easy to tell apart
// on screen and in screenshots.
//
// Games file: a JSON array of {"package": text, "title": text, "colour": [r, g, b]}.
#include <nlohmann/json.hpp>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#include <stb_easy_font.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Rgb {
  int r = 0, g = 0, b = 0;
};

Rgb mix(Rgb a, Rgb b, float t) {
  return {int(float(a.r) + float(b.r - a.r) * t), int(float(a.g) + float(b.g - a.g) * t),
          int(float(a.b) + float(b.b - a.b) * t)};
}

class Canvas {
 public:
  Canvas(int w, int h, Rgb fill) : w_(w), h_(h), px_(size_t(w) * size_t(h) * 3) { rect(0, 0, w, h, fill); }

  void rect(int x0, int y0, int x1, int y1, Rgb c) {
    x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, w_), y1 = std::min(y1, h_);
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) put(x, y, c);
  }

  void disc(int cx, int cy, int radius, Rgb c) {
    for (int y = cy - radius; y <= cy + radius; ++y)
      for (int x = cx - radius; x <= cx + radius; ++x)
        if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius && x >= 0 && y >= 0 && x < w_ && y < h_)
          put(x, y, c);
  }

  /// Text centred on (cx, cy), `scale` pixels per font unit (the font is about 7 units tall).
  void text(const std::string& s, int cx, int cy, int scale, Rgb c) {
    std::vector<char> quads(s.size() * 270 + 1024);
    std::string mutableText = s;
    int n = stb_easy_font_print(0, 0, mutableText.data(), nullptr, quads.data(), int(quads.size()));
    const int width = stb_easy_font_width(mutableText.data()) * scale;
    const int left = cx - width / 2, top = cy - 7 * scale / 2;
    const float* v = reinterpret_cast<const float*>(quads.data());
    for (int q = 0; q < n; ++q) {
      // Four vertices of 16 bytes (x, y, z, colour); the quads are axis-aligned.
      const float* quad = v + q * 16;
      float minX = quad[0], maxX = quad[0], minY = quad[1], maxY = quad[1];
      for (int k = 1; k < 4; ++k) {
        minX = std::min(minX, quad[k * 4]), maxX = std::max(maxX, quad[k * 4]);
        minY = std::min(minY, quad[k * 4 + 1]), maxY = std::max(maxY, quad[k * 4 + 1]);
      }
      rect(left + int(minX * float(scale)), top + int(minY * float(scale)), left + int(maxX * float(scale)),
           top + int(maxY * float(scale)), c);
    }
  }

  bool writePng(const fs::path& p) const { return stbi_write_png(p.c_str(), w_, h_, 3, px_.data(), w_ * 3) != 0; }
  bool writeJpg(const fs::path& p) const { return stbi_write_jpg(p.c_str(), w_, h_, 3, px_.data(), 90) != 0; }

 private:
  void put(int x, int y, Rgb c) {
    uint8_t* p = &px_[(size_t(y) * size_t(w_) + size_t(x)) * 3];
    p[0] = uint8_t(std::clamp(c.r, 0, 255)), p[1] = uint8_t(std::clamp(c.g, 0, 255)),
    p[2] = uint8_t(std::clamp(c.b, 0, 255));
  }
  int w_, h_;
  std::vector<uint8_t> px_;
};

std::string upper(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

const Rgb kWhite{255, 255, 255};
const Rgb kInk{30, 30, 40};

bool drawGame(const fs::path& out, const std::string& package, const std::string& title, Rgb colour) {
  const Rgb light = mix(colour, kWhite, 0.55f), dark = mix(colour, kInk, 0.5f);
  const std::string initial = title.empty() ? "?" : upper(title.substr(0, 1));

  Canvas icon(128, 128, colour);  // icons: a light disc with the initial
  icon.disc(64, 64, 50, light);
  icon.text(initial, 65, 66, 9, dark);

  Canvas inter(800, 480, colour);  // interstitials: title, shape, install bar
  inter.rect(0, 0, 800, 90, dark);
  inter.text(upper(title), 400, 47, 6, kWhite);
  inter.disc(400, 250, 110, light);
  inter.text(initial, 402, 253, 18, dark);
  inter.rect(250, 390, 550, 450, kWhite);
  inter.text("INSTALL", 400, 422, 5, dark);

  Canvas banner(640, 100, colour);  // banners: initial badge and title
  banner.disc(50, 50, 38, light);
  banner.text(initial, 51, 52, 6, dark);
  banner.text(upper(title), 360, 52, 5, kWhite);

  const fs::path base = out / "CrossPromotion";
  return icon.writePng(base / "Icons" / (package + ".png")) &&
         inter.writeJpg(base / "Interstitials" / (package + ".jpg")) &&
         banner.writeJpg(base / "Banner" / (package + ".jpg"));
}

}  // namespace

int main(int argc, char** argv) {
  std::string gamesFile, outDir;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i];
    if (a == "--games") gamesFile = argv[i + 1];
    else if (a == "--out") outDir = argv[i + 1];
  }
  if (gamesFile.empty() || outDir.empty()) {
    std::fprintf(stderr, "usage: publisher-pictures --games FILE.json --out DIR\n");
    return 2;
  }
  std::ifstream in(gamesFile);
  nlohmann::json games = nlohmann::json::parse(in, nullptr, false);
  if (!games.is_array()) {
    std::fprintf(stderr, "publisher-pictures: %s is not a JSON array of games\n", gamesFile.c_str());
    return 1;
  }
  const fs::path out(outDir);
  std::error_code ec;
  for (const char* sub : {"Icons", "Interstitials", "Banner"}) fs::create_directories(out / "CrossPromotion" / sub, ec);
  int written = 0;
  for (const auto& g : games) {
    std::string package = g.value("package", ""), title = g.value("title", "");
    auto c = g.value("colour", std::vector<int>{128, 128, 128});
    // Package names become file names: letters, digits and dots only, never a path.
    bool plain = !package.empty() && package.find("..") == std::string::npos &&
                 std::all_of(package.begin(), package.end(),
                             [](unsigned char ch) { return std::isalnum(ch) || ch == '.' || ch == '_'; });
    if (!plain || c.size() != 3) {
      std::fprintf(stderr, "publisher-pictures: skipping entry with package '%s'\n", package.c_str());
      continue;
    }
    if (!drawGame(out, package, title, {c[0], c[1], c[2]})) {
      std::fprintf(stderr, "publisher-pictures: cannot write pictures of %s under %s\n", package.c_str(),
                   outDir.c_str());
      return 1;
    }
    ++written;
  }
  std::printf("publisher-pictures: %d games drawn under %s\n", written, outDir.c_str());
  return 0;
}
