#pragma once
// The description of an animator's state machine: parameters, layers of named states
// and the transitions between them. Built by content code, shared by every animator
// that uses it, never changed while they run.
//
//   auto c = std::make_shared<AnimatorController>();
//   c->AddParameter("speed", AnimatorControllerParameterType::Float);
//   int base = c->AddLayer("Base Layer");
//   c->AddState(base, "Idle", 2.0f);
//   c->AddState(base, "Walk", 1.0f);
//   c->AddTransition(base, "Idle", "Walk", 0.2f).When("speed", AnimatorConditionMode::Greater,
//   0.1f);
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Math.h"

namespace kemudi {

enum class AnimatorControllerParameterType { Float, Int, Bool, Trigger };

enum class AnimatorConditionMode {
    If,        // bool or trigger is set
    IfNot,     // bool is clear
    Greater,   // float or int above threshold
    Less,      // float or int below threshold
    Equals,    // int equals threshold
    NotEqual,  // int differs from threshold
};

struct AnimatorControllerParameter {
    std::string name;
    AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
    float defaultFloat = 0.0f;
    int defaultInt = 0;
    bool defaultBool = false;
};

struct AnimatorCondition {
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    std::string parameter;
    float threshold = 0.0f;
};

struct AnimatorState {
    std::string name;
    std::string tag;
    float length = 1.0f;  // seconds of one play-through of its motion
    bool loop = true;
    float speed = 1.0f;
    // Motion of the root while the state plays at full weight, in the object's own frame
    // (metres and degrees per second); used when root motion is on.
    Vec3 rootVelocity{0, 0, 0};
    float rootYawSpeed = 0.0f;
};

struct AnimatorTransition {
    static constexpr int kAnyState = -1;
    int from = kAnyState;  // state index, or kAnyState
    int to = 0;
    std::vector<AnimatorCondition> conditions;  // all must hold
    bool hasExitTime = false;
    float exitTime = 1.0f;             // normalized time of the source state
    float duration = 0.1f;             // seconds of cross-fade
    float offset = 0.0f;               // normalized start time of the destination
    bool canTransitionToSelf = false;  // any-state transitions only

    AnimatorTransition& When(std::string parameter, AnimatorConditionMode mode,
                             float threshold = 0.0f);
    AnimatorTransition& If(std::string parameter) {
        return When(std::move(parameter), AnimatorConditionMode::If);
    }
    AnimatorTransition& IfNot(std::string parameter) {
        return When(std::move(parameter), AnimatorConditionMode::IfNot);
    }
    AnimatorTransition& ExitTime(float normalized);
};

struct AnimatorControllerLayer {
    std::string name;
    float defaultWeight = 1.0f;
    bool ikPass = false;  // the animator calls OnAnimatorIK for this layer
    int defaultState = 0;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;  // evaluated in order, any-state ones first

    int FindState(std::string_view name) const;  // -1 when missing
};

class AnimatorController {
public:
    std::string name;
    std::vector<AnimatorControllerParameter> parameters;
    std::vector<AnimatorControllerLayer> layers;

    // Each returns an index, or -1 when the name is already taken (nothing is added).
    int AddParameter(std::string parameter, AnimatorControllerParameterType type);
    int AddLayer(std::string layerName, float weight = 1.0f, bool ikPass = false);
    // The first state of a layer is its default.
    int AddState(int layer, std::string stateName, float length = 1.0f, bool loop = true);
    // The returned reference stays valid until the next AddTransition on that layer.
    // A from of "" (or "Any State") adds an any-state transition. Unknown states: the
    // transition is kept but never taken, and a warning is logged.
    AnimatorTransition& AddTransition(int layer, std::string_view from, std::string_view to,
                                      float duration = 0.1f);

    int FindParameter(std::string_view parameter) const;
    const AnimatorState* State(int layer, int state) const;
};

}  // namespace kemudi
