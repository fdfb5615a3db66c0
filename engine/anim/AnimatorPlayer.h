#pragma once
// Runs an AnimatorController: parameter values, the current (and cross-fading next)
// state of every layer with its normalized time, IK goals for hands and feet, root
// motion. What a skinned renderer needs comes out as per-layer state weights.
// Animator is this plus the component lifecycle.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/math/Math.h"

namespace kemudi {

enum class AvatarIKGoal { LeftFoot = 0, RightFoot = 1, LeftHand = 2, RightHand = 3 };

struct AnimatorStateInfo {
    std::string name;  // empty when the layer has no state
    std::string tag;
    int index = -1;
    float normalizedTime =
        0.0f;  // play-throughs since the state began (1.5 = half way through the second)
    float length = 0.0f;
    bool loop = false;
    bool IsName(std::string_view n) const { return name == n; }
    bool IsTag(std::string_view t) const { return tag == t; }
};

struct AnimatorStateWeight {
    int state = -1;
    float weight = 0.0f;
};

class AnimatorPlayer {
public:
    AnimatorPlayer() = default;
    virtual ~AnimatorPlayer() = default;

    bool applyRootMotion = false;
    float speed = 1.0f;  // playback speed of every layer

    // Taking a controller resets parameters to its defaults and layers to their
    // default states.
    void SetController(std::shared_ptr<const AnimatorController> controller);
    const std::shared_ptr<const AnimatorController>& Controller() const { return controller_; }
    // Back to every layer's default state (a new model was bound); parameters keep
    // their values, IK goals are released.
    void Rebind();

    // Parameters. Unknown names or a wrong type do nothing and warn once per name.
    void SetFloat(std::string_view name, float value);
    void SetBool(std::string_view name, bool value);
    void SetInteger(std::string_view name, int value);
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    float GetFloat(std::string_view name) const;
    bool GetBool(std::string_view name) const;  // triggers read as set until consumed
    int GetInteger(std::string_view name) const;
    bool HasParameter(std::string_view name) const;

    // Switches a layer to the state at once (layer -1: the first layer that has it).
    // An unknown state does nothing and logs a warning. Returns whether it switched.
    bool Play(std::string_view state, int layer = -1, float normalizedTime = 0.0f);
    // Blends from the current state to this one over duration seconds.
    bool CrossFade(std::string_view state, float duration, int layer = -1,
                   float normalizedTime = 0.0f);

    int LayerCount() const { return int(layers_.size()); }
    int GetLayerIndex(std::string_view name) const;
    float GetLayerWeight(int layer) const;
    void SetLayerWeight(int layer, float weight);  // clamped to 0..1
    // The current state is the source of a cross-fade until the fade has finished.
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;  // empty unless fading
    const std::string& GetCurrentStateName(int layer) const;
    bool IsInTransition(int layer) const;
    // The states that sound in a layer and their weights (summing to 1): one entry, or
    // two while cross-fading.
    std::vector<AnimatorStateWeight> GetStateWeights(int layer) const;

    // IK goals, in world space. Weights are clamped to 0..1; non-finite values are ignored.
    void SetIKPosition(AvatarIKGoal goal, const Vec3& position);
    void SetIKRotation(AvatarIKGoal goal, const Quat& rotation);
    void SetIKPositionWeight(AvatarIKGoal goal, float weight);
    void SetIKRotationWeight(AvatarIKGoal goal, float weight);
    Vec3 GetIKPosition(AvatarIKGoal goal) const;
    Quat GetIKRotation(AvatarIKGoal goal) const;
    float GetIKPositionWeight(AvatarIKGoal goal) const;
    float GetIKRotationWeight(AvatarIKGoal goal) const;

    // Root motion of the last update, in the object's own frame.
    Vec3 deltaPosition() const { return deltaPosition_; }
    float deltaYaw() const { return deltaYaw_; }

    // Advances by dt seconds: times, transitions, then the IK pass (ik is called with
    // each layer that asks for one, so goals can be set from the pose just computed).
    void Advance(float dt, const std::function<void(int layer)>& ik = {});

private:
    struct Value {
        float f = 0.0f;
        int i = 0;
        bool b = false;
    };
    struct Layer {
        int current = -1;
        float time = 0.0f;  // normalized
        int next = -1;      // destination of a cross-fade, or -1
        float nextTime = 0.0f;
        float fadeElapsed = 0.0f, fadeDuration = 0.0f;
        float weight = 1.0f;
    };
    struct IKGoal {
        Vec3 position{0, 0, 0};
        Quat rotation{1, 0, 0, 0};
        float positionWeight = 0.0f, rotationWeight = 0.0f;
    };

    int Find(std::string_view name, AnimatorControllerParameterType type, bool warn) const;
    void Warn(std::string_view name, std::string_view what) const;
    bool Holds(const AnimatorCondition& c) const;
    bool Ready(const AnimatorTransition& t, int layer, float previousTime) const;
    void Take(int layerIndex, const AnimatorTransition& t);
    void StartFade(int layerIndex, int state, float duration, float normalizedTime);
    int ResolveLayer(std::string_view state, int layer, int& stateIndex) const;
    float StateRate(int layer, int state) const;  // normalized time per second

    std::shared_ptr<const AnimatorController> controller_;
    std::vector<Value> values_;
    std::vector<Layer> layers_;
    std::array<IKGoal, 4> ik_{};
    Vec3 deltaPosition_{0, 0, 0};
    float deltaYaw_ = 0.0f;
    mutable std::unordered_set<std::string> warned_;
};

}  // namespace kemudi
