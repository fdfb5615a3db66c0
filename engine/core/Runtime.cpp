#include "engine/core/Runtime.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/detail/RuntimeParts.h"
#include "engine/input/Input.h"

namespace kemudi {

namespace {
Runtime* gCurrent = nullptr;
// Seconds on the steady clock, which never jumps back when the system time is changed; only
// differences between two readings mean anything.
double Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

namespace runtime_detail {
// Lists a parent before its children, in sibling order. Callers work on this snapshot, so
// callbacks may change the tree meanwhile.
void Subtree(GameObject& go, std::vector<GameObject*>& out) {
    out.push_back(&go);
    for (auto* c : go.transform().Children()) Subtree(c->gameObject(), out);
}
}  // namespace runtime_detail
using runtime_detail::Subtree;

Runtime::Runtime(RuntimeOptions options) {
    if (gCurrent) Log::Warning("a second runtime was created; the newest one is current");
    gCurrent = this;
    Log::ClearRecent();  // a run's state dumps show its own lines, not an earlier runtime's
    prefs_ = options.prefsPath.empty() ? PrefStore::InMemory() : PrefStore::Open(options.prefsPath);
    Prefs::Use(prefs_.get());
    input_ = std::make_unique<InputState>();
    auto persistent = std::make_unique<Scene>();
    persistent->name_ = "DontDestroyOnLoad";
    persistent->persistent_ = true;
    persistent->loaded_ = true;
    persistent_ = persistent.get();
    scenes_.push_back(std::move(persistent));
    prototypes_ = std::make_unique<Scene>();
    prototypes_->name_ = "Prototypes";
    prototypes_->hidden_ = true;
    clock.realClock = options.realClock;
    clock.realStart = Now();
    seed_ = options.seed;
    Random::Seed(options.seed);
}

// Objects go first, while the services they may call still exist. Services follow in reverse order
// of registration, so a later one may rely on an earlier one to its end, and the preference store
// stays in use until they are gone.
Runtime::~Runtime() {
    Shutdown();
    for (auto it = serviceOrder_.rbegin(); it != serviceOrder_.rend(); ++it) {
        for (auto& [type, s] : services_)
            if (s.get() == *it) {
                s.reset();
                break;
            }
    }
    services_.clear();
    Prefs::Use(nullptr);
    Resources::Clear();
    // A newer runtime may have become current; it must stay so.
    if (gCurrent == this) gCurrent = nullptr;
}

// Needs a live runtime; Exists tells whether there is one.
Runtime& Runtime::Current() { return *gCurrent; }
bool Runtime::Exists() { return gCurrent != nullptr; }

void Runtime::AddService(std::type_index type, std::unique_ptr<Service> service) {
    // Taken before the move below, which leaves the local pointer empty.
    serviceOrder_.push_back(service.get());
    services_[type] = std::move(service);
}

// ---------------------------------------------------------------- the frame

void Runtime::Frame(float dt) {
    // A negative or non-finite step would spoil the running clocks for good, so it counts as a
    // frame of no length.
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    ++frameCount_;
    clock.unscaledDelta = dt;
    clock.delta = dt * clock.timeScale;
    clock.elapsed += clock.delta;
    clock.unscaledElapsed += dt;
    // Without the real clock, real time is the sum of the steps passed in, which makes runs
    // repeatable.
    clock.real = clock.realClock ? Now() - clock.realStart : clock.real + dt;

    // 1. input, pending scene activation
    input_->BeginFrame(dt);
    EachService([&](Service& s) { s.InputPoll(); });
    ProcessSceneLoads();
    // 2. first frames
    StartSweep();
    // 3. network
    EachService([&](Service& s) { s.NetworkDispatch(); });
    // 4. fixed steps (a long frame is capped, as a stall must not explode the physics)
    clock.accumulator += std::min(clock.delta, 1.0f / 3.0f);
    // With a fixed step of 0.02, a frame of 0.05 runs two steps and leaves 0.01 for the next
    // frame. The small tolerance lets a sum that rounding left just short still count as a full
    // step.
    while (clock.accumulator >= clock.fixedDelta - 1e-5f) {
        clock.accumulator -= clock.fixedDelta;
        RunFixedStep();
    }
    // A step taken within the tolerance can leave a tiny negative rest.
    if (clock.accumulator < 0) clock.accumulator = 0;
    // 5. update, routines, timers
    StartSweep();
    Sweep(hooks_[kUpdateHook], [](Component& c) { c.Update(); });
    ResumeRoutines(WaitKind::NextFrame);
    RunTimers();
    // 6. animation, late update, outgoing streams
    EachService([&](Service& s) { s.Animate(clock.delta); });
    Sweep(hooks_[kLateHook], [](Component& c) { c.LateUpdate(); });
    EachService([&](Service& s) { s.StreamsOut(); });
    // 7. render
    EachService([&](Service& s) { s.Render(); });
    // 8. end of frame
    ResumeRoutines(WaitKind::EndOfFrame);
    EachService([&](Service& s) { s.EndFrame(); });
    // Comes last, so what was destroyed during the frame keeps its memory until the other phases
    // are done with it.
    DestroyPending();
}

void Runtime::RunFixedStep() {
    clock.inFixed = true;
    clock.fixedElapsed += clock.fixedDelta;
    Sweep(hooks_[kFixedHook], [](Component& c) { c.FixedUpdate(); });
    EachService([&](Service& s) { s.PhysicsStep(clock.fixedDelta); });
    ResumeRoutines(WaitKind::FixedStep);
    clock.inFixed = false;
    ++fixedStepsRun_;
}

// Calls the hook on every item in order. An item that joins behind the current one is
// called in this sweep, one that joins before it is not, one that leaves is not called.
template <class F> void Runtime::Sweep(HookList& list, F&& call) {
    // The list's storage moves only when something is inserted, so the pointer and size are cached
    // and read again only when the insert count changes.
    std::uint64_t inserts = list.inserts;
    Component* const* items = list.items.data();
    std::size_t n = list.items.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = items[i];
        // Left the list during or since the last sweep.
        if (!c) continue;
        call(*c);
        if (list.inserts != inserts) {  // the list grew: find this one's slot again
            inserts = list.inserts;
            items = list.items.data();
            n = list.items.size();
            // Say orders 3, 7, 9 are listed and 7 is being called when 5 joins: 7 moves from slot
            // 1 to slot 2, and the loop goes on with 9. The search works even if the component has
            // just left, because its order stays in place until the holes are closed.
            i = std::lower_bound(list.orders.begin(), list.orders.end(), c->order_) -
                list.orders.begin();
        }
    }
    // Holes are closed only after the loop, as doing it earlier would shift the slots under its
    // index. Both vectors are packed together, so slot i of one still belongs to slot i of the
    // other.
    if (list.holes) {
        list.holes = false;
        std::size_t kept = 0;
        for (std::size_t i = 0; i < list.items.size(); ++i) {
            if (!list.items[i]) continue;
            list.items[kept] = list.items[i];
            list.orders[kept++] = list.orders[i];
        }
        list.items.resize(kept);
        list.orders.resize(kept);
    }
}

// Keeps orders sorted and parallel to items. Orders are handed out once by Register, so an equal
// order can only be the component's own.
void Runtime::HookList::Insert(Component& c) {
    const auto at = std::lower_bound(orders.begin(), orders.end(), c.order_);
    const std::size_t i = at - orders.begin();
    if (at != orders.end() && *at == c.order_) {  // its own slot, left since the last sweep
        // No slot moves here, so inserts is left alone and a running sweep keeps its place.
        items[i] = &c;
        return;
    }
    orders.insert(at, c.order_);
    items.insert(items.begin() + i, &c);
    ++inserts;
}

void Runtime::HookList::Remove(const Component& c) {
    const auto at = std::lower_bound(orders.begin(), orders.end(), c.order_);
    const std::size_t i = at - orders.begin();
    if (at == orders.end() || *at != c.order_ || items[i] != &c) return;
    items[i] = nullptr;  // cleared after the next sweep, so many leaving cost no more than one
    holes = true;
}

// Counts a component once for each hook list it is in, and leaves out the holes.
std::size_t Runtime::PerFrameEntries() const {
    std::size_t n = 0;
    for (const HookList& list : hooks_)
        n += std::count_if(list.items.begin(), list.items.end(), [](Component* c) { return c; });
    return n;
}

void Runtime::DropHook(Component& c, Hook hook) {
    // One bit per hook: index 2 sets the value 4. The bit stays set, so a later Refresh does not
    // list the component for this hook again.
    c.emptyHooks_ |= 1u << hook;
    if (c.runnable_) hooks_[hook].Remove(c);
}

// Removes the component from exactly the lists Refresh put it in, since both skip the hooks marked
// empty. Calling it twice does no harm, as runnable_ is cleared the first time.
void Runtime::Unlist(Component& c) {
    if (!c.runnable_) return;
    c.runnable_ = false;
    for (int h = 0; h < kHookCount; ++h)
        if (!(c.emptyHooks_ & (1u << h))) hooks_[h].Remove(c);
}

void Runtime::Frames(int count, float dt) {
    for (int i = 0; i < count && !quitRequested_; ++i) Frame(dt);
}

void Runtime::FixedSteps(int steps) {
    // fixedStepsRun_ counts over the whole run: after 120 steps, asking for 3 more sets the target
    // to 123.
    const int target = fixedStepsRun_ + steps;
    while (fixedStepsRun_ < target) Frame(clock.fixedDelta);
}

// Starts the waiting components in batches, because a Start may create components that must start
// in the same sweep. Inactive or disabled ones are set aside in keep and wait for a later sweep.
void Runtime::StartSweep() {
    if (pendingStart_.empty()) return;
    std::vector<Component*>& keep = startKeep_;
    std::vector<Component*>& batch = startBatch_;
    keep.clear();
    while (!pendingStart_.empty()) {
        batch.clear();
        // Emptying the queue first lets Start add to it without disturbing the loop over the
        // batch.
        batch.swap(pendingStart_);
        for (Component* c : batch) {
            // The started_ check also covers a component that was queued twice.
            if (c->started_ || c->destroyRequested_) continue;
            if (c->IsActiveAndEnabled()) {
                // Set before Refresh, which lists only started components.
                c->started_ = true;
                Refresh(*c);
                c->Start();
            } else if (std::find(keep.begin(), keep.end(), c) == keep.end()) {
                keep.push_back(c);
            }
        }
    }
    // The queue is empty here. Swapping also hands its storage back for reuse in the next sweep.
    pendingStart_.swap(keep);
}

// ---------------------------------------------------------------- objects

GameObject& Runtime::NewObject(std::string name, Scene* scene, Transform* parent) {
    auto owned = std::unique_ptr<GameObject>(new GameObject(std::move(name)));
    GameObject& go = *owned;
    objects_.push_back(std::move(owned));
    StructureChanged();
    if (parent) {
        GameObject& p = parent->gameObject();
        // A child takes its scene and active state from the parent; only an object without a
        // parent becomes a root of the given scene.
        go.scene_ = p.scene_;
        go.transform_.parent_ = parent;
        parent->children_.push_back(&go.transform_);
        go.activeInHierarchy_ = p.activeInHierarchy_;
        go.transform_.MarkDirty();
    } else {
        go.scene_ = scene;
        scene->AddRoot(&go);
    }
    return go;
}

void Runtime::Register(Component& c) {
    Scene* s = c.gameObject_->scene_;
    const bool hidden = s && s->hidden_;
    // Rising numbers make registration order the calling order within each hook list.
    c.order_ = nextOrder_++;
    StructureChanged();
    if (!hidden) components_.push_back(&c);
    if (!suspendAwake_ && !hidden && c.gameObject_->activeInHierarchy_) Wake(c);
}

void Runtime::Wake(Component& c) {
    const bool fresh = !c.awakened_;
    if (fresh) {
        // Set before the call, so that Awake switching its own object or component off and on does
        // not run Awake again.
        c.awakened_ = true;
        c.Awake();
    }
    // Checked after Awake, which may have disabled the component or its object.
    if (c.enabled_ && c.gameObject_->activeInHierarchy_ && !c.enabledCalled_) CallEnable(c);
    // A component waking for the first time cannot be queued yet; spare the search.
    if (!c.started_ &&
        (fresh || std::find(pendingStart_.begin(), pendingStart_.end(), &c) == pendingStart_.end()))
        pendingStart_.push_back(&c);
}

// Brings the hook lists in line with the component's state. Only a change of runnable_ touches
// them, so it can be called after any change of the flags it reads. A destroyed component has no
// token and cannot come back.
void Runtime::Refresh(Component& c) {
    const bool runnable = c.token_ && c.started_ && c.enabled_ && c.gameObject_->activeInHierarchy_;
    if (runnable == c.runnable_) return;
    if (!runnable) return Unlist(c);
    c.runnable_ = true;
    for (int h = 0; h < kHookCount; ++h)
        if (!(c.emptyHooks_ & (1u << h))) hooks_[h].Insert(c);
}
void Runtime::CallEnable(Component& c) {
    // Set before OnEnable, so a change made inside the callback sees the component as enabled and
    // can disable it properly.
    c.enabledCalled_ = true;
    Refresh(c);
    c.OnEnable();
}
void Runtime::CallDisable(Component& c) {
    c.enabledCalled_ = false;
    Refresh(c);
    c.OnDisable();
}

void Runtime::Awaken(GameObject& root) {
    std::vector<GameObject*> all;
    Subtree(root, all);
    AwakenInCreationOrder(std::move(all));
}

// Awake (and OnEnable) in creation order, so an earlier object may switch a group off
// before the group's components wake.
void Runtime::AwakenInCreationOrder(std::vector<GameObject*> all) {
    std::sort(all.begin(), all.end(),
              [](GameObject* a, GameObject* b) { return a->InstanceId() < b->InstanceId(); });
    for (GameObject* go : all) {
        // By index, as Awake may add components to this object and make the vector reallocate.
        for (size_t i = 0; i < go->components_.size(); ++i) {
            if (!go->activeInHierarchy_) break;
            Component& c = *go->components_[i];
            if (!c.awakened_ && !c.destroyRequested_) Wake(c);
        }
    }
}

// Works in two passes: the flags of the whole subtree are set first, then the callbacks run, so a
// callback sees the final state of its relatives. A child that is itself switched off is skipped
// with all below it, since its effective state does not change.
void Runtime::SetHierarchyActive(GameObject& root, bool active) {
    StructureChanged();
    std::vector<GameObject*> changed;
    std::vector<GameObject*> stack{&root};
    while (!stack.empty()) {
        GameObject* go = stack.back();
        stack.pop_back();
        if (go != &root && !go->activeSelf_) continue;  // stays inactive either way
        go->activeInHierarchy_ = active;
        changed.push_back(go);
        auto& ch = go->transform_.children_;
        // Pushed in reverse, so the stack gives the children back in sibling order.
        for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(&(*it)->gameObject());
    }
    const bool hidden = root.scene_ && root.scene_->hidden_;
    for (GameObject* go : changed) {
        for (size_t i = 0; i < go->components_.size(); ++i) {
            Component& c = *go->components_[i];
            if (active) {
                // An earlier callback has switched this object off again.
                if (go->activeInHierarchy_ != active) break;
                // Components that are not yet awake stay asleep in a hidden scene or while waking
                // is suspended; those already awake still get OnEnable.
                if (!c.awakened_ && (suspendAwake_ || hidden || c.destroyRequested_)) continue;
                Wake(c);
            } else {
                Refresh(c);
                if (c.enabledCalled_) CallDisable(c);
                StopRoutines(c);
            }
        }
    }
}

void Runtime::OnActiveChanged(GameObject& go, bool wasActive) {
    const Transform* p = go.transform_.Parent();
    // An object is active only if it is switched on itself and its parent is active. Callbacks run
    // only when that result differs from before.
    const bool now = go.activeSelf_ && (!p || p->gameObject().activeInHierarchy_);
    if (now != wasActive) SetHierarchyActive(go, now);
}
void Runtime::OnParentChanged(GameObject& go, bool wasActive) {
    StructureChanged();
    OnActiveChanged(go, wasActive);
}

void Runtime::OnEnabledChanged(Component& c) {
    StructureChanged();
    Refresh(c);
    // A component not yet awake, or on an inactive object, gets its OnEnable when it wakes or the
    // object becomes active.
    if (!c.awakened_ || !c.gameObject_->activeInHierarchy_) return;
    if (c.enabled_ && !c.enabledCalled_) {
        Wake(c);
    } else if (!c.enabled_ && c.enabledCalled_) {
        CallDisable(c);
    }
}

void Runtime::MoveToPersistent(GameObject& root) {
    // Only a root can move; a child belongs to the scene of its parent.
    if (root.scene_ == persistent_ || root.transform_.Parent()) return;
    if (root.scene_) root.scene_->RemoveRoot(&root);
    std::vector<GameObject*> all;
    Subtree(root, all);
    for (auto* go : all) go->scene_ = persistent_;
    persistent_->AddRoot(&root);
}

// ---------------------------------------------------------------- destruction

void Runtime::RequestDestroy(Object& o, float delay) {
    // A second request, or one for an object already destroyed, does nothing.
    if (o.destroyRequested_ || o.token_ == nullptr) return;
    if (delay > 0) {
        auto t = std::make_unique<TimerEntry>();
        t->id = nextTimerId_++;
        t->target = &o;
        // The weak token tells whether the target is still alive when the timer is due. A delay
        // does not set destroyRequested_, so an immediate request can still come first.
        t->token = o.Token();
        t->fireAt = clock.elapsed + delay;
        timers_.push_back(std::move(t));
        return;
    }
    o.destroyRequested_ = true;
    pendingDestroy_.push_back(&o);
    StructureChanged();  // lookups skip what is being destroyed
}

void Runtime::DestroyPending() {
    // OnDisable and OnDestroy may ask for more to be destroyed; the loop goes on until no request
    // is left.
    while (!pendingDestroy_.empty()) {
        std::vector<Object*> batch;
        batch.swap(pendingDestroy_);
        for (Object* o : batch) {
            if (!o->token_) continue;  // already gone with its parent
            if (auto* go = dynamic_cast<GameObject*>(o))
                DestroyNow(*go);
            else if (auto* c = dynamic_cast<Component*>(o))
                DestroyComponentNow(*c);
        }
    }
    if (compactComponents_) {
        compactComponents_ = false;
        auto gone = [](Component* c) { return c == nullptr || !c->token_; };
        // Must come before the objects are freed below: the test reads the token of components
        // that those objects own.
        components_.erase(std::remove_if(components_.begin(), components_.end(), gone),
                          components_.end());
        pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(), gone),
                            pendingStart_.end());
    }
    if (compactObjects_) {
        compactObjects_ = false;
        objects_.erase(
            std::remove_if(objects_.begin(), objects_.end(),
                           [](const std::unique_ptr<GameObject>& g) { return !g->token_; }),
            objects_.end());
    }
}

