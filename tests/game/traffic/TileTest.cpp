/*
 * Checks how a tile finds its neighbours, collects the lanes below it and links lane ends to the
 * lanes of the next tiles. Most cases build a small scene inside Load, which wakes the objects
 * once their fields are set and runs one frame; the results are then read through pointers
 * captured in the build. The neighbour rules are table driven. The last tests call the lane and
 * finder operations directly and look at what a further call does.
 */
#include <gtest/gtest.h>

#include "TrafficFixture.h"
#include "game/traffic/TileFinder.h"

using namespace kemudi;
using kemudi::test::TrafficFixture;

namespace {

using Tiles = TrafficFixture;

// Which tile a slot should hold after the search.
enum class Want { Empty, Preset, F, B, R, L };

// Slots follow the order of NeighborTiles: ahead, behind, right, left, as CrossEmpty shows with F,
// B, R, L. The label is compared literally with tipeRoad, so it must match the tile's own string
// to the letter.
struct SlotCase {
    const char* name;
    TileShape shape;
    bool mirrored;
    bool preset;  // all four slots authored with a far tile
    Want slots[4];
    const char* label;
};

// The rows fix which slots a shape searches and which of them replace an authored tile.
// Unmirrored, slot 0 is filled only when empty: CrossEmpty gets F there, CrossOverwrites keeps its
// preset while B, R and L replace theirs. A straight fills just slots 0 and 1, and only if empty;
// a T leaves slot 1 alone, a turn slots 1 and 2. Mirrored, T and turn write B into slot 0 even
// over a preset, and the T also swaps R and L.
const SlotCase kSlotCases[] = {
    {"StraightEmpty",
     TileShape::Straight,
     false,
     false,
     {Want::F, Want::B, Want::Empty, Want::Empty},
     "Straight"},
    {"StraightKeepsAuthored",
     TileShape::Straight,
     false,
     true,
     {Want::Preset, Want::Preset, Want::Preset, Want::Preset},
     "Straight"},
    {"StraightMirrored",
     TileShape::Straight,
     true,
     false,
     {Want::F, Want::B, Want::Empty, Want::Empty},
     "Straight"},
    {"CrossEmpty", TileShape::Cross, false, false, {Want::F, Want::B, Want::R, Want::L}, "Cross"},
    {"CrossOverwrites",
     TileShape::Cross,
     false,
     true,
     {Want::Preset, Want::B, Want::R, Want::L},
     "Cross"},
    {"CrossMirrored",
     TileShape::Cross,
     true,
     true,
     {Want::Preset, Want::B, Want::R, Want::L},
     "Cross"},
    {"TEmpty", TileShape::T, false, false, {Want::F, Want::Empty, Want::R, Want::L}, "TJuinction"},
    {"TAuthored",
     TileShape::T,
     false,
     true,
     {Want::Preset, Want::Preset, Want::R, Want::L},
     "TJuinction"},
    {"TMirrored",
     TileShape::T,
     true,
     true,
     {Want::B, Want::Preset, Want::L, Want::R},
     "TJuinction"},
    {"TurnEmpty",
     TileShape::Turn,
     false,
     false,
     {Want::F, Want::Empty, Want::Empty, Want::L},
     "Turn"},
    {"TurnAuthored",
     TileShape::Turn,
     false,
     true,
     {Want::Preset, Want::Preset, Want::Preset, Want::L},
     "Turn"},
    {"TurnMirrored",
     TileShape::Turn,
     true,
     true,
     {Want::B, Want::Preset, Want::Preset, Want::L},
     "Turn"},
};

class SlotRules : public TrafficFixture, public ::testing::WithParamInterface<SlotCase> {};

}  // namespace

