// A route online: the owner's vehicle tells the others who rides and whether its door is
// open; a player who joins later gets only the latest, so sees the right count at once.
#include "../online/OnlineFixture.h"
#include "engine/core/Templates.h"
#include "engine/core/Transform.h"
#include "game/equipment/VehicleDoors.h"
#include "game/routes/RoutePassengers.h"
#include "game/routes/RouteVehicle.h"
#include "net/views/NetworkView.h"

namespace kemudi::test {
namespace {

class RouteOnline : public OnlineTest {
protected:
    RouteOnline() {
        rt.templateFactories["RouteCar"] = [](GameObject& root) {
            root.AddComponent<net::NetworkView>();
            auto& door = GameObject::Create("Pintu_Kiri", &root.transform());
            root.AddComponent<VehicleDoors>().PintuKiri = &door;
            root.AddComponent<RouteVehicle>();
        };
        Prefs::SetString("GameType", "Online");
    }
    void JoinGame(const std::string& room) {
        EXPECT_TRUE(Net().ConnectUsingSettings());
        Frames(3);
        Net().Client().JoinRoom(room);
        Frames(3);
        ASSERT_TRUE(Net().Client().InRoom());
    }
    std::string Call(std::int32_t view, const std::string& args, int from) const {
        return "rpc " + std::to_string(view) + " RPC_Penumpang(" + args + ") from " +
               std::to_string(from);
    }
};

TEST_F(RouteOnline, TheOthersSeeEveryChangeAndALateJoinerOnlyTheLatestCount) {
    Device& early = DeviceInRoom("Andi", "Rute Bersama", true);
    JoinGame("Rute Bersama");
    GameObject* bus = Net().Instantiate("RouteCar", Vec3(0.0f), Quat(1, 0, 0, 0));
    ASSERT_TRUE(bus);
    Frames(1);
    auto& route = bus->Get<RouteVehicle>();
    const std::int32_t view = bus->Get<net::NetworkView>().viewID;
    route.Tampilkan("02 KOTA", 0, true, 0);
    route.Tampilkan("02 KOTA", 1, true, 1);
    route.Tampilkan("02 KOTA", 2, true, 1);
    route.Tampilkan("02 KOTA", 2, false, 0);
    Frames(2);
    EXPECT_EQ(route.onBoard, 2);  // the owner's copy at once
    EXPECT_EQ(early.Count("rpc " + std::to_string(view) + " RPC_Penumpang"), 4);
    EXPECT_TRUE(early.Saw(Call(view, "\"02 KOTA\", 1, true, 1", 2)));

    Device& late = DeviceInRoom("Cici", "Rute Bersama", false);
    EXPECT_EQ(late.Count("rpc " + std::to_string(view) + " RPC_Penumpang"), 1);
    EXPECT_TRUE(late.Saw(Call(view, "\"02 KOTA\", 2, false, 0", 2)));
}

TEST_F(RouteOnline, AJoinersCopyShowsTheSignTheCountAndTheOpenDoor) {
    Device& owner = DeviceInRoom("Andi", "Rute Bersama", true);
    const std::int32_t view = owner.client.AllocateViewId();
    ASSERT_TRUE(owner.client.SendInstantiate(view, "RouteCar", {0, 0, 0}, {0, 0, 0, 1}));
    for (int count : {1, 2, 3})
        owner.client.SendRpc(view, "RPC_Penumpang", net::RpcTarget::OthersBuffered,
                             {net::Value("03 ANTAR KOTA"), net::Value(std::int32_t(count)),
                              net::Value(true), net::Value(std::int32_t(1))});
    Frames(3);
    JoinGame("Rute Bersama");
    Frames(30);
    auto* copy = Net().Find(view);
    ASSERT_TRUE(copy);
    const auto& route = copy->gameObject().Get<RouteVehicle>();
    EXPECT_EQ(route.onBoard, 3);
    EXPECT_EQ(route.signText, "03 ANTAR KOTA");
    EXPECT_TRUE(route.doorOpen);
    // The copy swings its passenger door open, as the owner's screen does.
    const Transform* door = copy->transform().Find("Pintu_Kiri");
    ASSERT_TRUE(door);
    EXPECT_GT(Quaternion::Angle(door->LocalRotation(), Quat(1, 0, 0, 0)), 40.0f);
}

TEST_F(RouteOnline, APeerFloodingBoardingsWalksOnlyAFewFiguresAndCannotShowNonsense) {
    int made = 0;
    RouteFigures::SetMaker([&made](int, const Vec3& at, float) {
        ++made;
        auto& figure = GameObject::Create("Penumpang");
        figure.transform().SetPosition(at);
        return &figure;
    });
    Device& owner = DeviceInRoom("Andi", "Rute Bersama", true);
    const std::int32_t view = owner.client.AllocateViewId();
    ASSERT_TRUE(owner.client.SendInstantiate(view, "RouteCar", {0, 0, 0}, {0, 0, 0, 1}));
    Frames(3);
    JoinGame("Rute Bersama");
    Frames(5);
    for (int i = 0; i < 200; ++i)
        owner.client.SendRpc(view, "RPC_Penumpang", net::RpcTarget::OthersBuffered,
                             {net::Value(std::string(300, 'X')), net::Value(std::int32_t(-5)),
                              net::Value(false), net::Value(std::int32_t(1))});
    Frames(5);
    const auto& route = Net().Find(view)->gameObject().Get<RouteVehicle>();
    EXPECT_LE(made, 4);  // each walks for a second and a half; the rest are not shown
    EXPECT_GT(made, 0);
    EXPECT_EQ(route.onBoard, 0);
    EXPECT_EQ(route.signText.size(), 24u);
    RouteFigures::SetMaker(nullptr);
}

}  // namespace
}  // namespace kemudi::test
