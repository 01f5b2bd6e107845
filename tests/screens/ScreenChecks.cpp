#include "tests/screens/ScreenChecks.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace screens {

namespace {

/// A flat rounded button: its rectangle and fill colour as the scene builder lays them out.
struct Button {
  const char* name;
  PixelRect rect;
  Rgb fill;
};

// Scene builders' colours.
constexpr Rgb kMenuGreen{67, 170, 92}, kMenuBlue{58, 120, 220}, kMenuOrange{238, 132, 36}, kMenuRed{214, 66, 62},
    kMenuGrey{92, 102, 128}, kMenuCard{26, 36, 68}, kGold{255, 214, 90};
constexpr Rgb kDialogPanel{27, 36, 60}, kDialogGreen{67, 176, 92}, kDialogTitle{255, 206, 70};

/// A reference-canvas box of `w` x `h` centred `dx`, `dy` from the middle (y up), in screenshot pixels.
constexpr PixelRect centred(int w, int h, int dx = 0, int dy = 0) {
  return {kShotWidth / 2 + dx - w / 2, kShotHeight / 2 - dy - h / 2, w, h};
}

/// Where a button's label can be: inside the rounded corners, clear of the top and bottom edges.
PixelRect labelArea(PixelRect r) {
  const int inset = r.h * 3 / 10;
  return {r.x + inset, r.y + r.h * 15 / 100, r.w - 2 * inset, r.h * 7 / 10};
}

bool light(Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; }

void expectDetailed(const Picture& p) {
  // A blank frame has one colour, a frame of flat clears a handful; gradients, shading and
  // anti-aliased text give hundreds.
  EXPECT_GT(p.distinctColours(), 200u) << "too few colours for a drawn screen";
}

void expectButton(const Picture& p, const Button& b) {
  const PixelRect area = labelArea(b.rect);
  // A raised face runs from a little lighter at the top to a little darker at the bottom.
  const double own = p.share(area, [&](Rgb c) { return near(c, b.fill, 30); });
  EXPECT_GT(own, 0.5) << b.name << " at " << b.rect << " is not drawn in " << b.fill << "; its mean colour is "
                      << p.mean(area);
  const double ink = p.share(area, [&](Rgb c) { return contrasts(c, b.fill); });
  EXPECT_GT(ink, 0.015) << b.name << " at " << b.rect << " shows no label";
  EXPECT_LT(ink, 0.45) << b.name << " at " << b.rect << " is mostly covered by something else";
}

/// Text of colour `ink` (within 40 per channel) makes up at least `least` of `r`.
void expectText(const Picture& p, const char* what, PixelRect r, Rgb ink, double least) {
  const double share = p.share(r, [&](Rgb c) { return near(c, ink, 40); });
  EXPECT_GT(share, least) << what << " is missing from " << r << " (text-coloured share " << share << ")";
}

}  // namespace

void expectSplash(const Picture& p) {
  expectDetailed(p);
  expectText(p, "the title \"School Missions\"", centred(720, 260, 0, 60), kGold, 0.03);
  const PixelRect badge{480, 578, 320, 64};
  const double ink = p.share(badge, light);
  EXPECT_GT(ink, 0.03) << "the loading badge's \"Loading...\" is missing from " << badge;
}

void expectMainMenu(const Picture& p) {
  expectDetailed(p);
  expectText(p, "the title \"School Missions\"", {220, 70, 840, 110}, kGold, 0.05);
  const Button buttons[] = {
      {"PlayBtn", centred(380, 116, 0, 22), kMenuGreen},
      {"SettingsBtn", centred(250, 84, -280, -106), kMenuBlue},
      {"RateBtn", centred(250, 84, 0, -106), kMenuOrange},
      {"MoreGamesBtn", centred(250, 84, 280, -106), kMenuBlue},
      {"PrivacyBtn", centred(250, 72, -140, -212), kMenuGrey},
      {"ExitBtn", centred(250, 72, 140, -212), kMenuRed},
  };
  for (const Button& b : buttons) expectButton(p, b);
}

