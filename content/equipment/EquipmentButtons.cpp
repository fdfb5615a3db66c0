// The driving screen's equipment controls: the lamp bar (signals, hazard, lamps, bell)
// with its indicator icons, the horn panel of the unlocked families, the brake and
// reverse lamps on the pedals, and the desktop keys.
#include <cmath>
#include <functional>
#include <string>

#include "content/equipment/EquipmentContent.h"
#include "content/generate/UiArt.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuilder.h"
#include "game/play/ButtonManager.h"
#include "game/play/EquipmentKeys.h"
#include "engine/audio/AudioSource.h"
#include "game/equipment/Basuri.h"
#include "game/equipment/BasuriControl.h"
#include "game/equipment/ColorImg.h"
#include "game/equipment/LampController.h"
#include "game/equipment/LampIndicator.h"
#include "game/equipment/Telolet.h"

namespace kemudi::content {

namespace {
using Ui::Place;

float Edge(float d, float width = 0.06f) { return std::clamp(0.5f - d / width, 0.0f, 1.0f); }

SpriteHandle LampSprite() {
    static SpriteHandle s = PaintSprite(96, "Lampu", [](float u, float v) {
        // A head lamp seen from the side: a half disc with three beams ahead of it.
        const float lamp =
            u < -0.05f ? Edge(std::sqrt((u + 0.05f) * (u + 0.05f) + v * v) - 0.5f) : 0.0f;
        const float flat = (u >= -0.1f && u < -0.02f && std::fabs(v) < 0.5f) ? 1.0f : 0.0f;
        float beams = 0;
        for (float y : {-0.35f, 0.0f, 0.35f})
            if (u > 0.12f && u < 0.8f && std::fabs(v - y) < 0.07f) beams = 1;
        return Color{1, 1, 1, std::max({lamp, flat, beams})};
    });
    return s;
}

SpriteHandle HazardSprite() {
    static SpriteHandle s = PaintSprite(96, "Hazard", [](float u, float v) {
        // Two nested triangles: a red outline round a white one.
        auto tri = [&](float r) {
            const float y = v + r * 0.35f;
            return std::max(-y, std::fabs(u) * 1.7f + y - r * 1.35f);
        };
        const float outer = Edge(tri(0.85f)), inner = Edge(tri(0.55f)), hole = Edge(tri(0.35f));
        if (hole > 0.5f) return Color{1, 1, 1, 0};
        if (inner > 0.5f) return Color{1, 1, 1, 1};
        return Color{0.9f, 0.15f, 0.1f, outer};
    });
    return s;
}

SpriteHandle BellSprite() {
    static SpriteHandle s = PaintSprite(96, "Bel", [](float u, float v) {
        // A bell: a dome widening downward, a rim and a clapper.
        const float w = 0.25f + 0.45f * std::clamp((0.6f - v) / 1.0f, 0.0f, 1.0f);
        const float body = (v > -0.4f && v < 0.62f) ? Edge(std::fabs(u) - w) : 0.0f;
        const float rim = (v > -0.52f && v <= -0.4f) ? Edge(std::fabs(u) - 0.78f) : 0.0f;
        const float clapper = Edge(std::sqrt(u * u + (v + 0.68f) * (v + 0.68f)) - 0.14f);
        return Color{1, 1, 1, std::max({body, rim, clapper})};
    });
    return s;
}

// A square button with an icon that does not take the touch itself.
Image& IconButton(Transform& parent, const char* name, SpriteHandle icon, float x,
                  std::function<void()> onClick) {
    auto& b = Ui::MakeButton(parent, name, "", Place::At({0, 0.5f}, {x, 0}, {70, 70}),
                             std::move(onClick));
    auto& image = Ui::MakeImage(b.transform(), "Icon", Place::Center({52, 52}), std::move(icon),
                                Ui::DefaultTheme().icon);
    image.raycastTarget = false;
    return image;
}

void OnPress(GameObject* go, std::function<void()> down, std::function<void()> up) {
    if (!go) return;
    auto* trigger = go->GetComponent<EventTrigger>();
    if (!trigger) trigger = &go->AddComponent<EventTrigger>();
    trigger->AddListener(EventTriggerType::PointerDown, [down](PointerEventData&) { down(); });
    trigger->AddListener(EventTriggerType::PointerUp, [up](PointerEventData&) { up(); });
}

// One row of the horn panel, with its name at the left.
GameObject& Row(Transform& parent, const char* name, const char* label, float y) {
    auto& row = Ui::MakeRect(parent, name, Place::At({0, 0}, {0, y}, {460, 46}));
    auto& text = Ui::MakeText(row.transform(), "Label", label,
                              Place::At({0, 0.5f}, {0, 0}, {80, 44}), 20, TextAnchor::MiddleLeft);
    text.gameObject().AddComponent<ColorImg>();  // a little warmer at night, with the lamps
    return row.gameObject();
}

Place PadButton(int n) { return Place::At({0, 0.5f}, {84 + n * 56.0f, 0}, {50, 44}); }

// A local pad plays on its row's own source, heard on this device only.
AudioSource& PadSource(GameObject& row) {
    auto& source = row.AddComponent<AudioSource>();
    source.playOnAwake = false;
    return source;
}

// The six fixed horns of the Telolet pad: the four-trumpet tunes.
void TeloletRow(Transform& parent, float y) {
    auto& row = Row(parent, "Telolet", "Telolet", y);
    PadSource(row);
    auto& pad = row.AddComponent<Telolet>();
    using Clip = std::shared_ptr<AudioClip> Telolet::*;
    using Horn = void (Telolet::*)();
    static constexpr Clip kClips[] = {&Telolet::Telolet1, &Telolet::Telolet2, &Telolet::Telolet3,
                                      &Telolet::Telolet4, &Telolet::Telolet5, &Telolet::Telolet6};
    static constexpr Horn kHorns[] = {&Telolet::HornTelolet1, &Telolet::HornTelolet2,
                                      &Telolet::HornTelolet3, &Telolet::HornTelolet4,
                                      &Telolet::HornTelolet5, &Telolet::HornTelolet6};
    Ref<Telolet> t(pad);
    for (int n = 0; n < 6; ++n) {
        pad.*kClips[n] = Resources::Load<AudioClip>("V4/" + std::to_string(n + 1));
        Ui::MakeButton(row.transform(), "HornTelolet" + std::to_string(n + 1),
                       std::to_string(n + 1), PadButton(n), [t, horn = kHorns[n]] {
                           if (t) (t.Get()->*horn)();
                       });
    }
}

// The numbered pad: each "Bel (n)" button finds its V3 horn by its own name.
void BasuriRow(Transform& parent, float y) {
    auto& row = Row(parent, "Basuri", "Bel", y);
    PadSource(row);
    const int count = static_cast<int>(Resources::List<AudioClip>("V3").size());
    for (int n = 0; n < count; ++n) {
        auto& b = Ui::MakeButton(row.transform(), "Bel (" + std::to_string(n + 1) + ")",
                                 std::to_string(n + 1), PadButton(n));
        auto& pad = b.gameObject().AddComponent<Basuri>();
        pad.NoTrack = b.gameObject().GetComponentInChildren<Text>();
        Ref<Basuri> r(pad);
        b.onClick.AddListener([r] {
            if (r) r->TombolPlay();
        });
    }
}

// One row of the horn panel: the family's name and a button per clip of its folder.
GameObject& HornRow(Transform& parent, const char* name, const char* label, const char* folder,
                    float y, std::function<void(int)> press) {
    auto& row = Row(parent, name, label, y).transform();
    const int count = static_cast<int>(Resources::List<AudioClip>(folder).size());
    const std::string handler = std::string("Tombol") + name + "_";
    for (int n = 0; n < count; ++n)
        Ui::MakeButton(row, handler + std::to_string(n), std::to_string(n + 1), PadButton(n),
                       [press, n] { press(n); });
    row.gameObject().SetActive(false);  // until the panel finds it unlocked
    return row.gameObject();
}
}  // namespace

void BuildEquipmentButtons(GameObject& panel, ButtonManager& hub) {
    Transform& p = panel.transform();
    Ref<ButtonManager> h(hub);

    // Top right, under the camera buttons: the bottom centre is where the follow view
    // shows the vehicle.
    auto& bar = Ui::MakeRect(p, "LampButtons", Place::At({1, 1}, {-15, -132}, {380, 76}));
    Transform& b = bar.transform();
    auto& indicator = panel.AddComponent<LampIndicator>();
    indicator.originalColor = Ui::WithAlpha(Ui::DefaultTheme().icon, 0.75f);
    indicator.activeColor = Ui::DefaultTheme().accent;
    indicator.IndRetingKiri = &IconButton(b, "TombolSignalLeft", ArrowSprite(false), 0, [h] {
        if (h) h->TombolSignalLeft();
    });
    indicator.IndHazard = &IconButton(b, "TombolHazard", HazardSprite(), 77, [h] {
        if (h) h->TombolHazard();
    });
    indicator.IndRetingKanan = &IconButton(b, "TombolSignalRight", ArrowSprite(true), 154, [h] {
        if (h) h->TombolSignalRight();
    });
    indicator.IndLampu = &IconButton(b, "TombolLampu", LampSprite(), 231, [h] {
        if (h) h->TombolLampu();
    });
    auto& bell = IconButton(b, "TombolBel", BellSprite(), 308, [h] {
        if (h) h->TombolBel();
    });
    bell.gameObject().AddComponent<ColorImg>();

    // Under it: the high beam (while held), the strobe switch and the wipers.
    auto& extra = Ui::MakeRect(p, "ExtraLampButtons", Place::At({1, 1}, {-183, -212}, {284, 58}));
    Transform& x = extra.transform();
    auto& lamps = extra.gameObject().AddComponent<LampController>();
    lamps.activeColor = Ui::DefaultTheme().accent;
    Ref<LampController> lc(lamps);
    auto& beam =
        Ui::MakeButton(x, "TombolLampuJauh", "Jauh", Place::At({0, 0.5f}, {0, 0}, {92, 56}));
    OnPress(
        &beam.gameObject(),
        [lc] {
            if (lc) lc->TombolLampuJauh();
        },
        [lc] {
            if (lc) lc->TombolLampuJauhMati();
        });
    auto& strobo = Ui::MakeButton(x, "TombolLampuStrobo", "Strobo",
                                  Place::At({0, 0.5f}, {96, 0}, {92, 56}), [lc] {
                                      if (lc) lc->TombolLampuStrobo();
                                  });
    Ui::MakeButton(x, "TombolWiper", "Wiper", Place::At({0, 0.5f}, {192, 0}, {92, 56}), [h] {
        if (h) h->TombolWiper();
    });
    lamps.IndLampuJauh = beam.GetComponent<Image>();
    lamps.IndStrobo = strobo.GetComponent<Image>();
    if (lamps.IndLampuJauh) lamps.originalColor = lamps.IndLampuJauh->color;
    panel.AddComponent<EquipmentKeys>().lamps = &lamps;

    // The horn panel, opened from the top bar: the local pads, then each family's row,
    // shown only when the garage unlocked it.
    auto& horns = Ui::MakeRect(p, "HornPanel", Place::At({0, 1}, {200, -80}, {460, 250}));
    Ref<GameObject> hornPanel(horns.gameObject());
    Ui::MakeButton(p, "TombolKlakson", "Klakson", Place::At({0, 1}, {270, -15}, {140, 54}),
                   [hornPanel] {
                       if (hornPanel) hornPanel->SetActive(!hornPanel->ActiveSelf());
                   });
    TeloletRow(horns.transform(), 200);
    BasuriRow(horns.transform(), 150);
    auto& control = horns.gameObject().AddComponent<BasuriControl>();
    Ref<BasuriControl> c(control);
    Transform& hp = horns.transform();
    control.Sirene = &HornRow(hp, "Sirene", "Sirene", "Sirene", 100, [c](int n) {
        if (c) c->TombolSirene(n);
    });
    control.TeloletV3 = &HornRow(hp, "TeloletV3", "V3", "V3", 50, [c](int n) {
        if (c) c->TombolTeloletV3(n);
    });
    control.TeloletV4 = &HornRow(hp, "TeloletV4", "V4", "V4", 0, [c](int n) {
        if (c) c->TombolTeloletV4(n);
    });
    horns.gameObject().SetActive(false);

    // The pedals light the brake and reverse lamps while held.
    auto find = [&](const char* path) -> GameObject* {
        Transform* t = p.Find(path);
        return t ? &t->gameObject() : nullptr;
    };
    OnPress(
        find("Pedals/Rem"),
        [h] {
            if (h) h->TombolRem();
        },
        [h] {
            if (h) h->TombolRemOff();
        });
    OnPress(
        find("Pedals/GasMundur"),
        [h] {
            if (h) h->TombolMundur();
        },
        [h] {
            if (h) h->TombolMundurOff();
        });

    panel.GetComponent<EquipmentKeys>()->hub = &hub;
}

}  // namespace kemudi::content
