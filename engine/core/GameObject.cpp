/*
 * Creates objects, attaches components and finds objects by name, path or tag, leaving
 * registration, activation and destruction to the current Runtime. A tag write goes through
 * Tag::operator=, which files the object in a per-runtime index; tag lookups read that index and
 * filter it by what is findable at the moment. Old entries are not removed when a tag changes or
 * an object dies, only skipped and pruned later. Untagged objects and names are found by walking
 * the scenes. The small Scene functions at the end keep the ordered list of root objects.
 */
#include "engine/core/GameObject.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <ostream>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

namespace kemudi {

namespace {
// Every object that was given a tag, by tag, each list in creation order. The entries are
// weak: one destroyed, or whose tag has changed since, is dropped at the next lookup.
struct TagIndex : Service {
    // The id is copied so that the list can still be searched in order when the object behind an
    // entry is gone.
    struct Entry {
        std::uint64_t id;
        Ref<GameObject> object;
    };
    // std::less<> lets find take a string_view without building a string.
    std::map<std::string, std::vector<Entry>, std::less<>> byTag;

    // Drops the entries of destroyed objects and of those retagged since.
    static void Prune(std::vector<Entry>& list, std::string_view tag) {
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](const Entry& e) {
                                      const GameObject* go = e.object.Get();
                                      // Comparing the current tag catches an object that moved on:
                                      // after Bus becomes Car, its entry under Bus fails here
                                      // while the one under Car stays.
                                      return !go || go->tag != tag;
                                  }),
                   list.end());
    }

    void Add(GameObject& go) {
        auto& list = byTag[go.tag.str()];
        // A tag nobody looks up still sheds its dead entries, before the list would grow.
        if (list.size() == list.capacity()) Prune(list, go.tag);
        const std::uint64_t id = go.InstanceId();
        // Ids rise with creation, so inserting at the lower bound keeps creation order even when
        // an old object is tagged late: adding id 5 to 3, 9 gives 3, 5, 9.
        auto at = std::lower_bound(list.begin(), list.end(), id,
                                   [](const Entry& e, std::uint64_t v) { return e.id < v; });
        // An object that left this tag and came back may still have its old entry; without this
        // check it would be listed twice.
        if (at != list.end() && at->id == id) return;
        list.insert(at, Entry{id, Ref<GameObject>(&go)});
    }

    // The objects with the tag, in creation order, until visit returns false.
    template <class F> void Each(std::string_view tag, F&& visit) {
        auto it = byTag.find(tag);
        if (it == byTag.end()) return;
        auto& list = it->second;
        // After pruning, each entry refers to a living object, so visit gets no null. visit must
        // not give another object this same tag, as that could insert into the list being walked.
        Prune(list, tag);
        for (const Entry& e : list) {
            if (!visit(e.object.Get())) return;
        }
    }
};

// Objects never given a tag are "Untagged" without an index entry: those are found by a
// walk over the scenes.
constexpr std::string_view kUntagged = "Untagged";
}  // namespace

Tag& Tag::operator=(std::string_view t) {
    if (value_ == t) return *this;
    // Must come before Add, which reads the new tag to choose the list. The entry under the old
    // tag is left for Prune.
    value_.assign(t);
    if (Runtime::Exists()) Runtime::Current().Get<TagIndex>().Add(*owner_);
    return *this;
}

std::ostream& operator<<(std::ostream& os, const Tag& t) { return os << t.str(); }

GameObject::GameObject(std::string n) : name(std::move(n)) {}
GameObject::~GameObject() = default;

GameObject& GameObject::Create(std::string name, Transform* parent) {
    auto& rt = Runtime::Current();
    // The parent's scene wins, then the scene being built, the active one and last the persistent
    // one, so an object gets a scene even before any is loaded.
    Scene* s = parent ? &parent->gameObject().scene() : rt.BuildTarget();
    if (!s) s = rt.ActiveScene();
    if (!s) s = &rt.PersistentScene();
    return rt.NewObject(std::move(name), s, parent);
}

