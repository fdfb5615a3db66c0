#pragma once
// Scenes are built by registered builder functions and loaded whole. One persistent
// scene holds the objects kept across loads (the single instances).
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kemudi {

class GameObject;
class Transform;

class Scene {
public:
    const std::string& Name() const { return name_; }
    bool IsLoaded() const { return loaded_; }
    bool IsPersistent() const { return persistent_; }
    // Roots in order; children follow their transform's order.
    const std::vector<GameObject*>& RootObjects() const { return roots_; }
    // Used by builders: the object is awakened when the scene activates.
    GameObject& CreateObject(std::string name, Transform* parent = nullptr);

private:
    friend class Runtime;
    friend class GameObject;
    friend class Transform;
    void RemoveRoot(GameObject* go);
    void AddRoot(GameObject* go, int index = -1);

    std::string name_;
    std::vector<GameObject*> roots_;
    bool loaded_ = false;
    bool persistent_ = false;
    bool hidden_ = false;  // prototypes: never awakened, never found
};

using SceneBuilder = std::function<void(Scene&)>;

enum class LoadSceneMode { Single, Additive };

class AsyncOperation {
public:
    float Progress() const { return progress_; }
    bool IsDone() const { return done_; }
    // While false, the load stops at 0.9 and waits, as a progress panel may want.
    bool allowSceneActivation = true;
    std::function<void()> completed;

private:
    friend class Runtime;
    std::string scene_;
    LoadSceneMode mode_ = LoadSceneMode::Single;
    float progress_ = 0.0f;
    bool done_ = false;
    bool built_ = false;
    bool immediate_ = false;
    std::unique_ptr<Scene> staged_;
};

namespace SceneManager {
void Register(std::string name, SceneBuilder builder);
bool Exists(std::string_view name);
std::vector<std::string> Names();
// Builds over the next frame and activates at the start of the one after.
std::shared_ptr<AsyncOperation> LoadAsync(std::string_view name,
                                          LoadSceneMode mode = LoadSceneMode::Single);
// Loads at the start of the next frame (as the first scene of a run does).
void Load(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
Scene* ActiveScene();
std::string ActiveSceneName();
Scene& PersistentScene();
}  // namespace SceneManager

}  // namespace kemudi
