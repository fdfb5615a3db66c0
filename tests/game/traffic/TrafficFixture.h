#pragma once
// Small traffic scenes built in code: tiles with a ground collider, lanes with points,
// a player marker, and a stand-in traffic car template that only occupies its spot.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Templates.h"
#include "engine/physics/BoxCollider.h"
#include "game/traffic/MoverCar.h"
#include "game/traffic/Tile.h"
#include "game/traffic/TrafficPath.h"

namespace kemudi::test {

struct TrafficFixture : ::testing::Test {
    Runtime rt;
    LogCapture log;

    void SetUp() override {
        Log::SetConsole(false);
        Resources::Clear();
        Random::Seed(7);
        Prefs::SetString("GameType", "Offline");
    }

    // A car that only takes up room: a box on the traffic layer and the lane walker.
    static void RegisterStandInCar(const std::string& name = "Traffic/StandIn") {
        Templates::Register(name, [](GameObject& root) {
            root.tag = "Car";
            root.layer = 6;
            root.AddComponent<BoxCollider>().size = Vec3(1.8f, 1.4f, 4.0f);
            root.AddComponent<MoverCar>();
        });
    }

    static GameObject& Player(const Vec3& at) {
        auto& p = GameObject::Create("Player");
        p.tag = "Player";
        p.transform().SetPosition(at);
        return p;
    }

    static GameObject& Folder() {
        auto& f = GameObject::Create("TrafficFolder");
        f.tag = "TrafficFolder";
        return f;
    }

    // A lane below parent (or at the root) with its points at the given world positions,
    // in driving order, laid with TrafficLeft.
    static TrafficPath& Lane(const std::vector<Vec3>& points, const std::string& name = "Kiri",
                             Transform* parent = nullptr) {
        auto& lane = GameObject::Create(name, parent);
        for (size_t i = 0; i < points.size(); ++i) {
            auto& p = GameObject::Create("P" + std::to_string(i), &lane.transform());
            p.transform().SetPosition(points[i]);
        }
        auto& path = lane.AddComponent<TrafficPath>();
        path.TrafficLeft();
        return path;
    }

    // A 40 m tile root with its ground collider. Lanes are added below it before the
    // Tile component, which collects them when it wakes.
    static GameObject& TileRoot(const std::string& name, const Vec3& at, float yaw = 0.0f,
                                const Vec3& scale = Vec3(1.0f)) {
        auto& root = GameObject::Create(name);
        root.transform().SetPosition(at);
        root.transform().SetEulerAngles({0, yaw, 0});
        root.transform().SetLocalScale(scale);
        auto& box = root.AddComponent<BoxCollider>();
        box.size = Vec3(40, 1, 40);
        box.center = Vec3(0, -0.5f, 0);
        return root;
    }

    static Tile& AddTile(GameObject& root, TileShape shape, std::vector<Ref<Tile>> preset = {}) {
        auto& tile = root.AddComponent<Tile>();
        tile.tileShape = shape;
        tile.NeighborTiles = std::move(preset);
        return tile;
    }

    // Builds a scene with `build` (objects wake together when it loads, after every
    // authored field is set, as in the game) and runs its first frame.
    void Load(std::function<void()> build) {
        SceneManager::Register("TrafficTest", [build](Scene&) { build(); });
        SceneManager::Load("TrafficTest");
        rt.Frame(0.02f);
    }

    int CarCount() const {
        int n = 0;
        for (auto* go : GameObject::FindGameObjectsWithTag("Car"))
            if (!go->DestroyRequested()) ++n;
        return n;
    }
};

}  // namespace kemudi::test
