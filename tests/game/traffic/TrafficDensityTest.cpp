// The player's traffic density sets how many cars the Play scene keeps alive, from the
// store when the scene is built and at once when the settings row changes it.
#include "TrafficWorldFixture.h"
#include "engine/ui/UiBuilder.h"
#include "game/traffic/TrafficDensity.h"
#include "game/traffic/TrafficPath.h"

using namespace kemudi;
using namespace kemudi::test;

namespace {
size_t CarsAfterLoad(int stored) {
    Runtime rt;
    Resources::Clear();
    Random::Seed(3);
    content::PlayOptions().traffic = true;
    content::RegisterGameContent();
    Prefs::SetString("GameType", "Offline");
    if (stored >= -50) Prefs::SetInt("TrafficDensity", stored);
    SceneManager::Load("Play");
    rt.Frame(0.02f);
    return TrafficWorld::Cars().size();
}
}  // namespace

TEST(TrafficDensity, TheStoredDensityBoundsTheLiveCars) {
    Log::SetConsole(false);
    const struct {
        int stored;  // -100: nothing stored
        int limit;
    } cases[] = {{-100, 36}, {0, 18}, {1, 36}, {2, 72}, {7, 36}};
    size_t few = 0, many = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        Prefs::DeleteAll();
        const size_t cars = CarsAfterLoad(c.stored);
        EXPECT_EQ(TrafficPath::maxCars, c.limit);
        EXPECT_LE(cars, size_t(c.limit));
        if (c.stored == 0) few = cars;
        if (c.stored == 2) many = cars;
    }
    EXPECT_GT(many, few);
    Prefs::DeleteAll();
}

TEST(TrafficDensity, TheRowStepsThroughTheThreeStoresAndAppliesAtOnce) {
    Log::SetConsole(false);
    Runtime rt;
    Prefs::DeleteAll();
    auto& canvas = Ui::MakeCanvas("Canvas");
    auto& go = GameObject::Create("Traffic", &canvas.transform());
    auto& t = go.AddComponent<TrafficSetting>();
    t.densityText = &Ui::MakeText(go.transform(), "t", "", Ui::Place::Fill());
    rt.Frame(0.02f);
    EXPECT_EQ(t.densityText->text, "Normal");
    EXPECT_FALSE(Prefs::HasKey("TrafficDensity"));
    const struct {
        int step;
        int density, cars;
        const char* label;
    } steps[] = {{1, 2, 72, "Banyak"}, {1, 2, 72, "Banyak"}, {-1, 1, 36, "Normal"},
                 {-1, 0, 18, "Sedikit"}, {-1, 0, 18, "Sedikit"}};
    for (const auto& s : steps) {
        t.UI_SetDensity(s.step);
        EXPECT_EQ(Prefs::GetInt("TrafficDensity"), s.density);
        EXPECT_EQ(TrafficPath::maxCars, s.cars);
        EXPECT_EQ(t.densityText->text, s.label);
    }
    Prefs::DeleteAll();
    TrafficPath::maxCars = TrafficDensity::Cars(TrafficDensity::kNormal);
}
