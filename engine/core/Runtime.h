#pragma once
// The runtime owns the scenes, objects, routines and services and runs the frame.
//
// Frame order (each step in full before the next):
//   1. input poll (services); pending scene activation
//   2. Start for every component that has not started, in creation order; components
//      created during this sweep start after all that were waiting
//   3. network dispatch (services)
//   4. fixed steps while the accumulator allows (0.02 s): FixedUpdate all, physics step
//      with its trigger and collision callbacks (services), fixed-step routines
//   5. Update all; routines waiting on a frame or time; timers
//   6. animation and IK (services); LateUpdate all; outgoing streams (services)
//   7. render (services)
//   8. end-of-frame routines; deferred destruction
#include <cstdint>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "engine/core/Scene.h"
#include "engine/core/Templates.h"

namespace kemudi {

class InputState;

// An engine service (physics, render, audio, network) hooked into the frame.
class Service {
public:
    virtual ~Service() = default;
    virtual void InputPoll() {}
    virtual void NetworkDispatch() {}
    virtual void PhysicsStep(float /*dt*/) {}
    virtual void Animate(float /*dt*/) {}
    virtual void StreamsOut() {}
    virtual void Render() {}
    virtual void EndFrame() {}
    // Objects are about to be destroyed (end of frame or teardown).
    virtual void OnObjectDestroyed(GameObject&) {}
};

struct RuntimeOptions {
    std::string prefsPath;   // empty: an in-memory store
    bool realClock = false;  // real time from the OS clock instead of the summed steps
    std::uint64_t seed = 1;
};

class Runtime {
public:
    explicit Runtime(RuntimeOptions options = {});
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    static Runtime& Current();
    static bool Exists();

    // Runs one frame of dt seconds (unscaled).
    void Frame(float dt);
    void Frames(int count, float dt);
    // Runs frames of dt until `fixedSteps` physics steps have run.
    void FixedSteps(int fixedSteps);
    std::int64_t FrameCount() const { return frameCount_; }
    // The seed the run's random generator started from (--seed).
    std::uint64_t Seed() const { return seed_; }

    // Services are created on first use and live until the runtime ends.
    template <class T> T& Get() {
        auto it = services_.find(typeid(T));
        if (it != services_.end()) return static_cast<T&>(*it->second);
        auto* s = new T();
        AddService(typeid(T), std::unique_ptr<Service>(s));
        return *s;
    }
    template <class T> T* Find() {
        auto it = services_.find(typeid(T));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
    }
    void AddService(std::type_index type, std::unique_ptr<Service> service);

    PrefStore& Prefs() { return *prefs_; }
    InputState& Input() { return *input_; }

    // Scene objects in scene order (active scene, other loaded scenes, persistent last).
    std::vector<GameObject*> ObjectsInSceneOrder(bool includeInactive = true) const;
    std::vector<Scene*> LoadedScenes() const;
    // Components in creation order (prototypes excluded).
    const std::vector<Component*>& AllComponents() const { return components_; }
    // Counts changes to which objects and components exist, their activation and enabling
    // and their place in the hierarchy: what is cached from these is current while it holds.
    std::uint64_t StructureVersion() const { return structureVersion_; }
    // Entries in the per-frame hooks' lists (a component counts once per hook it gets).
    std::size_t PerFrameEntries() const;

    void SetPaused(bool paused);
    void RequestQuit() { quitRequested_ = true; }
    bool QuitRequested() const { return quitRequested_; }
    // Tears every scene down (OnDisable, OnDestroy, OnApplicationQuit).
    void Shutdown();

    // Scenes and templates registered with this runtime (SceneManager::Register and
    // Templates::Register fill them).
    std::unordered_map<std::string, SceneBuilder> sceneBuilders;
    std::unordered_map<std::string, TemplateFactory> templateFactories;

    // Time state, read through the Time functions.
    struct Clock {
        float delta = 0, unscaledDelta = 0, fixedDelta = 0.02f, timeScale = 1;
        double elapsed = 0, unscaledElapsed = 0, fixedElapsed = 0, accumulator = 0, real = 0;
        bool inFixed = false;
        bool realClock = false;
        double realStart = 0;
    } clock;

private:
    std::uint64_t seed_ = 1;
    // What only the object model and engine/core's own facades call: game code reaches it
    // through GameObject, Component, Destroy, SceneManager and Templates.
    friend class Component;
    friend class GameObject;
    friend class Scene;
    friend class Transform;
    friend struct Routine::promise_type;
    friend void Destroy(GameObject&, float);
    friend void Destroy(Component&, float);
    friend void DontDestroyOnLoad(GameObject&);
    friend std::shared_ptr<AsyncOperation> SceneManager::LoadAsync(std::string_view, LoadSceneMode);
    friend void SceneManager::Load(std::string_view, LoadSceneMode);
    friend Scene* SceneManager::ActiveScene();
    friend Scene& SceneManager::PersistentScene();
    friend const GameObject* Templates::Prototype(std::string_view);
    friend GameObject* Instantiate(std::string_view, const Vec3&, const Quat&, Transform*);
    friend GameObject* Instantiate(const TemplateAsset&, const Vec3&, const Quat&, Transform*);

