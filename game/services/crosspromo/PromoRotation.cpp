/*
 * Shows one game of a list and steps the caller's index, wrapping it to 0 past the end.
 */
#include "game/services/crosspromo/PromoRotation.h"

const AppDetails& showPromoEntry(const std::vector<AppDetails>& list, int& index, eng::UiImage* image,
                                 std::string& url, std::string& package) {
  if (index < 0 || size_t(index) >= list.size()) index = 0;
  const AppDetails& app = list[size_t(index)];
  if (image) image->sprite = app.icon;
  url = app.url;
  package = app.packageName;
  return app;
}

void advancePromoIndex(int& index, size_t count) {
  // Of 3 games, index 2 becomes 3, then 0; a count of 0 also gives 0.
  if (size_t(++index) >= count) index = 0;
}
