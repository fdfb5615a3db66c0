#include "content/scenes/SpeedGauge.h"

#include <cmath>
#include <string>

#include "content/generate/UiArt.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/driving/SpeedoMeter.h"

namespace kemudi::content {

namespace {
// The dial's scale: 0 at the lower left, full scale at the lower right, turning
// clockwise through the top (needle angles count counter-clockwise from straight up).
constexpr float kMaxSpeed = 120.0f, kStartAngle = 135.0f, kEndAngle = -135.0f;
constexpr int kNumeralStep = 20;
constexpr float kSize = 200.0f;
constexpr float kTacho = 110.0f, kMaxRpm = 7000.0f;
}  // namespace

void BuildSpeedGauge(Transform& parent, const Ui::Place& place, SpeedoMeter& speedo) {
    using Ui::Place;
    const Ui::Theme& th = Ui::DefaultTheme();
    auto& gauge = Ui::MakeImage(parent, "Speedometer", place,
                                GaugeSprite(kStartAngle, kEndAngle, 12), th.icon);
    Transform& g = gauge.transform();
    for (int v = 0; v <= int(kMaxSpeed); v += kNumeralStep) {
        const float a =
            (kStartAngle + (kEndAngle - kStartAngle) * v / kMaxSpeed) * 3.14159265f / 180.0f;
        const float r = kSize * 0.31f;
        Ui::MakeText(g, "Angka" + std::to_string(v), std::to_string(v),
                     Place::Center({44, 24}, {-std::sin(a) * r, std::cos(a) * r}), 17,
                     TextAnchor::MiddleCenter, th.icon);  // on the dial, in its colour
    }
    auto& readout = Ui::MakePanel(g, "Digital", Place::Center({84, 30}, {0, -kSize * 0.33f}),
                                  Ui::WithAlpha(th.shade, 0.75f));
    speedo.speedText = &Ui::MakeText(readout.transform(), "Text", "0 km/h", Place::Fill(), 18,
                                     TextAnchor::MiddleCenter, th.accent);
    auto& needle =
        Ui::MakeImage(g, "NeedleSpeed", Place::Center({22, 172}), NeedleSprite(), th.icon);
    // The engine speed on a small dial of its own at the gauge's left, in thousands.
    auto& tacho = Ui::MakeImage(g, "Tachometer",
                                Place::Center({kTacho, kTacho}, {-kSize * 0.72f, -kSize * 0.22f}),
                                GaugeSprite(kStartAngle, kEndAngle, 7), th.icon);
    Transform& tg = tacho.transform();
    for (int k = 0; k <= int(kMaxRpm / 1000); ++k) {
        const float a = (kStartAngle + (kEndAngle - kStartAngle) * k * 1000.0f / kMaxRpm) *
                        3.14159265f / 180.0f;
        const float r = kTacho * 0.30f;
        Ui::MakeText(tg, "Angka" + std::to_string(k), std::to_string(k),
                     Place::Center({24, 18}, {-std::sin(a) * r, std::cos(a) * r}), 12,
                     TextAnchor::MiddleCenter, th.icon);
    }
    Ui::MakeText(tg, "Label", "rpm x1000", Place::Center({kTacho, 16}, {0, -kTacho * 0.17f}), 11,
                 TextAnchor::MiddleCenter, th.accent);
    auto& rpm = Ui::MakeImage(tg, "NeedleRPM", Place::Center({10, kTacho * 0.8f}), NeedleSprite(),
                              th.accent);
    speedo.needleSpeed = &needle.gameObject();
    speedo.needleRPM = &rpm.gameObject();
    speedo.rpmFromEngine = true;
    speedo.maxSpeed = kMaxSpeed;
    speedo.startAngleSpeed = kStartAngle;
    speedo.endAngleSpeed = kEndAngle;
    // The rev needle sweeps its own dial's arc, up to a little above the highest engine speed.
    speedo.maxRPM = kMaxRpm;
    speedo.startAngle = kStartAngle;
    speedo.endAngle = kEndAngle;
}

}  // namespace kemudi::content
