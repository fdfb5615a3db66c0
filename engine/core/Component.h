#pragma once
// A component: behaviour attached to a game object, called by the runtime at fixed
// points of the frame. Every hook is empty unless a component overrides it.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace kemudi {

class GameObject;
class Transform;
class StateWriter;
class Collider;
struct Collision;

class Component : public Object {
public:
    ~Component() override;
    // Components come from size-class pools, so the per-frame sweep walks memory that
    // lies together instead of hopping between objects.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;

    // Behaviours can be switched off on their own; Update stops, routines go on.
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool on);
    // Enabled and its object active in the hierarchy.
    bool IsActiveAndEnabled() const;

    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;
    bool CompareTag(std::string_view tag) const;

    // Class name without namespace, as reported in state dumps.
    std::string TypeName() const;
    // Fields that describe the component's state, for state dumps.
    virtual void Describe(StateWriter&) const {}

    // Routines: run until their first wait at once, then resume from the runtime.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();
    // Timers: call fn after delay seconds of game time (then every repeat seconds if > 0).
    std::uint64_t Invoke(std::function<void()> fn, float delay, float repeat = 0.0f);
    void CancelInvoke(std::uint64_t id);
    void CancelInvoke();
    bool IsInvoking() const;

    bool HasStarted() const { return started_; }
    bool HasAwakened() const { return awakened_; }

protected:
    Component();
    friend class Runtime;
    friend class GameObject;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The per-frame hooks. The empty ones take the component off that hook's list the
    // first time they run, so a component that does not override a hook costs nothing
    // per frame; an override must not call them.
    virtual void FixedUpdate();
    virtual void Update();
    virtual void LateUpdate();
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnCollisionEnter(Collision&) {}
    virtual void OnCollisionExit(Collision&) {}
    virtual void OnPreCull() {}
    virtual void OnPreRender() {}
    virtual void OnPostRender() {}
    virtual void OnAnimatorIK(int) {}
    virtual void OnApplicationPause(bool) {}
    virtual void OnApplicationQuit() {}

public:
    // Called by engine services (physics, render, animation) to deliver their events.
    void SendTriggerEnter(Collider& c) { OnTriggerEnter(c); }
    void SendTriggerStay(Collider& c) { OnTriggerStay(c); }
    void SendTriggerExit(Collider& c) { OnTriggerExit(c); }
    void SendCollisionEnter(Collision& c) { OnCollisionEnter(c); }
    void SendCollisionExit(Collision& c) { OnCollisionExit(c); }
    void SendPreCull() { OnPreCull(); }
    void SendPreRender() { OnPreRender(); }
    void SendPostRender() { OnPostRender(); }
    void SendAnimatorIK(int layer) { OnAnimatorIK(layer); }

private:
    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awakened_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;   // OnEnable ran and OnDisable has not yet
    bool runnable_ = false;        // started, enabled and active: gets per-frame calls
    std::uint8_t emptyHooks_ = 0;  // per-frame hooks found not overridden (bit per hook)
    std::uint32_t order_ = 0;      // registration order, the order of the per-frame calls
};

// Components that can be enabled and disabled: the game's own scripts.
class Behaviour : public Component {};

}  // namespace kemudi
