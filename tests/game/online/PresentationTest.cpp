// How other players are shown: the word filter, far vehicles hidden and out of the
// physics, name plates turned to the camera.
#include <gtest/gtest.h>

#include "OnlineFixture.h"
#include "engine/core/Resources.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"
#include "game/online/Censor.h"
#include "game/online/PlayerCulling.h"
#include "game/online/UIBillboard.h"
#include "game/online/NamePlate.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"

namespace kemudi::test {
namespace {

TEST(Censor, ListedWordsAreStarredAsTheyReadWholeWordsUnlessTheListSaysOtherwise) {
    const std::vector<std::string> words =
        Censor::SplitLines("kata\r\nbodoh\rbangsat*\n*kontol*\n\nshit\n");
    EXPECT_EQ(words,
              (std::vector<std::string>{"kata", "bodoh", "bangsat*", "*kontol*", "", "shit", ""}));
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"Kata kata KATA", "**** **** ****"},
        {"dasar BODOH!", "dasar *****!"},
        {"sekatanya", "sekatanya"},  // a whole word only
        {"classic shitake", "classic shitake"},
        {"bangsatnya", "*******nya"},  // may end inside a word
        {"sibangsat", "sibangsat"},    // but not begin there
        {"dikontolin", "di******in"},  // either
        {"b a n g s a t", "* * * * * * *"},
        {"a b c kata", "a b c ****"},  // single letters apart from a word are not one
        {"bangs4t", "*******"},
        {"b\u0430ngsat", "*******"},  // Cyrillic a
        {"\u0412ODOH", "*****"},      // Cyrillic capital Ve for a B
        {"\uff42odoh", "*****"},      // full-width
        {"bo\u200bdoh", "*****"},     // zero-width space: gone with the word
        {"b.o.d.o.h", "*********"},
        {"b-o_d.o,h?", "*********?"},
        {"ok,shit.", "ok,****."},    // a piece between separators
        {"k\u00e1t\u00e1", "****"},  // accents
        {"aman saja", "aman saja"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Censor::Filter(c.in, words), c.out) << c.in;
}

TEST(Censor, ReadsTheBadwordResourceOnCreation) {
    Runtime rt;
    Log::SetConsole(false);
    // Added before the component is created, since that is when the list is read. The line break
    // at the end also puts an empty entry into the list.
    Resources::Add<TextAsset>("badword", std::make_shared<TextAsset>(TextAsset{"jelek\n"}));
    auto& c = GameObject::Create("Censor").AddComponent<Censor>();
    EXPECT_EQ(c.CensorText("mobil jelek"), "mobil *****");
    // Both entry points have to filter with the same list and the same disregard for case.
    EXPECT_EQ(c.checkThisText("Jelek"), "*****");
}

class Culling : public OnlineTest {};

TEST_F(Culling, AVehicleBeyondFourHundredMetresIsHiddenAndLeavesThePhysics) {
    Net().Client().SetNickName("Budi");
    ASSERT_TRUE(Net().ConnectUsingSettings());
    Frames(3);
    Net().Client().CreateRoom("Kamar Satu");
    Frames(3);
    ASSERT_TRUE(Net().Client().InRoom());
    auto& mine = GameObject::Create("Mine");
    // Normally the manager stores the player's vehicle here; without a play scene the test does so
    // by hand. It has to be a Ref<GameObject>, the type that readers of tagObject expect.
    Net().Client().LocalPlayer()->tagObject = Ref<GameObject>(&mine);
    auto& other = GameObject::Create("Other");
    auto& body = other.AddComponent<Rigidbody>();
    // The renderer sits on a child, so hiding the vehicle has to reach the whole hierarchy and not
    // just the object that carries the component.
    auto& renderer = GameObject::Create("Body", &other.transform()).AddComponent<MeshRenderer>();
    auto& culling = other.AddComponent<PlayerCulling>();
    struct Case {
        float x;
        bool shown;
    };
    // The limit itself still counts as near: 400.0 is shown and 400.5 is not. The last case comes
    // back to 10 m after two hidden ones, which shows that renderer, body and collisions are all
    // restored.
    for (Case c :
         {Case{399.0f, true}, {400.0f, true}, {400.5f, false}, {1000.0f, false}, {10.0f, true}}) {
        other.transform().SetPosition({c.x, 0, 0});
        Frames(1);
        EXPECT_EQ(culling.shown, c.shown) << c.x;
        EXPECT_EQ(renderer.Enabled(), c.shown) << c.x;
        // A hidden vehicle is made kinematic and loses its collisions together, so it neither
        // falls nor gets in the way while nobody can see it.
        EXPECT_EQ(body.isKinematic, !c.shown) << c.x;
        EXPECT_EQ(body.detectCollisions, c.shown) << c.x;
    }
}

TEST(Billboard, FacesTheWayTheCameraLooksAndKeepsItsScreenSize) {
    Runtime rt;
    auto& cam = GameObject::Create("Cam");
    cam.transform().SetPosition({0, 2, 0});
    cam.transform().SetEulerAngles({20, 70, 0});
    auto& label = GameObject::Create("Label");
    label.transform().SetPosition({30, 2, 40});  // 50 m away
    label.transform().SetLocalScale({2, 2, 2});
    auto& b = label.AddComponent<UIBillboard>();
    // Called directly, so the result does not depend on a frame or on which camera is current.
    b.Face(cam.transform());
    // Rotations pass through floating point, so directions are compared by distance and not for
    // equality.
    auto near = [](const Vec3& a, const Vec3& e) { return Vector3::Distance(a, e) < 1e-4f; };
    // The label takes over the camera's own direction and does not point at the camera. Checking
    // Up as well rules out a label that faces the right way but is rolled.
    EXPECT_TRUE(near(label.transform().Forward(), cam.transform().Forward()));
    EXPECT_TRUE(near(label.transform().Up(), cam.transform().Up()));
    EXPECT_EQ(label.transform().LocalScale(), Vec3(2.0f)) << "not scaled unless asked";
    b.scaleWithDistance = true;
    b.Face(cam.transform());
    // The offset is (30, 0, 40), hence 50 m. With scaling switched on, the scale of 2 gives way to
    // 0.5 at this distance.
    EXPECT_NEAR(b.size, 50.0f, 1e-3f);
    EXPECT_NEAR(label.transform().LocalScale().x, 0.5f, 1e-5f);
}

// Beyond the distance it grows to, a plate keeps its size in the world: far reads as far.
TEST(Billboard, AFarPlateShrinksOnTheScreen) {
    Runtime rt;
    auto& cam = GameObject::Create("Cam");
    auto& label = GameObject::Create("Label");
    auto& b = label.AddComponent<UIBillboard>();
    b.scaleWithDistance = true;
    b.growUntil = 30.0f;
    for (const auto& [z, scale] : {std::pair{10.0f, 0.1f}, {30.0f, 0.3f}, {280.0f, 0.3f}}) {
        label.transform().SetPosition({0, 0, z});
        b.Face(cam.transform());
        EXPECT_NEAR(label.transform().LocalScale().x, scale, 1e-4f) << z;
    }
}

// A plate shows only where its vehicle could be seen: not behind a building or another
// vehicle (the player's own bus too), not while its vehicle is culled; its own body, or
// the one the camera sits in, hides nothing.
TEST(NamePlates, HiddenByWhatStandsBetweenAndWhileCulled) {
    struct Case {
        const char* name;
        bool wall, culled, cameraInABody;
        bool visible;
    };
    const Case cases[] = {
        {"in the open", false, false, false, true},
        {"behind a building", true, false, false, false},
        {"culled", false, true, false, false},
        {"from the driver's seat", false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Runtime rt;
        auto& camObject = GameObject::Create("Main Camera");
        camObject.tag = "MainCamera";
        camObject.AddComponent<Camera>();
        if (c.cameraInABody) {  // the player's own bus round the camera
            auto& own = GameObject::Create("OwnBus");
            own.AddComponent<BoxCollider>().size = {2.5f, 3, 12};
            own.AddComponent<Rigidbody>().isKinematic = true;
        }
        auto& vehicle = GameObject::Create("Other");
        vehicle.transform().SetPosition({0, 0, 80});
        vehicle.AddComponent<BoxCollider>().size = {2.5f, 3, 12};
        auto& body = vehicle.AddComponent<Rigidbody>();
        body.isKinematic = true;
        auto& culling = vehicle.AddComponent<PlayerCulling>();
        auto& plate = GameObject::Create("NamePlate", &vehicle.transform());
        plate.transform().SetLocalPosition({0, 1.0f, 0});  // inside its own box's top
        auto& label = GameObject::Create("nama", &plate.transform());
        auto& seen = plate.AddComponent<NamePlate>();
        seen.label = label;
        seen.culling = culling;
        seen.vehicleBody = body;
        if (c.wall) {
            auto& wall = GameObject::Create("Building");
            wall.transform().SetPosition({0, 5, 40});
            wall.AddComponent<BoxCollider>().size = {20, 10, 10};
        }
        rt.Frame(0.02f);
        if (c.culled) culling.SetActiveState(false);
        rt.Frame(0.02f);
        EXPECT_EQ(seen.visible, c.visible);
        EXPECT_EQ(label.ActiveSelf(), c.visible);
    }
}

}  // namespace
}  // namespace kemudi::test
