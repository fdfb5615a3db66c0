#pragma once
// A named object in a scene: tag, layer, active flag, a transform, children and
// components. Owned by its scene; others hold Ref<GameObject>.
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace kemudi {

class Scene;
class GameObject;

// An object's tag. Reads as a string; a write keeps the runtime's index by tag current, so
// looking an object up by its tag costs no walk over the scene.
class Tag {
public:
    Tag(const Tag&) = delete;
    Tag& operator=(const Tag& other) { return *this = std::string_view(other.value_); }
    Tag& operator=(std::string_view t);
    Tag& operator=(const std::string& t) { return *this = std::string_view(t); }
    Tag& operator=(const char* t) { return *this = std::string_view(t); }

    operator const std::string&() const { return value_; }
    operator std::string_view() const { return value_; }
    const std::string& str() const { return value_; }
    const char* c_str() const { return value_.c_str(); }
    size_t size() const { return value_.size(); }
    bool empty() const { return value_.empty(); }
    bool operator==(std::string_view t) const { return value_ == t; }
    bool operator==(const Tag& t) const { return value_ == t.value_; }
    friend std::ostream& operator<<(std::ostream& os, const Tag& t);

private:
    friend class GameObject;
    explicit Tag(GameObject& owner) : owner_(&owner) {}
    GameObject* owner_;
    std::string value_ = "Untagged";
};

class GameObject final : public Object {
public:
    std::string name;
    Tag tag{*this};
    int layer = 0;  // 0..31

    ~GameObject() override;

    // Creates an object in the scene being built, or else the active scene.
    static GameObject& Create(std::string name, Transform* parent = nullptr);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Scene& scene() const { return *scene_; }

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool on);
    bool CompareTag(std::string_view t) const { return tag == t; }

    template <class T, class... Args> T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto* raw = new T(std::forward<Args>(args)...);
        Attach(std::unique_ptr<Component>(raw));
        return *raw;
    }

    template <class T> T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->DestroyRequested()) return t;
        return nullptr;
    }
    template <class T> T& Get() const { return *GetComponent<T>(); }
    template <class T> std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->DestroyRequested()) out.push_back(t);
        return out;
    }
    // Calls f(T&) for each component of type T, as GetComponents lists them, without a list.
    template <class T, class F> void ForEachComponent(F&& f) const {
        for (std::size_t i = 0; i < components_.size(); ++i)
            if (auto* t = dynamic_cast<T*>(components_[i].get()); t && !t->DestroyRequested())
                f(*t);
    }
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const {
        T* found = nullptr;
        Walk(includeInactive, [&](const GameObject& g) {
            if (!found) found = g.GetComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        Walk(includeInactive, [&](const GameObject& g) {
            for (auto* t : g.GetComponents<T>()) out.push_back(t);
            return true;
        });
        return out;
    }
    template <class T> T* GetComponentInParent() const {
        for (const Transform* t = &transform_; t; t = t->Parent())
            if (auto* c = t->gameObject().GetComponent<T>()) return c;
        return nullptr;
    }

    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    // Scene lookups (active objects only, persistent scene included); by tag through the
    // runtime's index.
    static GameObject* Find(std::string_view nameOrPath);  // first in scene order
    static GameObject* FindWithTag(std::string_view tag);  // first in creation order
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

    // The object's path from its scene: "Play/Bus(Clone)/Body".
    std::string Path() const;

private:
    friend class Runtime;
    friend class Scene;
    friend class Transform;
    friend class Component;
    explicit GameObject(std::string name);
    void Attach(std::unique_ptr<Component> c);
    bool Findable() const;  // active, alive, under a loaded scene
    // Depth-first over this object and its children; visit returns false to stop.
    template <class F> bool Walk(bool includeInactive, F&& visit) const {
        if (!includeInactive && !activeInHierarchy_) return true;
        if (!visit(*this)) return false;
        for (auto* child : transform_.Children())
            if (!child->gameObject().Walk(includeInactive, visit)) return false;
        return true;
    }

    Transform transform_{*this};
    std::vector<std::unique_ptr<Component>> components_;
    Scene* scene_ = nullptr;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
};

template <class T> T* Component::GetComponent() const { return gameObject_->GetComponent<T>(); }
template <class T> T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T> T* Component::GetComponentInParent() const {
    return gameObject_->GetComponentInParent<T>();
}

// Destruction takes effect at the end of the frame (after a delay, if given).
void Destroy(GameObject& object, float delay = 0.0f);
void Destroy(Component& component, float delay = 0.0f);
void Destroy(GameObject* object, float delay = 0.0f);
// Moves a root object (or the root of the given one) into the persistent scene.
void DontDestroyOnLoad(GameObject& object);

}  // namespace kemudi
