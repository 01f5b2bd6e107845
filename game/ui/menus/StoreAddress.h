#pragma once
// Addresses of the platform store's web pages, built from the application's
// settings (store host, developer account) and its identifier.
#include <string>
#include <string_view>

namespace eng {
struct AppInfo;
}

/// `text` with every byte outside the URL's unreserved set (A-Z a-z 0-9 - . _ ~) written as %XX.
std::string percentEncode(std::string_view text);

/// https address on the store's web host: host + `path` + "?id=" + the percent-encoded `id`.
/// A host written without a scheme gets "https://"; trailing slashes of the host are dropped. A
/// host written with another scheme keeps it, so that opening the page refuses it
/// (eng::Application::openWebPage) rather than quietly sending the player elsewhere.
std::string storeWebAddress(const eng::AppInfo& info, std::string_view path, std::string_view id);

/// "market://details?id=" + the percent-encoded package name: the store app's page of one game.
std::string storeMarketAddress(std::string_view packageName);
