// The time of day and the rain: stored as chosen, taken up by the next scene, and what
// each choice changes (sun, sky, night lights, wet road), undone when it changes back.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSystem.h"
#include "game/weather/DayCycle.h"
#include "game/weather/WeatherSettings.h"

using namespace kemudi;

namespace {

struct Weather : ::testing::Test {
    Runtime rt;
    Light* sun = nullptr;
    Camera* cam = nullptr;
    GameObject* pools = nullptr;
    std::shared_ptr<Material> windows = std::make_shared<Material>();
    std::shared_ptr<Material> road = std::make_shared<Material>();

    void SetUp() override { Log::SetConsole(false); }
    DayCycle& Scene() {
        sun = &GameObject::Create("Sun").AddComponent<Light>();
        cam = &GameObject::Create("MainCamera").AddComponent<Camera>();
        cam->farClipPlane = 800.0f;
        pools = &GameObject::Create("NightLights");
        road->color = {0.5f, 0.5f, 0.5f, 1};
        auto& go = GameObject::Create("DayCycle");
        go.SetActive(false);
        auto& day = go.AddComponent<DayCycle>();
        day.sun = sun;
        day.camera = cam;
        day.nightOnly.emplace_back(pools);
        day.glowAtNight = {windows};
        day.wetInRain = {road};
        go.SetActive(true);
        rt.Frame(1.0f / 60.0f);
        return day;
    }
};

TEST_F(Weather, FirstStartIsNoonDryWithTheFogAtTheViewDistance) {
    DayCycle& day = Scene();
    EXPECT_EQ(day.timeOfDay, int(TimeOfDay::Noon));
    EXPECT_FALSE(day.raining);
    EXPECT_FALSE(pools->ActiveSelf());
    EXPECT_FALSE(windows->IsKeywordEnabled("_EMISSION"));
    const RenderSettings& rs = Graphics::System().Settings();
    EXPECT_TRUE(rs.fog);
    EXPECT_NEAR(rs.fogEnd, 800.0f * 0.98f, 0.5f);
    cam->farClipPlane = 300.0f;  // the view distance setting moves it
    rt.Frame(1.0f / 60.0f);
    EXPECT_NEAR(rs.fogEnd, 300.0f * 0.98f, 0.5f);
}

TEST_F(Weather, NightAndRainAreStoredAndTheNextSceneStartsWithThem) {
    DayCycle& day = Scene();
    const float noonSun = sun->intensity;
    const Color noonSky = cam->backgroundColor;
    day.SetTimeOfDay(int(TimeOfDay::Night));
    day.SetRain(true);
    EXPECT_EQ(Prefs::GetInt("TimeOfDay"), 3);
    EXPECT_EQ(Prefs::GetInt("Rain"), 1);
    EXPECT_TRUE(pools->ActiveSelf());
    EXPECT_TRUE(windows->IsKeywordEnabled("_EMISSION"));
    EXPECT_LT(sun->intensity, noonSun * 0.5f);
    EXPECT_LT(cam->backgroundColor.b, noonSky.b * 0.5f);
    EXPECT_LT(road->color.r, 0.5f);  // wet

    Destroy(day.gameObject());
    rt.Frame(1.0f / 60.0f);
    EXPECT_EQ(DayCycle::Current(), nullptr);
    DayCycle& again = Scene();
    EXPECT_EQ(again.timeOfDay, 3);
    EXPECT_TRUE(again.raining);

    // Back to a dry noon: the road's own colour comes back exactly.
    again.SetRain(false);
    again.SetTimeOfDay(int(TimeOfDay::Noon));
    EXPECT_EQ(road->color, (Color{0.5f, 0.5f, 0.5f, 1}));
    EXPECT_FALSE(windows->IsKeywordEnabled("_EMISSION"));
}

TEST_F(Weather, TheSettingsStepperWrapsAndWorksWithoutAScene) {
    auto& panel = GameObject::Create("Panel").AddComponent<WeatherSettings>();
    rt.Frame(1.0f / 60.0f);
    const struct {
        int step, expect;
    } cases[] = {{1, 2}, {1, 3}, {1, 0}, {-1, 3}, {-2, 1}};
    for (const auto& c : cases) {
        panel.UI_SetTimeOfDay(c.step);
        EXPECT_EQ(Prefs::GetInt("TimeOfDay"), c.expect);
    }
    panel.UI_ToggleRain();
    EXPECT_EQ(Prefs::GetInt("Rain"), 1);
    // A stored value out of range (an older or damaged store) is taken as the nearest.
    Prefs::SetInt("TimeOfDay", 9);
    EXPECT_EQ(Scene().timeOfDay, 3);
}

}  // namespace
