#include "game/equipment/BasuriControl.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "game/prefs/GamePrefs.h"
#include "engine/core/StateWriter.h"
#include "game/parts/PlayerVehicle.h"
#include "game/equipment/TeloletManager.h"

namespace kemudi {

namespace {
bool Shown(const Ref<GameObject>& go) { return go && go->ActiveSelf(); }
}  // namespace

void BasuriControl::Awake() {
    VehicleID = prefs::VehicleID.Get();
    const std::string id = std::to_string(VehicleID);
    // 3 is the garage's unlocked mark; anything else, or no key, keeps the family hidden.
    auto offer = [&](const Ref<GameObject>& panel, const prefs::PerId<prefs::IntKey>& unlock) {
        if (panel) panel->SetActive(unlock.Get(id) == 3);
    };
    offer(Sirene, prefs::SireneUnlock);
    offer(TeloletV3, prefs::TeloletV3Unlock);
    offer(TeloletV4, prefs::TeloletV4Unlock);
}

// The lookup is repeated on each enabling, so a vehicle that appeared or changed since is picked
// up. While none is found, the buttons do nothing.
void BasuriControl::OnEnable() {
    Player = FindPlayerVehicle();
    teloletManager = Player ? Player->GetComponent<TeloletManager>() : nullptr;
}

void BasuriControl::TombolSirene(int nomor) {
    if (teloletManager) teloletManager->TombolSirene(nomor);
}
void BasuriControl::TombolTeloletV3(int nomor) {
    if (teloletManager) teloletManager->TombolTeloletV3(nomor);
}
void BasuriControl::TombolTeloletV4(int nomor) {
    if (teloletManager) teloletManager->TombolTeloletV4(nomor);
}

void BasuriControl::Describe(StateWriter& w) const {
    w.Field("VehicleID", VehicleID);
    w.Field("Sirene", Shown(Sirene));
    w.Field("TeloletV3", Shown(TeloletV3));
    w.Field("TeloletV4", Shown(TeloletV4));
    w.Field("Player", Player ? std::string_view(Player->name) : std::string_view());
}

}  // namespace kemudi
