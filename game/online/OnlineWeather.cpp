#include "game/online/OnlineWeather.h"

#include <algorithm>

#include "engine/core/StateWriter.h"
#include "game/weather/DayCycle.h"
#include "net/views/NetworkService.h"
#include "net/views/NetworkView.h"
#include "net/views/Rpc.h"

namespace kemudi {

KEMUDI_RPC(OnlineWeather, RPC_Cuaca);

namespace {
net::RoomClient& Client() { return net::NetworkService::Instance().Client(); }
}  // namespace

void OnlineWeather::Awake() { networkView = GetComponent<net::NetworkView>(); }

void OnlineWeather::Update() {
    net::RoomClient& client = Client();
    DayCycle* day = DayCycle::Current();
    if (!client.InRoom() || !day) {
        wasMaster_ = false;
        sentVersion_ = -1;
        haveRoomWeather = false;
        return;
    }
    if (client.IsMasterClient()) {
        // Once on becoming master (a new room, or the master left), then on each change.
        if (!wasMaster_ || day->Version() != sentVersion_) {
            if (networkView &&
                networkView->RPC("RPC_Cuaca", net::RpcTarget::OthersBuffered, day->timeOfDay,
                                 day->raining))
                sentVersion_ = day->Version();
        }
        wasMaster_ = true;
        return;
    }
    wasMaster_ = false;
    sentVersion_ = -1;
    // The room's weather stands over a choice made here meanwhile.
    if (haveRoomWeather && (day->timeOfDay != roomTimeOfDay || day->raining != roomRain)) {
        day->SetTimeOfDay(roomTimeOfDay, false);
        day->SetRain(roomRain, false);
    }
}

void OnlineWeather::RPC_Cuaca(int timeOfDay, bool rain, const net::RpcInfo& info) {
    const net::Player* master = Client().MasterClient();
    if (!master || info.senderActor != master->actor) return;
    haveRoomWeather = true;
    roomTimeOfDay = std::clamp(timeOfDay, 0, DayCycle::kTimes - 1);
    roomRain = rain;
    if (DayCycle* day = DayCycle::Current()) {
        day->SetTimeOfDay(roomTimeOfDay, false);
        day->SetRain(roomRain, false);
    }
}

void OnlineWeather::Describe(StateWriter& w) const {
    w.Field("haveRoomWeather", haveRoomWeather);
    w.Field("roomTimeOfDay", roomTimeOfDay);
    w.Field("roomRain", roomRain);
}

}  // namespace kemudi
