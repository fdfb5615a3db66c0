/*
 * Plays a shared, read-only controller by keeping the changing part here: one Value per parameter
 * and one Layer per controller layer, both matched to the controller by index. Setters write
 * parameter values, and Advance moves each layer's clocks, then tests its transitions through
 * Ready and Holds and starts a fade through Take and StartFade. Play and CrossFade reach the same
 * layer state directly, without looking at conditions. After the layers have moved, Advance sums
 * root motion from the first layer and calls the IK callback. SetController has to come first;
 * without a controller there are no layers, and the calls fall back to defaults or do nothing.
 */
#include "engine/anim/AnimatorPlayer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace kemudi {

namespace {

bool Finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// GetCurrentStateName returns a reference, so the no-state case needs a string that outlives the
// call.
const std::string kNoName;

}  // namespace

void AnimatorPlayer::SetController(std::shared_ptr<const AnimatorController> controller) {
    controller_ = std::move(controller);
    values_.clear();
    // Warnings are remembered per controller; the new one may lack other names and gets to report
    // them again.
    warned_.clear();
    // values_ must stay parallel to controller_->parameters, since an index found in one is used
    // in the other unchecked.
    if (controller_)
        for (const auto& p : controller_->parameters)
            values_.push_back(Value{p.defaultFloat, p.defaultInt, p.defaultBool});
    Rebind();
}

void AnimatorPlayer::Rebind() {
    layers_.clear();
    ik_ = {};
    deltaPosition_ = Vec3(0);
    deltaYaw_ = 0.0f;
    if (!controller_) return;
    for (const auto& l : controller_->layers) {
        Layer layer;
        // A default outside the list is pulled to the nearest state. A layer without states keeps
        // current at -1, which Advance skips and GetStateWeights answers with an empty list.
        if (!l.states.empty())
            layer.current = std::clamp(l.defaultState, 0, int(l.states.size()) - 1);
        layer.weight = l.defaultWeight;
        layers_.push_back(layer);
    }
    // The base layer always plays at full weight.
    if (!layers_.empty()) layers_[0].weight = 1.0f;
}

// --- parameters ---------------------------------------------------------------------

void AnimatorPlayer::Warn(std::string_view name, std::string_view what) const {
    // The key joins problem and name, so one name can warn once for being unknown and once more
    // for having the wrong type. The zero byte keeps the two parts from running together.
    std::string key = std::string(what) + '\0' + std::string(name);
    if (!warned_.insert(key).second) return;
    Log::Warning("Animator: " + std::string(what) + " '" + std::string(name) + "'");
}

int AnimatorPlayer::Find(std::string_view name, AnimatorControllerParameterType type,
                         bool warn) const {
    const int i = controller_ ? controller_->FindParameter(name) : -1;
    if (i < 0) {
        if (warn) Warn(name, "no parameter");
        return -1;
    }
    const auto actual = controller_->parameters[i].type;
    // Bool and Trigger both live in Value::b, so the setters and getters of either accept the
    // other. Float and Int have separate fields and must match exactly.
    const bool boolLike = (type == AnimatorControllerParameterType::Bool ||
                           type == AnimatorControllerParameterType::Trigger) &&
                          (actual == AnimatorControllerParameterType::Bool ||
                           actual == AnimatorControllerParameterType::Trigger);
    if (actual != type && !boolLike) {
        if (warn) Warn(name, "parameter of another type");
        return -1;
    }
    return i;
}

void AnimatorPlayer::SetFloat(std::string_view name, float value) {
    const int i = Find(name, AnimatorControllerParameterType::Float, true);
    // A NaN or infinite value leaves the previous one in place, so conditions keep comparing
    // against a real number.
    if (i >= 0 && std::isfinite(value)) values_[i].f = value;
}

void AnimatorPlayer::SetBool(std::string_view name, bool value) {
    const int i = Find(name, AnimatorControllerParameterType::Bool, true);
    if (i >= 0) values_[i].b = value;
}

void AnimatorPlayer::SetInteger(std::string_view name, int value) {
    const int i = Find(name, AnimatorControllerParameterType::Int, true);
    if (i >= 0) values_[i].i = value;
}

void AnimatorPlayer::SetTrigger(std::string_view name) {
    const int i = Find(name, AnimatorControllerParameterType::Trigger, true);
    // Stays set across steps until Take consumes it or ResetTrigger clears it, so a trigger set
    // during a fade can still act once the fade is over.
    if (i >= 0) values_[i].b = true;
}

void AnimatorPlayer::ResetTrigger(std::string_view name) {
    const int i = Find(name, AnimatorControllerParameterType::Trigger, true);
    if (i >= 0) values_[i].b = false;
}

