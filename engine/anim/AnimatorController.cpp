/*
 * Builds the data of a state machine and looks things up in it: parameters, layers and states are
 * appended to vectors and afterwards referred to by index. States have to be added before a
 * transition names them, because AddTransition turns names into indices at once. When it gets a
 * bad layer or state it logs a warning and still returns a transition, so chained calls such as
 * When have an object to write to.
 */
#include "engine/anim/AnimatorController.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace kemudi {

AnimatorTransition& AnimatorTransition::When(std::string parameter, AnimatorConditionMode mode,
                                             float threshold) {
    // The name isn't looked up here. A condition on a parameter the controller lacks fails in
    // AnimatorPlayer::Holds, which blocks the whole transition.
    conditions.push_back(AnimatorCondition{mode, std::move(parameter), threshold});
    return *this;
}

AnimatorTransition& AnimatorTransition::ExitTime(float normalized) {
    hasExitTime = true;
    exitTime = std::max(normalized, 0.0f);
    return *this;
}

int AnimatorControllerLayer::FindState(std::string_view stateName) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == stateName) return int(i);
    return -1;
}

int AnimatorController::AddParameter(std::string parameter, AnimatorControllerParameterType type) {
    if (parameter.empty() || FindParameter(parameter) >= 0) return -1;
    AnimatorControllerParameter p;
    p.name = std::move(parameter);
    p.type = type;
    parameters.push_back(std::move(p));
    return int(parameters.size()) - 1;
}

int AnimatorController::AddLayer(std::string layerName, float weight, bool ikPass) {
    for (const auto& l : layers)
        if (l.name == layerName) return -1;
    AnimatorControllerLayer l;
    l.name = std::move(layerName);
    l.defaultWeight = std::clamp(weight, 0.0f, 1.0f);
    l.ikPass = ikPass;
    layers.push_back(std::move(l));
    return int(layers.size()) - 1;
}

int AnimatorController::AddState(int layer, std::string stateName, float length, bool loop) {
    if (layer < 0 || layer >= int(layers.size())) return -1;
    auto& l = layers[layer];
    if (stateName.empty() || l.FindState(stateName) >= 0) return -1;
    AnimatorState s;
    s.name = std::move(stateName);
    // AnimatorPlayer::StateRate divides by the length, so a zero, negative or NaN length becomes 1
    // second.
    s.length = length > 0.0f ? length : 1.0f;
    s.loop = loop;
    l.states.push_back(std::move(s));
    return int(l.states.size()) - 1;
}

AnimatorTransition& AnimatorController::AddTransition(int layer, std::string_view from,
                                                      std::string_view to, float duration) {
    static AnimatorTransition discarded;
    if (layer < 0 || layer >= int(layers.size())) {
        Log::Warning("AnimatorController: no layer " + std::to_string(layer));
        // The static object is shared by all calls with a bad layer; resetting it drops the
        // conditions an earlier caller chained onto it.
        discarded = AnimatorTransition{};
        return discarded;
    }
    auto& l = layers[layer];
    AnimatorTransition t;
    const bool any = from.empty() || from == "Any State";
    // FindState's -1 for a missing name equals kAnyState, so the check below needs the any flag to
    // tell the two apart.
    t.from = any ? AnimatorTransition::kAnyState : l.FindState(from);
    t.to = l.FindState(to);
    t.duration = std::max(duration, 0.0f);
    if ((!any && t.from < 0) || t.to < 0) {
        Log::Warning("AnimatorController: transition " + std::string(from) + " -> " +
                     std::string(to) + " names a missing state");
        t.from = -2;  // matches no state
        t.to = -1;
    }
    // Any-state transitions are looked at first, in the order they were added.
    if (any) {
        // Inserts before the first ordinary transition: with A1, A2 any-state and N1 ordinary,
        // adding A3 gives A1, A2, A3, N1.
        auto it = std::find_if(
            l.transitions.begin(), l.transitions.end(),
            [](const AnimatorTransition& x) { return x.from != AnimatorTransition::kAnyState; });
        return *l.transitions.insert(it, std::move(t));
    }
    l.transitions.push_back(std::move(t));
    return l.transitions.back();
}

int AnimatorController::FindParameter(std::string_view parameter) const {
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == parameter) return int(i);
    return -1;
}

const AnimatorState* AnimatorController::State(int layer, int state) const {
    if (layer < 0 || layer >= int(layers.size())) return nullptr;
    const auto& l = layers[layer];
    if (state < 0 || state >= int(l.states.size())) return nullptr;
    return &l.states[state];
}

}  // namespace kemudi
