#include "engine/core/GameObject.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

namespace kemudi {

GameObject::GameObject(std::string n) : name(std::move(n)) {}
GameObject::~GameObject() = default;

GameObject& GameObject::Create(std::string name, Transform* parent) {
    auto& rt = Runtime::Current();
    Scene* s = parent ? &parent->gameObject().scene() : rt.BuildTarget();
    if (!s) s = rt.ActiveScene();
    if (!s) s = &rt.PersistentScene();
    return rt.NewObject(std::move(name), s, parent);
}

void GameObject::Attach(std::unique_ptr<Component> c) {
    c->gameObject_ = this;
    Component& ref = *c;
    components_.push_back(std::move(c));
    Runtime::Current().Register(ref);
}

void GameObject::SetActive(bool on) {
    if (activeSelf_ == on) return;
    const bool was = activeInHierarchy_;
    activeSelf_ = on;
    Runtime::Current().OnActiveChanged(*this, was);
}

std::string GameObject::Path() const {
    std::vector<const GameObject*> chain;
    for (const Transform* t = &transform_; t; t = t->Parent()) chain.push_back(&t->gameObject());
    std::string path = scene_ ? scene_->Name() : std::string();
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!path.empty()) path += '/';
        path += (*it)->name;
    }
    return path;
}

GameObject* GameObject::Find(std::string_view nameOrPath) {
    const bool isPath = nameOrPath.find('/') != std::string_view::npos;
    std::string_view first = nameOrPath, rest;
    if (isPath) {
        if (nameOrPath.front() == '/') nameOrPath.remove_prefix(1);
        const size_t slash = nameOrPath.find('/');
        first = nameOrPath.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view{} : nameOrPath.substr(slash + 1);
    }
    for (GameObject* go : Runtime::Current().ObjectsInSceneOrder(false)) {
        if (isPath) {
            if (go->transform_.Parent() || go->name != first) continue;
            if (rest.empty()) return go;
            if (Transform* t = go->transform_.Find(rest); t && t->gameObject().ActiveInHierarchy())
                return &t->gameObject();
        } else if (go->name == nameOrPath) {
            return go;
        }
    }
    return nullptr;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    auto all = FindGameObjectsWithTag(tag);
    return all.empty() ? nullptr : all.front();
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    for (GameObject* go : Runtime::Current().ObjectsInSceneOrder(false))
        if (go->tag == tag && !go->DestroyRequested()) out.push_back(go);
    std::sort(out.begin(), out.end(),
              [](GameObject* a, GameObject* b) { return a->InstanceId() < b->InstanceId(); });
    return out;
}

void Destroy(GameObject& object, float delay) { Runtime::Current().RequestDestroy(object, delay); }
void Destroy(Component& component, float delay) {
    Runtime::Current().RequestDestroy(component, delay);
}
void Destroy(GameObject* object, float delay) {
    if (object) Destroy(*object, delay);
}
void DontDestroyOnLoad(GameObject& object) {
    Runtime::Current().MoveToPersistent(object.transform().Root().gameObject());
}

// --- Scene ---
GameObject& Scene::CreateObject(std::string name, Transform* parent) {
    return Runtime::Current().NewObject(std::move(name), this, parent);
}
void Scene::RemoveRoot(GameObject* go) { roots_.erase(std::remove(roots_.begin(), roots_.end(), go), roots_.end()); }
void Scene::AddRoot(GameObject* go, int index) {
    if (index < 0 || index >= static_cast<int>(roots_.size())) roots_.push_back(go);
    else roots_.insert(roots_.begin() + index, go);
}

}  // namespace kemudi
