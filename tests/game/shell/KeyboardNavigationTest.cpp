#include "engine/ui/EventSystem.h"
#include "engine/ui/UiBuilder.h"
#include "game/shell/KeyboardNavigation.h"
#include "tests/game/shell/ShellFixture.h"

using namespace kemudi;
using namespace kemudi::test;

TEST_F(ShellFixture, KeysWalkTheScreenInFrontPressAndGoBack) {
    auto& canvas = Ui::MakeCanvas("Canvas");
    Transform& c = canvas.transform();
    int played = 0, backs = 0;
    auto& play = Ui::MakeButton(c, "Play", "Play", Ui::Place::Fill(), [&] { ++played; });
    Ui::MakeButton(c, "Off", "Off", Ui::Place::Fill()).interactable = false;  // skipped
    auto& settings = Ui::MakeButton(c, "Settings", "Settings", Ui::Place::Fill());
    auto& dialog = Ui::MakePanel(c, "Dialog", Ui::Place::Fill());
    auto& slider = Ui::MakeSlider(dialog.transform(), "Volume", Ui::Place::Fill(), 0, 1, 0.5f);
    auto& mute = Ui::MakeToggle(dialog.transform(), "Mute", "", Ui::Place::Fill());
    dialog.gameObject().SetActive(false);
    auto& nav = GameObject::Create("Nav").AddComponent<KeyboardNavigation>();
    nav.root = &canvas.gameObject();
    nav.dialogs = {Ref<GameObject>(dialog.gameObject())};
    nav.onBack = [&] { return ++backs, true; };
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

    dialog.gameObject().SetActive(true);
    Key("Return");  // the selection is behind the dialog: nothing
    EXPECT_EQ(played, 1);
    Key("Tab");
    EXPECT_EQ(selected(), &slider.gameObject());
    Key("Right");
    EXPECT_NEAR(slider.Value(), 0.55f, 1e-5f);
    Key("Left");
    Key("Left");
    EXPECT_NEAR(slider.Value(), 0.45f, 1e-5f);
    Key("Up");
    EXPECT_EQ(selected(), &mute.gameObject());
    Key("Space");
    EXPECT_TRUE(mute.IsOn());

    Key("Escape");
    EXPECT_FALSE(dialog.gameObject().ActiveSelf());
    EXPECT_EQ(backs, 0);
    Key("Escape");
    EXPECT_EQ(backs, 1);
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
    nav.openKey = "T";
    nav.openDialog = &dialog.gameObject();
    rt.Frame(kDt);
    Key("Tab");  // the walking jump, not a selection
    Key("Space");
    EXPECT_EQ(EventSystem::Current().CurrentSelectedGameObject(), nullptr);
    EXPECT_EQ(opened, 0);
    Key("T");
    EXPECT_TRUE(dialog.gameObject().ActiveSelf());
    EXPECT_EQ(EventSystem::Current().CurrentSelectedGameObject(), &garage.gameObject());
    Key("Escape");
    EXPECT_FALSE(dialog.gameObject().ActiveSelf());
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
    rt.Frame(kDt);
    Key("Tab");
    EXPECT_EQ(EventSystem::Current().CurrentSelectedGameObject(), &close.gameObject());
    Key("Escape");
    EXPECT_TRUE(ad.gameObject().ActiveSelf());  // not ours to close
    Key("Return");
    EXPECT_EQ(closed, 1);
}
