#include "game/shell/GameMenuController.h"

#include "engine/core/Prefs.h"
#include "game/prefs/GamePrefs.h"

namespace kemudi {

void GameMenuController::DeleteSavedSettings() {
    for (const char* key :
         {prefs::Qualitylevel.name, prefs::AntiAliasSlider.name, prefs::RenderScale.name,
          prefs::AntiAliaslevel.name, prefs::Muted.name, prefs::MainVolume.name})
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
