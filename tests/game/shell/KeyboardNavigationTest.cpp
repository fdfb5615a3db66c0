#include "engine/ui/EventSystem.h"
#include "engine/ui/UiBuilder.h"
#include "game/input/DialogKeys.h"
#include "game/shell/KeyboardNavigation.h"
#include "game/shell/LoadingManager.h"
#include "tests/game/shell/ShellFixture.h"

using namespace kemudi;
using namespace kemudi::test;

TEST_F(ShellFixture, KeysWalkTheScreenInFrontPressAndGoBack) {
    auto& canvas = Ui::MakeCanvas("Canvas");
    Transform& c = canvas.transform();
    int played = 0, backs = 0;
    // Rows share x 0 and differ in y, with larger y higher on the screen, so Down runs from 100
    // towards -100.
    auto row = [](float y) { return Ui::Place::Center({200, 50}, {0, y}); };
    auto& play = Ui::MakeButton(c, "Play", "Play", row(100), [&] { ++played; });
    Ui::MakeButton(c, "Off", "Off", row(0)).interactable = false;  // skipped
    auto& settings = Ui::MakeButton(c, "Settings", "Settings", row(-100));
    auto& dialog = Ui::MakePanel(c, "Dialog", Ui::Place::Fill());
    auto& slider = Ui::MakeSlider(dialog.transform(), "Volume", row(50), 0, 1, 0.5f);
    auto& mute = Ui::MakeToggle(dialog.transform(), "Mute", "", row(-50));
    dialog.gameObject().SetActive(false);
    auto& nav = GameObject::Create("Nav").AddComponent<KeyboardNavigation>();
    nav.root = &canvas.gameObject();
    nav.dialogs = {Ref<GameObject>(dialog.gameObject())};
    nav.onBack = [&] { return ++backs, true; };
    // The frame lives on a canvas of its own, outside nav.root, and takes no raycasts, so it
    // neither joins the walk nor catches clicks meant for the widgets.
    auto& frame = Ui::MakeImage(Ui::MakeCanvas("Focus").transform(), "Frame", Ui::Place::Fill());
    frame.raycastTarget = false;
    nav.focusFrame = &frame;
    auto selected = [] { return EventSystem::Current().CurrentSelectedGameObject(); };
    rt.Frame(kDt);

    Key("Tab");
    EXPECT_EQ(selected(), &play.gameObject());
    Key("Down");
    EXPECT_EQ(selected(), &settings.gameObject());
    Key("Tab");  // wraps round
    EXPECT_EQ(selected(), &play.gameObject());
    Key("Return");
    EXPECT_EQ(played, 1);

    EXPECT_TRUE(frame.gameObject().ActiveSelf());
    dialog.gameObject().SetActive(true);
    Key("Return");  // the selection is behind the dialog: nothing, and it is not marked
    EXPECT_EQ(played, 1);
    EXPECT_FALSE(frame.gameObject().ActiveSelf());
    // With the old selection behind the dialog, Tab starts over at the dialog's first widget.
    Key("Tab");
    EXPECT_EQ(selected(), &slider.gameObject());
    EXPECT_TRUE(frame.gameObject().ActiveSelf());
    // On a slider Left and Right change the value instead of the selection, 0.05 a press on this 0
    // to 1 range: 0.5 to 0.55, then two steps down to 0.45.
    Key("Right");
    EXPECT_NEAR(slider.Value(), 0.55f, 1e-5f);
    Key("Left");
    Key("Left");
    EXPECT_NEAR(slider.Value(), 0.45f, 1e-5f);
    Key("Up");  // nothing above: the selection stays
    EXPECT_EQ(selected(), &slider.gameObject());
    Key("Down");
    EXPECT_EQ(selected(), &mute.gameObject());
    Key("Space");
    EXPECT_TRUE(mute.IsOn());

    // Escape closes an open dialog first and onBack hears nothing of it; with no dialog left, the
    // next Escape reaches onBack.
    Key("Escape");
    EXPECT_FALSE(dialog.gameObject().ActiveSelf());
    EXPECT_EQ(backs, 0);
    Key("Escape");
    EXPECT_EQ(backs, 1);
}

