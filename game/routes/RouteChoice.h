#pragma once
// The route choice before a drive (the menu's Offline path): each press picks the next
// route the chosen vehicle drives, then free roam again, and stores it under "Route".
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace kemudi {

class Text;

class RouteChoice : public Behaviour {
public:
    Ref<Text> label;  // "Rute: Bebas", "Rute: Kota"

    void TombolRute();
    // The stored route when the chosen vehicle drives it, else "" (free roam).
    static std::string Current();

protected:
    void Update() override;
};

}  // namespace kemudi
