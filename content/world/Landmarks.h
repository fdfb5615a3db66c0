#pragma once
// The places the teleport dialog names, each built on its own lot beside a road and
// looking like what it is called: the garage (a workshop hall), the fuel station
// (canopy, pumps, kiosk, price sign), the test circuit (an oval with kerbs), two rest
// areas (parking bays, a pavilion) and the monument in the park. Each destination point
// stands on a clear spot of its lot, facing the way out to the road.
#include <set>
#include <string>
#include <utility>

#include "content/world/WorldMap.h"

namespace kemudi {
class GameObject;
}

namespace kemudi::content {

// The lots the landmarks take on this map (the town builder leaves them empty).
std::set<std::pair<int, int>> LandmarkCells(const WorldMap& map);

// Builds the landmarks and puts their destination points below `destinations`; returns
// the names placed (a map without a fitting lot gets none for that name).
std::set<std::string> BuildLandmarks(GameObject& world, const WorldMap& map,
                                     GameObject& destinations);

}  // namespace kemudi::content
