#pragma once
// Cuts a fuzz input into packets. The length comes first (already read as `length`);
// `big` means three bytes of length follow, and what the input lacks of that length is
// zeros, so a short input can make a packet past the targets' message limit.
#include <algorithm>
#include <cstdint>
#include <vector>

inline constexpr std::size_t kFuzzMaxMessage = 16 * 1024;

inline std::vector<std::uint8_t> NextPacket(const std::uint8_t* data, std::size_t size,
                                            std::size_t& at, std::size_t length, std::size_t big) {
    std::size_t n = length;
    bool pad = false;
    if (n == big && size - at >= 3) {
        n = std::min<std::size_t>(data[at] | data[at + 1] << 8 | data[at + 2] << 16,
                                  4 * kFuzzMaxMessage);
        at += 3;
        pad = true;
    }
    const std::size_t taken = std::min(n, size - at);
    std::vector<std::uint8_t> packet(data + at, data + at + taken);
    at += taken;
    if (pad) packet.resize(n, 0);
    return packet;
}
