/*
 * Checks the built-in road map first as plain data and then as a built scene. The map tests
 * compare the tile chosen for a cell with the edges that must be open there, and feed the parser
 * maps it has to refuse. The scene tests register a scene whose builder calls BuildWorld, load it
 * and run one frame before they search for objects or cast rays. The built-in map is the common
 * source, so tile counts and positions in the scene can be held against it.
 */
#include <gtest/gtest.h>

#include <set>

#include "content/world/WorldBuilder.h"
#include "content/world/WorldMap.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Renderer.h"

using namespace kemudi;
using namespace kemudi::content;

TEST(WorldMap, EveryRoadCellIsPlacedWithMatchingEdges) {
    const WorldMap& map = WorldMap::Builtin();
    ASSERT_GT(map.Width(), 0);
    EXPECT_GE(map.RoadCount(), 150);
    std::set<RoadShape> shapes;
    int mirrored = 0;
    for (int r = 0; r < map.Height(); ++r)
        for (int c = 0; c < map.Width(); ++c) {
            if (!map.IsRoad(c, r)) continue;
            auto p = map.Placement(c, r);
            ASSERT_TRUE(p) << c << "," << r;
            // What the tile opens after its turn and mirroring must equal what the map wants open
            // at this cell; a mismatch would leave a road running into a closed side.
            EXPECT_EQ(PlacedEdges(*p), map.OpenEdges(c, r)) << c << "," << r;
            shapes.insert(p->shape);
            mirrored += p->mirrored;
        }
    EXPECT_EQ(shapes.size(), 5u);  // straight, turn, T, crossing, dead end
    // At least one mirrored tile must occur, or the loop above would never have tried mirroring on
    // the real map.
    EXPECT_GT(mirrored, 0);
    // About 600 m across.
    EXPECT_NEAR(map.Width() * kTileSize, 640.0f, 1.0f);
}

TEST(WorldMap, PlacementTurnsNorthTowardEast) {
    struct Case {
        TilePlacement p;
        std::uint8_t edges;
    };
    // Yaw turns north to east, east to south and so on. An unturned Turn opens north and west, so
    // 90 degrees gives east and north; mirroring swaps north and south, giving south and west. The
    // DeadEnd at 270 goes south, west, north, east, so unturned it opens south.
    const Case cases[] = {
        {{RoadShape::Straight, 0, false}, North | South},
        {{RoadShape::Straight, 90, false}, East | West},
        {{RoadShape::Turn, 0, false}, North | West},
        {{RoadShape::Turn, 90, false}, East | North},
        {{RoadShape::Turn, 0, true}, South | West},  // mirrored by a negative z scale
        {{RoadShape::TJunction, 180, false}, South | West | East},
        {{RoadShape::DeadEnd, 270, false}, East},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlacedEdges(c.p), c.edges) << RoadShapeName(c.p.shape) << " " << c.p.yaw;
}

TEST(WorldMap, BadMapsAreRefusedWithTheLine) {
    std::string error;
    EXPECT_FALSE(WorldMap::Parse("##S\n#Q#\n", error));
    EXPECT_EQ(error, "line 2: unknown tile code 'Q'");
    // The second row has two cells where the first has three; rows of unequal length are refused.
    EXPECT_FALSE(WorldMap::Parse("##S\n##\n", error));
    EXPECT_NE(error.find("line 2"), std::string::npos);
    // The tiles are valid here, but there is no S, so the map is refused for lacking a spawn.
    EXPECT_FALSE(WorldMap::Parse("; only a comment\n###\n", error));
    EXPECT_NE(error.find("spawn"), std::string::npos);
}

TEST(World, BuildsTilesAndTheNamedPoints) {
    Runtime rt;
    int tiles = 0;
    SceneManager::Register("W", [&](Scene& s) {
        WorldOptions o;
        // Called while the scene is being built; the count must come out at one call for each road
        // cell.
        o.onRoadTile = [&](GameObject&, const TilePlacement&) { ++tiles; };
        BuildWorld(s, WorldMap::Builtin(), o);
    });
    SceneManager::Load("W");
    rt.Frame(0.02f);
    EXPECT_EQ(tiles, WorldMap::Builtin().RoadCount());
    EXPECT_NE(GameObject::Find("Spawnpoint"), nullptr);
    for (const char* n : {"Garage", "POI", "GasStation", "TestTrack", "RestArea1", "RestArea2"})
        EXPECT_NE(GameObject::Find(n), nullptr) << n;
    EXPECT_EQ(GameObject::Find("OnlineSpawnPoints")->transform().ChildCount(), 10);
    EXPECT_GE(GameObject::FindGameObjectsWithTag("Teleport").size(), 6u);
    EXPECT_GE(GameObject::FindGameObjectsWithTag("Cinematic").size(), 3u);
    EXPECT_GE(GameObject::FindGameObjectsWithTag("Crosswalk").size(), 4u);
    EXPECT_GE(GameObject::FindGameObjectsWithTag("Mud").size(), 1u);
}

TEST(World, WhatStopsAVehicleAtTheEdgeCanBeSeen) {
    Runtime rt;
    SceneManager::Register("W", [&](Scene& s) { BuildWorld(s, WorldMap::Builtin()); });
    SceneManager::Load("W");
    rt.Frame(0.02f);
    const WorldMap& map = WorldMap::Builtin();
    const Vec3 centre = map.CellCenter(map.Width() / 2, map.Height() / 2);
    GameObject* edge = GameObject::Find("Edge");
    ASSERT_NE(edge, nullptr);
    for (const Vec3 dir : {Vec3(1, 0, 0), Vec3(-1, 0, 0), Vec3(0, 0, 1), Vec3(0, 0, -1)}) {
        SCOPED_TRACE(testing::Message() << dir.x << "," << dir.z);
        // The first thing of the edge a driver meets going this way, at bonnet height...
        const Collider* wallHit = nullptr;
        Vec3 at(0.0f);
        const Vec3 from(centre.x, 1.0f, centre.z);
        // Hits on anything outside the Edge hierarchy are passed over, so objects standing between
        // the centre and the border do not count. The first edge hit in the returned order is
        // taken.
        for (const RaycastHit& hit : Physics::RaycastAll(from, dir, 2000.0f))
            if (hit.collider->transform().IsChildOf(edge->transform())) {
                wallHit = hit.collider;
                at = hit.point;
                break;
            }
        ASSERT_NE(wallHit, nullptr);  // everything is kept in
        // ...is a wall drawn where it stops you, with the ground rising behind it.
        bool drawn = false;
        for (auto* r : wallHit->gameObject().GetComponentsInChildren<MeshRenderer>()) {
            Bounds b = r->WorldBounds();
            // The hit point lies right on the wall's surface, where rounding could put it just
            // outside the bounds, so they are grown by 5 cm on each side.
            b.extents += Vec3(0.05f);
            drawn |= b.Contains(at);
        }
        EXPECT_TRUE(drawn);
    }
    auto* bank = GameObject::Find("Bank");
    ASSERT_NE(bank, nullptr);
    EXPECT_GT(bank->GetComponent<MeshRenderer>()->WorldBounds().Max().y, 10.0f);
}