float AnimatorPlayer::GetFloat(std::string_view name) const {
    const int i = Find(name, AnimatorControllerParameterType::Float, true);
    return i >= 0 ? values_[i].f : 0.0f;
}

bool AnimatorPlayer::GetBool(std::string_view name) const {
    const int i = Find(name, AnimatorControllerParameterType::Bool, true);
    return i >= 0 && values_[i].b;
}

int AnimatorPlayer::GetInteger(std::string_view name) const {
    const int i = Find(name, AnimatorControllerParameterType::Int, true);
    return i >= 0 ? values_[i].i : 0;
}

bool AnimatorPlayer::HasParameter(std::string_view name) const {
    return controller_ && controller_->FindParameter(name) >= 0;
}

// --- states -----------------------------------------------------------------------

int AnimatorPlayer::ResolveLayer(std::string_view state, int layer, int& stateIndex) const {
    stateIndex = -1;
    if (controller_) {
        if (layer >= 0) {
            if (layer < int(layers_.size()))
                stateIndex = controller_->layers[layer].FindState(state);
        } else {
            // State names are unique only within a layer; any negative layer asks for the first
            // layer holding the name, and that index is what gets returned.
            for (std::size_t l = 0; l < layers_.size() && stateIndex < 0; ++l) {
                stateIndex = controller_->layers[l].FindState(state);
                if (stateIndex >= 0) layer = int(l);
            }
        }
    }
    if (stateIndex < 0) {
        Warn(state, "no state");
        return -1;
    }
    return layer;
}

bool AnimatorPlayer::Play(std::string_view state, int layer, float normalizedTime) {
    int s;
    const int l = ResolveLayer(state, layer, s);
    if (l < 0) return false;
    Layer& L = layers_[l];
    L.current = s;
    // Unlike CrossFade, this restarts the state even when it is already playing, and it drops a
    // running fade. A non-finite time counts as 0.
    L.time = std::isfinite(normalizedTime) ? std::max(normalizedTime, 0.0f) : 0.0f;
    L.next = -1;
    return true;
}

bool AnimatorPlayer::CrossFade(std::string_view state, float duration, int layer,
                               float normalizedTime) {
    int s;
    const int l = ResolveLayer(state, layer, s);
    if (l < 0) return false;
    const Layer& L = layers_[l];
    // Fading to what already plays (or is already being faded to) keeps it going.
    if ((L.next < 0 && L.current == s) || L.next == s) return true;
    StartFade(l, s, std::isfinite(duration) ? duration : 0.0f,
              std::isfinite(normalizedTime) ? std::max(normalizedTime, 0.0f) : 0.0f);
    return true;
}

void AnimatorPlayer::StartFade(int layerIndex, int state, float duration, float normalizedTime) {
    Layer& L = layers_[layerIndex];
    // Without a positive duration the switch is immediate. This also keeps a zero fadeDuration out
    // of the division in GetStateWeights.
    if (duration <= 0.0f) {
        L.current = state;
        L.time = normalizedTime;
        L.next = -1;
        return;
    }
    // Interrupting a fade: whichever of the two is heard more becomes the source.
    if (L.next >= 0 && L.fadeElapsed * 2.0f >= L.fadeDuration) {
        L.current = L.next;
        L.time = L.nextTime;
    }
    L.next = state;
    L.nextTime = normalizedTime;
    L.fadeElapsed = 0.0f;
    L.fadeDuration = duration;
}

int AnimatorPlayer::GetLayerIndex(std::string_view name) const {
    if (!controller_) return -1;
    for (std::size_t i = 0; i < controller_->layers.size(); ++i)
        if (controller_->layers[i].name == name) return int(i);
    return -1;
}

float AnimatorPlayer::GetLayerWeight(int layer) const {
    return layer >= 0 && layer < int(layers_.size()) ? layers_[layer].weight : 0.0f;
}

void AnimatorPlayer::SetLayerWeight(int layer, float weight) {
    // The weight is only stored and reported; neither the state weights nor the root motion
    // computed here are scaled by it.
    if (layer < 0 || layer >= int(layers_.size()) || !std::isfinite(weight)) return;
    layers_[layer].weight = std::clamp(weight, 0.0f, 1.0f);
}

AnimatorStateInfo AnimatorPlayer::GetCurrentAnimatorStateInfo(int layer) const {
    AnimatorStateInfo info;
    if (layer < 0 || layer >= int(layers_.size())) return info;
    const Layer& L = layers_[layer];
    if (const AnimatorState* s = controller_->State(layer, L.current)) {
        // L.time isn't wrapped, so it keeps growing past 1 for looping and non-looping states
        // alike.
        info = AnimatorStateInfo{s->name, s->tag, L.current, L.time, s->length, s->loop};
    }
    return info;
}