void GameObject::Attach(std::unique_ptr<Component> c) {
    // The back pointer and the entry in components_ are both in place before Register, so the
    // runtime receives a component that can already reach its object and siblings.
    c->gameObject_ = this;
    Component& ref = *c;
    components_.push_back(std::move(c));
    Runtime::Current().Register(ref);
}

void GameObject::SetActive(bool on) {
    if (activeSelf_ == on) return;
    // The old hierarchy state is passed along because a change of the own flag need not change it:
    // under an inactive parent the object stays inactive.
    const bool was = activeInHierarchy_;
    activeSelf_ = on;
    Runtime::Current().OnActiveChanged(*this, was);
}

std::string GameObject::Path() const {
    std::vector<const GameObject*> chain;
    // Collected from the object up to its root, then joined in reverse so that the root comes
    // first.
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
        // A leading slash only marks the text as a path: "/Bus/Body" gives first Bus and rest
        // Body. So "/Bus" matches root objects only, while "Bus" matches at any depth.
        if (nameOrPath.front() == '/') nameOrPath.remove_prefix(1);
        const size_t slash = nameOrPath.find('/');
        first = nameOrPath.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view{} : nameOrPath.substr(slash + 1);
    }
    for (GameObject* go : Runtime::Current().ObjectsInSceneOrder(false)) {
        if (isPath) {
            // Paths start at a root. If the rest is not found under one root, the loop goes on to
            // the next root of the same name.
            if (go->transform_.Parent() || go->name != first) continue;
            if (rest.empty()) return go;
            // The child is checked separately, since an active root can have inactive children.
            if (Transform* t = go->transform_.Find(rest); t && t->gameObject().ActiveInHierarchy())
                return &t->gameObject();
        } else if (go->name == nameOrPath) {
            return go;
        }
    }
    return nullptr;
}

// The index also holds inactive objects and those in scenes that are not loaded, so tag lookups
// filter with this. The scene is taken from the root of the hierarchy.
bool GameObject::Findable() const {
    if (DestroyRequested() || !activeInHierarchy_) return false;
    const Transform* root = &transform_;
    while (root->Parent()) root = root->Parent();
    const Scene* s = root->gameObject().scene_;
    return s && (s->IsLoaded() || s == &Runtime::Current().PersistentScene());
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    if (tag == kUntagged) {
        // Untagged objects need the whole list, because the first in scene order need not be the
        // first created.
        auto all = FindGameObjectsWithTag(tag);
        return all.empty() ? nullptr : all.front();
    }
    GameObject* found = nullptr;
    Runtime::Current().Get<TagIndex>().Each(tag, [&](GameObject* go) {
        if (go->Findable()) found = go;
        // Goes on past objects that are not findable and stops at the first that is.
        return found == nullptr;
    });
    return found;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    if (tag != kUntagged) {
        Runtime::Current().Get<TagIndex>().Each(tag, [&](GameObject* go) {
            if (go->Findable()) out.push_back(go);
            return true;
        });
        return out;
    }
    for (GameObject* go : Runtime::Current().ObjectsInSceneOrder(false))
        if (go->tag == tag && !go->DestroyRequested()) out.push_back(go);
    // The walk yields scene order; sorting by id gives the same creation order as an indexed tag.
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
    // The root is moved so that a child is not separated from its parents.
    Runtime::Current().MoveToPersistent(object.transform().Root().gameObject());
}

// --- Scene ---
GameObject& Scene::CreateObject(std::string name, Transform* parent) {
    return Runtime::Current().NewObject(std::move(name), this, parent);
}
void Scene::RemoveRoot(GameObject* go) {
    // Only takes the pointer out of the list; an object that is not there changes nothing.
    roots_.erase(std::remove(roots_.begin(), roots_.end(), go), roots_.end());
}
void Scene::AddRoot(GameObject* go, int index) {
    // A negative index or one past the last root appends: with three roots, 1 inserts before the
    // second and 3 goes to the end.
    if (index < 0 || index >= static_cast<int>(roots_.size()))
        roots_.push_back(go);
    else
        roots_.insert(roots_.begin() + index, go);
}

}  // namespace kemudi