// Takes the subtree down in stages: all of it is disabled and its routines and timers stopped
// before the first OnDestroy runs, and tokens are dropped last, so a Ref to any part of it still
// works inside OnDestroy. Nothing is freed here; DestroyPending does that.
void Runtime::DestroyNow(GameObject& root, bool detach) {
    StructureChanged();
    std::vector<GameObject*> all;
    Subtree(root, all);
    for (GameObject* go : all) {
        go->destroyRequested_ = true;
        for (auto& c : go->components_) {
            if (c->enabledCalled_) CallDisable(*c);
            StopRoutines(*c);
            CancelTimers(*c);
        }
    }
    for (GameObject* go : all)
        for (size_t i = 0; i < go->components_.size(); ++i)
            if (go->components_[i]->awakened_) go->components_[i]->OnDestroy();
    for (GameObject* go : all) EachService([&](Service& s) { s.OnObjectDestroyed(*go); });
    if (detach) root.transform_.DetachFromParent();
    for (GameObject* go : all) {
        for (auto& c : go->components_) {
            // CallDisable does not take a component off the hook lists while it is still enabled
            // on an active object, so it is done here.
            Unlist(*c);
            c->Invalidate();
        }
        go->Invalidate();
    }
    // The lists drop them, and the objects are freed, when they are compacted.
    compactComponents_ = true;
    compactObjects_ = true;
}

