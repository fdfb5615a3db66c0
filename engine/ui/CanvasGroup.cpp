#include "engine/ui/CanvasGroup.h"

#include "engine/core/GameObject.h"
#include "engine/core/StateWriter.h"

namespace kemudi {

void CanvasGroup::Describe(StateWriter& w) const {
    w.Field("alpha", alpha);
    w.Field("interactable", interactable);
    w.Field("blocksRaycasts", blocksRaycasts);
}

CanvasGroupState GroupStateOf(const GameObject& go) {
    CanvasGroupState s;
    for (const Transform* t = &go.transform(); t; t = t->Parent()) {
        bool stop = false;
        t->gameObject().ForEachComponent<CanvasGroup>([&](const CanvasGroup& g) {
            if (!g.Enabled()) return;
            s.alpha *= Mathf::Clamp01(g.alpha);
            s.interactable = s.interactable && g.interactable;
            s.blocksRaycasts = s.blocksRaycasts && g.blocksRaycasts;
            stop = stop || g.ignoreParentGroups;
        });
        if (stop) break;
    }
    return s;
}

}  // namespace kemudi
