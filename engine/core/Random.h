#pragma once
// One seedable generator for the game. Integer ranges exclude the upper bound; float
// ranges include both ends.
#include <cstdint>
#include <string>

namespace kemudi::Random {
void Seed(std::uint64_t seed);
int Range(int minInclusive, int maxExclusive);  // min when max <= min
float Range(float minInclusive, float maxInclusive);
float Value();  // 0..1 inclusive
// A random 128-bit identifier as 32 lowercase hex digits.
std::string Id128();
}  // namespace kemudi::Random
