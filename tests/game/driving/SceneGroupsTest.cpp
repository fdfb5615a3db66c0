// The play scene's set-up: game type groups, steering control, view distance.
#include "DrivingFixture.h"
#include "engine/render/Camera.h"
#include "game/driving/ControllerManager.h"
#include "game/driving/GameType.h"
#include "game/driving/SceneSetup.h"

namespace kemudi::test {
namespace {

// Counts its wake-ups, to see which groups ever came alive.
class Probe : public Behaviour {
public:
    // Stays 0 as long as the object has never been active, which a plain active check afterwards
    // could not show.
    int awakes = 0;

protected:
    void Awake() override { ++awakes; }
};

using PlayScene = DrivingTest;

// Only the exact strings "Offline" and "Online" switch anything. An absent, empty, differently
// cased or space-padded value leaves both groups as authored.
TEST_F(PlayScene, GameTypeSwitchesGroupsBeforeTheyWake) {
    struct Case {
        const char* stored;  // nullptr: no key
        bool offline, online;
    };
    // Authored: both groups active, so "changes nothing" shows as both staying on.
    const Case cases[] = {
        {"Offline", true, false}, {"Online", false, true}, {nullptr, true, true},
        {"", true, true},         {"offline", true, true}, {"Online ", true, true},
    };
    for (const Case& c : cases) {
        Runtime& local = Fresh();
        if (c.stored) Prefs::SetString("GameType", c.stored);
        Probe* offlineProbe = nullptr;
        Probe* onlineProbe = nullptr;
        // The builder writes to this iteration's locals by reference, which works because Load and
        // the first frame run before they go out of scope.
        SceneManager::Register("Play", [&](Scene& s) {
            // Created ahead of the groups, with its references filled in further down. The
            // expected count of 0 for a switched-off group holds only if nothing wakes until the
            // builder has finished.
            auto& type = s.CreateObject("GameType").AddComponent<GameType>();
            auto& offline = s.CreateObject("Offline");
            // The probe sits on a child, so the test also covers objects that are inactive only
            // through their parent.
            offlineProbe = &s.CreateObject("Spawner", &offline.transform()).AddComponent<Probe>();
            auto& online = s.CreateObject("Online");
            onlineProbe = &s.CreateObject("Room", &online.transform()).AddComponent<Probe>();
            type.Offline = offline;
            type.Online = online;
            type.CanvasOffline = s.CreateObject("CanvasOffline");
            type.CanvasOnline = s.CreateObject("CanvasOnline");
        });
        SceneManager::Load("Play");
        local.Frame(0.02f);
        SCOPED_TRACE(c.stored ? c.stored : "(absent)");
        // Find skips inactive objects, so a null result here means switched off, not missing.
        EXPECT_EQ(GameObject::Find("Offline") != nullptr, c.offline);
        EXPECT_EQ(GameObject::Find("CanvasOffline") != nullptr, c.offline);
        EXPECT_EQ(GameObject::Find("Online") != nullptr, c.online);
        EXPECT_EQ(GameObject::Find("CanvasOnline") != nullptr, c.online);
        // A group switched off never woke at all.
        EXPECT_EQ(offlineProbe->awakes, c.offline ? 1 : 0);
        EXPECT_EQ(onlineProbe->awakes, c.online ? 1 : 0);
    }
}

TEST_F(PlayScene, ControllerShowsTheChosenSteeringControl) {
    struct Case {
        const char* stored;
        bool wheel, arrows;
    };
    // Unlike the game type, an unknown value is not ignored: "" and "arrow" fall back to the
    // wheel. "Tilt" is a known choice that shows neither control. Matching is case-sensitive.
    const Case cases[] = {
        {nullptr, true, false}, {"Steer", true, false}, {"Arrow", false, true},
        {"Tilt", false, false}, {"", true, false},      {"arrow", true, false},
    };
    for (const Case& c : cases) {
        Fresh();
        if (c.stored) Prefs::SetString("Controller", c.stored);
        auto& wheel = GameObject::Create("Setir");
        auto& arrows = GameObject::Create("Arrows");
        // Wheel on and arrows off is the starting state, so "Arrow" must change both objects and
        // "Tilt" must switch the wheel off.
        arrows.SetActive(false);
        auto& manager = GameObject::Create("Controller");
        // Kept inactive while the component is added, so that it does not wake before
        // SteeringWheel and Arrows are assigned.
        manager.SetActive(false);
        auto& cm = manager.AddComponent<ControllerManager>();
        cm.SteeringWheel = wheel;
        cm.Arrows = arrows;
        manager.SetActive(true);  // wakes now
        SCOPED_TRACE(c.stored ? c.stored : "(absent)");
        EXPECT_EQ(wheel.ActiveSelf(), c.wheel);
        EXPECT_EQ(arrows.ActiveSelf(), c.arrows);
    }
}

TEST_F(PlayScene, SceneSetupAppliesStoredViewDistanceOnly) {
    struct Case {
        const char* name;
        // A plain function pointer, so each case can store a different type, or nothing, under the
        // same key; the lambdas must not capture.
        void (*store)();
        float expected;
        bool warns;
    };
    // A value is refused, with a warning, when it is not a float or not above zero. There is no
    // upper limit: 20000 is applied as stored. An absent key keeps the camera's value silently.
    const Case cases[] = {
        {"absent", [] {}, 1000.0f, false},
        {"stored", [] { Prefs::SetFloat("farClip", 350.5f); }, 350.5f, false},
        {"beyond the slider", [] { Prefs::SetFloat("farClip", 20000.0f); }, 20000.0f, false},
        {"not a float", [] { Prefs::SetString("farClip", "far"); }, 1000.0f, true},
        {"zero", [] { Prefs::SetFloat("farClip", 0.0f); }, 1000.0f, true},
        {"negative", [] { Prefs::SetFloat("farClip", -50.0f); }, 1000.0f, true},
    };
    for (const Case& c : cases) {
        Runtime& local = Fresh();
        LogCapture log;
        // Must follow Fresh, which would otherwise discard the stored value, and come before the
        // load that reads it.
        c.store();
        SceneManager::Register("Play", [](Scene& s) {
            // The setup comes first, the camera later: it is found on the first frame.
            s.CreateObject("SceneSetup").AddComponent<SceneSetup>();
            auto& cam = s.CreateObject("Main Camera");
            cam.tag = "MainCamera";
            // The authored distance, so an expected 1000 in the table means the setup left the
            // camera alone.
            cam.AddComponent<Camera>().farClipPlane = 1000.0f;
        });
        SceneManager::Load("Play");
        local.Frame(0.02f);
        SCOPED_TRACE(c.name);
        ASSERT_NE(Camera::Main(), nullptr);
        EXPECT_FLOAT_EQ(Camera::Main()->farClipPlane, c.expected);
        EXPECT_EQ(log.Contains(LogLevel::Warning, "farClip is not a usable view distance"),
                  c.warns);
    }
}

}  // namespace
}  // namespace kemudi::test
