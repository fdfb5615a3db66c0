#include "game/routes/RouteChoice.h"

#include <algorithm>

#include "engine/core/Prefs.h"
#include "game/prefs/GamePrefs.h"
#include "engine/ui/Text.h"
#include "game/routes/RouteManager.h"
#include "game/routes/RouteModel.h"
#include "game/settings/SoundManager.h"

namespace kemudi {

std::string RouteChoice::Current() {
    const Route* r = Routes::Find(RouteManager::Stored());
    return r && Routes::Drives(*r, prefs::VehicleID.Get()) ? r->name : std::string();
}

void RouteChoice::TombolRute() {
    SoundManager::playClick();
    const auto names = Routes::AvailableFor(prefs::VehicleID.Get());
    const std::string now = Current();
    std::string next;
    if (now.empty()) {
        if (!names.empty()) next = names.front();
    } else {
        auto it = std::find(names.begin(), names.end(), now);
        if (it != names.end() && ++it != names.end()) next = *it;
    }
    Prefs::DeleteKey(RouteManager::kRouteKey);  // it may hold a number
    Prefs::SetString(RouteManager::kRouteKey, next);
}

void RouteChoice::Update() {
    if (!label) return;
    const std::string now = Current();
    const std::string text = "Rute: " + (now.empty() ? std::string("Bebas") : now);
    if (label->text != text) label->text = text;
}

}  // namespace kemudi