void Runtime::DestroyComponentNow(Component& c) {
    StructureChanged();
    if (c.enabledCalled_) CallDisable(c);
    StopRoutines(c);
    CancelTimers(c);
    if (c.awakened_) c.OnDestroy();
    Unlist(c);
    c.Invalidate();
    auto it = std::find(components_.begin(), components_.end(), &c);
    // Left as an empty slot so that loops by index keep their place; DestroyPending closes it.
    if (it != components_.end()) *it = nullptr;
    compactComponents_ = true;
    pendingStart_.erase(std::remove(pendingStart_.begin(), pendingStart_.end(), &c),
                        pendingStart_.end());
    auto& list = c.gameObject_->components_;
    // Must stay last, as it frees the component that c refers to.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const std::unique_ptr<Component>& p) { return p.get() == &c; }),
               list.end());
}

void Runtime::UnloadScene(Scene& s) {
    // Walks a list of its own, so callbacks cannot change it under the loop. The clear makes sure
    // the moved-from list is empty.
    auto roots = std::move(s.roots_);
    s.roots_.clear();
    for (GameObject* go : roots)
        if (go->token_) DestroyNow(*go, false);
    s.loaded_ = false;
}

// Runs once, whether called directly or by the destructor. OnApplicationQuit comes first, while
// the whole game is still there to be used.
void Runtime::Shutdown() {
    if (shutDown_) return;
    shutDown_ = true;
    for (size_t i = 0; i < components_.size(); ++i)
        if (components_[i] && components_[i]->started_) components_[i]->OnApplicationQuit();
    for (auto& s : scenes_) UnloadScene(*s);
    for (auto& op : loads_)
        if (op->staged_) UnloadScene(*op->staged_);
    UnloadScene(*prototypes_);
    prototypeRoots_.clear();
    for (auto& e : routines_)
        if (e->handle) e->handle.destroy();
    // The coroutine frames were destroyed by hand just above, as a coroutine handle does not free
    // its frame.
    routines_.clear();
    timers_.clear();
    // Handles the remaining requests while the objects they point to still exist.
    DestroyPending();
    objects_.clear();
    components_.clear();
    pendingStart_.clear();
    for (auto& list : hooks_) list = HookList{};
}

void Runtime::SetPaused(bool paused) {
    // By index with a null check, since a callback may add components or leave empty slots.
    for (size_t i = 0; i < components_.size(); ++i)
        if (components_[i] && components_[i]->started_) components_[i]->OnApplicationPause(paused);
}

}  // namespace kemudi
