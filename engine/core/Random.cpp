/*
 * Draws numbers and ids from one shared engine, so a seed fixes the whole sequence and each draw
 * shifts the ones after it.
 */
#include "engine/core/Random.h"

#include <cstdio>
#include <random>

namespace kemudi::Random {
namespace {
std::mt19937_64& Engine() {
    static std::mt19937_64 engine(1);
    return engine;
}
}  // namespace
void Seed(std::uint64_t seed) { Engine().seed(seed); }
int Range(int lo, int hi) {
    if (hi <= lo) return lo;
    // The distribution includes both ends, hence hi - 1: Range(0, 3) gives 0, 1 or 2.
    return std::uniform_int_distribution<int>(lo, hi - 1)(Engine());
}
float Range(float lo, float hi) {
    if (hi <= lo) return lo;
    // Both ends included, as the game's formulas expect.
    const double u = static_cast<double>(Engine()()) / static_cast<double>(~0ull);
    return static_cast<float>(lo + (hi - lo) * u);
}
float Value() { return Range(0.0f, 1.0f); }
std::string Id128() {
    // 32 hex digits and the terminating null.
    char buf[33];
    std::snprintf(buf, sizeof buf, "%016llx%016llx", static_cast<unsigned long long>(Engine()()),
                  static_cast<unsigned long long>(Engine()()));
    return buf;
}
}  // namespace kemudi::Random
