#include "game/routes/RouteVehicle.h"

#include "engine/core/Prefs.h"
#include "game/prefs/GamePrefs.h"
#include "engine/core/StateWriter.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/Text.h"
#include "game/equipment/VehicleDoors.h"
#include "game/calls/EquipmentAction.h"
#include "game/routes/RoutePassengers.h"
#include "net/views/NetworkView.h"
#include "net/views/Rpc.h"

namespace kemudi {

KEMUDI_RPC(RouteVehicle, RPC_Penumpang);

namespace {
// The swing of each leaf of the passenger door, as the door buttons open it.
constexpr float kLeafAngle[3] = {75.0f, -75.0f, 165.0f};
}  // namespace

net::NetworkView* RouteVehicle::View() {
    if (!networkView) networkView = GetComponent<net::NetworkView>();
    return networkView.Get();
}

bool RouteVehicle::Mine() const {
    if (!prefs::IsOnline()) return true;
    const auto* view = networkView ? networkView.Get() : GetComponent<net::NetworkView>();
    return !view || view->IsMine();
}

void RouteVehicle::Start() {
    if (auto* doors = GetComponent<VehicleDoors>()) {
        leaves_[0] = doors->PintuKiri;
        leaves_[1] = doors->PintuDouble1;
        leaves_[2] = doors->PintuDouble2;
        for (int i = 0; i < 3; ++i)
            if (leaves_[i]) closed_[i] = leaves_[i]->transform().LocalRotation();
    }
    if (sign) sign->SetActive(!signText.empty());
}

void RouteVehicle::Tampilkan(const std::string& text, int count, bool open, int moved) {
    EquipmentAction::Run(
        View(), "RPC_Penumpang", EquipmentAction::Form::Others,
        [this, text, count, open, moved] { RPC_Penumpang(text, count, open, moved); }, text, count,
        open, moved);
}

void RouteVehicle::RPC_Penumpang(const std::string& text, int count, bool open, int moved) {
    signText = text.substr(0, 24);
    onBoard = std::max(0, count);
    doorOpen = open;
    if (signLabel) signLabel->text = signText;
    if (sign) sign->SetActive(!signText.empty());
    // The owner's own screen shows its passengers from the route itself.
    if (moved == 0 || Mine()) return;
    std::erase_if(walkers_, [](const Ref<GameObject>& w) { return !w; });
    if (static_cast<int>(walkers_.size()) >= kMaxWalkers) return;
    const Vec3 door = DoorPoint(), kerb = KerbPoint();
    if (GameObject* figure = RouteFigures::Make(onBoard, moved > 0 ? kerb : door, 0)) {
        walkers_.emplace_back(figure);
        auto& walker = figure->AddComponent<RouteWalker>();
        if (moved > 0)
            walker.Walk(kerb, door, 1.5f, true);
        else
            walker.Walk(door, kerb, 1.5f, true);
    }
}

Vec3 RouteVehicle::DoorPoint() const {
    const Transform& t = transform();
    Vec3 p = t.Position() - t.Right() * 1.3f + t.Forward() * 2.0f;
    if (leaves_[1] && leaves_[2])  // a double door: between its leaves
        p = (leaves_[1]->transform().Position() + leaves_[2]->transform().Position()) * 0.5f;
    else if (leaves_[0] && leaves_[0]->name != "Dummy")
        p = leaves_[0]->transform().Position();
    p -= t.Right() * 0.4f;  // just outside the body
    p.y = t.Position().y;
    return p;
}

Vec3 RouteVehicle::KerbPoint() const { return DoorPoint() - transform().Right() * 3.0f; }

void RouteVehicle::Update() {
    // Copies of other players' vehicles swing the passenger door as the owner's does.
    if (Mine()) return;
    const float t = Mathf::Clamp01(2.0f * Time::DeltaTime());
    for (int i = 0; i < 3; ++i) {
        if (!leaves_[i]) continue;
        const Quat target =
            doorOpen ? closed_[i] * Quaternion::AngleAxis(kLeafAngle[i], Vec::Up) : closed_[i];
        Transform& leaf = leaves_[i]->transform();
        leaf.SetLocalRotation(Quaternion::Nlerp(leaf.LocalRotation(), target, t));
    }
}

void RouteVehicle::Describe(StateWriter& w) const {
    w.Field("signText", std::string_view(signText));
    w.Field("onBoard", onBoard);
    w.Field("doorOpen", doorOpen);
}

}  // namespace kemudi
