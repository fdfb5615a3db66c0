/*
 * Deletes stored settings by key and holds the development switch, a function-local static whose
 * returned reference lets a caller change it for the whole run.
 */
#include "game/shell/GameMenuController.h"

#include "engine/core/Prefs.h"

namespace kemudi {

void GameMenuController::DeleteSavedSettings() {
    for (const char* key : {"Qualitylevel", "antiAliasSlider", "RenderScale", "AntiAliaslevel",
                            "muted", "mainVolume"})
        Prefs::DeleteKey(key);
}

bool& DevelopmentBuild() {
#ifdef KEMUDI_DEVELOPMENT
    static bool on = true;
#else
    static bool on = false;
#endif
    return on;
}

}  // namespace kemudi
