#pragma once
// The network subsystem: owns the transfer machinery, polls asynchronous requests
// at the start of every frame and can simulate a lost connection.
#include <cstddef>
#include <memory>

#include "engine/core/System.h"

namespace eng {

class Engine;

class NetSystem : public System {
 public:
  explicit NetSystem(Engine& engine);
  ~NetSystem() override;
  /// The system of the active engine, or nullptr.
  static NetSystem* active();

  void beginFrame() override;
  /// While down, every request (new or in flight) fails as with no connection. Any thread may
  /// call it: on the main thread in-flight requests fail at once, from another thread at the
  /// start of the next frame; a blocking transfer in progress stops within a second.
  void setNetworkDown(bool down);
  bool networkDown() const;
  /// Wall-clock budget of each picture decode from now on (NetLimits::kPictureDecodeSeconds).
  void setPictureDecodeSeconds(double seconds);
  /// Asynchronous requests not yet done: transfers under way and pictures being decoded.
  size_t requestsInFlight() const;
  /// Whether a request not yet done asks to hold the virtual clock (WebRequest::holdsVirtualClock).
  bool holdsVirtualClock() const;

  /// Transfer machinery, for engine/net's own sources only.
  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng
