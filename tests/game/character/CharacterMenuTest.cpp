// The character choice: arrows, select or buy, and defaults that never overwrite.
#include "../driving/DrivingFixture.h"
#include "engine/core/Templates.h"
#include "game/character/CharacterMenu.h"

namespace kemudi::test {
namespace {

// Drives the character menu through its buttons' handlers and checks which buttons show and what
// is stored in Prefs. A test makes a menu with a number of registered models, runs one frame so
// that it starts up, then steps through the choices. The static isInitialized flag decides whether
// that start counts as a new program run, so it is cleared after each test.
class CharacterMenuTest : public DrivingTest {
protected:
    ~CharacterMenuTest() override { CharacterMenu::isInitialized = false; }
    CharacterMenu& MakeMenu(int models) {
        for (int i = 0; i < models; ++i)
            Templates::Register("Character/C" + std::to_string(i), [](GameObject&) {});
        auto& menu = GameObject::Create("CharacterMenu").AddComponent<CharacterMenu>();
        for (auto* field :
             {&menu.PrefButton, &menu.NextButton, &menu.SelectButton, &menu.BuyButton})
            *field = GameObject::Create("Button");
        return menu;
    }
};

TEST_F(CharacterMenuTest, EachArrowShowsExactlyWhileItLeadsSomewhere) {
    for (int n : {1, 2, 4}) {
        SCOPED_TRACE(n);
        Fresh();
        CharacterMenu::isInitialized = false;
        CharacterMenu& menu = MakeMenu(n);
        rt().Frame(0.02f);
        // Two more presses than the n - 1 moves available, so the ends are pressed against too:
        // with n = 4 the checks see 0, 1, 2, 3, 3.
        for (int step = 0; step < n + 1; ++step) {
            EXPECT_EQ(menu.PrefButton->ActiveSelf(), menu.CharacterID > 0) << menu.CharacterID;
            EXPECT_EQ(menu.NextButton->ActiveSelf(), menu.CharacterID < n - 1) << menu.CharacterID;
            menu.NextCharacter();
        }
        EXPECT_EQ(menu.CharacterID, n - 1);
        for (int step = 0; step < n + 1; ++step) menu.PrevCharacter();
        EXPECT_EQ(menu.CharacterID, 0);
        EXPECT_FALSE(menu.PrefButton->ActiveSelf());
        EXPECT_EQ(menu.NextButton->ActiveSelf(), n > 1);
    }
}

TEST_F(CharacterMenuTest, AFreshStoreGetsTheDefaults) {
    CharacterMenu& menu = MakeMenu(6);
    rt().Frame(0.02f);
    EXPECT_EQ(Prefs::GetInt("CharacterID"), 0);
    EXPECT_EQ(Prefs::GetInt("Character0"), 3);
    EXPECT_EQ(Prefs::GetInt("Character1"), 3);
    EXPECT_EQ(Prefs::GetInt("Character5"), 1);
    EXPECT_EQ(Prefs::GetInt("Character15"), 1);
    EXPECT_TRUE(menu.SelectButton->ActiveSelf());
}

TEST_F(CharacterMenuTest, UnlocksAndTheChoiceSurviveARestart) {
    Prefs::SetInt("CharacterID", 3);
    Prefs::SetInt("Character5", 3);
    Prefs::SetInt("Character3", 3);
    CharacterMenu& first = MakeMenu(6);
    rt().Frame(0.02f);
    EXPECT_EQ(first.CharacterID, 3);  // a new run keeps what was bought and chosen
    EXPECT_EQ(Prefs::GetInt("CharacterID"), 3);
    EXPECT_EQ(Prefs::GetInt("Character5"), 3);
    EXPECT_EQ(Prefs::GetInt("Character2"), 1);
    EXPECT_TRUE(first.SelectButton->ActiveSelf());
    first.PrevCharacter();  // the third is locked: buy instead of select
    EXPECT_FALSE(first.SelectButton->ActiveSelf());
    EXPECT_TRUE(first.BuyButton->ActiveSelf());
    first.SelectCharacter();
    EXPECT_EQ(Prefs::GetInt("CharacterID"), 2);

    // The menu again in the same run: nothing is reset, the stored choice is shown.
    Prefs::SetInt("Character2", 3);
    CharacterMenu& again = MakeMenu(0);
    rt().Frame(0.02f);
    EXPECT_EQ(again.CharacterID, 2);
    EXPECT_EQ(Prefs::GetInt("Character2"), 3);
    EXPECT_TRUE(again.SelectButton->ActiveSelf());
}

}  // namespace
}  // namespace kemudi::test
