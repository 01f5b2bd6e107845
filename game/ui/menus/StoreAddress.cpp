/*
 * Builds store addresses by joining strings, with the identifier percent-encoded so that
 * characters such as & or = in it cannot be read as part of the query. The host and `path` go in
 * unencoded.
 */
#include "game/ui/menus/StoreAddress.h"

#include "engine/core/AppInfo.h"

std::string percentEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  // Reading bytes as unsigned keeps values above 127 from turning into negative table indexes
  // below.
  for (unsigned char c : text) {
    bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                      c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out += char(c);
    } else {
      out += '%';
      // High half first, then low: a slash, 0x2F, becomes %2F.
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string storeWebAddress(const eng::AppInfo& info, std::string_view path, std::string_view id) {
  std::string_view host = info.storeHost;
  while (!host.empty() && host.back() == '/') host.remove_suffix(1);
  std::string out;
  if (host.find("://") == std::string_view::npos) out = "https://";
  out += host;
  out += path;
  out += "?id=";
  out += percentEncode(id);
  return out;
}

std::string storeMarketAddress(std::string_view packageName) {
  return "market://details?id=" + percentEncode(packageName);
}
