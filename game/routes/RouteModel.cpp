#include "game/routes/RouteModel.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace kemudi {

namespace {

struct Registry {
    std::vector<Route> routes;
    std::vector<int> capacities;
};

Registry& Reg() {
    static Registry r;
    return r;
}

bool SameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// splitmix64: a well-mixed value from a seed and a few small numbers.
std::uint64_t Mix(std::uint64_t x) {
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

std::uint64_t Draw(std::uint64_t seed, int a, int b, int c) {
    return Mix(Mix(Mix(seed ^ std::uint64_t(a)) ^ std::uint64_t(b) << 20) ^ std::uint64_t(c) << 40);
}

// Street distance (along the grid) between two stops.
float Blocks(const Vec3& a, const Vec3& b) { return std::abs(a.x - b.x) + std::abs(a.z - b.z); }

}  // namespace

bool StopZone::Contains(const RouteStop& stop, const Vec3& position, float yaw) {
    const float r = stop.yaw * Mathf::Deg2Rad;
    const Vec3 along{std::sin(r), 0, std::cos(r)}, across{std::cos(r), 0, -std::sin(r)};
    const Vec3 d = position - stop.position;
    return std::abs(Vector3::Dot(d, along)) <= kHalfLength &&
           std::abs(Vector3::Dot(d, across)) <= kHalfWidth && std::abs(d.y) < 3.0f &&
           std::abs(Mathf::DeltaAngle(yaw, stop.yaw)) <= kMaxHeading;
}

void Routes::Set(std::vector<Route> routes, std::vector<int> capacities) {
    for (Route& route : routes) {
        float t = 0;
        Vec3 from = route.depot;
        for (RouteStop& stop : route.stops) {
            t += Blocks(from, stop.position) / kTimetableSpeed;
            stop.due = t;
            t += kDwellSeconds;
            from = stop.position;
        }
    }
    Reg().routes = std::move(routes);
    Reg().capacities = std::move(capacities);
}

const std::vector<Route>& Routes::All() { return Reg().routes; }

const Route* Routes::Find(std::string_view name) {
    for (const Route& r : Reg().routes)
        if (SameText(r.name, name) || std::to_string(r.number) == name) return &r;
    return nullptr;
}

bool Routes::Drives(const Route& route, int vehicleId) {
    return std::find(route.vehicles.begin(), route.vehicles.end(), vehicleId) !=
           route.vehicles.end();
}

std::vector<std::string> Routes::AvailableFor(int vehicleId) {
    std::vector<std::string> names;
    for (const Route& r : Reg().routes)
        if (Drives(r, vehicleId)) names.push_back(r.name);
    return names;
}

int Routes::Capacity(int vehicleId) {
    const auto& c = Reg().capacities;
    return vehicleId >= 0 && vehicleId < static_cast<int>(c.size()) ? c[vehicleId] : 0;
}

std::string Routes::SignText(const Route& route) {
    char number[8];
    std::snprintf(number, sizeof number, "%02d ", route.number % 100);
    std::string sign = number;
    for (char ch : route.name)
        sign += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return sign;
}

int Routes::Waiting(std::uint64_t seed, float hour, const Route& route, int stop) {
    const int n = static_cast<int>(route.stops.size());
    if (stop < 0 || stop >= n - 1) return 0;
    const float h = std::fmod(std::fmod(hour, 24.0f) + 24.0f, 24.0f);
    const bool rush = (h >= 6.0f && h < 9.0f) || (h >= 16.0f && h < 19.0f);
    const bool night = h >= 21.0f || h < 5.0f;
    const float busy = rush ? 1.5f : night ? 0.35f : 1.0f;
    const int base = 1 + static_cast<int>(Draw(seed, route.number, stop, 0) % 6);  // 1..6
    return std::clamp(static_cast<int>(std::lround(float(base) * busy)), 0, 9);
}

int Routes::Destination(std::uint64_t seed, const Route& route, int stop, int n) {
    const int count = static_cast<int>(route.stops.size());
    const int later = count - 1 - stop;
    if (later <= 0) return count - 1;
    return stop + 1 + static_cast<int>(Draw(seed, route.number, stop, 100 + n) % later);
}

std::uint64_t Routes::SeedOf(std::string_view text) {
    std::uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (unsigned char ch : text) h = (h ^ ch) * 1099511628211ull;
    return h;
}

}  // namespace kemudi
