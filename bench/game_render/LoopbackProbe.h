#pragma once
// A connectivity probe on 127.0.0.1 that always answers, so the game's connection watch
// stays quiet and no alert covers the frames being measured.
#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>

namespace bench {

class LoopbackProbe {
 public:
  LoopbackProbe() {
    server_.set_keep_alive_max_count(1);
    server_.Get("/probe", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~LoopbackProbe() {
    server_.stop();
    thread_.join();
  }
  LoopbackProbe(const LoopbackProbe&) = delete;
  LoopbackProbe& operator=(const LoopbackProbe&) = delete;

  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/probe"; }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
};

}  // namespace bench
