// publisher-pictures: draws the sample tree's cross-promotion pictures at build
// time, so no binary file lives in the repository. For every game of the list it
// writes CrossPromotion/Icons/<package>.png, Interstitials/<package>.jpg and
// Banner/<package>.jpg under the output folder: the game's vehicle (or school) on its
// road, field or lawn under a sky in the game's colour, with its title and tagline, in
// the look of the store art the publisher's games would carry.
//
// Games file: a JSON array of {"package": text, "title": text, "colour": [r, g, b],
// "art": "school" | "bus" | "ambulance" | "tractor" | "police", "tagline": text}; an
// unknown or missing "art" draws the title's initial on a disc.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/art/Canvas.h"
#include "game/art/StoreArt.h"

namespace {

namespace fs = std::filesystem;
using game::art::Canvas;
using game::art::Rgba;

struct Game {
  std::string package, title, tagline, art;
  Rgba colour;
};

struct Fonts {
  const game::art::Font& title;
  const game::art::Font& body;
};

std::string upper(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The game's picture in the unit square of the canvas's frame.
void drawSubject(Canvas& c, const Game& g, const Fonts& fonts) {
  if (game::art::drawSubject(c, g.art, g.colour)) return;
  c.fill(game::art::circle(0.5f, 0.55f, 0.3f), game::art::shade(g.colour, 0.55f));
  const std::string initial = g.title.empty() ? "?" : upper(g.title.substr(0, 1));
  c.text(fonts.title, initial, 0.5f, 0.55f, 0.5f, game::art::shade(g.colour, -0.5f));
}

// Title text with a soft dark copy under it, so it reads over any sky.
void title(Canvas& c, const game::art::Font& font, const std::string& s, float x, float y, float size, bool centred) {
  c.text(font, s, x + size * 0.04f, y + size * 0.06f, size, game::art::hex(0x000000, 0.3f), centred);
  c.text(font, s, x, y, size, game::art::hex(0xFFFFFF), centred);
}

bool drawGame(const fs::path& out, const Game& g, const Fonts& fonts) {
  const game::art::Ground ground = game::art::groundOf(g.art);
  const Rgba buttonInk = game::art::shade(g.colour, -0.35f);

  // Icons: the subject filling a rounded square, as a store shows it.
  Canvas icon(128, 128);
  if (!game::art::drawStoreIcon(icon, g.art, g.colour)) {
    game::art::drawBackdrop(icon, g.colour, ground, 0.72f * 128);
    icon.setFrame(0, 4, 128);
    drawSubject(icon, g, fonts);
    icon.resetFrame();
    icon.mask(game::art::roundedBox(64, 64, 60, 60, 26));
  }

  // Interstitials: the title over the sky, the subject standing on the ground.
  Canvas inter(800, 480, game::art::hex(0xFFFFFF));
  game::art::drawBackdrop(inter, g.colour, ground, 380);
  title(inter, fonts.title, g.title, 400, 70, 78, true);
  if (!g.tagline.empty()) inter.text(fonts.body, g.tagline, 400, 138, 30, game::art::hex(0xFFFFFF, 0.95f));
  // The subject's feet (wheels, the school's door step) on the ground line.
  const float size = g.art == "school" ? 360 : 420, feet = g.art == "school" ? 0.78f : 0.815f;
  inter.setFrame(400 - size / 2, 405 - feet * size, size);
  drawSubject(inter, g, fonts);
  inter.resetFrame();

  // Banners: the subject at the left, title and tagline, and a play button.
  Canvas banner(640, 100, game::art::hex(0xFFFFFF));
  game::art::drawBackdrop(banner, g.colour, ground, 80);
  banner.setFrame(6, -4, 104);
  drawSubject(banner, g, fonts);
  banner.resetFrame();
  title(banner, fonts.title, g.title, 122, 38, 36, false);
  if (!g.tagline.empty()) banner.text(fonts.body, g.tagline, 124, 72, 19, game::art::hex(0xFFFFFF, 0.95f), false);
  const game::art::Shape button = game::art::roundedBox(568, 50, 58, 22, 22);
  banner.shadow(button, 0, 3, 6, game::art::hex(0x000000, 0.3f));
  banner.fill(button, game::art::hex(0xFFFFFF));
  banner.text(fonts.body, "PLAY", 568, 50, 24, buttonInk);

  const fs::path base = out / "CrossPromotion";
  return icon.writePng((base / "Icons" / (g.package + ".png")).string()) &&
         inter.writeJpg((base / "Interstitials" / (g.package + ".jpg")).string()) &&
         banner.writeJpg((base / "Banner" / (g.package + ".jpg")).string());
}

}  // namespace

int main(int argc, char** argv) {
  std::string gamesFile, outDir, titleFont, bodyFont;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i];
    if (a == "--games") gamesFile = argv[i + 1];
    else if (a == "--out") outDir = argv[i + 1];
    else if (a == "--title-font") titleFont = argv[i + 1];
    else if (a == "--body-font") bodyFont = argv[i + 1];
  }
  if (gamesFile.empty() || outDir.empty() || titleFont.empty() || bodyFont.empty()) {
    std::fprintf(stderr, "usage: publisher-pictures --games FILE.json --out DIR --title-font TTF --body-font TTF\n");
    return 2;
  }
  const game::art::Font titleFace(titleFont), bodyFace(bodyFont);
  for (const game::art::Font* f : {&titleFace, &bodyFace})
    if (!f->ok()) {
      std::fprintf(stderr, "publisher-pictures: cannot read the font %s (./setup installs it)\n", f->path().c_str());
      return 1;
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
  for (const auto& entry : games) {
    if (!entry.is_object()) {
      std::fprintf(stderr, "publisher-pictures: skipping an entry that is not an object\n");
      continue;
    }
    Game g;
    g.package = entry.value("package", "");
    g.title = entry.value("title", "");
    g.tagline = entry.value("tagline", "");
    g.art = entry.value("art", "");
    auto c = entry.value("colour", std::vector<int>{128, 128, 128});
    // Package names become file names: letters, digits and dots only, never a path.
    bool plain = !g.package.empty() && g.package.find("..") == std::string::npos &&
                 std::all_of(g.package.begin(), g.package.end(),
                             [](unsigned char ch) { return std::isalnum(ch) || ch == '.' || ch == '_'; });
    if (!plain || c.size() != 3) {
      std::fprintf(stderr, "publisher-pictures: skipping entry with package '%s'\n", g.package.c_str());
      continue;
    }
    g.colour = {float(std::clamp(c[0], 0, 255)) / 255.f, float(std::clamp(c[1], 0, 255)) / 255.f,
                float(std::clamp(c[2], 0, 255)) / 255.f, 1};
    if (!drawGame(out, g, {titleFace, bodyFace})) {
      std::fprintf(stderr, "publisher-pictures: cannot write pictures of %s under %s\n", g.package.c_str(),
                   outDir.c_str());
      return 1;
    }
    ++written;
  }
  std::printf("publisher-pictures: %d games drawn under %s\n", written, outDir.c_str());
  return 0;
}
