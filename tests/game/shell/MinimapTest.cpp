/*
 * Checks where marker icons land on the minimap, how the map turns with the player, and when a
 * marker's object is removed. Make assembles a 200 by 200 map with its inner map, marker group and
 * arrow under one root; Marker adds an object in the world, and frames must run before its icon
 * can be read through Icon.
 */
#include <cmath>

#include "engine/ui/UiBuilder.h"
#include "game/shell/MapMarker.h"
#include "game/shell/MinimapManager.h"
#include "tests/game/shell/ShellFixture.h"

using namespace kemudi;
using namespace kemudi::test;

namespace {
struct Minimap : ShellFixture {
    GameObject& player = GameObject::Create("Van(Clone)");
    Canvas& canvas = Ui::MakeCanvas("Canvas");
    MinimapManager& Make() {
        auto& root = Ui::MakeRect(canvas.transform(), "Minimap", Ui::Place::Center({200, 200}));
        // Kept off while the parts and Player are filled in, so the manager does not wake before
        // it has them.
        root.gameObject().SetActive(false);
        Ui::MakeRect(root.transform(), "InnerMap", Ui::Place::Fill())
            .gameObject()
            .AddComponent<InnerMap>();
        Ui::MakeRect(root.transform(), "MarkerGroup", Ui::Place::Fill())
            .gameObject()
            .AddComponent<MarkerGroup>();
        Ui::MakeImage(root.transform(), "MapArrow", Ui::Place::Center({20, 20}))
            .gameObject()
            .AddComponent<MapArrow>();
        auto& m = root.gameObject().AddComponent<MinimapManager>();
        m.Player = &player;
        root.gameObject().SetActive(true);
        return m;
    }
    MapMarker& Marker(Vec3 at) {
        auto& go = GameObject::Create("Shop");
        go.transform().SetPosition(at);
        auto& mk = go.AddComponent<MapMarker>();
        mk.markerSprite = Sprites::Circle(16);
        return mk;
    }
    Vec2 Icon(MapMarker& m) { return m.markerImage->rectTransform().AnchoredPosition(); }
};
}  // namespace

TEST_F(Minimap, MarkersSitByDirectionAndDistanceAndPinToTheRim) {
    auto& map = Make();
    EXPECT_EQ(map.innerMapRadius, 100.0f);
    // Away from the origin, so that an icon placed by world position instead of by offset would
    // miss.
    player.transform().SetPosition({3, 0, 7});
    // World x goes to icon x and world z to icon y. A distance of 10 reaches the rim at 95, so 5
    // east gives 5 / 10 * 95 = 47.5. Offset (-30, -40) is 50 long, so its direction (-0.6, -0.8)
    // times 95 gives (-57, -76).
    const struct {
        Vec3 offset;
        Vec2 icon;
    } cases[] = {{{5, 0, 0}, {47.5f, 0}},       // half the range east
                 {{0, 2, 0}, {0, 0}},           // at the player (height does not count)
                 {{0, 0, 50}, {0, 95}},         // far north: on the rim
                 {{-30, 0, -40}, {-57, -76}}};  // far, in its true direction
    for (const auto& c : cases) {
        auto& m = Marker(player.transform().Position() + c.offset);
        rt.Frames(2, kDt);
        ASSERT_TRUE(m.isVisible());
        EXPECT_NEAR(Icon(m).x, c.icon.x, 1e-3f);
        EXPECT_NEAR(Icon(m).y, c.icon.y, 1e-3f);
    }
}

TEST_F(Minimap, TheMapTurnsWithTheHeadingWhileArrowIconsAndNorthStayUpright) {
    auto& map = Make();
    auto& north =
        Ui::MakeRect(map.transform(), "NorthIcon", Ui::Place::At({0.5f, 1}, {0, 0}, {20, 20}));
    auto& sign = Ui::MakeText(north.transform(), "N", "U", Ui::Place::Fill());
    north.gameObject().AddComponent<NorthIcon>().imageRectTransform = &sign.rectTransform();
    auto& m = Marker({10, 0, 0});
    rt.Frames(2, kDt);
    player.transform().SetEulerAngles({0, 90, 0});
    rt.Frames(2, kDt);
    EXPECT_NEAR(map.transform().EulerAngles().z, 90.0f, 1e-3f);
    // The angle between the object's rotation and the identity, w first; 0 means it stands
    // straight although the map around it has turned.
    const auto upright = [](Transform& t) {
        return Quaternion::Angle(t.Rotation(), Quat(1, 0, 0, 0));
    };
    EXPECT_NEAR(upright(map.mapArrow->transform()), 0.0f, 1e-2f);
    EXPECT_NEAR(upright(m.markerImage->transform()), 0.0f, 1e-2f);
    EXPECT_NEAR(upright(sign.transform()), 0.0f, 1e-2f);
    // A correction added again on each frame would drift off here.
    rt.Frames(3, kDt);  // and it stays so
    EXPECT_NEAR(upright(sign.transform()), 0.0f, 1e-2f);
}

TEST_F(Minimap, WithoutOneMinimapMarkedObjectsGoAndTwoAreAnError) {
    LogCapture log;
    Ref<GameObject> lonely(Marker({1, 0, 1}).gameObject());  // weak: it is freed at the frame's end
    rt.Frame(kDt);
    EXPECT_FALSE(lonely);
    // Two maps are made on purpose, and the marker loses its sprite before its first frame, so one
    // frame brings out both errors.
    Make();
    Make();
    auto& twice = Marker({1, 0, 1});
    twice.markerSprite = nullptr;
    Ref<GameObject> twiceObject(twice.gameObject());
    rt.Frame(kDt);
    EXPECT_FALSE(twiceObject);
    EXPECT_TRUE(
        log.Contains(LogLevel::Error, "You have more than one MinimapManager in the scene."));
    EXPECT_TRUE(log.Contains(LogLevel::Error, " Please, specify the marker sprite."));
}
