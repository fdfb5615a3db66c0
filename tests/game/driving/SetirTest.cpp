// The on-screen wheel, its press feedback, and the desktop keys that drive beside it.
#include <cmath>

#include "DrivingFixture.h"
#include "engine/input/Input.h"
#include "engine/render/UiDraw.h"
#include "engine/ui/UiBuilder.h"
#include "game/driving/ButtonScaleOnClick.h"
#include "game/driving/KeyboardDriving.h"
#include "game/driving/Transmission.h"

namespace kemudi::test {
namespace {

// Input has to arrive after the frame has cleared last frame's events.
class InputFeed : public Service {
public:
    std::vector<std::function<void(InputState&)>> next;
    void InputPoll() override {
        auto todo = std::move(next);
        next.clear();
        for (auto& f : todo) f(Runtime::Current().Input());
    }
};

constexpr Vec2 kCenter{300.0f, 300.0f};

class WheelTest : public DrivingTest {
protected:
    WheelTest() {
        rt().Get<UiCompositor>().SetScreen({1280, 720});
        auto& canvas = Ui::MakeCanvas("CanvasOffline");
        // Canvas units are pixels on a 1280x720 screen; the image's pivot is its centre.
        image = &Ui::MakeImage(canvas.transform(), "Setir",
                               Ui::Place::At({0, 0}, kCenter, {240, 240}).WithPivot({0.5f, 0.5f}));
        image->gameObject().AddComponent<EventTrigger>();
        group = &image->gameObject().AddComponent<CanvasGroup>();
        wheel = &image->gameObject().AddComponent<Setir>();
        wheel->setir = image;
        Frame();
    }
    void Frame(std::function<void(InputState&)> f = {}) {
        if (f) rt().Get<InputFeed>().next.push_back(std::move(f));
        rt().Frame(1.0f / 60.0f);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    void Down(Vec2 p) {
        Frame([=](InputState& in) { in.TouchDown(0, p); });
    }
    void Move(Vec2 p) {
        Frame([=](InputState& in) { in.TouchMove(0, p); });
    }
    void Up() {
        Frame([](InputState& in) { in.TouchUp(0); });
    }
    // How far the image's z rotation is from the given angle, modulo whole turns.
    float ImageOff(float degrees) const {
        return std::fabs(Mathf::DeltaAngle(image->transform().EulerAngles().z, degrees));
    }
    // A point on a circle round the wheel's centre, clockwise from the top.
    static Vec2 OnCircle(float clockwiseDegrees, float radius = 100.0f) {
        const float r = clockwiseDegrees * Mathf::Deg2Rad;
        return kCenter + Vec2(std::sin(r), std::cos(r)) * radius;
    }

    Image* image = nullptr;
    CanvasGroup* group = nullptr;
    Setir* wheel = nullptr;
};

TEST_F(WheelTest, GetInputRoundsToThousandthsHalvesToEven) {
    struct Case {
        float maxAngle, angle, expected;
    };
    const Case cases[] = {
        {540, 270, 0.5f},       {540, 1, 0.002f},   {540, -1, -0.002f},   {540, 540, 1.0f},
        {540, -540, -1.0f},     {540, 0, 0.0f},     {1000, 2.5f, 0.002f}, {1000, 3.5f, 0.004f},
        {1000, -2.5f, -0.002f}, {1000, 0.5f, 0.0f}, {1000, 1.5f, 0.002f},
    };
    for (const Case& c : cases) {
        Setir::maxAngle = c.maxAngle;
        Setir::wheelAngle = c.angle;
        EXPECT_FLOAT_EQ(Setir::GetInput(), c.expected) << c.angle << "/" << c.maxAngle;
    }
    Setir::maxAngle = 540;
    Setir::wheelAngle = -0.5f;
    EXPECT_EQ(wheel->GetAngle(), -1);  // rounded down
    Setir::wheelAngle = 359.9f;
    EXPECT_EQ(wheel->GetAngle(), 359);
}

TEST_F(WheelTest, ReleasedWheelReturnsFromFullLockInFourteenFrames) {
    for (float lock : {540.0f, -540.0f}) {
        Setir::wheelAngle = lock;
        const float sign = lock > 0 ? 1.0f : -1.0f;
        for (int frame = 1; frame <= 13; ++frame) {
            Frame();
            ASSERT_FLOAT_EQ(Setir::wheelAngle, sign * (540.0f - 40.0f * frame)) << frame;
            EXPECT_LT(ImageOff(-Setir::wheelAngle), 1e-3f);
        }
        Frame();  // 20 left, closer than one step: snaps, the image follows next frame
        EXPECT_EQ(Setir::wheelAngle, 0.0f);
        EXPECT_LT(ImageOff(-sign * 20.0f), 1e-3f);
        Frame();
        EXPECT_LT(ImageOff(0.0f), 1e-3f);
        EXPECT_FLOAT_EQ(group->alpha, 0.5f);
    }
}

TEST_F(WheelTest, ClockwiseFingerTurnsClockwiseOnEitherSide) {
    struct Case {
        const char* side;
        float from, to;  // clockwise degrees from the top
    };
    const Case cases[] = {{"right", 60, 120}, {"left", 240, 300}, {"right, back", 120, 60}};
    for (const Case& c : cases) {
        Setir::wheelAngle = 0;
        Down(OnCircle(c.from));
        EXPECT_TRUE(wheel->isPressed());
        EXPECT_FLOAT_EQ(group->alpha, 1.0f);
        Move(OnCircle(c.to));
        EXPECT_NEAR(Setir::wheelAngle, c.to - c.from, 1e-3f) << c.side;
        EXPECT_LT(ImageOff(-(c.to - c.from)), 1e-3f) << c.side;
        Up();
        EXPECT_FALSE(wheel->isPressed());
        Frames(20);
    }
}

TEST_F(WheelTest, DeadZoneDoesNotTurnButRebasesTheAngle) {
    Down(OnCircle(90));
    Move(kCenter + Vec2(0.0f, 4.0f));  // straight up from the centre, inside 5 px
    EXPECT_FLOAT_EQ(Setir::wheelAngle, 0.0f);
    Move(OnCircle(45));
    // Measured from the dead-zone touch (0 degrees), not from the press (90).
    EXPECT_NEAR(Setir::wheelAngle, 45.0f, 1e-3f);
}

TEST_F(WheelTest, TurningPastOneAndAHalfTurnsStopsAtTheLock) {
    for (float dir : {1.0f, -1.0f}) {
        Setir::wheelAngle = 0;
        float a = 30.0f;
        Down(OnCircle(a));
        for (int i = 0; i < 36; ++i) Move(OnCircle(a += dir * 30.0f));  // 3 turns
        EXPECT_FLOAT_EQ(Setir::wheelAngle, dir * 540.0f);
        EXPECT_FLOAT_EQ(Setir::GetInput(), dir);
        Up();
        Frames(20);
    }
}

TEST_F(WheelTest, NotInteractableHeldWheelStays) {
    wheel->Interactable = false;
    Setir::wheelAngle = 100;
    Down(OnCircle(60));
    Move(OnCircle(120));
    EXPECT_FLOAT_EQ(Setir::wheelAngle, 100.0f);  // neither turned nor returning
}

TEST_F(WheelTest, PressWithoutDragKeepsHoldingUntilAKeyTakesTheWheel) {
    Setir::wheelAngle = 200;
    Down(OnCircle(90));
    Up();  // released without a drag: still held, so the wheel does not return
    Frames(5);
    EXPECT_TRUE(wheel->isPressed());
    EXPECT_FLOAT_EQ(Setir::wheelAngle, 200.0f);
    Setir::keyboardSteer = -1.0f;
    Frame();
    EXPECT_FALSE(wheel->isPressed());
    EXPECT_FLOAT_EQ(Setir::wheelAngle, 180.0f);
    Setir::keyboardSteer = 0.0f;
    Frames(5);
    EXPECT_FLOAT_EQ(Setir::wheelAngle, 0.0f);  // 180 -> 140 ... -> 20 -> 0
}

TEST_F(WheelTest, ButtonGrowsWhilePressed) {
    auto& button = Ui::MakeImage(image->transform().Parent()->gameObject().transform(), "TombolRem",
                                 Ui::Place::At({0, 0}, {900, 200}, {120, 120}));
    auto& scale = button.gameObject().AddComponent<ButtonScaleOnClick>();
    Frame();
    EXPECT_EQ(button.transform().LocalScale(), scale.from);
    Down({900, 200});
    EXPECT_NEAR(button.transform().LocalScale().x, 1.05f, 1e-6f);
    Up();
    EXPECT_EQ(button.transform().LocalScale(), Vec3(1.0f));
}

TEST_F(WheelTest, KeysFeedTheTargetsAndTurnTheWheel) {
    auto& keys = GameObject::Create("KeyboardDriving").AddComponent<KeyboardDriving>();
    Frame([](InputState& in) {
        in.KeyDown("W");
        in.KeyDown("Right");
    });
    EXPECT_EQ(GameInput::accelAmount, 1.0f);
    EXPECT_EQ(GameInput::steerAmount, 1.0f);
    Frames(30);
    EXPECT_FLOAT_EQ(Setir::wheelAngle, 540.0f);  // full lock, held by the key
    Frame([](InputState& in) {
        in.KeyDown("S");  // both throttle keys: neither wins
        in.KeyUp("Right");
        in.KeyDown("Space");
    });
    EXPECT_EQ(GameInput::accelAmount, 0.0f);
    EXPECT_EQ(GameInput::steerAmount, 0.0f);
    EXPECT_EQ(GameInput::brakeAmount, 1.0f);
    Frame();
    EXPECT_FLOAT_EQ(Setir::wheelAngle, 500.0f);  // returning as a released wheel does
    // A pedal pressed with the mouse is not overwritten while the keys stay as they are.
    GameInput::VehicleHandbrake(1.0f);
    Frames(3);
    EXPECT_EQ(GameInput::handbrakeAmount, 1.0f);
    // Switching the keys' component off lets go of what the keys hold.
    keys.SetEnabled(false);
    EXPECT_EQ(GameInput::brakeAmount, 0.0f);
    EXPECT_EQ(GameInput::handbrakeAmount, 1.0f);  // not the keys'
}

TEST_F(WheelTest, AnAcceleratorKeyWithTheHandbrakeSetShowsTheShownPanelsWarning) {
    auto& keys = GameObject::Create("KeyboardDriving").AddComponent<KeyboardDriving>();
    auto panel = [](const char* name, bool shown) {
        auto& go = GameObject::Create(name);
        auto& t = go.AddComponent<Transmission>();
        t.warningBrake = GameObject::Create("warningBrake", &go.transform());
        t.warningBrake->SetActive(false);
        go.SetActive(shown);
        return &t;
    };
    Transmission* shown = panel("PanelOffline", true);
    Transmission* hidden = panel("PanelOnline", false);
    keys.transmissions = {shown, hidden};
    Frame([](InputState& in) { in.KeyDown("W"); });
    EXPECT_FALSE(shown->warningBrake->ActiveSelf());  // released: nothing to say
    Frame([](InputState& in) { in.KeyUp("W"); });
    shown->tombolHandbrakeOn();
    hidden->tombolHandbrakeOn();
    Frame([](InputState& in) { in.KeyDown("Down"); });
    EXPECT_TRUE(shown->warningBrake->ActiveSelf());
    EXPECT_FALSE(hidden->warningBrake->ActiveSelf());
    shown->tombolHandbrakeOff();
    EXPECT_FALSE(shown->warningBrake->ActiveSelf());
}

TEST_F(WheelTest, WithRChosenTheAcceleratorKeyReversesAndBTogglesTheHandbrake) {
    auto& keys = GameObject::Create("KeyboardDriving").AddComponent<KeyboardDriving>();
    auto& go = GameObject::Create("Panel");
    auto& tx = go.AddComponent<Transmission>();
    keys.transmissions = {&tx};
    tx.buttonR();
    struct Step {
        const char* key;
        bool down;
        float accel;
    };
    // The selector's choice, not the key, sets the way: Up and Down both reverse in R.
    const Step steps[] = {{"Up", true, -1}, {"Up", false, 0},    {"Down", true, -1},
                          {"W", true, -1},  {"Down", false, -1}, {"W", false, 0}};
    for (const Step& s : steps) {
        Frame([&](InputState& in) { s.down ? in.KeyDown(s.key) : in.KeyUp(s.key); });
        EXPECT_EQ(GameInput::accelAmount, s.accel) << s.key << s.down;
    }
    tx.buttonD();
    Frame([](InputState& in) { in.KeyDown("Up"); });
    EXPECT_EQ(GameInput::accelAmount, 1.0f);
    Frame([](InputState& in) { in.KeyUp("Up"); });

    // B sets the handbrake and it stays set once B is let go; B again releases it.
    for (bool on : {true, false}) {
        Frame([](InputState& in) { in.KeyDown("B"); });
        Frame([](InputState& in) { in.KeyUp("B"); });
        Frames(3);
        EXPECT_EQ(tx.isHandbrake, on);
        EXPECT_EQ(GameInput::handbrakeAmount, on ? 1.0f : 0.0f);
    }
}

}  // namespace
}  // namespace kemudi::test
