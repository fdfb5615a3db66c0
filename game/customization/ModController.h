#pragma once
// One variant item of a mod panel in the garage ("Panel_Spoiler/Variant_2"): try it on
// the shown vehicle, keep it after a rewarded advertisement, cancel the preview, or
// remove a kept one. At most one variant per key stays kept.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace kemudi {

class GameObject;
class Text;
class VehicleMod;

class ModController : public Behaviour {
public:
    std::string modKey;
    int variantIndex = 0;
    Ref<GameObject> tryButton, watchAdButton, cancelButton, removeButton;
    Ref<Text> tryButtonText;
    Ref<VehicleMod> vehicleMod;
    int VehicleID = 0;
    bool isPreviewing = false;
    bool setupAds = false;

    // The vehicle every item edits: the garage hands it over when a vehicle is shown.
    static inline Ref<VehicleMod> shownVehicle;
    static inline bool adFree = false;

    void UpdateUI();
    void TryVariant();
    void ResetAllVariantUI();
    static void UpdateAllUI(const std::string& modKey);
    void WatchAdToUnlock();
    void UnlockVariant();
    void ResetOtherVariants();
    void RemoveVariant();
    void CancelPreview();
    void ShowLocked();

    // Every item alive, in creation order.
    static std::vector<ModController*> All();

    void Describe(StateWriter& w) const override;

protected:
    void Awake() override;
    void OnEnable() override;

private:
    void Show(bool tryOn, bool adOn, bool cancelOn, bool removeOn);
};

}  // namespace kemudi
