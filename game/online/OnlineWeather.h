#pragma once
// In a room the time of day and the rain are the master client's: it sends its choice
// once, buffered, when it joins or becomes master and again whenever it changes it; the
// others (late joiners from the buffer) take it for the scene without storing it, and
// keep it over a choice of their own until they leave. A call from anyone but the
// current master is ignored.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace kemudi {

namespace net {
class NetworkView;
struct RpcInfo;
}  // namespace net

class OnlineWeather : public Behaviour {
public:
    static constexpr int kViewId = 2;  // its scene view, the same on every device
    Ref<net::NetworkView> networkView;  // on this object

    bool haveRoomWeather = false;  // a master's call has arrived in this room
    int roomTimeOfDay = 1;
    bool roomRain = false;

    void RPC_Cuaca(int timeOfDay, bool rain, const net::RpcInfo& info);

    void Describe(StateWriter& w) const override;

protected:
    void Awake() override;
    void Update() override;

private:
    bool wasMaster_ = false;
    int sentVersion_ = -1;
};

}  // namespace kemudi
