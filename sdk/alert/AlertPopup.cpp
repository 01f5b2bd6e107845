#include "sdk/alert/AlertPopup.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/ui/UiBuilder.h"

namespace sdk {

namespace {

// Sizes on the 1280 x 720 reference canvas. The panel is compact and sits above
// the centre, so the button rows along the lower edge of the game's own dialogs
// stay reachable while an alert is up.
constexpr eng::Vec2 kPanelSize{580, 230};
constexpr eng::Vec2 kPanelOffset{0, 90};
constexpr float kPanelCornerRadius = 22;
constexpr eng::Vec2 kButtonSize{190, 58};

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
  // The shade only darkens; it takes no hits, so the game behind stays playable.
  ui::image(root, "Shade", ui::Layout::fill(), Color::rgb(0, 0, 0, 90)).raycastTarget = false;
  eng::UiImage& panel = ui::image(root, "Panel", ui::Layout::centered(kPanelSize, kPanelOffset), Color::rgb(250, 250, 252));
  panel.cornerRadius = kPanelCornerRadius;
  eng::Object& p = panel.object();
  ui::text(p, "Title", ui::Layout::at({0.5f, 1}, {kPanelSize.x - 60, 50}, {0, -20}, {0.5f, 1}), title, 32,
           Color::rgb(30, 30, 36));
  ui::text(p, "Message", ui::Layout::at({0.5f, 0.5f}, {kPanelSize.x - 60, 70}, {0, 10}), message, 24,
           Color::rgb(70, 70, 80));
  eng::UiButton& button = ui::button(p, "AlertButton", ui::Layout::at({0.5f, 0}, kButtonSize, {0, 22}, {0.5f, 0}),
                                     Color::rgb(38, 132, 255), std::move(buttonLabel), 28);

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
