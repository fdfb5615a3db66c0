#include "game/driving/VehicleSuspension.h"

#include <charconv>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "game/prefs/GamePrefs.h"
#include "engine/core/Scene.h"
#include "engine/core/StateWriter.h"
#include "game/parts/VehiclePart.h"
#include "net/views/NetworkView.h"

namespace kemudi {

KEMUDI_RPC(VehicleSuspension, SetSuspension);

namespace {

void Place(GameObject* wheel, float x, float y, float camber) {
    if (!wheel) return;
    Transform& t = wheel->transform();
    const Vec3 p = t.LocalPosition();
    t.SetLocalPosition({x, y, p.z});
    t.SetLocalEulerAngles({0, 0, camber});
}
void Turn(GameObject* wheel, float camber) {
    if (wheel) wheel->transform().SetLocalEulerAngles({0, 0, camber});
}
// Lowered from where the template put them: a second setting replaces the first.
void Lower(GameObject* lamps, float base, float by) {
    if (!lamps) return;
    const Vec3 p = lamps->transform().LocalPosition();
    lamps->transform().SetLocalPosition({p.x, base - by, p.z});
}
}  // namespace

void Stance::LoadValues(int id) {
    CamberFront = prefs::CamberFront.Get(id);
    CamberRear = prefs::CamberRear.Get(id);
    TravelFront = prefs::TravelFront.Get(id);
    TravelRear = prefs::TravelRear.Get(id);
    OffsetFront = prefs::OffsetFront.Get(id);
    OffsetRear = prefs::OffsetRear.Get(id);
}

void Stance::LoadBase(int id) {
    WheelFL_Y = prefs::WheelFL_Y.Get(id);
    WheelFR_Y = prefs::WheelFR_Y.Get(id);
    WheelRL_Y = prefs::WheelRL_Y.Get(id);
    WheelRR_Y = prefs::WheelRR_Y.Get(id);
    WheelFL_X = prefs::WheelFL_X.Get(id);
    WheelFR_X = prefs::WheelFR_X.Get(id);
    WheelRL_X = prefs::WheelRL_X.Get(id);
    WheelRR_X = prefs::WheelRR_X.Get(id);
}

void Stance::StoreBase(int id) const {
    prefs::WheelFL_Y.Set(id, WheelFL_Y);
    prefs::WheelFR_Y.Set(id, WheelFR_Y);
    prefs::WheelRL_Y.Set(id, WheelRL_Y);
    prefs::WheelRR_Y.Set(id, WheelRR_Y);
    prefs::WheelFL_X.Set(id, WheelFL_X);
    prefs::WheelFR_X.Set(id, WheelFR_X);
    prefs::WheelRL_X.Set(id, WheelRL_X);
    prefs::WheelRR_X.Set(id, WheelRR_X);
}

// Reads where the wheels are now, so it belongs before any Apply call; afterwards the travel and
// offset would be taken into the base and applied twice. A missing wheel keeps its earlier
// numbers.
void Stance::TakeBase(GameObject* fl, GameObject* fr, GameObject* rl, GameObject* rr) {
    auto take = [](GameObject* w, float& x, float& y) {
        if (!w) return;
        x = w->transform().LocalPosition().x;
        y = w->transform().LocalPosition().y;
    };
    take(fl, WheelFL_X, WheelFL_Y);
    take(fr, WheelFR_X, WheelFR_Y);
    take(rl, WheelRL_X, WheelRL_Y);
    take(rr, WheelRR_X, WheelRR_Y);
}

void Stance::ApplyFront(GameObject* fl, GameObject* fr) const {
    // Left and right mirror each other in offset and camber. With bases of -0.8 and 0.8 and an
    // offset of 0.1, the wheels go to -0.9 and 0.9. Travel is subtracted on both sides, so 0.05
    // takes a height of 0.40 to 0.35.
    Place(fl, WheelFL_X - OffsetFront, WheelFL_Y - TravelFront, -CamberFront);
    Place(fr, WheelFR_X + OffsetFront, WheelFR_Y - TravelFront, CamberFront);
}

void Stance::ApplyRear(GameObject* rl, GameObject* rr) const {
    Place(rl, WheelRL_X - OffsetRear, WheelRL_Y - TravelRear, -CamberRear);
    Place(rr, WheelRR_X + OffsetRear, WheelRR_Y - TravelRear, CamberRear);
}

// Changes the angle alone and leaves the wheel positions as they are, with the same signs as
// ApplyFront.
void Stance::ApplyCamberFront(GameObject* fl, GameObject* fr) const {
    Turn(fl, -CamberFront);
    Turn(fr, CamberFront);
}

void Stance::ApplyCamberRear(GameObject* rl, GameObject* rr) const {
    Turn(rl, -CamberRear);
    Turn(rr, CamberRear);
}

void VehicleSuspension::Awake() {
    networkView_ = GetComponent<net::NetworkView>();
    const bool mine = !networkView_ || networkView_->IsMine();
    if (SceneManager::ActiveSceneName() != "Play" || !prefs::IsOnline() || mine)
        SetupCarFirst();
    else
        SetupOtherCar();
}

void VehicleSuspension::ApplyAll(bool lowerLamps) {
    stance.ApplyFront(WheelFL.Get(), WheelFR.Get());
    stance.ApplyRear(WheelRL.Get(), WheelRR.Get());
    if (!lowerLamps) return;
    if (!lampBasesTaken_) {
        lampBasesTaken_ = true;
        lampFrontBase_ = LampFront ? LampFront->transform().LocalPosition().y : 0.0f;
        lampRearBase_ = LampRear ? LampRear->transform().LocalPosition().y : 0.0f;
    }
    Lower(LampFront.Get(), lampFrontBase_, stance.TravelFront);
    Lower(LampRear.Get(), lampRearBase_, stance.TravelRear);
}

void VehicleSuspension::SetupCarFirst() {
    if (!prefs::WheelSetting.Has(VehicleID)) {
        stance.TakeBase(WheelFL.Get(), WheelFR.Get(), WheelRL.Get(), WheelRR.Get());
        return;
    }
    stance.LoadValues(VehicleID);
    stance.LoadBase(VehicleID);
    ApplyAll(true);
}

void VehicleSuspension::SetupOtherCar() {
    if (prefs::WheelSetting.Has(VehicleID))
        stance.LoadBase(VehicleID);
    else
        stance.TakeBase(WheelFL.Get(), WheelFR.Get(), WheelRL.Get(), WheelRR.Get());
}

void VehicleSuspension::Start() {
    if (SceneManager::ActiveSceneName() != "Play" || !prefs::IsOnline() || !networkView_ ||
        !networkView_->IsMine())
        return;
    const Stance& s = stance;
    networkView_->RPC("SetSuspension", net::RpcTarget::OthersBuffered, s.CamberFront, s.CamberRear,
                      s.TravelFront, s.TravelRear, s.OffsetFront, s.OffsetRear);
}

void VehicleSuspension::SetSuspension(float camberFront, float camberRear, float travelFront,
                                      float travelRear, float offsetFront, float offsetRear) {
    stance.CamberFront = camberFront;
    stance.CamberRear = camberRear;
    stance.TravelFront = travelFront;
    stance.TravelRear = travelRear;
    stance.OffsetFront = offsetFront;
    stance.OffsetRear = offsetRear;
    ApplyAll(true);
}

void VehicleSuspension::Generate() {
    const std::string& n = gameObject().name;
    if (n.size() > 6) {
        int id = 0;
        auto [end, ec] = std::from_chars(n.data() + 6, n.data() + n.size(), id);
        // The rest of the name must be a whole number: "Truck_12" gives 12, while "Truck_12b" or a
        // number too large for an int leaves VehicleID unchanged.
        if (ec == std::errc() && end == n.data() + n.size()) VehicleID = id;
    }
    WheelFL = FindVehiclePart(transform(), "WheelFL_Colliders");
    WheelFR = FindVehiclePart(transform(), "WheelFR_Colliders");
    WheelRL = FindVehiclePart(transform(), "WheelRL_Colliders");
    WheelRR = FindVehiclePart(transform(), "WheelRR_Colliders");
}

void VehicleSuspension::Describe(StateWriter& w) const {
    w.Field("VehicleID", VehicleID);
    w.Field("CamberFront", stance.CamberFront);
    w.Field("CamberRear", stance.CamberRear);
    w.Field("TravelFront", stance.TravelFront);
    w.Field("TravelRear", stance.TravelRear);
    w.Field("OffsetFront", stance.OffsetFront);
    w.Field("OffsetRear", stance.OffsetRear);
}

}  // namespace kemudi
