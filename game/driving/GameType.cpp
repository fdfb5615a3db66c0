#include "game/driving/GameType.h"

#include "engine/core/Prefs.h"
#include "game/prefs/GamePrefs.h"
#include "engine/core/StateWriter.h"

namespace kemudi {

namespace {
void SetActive(const Ref<GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}
bool IsActive(const Ref<GameObject>& go) { return go && go->ActiveSelf(); }
}  // namespace

void GameType::Awake() {
    const std::string gameType = prefs::GameType.Get();
    // Any other value, none included, leaves the groups as the scene was built.
    if (gameType != "Offline" && gameType != "Online") return;
    // The other mode's group goes first, so nothing of it is awake beside the new one.
    const bool online = gameType == "Online";
    if (online) {
        SetActive(Offline, false);
        SetActive(CanvasOffline, false);
        SetActive(Online, true);
        SetActive(CanvasOnline, true);
    } else {
        SetActive(Online, false);
        SetActive(CanvasOnline, false);
        SetActive(Offline, true);
        SetActive(CanvasOffline, true);
    }
}

void GameType::Describe(StateWriter& w) const {
    w.Field("Offline", IsActive(Offline));
    w.Field("Online", IsActive(Online));
    w.Field("CanvasOffline", IsActive(CanvasOffline));
    w.Field("CanvasOnline", IsActive(CanvasOnline));
}

}  // namespace kemudi
