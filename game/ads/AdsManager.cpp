/*
 * Start puts a picture on the shared "ads" material: the downloaded one if it arrives and decodes,
 * otherwise the built-in texture. The static flag limits the download to one request per run,
 * whatever its result.
 */
#include "game/ads/AdsManager.h"

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/render/Bitmap.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "game/ads/AdsConfig.h"
#include "platform/WebClient.h"

namespace kemudi {

void AdsManager::Start() {
    if (isInitialized) return;
    auto material = Resources::Load<Material>("ads");
    if (!material) return;
    auto fallback = Resources::Load<Texture>("ads");
    const std::string url = AdsConfig::PromoImageUrl();
    if (url.empty()) {
        material->mainTexture = fallback;
        return;
    }
    // Set before sending, so a second Start during the download sends nothing. The early returns
    // above leave it false, and a later Start goes through them again.
    isInitialized = true;
    platform::WebRequest r;
    r.url = url;
    // 4 << 20 is 4194304 bytes, or 4 MiB.
    r.maxBytes = 4u << 20;
    platform::WebClient::Get().Send(
        std::move(r), [material, fallback, url](const platform::WebResponse& a) {
            std::optional<Bitmap> picture;
            if (a.Ok())
                picture = Bitmap::Decode(
                    std::span(reinterpret_cast<const std::uint8_t*>(a.body.data()), a.body.size()));
            if (!picture)
                Log::Warning("cross-promotion picture " + url + " not shown; the built-in one is");
            material->mainTexture = picture ? Texture::FromImage(std::move(*picture)) : fallback;
        });
}

}  // namespace kemudi
