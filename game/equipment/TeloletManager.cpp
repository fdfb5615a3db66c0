#include "game/equipment/TeloletManager.h"

#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Resources.h"
#include "engine/core/StateWriter.h"
#include "game/calls/EquipmentAction.h"
#include "net/views/NetworkView.h"
#include "net/views/Rpc.h"

namespace kemudi {

KEMUDI_RPC(TeloletManager, RPC_Sirene);
KEMUDI_RPC(TeloletManager, RPC_TeloletV3);
KEMUDI_RPC(TeloletManager, RPC_TeloletV4);
KEMUDI_RPC(TeloletManager, RPC_Klakson);
KEMUDI_RPC(TeloletManager, RPC_KlaksonOff);

void TeloletManager::Awake() {
    networkView = GetComponent<net::NetworkView>();
    // Only a clip's position in its list is sent, so devices need the same clips in the same order
    // to play the same horn.
    sirene = Resources::LoadAll<AudioClip>("Sirene");
    teloletV3 = Resources::LoadAll<AudioClip>("V3");
    teloletV4 = Resources::LoadAll<AudioClip>("V4");
}

void TeloletManager::TombolSirene(int nomor) {
    Press(&TeloletManager::sirene, "RPC_Sirene", nomor);
}
void TeloletManager::TombolTeloletV3(int nomor) {
    Press(&TeloletManager::teloletV3, "RPC_TeloletV3", nomor);
}
void TeloletManager::TombolTeloletV4(int nomor) {
    Press(&TeloletManager::teloletV4, "RPC_TeloletV4", nomor);
}

void TeloletManager::RPC_Sirene(int nomor) { Sound(&TeloletManager::sirene, "RPC_Sirene", nomor); }
void TeloletManager::RPC_TeloletV3(int nomor) {
    Sound(&TeloletManager::teloletV3, "RPC_TeloletV3", nomor);
}
void TeloletManager::RPC_TeloletV4(int nomor) {
    Sound(&TeloletManager::teloletV4, "RPC_TeloletV4", nomor);
}

void TeloletManager::TombolKlakson() {
    EquipmentAction::Run(networkView.Get(), "RPC_Klakson", EquipmentAction::Form::Others,
                         [this] { RPC_Klakson(); });
}
void TeloletManager::TombolKlaksonOff() {
    EquipmentAction::Run(networkView.Get(), "RPC_KlaksonOff", EquipmentAction::Form::Others,
                         [this] { RPC_KlaksonOff(); });
}
void TeloletManager::RPC_Klakson() {
    if (!klakson || klakson->IsPlaying()) return;
    klakson->loop = true;
    klakson->Play();
}
void TeloletManager::RPC_KlaksonOff() {
    if (klakson) klakson->Stop();
}

void TeloletManager::Press(Family family, std::string_view method, int nomor) {
    // In every game type the horn still sounding stops.
    if (audioSource) audioSource->Stop();
    const auto& clips = this->*family;
    if (nomor < 0 || nomor >= static_cast<int>(clips.size())) {
        Log::Warning(std::string(method.substr(4)) + " " + std::to_string(nomor) +
                     " is not one of the " + std::to_string(clips.size()) +
                     " horns; nothing played");
        return;
    }
    EquipmentAction::Run(
        networkView.Get(), method, EquipmentAction::Form::Sound,
        [&] {
            if (audioSource) audioSource->PlayOneShot(clips[nomor], 1.0f);
        },
        nomor);
}

// Makes no remote call of its own, so a received horn is not sent on again.
void TeloletManager::Sound(Family family, std::string_view method, int nomor) {
    if (audioSource) audioSource->Stop();
    const auto& clips = this->*family;
    // The number comes from another player's device: one outside the list is dropped.
    if (nomor < 0 || nomor >= static_cast<int>(clips.size())) {
        Log::Warning(std::string(method) + ": horn " + std::to_string(nomor) +
                     " is not one of the " + std::to_string(clips.size()) + " here; ignored");
        return;
    }
    if (audioSource) audioSource->PlayOneShot(clips[nomor], 1.0f);
}

void TeloletManager::Describe(StateWriter& w) const {
    w.Field("sirene", static_cast<int>(sirene.size()));
    w.Field("teloletV3", static_cast<int>(teloletV3.size()));
    w.Field("teloletV4", static_cast<int>(teloletV4.size()));
    w.Field("isPlaying", audioSource && audioSource->IsPlaying());
    w.Field("klakson", klakson && klakson->IsPlaying());
}

}  // namespace kemudi
