#pragma once
// The crowd's cost settings, shared by the navigation system and the code that steps its crowd.

namespace eng {

/// How agents far from the camera are moved.
struct CrowdLevelOfDetail {
  /// Off: every agent gets the full update every step.
  bool enabled = true;
  /// Agents this close to the camera always get the full update, metres.
  float nearRadius = 30;
  /// Agents in front of the camera get the full update up to this distance, metres.
  float viewRadius = 70;
  /// A far agent is moved every this many steps, by the time that passed.
  int farInterval = 4;
  /// Worker threads for a large crowd (the calling thread is one of them); 1: none.
  int threads = 4;
  /// Fewer agents moved in a step than this are moved on the calling thread alone.
  int threadedFrom = 512;
};

}  // namespace eng
