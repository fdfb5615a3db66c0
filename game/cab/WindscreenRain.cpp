#include "game/cab/WindscreenRain.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/StateWriter.h"
#include "engine/core/Time.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "game/equipment/WiperMotion.h"
#include "game/weather/DayCycle.h"

namespace kemudi {

void WindscreenRain::Start() {
    if (!wipers) wipers = GetComponent<WiperMotion>();
    if (drops) material_ = drops->MaterialInstance();
}

void WindscreenRain::Update() {
    const DayCycle* day = DayCycle::Current();
    const bool rain = day && day->raining;
    const float dt = Time::DeltaTime();
    if (rain) cover = std::min(1.0f, cover + (buildUp > 0 ? dt / buildUp : 1.0f));
    else cover = std::max(0.0f, cover - (dryOff > 0 ? dt / dryOff : 1.0f));
    // A stroke across the glass takes the drops with it.
    if (wipers && wipers->sinceStroke < dt * 1.5f) cover = 0.0f;

    if (!drops) return;
    const bool show = cover > 0.01f;
    if (drops->Enabled() != show) drops->SetEnabled(show);
    // The material is touched only when the look changes by a visible step.
    if (material_ && show && std::fabs(cover - shown_) > 0.02f) {
        shown_ = cover;
        Color c = material_->color;
        c.a = cover;
        material_->color = c;
    }
}

void WindscreenRain::Describe(StateWriter& w) const { w.Field("cover", cover); }

}  // namespace kemudi
