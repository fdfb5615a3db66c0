#pragma once
// The settings screen's "reset" button: forgets the stored display and sound choices,
// so the settings panels fall back to their defaults the next time they load.
#include "engine/core/Component.h"

namespace kemudi {

class GameMenuController : public Behaviour {
public:
    void DeleteSavedSettings();
};

// True in development builds only: the shortcuts that wipe stored data on a key press
// are for the people making the game, never for a player at a desktop keyboard.
// Tests may switch it.
bool& DevelopmentBuild();

}  // namespace kemudi
