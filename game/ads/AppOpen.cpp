#include "game/ads/AppOpen.h"

#include "engine/core/Log.h"

namespace kemudi {

void AppOpen::ShowAd() {
    if (!IsReady()) Log::Error("App open ad is not ready yet.");
}

}  // namespace kemudi
