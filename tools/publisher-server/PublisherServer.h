#pragma once
// A local stand-in for the publisher's web server: the configuration documents,
// the cross-promotion folder with its two controller queries, the catalogue and
// the pictures, and a connectivity probe.
//
// URL layout (B = http://HOST:PORT/):
//   B probe                                                     200 "ok"
//   B ZKAnalytics/<package>.json                                configuration document (file)
//   B CrossPromotion/GroupsController.php?unique_identifier=P   group name of P, "" if unknown
//   B CrossPromotion/EnableController.php?unique_identifier=P   switch of P ("1" on), "0" if unknown
//   B CrossPromotion/MoreApps.json                              catalogue (file)
//   B CrossPromotion/Icons/<package>.png, Interstitials/<package>.jpg, Banner/<package>.jpg
// Query strings of files are ignored. Paths that climb out of the tree answer 400,
// anything else that is not a file 404.
#include <string>
#include <string_view>

#include "tools/common/GuardedHttpServer.h"
#include "tools/publisher-server/GroupsFile.h"
#include "tools/publisher-server/PublisherTree.h"

namespace publisher {

using tools::ServerLimits;

/// Where the groups file lives inside a root.
inline constexpr std::string_view kGroupsFilePath = "/CrossPromotion/groups.txt";

struct Answer {
  int status = 200;
  std::string contentType = "text/plain";
  std::string body;
};

class PublisherServer {
 public:
  /// Loads the groups file from the first root that has one; warnings go to stderr.
  explicit PublisherServer(PublisherTree tree, const ServerLimits& limits = {});

  /// The answer to a GET of `decodedPath` with `uniqueIdentifier` (the query parameter, or "").
  Answer answer(std::string_view decodedPath, std::string_view uniqueIdentifier) const;

  /// Binds `host`:`port` (0 picks a free port); returns the port, or -1 when binding failed.
  int bind(const std::string& host, int port);
  /// Serves until stop() (blocking).
  bool run() { return http_.run(); }
  void stop() { http_.stop(); }
  /// Whether run() is serving.
  bool running() const { return http_.running(); }
  /// Logs one line per request to stdout.
  void setVerbose(bool verbose) { verbose_ = verbose; }

  const GroupsFile& groups() const { return groups_; }
  const PublisherTree& tree() const { return tree_; }

 private:
  PublisherTree tree_;
  GroupsFile groups_;
  tools::GuardedHttpServer http_;
  bool verbose_ = false;
};

}  // namespace publisher
