#pragma once
// The time of day and the rain of the play scene. Four times (morning, noon, dusk,
// night) each set the sun, the sky, the ambient light and the fog; from dusk on the
// night lights are shown (street lights' pools, windows' glow, lamp heads) and the head
// lamps' pool shows strongest. Rain shows the falling drops around the camera, darkens
// and shines the road and pulls the fog in. The fog follows the view distance.
//
// The choice is kept in the preferences "TimeOfDay" (0 morning .. 3 night) and "Rain"
// (0/1), read when the scene starts and written as soon as it changes here. Online the
// room follows its master client's choice (see OnlineWeather).
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/math/Math.h"

namespace kemudi {

class Camera;
class Light;
class Material;
class Texture;

enum class TimeOfDay { Morning = 0, Noon = 1, Dusk = 2, Night = 3 };

class DayCycle : public Behaviour {
public:
    static constexpr int kTimes = 4;
    // The scene's cycle (null outside the play scene).
    static DayCycle* Current();
    // "Pagi", "Siang", "Senja", "Malam".
    static const char* Name(int timeOfDay);

    Ref<Light> sun;
    Ref<Camera> camera;  // the main camera: its sky colour and view distance
    std::vector<Ref<GameObject>> nightOnly;  // shown at dusk and night
    // Materials lit ("_EMISSION") at dusk and night: windows, lamp heads.
    std::vector<std::shared_ptr<Material>> glowAtNight;
    // Materials that at night wear a picture of themselves lit (windows aglow on a dark
    // wall) and are drawn unlit: cheaper than lighting them, and the lit rooms read.
    std::vector<std::pair<std::shared_ptr<Material>, std::shared_ptr<Texture>>> unlitAtNight;
    // Materials darkened and made shiny in the rain: the road.
    std::vector<std::shared_ptr<Material>> wetInRain;
    Ref<GameObject> rainDrops;  // follows the camera while it rains
    std::shared_ptr<Material> rainMaterial;  // scrolled down as the drops fall
    float rainSpeed = 2.2f;                  // texture repeats a second

    int timeOfDay = int(TimeOfDay::Noon);
    bool raining = false;

    // Changes and stores the choice (store false: a room's choice, not the player's).
    void SetTimeOfDay(int t, bool store = true);
    void SetRain(bool on, bool store = true);
    // 0 at noon .. 1 at night: how much the lamps matter.
    float Darkness() const;
    // Bumped by every change, for whoever mirrors it.
    int Version() const { return version_; }

    void Describe(StateWriter& w) const override;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void LateUpdate() override;

private:
    void Apply();
    std::vector<std::pair<std::shared_ptr<Material>, Color>> dry_;
    struct DayLook {
        std::string shader;
        std::shared_ptr<Texture> texture;
    };
    std::vector<DayLook> day_;  // unlitAtNight's own look, by index
    float lastFar_ = -1.0f;
    int version_ = 0;
};

}  // namespace kemudi