TEST_P(SlotRules, NeighbourSlotsFollowTheShape) {
    const SlotCase& c = GetParam();
    Tile *centre = nullptr, *f = nullptr, *b = nullptr, *r = nullptr, *l = nullptr, *far = nullptr;
    Load([&] {
        // Far stands 400 m off on both axes, out of reach of the centre's probes, so finding it in
        // a slot afterwards proves that the authored entry was kept.
        far = &AddTile(TileRoot("Far", {400, 0, 400}), TileShape::Straight);
        f = &AddTile(TileRoot("F", {0, 0, 40}), TileShape::Straight);
        b = &AddTile(TileRoot("B", {0, 0, -40}), TileShape::Straight);
        r = &AddTile(TileRoot("R", {40, 0, 0}), TileShape::Straight);
        l = &AddTile(TileRoot("L", {-40, 0, 0}), TileShape::Straight);
        std::vector<Ref<Tile>> preset;
        if (c.preset) preset.assign(4, Ref<Tile>(far));
        centre = &AddTile(TileRoot("Centre", {0, 0, 0}, 0, {1, 1, c.mirrored ? -1.0f : 1.0f}),
                          c.shape, preset);
    });
    ASSERT_EQ(centre->NeighborTiles.size(), 4u);
    for (int s = 0; s < 4; ++s) {
        Tile* want = nullptr;
        switch (c.slots[s]) {
            case Want::Empty: break;
            case Want::Preset: want = far; break;
            case Want::F: want = f; break;
            case Want::B: want = b; break;
            case Want::R: want = r; break;
            case Want::L: want = l; break;
        }
        EXPECT_EQ(centre->NeighborTiles[s].Get(), want) << "slot " << s;
    }
    EXPECT_EQ(centre->tipeRoad, c.label);
}

