// Both local implementations of the publisher's protocol, publisher-server and
// the nginx configuration, are run on the same tree and must answer alike.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "tests/tools/ServerProcess.h"

using namespace tooltest;
namespace fs = std::filesystem;

namespace {

// The suite builds a temporary tree, starts both servers on it and sends each request to both. The
// publisher-server answer is checked against a table of expected status, content type and body,
// and the nginx answer is then checked against that of publisher-server. Expected file bodies are
// read from the trees at run time, so editing a sample file needs no change here. A failed start
// is recorded as text during suite setup and reported by each test's SetUp.
std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Returns an empty string when neither path is executable. The result only tells whether nginx is
// there; the start script is not passed the path.
std::string nginxPath() {
  if (::access("/usr/sbin/nginx", X_OK) == 0) return "/usr/sbin/nginx";
  if (::access("/usr/bin/nginx", X_OK) == 0) return "/usr/bin/nginx";
  return "";
}

// The second root is the build's picture tree, used in place. The first is a copy under temp, so
// the additions never touch the source assets.
struct Servers {
  fs::path temp, root1, root2 = SM_PUBLISHER_BUILD_ROOT, outside;
  ServerProcess ours, nginx;
  int oursPort = 0, nginxPort = 0;
  std::string failure;
};

class PublisherProtocolTest : public ::testing::Test {
 protected:
  // The test framework makes a new fixture object for each test, so what the suite shares has to
  // be static.
  static inline std::unique_ptr<Servers> s;

  // One tree and one pair of servers for the whole suite: starting nginx costs more than the checks.
  static void SetUpTestSuite() {
    s = std::make_unique<Servers>();
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/publisher-protocol-XXXXXX";
    s->temp = ::mkdtemp(pattern);
    // The first root is a copy of the sample tree with two additions: a picture that shadows the
    // generated one, and a link that points out of the tree.
    s->root1 = s->temp / "root1";
    fs::copy(fs::path(SM_SOURCE_DIR) / "assets/publisher", s->root1, fs::copy_options::recursive);
    fs::create_directories(s->root1 / "CrossPromotion/Icons");
    // The unnamed stream closes at the end of the statement, so the file is complete before a
    // server can read it.
    std::ofstream(s->root1 / "CrossPromotion/Icons/com.zk.policechase.png") << "shadow";
    s->outside = s->temp / "secret.txt";
    std::ofstream(s->outside) << "secret";
    fs::create_symlink(s->outside, s->root1 / "CrossPromotion/escape.txt");

    // The order of the roots decides which copy of a file wins, so root1 with its shadowing
    // picture comes first. Port 0 leaves the choice to the system, and the port is then read from
    // the server's first line.
    if (!s->ours.start({SM_PUBLISHER_SERVER_EXE, "--port", "0", "--root", s->root1.string(), "--root",
                        s->root2.string()})) {
      s->failure = "cannot start publisher-server";
      return;
    }
    std::string line = s->ours.readLine(10);
    const std::string prefix = "publisher-server listening on http://127.0.0.1:";
    if (line.rfind(prefix, 0) != 0) {
      s->failure = "publisher-server printed '" + line + "'";
      return;
    }
    s->oursPort = std::atoi(line.c_str() + prefix.size());

    if (nginxPath().empty()) {
      s->failure = "nginx is not installed (expected /usr/sbin/nginx): run ./setup, which lists it";
      return;
    }
    // nginx gets its port as an argument, so one is picked before it starts.
    s->nginxPort = freePort();
    std::string script = std::string(SM_SOURCE_DIR) + "/tools/nginx/run-nginx.sh";
    if (!s->nginx.start({"/bin/bash", script, s->root1.string(), s->root2.string(), std::to_string(s->nginxPort),
                         (s->temp / "nginx").string()}) ||
        !waitForPort(s->nginxPort, 10)) {
      s->failure = "nginx did not start; see " + (s->temp / "nginx/error.log").string();
      return;
    }
  }

  // Both processes stop before their tree is deleted. The error_code overload keeps a failed
  // deletion from throwing.
  static void TearDownTestSuite() {
    s->ours.stop();
    s->nginx.stop();
    std::error_code ec;
    fs::remove_all(s->temp, ec);
    s.reset();
  }

