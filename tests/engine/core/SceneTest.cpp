/*
 * Exercises scene loading, objects that persist across loads, and templates. The fixture registers
 * two scene builders, and each test loads them and steps frames by hand before looking at the
 * result. Small behaviours count their wake-ups, keep a single instance alive or switch a group
 * off, which exposes the order in which a scene is built and woken.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Templates.h"

using namespace kemudi;

namespace {
// Totals wake-ups over all Counter objects, including ones a test has no pointer to. It is reset
// for each test, and again where a test counts from a later point.
int gAwakes = 0;

class Counter : public Behaviour {
public:
    int awakes = 0, starts = 0;
    float value = 0;

private:
    void Awake() override {
        ++awakes;
        ++gAwakes;
    }
    void Start() override { ++starts; }
};

// A single instance: the first survives loads, a later copy destroys its own object.
class Keeper : public Behaviour {
public:
    static inline Keeper* Instance = nullptr;

private:
    void Awake() override {
        // A later copy leaves before claiming Instance or asking to persist, so the first one
        // stays registered.
        if (Instance && Instance != this) {
            Destroy(gameObject());
            return;
        }
        Instance = this;
        DontDestroyOnLoad(gameObject());
    }
    void OnDestroy() override {
        // The check matters when a duplicate is destroyed: without it, the copy would clear the
        // pointer to the survivor.
        if (Instance == this) Instance = nullptr;
    }
};

// Switches a named group off in its Awake, before the group's components wake.
class GroupSwitch : public Behaviour {
    void Awake() override {
        if (auto* g = GameObject::Find("Online")) g->SetActive(false);
    }
};

struct Scenes : ::testing::Test {
    Runtime rt;
    void SetUp() override {
        gAwakes = 0;
        SceneManager::Register("Menu", [](Scene& s) {
            s.CreateObject("Keeper").AddComponent<Keeper>();
            s.CreateObject("MenuThing").AddComponent<Counter>();
        });
        SceneManager::Register("Play", [](Scene& s) {
            // Setup comes first so that its Awake precedes Spawner's. It finds Online, created
            // after it, only because the whole scene is built before anything wakes.
            s.CreateObject("Setup").AddComponent<GroupSwitch>();
            auto& online = s.CreateObject("Online");
            s.CreateObject("Spawner", &online.transform()).AddComponent<Counter>();
            s.CreateObject("Offline").AddComponent<Counter>();
        });
    }
};
}  // namespace

TEST_F(Scenes, AsyncSingleLoadWithProgressAndPersistentInstances) {
    SceneManager::Load("Menu");
    rt.Frame(0.016f);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Menu");
    ASSERT_NE(Keeper::Instance, nullptr);
    // Held across the load so that the test can tell whether the same Keeper is still alive.
    Ref<Keeper> keeper(Keeper::Instance);

    auto op = SceneManager::LoadAsync("Play");
    ASSERT_TRUE(op);
    EXPECT_FLOAT_EQ(op->Progress(), 0.0f);
    // Holds the finished load at 0.9, with the old scene still active, until the flag is set back
    // to true.
    op->allowSceneActivation = false;
    rt.Frames(3, 0.016f);
    EXPECT_FLOAT_EQ(op->Progress(), 0.9f);  // built, waiting for activation
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Menu");
    bool completed = false;
    op->completed = [&] { completed = true; };
    op->allowSceneActivation = true;
    rt.Frame(0.016f);
    EXPECT_TRUE(op->IsDone());
    EXPECT_TRUE(completed);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Play");
    EXPECT_EQ(GameObject::Find("MenuThing"), nullptr);
    EXPECT_TRUE(keeper);  // survived the load
    EXPECT_EQ(keeper->gameObject().scene().Name(), "DontDestroyOnLoad");

    // Back to the menu: the new Keeper copy removes itself, the first stays.
    SceneManager::Load("Menu");
    rt.Frames(2, 0.016f);
    EXPECT_EQ(Keeper::Instance, keeper.Get());
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Untagged").size(), 2u);  // Keeper, MenuThing
}

TEST_F(Scenes, FirstObjectSwitchesGroupsOffBeforeTheyWake) {
    SceneManager::Load("Play");
    rt.Frame(0.016f);
    // Spawner sits under Online, which Setup switched off during its Awake.
    EXPECT_EQ(gAwakes, 1);
    auto* offline = GameObject::Find("Offline");
    ASSERT_NE(offline, nullptr);
    EXPECT_EQ(offline->GetComponent<Counter>()->starts, 1);
}

TEST_F(Scenes, UnknownSceneIsAnErrorNotACrash) {
    EXPECT_EQ(SceneManager::LoadAsync("Nowhere"), nullptr);
    rt.Frame(0.016f);
    EXPECT_EQ(SceneManager::ActiveScene(), nullptr);
}

TEST_F(Scenes, TemplatesInstantiateFreshCopiesAndPrototypesNeverWake) {
    Templates::Register("Vehicles/Van", [](GameObject& root) {
        root.tag = "Player";
        root.AddComponent<Counter>().value = 7;
        GameObject::Create("Body", &root.transform()).AddComponent<Counter>();
    });
    SceneManager::Load("Menu");
    rt.Frame(0.016f);
    // MenuThing's Counter has already woken, so counting restarts here to cover only the template
    // objects.
    gAwakes = 0;

    const GameObject* proto = Templates::Prototype("Vehicles/Van");
    ASSERT_NE(proto, nullptr);
    // The name is the last part of the template path, and copies add "(Clone)" to it.
    EXPECT_EQ(proto->name, "Van");
    EXPECT_EQ(proto->GetComponent<Counter>()->value, 7);
    EXPECT_EQ(gAwakes, 0);
    EXPECT_EQ(GameObject::FindWithTag("Player"), nullptr);  // prototypes are not in a scene

    GameObject* a = Instantiate("Vehicles/Van", {1, 2, 3});
    GameObject* b = Instantiate("Vehicles/Van");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->name, "Van(Clone)");
    EXPECT_EQ(a->Path(), "Menu/Van(Clone)");
    EXPECT_EQ(gAwakes, 4);  // awakened at once: two components each
    EXPECT_NE(a->GetComponent<Counter>(), b->GetComponent<Counter>());
    EXPECT_FLOAT_EQ(a->transform().Position().y, 2.0f);
    // Counts the two copies only; the prototype carries the same tag but isn't found.
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Player").size(), 2u);
    EXPECT_EQ(Instantiate("Vehicles/Nope"), nullptr);
}

TEST_F(Scenes, ObjectsInSceneOrderListPersistentLast) {
    SceneManager::Load("Menu");
    rt.Frame(0.016f);
    auto all = rt.ObjectsInSceneOrder();
    ASSERT_EQ(all.size(), 2u);
    // The builder creates Keeper first, but its Awake moves it to the persistent scene, which is
    // listed after the active one.
    EXPECT_EQ(all[0]->name, "MenuThing");
    EXPECT_EQ(all[1]->name, "Keeper");
}