AnimatorStateInfo AnimatorPlayer::GetNextAnimatorStateInfo(int layer) const {
    AnimatorStateInfo info;
    if (layer < 0 || layer >= int(layers_.size())) return info;
    const Layer& L = layers_[layer];
    if (L.next < 0) return info;
    if (const AnimatorState* s = controller_->State(layer, L.next))
        info = AnimatorStateInfo{s->name, s->tag, L.next, L.nextTime, s->length, s->loop};
    return info;
}

const std::string& AnimatorPlayer::GetCurrentStateName(int layer) const {
    if (layer < 0 || layer >= int(layers_.size())) return kNoName;
    const AnimatorState* s = controller_->State(layer, layers_[layer].current);
    return s ? s->name : kNoName;
}

bool AnimatorPlayer::IsInTransition(int layer) const {
    return layer >= 0 && layer < int(layers_.size()) && layers_[layer].next >= 0;
}

std::vector<AnimatorStateWeight> AnimatorPlayer::GetStateWeights(int layer) const {
    std::vector<AnimatorStateWeight> out;
    if (layer < 0 || layer >= int(layers_.size())) return out;
    const Layer& L = layers_[layer];
    if (L.current < 0) return out;
    if (L.next < 0) {
        out.push_back({L.current, 1.0f});
        return out;
    }
    // At 0.05 s into a 0.2 s fade w is 0.25, giving 0.75 for the source and 0.25 for the
    // destination.
    const float w = std::clamp(L.fadeElapsed / L.fadeDuration, 0.0f, 1.0f);
    out.push_back({L.current, 1.0f - w});
    out.push_back({L.next, w});
    return out;
}

// --- stepping ---------------------------------------------------------------------

float AnimatorPlayer::StateRate(int layer, int state) const {
    const AnimatorState* s = controller_->State(layer, state);
    if (!s) return 0.0f;
    // A 4 s state at speed 2 yields 0.5 play-throughs per second. AddState keeps the length above
    // zero.
    return s->speed / s->length;
}

bool AnimatorPlayer::Holds(const AnimatorCondition& c) const {
    const int i = controller_->FindParameter(c.parameter);
    // A missing parameter fails the condition in every mode, IfNot included. So does a mode that
    // doesn't suit the type, such as Equals on a Float.
    if (i < 0) return false;
    const Value& v = values_[i];
    switch (controller_->parameters[i].type) {
        case AnimatorControllerParameterType::Bool:
        case AnimatorControllerParameterType::Trigger:
            if (c.mode == AnimatorConditionMode::If) return v.b;
            if (c.mode == AnimatorConditionMode::IfNot) return !v.b;
            return false;
        case AnimatorControllerParameterType::Float:
            if (c.mode == AnimatorConditionMode::Greater) return v.f > c.threshold;
            if (c.mode == AnimatorConditionMode::Less) return v.f < c.threshold;
            return false;
        case AnimatorControllerParameterType::Int:
            switch (c.mode) {
                // Ints are compared as floats, so a fractional threshold works: 3 is greater than
                // 2.5.
                case AnimatorConditionMode::Greater: return float(v.i) > c.threshold;
                case AnimatorConditionMode::Less: return float(v.i) < c.threshold;
                case AnimatorConditionMode::Equals: return float(v.i) == c.threshold;
                case AnimatorConditionMode::NotEqual: return float(v.i) != c.threshold;
                default: return false;
            }
    }
    return false;
}

bool AnimatorPlayer::Ready(const AnimatorTransition& t, int layerIndex, float previousTime) const {
    const Layer& L = layers_[layerIndex];
    // A transition with neither conditions nor an exit time would fire every frame.
    if (t.conditions.empty() && !t.hasExitTime) return false;
    if (t.hasExitTime) {
        const AnimatorState* s = controller_->State(layerIndex, L.current);
        if (s && s->loop && t.exitTime < 1.0f) {
            // Looping: fires each time a play-through passes the exit point.
            if (std::floor(L.time - t.exitTime) <= std::floor(previousTime - t.exitTime))
                return false;
        } else if (L.time < t.exitTime) {
            return false;
        }
    }
    for (const auto& c : t.conditions)
        if (!Holds(c)) return false;
    return true;
}

void AnimatorPlayer::Take(int layerIndex, const AnimatorTransition& t) {
    // Only triggers are cleared; bools keep their value. values_ is shared by all layers, so a
    // layer handled later in the same Advance no longer sees the trigger.
    for (const auto& c : t.conditions) {
        const int i = controller_->FindParameter(c.parameter);
        if (i >= 0 && controller_->parameters[i].type == AnimatorControllerParameterType::Trigger)
            values_[i].b = false;
    }
    StartFade(layerIndex, t.to, t.duration, t.offset);
}

