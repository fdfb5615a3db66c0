#pragma once
// Mixer groups in a tree under "Master", each with a volume in decibels that can be
// exposed under a parameter name. The default tree is the game's:
//   Master ("mainVolume") -> Music ("musicVolume"), FX ("fxVolume").
// Game-thread API; the mixer thread only reads the per-group linear gains, which are
// kept in atomics, so a volume change never waits for the audio callback.
#include <array>
#include <atomic>
#include <string>
#include <string_view>
#include <vector>

namespace kemudi {

class AudioMixer {
public:
    static constexpr int kMaxGroups = 32;
    static constexpr float kSilenceDb = -80.0f;  // at or below this a group is silent
    static constexpr float kMaxDb = 20.0f;

    // Builds the default tree.
    AudioMixer();

    // Adds a group under parent (-1 for a root); an empty parameter keeps it unexposed.
    // Returns its index, or -1 when the name is taken or the mixer is full.
    int AddGroup(std::string name, int parent, std::string parameter = {});
    int FindGroup(std::string_view name) const;  // -1 when there is none
    int MasterGroup() const { return 0; }
    int GroupCount() const { return int(groups_.size()); }
    const std::string& GroupName(int group) const;
    int GroupParent(int group) const;

    // Exposed parameters in decibels. SetFloat clamps to -80..20 dB and refuses unknown
    // names and non-finite values (returns false, nothing changes).
    bool SetFloat(std::string_view parameter, float decibels);
    bool GetFloat(std::string_view parameter, float& decibels) const;
    // Back to the group's own level (0 dB).
    bool ClearFloat(std::string_view parameter);

    // Product of the linear gains from the group up to the root; 0 when any is silent.
    // Safe to call from the mixer thread. An unknown group reads as Master.
    float GroupGain(int group) const;

    static float DecibelsToLinear(float decibels);
    static float LinearToDecibels(float linear);  // 0 gives -80

private:
    struct Group {
        std::string name;
        std::string parameter;
        int parent = -1;
        float decibels = 0.0f;
    };
    int FindParameter(std::string_view parameter) const;
    void Recompute();

    std::vector<Group> groups_;
    std::array<std::atomic<float>, kMaxGroups> gain_{};
};

}  // namespace kemudi
