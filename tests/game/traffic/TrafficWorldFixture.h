/*
 * Builds a road world with traffic inside a scene and measures how far a point lies from the
 * nearest lane. LoadWorld registers a scene builder, loads it and runs one frame, and only after
 * that do Lanes and Cars have something to collect from the current runtime. The free functions at
 * the end work on the paths Lanes returns and ignore height, so slopes do not count as drifting
 * off a lane.
 */
#pragma once
// The game's world laid out with its traffic, as the Play scene does, and helpers to
// measure how cars keep to the lanes.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>

#include "content/scenes/Scenes.h"
#include "content/traffic/TrafficLayout.h"
#include "content/world/WorldBuilder.h"
#include "content/world/WorldMap.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Templates.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "game/traffic/CarAIController.h"
#include "game/traffic/CarMove.h"
#include "game/traffic/CarSensor.h"
#include "game/traffic/CarWheels.h"
#include "game/traffic/LiveryRandom.h"
#include "game/traffic/MoverCar.h"
#include "game/traffic/Perempatan.h"
#include "game/traffic/Tile.h"
#include "game/traffic/TileFinder.h"
#include "game/traffic/TrafficPath.h"
#include "game/traffic/hornSensor.h"

using namespace kemudi::content;

namespace kemudi::test {

// DeadEnd has no tile shape of its own and falls to Straight; LoadWorld passes the dead end
// separately through the deadEnd option.
inline TileShape ShapeOf(RoadShape s) {
    switch (s) {
        case RoadShape::Turn: return TileShape::Turn;
        case RoadShape::TJunction: return TileShape::T;
        case RoadShape::Crossing: return TileShape::Cross;
        default: return TileShape::Straight;
    }
}

struct TrafficWorld : ::testing::Test {
    // Declared first, so the runtime exists before the constructor body uses the engine's static
    // services, and it is destroyed after the log capture.
    Runtime rt;
    LogCapture log;
    TrafficWorld() {
        Log::SetConsole(false);
        Resources::Clear();
        // A fixed seed starts the random draws from the same point for each test.
        Random::Seed(11);
        Prefs::SetString("GameType", "Offline");
        RegisterTrafficContent();
    }
    // Lays `map` out as the play scene does, with a player marker at `player` (at the
    // spawn point when none is given).
    void LoadWorld(const WorldMap& map, std::optional<Vec3> player, bool playerBox = false) {
        // The map is captured by reference while the other two are copied, so the map must still
        // be alive whenever this builder runs.
        SceneManager::Register("World", [&map, player, playerBox](Scene& s) {
            WorldOptions o;
            o.buildings = false;
            o.onRoadTile = [](GameObject& tile, const TilePlacement& p) {
                TileTrafficOptions t;
                t.deadEnd = p.shape == RoadShape::DeadEnd;
                BuildTileTraffic(tile, ShapeOf(p.shape), t);
            };
            WorldObjects world = BuildWorld(s, map, o);
            BuildTrafficFolder(s);
            auto& p = s.CreateObject("Player");
            p.tag = "Player";
            // The spawn point is read only when no position was given, so a map without one needs
            // an explicit player position.
            p.transform().SetPosition(player ? *player : world.spawnpoint->transform().Position());
            if (playerBox) p.AddComponent<BoxCollider>().size = Vec3(2.0f, 2.5f, 8.0f);
            BuildTileFinder(s);
        });
        SceneManager::Load("World");
        rt.Frame(0.02f);
    }
    // Returns plain pointers that own nothing; they hold only as long as the scene's objects do,
    // so collect them again after a reload.
    static std::vector<TrafficPath*> Lanes() {
        std::vector<TrafficPath*> out;
        for (Component* c : Runtime::Current().AllComponents())
            if (auto* p = dynamic_cast<TrafficPath*>(c); p && !p->DestroyRequested())
                out.push_back(p);
        return out;
    }
    // The live cars: the traffic folder's children.
    static std::vector<GameObject*> Cars() {
        std::vector<GameObject*> out;
        // Kept across calls, and across tests in the same process; the search by tag runs again
        // only while this reference tests empty. With no folder the result is an empty list.
        static Ref<GameObject> folder;
        if (!folder) folder = GameObject::FindWithTag("TrafficFolder");
        if (folder)
            for (Transform* t : folder->transform().Children())
                if (!t->gameObject().DestroyRequested()) out.push_back(&t->gameObject());
        return out;
    }
};

// No bounds check: the index must lie within pathPositions.
inline Vec3 P(const TrafficPath& p, int i) { return p.pathPositions[i]->transform().Position(); }
inline Vec3 Flat(Vec3 v) { return {v.x, 0, v.z}; }

// Projects the point onto the segment and clamps to its ends. With a = (0,0,0), b = (10,0,0) and q
// = (12,5,3), t is 120/100, clamped to 1, and the distance is the length of (2,0,3), about 3.6.
// When a and b coincide, t is 0 and the result is the distance to a.
inline float DistanceToSegment(const Vec3& q, const Vec3& a, const Vec3& b) {
    const Vec3 ab = Flat(b - a), aq = Flat(q - a);
    const float len2 = Vector3::SqrMagnitude(ab);
    const float t = len2 > 0 ? std::clamp(Vector3::Dot(aq, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return Vector3::Magnitude(aq - ab * t);
}

// Without any segment to measure, the result stays at 1e9, which fails a "close to a lane" check.
// A lane that has next paths needs at least one point, and so does each of those paths, since
// their end points are read unchecked.
inline float DistanceToLanes(const Vec3& q, const std::vector<TrafficPath*>& lanes) {
    float best = 1e9f;
    for (auto* lane : lanes) {
        // Writing i + 1 < size() instead of i < size() - 1 keeps an empty lane from wrapping the
        // unsigned size around to a huge count.
        for (size_t i = 0; i + 1 < lane->pathPositions.size(); ++i)
            best = std::min(best, DistanceToSegment(q, P(*lane, int(i)), P(*lane, int(i) + 1)));
        // The few metres between one lane's end and the next one's start.
        for (auto& next : lane->nextPaths)
            best = std::min(
                best,
                DistanceToSegment(q, P(*lane, int(lane->pathPositions.size()) - 1), P(*next, 0)));
    }
    return best;
}

}  // namespace kemudi::test
