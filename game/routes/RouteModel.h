#pragma once
// The bus routes: numbered, named lists of stops at the kerb. Each stop has a zone in
// the kerbside lane that the vehicle stands in while passengers get off and on. The
// content registers the routes of its map once; the route components of the play scene
// read them here. How many wait at a stop follows from a seed, the hour and the stop, so
// two devices with the same seed see the same crowd.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Math.h"

namespace kemudi {

struct RouteStop {
    std::string name;
    Vec3 position{0.0f};  // the middle of the stop zone
    float yaw = 0;        // the way a vehicle standing in the zone faces
    float due = 0;        // seconds after the start of the run, by the timetable
};

struct Route {
    int number = 0;
    std::string name;
    std::vector<int> vehicles;  // the vehicle ids that drive it
    bool loop = true;           // a loop; otherwise out and back
    int fare = 0;               // rupiah, for a comfortable ride
    Vec3 depot{0.0f};           // where the run starts, short of the first stop
    float depotYaw = 0;
    std::vector<RouteStop> stops;
};

// The zone a vehicle's centre must stand in, facing along the kerb.
namespace StopZone {
inline constexpr float kHalfLength = 6.0f;   // along the kerb
inline constexpr float kHalfWidth = 2.0f;    // across the lane
inline constexpr float kMaxHeading = 30.0f;  // degrees off the kerb's direction
// The shelter and the people waiting stand this far ahead of the zone's middle.
inline constexpr float kShelterAhead = 2.0f;
bool Contains(const RouteStop& stop, const Vec3& position, float yaw);
}  // namespace StopZone

namespace Routes {
// Average speed and dwell the timetable is made with.
inline constexpr float kTimetableSpeed = 7.0f;  // m/s, about 25 km/h through town
inline constexpr float kDwellSeconds = 25.0f;

// Replaces the routes and the passenger capacity of each vehicle id; fills in due times
// from the distances between stops.
void Set(std::vector<Route> routes, std::vector<int> capacities);
const std::vector<Route>& All();
// By name or by number ("Kota", "2"), case not minded; null when there is none.
const Route* Find(std::string_view name);
std::vector<std::string> AvailableFor(int vehicleId);
bool Drives(const Route& route, int vehicleId);
int Capacity(int vehicleId);
// What the destination sign shows ("02 KOTA").
std::string SignText(const Route& route);

// People waiting at a stop when the run starts: more in the rush hours, few at night,
// none at the last stop (everyone gets off there).
int Waiting(std::uint64_t seed, float hour, const Route& route, int stop);
// Where the n-th person waiting at a stop gets off: a later stop of the route.
int Destination(std::uint64_t seed, const Route& route, int stop, int n);
// A stable seed from a text (a room's name), the same on every device.
std::uint64_t SeedOf(std::string_view text);
}  // namespace Routes

}  // namespace kemudi