  // A fatal failure here skips the test body, so no request is sent to a server that did not
  // start.
  void SetUp() override {
    if (!s->failure.empty()) FAIL() << s->failure;
  }
};

TEST_F(PublisherProtocolTest, BothServersAnswerTheProtocolAlike) {
  const fs::path cp = s->root1 / "CrossPromotion";
  const fs::path pictures = s->root2 / "CrossPromotion";
  struct Case {
    std::string target;
    int status;
    std::string contentType;
    std::string body;
  };
  const std::string group = "/CrossPromotion/GroupsController.php?unique_identifier=";
  const std::string enable = "/CrossPromotion/EnableController.php?unique_identifier=";
  // Dot segments are judged after percent-decoding and by where they lead.
  // "Icons/../MoreApps.json" stays inside the tree and is served, while
  // "/CrossPromotion/%2e%2e/%2e%2e/etc/passwd" climbs one level above the root and gets 400. An
  // unknown package is no error for the two controllers: it gets an empty group or a "0" with
  // status 200.
  const Case cases[] = {
      {"/ZKAnalytics/com.zk.schoolmissions.json?random=42.17", 200, "application/json",
       readAll(s->root1 / "ZKAnalytics/com.zk.schoolmissions.json")},
      {group + "com.zk.schoolmissions", 200, "text/plain", "Group1"},
      {group + "com.zk.cityambulance", 200, "text/plain", "Group2"},
      {group + "com.zk.unknown", 200, "text/plain", ""},
      {"/CrossPromotion/GroupsController.php", 200, "text/plain", ""},
      {enable + "com.zk.schoolmissions", 200, "text/plain", "1"},
      {enable + "com.zk.farmtractor", 200, "text/plain", "0"},
      {enable + "com.zk.unknown", 200, "text/plain", "0"},
      {"/CrossPromotion/MoreApps.json?random=3.5", 200, "application/json", readAll(cp / "MoreApps.json")},
      {"/CrossPromotion/Icons/com.zk.busdriver.png?random=99.01", 200, "image/png",
       readAll(pictures / "Icons/com.zk.busdriver.png")},
      {"/CrossPromotion/Interstitials/com.zk.busdriver.jpg?random=1", 200, "image/jpeg",
       readAll(pictures / "Interstitials/com.zk.busdriver.jpg")},
      {"/CrossPromotion/Banner/com.zk.busdriver.jpg?random=0", 200, "image/jpeg",
       readAll(pictures / "Banner/com.zk.busdriver.jpg")},
      // The first root holding a file wins.
      {"/CrossPromotion/Icons/com.zk.policechase.png", 200, "image/png", "shadow"},
      {"/probe", 200, "text/plain", "ok"},
      {"/CrossPromotion/Icons/com.zk.unknown.png", 404, "text/plain", "Not Found\n"},
      {"/CrossPromotion/", 404, "text/plain", "Not Found\n"},
      {"/CrossPromotion/escape.txt", 404, "text/plain", "Not Found\n"},
      {"/CrossPromotion/Icons/../MoreApps.json", 200, "application/json", readAll(cp / "MoreApps.json")},
      {"/../../../etc/passwd", 400, "text/plain", "Bad Request\n"},
      {"/CrossPromotion/%2e%2e/%2e%2e/etc/passwd", 400, "text/plain", "Bad Request\n"},
      {"/CrossPromotion/..%2f..%2f..%2fetc/passwd", 400, "text/plain", "Bad Request\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    HttpAnswer ours = rawGet(s->oursPort, c.target), nginx = rawGet(s->nginxPort, c.target);
    EXPECT_EQ(ours.status, c.status);
    EXPECT_EQ(ours.contentType, c.contentType);
    // Compared as a boolean so that a mismatch prints the size and not a whole picture's bytes.
    EXPECT_TRUE(ours.body == c.body) << "publisher-server body differs (" << ours.body.size() << " bytes)";
    EXPECT_EQ(nginx.status, ours.status);
    EXPECT_EQ(nginx.contentType, ours.contentType);
    EXPECT_TRUE(nginx.body == ours.body) << "nginx body differs (" << nginx.body.size() << " bytes)";
  }
}

}  // namespace
