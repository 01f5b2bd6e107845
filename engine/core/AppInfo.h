#pragma once
// The application's identity and its publisher settings, read from
// assets/app.json and overridable on the command line.
#include <string>

namespace eng {

/// The version this program was built as (the project's version in CMake): the one shown by
/// --version, sent with the analytics events and written into the package and its metainfo.
const char* buildVersion();
/// The connectivity probe address this program was built with (the SM_PROBE_URL setting).
const char* buildProbeUrl();

struct AppInfo {
  /// Package name, e.g. "com.zk.schoolmissions".
  std::string identifier = "com.zk.schoolmissions";
  std::string version = buildVersion();
  /// The platform store's public web host, scheme included, no trailing slash.
  std::string storeHost = "https://store.example";
  /// The publisher's developer account name on the store.
  std::string developerAccount = "ZK Games";
  /// https address of the privacy policy page.
  std::string privacyPage = "https://publisher.example/privacy";
  /// Address fetched by the connection watch (set from the command line).
  std::string probeUrl = buildProbeUrl();
  /// Longest wait for one probe, seconds of real time; 0 leaves the watch's own (set from the
  /// command line: a test whose probe answers on loopback gives one no slow machine reaches).
  double probeTimeoutSeconds = 0;
  /// Publisher domain the build uses (a DomainName member, "NONE" for none).
  std::string domain = "NONE";
  /// When set, replaces the selected domain's base address (must end in "/").
  std::string publisherBase;
  /// When set, replaces the analytics settings' collector address (set from the command line).
  std::string analyticsCollector;
  int targetFrameRate = 60;
};

/// Reads an app settings file. Keys: identifier, storeHost, developerAccount, privacyPage,
/// domain, publisherBase, targetFrameRate; each missing key keeps its default. The version and
/// the probe are the build's, never the data's. Returns false and sets `error` on a missing or damaged file.
[[nodiscard]] bool loadAppInfo(const std::string& path, AppInfo& info, std::string& error);

}  // namespace eng
