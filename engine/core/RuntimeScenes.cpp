// The runtime's scenes and templates: scene loads (built with waking held back, then
// activated and woken in creation order), scene order, prototypes and instantiation.
#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/detail/RuntimeParts.h"

namespace kemudi {

using runtime_detail::Subtree;

namespace {
// Builds scenes and template objects while waking is held back, then wakes them once they are
// complete. A load is queued, built into a staged scene, and later activated by ProcessSceneLoads,
// which handles the queue strictly from the front. Scene builders and templates share the
// suspendAwake_ counter and buildTarget_, so objects instantiated during a build land in the
// staged scene and wake with it. Templates run their factory for every instance, while prototypes
// are built once and cached.
std::string TemplateRootName(std::string_view name) {
    const size_t slash = name.rfind('/');
    return std::string(slash == std::string_view::npos ? name : name.substr(slash + 1));
}
}  // namespace

// The persistent scene is added last without a loaded check, so the list is never empty.
std::vector<Scene*> Runtime::LoadedScenes() const {
    std::vector<Scene*> out;
    if (active_ && active_->loaded_) out.push_back(active_);
    for (auto& s : scenes_)
        if (s.get() != active_ && s.get() != persistent_ && s->loaded_) out.push_back(s.get());
    out.push_back(persistent_);
    return out;
}

// A depth-first walk, parents before children. Roots and children are pushed in reverse so the
// first pops first: roots A (children B, C) and D give A, B, C, D.
std::vector<GameObject*> Runtime::ObjectsInSceneOrder(bool includeInactive) const {
    std::vector<GameObject*> out;
    out.reserve(objects_.size());
    std::vector<GameObject*> stack;
    for (Scene* s : LoadedScenes()) {
        for (auto it = s->roots_.rbegin(); it != s->roots_.rend(); ++it) stack.push_back(*it);
        while (!stack.empty()) {
            GameObject* go = stack.back();
            stack.pop_back();
            // Skipping the object also skips its whole subtree, as its children are never pushed.
            if (!includeInactive && !go->activeInHierarchy_) continue;
            out.push_back(go);
            auto& ch = go->transform_.children_;
            for (auto c = ch.rbegin(); c != ch.rend(); ++c) stack.push_back(&(*c)->gameObject());
        }
    }
    return out;
}

// Only queues the load; an unregistered name gives null, so callers must check the result.
std::shared_ptr<AsyncOperation> Runtime::QueueLoad(std::string_view name, LoadSceneMode mode,
                                                   bool immediate) {
    if (!sceneBuilders.count(std::string(name))) {
        Log::Error("scene not found: " + std::string(name));
        return nullptr;
    }
    auto op = std::make_shared<AsyncOperation>();
    op->scene_ = std::string(name);
    op->mode_ = mode;
    op->immediate_ = immediate;
    loads_.push_back(op);
    return op;
}

void Runtime::ProcessSceneLoads() {
    while (!loads_.empty()) {
        auto op = loads_.front();
        if (!op->built_) {
            op->staged_ = std::make_unique<Scene>();
            op->staged_->name_ = op->scene_;
            // A counter rather than a flag, because template instantiation inside the builder
            // raises it again.
            ++suspendAwake_;
            buildTarget_ = op->staged_.get();
            sceneBuilders[op->scene_](*op->staged_);
            buildTarget_ = nullptr;
            --suspendAwake_;
            op->built_ = true;
            op->progress_ = 0.9f;
            if (!op->immediate_) return;  // an asynchronous load activates next frame
        }
        // A load held here stays at the front and blocks the ones queued behind it.
        if (!op->allowSceneActivation) return;
        // Removed before waking and callbacks, which may queue further loads; the local op keeps
        // this one alive.
        loads_.erase(loads_.begin());
        // The old scenes go before the new one joins scenes_, so this loop cannot unload it.
        if (op->mode_ == LoadSceneMode::Single) {
            for (auto& s : scenes_)
                if (s.get() != persistent_ && s->loaded_) UnloadScene(*s);
            DestroyPending();
            scenes_.erase(std::remove_if(scenes_.begin(), scenes_.end(),
                                         [&](const std::unique_ptr<Scene>& s) {
                                             return !s->loaded_ && s.get() != persistent_;
                                         }),
                          scenes_.end());
        }
        Scene* scene = op->staged_.get();
        scene->loaded_ = true;
        scenes_.push_back(std::move(op->staged_));
        if (op->mode_ == LoadSceneMode::Single || !active_) active_ = scene;
        std::vector<GameObject*> all;
        for (GameObject* r : scene->roots_) Subtree(*r, all);
        AwakenInCreationOrder(std::move(all));
        op->progress_ = 1.0f;
        // Set before the callback, which therefore sees a finished operation whose objects have
        // already been through waking.
        op->done_ = true;
        Log::Info("scene loaded: " + scene->name_);
        if (op->completed) op->completed();
    }
}

// Nothing here wakes the prototype, and its scene is kept outside scenes_, so scene-order listings
// leave it out. An unknown name gives null without a log entry.
const GameObject* Runtime::Prototype(std::string_view name) {
    const std::string key(name);
    if (auto it = prototypeRoots_.find(key); it != prototypeRoots_.end()) return it->second;
    auto f = templateFactories.find(key);
    if (f == templateFactories.end()) return nullptr;
    ++suspendAwake_;
    GameObject& root = NewObject(TemplateRootName(name), prototypes_.get(), nullptr);
    f->second(root);
    --suspendAwake_;
    prototypeRoots_[key] = &root;
    return &root;
}

GameObject* Runtime::InstantiateTemplate(std::string_view name, const Vec3& pos, const Quat& rot,
                                         Transform* parent) {
    auto f = templateFactories.find(std::string(name));
    if (f == templateFactories.end()) {
        Log::Error("template not found: " + std::string(name));
        return nullptr;
    }
    // A parent's scene wins, then the scene being built, then the active one, with the persistent
    // scene as the last resort.
    Scene* s = parent         ? parent->gameObject().scene_
               : buildTarget_ ? buildTarget_
               : active_      ? active_
                              : persistent_;
    ++suspendAwake_;
    GameObject& root = NewObject(TemplateRootName(name) + "(Clone)", s, nullptr);
    auto factory = f->second;  // the factory may register templates itself
    factory(root);
    root.transform_.SetPositionAndRotation(pos, rot);
    if (parent) root.transform_.SetParent(parent, true);
    --suspendAwake_;
    // Called from a scene builder, the counter goes 1, 2, 1 and waking is left to the load; called
    // from running game code it returns to 0 and the object wakes here, already placed and
    // parented.
    if (!suspendAwake_ && root.activeInHierarchy_) Awaken(root);
    return &root;
}

}  // namespace kemudi
