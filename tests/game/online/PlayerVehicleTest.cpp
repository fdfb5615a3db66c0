// The player's vehicle is the tagged object owned here, whichever copy came first.
#include "engine/core/GameObject.h"
#include "engine/core/Templates.h"
#include "game/parts/PlayerVehicle.h"
#include "net/views/NetworkView.h"
#include "tests/game/online/OnlineFixture.h"

namespace kemudi::test {
namespace {

class PlayerVehicle : public OnlineTest {
protected:
    PlayerVehicle() {
        rt.templateFactories["TaggedCar"] = [](GameObject& root) {
            root.tag = "Player";
            root.AddComponent<net::NetworkView>();
        };
    }
};

TEST_F(PlayerVehicle, OfflineTheTaggedVehicle) {
    Prefs::SetString("GameType", "Offline");
    EXPECT_EQ(FindPlayerVehicle(), nullptr);
    GameObject& car = *Instantiate("TaggedCar");
    Frames(1);
    EXPECT_EQ(FindPlayerVehicle(), &car);
}

TEST_F(PlayerVehicle, OnlineTheOwnCopyNotAnotherPlayersThatCameFirst) {
    Prefs::SetString("GameType", "Online");
    Device& other = JoinRoomOne();
    const std::int32_t theirs = other.client.AllocateViewId();
    other.client.SendInstantiate(theirs, "TaggedCar", {}, {});
    Frames(2);
    ASSERT_TRUE(Net().Find(theirs));
    EXPECT_EQ(FindPlayerVehicle(), nullptr);  // only another player's copy so far

    GameObject& mine = OwnCopy("TaggedCar");
    EXPECT_EQ(FindPlayerVehicle(), &mine);
}

TEST_F(PlayerVehicle, OnlineAVehicleWithoutANetworkViewIsLocal) {
    // A vehicle nobody networked has no copies elsewhere: it is this device's.
    Prefs::SetString("GameType", "Online");
    JoinRoomOne();
    GameObject& local = GameObject::Create("Showroom");
    local.tag = "Player";
    EXPECT_EQ(FindPlayerVehicle(), &local);
}

}  // namespace
}  // namespace kemudi::test
