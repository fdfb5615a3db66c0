// The offline spawn, the hide-controls toggle and the menu button.
#include "DrivingFixture.h"
#include "engine/core/Templates.h"
#include "engine/ui/CanvasGroup.h"
#include "game/play/ButtonManager.h"
#include "game/play/GameManager.h"

namespace kemudi::test {
namespace {

// The offline scene in small: a spawner with two vehicle templates, a panel, a hub.
class OfflineSpawn : public DrivingTest {
protected:
    // The single-load tests start from this reset; the table test calls Reset again for each case.
    OfflineSpawn() { Reset(); }
    // Starts over with a new runtime, so a VehicleID stored by one case cannot reach the next,
    // then sets what each test here relies on: the offline game type and both templates. The
    // templates tag their root "Player", which lets the tests count spawned and placed vehicles by
    // the same tag.
    void Reset() {
        Fresh();
        Prefs::SetString("GameType", "Offline");
        for (const char* name : {"Test/Van", "Test/Bus"})
            Templates::Register(name, [](GameObject& root) { root.tag = "Player"; });
    }
    // Builds and loads the scene, and points manager and buttonManager at the new components.
    // Those pointers belong to the latest load, so read them only after calling this and not
    // across a Reset.
    void Load(bool withPlacedVehicle = false) {
        LoadScene("Play", [this, withPlacedVehicle](Scene& s) {
            if (withPlacedVehicle) s.CreateObject("Placed").tag = "Player";
            auto& point = s.CreateObject("Spawnpoint");
            point.transform().SetPosition({10, 1, -4});
            // A quarter turn, unlike the default rotation, so the test can tell that the spawn
            // takes the point's heading as well as its position.
            point.transform().SetEulerAngles({0, 90, 0});
            auto& panel = s.CreateObject("PanelKontrol");
            panel.AddComponent<CanvasGroup>();
            // Starts switched off; GameObject::Find returning it later therefore shows that the
            // manager opened it.
            panel.SetActive(false);
            auto& hub = s.CreateObject("ButtonManager").AddComponent<ButtonManager>();
            auto& gm = s.CreateObject("GameManager").AddComponent<GameManager>();
            // The stored VehicleID is an index into this list: 0 gives the van, 1 the bus, and 2
            // is the first value past the end.
            gm.Vehicle = {"Test/Van", "Test/Bus"};
            gm.Spawnpoint = point;
            gm.PanelKontrol = panel;
            gm.buttonManager = hub;
            manager = &gm;
            buttonManager = &hub;
        });
    }
    GameManager* manager = nullptr;
    ButtonManager* buttonManager = nullptr;
};

TEST_F(OfflineSpawn, SpawnsTheStoredVehicleAtTheSpawnPoint) {
    struct Case {
        const char* name;
        // The sentinel cannot be -1, because -1 is itself stored in the negative case.
        int stored;  // -100: no key
        const char* spawned;
        bool warns;
    };
    const Case cases[] = {
        {"absent", -100, "Van(Clone)", false},
        {"second", 1, "Bus(Clone)", false},
        {"past the end", 2, "Van(Clone)", true},
        {"negative", -1, "Van(Clone)", true},
    };
    for (const Case& c : cases) {
        Reset();
        LogCapture log;
        if (c.stored != -100) Prefs::SetInt("VehicleID", c.stored);
        Load();
        SCOPED_TRACE(c.name);
        // Has to stop the test on failure, since the lines below dereference Player.
        ASSERT_TRUE(manager->Player);
        EXPECT_EQ(manager->Player->name, c.spawned);
        EXPECT_EQ(GameObject::FindGameObjectsWithTag("Player").size(), 1u);
        EXPECT_TRUE(buttonManager->Player == manager->Player.Get());
        const Vec3 p = manager->Player->transform().Position();
        EXPECT_NEAR(p.x, 10.0f, 1e-4f);
        EXPECT_NEAR(p.z, -4.0f, 1e-4f);
        EXPECT_NEAR(manager->Player->transform().EulerAngles().y, 90.0f, 1e-3f);
        // Counts every warning, not one particular text, so a valid or absent id must load with no
        // warning at all and a bad one with exactly one.
        EXPECT_EQ(log.Count(LogLevel::Warning), c.warns ? 1 : 0);
        EXPECT_TRUE(GameObject::Find("PanelKontrol"));
    }
}

TEST_F(OfflineSpawn, PlacedVehicleSpawnsNothingButThePanelStillOpens) {
    Load(/*withPlacedVehicle=*/true);
    // The manager does not adopt the placed vehicle: its own Player stays empty while the tag
    // count stays at one.
    EXPECT_FALSE(manager->Player);
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Player").size(), 1u);
    EXPECT_TRUE(GameObject::Find("PanelKontrol"));
}

TEST_F(OfflineSpawn, HideToggleOnlyFadesThePanel) {
    Load();
    auto* group = GameObject::Find("PanelKontrol")->GetComponent<CanvasGroup>();
    manager->ButtonHideControl();
    // True means hidden: the first press sets the flag and takes alpha to 0, the second clears it
    // and brings alpha back to 1.
    EXPECT_TRUE(manager->isKontrol);
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);
    EXPECT_TRUE(group->gameObject().ActiveSelf());  // still there, still touchable
    manager->ButtonHideControl();
    EXPECT_FALSE(manager->isKontrol);
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);
}

TEST_F(OfflineSpawn, MenuButtonGoesThroughTheSceneFlowWhenThereIsOne) {
    SceneManager::Register("Menu", [](Scene& s) { s.CreateObject("MenuThing"); });
    Load();
    int asked = 0;
    // The hook is static and captures a local by reference, so it must be cleared before this test
    // ends. Clearing it also selects the direct path for the second press.
    GameManager::LoadMenu = [&] { ++asked; };
    manager->TombolMenu();
    GameManager::LoadMenu = nullptr;
    EXPECT_EQ(asked, 1);
    // Without a scene flow the menu still loads.
    manager->TombolMenu();
    rt().Frames(3, 0.02f);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Menu");
}

}  // namespace
}  // namespace kemudi::test
