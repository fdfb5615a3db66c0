#include "content/characters/CharacterPanels.h"

#include <string>

#include "content/characters/CharacterModels.h"
#include "content/kit/Kit.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuilder.h"
#include "game/character/CharacterCamera.h"
#include "game/character/CharacterMenu.h"
#include "game/character/KeyboardWalking.h"
#include "game/driving/ButtonManager.h"
#include "game/driving/ButtonScaleOnClick.h"
#include "game/driving/GameInput.h"
#include "game/driving/KeyboardDriving.h"
#include "game/settings/SoundManager.h"

namespace kemudi::content {

using Ui::Place;

void AddCharacterControls(ButtonManager& hub, Transform& canvas, GameObject& drivingPanel, GameObject& rig,
                          GameObject& keyboard) {
    auto* camera = rig.GetComponent<CharacterCamera>();
    if (!camera) {
        camera = &rig.AddComponent<CharacterCamera>();
        camera->distance = 4.5f;
        camera->targetOffset = {0, 0.3f, 0};
        camera->lineOfSightMask = Layers::kDefaultRaycast;
        camera->SetEnabled(false);
    }
    auto* walkingKeys = keyboard.GetComponent<KeyboardWalking>();
    if (!walkingKeys) walkingKeys = &keyboard.AddComponent<KeyboardWalking>();

    Ref<ButtonManager> h(hub);
    auto& walk = Ui::MakeButton(drivingPanel.transform(), "TombolWalk", "Turun", Place::At({1, 0.5f}, {-30, 90}, {150, 60}),
                                [h] { if (h) h->TombolWalk(); });
    auto& minimap = Ui::MakeRect(canvas, "MinimapFolder", Place::At({0, 1}, {20, -90}, {220, 220}));

    auto& panel = Ui::MakeRect(canvas, "CharacterController", Place::Fill());
    Transform& p = panel.transform();
    // Dragging anywhere on the right half turns the camera; the buttons lie on top.
    Ui::MakeTouchPad(p, "CameraPad", Place::Stretch(640, 0, 0, 80));
    Ui::MakeJoystick(p, "Joystick", Place::At({0, 0}, {40, 40}, {240, 240}));
    auto& jump = Ui::MakeButton(p, "TombolJump", "Lompat", Place::At({1, 0}, {-40, 40}, {150, 150}));
    auto& trigger = Ui::Trigger(jump.gameObject());
    trigger.AddListener(EventTriggerType::PointerDown, [](PointerEventData&) { GameInput::PlayerJump(); });
    trigger.AddListener(EventTriggerType::PointerUp, [](PointerEventData&) { GameInput::PlayerJumpOff(); });
    jump.gameObject().AddComponent<ButtonScaleOnClick>();
    auto& ride = Ui::MakeButton(p, "TombolRide", "Naik", Place::At({1, 0}, {-40, 220}, {150, 70}),
                                [h] { if (h) h->TombolRide(); });
    ride.gameObject().SetActive(false);
    auto& dances = Ui::MakeRect(p, "Dances", Place::At({1, 1}, {-30, -90}, {150, 220}));
    for (int d = 1; d <= kDanceCount; ++d) {
        auto& slot = Ui::MakeRect(dances.transform(), "Dance" + std::to_string(d),
                                  Place::At({0, 1}, {0, -(d - 1) * 72.0f}, {150, 64}));
        Ui::MakeButton(slot.transform(), "TombolDancing", "Joget " + std::to_string(d), Place::Fill(), [h, d] {
            SoundManager::playClick();
            if (h) h->TombolDancing(d);
        });
    }
    panel.gameObject().SetActive(false);

    hub.characterCamera = camera;
    hub.CharacterController = &panel.gameObject();
    hub.tombolTurun = &walk.gameObject();
    hub.tombolNaik = &ride.gameObject();
    hub.MinimapFolder = &minimap.gameObject();
    hub.keyboardDriving = keyboard.GetComponent<KeyboardDriving>();
    hub.keyboardWalking = walkingKeys;
}

void AddCharacterMenu(Transform& canvas) {
    auto& spot = GameObject::Create("SpawnPointCharacter");
    spot.transform().SetPosition({-4.2f, 0.0f, -4.0f});
    spot.transform().SetEulerAngles({0, 160, 0});
    auto& menu = GameObject::Create("CharacterMenu").AddComponent<CharacterMenu>();
    menu.SpawnPointCharacter = &spot;

    Ref<CharacterMenu> m(menu);
    // The choice: a band over the bottom of the menu, so its own buttons are out of reach.
    auto& panel = Ui::MakePanel(canvas, "CharacterPanel", Place::BottomBar(220));
    Transform& p = panel.transform();
    auto& name = Ui::MakeText(p, "CharacterName", "", Place::At({0.5f, 1}, {0, -20}, {400, 50}), 34,
                              TextAnchor::MiddleCenter);
    Ref<Text> label(name);
    menu.menuCharacterID = [m, label](int id) {
        if (m && label && id >= 0 && id < static_cast<int>(m->characters.size())) {
            const std::string& full = m->characters[id].name;
            label->text = full.substr(full.find_last_of('/') + 1);
        }
    };
    auto& prev = Ui::MakeButton(p, "PrefButton", "<", Place::At({0.5f, 0.5f}, {-260, 0}, {80, 64}),
                                [m] { if (m) m->PrevCharacter(); });
    auto& next = Ui::MakeButton(p, "NextButton", ">", Place::At({0.5f, 0.5f}, {260, 0}, {80, 64}),
                                [m] { if (m) m->NextCharacter(); });
    auto& select = Ui::MakeButton(p, "SelectButton", "Pilih", Place::At({0.5f, 0}, {0, 30}, {220, 70}), [m] {
        SoundManager::playClick();
        if (m) m->SelectCharacter();
    });
    auto& buy = Ui::MakeButton(p, "BuyButton", "Buka (iklan)", Place::At({0.5f, 0}, {0, 30}, {220, 70}), [m] {
        SoundManager::playClick();
        if (m) m->BuyCharacter();
    });
    Ref<GameObject> shown(panel.gameObject());
    Ui::MakeButton(p, "TombolKembali", "Kembali", Place::At({1, 0}, {-30, 30}, {160, 60}), [shown] {
        SoundManager::playClick();
        if (shown) shown->SetActive(false);
    });
    menu.PrefButton = &prev.gameObject();
    menu.NextButton = &next.gameObject();
    menu.SelectButton = &select.gameObject();
    menu.BuyButton = &buy.gameObject();
    menu.menuHome = [shown] {
        if (shown) shown->SetActive(false);
    };
    Ui::MakeButton(canvas, "ButtonCharacter", "Karakter", Place::At({0, 0}, {40, 50}, {200, 70}), [m, shown] {
        SoundManager::playClick();
        if (shown) shown->SetActive(true);
        if (m) m->NoSelectCharacter();
        if (m && m->menuCharacterID) m->menuCharacterID(m->CharacterID);
    });
    panel.gameObject().SetActive(false);
}

}  // namespace kemudi::content
