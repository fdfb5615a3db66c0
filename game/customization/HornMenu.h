#pragma once
// The garage's horn tab: the siren and the V3 and V4 horn families of the shown vehicle,
// each unlocked for good after a rewarded advertisement (at once in an ad-free build).
// The driving screen's horn panel offers a family only when its key holds 3.
#include <array>
#include <string>

#include "game/prefs/GamePrefs.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace kemudi {

class GameObject;
class Text;

class HornMenu : public Behaviour {
public:
    static constexpr std::array<const char*, 3> kKeys = {prefs::SireneUnlock.key.name,
                                                         prefs::TeloletV3Unlock.key.name,
                                                         prefs::TeloletV4Unlock.key.name};
    static constexpr int kUnlocked = 3;

    bool setupAds = false;
    int VehicleID = 0;
    std::array<Ref<GameObject>, 3> unlockButtons;  // hidden once the family is unlocked
    std::array<Ref<Text>, 3> stateTexts;           // "Terkunci" or "Terbuka"

    static bool IsUnlocked(int family, int vehicleId);
    // The button of a family: shows an advertisement, the reward unlocks.
    void WatchAdToUnlock(int family);
    void Unlock(int family, int vehicleId);
    void UpdateUI();

    void Describe(StateWriter& w) const override;

protected:
    void OnEnable() override { UpdateUI(); }
};

}  // namespace kemudi
