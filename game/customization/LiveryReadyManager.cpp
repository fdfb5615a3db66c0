#include "game/customization/LiveryReadyManager.h"

#include <filesystem>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "game/prefs/GamePrefs.h"
#include "engine/core/Resources.h"
#include "engine/core/StateWriter.h"
#include "engine/render/Material.h"
#include "engine/ui/RawImage.h"
#include "engine/render/Texture.h"
#include "engine/ui/Text.h"
#include "game/customization/ButtonNumber.h"
#include "game/customization/RewardedLivery.h"
#include "game/customization/TextureHelper.h"
#include "game/settings/SoundManager.h"

namespace kemudi {

// The saved number is a position in this list, so a changed load order makes it point at another
// livery.
void LiveryReadyManager::Start() { DesignLivery = Resources::LoadAll<Texture>("Livery/"); }

void LiveryReadyManager::TombolChangeLivery(int nomer) {
    if (nomer < 0 || nomer >= static_cast<int>(DesignLivery.size())) return;
    LiveryNumber = nomer;
    if (LiveryReadyModal) LiveryReadyModal->SetActive(true);
    if (vehicleBody) vehicleBody->mainTexture = DesignLivery[nomer];
    // A custom picture covers the glass as well, so the glass must go back to the default when a
    // built-in design is shown.
    ResetGlassLivery();
    isPreviewing = true;
}

void LiveryReadyManager::ResetGlassLivery() {
    if (vehicleGlass) vehicleGlass->mainTexture = vehicleLivery;
}

void LiveryReadyManager::ResetToDefault() {
    if (vehicleBody) vehicleBody->mainTexture = vehicleLivery;
    if (vehicleGlass) vehicleGlass->mainTexture = vehicleLivery;
}

void LiveryReadyManager::TombolRewardedLiveryReady() {
    SoundManager::playClick();
    const std::string id = std::to_string(VehicleID);
    prefs::Livery.Delete(id);
    Ref<LiveryReadyManager> self(this);
    auto keep = [self, id] {
        if (!self) return;
        prefs::LiveryReady.Set(id, self->LiveryNumber);
        prefs::Livery.Delete(id);
        if (self->LiveryReadyModal) self->LiveryReadyModal->SetActive(false);
    };
    if (setupAds)
        keep();
    else
        RewardedLivery::Instance().ShowAd(keep);
}

void LiveryReadyManager::ResetLiveryPreview() {
    if (!isPreviewing) return;
    const std::string id = std::to_string(VehicleID);
    if (prefs::Livery.Has(id)) {
        const std::string path = prefs::Livery.Get(id);
        std::error_code ec;
        if (std::filesystem::is_regular_file(path, ec)) {
            if (auto t = TextureHelper::LoadFile(path, false)) {
                if (vehicleBody) vehicleBody->mainTexture = t;
                if (vehicleGlass) vehicleGlass->mainTexture = t;
            }
        } else {
            Log::Warning("Custom livery file not found, fallback to default.");
            ResetToDefault();
        }
    } else if (const int n = prefs::LiveryReady.Get(id);
               prefs::LiveryReady.Has(id) && n >= 0 && n < static_cast<int>(DesignLivery.size())) {
        if (vehicleBody) vehicleBody->mainTexture = DesignLivery[n];
        ResetGlassLivery();
    } else {
        ResetToDefault();
    }
    isPreviewing = false;
}

void LiveryReadyManager::Describe(StateWriter& w) const {
    w.Field("VehicleID", VehicleID);
    w.Field("LiveryNumber", LiveryNumber);
    w.Field("isPreviewing", isPreviewing);
}

// "Livery (7)" -> "7" -> list index 6.
void ChangeLivery::Start() {
    LiveryID = ButtonNumber(gameObject().name, "Livery", parentName);
    if (LiveryIDText) LiveryIDText->text = parentName;
    if (thumbnail) {
        const auto liveries = Resources::LoadAll<Texture>("Livery/");
        if (LiveryID >= 0 && LiveryID < static_cast<int>(liveries.size()))
            thumbnail->texture = liveries[LiveryID];
        thumbnail->gameObject().SetActive(static_cast<bool>(thumbnail->texture));
    }
}

void ChangeLivery::TombolChangeLivery() {
    if (liveryReadyManager) {
        liveryReadyManager->TombolChangeLivery(LiveryID);
        if (liveryReadyManager->LiveryReadyModal)
            liveryReadyManager->LiveryReadyModal->SetActive(true);
    }
    SoundManager::playClick();
}

}  // namespace kemudi
