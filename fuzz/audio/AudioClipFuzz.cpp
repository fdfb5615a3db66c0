// Audio files come from the resource folders and, later, downloads: WAV and Ogg bytes
// must never crash the decoder or make it allocate without bound.
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kemudi::Log::SetConsole(false);
    const std::span<const std::uint8_t> bytes(data, size);
    if (auto clip = kemudi::AudioClip::FromWav(bytes, "fuzz")) (void)clip->Sample(0, 0);
    if (auto clip = kemudi::AudioClip::FromOgg(bytes, "fuzz")) (void)clip->Sample(0, 0);
    return 0;
}
