#include "game/play/VehicleManager.h"

#include "engine/core/Prefs.h"
#include "game/prefs/GamePrefs.h"
#include "engine/core/Scene.h"
#include "engine/core/StateWriter.h"
#include "game/driving/VehicleAudio.h"
#include "game/online/VehicleNetwork.h"
#include "net/views/NetworkView.h"

namespace kemudi {

void VehicleManager::Awake() {
    vehicleAudio = GetComponent<VehicleAudio>();
    networkView = GetComponent<net::NetworkView>();
    vehicleNetwork = GetComponent<VehicleNetwork>();

    bool online;
    if (SceneManager::ActiveSceneName() == "Menu") {
        // The showroom vehicle is silent and never networked, whatever the game type.
        if (vehicleAudio) vehicleAudio->SetEnabled(false);
        if (Audio) Audio->SetActive(false);
        online = false;
    } else {
        const std::string gameType = prefs::GameType.Get();
        if (gameType != "Offline" && gameType != "Online") return;
        online = gameType == "Online";
    }
    if (Online) Online->SetActive(online);
    if (networkView) networkView->SetEnabled(online);
    if (vehicleNetwork) vehicleNetwork->SetEnabled(online);
}

void VehicleManager::Describe(StateWriter& w) const {
    w.Field("Online", Online && Online->ActiveSelf());
    w.Field("Audio", Audio && Audio->ActiveSelf());
}

}  // namespace kemudi
