#pragma once
// One promoted game of the publisher: its store page, a downloaded picture and its package name.
#include <string>
#include <utility>

#include "engine/core/Texture.h"

struct AppDetails {
  AppDetails(std::string url_, eng::TexturePtr icon_, std::string packageName_)
      : url(std::move(url_)), icon(std::move(icon_)), packageName(std::move(packageName_)) {}

  /// Store page of the game: the store page prefix followed by `packageName`.
  std::string url;
  /// The picture for the display that received the list (icon, interstitial or banner); never null.
  eng::TexturePtr icon;
  /// The game's package name, already checked to be a well-formed store package name.
  std::string packageName;
};
