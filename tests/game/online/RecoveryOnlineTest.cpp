// Online, only the owner stands its overturned vehicle up; the pose stream then carries
// the upright pose, and another player's overturned copy is left alone.
#include <cmath>

#include "OnlineFixture.h"
#include "engine/core/Templates.h"
#include "engine/physics/BoxCollider.h"
#include "engine/vehicle/VehicleSetup.h"
#include "game/driving/VehicleInput.h"
#include "game/driving/VehicleRecovery.h"
#include "game/online/VehicleNetwork.h"
#include "net/views/NetworkView.h"

namespace kemudi::test {
namespace {

class OnlineRecovery : public OnlineTest {
protected:
    OnlineRecovery() {
        Prefs::SetString("GameType", "Online");
        rt.templateFactories["TestVan"] = [](GameObject& root) {
            root.tag = "Player";
            BuildVehicle(root, VehicleSetup::Van());
            root.AddComponent<net::NetworkView>();
            root.AddComponent<VehicleInput>();
            root.AddComponent<VehicleNetwork>();
        };
        auto& ground = GameObject::Create("Ground");
        ground.transform().SetPosition({0, -0.5f, 0});
        ground.AddComponent<BoxCollider>().size = {400, 1, 400};
    }
};

TEST_F(OnlineRecovery, TheOwnerStandsItsVehicleUpAndStreamsTheUprightPose) {
    Device& other = JoinRoomOne();
    // The other player's van lies on its side here first, then ours beside it.
    const std::int32_t copyId = other.client.AllocateViewId();
    other.client.SendInstantiate(copyId, "TestVan", net::NetVec3{20, 1.2f, 0},
                                 net::NetQuat{0.7071068f, 0, 0, 0.7071068f});
    Frames(2);
    ASSERT_TRUE(Net().Find(copyId));
    GameObject& copy = Net().Find(copyId)->gameObject();
    GameObject* own = Net().Instantiate("TestVan", Vec3(0, 1.2f, 0), Quaternion::Euler(0, 45, 90));
    ASSERT_TRUE(own);

    auto& r = GameObject::Create("PanelKontrol").AddComponent<VehicleRecovery>();
    Frames(200);  // four seconds
    ASSERT_TRUE(r.player == own);
    ASSERT_TRUE(r.Offered());
    r.TombolBalik();
    EXPECT_NEAR(own->transform().Up().y, 1.0f, 1e-4f);
    EXPECT_LT(copy.transform().Up().y, 0.5f);  // not ours to stand up

    auto s = net::NetStream::ForWriting();
    own->Get<VehicleNetwork>().OnStreamWrite(s);
    ASSERT_TRUE(s.Values()[5].Is(net::ValueType::Quat));
    const net::NetQuat q = s.Values()[5].AsQuat();
    EXPECT_NEAR(q.x, 0.0f, 1e-4f);  // yaw only: upright
    EXPECT_NEAR(q.z, 0.0f, 1e-4f);
    EXPECT_NEAR(std::fabs(q.y), std::sin(Mathf::Deg2Rad * 22.5f), 1e-3f);
}

}  // namespace
}  // namespace kemudi::test
