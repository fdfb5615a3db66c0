#include "game/shell/TeleportManager.h"

#include "engine/core/Log.h"
#include "engine/core/StateWriter.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Image.h"
#include "game/ads/RewardedAdManager.h"
#include "game/parts/PlayerVehicle.h"

namespace kemudi {

void TeleportManager::Awake() {
    // Collected once, added to points already in the list; objects tagged later are not picked up.
    for (GameObject* go : GameObject::FindGameObjectsWithTag("Teleport"))
        cranePositions.emplace_back(go);
}

// Looks the vehicle up only while the reference is empty, so one that was assigned or found
// earlier is kept.
bool TeleportManager::EnsurePlayer() {
    if (!Player) Player = FindPlayerVehicle();
    if (Player) return true;
    Log::Warning("Teleport: no player vehicle to move");
    return false;
}

Transform* TeleportManager::GetClosestTeleportPosition(Transform& player) {
    const Vec3 p = player.Position();
    GameObject* best = nullptr;
    float bestDistance = 0.0f;
    for (const auto& ref : cranePositions) {
        GameObject* go = ref.Get();
        if (!go) continue;
        const Vec3 d = go->transform().Position() - p;
        // Squared distances rank the same as real ones and save the root. Unlike the minimap's
        // distance, height counts here.
        const float sq = glm::dot(d, d);
        if (!best || sq < bestDistance) best = go, bestDistance = sq;  // the first of equals stays
    }
    // Also cleared when no live point was found, so an old result does not linger.
    closestPosition = best;
    return best ? &best->transform() : nullptr;
}

// Null means there is nowhere to go: an unassigned place, no live rescue point, or no player to
// measure from. Callers must check before Jump.
Transform* TeleportManager::Destination(const Ref<GameObject>& destination, bool crane) {
    if (!crane) return destination ? &destination->transform() : nullptr;
    return Player ? GetClosestTeleportPosition(Player->transform()) : nullptr;
}

void TeleportManager::Jump(Transform* destination) {
    Transform& t = Player->transform();
    t.SetPositionAndRotation(destination->Position(), destination->Rotation());
    // Without this the vehicle would arrive with its old speed and spin and drive on from the new
    // spot.
    if (auto* body = Player->GetComponent<Rigidbody>()) {
        body->SetVelocity(Vec3(0.0f));
        body->SetAngularVelocity(Vec3(0.0f));
    }
    StartRoutine(Fade());
}

// Alpha falls by 0.3 per second from 1, so clearing takes 1 / 0.3, about 3.3 s. The image is
// tested again after each wait because it may be destroyed while the routine is suspended.
Routine TeleportManager::Fade() {
    if (!imageFade) co_return;
    imageFade->color.a = 1.0f;
    while (imageFade && imageFade->color.a > 0.0f) {
        co_await NextFrame{};
        if (imageFade) imageFade->color.a -= Time::DeltaTime() * 0.3f;
    }
}

void TeleportManager::Arm(bool& flag) {
    if (ReadyTeleportPannel) ReadyTeleportPannel->SetActive(true);
    flag = true;
}

// The destination passed in serves only the ad-free jump. On the advertisement path just the flag
// is kept, and TombolTeleport reads the place from its member again when the player confirms.
void TeleportManager::Request(bool& flag, Ref<GameObject> destination, bool crane) {
    if (setupAds) {
        if (!EnsurePlayer()) return;
        if (Transform* to = Destination(destination, crane))
            Jump(to);
        else
            Log::Warning("Teleport: the destination is missing");
        return;
    }
    Ref<TeleportManager> self(this);
    bool* armed = &flag;  // a member: lives as long as the component the Ref checks
    RewardedAdManager::Instance().ShowAd([self, armed] {
        if (self) self->Arm(*armed);
    });
}

void TeleportManager::TombolTeleportCrane() { Request(teleportCrane, nullptr, true); }
void TeleportManager::TombolTeleportGarage() { Request(teleportGarage, Garage, false); }
void TeleportManager::TombolTeleportPOI() { Request(teleportPOI, POI, false); }
void TeleportManager::TombolteleportGasStation() { Request(teleportGasStation, GasStation, false); }
void TeleportManager::TombolTeleportTestTrack() { Request(teleportTestTrack, TestTrack, false); }
void TeleportManager::TombolTeleportRestArea1() { Request(teleportRestArea1, RestArea1, false); }
void TeleportManager::TombolTeleportRestArea2() { Request(teleportRestArea2, RestArea2, false); }

// Performs at most one armed jump per press. If several flags are set, the first in the list wins
// and the others stay armed for later presses.
void TeleportManager::TombolTeleport() {
    struct Armed {
        bool& flag;
        Ref<GameObject> destination;
        bool crane;
        const char* log;
    };
    // Each entry's flag is a reference to the member, so clearing it through the const entry
    // disarms the component itself. The two rest areas have no log text and jump silently.
    const Armed order[] = {{teleportCrane, nullptr, true, "Crane"},
                           {teleportGarage, Garage, false, "Garage"},
                           {teleportPOI, POI, false, "POI"},
                           {teleportGasStation, GasStation, false, "GasStation"},
                           {teleportTestTrack, TestTrack, false, "TestTrack"},
                           {teleportRestArea1, RestArea1, false, nullptr},
                           {teleportRestArea2, RestArea2, false, nullptr}};
    for (const Armed& a : order) {
        if (!a.flag) continue;
        if (!EnsurePlayer()) return;  // stays armed for when the vehicle is there
        a.flag = false;
        Transform* to = Destination(a.destination, a.crane);
        if (!to) {
            Log::Warning("Teleport: the destination is missing");
            return;
        }
        Jump(to);
        if (a.log) Log::Info(a.log);
        return;
    }
}

void TeleportManager::Describe(StateWriter& w) const {
    w.Field("Player", Player ? std::string_view(Player->name) : std::string_view());
    w.Field("teleportCrane", teleportCrane);
    w.Field("teleportGarage", teleportGarage);
    w.Field("teleportPOI", teleportPOI);
    w.Field("teleportGasStation", teleportGasStation);
    w.Field("teleportTestTrack", teleportTestTrack);
    w.Field("teleportRestArea1", teleportRestArea1);
    w.Field("teleportRestArea2", teleportRestArea2);
    // Reports 0, the same as a cleared overlay, when no image is assigned.
    w.Field("fade", imageFade ? imageFade->color.a : 0.0f);
}

}  // namespace kemudi
