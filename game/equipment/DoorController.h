#pragma once
// Swings the doors of the player's vehicle toward open or closed. Each door has a
// target rotation that a button (or digit key) turns once per change of the requested
// state; the door itself eases toward its target every frame and never snaps, so a
// second press while a door is moving sends it back from wherever it has reached.
// Door movement is local only: other players' copies keep their doors as authored.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"

namespace kemudi {

class GameObject;
class VehicleDoors;

class DoorController : public Behaviour {
public:
    Ref<GameObject> player;
    Ref<VehicleDoors> vehicleDoors;

    // Copies of the vehicle's door objects, taken on the first frame.
    Ref<GameObject> PintuKiri, PintuDouble1, PintuDouble2, PintuKanan, PintuAtas, PintuBawah;

    // Target local rotations; the closed pose is the one found on the first frame.
    Quat Rotasi_Pintu_Kiri{1, 0, 0, 0};
    Quat Rotasi_Pintu_Double1{1, 0, 0, 0};
    Quat Rotasi_Pintu_Double2{1, 0, 0, 0};
    Quat Rotasi_Pintu_Kanan{1, 0, 0, 0};
    Quat Rotasi_Pintu_Atas{1, 0, 0, 0};
    Quat Rotasi_Pintu_Bawah{1, 0, 0, 0};

    // Closed-state flags (doors start closed) and the requested-open flags.
    bool kiri = true, kanan = true, atas = true, bawah = true;
    bool rotateKiri = false, rotateKanan = false, rotateAtas = false, rotateBawah = false;

    // Door buttons of the control panel.
    void BukaPintuKiri();
    void BukaPintuKanan();
    void BukaPintuAtas();
    void BukaPintuBawah();

    void Describe(StateWriter& w) const override;

protected:
    void Start() override;
    void Update() override;

private:
    void UpdateDoors(float t);
};

}  // namespace kemudi
