#pragma once
// The character choice of the main menu: a preview of the model in the showroom, the
// previous and next arrows, and select or buy for the one shown. Unlocks and the choice
// last for the program run: on its first run of a program the menu resets them.
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Templates.h"

namespace kemudi {

class CharacterMenu : public Behaviour {
public:
    // The main menu's side: told the character shown, and asked to go home after a choice.
    std::function<void(int)> menuCharacterID;
    std::function<void()> menuHome;
    bool setupAds = false;  // ad-free: every character may be chosen
    Ref<GameObject> character;  // the preview
    Ref<GameObject> SpawnPointCharacter;
    std::vector<TemplateAsset> characters;
    int CharacterID = 0;
    Ref<GameObject> PrefButton, NextButton, SelectButton, BuyButton;

    static inline bool isInitialized = false;  // per program run, never stored
    static constexpr int kCharacterSlots = 16;

    static void InitializedCharacter();
    void NextCharacter();
    void PrevCharacter();
    void SelectCharacter();
    void NoSelectCharacter();
    // The buy button: the rewarded unlock of the character shown.
    void BuyCharacter();

    void Describe(StateWriter& w) const override;

protected:
    void Start() override;

private:
    void Preview();
    void SelectBuyRule();
    void ArrowsRule();
};

}  // namespace kemudi
