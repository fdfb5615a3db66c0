#pragma once
// Moves the player's vehicle at once to one of six places or to the nearest rescue point
// (an object tagged "Teleport"). Unless the game is ad-free, each jump is paid for with a
// rewarded advertisement: the reward arms the destination and shows the confirmation
// panel, whose button performs the jump. The jump stops the vehicle and hides the cut
// behind an overlay that clears in about 3.3 s.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace kemudi {

class Image;

class TeleportManager : public Behaviour {
public:
    bool setupAds = false;
    Ref<GameObject> Player;
    Ref<Image> imageFade;
    Ref<GameObject> ReadyTeleportPannel;
    std::vector<Ref<GameObject>> cranePositions;  // their transforms are the rescue points
    Ref<GameObject> closestPosition;
    Ref<GameObject> Garage, POI, GasStation, TestTrack, RestArea1, RestArea2;
    bool teleportCrane = false, teleportGarage = false, teleportPOI = false,
         teleportGasStation = false, teleportTestTrack = false, teleportRestArea1 = false,
         teleportRestArea2 = false;

    void TombolTeleportCrane();
    void TombolTeleportGarage();
    void TombolTeleportPOI();
    void TombolteleportGasStation();
    void TombolTeleportTestTrack();
    void TombolTeleportRestArea1();
    void TombolTeleportRestArea2();
    void TombolTeleport();

    Transform* GetClosestTeleportPosition(Transform& player);

    void Describe(StateWriter& w) const override;

protected:
    void Awake() override;

private:
    void Request(bool& flag, Ref<GameObject> destination, bool crane);
    void Arm(bool& flag);
    void Jump(Transform* destination);
    Transform* Destination(const Ref<GameObject>& destination, bool crane);
    bool EnsurePlayer();
    Routine Fade();
};

}  // namespace kemudi
