#pragma once
// Switches the play scene's offline and online groups and canvases by the stored game
// type. It is the scene's first object, so the groups are switched before anything in
// them wakes.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace kemudi {

class GameType : public Behaviour {
public:
    Ref<GameObject> Offline;
    Ref<GameObject> Online;
    Ref<GameObject> CanvasOffline;
    Ref<GameObject> CanvasOnline;

    void Describe(StateWriter& w) const override;

protected:
    void Awake() override;
};

}  // namespace kemudi
