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
std::string Key(const char* name, int id) { return name + std::to_string(id); }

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
    CamberFront = Prefs::GetFloat(Key("CamberFront", id));
    CamberRear = Prefs::GetFloat(Key("CamberRear", id));
    TravelFront = Prefs::GetFloat(Key("TravelFront", id));
    TravelRear = Prefs::GetFloat(Key("TravelRear", id));
    OffsetFront = Prefs::GetFloat(Key("OffsetFront", id));
    OffsetRear = Prefs::GetFloat(Key("OffsetRear", id));
}

void Stance::LoadBase(int id) {
    WheelFL_Y = Prefs::GetFloat(Key("WheelFL_Y", id));
    WheelFR_Y = Prefs::GetFloat(Key("WheelFR_Y", id));
    WheelRL_Y = Prefs::GetFloat(Key("WheelRL_Y", id));
    WheelRR_Y = Prefs::GetFloat(Key("WheelRR_Y", id));
    WheelFL_X = Prefs::GetFloat(Key("WheelFL_X", id));
    WheelFR_X = Prefs::GetFloat(Key("WheelFR_X", id));
    WheelRL_X = Prefs::GetFloat(Key("WheelRL_X", id));
    WheelRR_X = Prefs::GetFloat(Key("WheelRR_X", id));
}

void Stance::StoreBase(int id) const {
    Prefs::SetFloat(Key("WheelFL_Y", id), WheelFL_Y);
    Prefs::SetFloat(Key("WheelFR_Y", id), WheelFR_Y);
    Prefs::SetFloat(Key("WheelRL_Y", id), WheelRL_Y);
    Prefs::SetFloat(Key("WheelRR_Y", id), WheelRR_Y);
    Prefs::SetFloat(Key("WheelFL_X", id), WheelFL_X);
    Prefs::SetFloat(Key("WheelFR_X", id), WheelFR_X);
    Prefs::SetFloat(Key("WheelRL_X", id), WheelRL_X);
    Prefs::SetFloat(Key("WheelRR_X", id), WheelRR_X);
}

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
    Place(fl, WheelFL_X - OffsetFront, WheelFL_Y - TravelFront, -CamberFront);
    Place(fr, WheelFR_X + OffsetFront, WheelFR_Y - TravelFront, CamberFront);
}

void Stance::ApplyRear(GameObject* rl, GameObject* rr) const {
    Place(rl, WheelRL_X - OffsetRear, WheelRL_Y - TravelRear, -CamberRear);
    Place(rr, WheelRR_X + OffsetRear, WheelRR_Y - TravelRear, CamberRear);
}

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
    if (!Prefs::HasKey(Key("WheelSetting", VehicleID))) {
        stance.TakeBase(WheelFL.Get(), WheelFR.Get(), WheelRL.Get(), WheelRR.Get());
        return;
    }
    stance.LoadValues(VehicleID);
    stance.LoadBase(VehicleID);
    ApplyAll(true);
}

void VehicleSuspension::SetupOtherCar() {
    if (Prefs::HasKey(Key("WheelSetting", VehicleID)))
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
