#include "game/customization/RimsManager.h"

#include <cmath>
#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "game/prefs/GamePrefs.h"
#include "engine/core/Resources.h"
#include "engine/core/StateWriter.h"
#include "engine/core/Templates.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/ColorPicker.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "game/ads/RewardedAdManager.h"
#include "game/customization/ButtonNumber.h"
#include "game/customization/VehicleMod.h"
#include "game/settings/SoundManager.h"

namespace kemudi {

void RimsManager::Start() {
    ModelRims.clear();
    for (auto& asset : Resources::LoadAll<TemplateAsset>("Rims/")) {
        const GameObject* model = Templates::Prototype(asset->name);
        const MeshFilter* filter =
            model ? model->GetComponentInChildren<MeshFilter>(true) : nullptr;
        // A model without a mesh still takes a slot, so the indexes keep matching the asset order
        // that buttons and saved numbers refer to.
        ModelRims.push_back(filter ? filter->sharedMesh : nullptr);
    }
}

void RimsManager::TombolChangeRims(int nomer) {
    if (nomer < 0 || nomer >= static_cast<int>(ModelRims.size())) return;
    RimNumber = nomer;
    if (RimsModelModal) RimsModelModal->SetActive(true);
    if (!vehicle) return;
    for (GameObject* rim : vehicle->Rims())
        if (rim)
            if (auto* f = rim->GetComponent<MeshFilter>()) f->sharedMesh = ModelRims[nomer];
}

void RimsManager::RimsPaint() {
    if (!colorPicker) return;
    // The listener is added once; a second call would otherwise make UpdateColor run twice per
    // change.
    if (!listening_) {
        Ref<RimsManager> self(this);
        colorPicker->onValueChanged.AddListener([self](Color c) {
            if (self) self->UpdateColor(c);
        });
        listening_ = true;
    }
    // Setting the colour without notifying avoids UpdateColor, which would open the confirm dialog
    // before the player picked anything.
    if (auto parsed = ColorUtil::ParseHtml(ColorCode)) colorPicker->SetColorWithoutNotify(*parsed);
}

std::string RimsManager::ColorToHex(const std::uint8_t c[4]) const {
    // The longest code, "#RRGGBBAA", needs 10 bytes with its terminator.
    char buf[12];
    if (displayAlpha)
        std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", c[0], c[1], c[2], c[3]);
    else
        std::snprintf(buf, sizeof buf, "#%02X%02X%02X", c[0], c[1], c[2]);
    return buf;
}

void RimsManager::UpdateColor(const Color& newColor) {
    if (RimsColorModal) RimsColorModal->SetActive(true);
    auto channel = [](float v) {  // halves go to the even neighbour
        // Clamping keeps the cast within 0 to 255. An input of 0.5 gives 127.5, which becomes 128,
        // or 80 in hex.
        return static_cast<std::uint8_t>(std::nearbyint(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    const std::uint8_t c[4] = {channel(newColor.r), channel(newColor.g), channel(newColor.b),
                               channel(newColor.a)};
    ColorCode = ColorToHex(c);
    if (auto parsed = ColorUtil::ParseHtml(ColorCode)) {
        // The code is parsed back so that `color` holds the rounded value a saved code would give,
        // not the raw pick.
        color = *parsed;
        if (vehicle) vehicle->RimsColor(ColorCode);
    }
}

void RimsManager::TombolRewardedRimsColor() {
    SoundManager::playClick();
    Ref<RimsManager> self(this);
    auto keep = [self] {
        if (!self) return;
        prefs::RimsColor.Set(self->VehicleID, self->ColorCode);
        if (self->RimsColorModal) self->RimsColorModal->SetActive(false);
    };
    if (setupAds)
        keep();
    else
        RewardedAdManager::Instance().ShowAd(keep);
}

void RimsManager::TombolRewardedRimsModel() {
    SoundManager::playClick();
    Ref<RimsManager> self(this);
    auto keep = [self] {
        if (!self) return;
        prefs::ModelRims.Set(self->VehicleID, self->RimNumber);
        if (self->RimsModelModal) self->RimsModelModal->SetActive(false);
    };
    if (setupAds)
        keep();
    else
        RewardedAdManager::Instance().ShowAd(keep);
}

void RimsManager::Describe(StateWriter& w) const {
    w.Field("VehicleID", VehicleID);
    w.Field("RimNumber", RimNumber);
    w.Field("ColorCode", ColorCode);
}

void ChangeRims::Start() {
    RimsID = ButtonNumber(gameObject().name, "Rims", parentName);
    if (NoRims) NoRims->text = parentName;
    if (thumbnail) {
        const auto pictures = Resources::LoadAll<Texture>("Rims/");
        if (RimsID >= 0 && RimsID < static_cast<int>(pictures.size()))
            thumbnail->texture = pictures[RimsID];
        thumbnail->gameObject().SetActive(static_cast<bool>(thumbnail->texture));
    }
}

void ChangeRims::TombolChangeRims() {
    // The index needs no check here, because the manager ignores one outside its list.
    if (rimsManager) rimsManager->TombolChangeRims(RimsID);
    SoundManager::playClick();
}

}  // namespace kemudi
