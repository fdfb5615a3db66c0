#include "game/ads/Interstitial.h"

#include "engine/core/Log.h"

namespace kemudi {

void Interstitial::ShowAd() {
    if (!IsReady()) Log::Error("Interstitial ad is not ready yet.");
}

}  // namespace kemudi
