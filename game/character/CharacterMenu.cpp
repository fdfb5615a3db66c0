#include "game/character/CharacterMenu.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "game/prefs/GamePrefs.h"
#include "engine/core/Resources.h"
#include "engine/core/StateWriter.h"
#include "engine/ui/Text.h"
#include "game/settings/SoundManager.h"
#include "game/shell/MenuManager.h"

namespace kemudi {

namespace {
void Show(const Ref<GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}
}  // namespace

void CharacterMenu::InitializedCharacter() {
    if (isInitialized) return;
    isInitialized = true;
    // Defaults only where nothing is stored yet: a bought character and the choice
    // survive restarts.
    if (!prefs::CharacterID.Has()) prefs::CharacterID.Set(0);
    for (int i = 0; i < kCharacterSlots; ++i)
        if (!prefs::CharacterUnlock.Has(i)) prefs::CharacterUnlock.Set(i, i < 2 ? 3 : 1);
}

void CharacterMenu::Start() {
    InitializedCharacter();
    characters.clear();
    for (const auto& asset : Resources::LoadAll<TemplateAsset>("Character"))
        characters.push_back(*asset);
    HandToMenu();
    CharacterID = prefs::CharacterID.Get();
    if (menuManager) setupAds = menuManager->setupAds;
    if (CharacterID < 0 || CharacterID >= static_cast<int>(characters.size())) {
        Log::Error("CharacterMenu: stored character " + std::to_string(CharacterID) +
                   " is not in Character/");
        CharacterID = 0;
    }
    Preview();
    SelectBuyRule();
    ArrowsRule();
}

void CharacterMenu::Preview() {
    // The old preview goes before the range check, so a rejected index leaves the spot empty.
    if (character) Destroy(*character);
    character = nullptr;
    if (CharacterID < 0 || CharacterID >= static_cast<int>(characters.size())) return;
    const Transform* spot = SpawnPointCharacter ? &SpawnPointCharacter->transform() : nullptr;
    character = Instantiate(characters[CharacterID], spot ? spot->Position() : Vec3(0.0f),
                            spot ? spot->Rotation() : Quat(1, 0, 0, 0));
    if (CharacterName) {
        const std::string& full = characters[CharacterID].name;
        // "Character/A" gives "A". Without a slash npos + 1 wraps to 0 and the whole name is kept.
        CharacterName->text = full.substr(full.find_last_of('/') + 1);
    }
}

void CharacterMenu::NextCharacter() {
    // The cast comes before the subtraction: an empty list gives -1, where the unsigned size would
    // wrap to a huge number.
    if (CharacterID < static_cast<int>(characters.size()) - 1) {
        ++CharacterID;
        Preview();
        HandToMenu();
        SoundManager::playClick();
        SelectBuyRule();
    }
    ArrowsRule();
}

void CharacterMenu::PrevCharacter() {
    if (CharacterID > 0) {
        --CharacterID;
        Preview();
        HandToMenu();
        SoundManager::playClick();
        SelectBuyRule();
    }
    ArrowsRule();
}

void CharacterMenu::SelectCharacter() {
    prefs::CharacterID.Set(CharacterID);
    if (menuManager) menuManager->TombolHome();
}

void CharacterMenu::NoSelectCharacter() {
    CharacterID = prefs::CharacterID.Get();
    Preview();
    SelectBuyRule();
    ArrowsRule();
}

void CharacterMenu::HandToMenu() {
    if (menuManager) menuManager->CharacterID = CharacterID;
}

void CharacterMenu::SelectBuyRule() {
    const bool owned = prefs::CharacterUnlock.Get(CharacterID) == 3 || setupAds;
    Show(SelectButton, owned);
    Show(BuyButton, !owned);
}

// Each arrow shows exactly when it leads somewhere. (Leaving the other arrow as it was
// would strand a player with two characters: from the first, "next" hid both.)
void CharacterMenu::ArrowsRule() {
    Show(NextButton, CharacterID < static_cast<int>(characters.size()) - 1);
    Show(PrefButton, CharacterID > 0);
}

void CharacterMenu::Describe(StateWriter& w) const {
    w.Field("CharacterID", CharacterID);
    w.Field("characters", static_cast<int>(characters.size()));
    w.Field("isInitialized", isInitialized);
}

}  // namespace kemudi
