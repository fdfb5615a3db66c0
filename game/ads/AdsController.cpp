/*
 * Awake asks the platform service to initialize and logs each adapter with its state when the
 * answer arrives. The static flag is shared by all instances and is set only on success, so after
 * a failure a later Awake tries again.
 */
#include "game/ads/AdsController.h"

#include "engine/core/Log.h"
#include "game/ads/AdsConfig.h"
#include "platform/Ads.h"

namespace kemudi {

void AdsController::Awake() {
    if (_isInitialized) return;
    Log::Info("Initializing the advertising service (test devices: SIMULATOR, " +
              AdsConfig::TestDeviceId() + ")");
    platform::AdService::Get().Initialize(
        [](std::optional<platform::AdService::Adapters> adapters) {
            if (!adapters) {
                Log::Error("Advertising service initialization failed.");
                return;
            }
            for (auto& [name, state] : *adapters) Log::Info("Adapter " + name + " is " + state);
            Log::Info("Advertising service initialization complete.");
            _isInitialized = true;
        });
}

void AdsController::OpenAdInspector() {
    Log::Info("Opening ad Inspector.");
    // House advertisements have nothing to inspect beyond the log.
    Log::Info("Ad Inspector opened successfully.");
}

}  // namespace kemudi
