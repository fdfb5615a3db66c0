/*
 * Turns a tree of decibel settings into one linear gain per group. Adding a group or setting a
 * parameter changes groups_ and then runs Recompute, which publishes the results in gain_.
 * GroupGain reads only those atomics and never touches groups_, which may reallocate as it grows.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

namespace kemudi {

AudioMixer::AudioMixer() {
    for (auto& g : gain_) g.store(1.0f, std::memory_order_relaxed);
    // Master has to be added first: MasterGroup and the fallback in GroupGain both rely on index
    // 0.
    const int master = AddGroup("Master", -1, "mainVolume");
    AddGroup("Music", master, "musicVolume");
    AddGroup("FX", master, "fxVolume");
}

int AudioMixer::AddGroup(std::string name, int parent, std::string parameter) {
    if (int(groups_.size()) >= kMaxGroups || name.empty() || FindGroup(name) >= 0) return -1;
    // The parent must already exist, which keeps every parent at a lower index than its children,
    // as Recompute needs. Any negative parent is stored as -1, a root.
    if (parent >= int(groups_.size())) return -1;
    if (!parameter.empty() && FindParameter(parameter) >= 0) return -1;
    groups_.push_back(Group{std::move(name), std::move(parameter), std::max(parent, -1), 0.0f});
    Recompute();
    return int(groups_.size()) - 1;
}

int AudioMixer::FindGroup(std::string_view name) const {
    for (std::size_t i = 0; i < groups_.size(); ++i)
        if (groups_[i].name == name) return int(i);
    return -1;
}

const std::string& AudioMixer::GroupName(int group) const {
    static const std::string kNone;
    return group >= 0 && group < int(groups_.size()) ? groups_[group].name : kNone;
}

int AudioMixer::GroupParent(int group) const {
    return group >= 0 && group < int(groups_.size()) ? groups_[group].parent : -1;
}

int AudioMixer::FindParameter(std::string_view parameter) const {
    for (std::size_t i = 0; i < groups_.size(); ++i)
        if (!groups_[i].parameter.empty() && groups_[i].parameter == parameter) return int(i);
    return -1;
}

bool AudioMixer::SetFloat(std::string_view parameter, float decibels) {
    const int g = FindParameter(parameter);
    // NaN would pass through the clamp and spread to the gains of all groups below.
    if (g < 0 || !std::isfinite(decibels)) return false;
    groups_[g].decibels = std::clamp(decibels, kSilenceDb, kMaxDb);
    Recompute();
    return true;
}

bool AudioMixer::GetFloat(std::string_view parameter, float& decibels) const {
    const int g = FindParameter(parameter);
    if (g < 0) return false;
    decibels = groups_[g].decibels;
    return true;
}

bool AudioMixer::ClearFloat(std::string_view parameter) { return SetFloat(parameter, 0.0f); }

float AudioMixer::GroupGain(int group) const {
    if (group < 0 || group >= kMaxGroups) group = 0;
    return gain_[group].load(std::memory_order_relaxed);
}

void AudioMixer::Recompute() {
    // Parents always precede their children, so one pass suffices.
    for (std::size_t i = 0; i < groups_.size(); ++i) {
        float g = DecibelsToLinear(groups_[i].decibels);
        // The parent's gain already includes its own ancestors. With Master at -6 dB (about 0.5)
        // and Music at -20 dB (0.1), Music gets about 0.05. Each store is separate, so a
        // concurrent reader can briefly see a new parent gain beside an old child gain.
        if (groups_[i].parent >= 0) g *= gain_[groups_[i].parent].load(std::memory_order_relaxed);
        gain_[i].store(g, std::memory_order_relaxed);
    }
}

float AudioMixer::DecibelsToLinear(float decibels) {
    // Written as a negated comparison so NaN also gives silence; -80 dB yields exactly 0, not
    // 0.0001.
    if (!(decibels > kSilenceDb)) return 0.0f;
    return std::pow(10.0f, std::min(decibels, kMaxDb) / 20.0f);
}

float AudioMixer::LinearToDecibels(float linear) {
    // Zero, negative and NaN input stop here, before the logarithm; 0.5 gives about -6 dB.
    if (!(linear > 0.0f)) return kSilenceDb;
    return std::clamp(20.0f * std::log10(linear), kSilenceDb, kMaxDb);
}

}  // namespace kemudi
