#pragma once
// A vehicle's side of a route: its destination sign, how many ride in it and whether
// its passenger door stands open. The owner's route manager tells it; online the same
// call goes to the other players, buffered (the latest replaces the one before), so
// every copy of the vehicle shows the sign, the door moving and people getting on and
// off, and a player who joins later finds the right count on board.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/math/Math.h"

namespace kemudi {

class Text;
namespace net {
class NetworkView;
}

class RouteVehicle : public Behaviour {
public:
    Ref<net::NetworkView> networkView;  // fetched from this object when not set
    Ref<GameObject> sign;               // the destination sign, shown while a route runs
    Ref<Text> signLabel;                // what the sign shows
    std::string signText;
    int onBoard = 0;
    bool doorOpen = false;

    // On the owner: what the vehicle shows now; moved is +1 when someone got on, -1 when
    // someone got off, else 0.
    void Tampilkan(const std::string& sign, int onBoard, bool doorOpen, int moved);
    void RPC_Penumpang(const std::string& sign, int onBoard, bool doorOpen, int moved);

    // Where people stand to get in (at the passenger door, on the ground) and a few
    // steps out from it.
    Vec3 DoorPoint() const;
    Vec3 KerbPoint() const;

    void Describe(StateWriter& w) const override;

protected:
    void Start() override;
    void Update() override;

private:
    bool Mine() const;
    net::NetworkView* View();
    // People walking to or from this copy's door: a few at most, however fast the calls come.
    static constexpr int kMaxWalkers = 4;
    std::vector<Ref<GameObject>> walkers_;
    Ref<GameObject> leaves_[3];
    Quat closed_[3]{Quat(1, 0, 0, 0), Quat(1, 0, 0, 0), Quat(1, 0, 0, 0)};
};

}  // namespace kemudi
