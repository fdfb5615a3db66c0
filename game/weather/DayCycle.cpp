#include "game/weather/DayCycle.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Prefs.h"
#include "game/prefs/GamePrefs.h"
#include "engine/core/StateWriter.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSystem.h"

namespace kemudi {

namespace {

DayCycle* g_current = nullptr;

struct Sky {
    Vec3 sunEuler;  // pitch down from the horizon, heading
    Color sunColor;
    float sunIntensity;
    Color ambient;
    Color sky;
    float shadowStrength;
};

// Morning, noon, dusk, night. At night the "sun" is the moon: weak, blue, no shadows
// to speak of, so the lamps carry the scene.
const Sky kSkies[DayCycle::kTimes] = {
    {{18, 100, 0}, {1.0f, 0.86f, 0.68f, 1}, 1.0f, {0.36f, 0.36f, 0.42f, 1}, {0.62f, 0.72f, 0.86f, 1}, 0.7f},
    {{50, 30, 0}, {1.0f, 0.96f, 0.88f, 1}, 1.1f, {0.36f, 0.38f, 0.44f, 1}, {0.45f, 0.6f, 0.8f, 1}, 0.8f},
    {{9, 255, 0}, {1.0f, 0.58f, 0.32f, 1}, 0.85f, {0.3f, 0.24f, 0.3f, 1}, {0.78f, 0.5f, 0.4f, 1}, 0.6f},
    {{40, 200, 0}, {0.45f, 0.55f, 0.8f, 1}, 0.18f, {0.09f, 0.1f, 0.16f, 1}, {0.03f, 0.04f, 0.09f, 1}, 0.3f},
};
constexpr float kDarkness[DayCycle::kTimes] = {0.1f, 0.0f, 0.6f, 1.0f};

}  // namespace

DayCycle* DayCycle::Current() { return g_current; }

const char* DayCycle::Name(int t) {
    static const char* names[kTimes] = {"Pagi", "Siang", "Senja", "Malam"};
    return names[std::clamp(t, 0, kTimes - 1)];
}

void DayCycle::Awake() {
    g_current = this;
    timeOfDay = std::clamp(prefs::TimeOfDay.Get(), 0, kTimes - 1);
    raining = prefs::Rain.Get() == 1;
}

void DayCycle::OnDestroy() {
    if (g_current == this) g_current = nullptr;
}

void DayCycle::Start() {
    for (auto& m : wetInRain)
        if (m) dry_.emplace_back(m, m->color);
    for (auto& [m, tex] : unlitAtNight)
        day_.push_back(m ? DayLook{m->shader, m->mainTexture} : DayLook{});
    Apply();
}

void DayCycle::SetTimeOfDay(int t, bool store) {
    t = std::clamp(t, 0, kTimes - 1);
    if (store) prefs::TimeOfDay.Set(t);
    if (t == timeOfDay) return;
    timeOfDay = t;
    Apply();
}

void DayCycle::SetRain(bool on, bool store) {
    if (store) prefs::Rain.Set(on ? 1 : 0);
    if (on == raining) return;
    raining = on;
    Apply();
}

float DayCycle::Darkness() const { return kDarkness[std::clamp(timeOfDay, 0, kTimes - 1)]; }

void DayCycle::Apply() {
    ++version_;
    const Sky& s = kSkies[std::clamp(timeOfDay, 0, kTimes - 1)];
    // Rain greys the sky and the light.
    auto grey = [this](Color c, float k) {
        if (!raining) return c;
        const float l = (c.r + c.g + c.b) / 3.0f;
        return Color{c.r + (l - c.r) * k, c.g + (l - c.g) * k, c.b + (l - c.b) * k, c.a};
    };
    if (sun) {
        sun->transform().SetEulerAngles(s.sunEuler);
        sun->color = grey(s.sunColor, 0.6f);
        sun->intensity = s.sunIntensity * (raining ? 0.55f : 1.0f);
        sun->shadowStrength = s.shadowStrength;
        // Under clouds or the moon there are no shadows worth their pass.
        sun->shadows = raining || timeOfDay == int(TimeOfDay::Night) ? LightShadows::None
                                                                      : LightShadows::Soft;
    }
    const Color sky =
        raining ? grey(Color{s.sky.r * 0.8f, s.sky.g * 0.8f, s.sky.b * 0.8f, 1}, 0.75f) : s.sky;
    if (camera) camera->backgroundColor = Color{sky.r, sky.g, sky.b, 1};
    RenderSettings& rs = Graphics::System().Settings();
    rs.ambientLight = raining ? grey(s.ambient, 0.5f) : s.ambient;
    rs.fog = true;
    rs.fogColor = Color{sky.r, sky.g, sky.b, 1};
    lastFar_ = -1.0f;  // the fog's reach is set again below

    const bool night = Darkness() >= 0.5f;
    for (auto& go : nightOnly)
        if (go) go->SetActive(night);
    for (auto& m : glowAtNight)
        if (m) m->SetKeyword("_EMISSION", night);
    for (size_t i = 0; i < unlitAtNight.size() && i < day_.size(); ++i) {
        auto& [m, tex] = unlitAtNight[i];
        if (!m || !tex) continue;
        m->shader = night ? "Unlit" : day_[i].shader;
        m->mainTexture = night ? tex : day_[i].texture;
    }
    for (auto& [m, dry] : dry_)
        m->color = raining ? Color{dry.r * 0.62f, dry.g * 0.62f, dry.b * 0.66f, dry.a} : dry;
    for (auto& [m, dry] : dry_) m->SetFloat("_Smoothness", raining ? 0.75f : 0.2f);
    if (rainDrops) rainDrops->SetActive(raining);
    LateUpdate();
}

void DayCycle::LateUpdate() {
    // The fog closes in where the view distance ends (nearer in the rain), so the far
    // clip never shows as an edge.
    if (camera) {
        const float far = camera->farClipPlane * (raining ? 0.45f : 1.0f);
        if (far != lastFar_) {
            lastFar_ = far;
            RenderSettings& rs = Graphics::System().Settings();
            rs.fogEnd = far * 0.98f;
            rs.fogStart = far * (raining ? 0.1f : 0.35f);
        }
        if (rainDrops && raining) {
            rainDrops->transform().SetPosition(camera->transform().Position());
            if (rainMaterial) {
                Vec2& o = rainMaterial->mainTextureOffset;
                o.y = std::fmod(o.y + rainSpeed * Time::DeltaTime(), 1.0f);
            }
        }
    }
}

void DayCycle::Describe(StateWriter& w) const {
    w.Field("timeOfDay", timeOfDay);
    w.Field("name", Name(timeOfDay));
    w.Field("raining", raining);
}

}  // namespace kemudi