INSTANTIATE_TEST_SUITE_P(Tiles, SlotRules, ::testing::ValuesIn(kSlotCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Tiles, ShortNeighbourListCountsMissingSlotsAsEmpty) {
    Tile *centre = nullptr, *far = nullptr;
    Load([&] {
        far = &AddTile(TileRoot("Far", {400, 0, 400}), TileShape::Straight);
        // A tile does stand to the right, but a straight searches only ahead and behind, so slot 2
        // has to stay empty in spite of it.
        AddTile(TileRoot("R", {40, 0, 0}), TileShape::Straight);
        centre = &AddTile(TileRoot("Centre", {0, 0, 0}), TileShape::Straight, {Ref<Tile>(far)});
    });
    ASSERT_EQ(centre->NeighborTiles.size(), 4u);
    EXPECT_EQ(centre->NeighborTiles[0].Get(), far);
    EXPECT_FALSE(centre->NeighborTiles[1]);
    EXPECT_FALSE(centre->NeighborTiles[2]);
    EXPECT_FALSE(centre->NeighborTiles[3]);
}

TEST_F(Tiles, ProbesScaleWithTheTileAndSkipCollidersWithoutTile) {
    Tile *centre = nullptr, *f = nullptr;
    Load([&] {
        // A crosswalk-like trigger sits right at the forward probe; the tile behind it wins.
        auto& zone = GameObject::Create("Zone");
        zone.transform().SetPosition({0, 0, 80});
        zone.AddComponent<BoxCollider>().isTrigger = true;
        // At scale 2 the 40 m ground box covers 80 m, so the adjoining tile has its origin 80 m
        // ahead. A probe of unscaled length would end at 40 m, on the edge shared by the two
        // boxes.
        f = &AddTile(TileRoot("F", {0, 0, 80}, 0, Vec3(2.0f)), TileShape::Straight);
        centre = &AddTile(TileRoot("Centre", {0, 0, 0}, 0, Vec3(2.0f)), TileShape::Straight);
    });
    EXPECT_EQ(centre->NeighborTiles[0].Get(), f);
}

TEST_F(Tiles, TurnedTileProbesAlongItsOwnAxes) {
    Tile *centre = nullptr, *east = nullptr;
    Load([&] {
        east = &AddTile(TileRoot("East", {40, 0, 0}), TileShape::Straight);
        centre =
            &AddTile(TileRoot("Centre", {0, 0, 0}, 90.0f), TileShape::Straight);  // forward is +x
    });
    EXPECT_EQ(centre->NeighborTiles[0].Get(), east);
    EXPECT_FALSE(centre->NeighborTiles[1]);
}

TEST_F(Tiles, CustomTileCentresItsBackwardProbeOnItsBox) {
    Tile *centre = nullptr, *b = nullptr;
    Load([&] {
        b = &AddTile(TileRoot("B", {0, 0, -60}), TileShape::Straight);
        auto& root = TileRoot("Centre", {0, 0, 0});
        auto* box = root.GetComponent<BoxCollider>();
        // The box now spans z -40 to 0, and B spans -80 to -40. A 40 m step back from the box
        // centre ends at -60, the middle of B; from the tile's origin it would end at -40, on the
        // edge between them.
        box->center = Vec3(0, -0.5f, -20);  // the tile's middle lies 20 m behind its origin
        centre = &AddTile(root, TileShape::Straight);
        centre->Custom = true;
        centre->boxCollider = box;
    });
    EXPECT_EQ(centre->NeighborTiles[1].Get(), b);
}

TEST_F(Tiles, CollectsItsLanesAndLinksLaneEndsToNeighbourLaneStarts) {
    TrafficPath *a = nullptr, *next = nullptr, *other = nullptr, *ownBack = nullptr;
    Tile *ta = nullptr, *tb = nullptr;
    Load([&] {
        auto& ra = TileRoot("A", {0, 0, 0});
        a = &Lane({{-2, 0.5f, -18}, {-2, 0.5f, 0}, {-2, 0.5f, 18}}, "Kiri", &ra.transform());
        ownBack = &Lane({{-2, 0.5f, 22}, {-2, 0.5f, 30}}, "Kiri",
                        &ra.transform());  // own lanes never link
        ta = &AddTile(ra, TileShape::Straight);
        // Being its own neighbour in slot 2, which a straight leaves alone, puts the tile's own
        // lanes among the candidates. ownBack starts 4 m from the end of a and would be linked if
        // they were not left out.
        ta->NeighborTiles = {Ref<Tile>(), Ref<Tile>(), Ref<Tile>(ta),
                             Ref<Tile>()};  // itself, authored
        auto& rb = TileRoot("B", {0, 0, 40});
        next = &Lane({{-2, 0.5f, 27.9f}, {-2, 0.5f, 40}, {-2, 0.5f, 58}}, "Kiri",
                     &rb.transform());  // 9.9 m away
        other = &Lane({{2, 0.5f, 58}, {2, 0.5f, 40}, {2, 0.5f, 28.1f}}, "Kanan",
                      &rb.transform());                                      // starts far away
        Lane({{-2, 0.5f, 28.1f}, {-2, 0.5f, 40}}, "Kiri", &rb.transform());  // 10.1 m: too far
        tb = &AddTile(rb, TileShape::Straight);
    });
    ASSERT_EQ(ta->paths.size(), 2u);
    EXPECT_EQ(ta->paths[0].Get(), a);
    EXPECT_EQ(a->TileId, ta->Id);
    EXPECT_NE(ta->Id, tb->Id);
    EXPECT_EQ(a->Id.size(), 32u);
    // One link remains: next starts 9.9 m from the end of a at z = 18, inside the 10 m reach. The
    // third lane of B starts 10.1 m away, other about 40 m away, and ownBack is on the same tile.
    ASSERT_EQ(a->nextPaths.size(), 1u);
    EXPECT_EQ(a->nextPaths[0].Get(), next);
    EXPECT_NE(a->nextPaths[0].Get(), other);
    EXPECT_NE(a->nextPaths[0].Get(), ownBack);
}

TEST_F(Tiles, MirroredTileDrivesItsLanesBackwards) {
    TrafficPath *plain = nullptr, *mirrored = nullptr;
    GameObject *p0 = nullptr, *m0 = nullptr;
    Load([&] {
        auto& ra = TileRoot("Plain", {0, 0, 0});
        plain = &Lane({{-2, 0.5f, -18}, {-2, 0.5f, 0}, {-2, 0.5f, 18}}, "Kiri", &ra.transform());
        p0 = plain->pathPositions[0].Get();
        AddTile(ra, TileShape::Straight);
        auto& rb = TileRoot("Mirrored", {200, 0, 0}, 0, {1, 1, -1});
        // The points are placed by world position, so the parent's mirrored scale does not move
        // them. What changes is the order of the list: the first point built becomes the last, and
        // the lane is driven from z = 18 to -18.
        mirrored =
            &Lane({{198, 0.5f, -18}, {198, 0.5f, 0}, {198, 0.5f, 18}}, "Kiri", &rb.transform());
        m0 = mirrored->pathPositions[0].Get();
        AddTile(rb, TileShape::Straight);
    });
    EXPECT_EQ(plain->pathPositions.front().Get(), p0);
    EXPECT_EQ(mirrored->pathPositions.back().Get(), m0);
    EXPECT_EQ(mirrored->pathPositions.size(), 3u);
}

TEST_F(Tiles, InactiveLanesAreNotCollected) {
    Tile* t = nullptr;
    Load([&] {
        auto& root = TileRoot("A", {0, 0, 0});
        Lane({{0, 0, 0}, {0, 0, 1}}, "Kiri", &root.transform());
        Lane({{0, 0, 0}, {0, 0, 1}}, "Kanan", &root.transform()).gameObject().SetActive(false);
        t = &AddTile(root, TileShape::Straight);
    });
    EXPECT_EQ(t->paths.size(), 1u);
}

TEST_F(Tiles, LaneAuthoringOperations) {
    auto& lane = GameObject::Create("Kanan");
    std::vector<GameObject*> kids;
    for (int i = 0; i < 3; ++i)
        kids.push_back(&GameObject::Create("P" + std::to_string(i), &lane.transform()));
    auto& path = lane.AddComponent<TrafficPath>();

    path.TrafficLeft();
    ASSERT_EQ(path.pathPositions.size(), 3u);
    EXPECT_EQ(path.pathPositions[0].Get(), kids[0]);
    EXPECT_TRUE(path.left);

    // Each call builds the list afresh from the lane's children, TrafficLeft in child order and
    // TrafficRight in reverse. The size stays 3, where appending would give 6.
    path.TrafficRight();
    ASSERT_EQ(path.pathPositions.size(), 3u);
    EXPECT_EQ(path.pathPositions[0].Get(), kids[2]);
    EXPECT_EQ(path.pathPositions[2].Get(), kids[0]);
    EXPECT_TRUE(path.right);

    path.Clean();
    EXPECT_TRUE(path.pathPositions.empty());
}

TEST_F(Tiles, FinderListsTheTilesOfItsSceneAndReruns) {
    TileFinder* finder = nullptr;
    Tile* a = nullptr;
    Load([&] {
        a = &AddTile(TileRoot("A", {0, 0, 0}), TileShape::Straight);
        AddTile(TileRoot("B", {0, 0, 40}), TileShape::Straight);
        AddTile(TileRoot("C", {0, 0, 80}), TileShape::Straight);
        finder = &GameObject::Create("TileFinder").AddComponent<TileFinder>();
    });
    log.Clear();
    finder->FindAllTiles();
    EXPECT_EQ(finder->tileList.size(), 3u);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Ditemukan 3 Tile dalam scene."));

    // Emptying the slots by hand shows that a rerun searches again on tiles already awake: B
    // stands 40 m ahead of A and has to return to slot 0.
    a->NeighborTiles.assign(4, nullptr);
    finder->GenerateTraffic();
    EXPECT_TRUE(a->NeighborTiles[0]);
}
