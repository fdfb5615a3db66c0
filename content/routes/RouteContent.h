#pragma once
// The routes of the built-in map (three loops: the angkot's, the city bus's and the
// coach's), the bus stops on the kerb (shelter, name sign, the zone marked on the road),
// the people who wait there and the route's place on the screen.
#include <string>
#include <vector>

namespace kemudi {
class GameObject;
class Scene;
class Transform;
class RouteManager;
}  // namespace kemudi

namespace kemudi::content {

class WorldMap;

// Registers the routes of a map with the game (once at start-up, and again by tests).
// Every stop must stand on a straight road; a stop that does not is left out with an
// error line. Returns the problems found, empty when none.
std::vector<std::string> RegisterRoutes(const WorldMap& map);
// The shelters, signs and zone markings of every stop, under the world.
void BuildBusStops(GameObject& world);
// The route manager, the route screen on its own canvas and the passengers' maker.
RouteManager& BuildRouteObjects(Scene& scene);
// The destination sign over a vehicle's windscreen, wired to its route component.
void AddDestinationSign(GameObject& vehicle, GameObject& body, float width, float height,
                        float front);

}  // namespace kemudi::content