void AnimatorPlayer::Advance(float dt, const std::function<void(int)>& ik) {
    // Cleared before the controller check, so an update without a controller doesn't report the
    // previous motion again.
    deltaPosition_ = Vec3(0);
    deltaYaw_ = 0.0f;
    if (!controller_) return;
    // Bad or negative input becomes a zero step rather than an early return: clocks stand still,
    // but transitions are still tested and the IK callback still runs. The speed factor also
    // scales fades, because they count the same step.
    const float step = (std::isfinite(dt) && dt > 0.0f ? dt : 0.0f) *
                       (std::isfinite(speed) ? std::max(speed, 0.0f) : 0.0f);
    for (int li = 0; li < int(layers_.size()); ++li) {
        Layer& L = layers_[li];
        if (L.current < 0) continue;
        float previous = L.time;
        L.time += StateRate(li, L.current) * step;
        if (L.next >= 0) {
            L.nextTime += StateRate(li, L.next) * step;
            L.fadeElapsed += step;
            if (L.fadeElapsed >= L.fadeDuration) {
                // nextTime has already received the full step, so the destination carries on
                // without losing time.
                L.current = L.next;
                L.time = L.nextTime;
                L.next = -1;
                // The old previous time belonged to the state just left. Making both times equal
                // means a looping exit point can't count as passed in this step.
                previous = L.time;
            }
        }
        // Transitions wait while a fade runs; only Play and CrossFade can interrupt one.
        if (L.next < 0) {
            for (const auto& t : controller_->layers[li].transitions) {
                if (t.to < 0) continue;
                if (t.from == AnimatorTransition::kAnyState) {
                    // Without this an any-state transition would restart its own target in each
                    // step in which its conditions hold.
                    if (t.to == L.current && !t.canTransitionToSelf) continue;
                } else if (t.from != L.current) {
                    continue;
                }
                if (Ready(t, li, previous)) {
                    Take(li, t);
                    // The first ready transition wins, so order in the list is priority, and a
                    // layer takes at most one per step.
                    break;
                }
            }
        }
    }
    if (!layers_.empty()) {
        // Uses the weights as they stand after transitions. With forward speeds 2 and 4 at weights
        // 0.75 and 0.25, a step of 0.1 moves 0.15 + 0.1 = 0.25.
        for (const auto& w : GetStateWeights(0)) {
            const AnimatorState* s = controller_->State(0, w.state);
            deltaPosition_ += s->rootVelocity * (w.weight * step);
            deltaYaw_ += s->rootYawSpeed * w.weight * step;
        }
    }
    // Runs in a second loop so that the callback finds every layer already advanced, not just
    // those before its own.
    if (ik)
        for (int li = 0; li < int(layers_.size()); ++li)
            if (controller_->layers[li].ikPass) ik(li);
}

// --- IK -------------------------------------------------------------------------

void AnimatorPlayer::SetIKPosition(AvatarIKGoal goal, const Vec3& position) {
    // One bad component rejects the whole vector and the goal keeps its last position. The mask
    // keeps the index inside the four-entry array.
    if (Finite(position)) ik_[int(goal) & 3].position = position;
}

void AnimatorPlayer::SetIKRotation(AvatarIKGoal goal, const Quat& rotation) {
    const float len = std::sqrt(rotation.w * rotation.w + rotation.x * rotation.x +
                                rotation.y * rotation.y + rotation.z * rotation.z);
    // A quaternion of almost no length can't be normalized to a rotation, so the old one stays.
    // Others are scaled to unit length: one of length 2 is halved.
    if (!std::isfinite(len) || len < 1e-6f) return;
    ik_[int(goal) & 3].rotation = rotation / len;
}

void AnimatorPlayer::SetIKPositionWeight(AvatarIKGoal goal, float weight) {
    if (std::isfinite(weight)) ik_[int(goal) & 3].positionWeight = std::clamp(weight, 0.0f, 1.0f);
}

void AnimatorPlayer::SetIKRotationWeight(AvatarIKGoal goal, float weight) {
    if (std::isfinite(weight)) ik_[int(goal) & 3].rotationWeight = std::clamp(weight, 0.0f, 1.0f);
}

Vec3 AnimatorPlayer::GetIKPosition(AvatarIKGoal goal) const { return ik_[int(goal) & 3].position; }
Quat AnimatorPlayer::GetIKRotation(AvatarIKGoal goal) const { return ik_[int(goal) & 3].rotation; }
float AnimatorPlayer::GetIKPositionWeight(AvatarIKGoal goal) const {
    return ik_[int(goal) & 3].positionWeight;
}
float AnimatorPlayer::GetIKRotationWeight(AvatarIKGoal goal) const {
    return ik_[int(goal) & 3].rotationWeight;
}

}  // namespace kemudi
