/*
 * Answers GET requests from three sources: fixed text for the probe, a groups table for the two
 * controller paths, and files of the tree for other paths. The constructor loads the table once,
 * so later edits to the groups file go unseen, while tree files are read again on each request.
 * The HTTP handler just passes the path and query parameter to answer(), which makes the decision
 * and needs no socket.
 */
#include "tools/publisher-server/PublisherServer.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace publisher {

namespace {

constexpr std::string_view kGroupsQuery = "/CrossPromotion/GroupsController.php";
constexpr std::string_view kSwitchQuery = "/CrossPromotion/EnableController.php";
constexpr std::string_view kProbe = "/probe";

// Error bodies are plain and short so that every server of this protocol can answer alike.
Answer notFound() { return {404, "text/plain", "Not Found\n"}; }
Answer badRequest() { return {400, "text/plain", "Bad Request\n"}; }

// An empty file still counts as read: `out` becomes "" and the result is true. False means the
// file could not be opened.
bool readFile(const std::filesystem::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = std::move(s).str();
  return true;
}

}  // namespace

PublisherServer::PublisherServer(PublisherTree tree, const ServerLimits& limits)
    : tree_(std::move(tree)), http_(limits) {
  // Uses the member, since the parameter `tree` has already been moved from.
  if (auto file = tree_.findFile(kGroupsFilePath)) {
    std::string text;
    if (readFile(*file, text)) groups_ = GroupsFile::parse(text, file->string());
    for (const auto& w : groups_.warnings()) std::fprintf(stderr, "publisher-server: %s\n", w.c_str());
  } else {
    std::fprintf(stderr, "publisher-server: no %s in any root; every package is unknown\n",
                 std::string(kGroupsFilePath.substr(1)).c_str());
  }
  // The handlers capture `this`, so the object must stay at the address where it was constructed.
  http_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
    Answer a = answer(req.path, req.get_param_value("unique_identifier"));
    res.status = a.status;
    res.set_content(std::move(a.body), a.contentType);
  });
  http_.setLogger([this](const httplib::Request& req, const httplib::Response& res) {
    if (!verbose_) return;
    std::printf("%s %s -> %d\n", req.method.c_str(), req.path.c_str(), res.status);
    std::fflush(stdout);
  });
}

Answer PublisherServer::answer(std::string_view decodedPath, std::string_view uniqueIdentifier) const {
  NormalizedPath p = normalizeRequestPath(decodedPath);
  if (p.invalid) return badRequest();
  if (p.path == kProbe) return {200, "text/plain", "ok"};
  // Checked before the tree, so a real file at a controller path is never served.
  if (p.path == kGroupsQuery) return {200, "text/plain", groups_.groupOf(uniqueIdentifier)};
  if (p.path == kSwitchQuery) return {200, "text/plain", groups_.switchOf(uniqueIdentifier)};
  auto file = tree_.findFile(p.path);
  if (!file) return notFound();
  Answer a;
  // A file that was found but cannot be opened also answers 404.
  if (!readFile(*file, a.body)) return notFound();
  a.contentType = contentTypeFor(file->filename().string());
  return a;
}

int PublisherServer::bind(const std::string& host, int port) { return http_.bind(host, port); }

}  // namespace publisher
