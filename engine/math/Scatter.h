// Integer scrambling for things made by code: the same input always gives the same
// well-spread bits, so raindrops and streaks land in the same places every run.
#pragma once

namespace kemudi {

inline unsigned ScatterBits(unsigned x) {
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

}  // namespace kemudi