// Built in a scrambled order: Tab follows the screen, not the tree; the arrows go to the
// nearest widget their way, one in the same row or column first, and stay at an edge.
TEST_F(ShellFixture, TabReadsTheScreenAndArrowsGoToTheNearestWidgetTheirWay) {
    auto& canvas = Ui::MakeCanvas("Canvas");
    //   A  B  C
    //   D     E     (D a little lower and taller, still in that row)
    //      F
    const struct {
        const char* name;
        Vec2 at, size;
    } widgets[] = {{"E", {300, 0}, {160, 60}},    {"C", {300, 200}, {160, 60}},
                   {"F", {0, -200}, {160, 60}},   {"A", {-300, 200}, {160, 60}},
                   {"D", {-300, -10}, {160, 80}}, {"B", {0, 200}, {160, 60}}};
    for (const auto& w : widgets)
        Ui::MakeButton(canvas.transform(), w.name, w.name, Ui::Place::Center(w.size, w.at));
    auto& nav = GameObject::Create("Nav").AddComponent<KeyboardNavigation>();
    nav.root = &canvas.gameObject();
    rt.Frame(kDt);
    auto selected = [] {
        GameObject* go = EventSystem::Current().CurrentSelectedGameObject();
        return go ? go->name : std::string("-");
    };
    std::string order;
    // Seven presses for six widgets: the first picks A from no selection and the last wraps from F
    // to A. D's top edge, -10 + 40 = 30, matches E's 0 + 30, and the two read left to right.
    for (int i = 0; i < 7; ++i) {
        Key("Tab");
        order += selected();
    }
    EXPECT_EQ(order, "ABCDEFA");
    // Shift held down reverses Tab, which from A wraps back to F.
    input.Next([](InputState& in) { in.KeyDown("Left Shift"); });
    Key("Tab");
    EXPECT_EQ(selected(), "F");
    input.Next([](InputState& in) { in.KeyUp("Left Shift"); });

    // Each step starts where the last one ended, so the order of the rows matters. Up from F takes
    // B, 400 away in the same column, although D is about 355 away; Left from F finds nothing in
    // its row and takes D, nearer than A at 500. Right from C has nowhere to go and stays.
    const struct {
        const char* key;
        const char* to;
    } steps[] = {{"Up", "B"},    {"Left", "A"}, {"Down", "D"}, {"Right", "E"}, {"Up", "C"},
                 {"Right", "C"}, {"Left", "B"}, {"Down", "F"}, {"Left", "D"}};
    for (const auto& s : steps) {
        Key(s.key);
        EXPECT_EQ(selected(), s.to) << s.key;
    }
}

TEST_F(ShellFixture, InTheDriveOnlyAnOpenDialogTakesTheKeys) {
    auto& canvas = Ui::MakeCanvas("Canvas");
    int opened = 0;
    Ui::MakeButton(canvas.transform(), "Teleport", "Teleport", Ui::Place::Fill(),
                   [&] { ++opened; });
    auto& dialog = Ui::MakePanel(canvas.transform(), "Dialog", Ui::Place::Fill());
    auto& garage = Ui::MakeButton(dialog.transform(), "Garage", "Garage", Ui::Place::Fill());
    dialog.gameObject().SetActive(false);
    auto& nav = GameObject::Create("Nav").AddComponent<KeyboardNavigation>();
    nav.root = &canvas.gameObject();
    nav.dialogs = {Ref<GameObject>(dialog.gameObject())};
    nav.onlyInDialogs = true;
    nav.openers = {{"T", &dialog.gameObject()}};
    rt.Frame(kDt);
    // With onlyInDialogs the button behind is out of reach: Tab selects nothing and Space presses
    // nothing while no dialog is open.
    Key("Tab");  // the walking jump, not a selection
    Key("Space");
    EXPECT_EQ(EventSystem::Current().CurrentSelectedGameObject(), nullptr);
    EXPECT_EQ(opened, 0);
    // An opener key shows its dialog and selects the first widget in it, with no Tab needed.
    Key("T");
    EXPECT_TRUE(dialog.gameObject().ActiveSelf());
    EXPECT_EQ(EventSystem::Current().CurrentSelectedGameObject(), &garage.gameObject());
    Key("Escape");
    EXPECT_FALSE(dialog.gameObject().ActiveSelf());
}

