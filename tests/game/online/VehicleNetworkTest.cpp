// The vehicle stream: what the owner writes, what a copy takes or refuses, and how a
// copy is pulled toward the owner's pose.
#include <cmath>

#include "OnlineFixture.h"
#include "engine/core/StateDump.h"
#include "engine/core/Templates.h"
#include "engine/ui/Text.h"
#include "game/character/CharacterInput.h"
#include "game/character/CharacterManager.h"
#include "game/driving/VehicleInput.h"
#include "game/online/CharacterNetwork.h"
#include "game/online/VehicleNetwork.h"
#include "net/views/NetworkView.h"

namespace kemudi::test {
namespace {

using net::NetQuat;
using net::NetVec3;
using net::Value;

class VehicleStream : public OnlineTest {
protected:
    VehicleStream() {
        Prefs::SetString("GameType", "Online");
        rt.templateFactories["TestCar"] = [](GameObject& root) {
            root.AddComponent<net::NetworkView>();
            root.AddComponent<VehicleInput>();
            auto& stream = root.AddComponent<VehicleNetwork>();
            // The owner's name appears in three places, and each label has to be tied to its own
            // field of the stream component before the vehicle is shown.
            for (const char* name : {"Nama", "FrontPlate", "RearPlate"}) {
                auto& label = GameObject::Create(name, &root.transform()).AddComponent<Text>();
                if (std::string(name) == "Nama")
                    stream.nama = &label;
                else if (std::string(name) == "FrontPlate")
                    stream.FrontPlate = &label;
                else
                    stream.RearPlate = &label;
            }
        };
        // A vehicle with its driver: the driver's stream rides on the vehicle's view.
        rt.templateFactories["TestBus"] = [](GameObject& root) {
            root.AddComponent<net::NetworkView>();
            root.AddComponent<VehicleInput>();
            root.AddComponent<VehicleNetwork>();
            auto& driver = GameObject::Create("Driver", &root.transform());
            driver.AddComponent<CharacterInput>();
            driver.AddComponent<CharacterManager>();
            // Has no view of its own and is picked up by the one on the root. It must be observed
            // after VehicleNetwork, because both read from one stream and the driver's values
            // follow the vehicle's.
            driver.AddComponent<CharacterNetwork>();
        };
    }

    // The game in a room, and the other device's car copied here.
    VehicleNetwork& RemoteCar(Device& other, const NetVec3& at) {
        // The other device allocates the id, which makes it the owner and the game's object a
        // copy. The id is kept so that tests can address later streams to it.
        remoteId = other.client.AllocateViewId();
        other.client.SendInstantiate(remoteId, "TestCar", at, NetQuat{});
        Frames(2);
        net::NetworkView* view = Net().Find(remoteId);
        EXPECT_TRUE(view);
        return *view->gameObject().GetComponent<VehicleNetwork>();
    }

    void JoinWith(Device*& other, const std::string& nick = "Andi<b>") {
        other = &JoinRoomOne(nick);
    }

    // Builds the six values in the order of the stream: steer, throttle, handbrake, brake,
    // position, rotation. Handbrake comes before brake, which is easy to swap by mistake since all
    // four are floats.
    static net::Args Values(float steer, float accell, float handbrake, float brake, NetVec3 p,
                            NetQuat q) {
        return {Value(steer), Value(accell), Value(handbrake), Value(brake), Value(p), Value(q)};
    }

