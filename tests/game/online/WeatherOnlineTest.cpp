// The room's time of day and rain are its master client's: a joiner takes them from the
// buffer without storing them as its own, a call from anyone else is ignored, and the
// game as master sends its choice once, and again when it changes it.
#include "OnlineFixture.h"
#include "game/online/OnlineWeather.h"
#include "game/weather/DayCycle.h"
#include "net/views/NetworkView.h"

namespace kemudi::test {
namespace {

using net::RpcTarget;
using net::Value;

class RoomWeather : public OnlineTest {
protected:
    void LoadPlay() {
        LoadScene("Play", [this](Scene&) {
            day = &GameObject::Create("DayCycle").AddComponent<DayCycle>();
            auto& go = GameObject::Create("RoomWeather");
            go.AddComponent<net::NetworkView>().viewID = OnlineWeather::kViewId;
            weather = &go.AddComponent<OnlineWeather>();
        });
        Net().Client().SetNickName("Budi");
    }
    DayCycle* day = nullptr;
    OnlineWeather* weather = nullptr;
};

TEST_F(RoomWeather, AJoinerTakesTheMastersWeatherFromTheBufferAndKeepsItsOwnStored) {
    Prefs::SetInt("TimeOfDay", 1);
    LoadPlay();
    Device& andi = DeviceInRoom("Andi", "Room One", true);  // the master
    andi.client.SendRpc(OnlineWeather::kViewId, "RPC_Cuaca", RpcTarget::OthersBuffered,
                        {Value(std::int32_t(3)), Value(true)});
    Frames(2);
    Device& cici = DeviceInRoom("Cici", "Room One", false);
    GameJoins();
    Frames(3);
    EXPECT_EQ(day->timeOfDay, 3);
    EXPECT_TRUE(day->raining);
    EXPECT_EQ(Prefs::GetInt("TimeOfDay"), 1);  // the player's own choice is untouched
    EXPECT_EQ(Prefs::GetInt("Rain", 0), 0);

    // Only the master sets it: another guest's call changes nothing.
    cici.client.SendRpc(OnlineWeather::kViewId, "RPC_Cuaca", RpcTarget::OthersBuffered,
                        {Value(std::int32_t(0)), Value(false)});
    Frames(3);
    EXPECT_EQ(day->timeOfDay, 3);
    // And a choice made here while in the room gives way to the room's.
    day->SetTimeOfDay(2);
    Frames(2);
    EXPECT_EQ(day->timeOfDay, 3);
}

TEST_F(RoomWeather, AsMasterTheGameSendsItsChoiceOnceAndOnEachChange) {
    Prefs::SetInt("TimeOfDay", 2);
    LoadPlay();
    ASSERT_TRUE(Net().ConnectUsingSettings());
    Frames(3);
    Net().Client().CreateRoom("Senja");
    Frames(10);
    Device& andi = DeviceInRoom("Andi", "Senja", false);  // joins later: from the buffer
    Frames(3);
    const std::string call = "rpc 2 RPC_Cuaca(2, false) from 1";
    EXPECT_EQ(andi.Count("rpc 2 RPC_Cuaca"), 1) << "sent once, not every frame";
    EXPECT_TRUE(andi.Saw(call));
    day->SetRain(true);
    Frames(3);
    EXPECT_TRUE(andi.Saw("rpc 2 RPC_Cuaca(2, true) from 1"));
    EXPECT_EQ(andi.Count("rpc 2 RPC_Cuaca"), 2);
}

}  // namespace
}  // namespace kemudi::test
