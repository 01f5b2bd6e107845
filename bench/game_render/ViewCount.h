#pragma once
// How much of the scene the main camera looks at: the measure by which the benchmark
// picks the busiest level start.
namespace eng {
class Engine;
}

namespace bench {

struct ViewCount {
  /// Characters (the player's included) whose body is inside the view.
  int characters = 0;
  /// Meshes (walls, furniture, props) whose bounding sphere reaches into the view.
  int meshes = 0;
  int signs = 0;

  /// Characters weigh most: each is a dozen moving, animated parts.
  int score() const { return characters * 20 + meshes + signs * 2; }
};

/// Counts what the main camera of `engine` sees, for a 16:9 screen; zero without a camera.
ViewCount countInView(const eng::Engine& engine);

}  // namespace bench