    std::int32_t remoteId = 0;
};

TEST_F(VehicleStream, OwnerWritesInputsThenPoseInTheStreamsOrder) {
    Device* other = nullptr;
    JoinWith(other);
    GameObject* car = Net().Instantiate("TestCar", Vec3(1, 2, 3), Quaternion::Euler(0, 90, 0));
    ASSERT_TRUE(car);
    auto& input = car->Get<VehicleInput>();
    auto* stream = car->GetComponent<VehicleNetwork>();
    // Observed by the car's view without the content listing it.
    ASSERT_EQ(car->Get<net::NetworkView>().observed.size(), 1u);

    // Four different numbers, so that two inputs written in the wrong order can't go unnoticed.
    input.Steer = 0.25f;
    input.Accell = 0.5f;
    input.Handbrake = 0.75f;
    input.Brake = 1.0f;
    auto s = net::NetStream::ForWriting();
    stream->OnStreamWrite(s);
    const auto& v = s.Values();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(v[0], Value(0.25f));  // steer
    EXPECT_EQ(v[1], Value(0.5f));   // throttle
    EXPECT_EQ(v[2], Value(0.75f));  // handbrake
    EXPECT_EQ(v[3], Value(1.0f));   // brake
    EXPECT_EQ(v[4], Value(NetVec3{1, 2, 3}));
    ASSERT_TRUE(v[5].Is(net::ValueType::Quat));
    // A turn of 90 degrees about y has the sine of half the angle in y: sin 45° is about 0.7071.
    EXPECT_NEAR(v[5].AsQuat().y, std::sin(Mathf::Deg2Rad * 45.0f), 1e-5f);

    // What goes out stays within what the kit takes, so no copy has to refuse it.
    input.Steer = 1.7f;
    // Steer ranges from -1 to 1 and brake from 0 to 1, so 1.7 goes out as 1 and -0.2 as 0.
    input.Brake = -0.2f;
    auto clamped = net::NetStream::ForWriting();
    stream->OnStreamWrite(clamped);
    EXPECT_EQ(clamped.Values()[0], Value(1.0f));
    EXPECT_EQ(clamped.Values()[3], Value(0.0f));

    // At the send rate the other device receives it.
    Frames(10);
    // Ten frames are 0.2 s. The check asks for at least one stream and no exact number, as that
    // would tie it to the send rate.
    EXPECT_GE(other->Count("stream " + std::to_string(car->Get<net::NetworkView>().viewID)), 1);
}

TEST_F(VehicleStream, CopyTakesInputsAndPoseFromItsOwnerAndShowsTheOwnersName) {
    Device* other = nullptr;
    JoinWith(other);
    VehicleNetwork& copy = RemoteCar(*other, {0, 0, 0});
    auto& input = copy.gameObject().Get<VehicleInput>();
    // A spawned copy has no target until the first stream arrives. Without this flag it would be
    // pulled toward whatever targetPosition happens to hold.
    EXPECT_FALSE(copy.hasTarget);
    Frames(3);
    // Nothing received yet: the copy keeps its spawn pose.
    EXPECT_EQ(copy.transform().Position(), Vec3(0.0f));
    // The owner's nickname, shown as typed.
    EXPECT_EQ(copy.nama->text, "Andi<noparse><</noparse>b>");
    // Just the "<" is wrapped in noparse, which is enough to keep "<b>" from being read as a tag;
    // all three labels get this same escaped text.
    EXPECT_EQ(copy.FrontPlate->text, copy.nama->text);
    EXPECT_EQ(copy.RearPlate->text, copy.nama->text);

    other->client.SendStream(remoteId,
                             Values(-0.5f, 1.0f, 0.0f, 0.25f, {3, 0, 4}, NetQuat{0, 0, 0, 1}));
    // One frame is enough because the server is serviced before the game within Frames.
    Frames(1);
    EXPECT_EQ(copy.received, 1);
    // Set together with the target pose; from here on the physics steps may correct the copy.
    EXPECT_TRUE(copy.hasTarget);
    EXPECT_EQ(copy.targetPosition, Vec3(3, 0, 4));
    // The copy's input component drives its kit from the owner's inputs.
    EXPECT_EQ(input.Steer, -0.5f);
    EXPECT_EQ(input.Accell, 1.0f);
    EXPECT_EQ(input.Handbrake, 0.0f);
    EXPECT_EQ(input.Brake, 0.25f);
    // ...and the physics steps pull it toward the pose (5 m away: gliding).
    const float before = Vector3::Distance(copy.transform().Position(), copy.targetPosition);
    Frames(1);
    const float after = Vector3::Distance(copy.transform().Position(), copy.targetPosition);
    EXPECT_GT(before, after);
    // Still above zero, so the copy was moved part of the way and not set down on the target.
    EXPECT_GT(after, 0.0f);
}

TEST_F(VehicleStream, ValuesFromAnotherDeviceAreTakenWholeOrNotAtAll) {
    Device* other = nullptr;
    JoinWith(other);
    VehicleNetwork& copy = RemoteCar(*other, {0, 0, 0});
    auto& input = copy.gameObject().Get<VehicleInput>();
    // A good set first: its values are what the copy must still hold after each refusal below. It
    // also shows that a default NetQuat counts as a valid rotation.
    other->client.SendStream(remoteId, Values(0.1f, 0.2f, 0.3f, 0.4f, {1, 0, 1}, NetQuat{}));
    Frames(1);
    ASSERT_EQ(copy.received, 1);

    const float nan = std::nanf("");
    struct Case {
        const char* what;
        net::Args values;
    };
    // Apart from the one thing wrong in it, each row carries acceptable values that differ from
    // the good set: 0.5 for the inputs and 9 for the position. A copy that took even part of a bad
    // row would show it in its inputs or its target.
    const Case cases[] = {
        {"one value short",
         {Value(0.5f), Value(0.5f), Value(0.5f), Value(0.5f), Value(NetVec3{9, 0, 9})}},
        {"one value more",
         [] {
             auto v = Values(0.5f, 0.5f, 0.5f, 0.5f, {9, 0, 9}, NetQuat{});
             v.push_back(Value(1.0f));
             return v;
         }()},
        {"a bool for the steer",
         {Value(true), Value(0.5f), Value(0.5f), Value(0.5f), Value(NetVec3{9, 0, 9}),
          Value(NetQuat{})}},
        {"steer beyond full lock", Values(1.5f, 0.5f, 0.5f, 0.5f, {9, 0, 9}, NetQuat{})},
        {"throttle not a number", Values(0.5f, nan, 0.5f, 0.5f, {9, 0, 9}, NetQuat{})},
        {"negative handbrake", Values(0.5f, 0.5f, -0.1f, 0.5f, {9, 0, 9}, NetQuat{})},
        {"brake above one", Values(0.5f, 0.5f, 0.5f, 1.01f, {9, 0, 9}, NetQuat{})},
        {"position far outside the world", Values(0.5f, 0.5f, 0.5f, 0.5f, {9, 2e5f, 9}, NetQuat{})},
        {"position not a number", Values(0.5f, 0.5f, 0.5f, 0.5f, {9, nan, 9}, NetQuat{})},
        {"rotation of length zero", Values(0.5f, 0.5f, 0.5f, 0.5f, {9, 0, 9}, NetQuat{0, 0, 0, 0})},
        {"rotation of length two", Values(0.5f, 0.5f, 0.5f, 0.5f, {9, 0, 9}, NetQuat{0, 0, 0, 2})},
    };
    int refused = 0;
    for (const Case& c : cases) {
        // Read directly, without the server in between, so that nothing on the way can reject the
        // values before the copy does.
        auto s = net::NetStream::ForReading(c.values);
        copy.OnStreamRead(s);
        // The counter goes up by exactly one for each row while received stays at 1, so a row is
        // neither ignored in silence nor counted on both sides.
        EXPECT_EQ(copy.refused, ++refused) << c.what;
        EXPECT_EQ(copy.received, 1) << c.what;
        EXPECT_EQ(copy.targetPosition, Vec3(1, 0, 1)) << c.what;
        EXPECT_EQ(input.Steer, 0.1f) << c.what;
        EXPECT_EQ(input.Accell, 0.2f) << c.what;
    }
    // One warning for the lot: a peer sending garbage must not flood the log.
    int warnings = 0;
    for (const auto& line : log.Lines())
        warnings += line.text.find("VehicleNetwork") != std::string::npos;
    // Eleven rows were refused by now, yet the log holds a single line.
    EXPECT_EQ(warnings, 1);

    // A slightly unnormalized rotation is taken, normalized.
    auto s = net::NetStream::ForReading(Values(0, 0, 0, 0, {2, 0, 2}, NetQuat{0, 0, 0, 1.005f}));
    copy.OnStreamRead(s);
    EXPECT_EQ(copy.received, 2);
    // A length of 1.005 is close enough to be rounding, unlike the 2 refused above. It is stored
    // with length 1, because the pose correction blends with it.
    EXPECT_NEAR(copy.targetRotation.w, 1.0f, 1e-6f);
}

TEST_F(VehicleStream, CopyGlidesWithinTenMetresAndJumpsBeyond) {
    // An object without a view, moved by calling CorrectPose directly, so that exactly one step of
    // known length is measured.
    auto& go = GameObject::Create("Car");
    auto& stream = go.AddComponent<VehicleNetwork>();
    const Quat turned = Quaternion::Euler(0, 90, 0);
    struct Case {
        float distance;
        float expectedAfterStep;  // distance left after one 0.02 s step
        bool snapped;
    };
    // A step takes 0.02 * 4 = 8 % of the way.
    const Case cases[] = {
        {5.0f, 4.6f, false}, {9.9f, 9.108f, false}, {10.0f, 0.0f, true}, {50.0f, 0.0f, true}};
    for (const Case& c : cases) {
        // Back to the start for each case, since the step before has moved and turned the object.
        go.transform().SetPositionAndRotation(Vec3(0.0f), Quat(1, 0, 0, 0));
        stream.targetPosition = Vec3(0, 0, c.distance);
        stream.targetRotation = turned;
        // Within the limit 92 % of the distance is left: 5 m becomes 4.6 m and 9.9 m becomes 9.108
        // m. At exactly 10 m the copy already jumps.
        stream.CorrectPose(0.02f);
        const Vec3 p = go.transform().Position();
        EXPECT_NEAR(c.distance - p.z, c.expectedAfterStep, 1e-4f) << c.distance;
        // Rotation follows the same rule as position: a blend by the same 8 % while gliding, the
        // full target when jumping.
        const Quat expected =
            c.snapped ? turned : Quaternion::Nlerp(Quat(1, 0, 0, 0), turned, 0.08f);
        EXPECT_NEAR(Quaternion::Angle(go.transform().Rotation(), expected), 0.0f, 0.05f)
            << c.distance;
    }
    // A long step cannot overshoot: the share is clamped to the whole way.
    go.transform().SetPosition(Vec3(0.0f));
    stream.targetPosition = Vec3(0, 0, 5);
    // Here 1.0 * 4 would be four times the way, but the distance of 5 m is within gliding range,
    // so it is the clamped share and not the jump that brings it to the target.
    stream.CorrectPose(1.0f);
    EXPECT_NEAR(go.transform().Position().z, 5.0f, 1e-5f);
}

TEST_F(VehicleStream, OwnCarIsNeverPulledAndADisabledStreamWritesNothing) {
    Device* other = nullptr;
    JoinWith(other);
    GameObject* car = Net().Instantiate("TestCar", Vec3(0.0f), Quat(1, 0, 0, 0));
    ASSERT_TRUE(car);
    auto& stream = car->Get<VehicleNetwork>();
    stream.targetPosition = Vec3(0, 0, 5);
    // Imitates a received stream on the game's own car. Being the owner must outweigh a target, or
    // the car would be dragged away from its driver.
    stream.hasTarget = true;
    Frames(5);
    EXPECT_EQ(car->transform().Position(), Vec3(0.0f));

    // Offline the vehicle's manager switches the stream off: nothing goes out.
    stream.SetEnabled(false);
    auto s = net::NetStream::ForWriting();
    stream.OnStreamWrite(s);
    // No values at all, not even zeros: a reader would take zeros for a real pose at the origin.
    EXPECT_EQ(s.Count(), 0u);
}

TEST_F(VehicleStream, TheDriversStreamFollowsTheVehiclesOnItsViewAndPullsAWalkingCopy) {
    Device* other = nullptr;
    JoinWith(other);
    // Owner: the vehicle's six values, then the driver's five.
    GameObject* bus = Net().Instantiate("TestBus", Vec3(0.0f), Quat(1, 0, 0, 0));
    ASSERT_TRUE(bus);
    auto& view = bus->Get<net::NetworkView>();
    ASSERT_EQ(view.observed.size(), 2u);
    GameObject& driver = bus->transform().Find("Driver")->gameObject();
    auto& input = driver.Get<CharacterInput>();
    input.Steer = -0.5f;
    input.Accell = 1.0f;
    input.Jump = true;
    auto w = net::NetStream::ForWriting();
    // Plays the view's part by hand: all its observers write into one stream in the order of the
    // list. An entry that is no StreamObserver would make the cast yield null.
    for (auto& c : view.observed) dynamic_cast<net::StreamObserver*>(c.Get())->OnStreamWrite(w);
    ASSERT_EQ(w.Values().size(), 6u + CharacterNetwork::kValues);
    // The driver's part starts at index 6 with steer, then throttle, jump at 8, position and
    // rotation.
    EXPECT_EQ(w.Values()[6], Value(-0.5f));
    EXPECT_EQ(w.Values()[8], Value(true));

    // A copy of another player's bus takes both parts.
    remoteId = other->client.AllocateViewId();
    other->client.SendInstantiate(remoteId, "TestBus", {0, 0, 0}, NetQuat{});
    Frames(2);
    net::NetworkView* copyView = Net().Find(remoteId);
    ASSERT_TRUE(copyView);
    GameObject& copyDriver = copyView->transform().Find("Driver")->gameObject();
    auto& copyNet = copyDriver.Get<CharacterNetwork>();
    auto& copyInput = copyDriver.Get<CharacterInput>();
    auto both = Values(0.1f, 0.2f, 0.0f, 0.0f, {1, 0, 1}, NetQuat{});
    // Appends the driver's five to the vehicle's six. Unlike a vehicle's throttle in the stream, a
    // driver's may be negative, so -1 is a valid value here.
    for (Value v :
         {Value(0.25f), Value(-1.0f), Value(true), Value(NetVec3{5, 0, 5}), Value(NetQuat{})})
        both.push_back(v);
    other->client.SendStream(remoteId, both);
    Frames(1);
    // Both counters go up from one message: each component takes its own share of the eleven
    // values.
    EXPECT_EQ(copyView->gameObject().Get<VehicleNetwork>().received, 1);
    EXPECT_EQ(copyNet.received, 1);
    EXPECT_EQ(copyInput.Steer, 0.25f);
    EXPECT_EQ(copyInput.Accell, -1.0f);
    EXPECT_TRUE(copyInput.Jump);
    EXPECT_EQ(copyNet.targetPosition, Vec3(5, 0, 5));

    // Driver values out of range are refused whole; the vehicle's part still counts.
    auto bad = Values(0.1f, 0.2f, 0.0f, 0.0f, {1, 0, 1}, NetQuat{});
    for (Value v :
         {Value(3.0f), Value(0.0f), Value(false), Value(NetVec3{9, 0, 9}), Value(NetQuat{})})
        bad.push_back(v);
    auto r = net::NetStream::ForReading(bad);
    // One reader passes through both components, so the vehicle must consume exactly its six
    // values for the driver's part to begin in the right place. The steer of 3 then spoils that
    // part alone.
    for (auto& c : copyView->observed) dynamic_cast<net::StreamObserver*>(c.Get())->OnStreamRead(r);
    EXPECT_EQ(copyNet.refused, 1);
    EXPECT_EQ(copyNet.targetPosition, Vec3(5, 0, 5));
    // Two by now, because the driver's refusal does not undo what the vehicle had already taken.
    EXPECT_EQ(copyView->gameObject().Get<VehicleNetwork>().received, 2);

    // Seated, the copy rides with its vehicle; out of it, it glides within 10 m and
    // jumps beyond, as vehicles do.
    const Vec3 seat = copyDriver.transform().LocalPosition();
    // The driver has a target at (5, 0, 5) by now, so an unchanged local position shows that the
    // correction holds back while he is seated.
    Frames(3);
    EXPECT_EQ(copyDriver.transform().LocalPosition(), seat) << "not pulled while driving";
    // Driving is cleared and the character detached from the vehicle, keeping its place in the
    // world, as both are part of being out of the vehicle.
    copyDriver.Get<CharacterManager>().Driving = false;
    copyDriver.transform().SetParent(nullptr, true);
    copyDriver.transform().SetPosition(copyNet.targetPosition + Vec3(9.9f, 0, 0));
    copyNet.CorrectPose(0.02f);
    // Of 9.9 m, 92 % or 9.108 m is left, which puts x at about 14.108.
    EXPECT_NEAR(copyDriver.transform().Position().x, 5 + 9.9f * (1 - 0.08f), 1e-3f);
    // Exactly 10 m, the first distance that jumps, so the position equals the target with no
    // tolerance.
    copyDriver.transform().SetPosition(copyNet.targetPosition + Vec3(10.0f, 0, 0));
    copyNet.CorrectPose(0.02f);
    EXPECT_EQ(copyDriver.transform().Position(), copyNet.targetPosition);

    // Its player leaves: the vehicle goes, and the character out walking with it.
    Ref<GameObject> walker(copyDriver);
    // The character no longer hangs below the bus, so destroying the bus would not take it along.
    // It has to be removed separately, or a walker without a player would stay behind.
    other->client.LeaveRoom();
    Frames(3);
    EXPECT_FALSE(Net().Find(remoteId));
    EXPECT_FALSE(walker);
}

}  // namespace
}  // namespace kemudi::test
