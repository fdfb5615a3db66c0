#include <gtest/gtest.h>

#include <set>

#include "content/routes/RouteContent.h"
#include "content/world/WorldMap.h"
#include "game/routes/RouteModel.h"

namespace kemudi::content {
namespace {

TEST(RoutesContent, ThreeRoutesOverTheMapEachVehicleWithOne) {
    EXPECT_TRUE(RegisterRoutes(WorldMap::Builtin()).empty());
    const auto& all = Routes::All();
    ASSERT_EQ(all.size(), 3u);
    std::set<std::string> names;
    std::set<int> numbers;
    for (const Route& r : all) {
        EXPECT_TRUE(numbers.insert(r.number).second) << r.name;
        EXPECT_GE(r.stops.size(), 6u) << r.name;
        EXPECT_LE(r.stops.size(), 12u) << r.name;
        EXPECT_GT(r.fare, 0) << r.name;
        float due = -1;
        for (const RouteStop& s : r.stops) {
            EXPECT_TRUE(names.insert(s.name).second) << "two stops named " << s.name;
            EXPECT_LE(s.name.size(), 16u) << s.name;  // the sign shows it whole
            EXPECT_GT(s.due, due) << s.name;
            due = s.due;
        }
        EXPECT_EQ(Routes::Find(r.name), &r);
        EXPECT_EQ(Routes::Find(std::to_string(r.number)), &r);
    }
    for (int vehicle = 0; vehicle < 3; ++vehicle) {
        EXPECT_EQ(Routes::AvailableFor(vehicle).size(), 1u) << vehicle;
        EXPECT_GT(Routes::Capacity(vehicle), 0) << vehicle;
    }
    EXPECT_EQ(Routes::Find("kota"), Routes::Find("Kota"));  // case is not minded
    EXPECT_EQ(Routes::Find("Tidak Ada"), nullptr);
    EXPECT_EQ(Routes::SignText(*Routes::Find("Kota")), "02 KOTA");
}

TEST(RoutesContent, AStopOffAStraightRoadIsLeftOutAndSaidSo) {
    std::string error;
    // A map whose roads are all turns and junctions: no stop fits.
    auto map = WorldMap::Parse("S#\n##\n", error);
    ASSERT_TRUE(map) << error;
    EXPECT_FALSE(RegisterRoutes(*map).empty());
    for (const Route& r : Routes::All()) EXPECT_FALSE(r.stops.empty());
    RegisterRoutes(WorldMap::Builtin());
}

}  // namespace
}  // namespace kemudi::content
