// The desktop keys reach the vehicle's lamps through the hub, and leave them alone
// while the player is typing.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/ui/InputField.h"
#include "engine/ui/UiBuilder.h"
#include "game/play/ButtonManager.h"
#include "game/play/EquipmentKeys.h"
#include "game/equipment/VehicleLamp.h"
#include "tests/game/equipment/TestInput.h"

using namespace kemudi;

namespace {

// The constructor builds the whole chain from key to lamp: EquipmentKeys gets the hub, the hub
// gets the vehicle, and the vehicle carries the lamp. Tests then press keys and read the lamp's
// state.
struct Keys : ::testing::Test {
    // Declared first because input is initialised from it, and members are built in order of
    // declaration.
    Runtime rt;
    test::TestInput& input = rt.Get<test::TestInput>();
    VehicleLamp* lamp = nullptr;

    Keys() {
        Log::SetConsole(false);
        Prefs::SetString("GameType", "Offline");
        auto& vehicle = GameObject::Create("Van(Clone)");
        vehicle.tag = "Player";
        auto& rear = GameObject::Create("RearLamp", &vehicle.transform());
        // RearLit reads a keyword from this material, so the lamp needs a renderer and a material
        // of its own.
        rear.AddComponent<MeshRenderer>().SetSharedMaterial(std::make_shared<Material>());
        lamp = &vehicle.AddComponent<VehicleLamp>();
        // Runs once RearLamp hangs below the vehicle; the fixture never assigns lamp->RearLamp
        // itself, yet RearLit dereferences it.
        lamp->Generate();
        auto& hub = GameObject::Create("ButtonManager").AddComponent<ButtonManager>();
        hub.Player = &vehicle;
        GameObject::Create("PanelKontrol").AddComponent<EquipmentKeys>().hub = &hub;
        rt.Frame(0.02f);
    }
    // Queues one key change and runs the frame that handles it. The key stays down until a call
    // with false.
    void Key(const char* key, bool down) {
        input.Next([key, down](InputState& s) { down ? s.KeyDown(key) : s.KeyUp(key); });
        rt.Frame(0.02f);
    }
    void Tap(const char* key) {
        Key(key, true);
        Key(key, false);
    }
    bool RearLit() const { return lamp->RearLamp->SharedMaterial()->IsKeywordEnabled("_EMISSION"); }
};

TEST_F(Keys, LettersSwitchTheLampsAndHeldKeysLightTheBrakeLamp) {
    Tap("L");
    EXPECT_TRUE(lamp->isShowing);
    Tap("Q");
    EXPECT_TRUE(lamp->isKiri);
    Tap("E");
    // The indicators exclude each other: E switches the right one on and the left one, lit by Q,
    // off.
    EXPECT_TRUE(lamp->isKanan);
    EXPECT_FALSE(lamp->isKiri);
    Tap("H");
    EXPECT_TRUE(lamp->isHazard);
    // The second tap undoes the first, so that the rear lamp below answers to Space alone: lit
    // while held, dark once released.
    Tap("L");
    Key("Space", true);
    EXPECT_TRUE(RearLit());
    Key("Space", false);
    EXPECT_FALSE(RearLit());
}

TEST_F(Keys, TypingIntoTheChatLineSwitchesNothing) {
    auto& canvas = Ui::MakeCanvas("Canvas");
    auto& field = Ui::MakeInputField(canvas.transform(), "TextSend", Ui::Place::Center({300, 40}),
                                     "Pesan...", 120);
    rt.Frame(0.02f);
    field.ActivateInputField();
    for (const char* key : {"H", "L", "N"}) Tap(key);
    // Held rather than tapped, because the brake lamp would be dark again after a release and the
    // check would prove nothing.
    Key("Space", true);
    EXPECT_FALSE(lamp->isHazard || lamp->isShowing || RearLit());
    field.DeactivateInputField();
    // The same key works once focus is gone, which shows that focus, and not a broken setup, kept
    // the lamps still above.
    Tap("L");
    EXPECT_TRUE(lamp->isShowing);
}

}  // namespace
