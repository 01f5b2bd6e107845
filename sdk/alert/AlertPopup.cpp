#include "sdk/alert/AlertPopup.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/ui/UiBuilder.h"

namespace sdk {

namespace {

// Sizes on the 1280 x 720 reference canvas. The panel is a strip along the top edge, between
// the corners where the level's clock and its info and pause buttons sit and above the centre
// where the menus, the carousel and every dialog keep their buttons: nothing the player needs
// is under it, so the game stays fully playable while it is up (an offline player may leave
// it there). Title and message on the left, the button on the right.
constexpr eng::Vec2 kPanelSize{620, 104};
constexpr float kPanelTop = 58;  // below the top banner's slot
constexpr float kPanelCornerRadius = 18;
constexpr float kPadding = 22;
constexpr eng::Vec2 kButtonSize{120, 52};
constexpr float kTextWidth = kPanelSize.x - kButtonSize.x - 3 * kPadding;

uint64_t nextSerial = 1;

std::vector<AlertPopup*> openAlerts(eng::Engine& engine) {
  std::vector<AlertPopup*> open = engine.findObjectsOfType<AlertPopup>();
  std::erase_if(open, [](AlertPopup* a) { return a->dismissed(); });
  return open;
}

}  // namespace

eng::Ref<AlertPopup> AlertPopup::Show(eng::Engine& engine, std::string title, std::string message,
                                      std::string buttonLabel, std::function<void(int)> onCompleteFn) {
  namespace ui = eng::ui;
  using eng::Color;
  const int stacked = int(openAlerts(engine).size());

  eng::Object& root = ui::canvas(engine, "AlertPopup", kSortOrder + stacked);
  // Alerts shown while one is up sit just below it, so none hides another.
  const float top = kPanelTop + float(stacked) * (kPanelSize.y + 8);
  eng::UiImage& panel = ui::image(root, "Panel", ui::Layout::at({0.5f, 1}, kPanelSize, {0, -top}, {0.5f, 1}),
                                  Color::rgb(250, 250, 252));
  panel.cornerRadius = kPanelCornerRadius;
  eng::Object& p = panel.object();
  const float textX = kPadding + kTextWidth / 2 - kPanelSize.x / 2;
  ui::text(p, "Title", ui::Layout::at({0.5f, 1}, {kTextWidth, 40}, {textX, -14}, {0.5f, 1}), title, 26,
           Color::rgb(30, 30, 36), eng::TextAlign::MiddleLeft);
  ui::text(p, "Message", ui::Layout::at({0.5f, 0}, {kTextWidth, 36}, {textX, 16}, {0.5f, 0}), message, 19,
           Color::rgb(70, 70, 80), eng::TextAlign::MiddleLeft);
  eng::UiButton& button = ui::button(p, "AlertButton", ui::Layout::at({1, 0.5f}, kButtonSize, {-kPadding, 0}, {1, 0.5f}),
                                     Color::rgb(38, 132, 255), std::move(buttonLabel), 26);

  AlertPopup& popup = root.addComponent<AlertPopup>();
  popup.title_ = std::move(title);
  popup.message_ = std::move(message);
  popup.serial_ = nextSerial++;
  if (onCompleteFn) popup.onComplete.add({&popup, {}}, std::move(onCompleteFn));
  button.onClick.add({&popup, {}}, [&popup] { popup.dismiss(kButtonIndex); });

  engine.trace().emit("alert", {{"title", popup.title_}, {"message", popup.message_}});
  return eng::Ref<AlertPopup>(&popup);
}

AlertPopup* AlertPopup::top(eng::Engine& engine) {
  std::vector<AlertPopup*> open = openAlerts(engine);
  auto newest = std::max_element(open.begin(), open.end(),
                                 [](const AlertPopup* a, const AlertPopup* b) { return a->serial_ < b->serial_; });
  return newest == open.end() ? nullptr : *newest;
}

bool AlertPopup::dismiss(int buttonIndex) {
  if (dismissed_) return false;
  dismissed_ = true;
  // Hidden at once so a second tap in the same frame finds nothing; removed at the frame's end.
  object().setActive(false);
  engine().destroy(object());
  onComplete.raise(buttonIndex);
  return true;
}

bool dismissTopAlert(eng::Engine& engine) {
  AlertPopup* a = AlertPopup::top(engine);
  return a && a->dismiss(AlertPopup::kButtonIndex);
}

}  // namespace sdk
