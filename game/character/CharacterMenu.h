#pragma once
// The character choice of the main menu: a preview of the model in the showroom, the
// previous and next arrows, and select or buy for the one shown. Unlocks and the choice
// last for the program run: on its first run of a program the menu resets them.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Templates.h"

namespace kemudi {

class MenuManager;
class Text;

class CharacterMenu : public Behaviour {
public:
    Ref<kemudi::MenuManager> menuManager;  // told the character shown; buys and goes home
    bool setupAds = false;                 // the menu's ad-free flag: every character may be chosen
    Ref<GameObject> character;             // the preview
    Ref<GameObject> SpawnPointCharacter;
    std::vector<TemplateAsset> characters;
    int CharacterID = 0;
    Ref<GameObject> PrefButton, NextButton, SelectButton, BuyButton;
    Ref<Text> CharacterName;  // the name of the one shown

    static inline bool isInitialized = false;  // per program run, never stored
    static constexpr int kCharacterSlots = 16;

    static void InitializedCharacter();
    void NextCharacter();
    void PrevCharacter();
    void SelectCharacter();
    void NoSelectCharacter();

    void Describe(StateWriter& w) const override;

protected:
    void Start() override;

private:
    void Preview();
    void HandToMenu();
    void SelectBuyRule();
    void ArrowsRule();
};

}  // namespace kemudi
