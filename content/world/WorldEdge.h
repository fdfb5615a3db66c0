#pragma once
// The edge of the world: a concrete wall around the town (with the colliders that keep
// everything in) and grassy ground rising behind it, so the player sees where the world
// ends instead of being stopped by nothing.
namespace kemudi {
class GameObject;
}

namespace kemudi::content {

// Builds "Edge" under `world`: walls centred at x = +-halfX and z = +-halfZ.
GameObject& BuildWorldEdge(GameObject& world, float halfX, float halfZ);

}  // namespace kemudi::content