void expectLevelCarousel(const Picture& p) {
  expectDetailed(p);
  expectText(p, "the title \"Select Level\"", {250, 60, 780, 70}, kGold, 0.015);

  // Level 1's card in the middle: a pale face, a picture of the level, its name in dark ink.
  constexpr Rgb kCardFace{250, 246, 236};
  const PixelRect face{480, 388, 320, 20};
  EXPECT_GT(p.share(face, [&](Rgb c) { return near(c, kCardFace, 14); }), 0.9)
      << "Level1's card face is not drawn (or is covered by its lock) at " << face << "; mean " << p.mean(face);
  const PixelRect picture{480, 195, 320, 165};
  const Rgb mean = p.mean(picture);
  EXPECT_LT(p.share(picture, [&](Rgb c) { return near(c, mean, 12); }), 0.9)
      << "Level1's picture at " << picture << " is one flat colour " << mean;
  const PixelRect name{480, 452, 320, 34};
  EXPECT_GT(p.share(name, [](Rgb c) { return c.r < 90 && c.g < 90 && c.b < 120; }), 0.04)
      << "Level1 shows no name in " << name;

  // The first level has nothing to its left: neither a neighbour's card nor the left arrow.
  const PixelRect left{150, 250, 260, 230};
  const double card = p.share(left, [](Rgb c) { return near(c, kMenuCard, 16); });
  EXPECT_GT(card, 0.9) << "the carousel's left side is not plain " << kMenuCard << " at " << left << " (share " << card
                       << ", mean " << p.mean(left) << ")";
  expectButton(p, {"RightArrow", centred(96, 96, 474, -8), kMenuBlue});
  expectButton(p, {"LevelSelectionBack", centred(200, 64, 0, -284), kMenuGrey});
}

void expectObjectiveDialog(const Picture& p) {
  expectDetailed(p);
  // The panel's bands left and right of the OK button, under the text.
  for (PixelRect band : {PixelRect{230, 400, 270, 50}, PixelRect{780, 400, 270, 50}}) {
    const double panel = p.share(band, [](Rgb c) { return near(c, kDialogPanel, 8); });
    EXPECT_GT(panel, 0.97) << "the objective panel is not " << kDialogPanel << " at " << band << " (share "
                           << panel << ", mean " << p.mean(band) << ")";
  }
  expectText(p, "the title \"OBJECTIVE\"", {240, 176, 800, 64}, kDialogTitle, 0.04);
  const PixelRect text{260, 280, 760, 190};
  EXPECT_GT(p.share(text, light), 0.01) << "the objective's text is missing from " << text;
  expectButton(p, {"ObjectiveOkBtn", {530, 460, 220, 76}, kDialogGreen});
  // The shade over the campus: the grass below the panel is dimmed well below its daylight green.
  const PixelRect below{0, 600, kShotWidth, 120};
  const Rgb dimmed = p.mean(below);
  EXPECT_LT(std::max({dimmed.r, dimmed.g, dimmed.b}), 110) << "the campus around the dialog is not dimmed: mean "
                                                           << dimmed << " at " << below;
}

void expectPlay(const Picture& p) {
  expectDetailed(p);
  // The upper rows, clear of the top bar and the round buttons: the view looks ahead, so they
  // show sky or, where the school's two-storey front rises over the plaza, its lit plaster and
  // windows; never the ground's shadowed paving nor a dark, dimmed view.
  const PixelRect skyBands[] = {{0, 60, 540, 90}, {740, 110, 540, 40}};
  const auto skyOrLitFront = [](Rgb c) { return skyLike(c) || std::min({c.r, c.g, c.b}) > 150; };
  double sky = 0, blue = 0, area = 0;
  for (PixelRect band : skyBands) {
    sky += p.share(band, skyOrLitFront) * band.w * band.h;
    blue += p.share(band, skyLike) * band.w * band.h;
    area += double(band.w) * band.h;
  }
  // Paving is as light as plaster; only sky or window glass is blue.
  EXPECT_GT(blue / area, 0.15) << "no sky or windows in the upper rows (share " << blue / area << ")";
  EXPECT_GT(sky / area, 0.75) << "the upper rows are neither sky nor the school's front (share " << sky / area << ", means "
                              << p.mean(skyBands[0]) << " and " << p.mean(skyBands[1]) << ")";
  // The bottom rows, right of the joystick: grass or paving, never the sky's blue.
  const PixelRect ground{320, 640, 960, 76};
  const double grass = p.share(ground, groundLike);
  EXPECT_GT(grass, 0.9) << "the lower rows at " << ground << " are not ground (share " << grass << ", mean "
                        << p.mean(ground) << ")";
  // The in-play display's round buttons at the top right.
  const PixelRect pause{1170, 18, 88, 88}, info{1066, 18, 88, 88};
  EXPECT_GT(p.share(labelArea(pause), light), 0.04) << "PauseBtn shows no \"II\" at " << pause;
  EXPECT_GT(p.share(labelArea(info), [](Rgb c) { return near(c, kDialogTitle, 40); }), 0.02)
      << "InfoBtn shows no \"i\" at " << info;
}

}  // namespace screens
