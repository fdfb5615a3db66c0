#include "game/customization/ModController.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "game/prefs/GamePrefs.h"
#include "engine/core/StateWriter.h"
#include "engine/ui/Text.h"
#include "game/ads/RewardedAdManager.h"
#include "game/customization/VehicleMod.h"
#include "game/settings/SoundManager.h"

namespace kemudi {

namespace {
std::vector<Ref<ModController>>& Registry() {
    // Built on first use; entries that have turned empty stay here until All sweeps them out.
    static std::vector<Ref<ModController>> all;
    return all;
}
std::string Upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return s;
}
}  // namespace

std::vector<ModController*> ModController::All() {
    auto& all = Registry();
    std::erase_if(all, [](const Ref<ModController>& r) { return !r; });
    std::vector<ModController*> out;
    for (auto& r : all) out.push_back(r.Get());
    return out;
}

void ModController::Awake() { Registry().emplace_back(this); }

void ModController::OnEnable() {
    if (Transform* parent = transform().Parent()) {
        modKey = parent->gameObject().name;
        if (modKey.rfind("Panel_", 0) == 0) modKey.erase(0, 6);
    }
    // "Variant_2" is variant 2; no number there is variant 0.
    variantIndex = 0;
    const std::string& n = gameObject().name;
    if (auto first = n.find('_'); first != std::string::npos) {
        const auto second = n.find('_', first + 1);
        const std::string piece = n.substr(
            first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
        int v = 0;
        auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), v);
        if (ec == std::errc() && end == piece.data() + piece.size()) variantIndex = v;
    }
    VehicleID = prefs::VehicleID.Get();
    vehicleMod = shownVehicle;
    setupAds = adFree;
    if (tryButtonText) tryButtonText->text = Upper(modKey) + " " + std::to_string(variantIndex + 1);
    UpdateUI();
}

void ModController::Show(bool tryOn, bool adOn, bool cancelOn, bool removeOn) {
    if (tryButton) tryButton->SetActive(tryOn);
    if (watchAdButton) watchAdButton->SetActive(adOn);
    if (cancelButton) cancelButton->SetActive(cancelOn);
    if (removeButton) removeButton->SetActive(removeOn);
}

void ModController::ShowLocked() {
    Show(true, false, false, false);
    isPreviewing = false;
}

void ModController::UpdateUI() {
    const bool unlocked =
        Prefs::GetInt(VehicleMod::UnlockKey(modKey, variantIndex, VehicleID)) == 3;
    Show(!unlocked, false, false, unlocked);
    // A refresh also applies the kept variant, so UpdateAllUI changes the vehicle as well as the
    // buttons.
    if (unlocked && vehicleMod) vehicleMod->ApplyVariant(modKey, variantIndex);
}

void ModController::TryVariant() {
    // This puts every item of the key, this one included, back to locked, so it has to come before
    // the preview flag and buttons are set.
    ResetAllVariantUI();
    if (vehicleMod) vehicleMod->PreviewVariant(modKey, variantIndex);
    isPreviewing = true;
    Show(false, true, true, false);
    Log::Info("[TryVariant] Preview " + modKey + "_" + std::to_string(variantIndex));
    SoundManager::playClick();
}

void ModController::ResetAllVariantUI() {
    for (ModController* c : All())
        if (c->modKey == modKey) c->ShowLocked();
}

void ModController::UpdateAllUI(const std::string& key) {
    for (ModController* c : All())
        if (c->modKey == key) c->UpdateUI();
}

void ModController::WatchAdToUnlock() {
    if (setupAds) {
        UnlockVariant();
    } else {
        Ref<ModController> self(this);
        RewardedAdManager::Instance().ShowAd([self] {
            // The item may be gone when the reward arrives; then nothing is unlocked.
            if (self) self->UnlockVariant();
        });
    }
    SoundManager::playClick();
}

void ModController::UnlockVariant() {
    Prefs::SetInt(VehicleMod::UnlockKey(modKey, variantIndex, VehicleID), 3);
    Prefs::SetInt(VehicleMod::SelectedKey(modKey, VehicleID), variantIndex);
    if (vehicleMod) vehicleMod->ApplyVariant(modKey, variantIndex);
    isPreviewing = false;
    Show(false, false, false, true);
    Log::Info("[UnlockVariant] Unlocked " + modKey + "_" + std::to_string(variantIndex));
    // Sibling markers must be gone before UpdateAllUI, or a sibling still marked 3 would apply its
    // own variant over the new one.
    ResetOtherVariants();
    UpdateAllUI(modKey);
}

void ModController::ResetOtherVariants() {
    for (ModController* c : All()) {
        if (c == this || c->modKey != modKey) continue;
        const std::string marker = VehicleMod::UnlockKey(modKey, c->variantIndex, VehicleID);
        if (Prefs::GetInt(marker) == 3) {
            Prefs::DeleteKey(marker);
            Log::Info("[ResetOtherVariants] Removed purchase for " + modKey + "_" +
                      std::to_string(c->variantIndex));
        }
        if (c->tryButton) c->tryButton->SetActive(true);
        if (c->removeButton) c->removeButton->SetActive(false);
    }
}

void ModController::RemoveVariant() {
    if (vehicleMod) vehicleMod->RemoveVariant(modKey, variantIndex);
    Show(true, false, false, false);
    Prefs::DeleteKey(VehicleMod::UnlockKey(modKey, variantIndex, VehicleID));
    Prefs::SetInt(VehicleMod::SelectedKey(modKey, VehicleID), 0);
    Log::Info("[RemoveVariant] Removed " + modKey + "_" + std::to_string(variantIndex));
    UpdateAllUI(modKey);
}

void ModController::CancelPreview() {
    const int index = Prefs::GetInt(VehicleMod::SelectedKey(modKey, VehicleID), -1);
    // The index alone does not prove that something is kept: RemoveVariant leaves it at 0, which
    // is also a valid variant. Without a marker of 3 for it, -1 is passed to hide them all.
    if (index < 0 || Prefs::GetInt(VehicleMod::UnlockKey(modKey, index, VehicleID)) != 3) {
        if (vehicleMod) vehicleMod->PreviewVariant(modKey, -1);
        Log::Info("[CancelPreview] No unlocked variant. Hiding all " + modKey);
    } else {
        if (vehicleMod) vehicleMod->PreviewVariant(modKey, index);
        Log::Info("[CancelPreview] Back to saved variant " + modKey + "_" + std::to_string(index));
    }
    ShowLocked();
    // TryVariant showed every sibling as locked; this gives the kept one its remove button again.
    UpdateAllUI(modKey);
}

void ModController::Describe(StateWriter& w) const {
    w.Field("modKey", modKey);
    w.Field("variantIndex", variantIndex);
    w.Field("isPreviewing", isPreviewing);
}

}  // namespace kemudi
