/*
 * Combines the CanvasGroups on an object and its ancestors into one state: alphas multiply, and
 * the two switches hold only if every counted group agrees. GroupStateOf walks the hierarchy on
 * each call, while GroupStateCache keeps the list of groups and repeats just the folding.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/StateWriter.h"

namespace kemudi {

void CanvasGroup::Describe(StateWriter& w) const {
    w.Field("alpha", alpha);
    w.Field("interactable", interactable);
    w.Field("blocksRaycasts", blocksRaycasts);
}

namespace {
// Folds one group into the state; `stop` is set by a group that ignores those above.
void Fold(CanvasGroupState& s, const CanvasGroup& g, bool& stop) {
    // A disabled group has no effect at all, so its ignoreParentGroups does not stop the walk
    // either.
    if (!g.Enabled()) return;
    s.alpha *= Mathf::Clamp01(g.alpha);
    s.interactable = s.interactable && g.interactable;
    s.blocksRaycasts = s.blocksRaycasts && g.blocksRaycasts;
    stop = stop || g.ignoreParentGroups;
}
}  // namespace

CanvasGroupState GroupStateOf(const GameObject& go) {
    CanvasGroupState s;
    for (const Transform* t = &go.transform(); t; t = t->Parent()) {
        bool stop = false;
        t->gameObject().ForEachComponent<CanvasGroup>(
            [&](const CanvasGroup& g) { Fold(s, g, stop); });
        // Tested after the whole object, so groups sharing it all count even when one ignores its
        // parents.
        if (stop) break;
    }
    return s;
}

CanvasGroupState GroupStateCache::Of(const GameObject& go) {
    const std::uint64_t version = Runtime::Current().StructureVersion();
    // The list holds raw pointers, so it must not outlive the structure version it was built for.
    if (version != builtFor_ || &go != object_) {
        builtFor_ = version;
        object_ = &go;
        groups_.clear();
        for (const Transform* t = &go.transform(); t; t = t->Parent()) {
            t->gameObject().ForEachComponent<CanvasGroup>(
                [&](const CanvasGroup& g) { groups_.push_back(&g); });
            groups_.push_back(nullptr);
        }
    }
    CanvasGroupState s;
    bool stop = false;
    for (const CanvasGroup* g : groups_) {
        if (g)
            Fold(s, *g, stop);
        else if (stop)
            break;
    }
    return s;
}

}  // namespace kemudi
