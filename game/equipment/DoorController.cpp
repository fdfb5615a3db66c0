#include "game/equipment/DoorController.h"

#include "engine/core/GameObject.h"
#include "engine/core/StateWriter.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "game/equipment/VehicleDoors.h"
#include "game/parts/PlayerVehicle.h"
#include "game/settings/SoundManager.h"
#include "game/input/DialogKeys.h"

namespace kemudi {

namespace {

// Composed on the door's own side, so the hinge axis is in the door's frame.
void Turn(Quat& target, float degrees, const Vec3& axis) {
    // The order of the product matters: with the turn on the right, the axis follows the door's
    // rest rotation and not its parent's axes.
    target = target * Quaternion::AngleAxis(degrees, axis);
}

void Ease(const Ref<GameObject>& door, const Quat& target, float t) {
    if (!door) return;
    Transform& tr = door->transform();
    // Starts from the door's present rotation each time, so a step covers a share of what is left
    // and the door slows as it nears the target.
    tr.SetLocalRotation(Quaternion::Nlerp(tr.LocalRotation(), target, t));
}

Quat LocalRotationOf(const Ref<GameObject>& door) {
    // A vehicle may lack some doors; their targets start from no rotation and Ease skips them.
    return door ? door->transform().LocalRotation() : Quat(1, 0, 0, 0);
}

}  // namespace

// Nothing turns here. Two presses before the next update cancel out, since the request is back
// where it was.
void DoorController::BukaPintuKiri() {
    rotateKiri = !rotateKiri;
    SoundManager::playClick();
}
void DoorController::BukaPintuKanan() {
    rotateKanan = !rotateKanan;
    SoundManager::playClick();
}
void DoorController::BukaPintuAtas() {
    rotateAtas = !rotateAtas;
    SoundManager::playClick();
}
void DoorController::BukaPintuBawah() {
    rotateBawah = !rotateBawah;
    SoundManager::playClick();
}

void DoorController::Start() {
    player = FindPlayerVehicle();
    vehicleDoors = player ? player->GetComponent<VehicleDoors>() : nullptr;
    // Without doors the targets stay unset and Update stops before moving anything, though presses
    // are still recorded.
    if (!vehicleDoors) return;
    PintuKiri = vehicleDoors->PintuKiri;
    PintuDouble1 = vehicleDoors->PintuDouble1;
    PintuDouble2 = vehicleDoors->PintuDouble2;
    PintuKanan = vehicleDoors->PintuKanan;
    PintuAtas = vehicleDoors->PintuAtas;
    PintuBawah = vehicleDoors->PintuBawah;
    Rotasi_Pintu_Kiri = LocalRotationOf(PintuKiri);
    Rotasi_Pintu_Double1 = LocalRotationOf(PintuDouble1);
    Rotasi_Pintu_Double2 = LocalRotationOf(PintuDouble2);
    Rotasi_Pintu_Kanan = LocalRotationOf(PintuKanan);
    Rotasi_Pintu_Atas = LocalRotationOf(PintuAtas);
    Rotasi_Pintu_Bawah = LocalRotationOf(PintuBawah);
}

void DoorController::Update() {
    // Desktop keys: the luggage door has none.
    if (DialogKeys::Pressed("1")) BukaPintuKiri();
    if (DialogKeys::Pressed("2")) BukaPintuKanan();
    if (DialogKeys::Pressed("3")) BukaPintuAtas();
    if (!vehicleDoors) return;
    UpdateDoors(Mathf::Clamp01(2.0f * Time::DeltaTime()));
}

void DoorController::UpdateDoors(float t) {
    // The closed flag makes the turn happen once. A press sets rotateKiri, the target gains 75
    // degrees and kiri becomes false, so later frames only ease. The next press takes the same 75
    // degrees off. The flag describes the target, not how far the door has swung.
    if (rotateKiri && kiri) {
        Turn(Rotasi_Pintu_Kiri, 75.0f, Vec::Up);
        // The two parts of the double door share the left door's request and flag, with their own
        // angles. Each closing angle must be the exact opposite of its opening one, or the closed
        // pose would drift with every use.
        Turn(Rotasi_Pintu_Double1, -75.0f, Vec::Up);
        Turn(Rotasi_Pintu_Double2, 165.0f, Vec::Up);
        kiri = false;
    } else if (!rotateKiri && !kiri) {
        Turn(Rotasi_Pintu_Kiri, -75.0f, Vec::Up);
        Turn(Rotasi_Pintu_Double1, 75.0f, Vec::Up);
        Turn(Rotasi_Pintu_Double2, -165.0f, Vec::Up);
        kiri = true;
    }
    Ease(PintuKiri, Rotasi_Pintu_Kiri, t);
    Ease(PintuDouble1, Rotasi_Pintu_Double1, t);
    Ease(PintuDouble2, Rotasi_Pintu_Double2, t);

    if (rotateKanan && kanan) {
        Turn(Rotasi_Pintu_Kanan, -75.0f, Vec::Up);
        kanan = false;
    } else if (!rotateKanan && !kanan) {
        Turn(Rotasi_Pintu_Kanan, 75.0f, Vec::Up);
        kanan = true;
    }
    Ease(PintuKanan, Rotasi_Pintu_Kanan, t);

    if (rotateAtas && atas) {
        // The upper and lower doors turn about the sideways axis, so they tilt up or down where
        // the others swing.
        Turn(Rotasi_Pintu_Atas, -75.0f, Vec::Left);
        atas = false;
    } else if (!rotateAtas && !atas) {
        Turn(Rotasi_Pintu_Atas, 75.0f, Vec::Left);
        atas = true;
    }
    Ease(PintuAtas, Rotasi_Pintu_Atas, t);

    if (rotateBawah && bawah) {
        // The lower door opens by 60 degrees, against the sense of the upper one.
        Turn(Rotasi_Pintu_Bawah, 60.0f, Vec::Left);
        bawah = false;
    } else if (!rotateBawah && !bawah) {
        Turn(Rotasi_Pintu_Bawah, -60.0f, Vec::Left);
        bawah = true;
    }
    Ease(PintuBawah, Rotasi_Pintu_Bawah, t);
}

void DoorController::Describe(StateWriter& w) const {
    w.Field("kiri", kiri);
    w.Field("kanan", kanan);
    w.Field("atas", atas);
    w.Field("bawah", bawah);
    w.Field("rotateKiri", rotateKiri);
    w.Field("rotateKanan", rotateKanan);
    w.Field("rotateAtas", rotateAtas);
    w.Field("rotateBawah", rotateBawah);
    w.Field("hasDoors", static_cast<bool>(vehicleDoors));
}

}  // namespace kemudi