    // The object model (Runtime.cpp).
    GameObject& NewObject(std::string name, Scene* scene, Transform* parent);
    void Register(Component& c);
    void RequestDestroy(Object& o, float delay);
    void OnActiveChanged(GameObject& go, bool wasActive);
    void OnParentChanged(GameObject& go, bool wasActive);
    void OnEnabledChanged(Component& c);
    void MoveToPersistent(GameObject& root);
    Scene* BuildTarget() const { return buildTarget_; }
    Scene* ActiveScene() const { return active_; }
    Scene& PersistentScene() { return *persistent_; }
    // Routines and timers (RuntimeRoutines.cpp).
    RoutineHandle StartRoutine(Component& owner, Routine::Handle h);
    void StopRoutine(RoutineHandle id);
    void StopRoutines(Component& owner);
    std::uint64_t AddTimer(Component& owner, std::function<void()> fn, float delay, float repeat);
    void CancelTimer(std::uint64_t id);
    void CancelTimers(Component& owner);
    bool HasTimers(const Component& owner) const;
    // Scene loads and templates (RuntimeScenes.cpp).
    std::shared_ptr<AsyncOperation> QueueLoad(std::string_view name, LoadSceneMode mode,
                                              bool immediate = false);
    const GameObject* Prototype(std::string_view name);
    GameObject* InstantiateTemplate(std::string_view name, const Vec3& pos, const Quat& rot,
                                    Transform* parent);

    struct RoutineEntry;
    struct TimerEntry;
    // The one wake sequence: Awake once, OnEnable when enabled and active in the
    // hierarchy, and a place in the queue for Start.
    void Wake(Component& c);
    void Awaken(GameObject& root);
    void AwakenInCreationOrder(std::vector<GameObject*> objects);
    void ProcessSceneLoads();
    void StartSweep();
    void RunFixedStep();
    void ResumeRoutines(WaitKind phase);
    void RunTimers();
    void DestroyPending();
    void DestroyNow(GameObject& go, bool detach = true);
    void DestroyComponentNow(Component& c);
    void Refresh(Component& c);
    void CallEnable(Component& c);
    void CallDisable(Component& c);
    void SetHierarchyActive(GameObject& go, bool active);
    void UnloadScene(Scene& s);
    bool Resume(RoutineEntry& e);

    // The per-frame hooks' lists: the runnable components that may override the hook, in
    // registration order. A component joins and leaves them as it becomes runnable or not;
    // leaving leaves an empty slot, cleared after the list's next sweep.
    enum Hook { kFixedHook, kUpdateHook, kLateHook, kHookCount };
    struct HookList {
        std::vector<Component*> items;
        std::vector<std::uint32_t> orders;  // the items' registration order, slots included
        std::uint64_t inserts = 0;          // items added (not into their own slot)
        bool holes = false;                 // empty slots wait for the next sweep
        void Insert(Component& c);
        void Remove(const Component& c);
    };
    // The component's empty hook ran: it leaves that list for good.
    void DropHook(Component& c, Hook hook);
    void Unlist(Component& c);
    template <class F> void Sweep(HookList& list, F&& call);

    std::unique_ptr<PrefStore> prefs_;
    std::unique_ptr<InputState> input_;
    std::vector<std::unique_ptr<GameObject>> objects_;  // creation order
    std::vector<Component*> components_;                // creation order
    std::vector<Component*> pendingStart_;
    std::vector<Component*> startBatch_, startKeep_;  // the start sweep's, kept for reuse
    std::uint64_t structureVersion_ = 0;
    void StructureChanged() { ++structureVersion_; }
    HookList hooks_[kHookCount];
    std::uint32_t nextOrder_ = 0;
    std::vector<std::unique_ptr<Scene>> scenes_;
    Scene* active_ = nullptr;
    Scene* persistent_ = nullptr;
    Scene* buildTarget_ = nullptr;
    std::unique_ptr<Scene> prototypes_;
    std::unordered_map<std::string, GameObject*> prototypeRoots_;
    int suspendAwake_ = 0;
    std::vector<std::shared_ptr<AsyncOperation>> loads_;
    std::vector<Object*> pendingDestroy_;
    std::vector<std::unique_ptr<RoutineEntry>> routines_;
    std::vector<std::unique_ptr<TimerEntry>> timers_;
    std::uint64_t nextRoutineId_ = 1, nextTimerId_ = 1;
    std::unordered_map<std::type_index, std::unique_ptr<Service>> services_;
    std::vector<Service*> serviceOrder_;
    // By index: a phase may make a service (the first animator of a networked object
    // creates the animation service during network dispatch), which moves the list.
    template <class F> void EachService(F&& f) {
        for (std::size_t i = 0; i < serviceOrder_.size(); ++i) f(*serviceOrder_[i]);
    }
    std::int64_t frameCount_ = 0;
    int fixedStepsRun_ = 0;
    bool quitRequested_ = false;
    bool shutDown_ = false;
    bool compactComponents_ = false;
    bool compactObjects_ = false;
};

}  // namespace kemudi
