#pragma once
// The application's identity and its publisher settings, read from
// assets/app.json and overridable on the command line.
#include <string>

namespace eng {

struct AppInfo {
  /// Package name, e.g. "com.zk.schoolmissions".
  std::string identifier = "com.zk.schoolmissions";
  std::string version = "1.0";
  /// The platform store's public web host, scheme included, no trailing slash.
  std::string storeHost = "https://store.example";
  /// The publisher's developer account name on the store.
  std::string developerAccount = "ZK Games";
  /// https address of the privacy policy page.
  std::string privacyPage = "https://publisher.example/privacy";
  /// Address fetched by the connection watch.
  std::string probeUrl = "http://probe.example/";
  /// Publisher domain the build uses (a DomainName member, "NONE" for none).
  std::string domain = "NONE";
  /// When set, replaces the selected domain's base address (must end in "/").
  std::string publisherBase;
  /// When set, replaces the analytics settings' collector address (set from the command line).
  std::string analyticsCollector;
  int targetFrameRate = 60;
};

/// Reads an app settings file. Keys: identifier, version, storeHost, developerAccount,
/// privacyPage, probeUrl, domain, publisherBase, targetFrameRate; each missing key keeps
/// its default. Returns false and sets `error` on a missing or damaged file.
[[nodiscard]] bool loadAppInfo(const std::string& path, AppInfo& info, std::string& error);

}  // namespace eng
