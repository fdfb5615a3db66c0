#include "content/characters/CharacterPanels.h"

#include <string>

#include "content/characters/CharacterModels.h"
#include "content/kit/Kit.h"
#include "content/shell/ShellUi.h"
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
#include "game/play/ButtonManager.h"
#include "game/driving/ButtonScaleOnClick.h"
#include "game/input/GameInput.h"
#include "game/driving/KeyboardDriving.h"
#include "game/settings/SoundManager.h"
#include "game/shell/MenuManager.h"

namespace kemudi::content {

using Ui::Place;

void AddCharacterControls(ButtonManager& hub, Transform& canvas, GameObject& drivingPanel,
                          GameObject& rig, GameObject& keyboard) {
    // The rig may already carry the camera from an earlier call. It is then reused with its
    // present settings, as the offset, mask and disabled state are set on a new one only.
    auto* camera = rig.GetComponent<CharacterCamera>();
    if (!camera) {
        camera = &rig.AddComponent<CharacterCamera>();
        camera->targetOffset = {0, 0.3f, 0};
        camera->lineOfSightMask = Layers::kDefaultRaycast;
        camera->SetEnabled(false);
    }
    auto* walkingKeys = keyboard.GetComponent<KeyboardWalking>();
    if (!walkingKeys) {
        walkingKeys = &keyboard.AddComponent<KeyboardWalking>();
        walkingKeys->SetEnabled(false);  // the player starts at the wheel
    }

    // The callbacks below keep this Ref by value and test it before use, since they run long after
    // this function has returned.
    Ref<ButtonManager> h(hub);
    auto& walk = Ui::MakeButton(drivingPanel.transform(), "TombolWalk", "Turun",
                                Place::At({1, 0.5f}, {-30, 90}, {150, 60}), [h] {
                                    if (h) h->TombolWalk();
                                });

    auto& panel = Ui::MakeRect(canvas, "CharacterController", Place::Fill());
    Transform& p = panel.transform();
    // Dragging anywhere on the right half turns the camera; the buttons lie on top.
    Ui::MakeTouchPad(p, "CameraPad", Place::Stretch(640, 0, 0, 80));
    Ui::MakeJoystick(p, "Joystick", Place::At({0, 0}, {40, 40}, {240, 240}));
    auto& jump =
        Ui::MakeButton(p, "PlayerJump", "Lompat", Place::At({1, 0}, {-40, 40}, {150, 150}));
    auto& trigger = Ui::Trigger(jump.gameObject());
    // Jump listens for press and release separately, so the input knows how long the button is
    // held; a plain click would report a single event.
    trigger.AddListener(EventTriggerType::PointerDown,
                        [](PointerEventData&) { GameInput::PlayerJump(); });
    trigger.AddListener(EventTriggerType::PointerUp,
                        [](PointerEventData&) { GameInput::PlayerJumpOff(); });
    jump.gameObject().AddComponent<ButtonScaleOnClick>();
    auto& ride =
        Ui::MakeButton(p, "TombolRide", "Naik", Place::At({1, 0}, {-40, 220}, {150, 70}), [h] {
            if (h) h->TombolRide();
        });
    // Hidden from the start; the hub gets it as tombolNaik to show and hide.
    ride.gameObject().SetActive(false);
    auto& dances = Ui::MakeRect(p, "Dances", Place::At({1, 1}, {-30, -90}, {150, 220}));
    for (int d = 1; d <= kDanceCount; ++d) {
        // The dance buttons all have the same name, so the numbered slot around each one tells
        // them apart. Rows are 72 apart and 64 high: the third starts at -144 and ends at -208,
        // inside the parent's 220. A fourth would end at -280, so a larger kDanceCount needs a
        // taller parent.
        auto& slot = Ui::MakeRect(dances.transform(), "Dance" + std::to_string(d),
                                  Place::At({0, 1}, {0, -(d - 1) * 72.0f}, {150, 64}));
        // The callback copies d, because the loop variable is gone by the time the button is
        // pressed.
        Ui::MakeButton(slot.transform(), "TombolDancing", "Joget " + std::to_string(d),
                       Place::Fill(), [h, d] {
                           SoundManager::playClick();
                           if (h) h->TombolDancing(d);
                       });
    }
    panel.gameObject().SetActive(false);

    // The wiring comes last, when all the objects exist.
    hub.characterCamera = camera;
    hub.CharacterController = &panel.gameObject();
    hub.tombolTurun = &walk.gameObject();
    hub.tombolNaik = &ride.gameObject();
    // The minimap of the play screen's shell, hidden while walking.
    for (GameObject* root : canvas.gameObject().scene().RootObjects()) {
        // The minimap belongs to another canvas, so it is looked up by name among the scene's root
        // objects. The shell must be built before this call; without it MinimapFolder is left as
        // it was.
        if (root->name != "CanvasShell") continue;
        if (Transform* map = root->transform().Find("Minimap"))
            hub.MinimapFolder = &map->gameObject();
    }
    hub.keyboardDriving = keyboard.GetComponent<KeyboardDriving>();
    hub.keyboardWalking = walkingKeys;
}

void AddCharacterMenu(Transform& panel, MenuManager& menuManager) {
    // The preview's place in the menu scene. It is a root object, not a child of the panel,
    // because it stands in the world and not on the canvas.
    auto& spot = GameObject::Create("SpawnPointCharacter");
    spot.transform().SetPosition({-3.8f, 0.0f, -4.5f});
    spot.transform().SetEulerAngles({0, 165, 0});
    auto& menu = GameObject::Create("CharacterMenu").AddComponent<CharacterMenu>();
    menu.menuManager = &menuManager;
    menu.SpawnPointCharacter = &spot;

    Ref<CharacterMenu> m(menu);
    // Makes a themed button whose action receives the menu. The action and the Ref are copied into
    // the callback, which skips the action when the menu is gone; the panel is used only while
    // this function runs.
    auto button = [&](const char* name, const char* label, const Place& place, ThemeRole role,
                      auto action) {
        return &Themed(Ui::MakeButton(panel, name, label, place,
                                      [m, action] {
                                          if (m) action(*m);
                                      }),
                       role)
                    .gameObject();
    };
    menu.CharacterName =
        &Ui::MakeText(panel, "CharacterName", "", Place::At({0.5f, 0}, {0, 230}, {400, 50}), 34,
                      TextAnchor::MiddleCenter);
    menu.PrefButton = button("PrefButton", "<", Place::At({0.5f, 0}, {-280, 150}, {80, 64}),
                             ThemeRole::Arrow, [](CharacterMenu& c) { c.PrevCharacter(); });
    menu.NextButton = button("NextButton", ">", Place::At({0.5f, 0}, {280, 150}, {80, 64}),
                             ThemeRole::Arrow, [](CharacterMenu& c) { c.NextCharacter(); });
    menu.SelectButton = button("SelectButton", "Pilih", Place::At({0.5f, 0}, {0, 50}, {300, 76}),
                               ThemeRole::Main, [](CharacterMenu& c) {
                                   SoundManager::playClick();
                                   c.SelectCharacter();
                               });
    // Buy has the same place and size as Select, so the two cover each other exactly and only one
    // of them should be active at a time.
    menu.BuyButton = button("BuyButton", "Buka (iklan)", Place::At({0.5f, 0}, {0, 50}, {300, 76}),
                            ThemeRole::Main, [](CharacterMenu& c) {
                                SoundManager::playClick();
                                // Unlocking goes through the menu manager's rewarded
                                // advertisement; this callback does not unlock anything itself.
                                if (c.menuManager) c.menuManager->TombolrewardedCharacter();
                            });
    menuManager.onCharacterPanel = [m] {
        if (m) m->NoSelectCharacter();
    };
}

}  // namespace kemudi::content
