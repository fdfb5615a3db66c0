#pragma once
// Identity and change stamps for render assets. Stamps come from one process-wide
// counter, so an asset's stamp changes on every edit and a copy never shares its
// original's identity: the renderer's GPU caches compare them to know what to upload.
#include <cstdint>

namespace kemudi {

std::uint64_t NextAssetStamp();

struct AssetId {
    std::uint64_t value = NextAssetStamp();
    AssetId() = default;
    AssetId(const AssetId&) {}
    AssetId& operator=(const AssetId&) { return *this; }
};

}  // namespace kemudi