// The horn list beside the drive: tapped while driving it leaves the keys to the vehicle;
// once Tab moves into it, it has them (the driving keys let go) until Escape closes it or
// the pointer is used again.
TEST_F(ShellFixture, APanelBesideTheDriveTakesTheKeysOnlyOnceNavigated) {
    auto& canvas = Ui::MakeCanvas("Canvas");
    auto& horns = Ui::MakeRect(canvas.transform(), "HornPanel", Ui::Place::Center({400, 200}));
    int honked = 0;
    auto& first = Ui::MakeButton(horns.transform(), "Horn1", "1",
                                 Ui::Place::Center({100, 50}, {-100, 0}), [&] { ++honked; });
    auto& second = Ui::MakeButton(horns.transform(), "Horn2", "2",
                                  Ui::Place::Center({100, 50}, {100, 0}));
    auto& nav = GameObject::Create("Nav").AddComponent<KeyboardNavigation>();
    nav.root = &canvas.gameObject();
    nav.onlyInDialogs = true;
    nav.panels = {Ref<GameObject>(horns.gameObject())};
    rt.Frame(kDt);
    EXPECT_FALSE(DialogKeys::Taken());  // open, but not navigated: the keys still drive
    Key("Right");
    EXPECT_EQ(EventSystem::Current().CurrentSelectedGameObject(), nullptr);
    Key("Tab");
    EXPECT_EQ(EventSystem::Current().CurrentSelectedGameObject(), &first.gameObject());
    EXPECT_TRUE(DialogKeys::Taken());
    Key("Right");
    EXPECT_EQ(EventSystem::Current().CurrentSelectedGameObject(), &second.gameObject());
    Key("Left");
    Key("Return");
    EXPECT_EQ(honked, 1);
    Key("Escape");
    EXPECT_FALSE(horns.gameObject().ActiveSelf());
    EXPECT_FALSE(DialogKeys::Taken());

    horns.gameObject().SetActive(true);
    Key("Tab");
    EXPECT_TRUE(DialogKeys::Taken());
    input.Next([](InputState& in) { in.MouseButton(0, true); });
    rt.Frame(kDt);
    input.Next([](InputState& in) { in.MouseButton(0, false); });
    rt.Frame(kDt);
    EXPECT_FALSE(DialogKeys::Taken());  // a tap: back to driving, the panel still open
    EXPECT_TRUE(horns.gameObject().ActiveSelf());
}

TEST_F(ShellFixture, AnotherScreensDialogInFrontTakesTheKeysButKeepsItsOwnWayOut) {
    auto& canvas = Ui::MakeCanvas("Canvas");
    Ui::MakeButton(canvas.transform(), "Play", "Play", Ui::Place::Fill());
    auto& above = Ui::MakeCanvas("Ads", 100);
    auto& ad = Ui::MakePanel(above.transform(), "HouseAd", Ui::Place::Fill());
    int closed = 0;
    auto& close =
        Ui::MakeButton(ad.transform(), "Close", "X", Ui::Place::Fill(), [&] { ++closed; });
    auto& nav = GameObject::Create("Nav").AddComponent<KeyboardNavigation>();
    nav.root = &canvas.gameObject();
    // The focus frame on its own canvas, below the advertisement's as it was built.
    auto& focus = Ui::MakeCanvas("Focus", KeyboardNavigation::kFrameFloor);
    auto& frame = Ui::MakeImage(focus.transform(), "Frame", Ui::Place::Fill());
    frame.raycastTarget = false;
    nav.focusFrame = &frame;
    above.sortingOrder = 1100;
    rt.Frame(kDt);
    Key("Tab");
    EXPECT_EQ(EventSystem::Current().CurrentSelectedGameObject(), &close.gameObject());
    EXPECT_TRUE(frame.gameObject().ActiveSelf());
    EXPECT_GT(focus.sortingOrder, above.sortingOrder);  // drawn over the advertisement
    Key("Escape");
    EXPECT_TRUE(ad.gameObject().ActiveSelf());  // not ours to close
    Key("Return");
    EXPECT_EQ(closed, 1);
}

TEST_F(ShellFixture, AKeyHeldThroughTheLoadingOverlayDrivesOnceItLifts) {
    auto& canvas = Ui::MakeCanvas("Canvas");
    Ui::MakeButton(canvas.transform(), "Lampu", "Lampu", Ui::Place::Fill());
    auto& nav = GameObject::Create("Nav").AddComponent<KeyboardNavigation>();
    nav.root = &canvas.gameObject();
    nav.onlyInDialogs = true;
    auto& top = Ui::MakeCanvas("LoadingManager", 1000);
    auto& loading = top.gameObject().AddComponent<LoadingManager>();
    auto& panel = Ui::MakePanel(top.transform(), "LoadingPanel", Ui::Place::Fill());
    loading.LoadingPanel = &panel.gameObject();
    rt.Frame(kDt);
    DialogKeys keys;
    input.Next([](InputState& in) { in.KeyDown("Up"); });
    rt.Frame(kDt);
    EXPECT_FALSE(DialogKeys::Taken()) << "the overlay asks nothing";
    EXPECT_TRUE(keys.Held("Up"));
    panel.gameObject().SetActive(false);
    rt.Frame(kDt);
    EXPECT_TRUE(keys.Held("Up"));
}
