/*
 * Turns a level index into concrete graphics values and keeps the numeric ones within fixed
 * ranges. Applying a level copies its preset into separate fields, mostly through the same setters
 * callers use, so later changes to one value leave the preset itself untouched. The current and
 * default indices are clamped to the level list, which therefore must not become empty. The
 * setters of single values bump the version even when the value stays the same.
 */
#include "engine/render/QualitySettings.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace kemudi {

const char* ShadowResolutionName(ShadowResolution r) {
    switch (r) {
        case ShadowResolution::Low: return "Low";
        case ShadowResolution::Medium: return "Medium";
        case ShadowResolution::High: return "High";
        case ShadowResolution::VeryHigh: return "VeryHigh";
    }
    return "Medium";
}

QualitySettings::QualitySettings() {
    // name, AA, shadows, resolution, distance, scale, vsync, mip limit, soft shadows, pixel
    // lighting, texture camera interval
    levels_ = {
        {"Very Low", 0, false, ShadowResolution::Low, 20.0f, 0.75f, 0, 1, false, false, 2},
        {"Low", 0, true, ShadowResolution::Low, 30.0f, 1.0f, 0, 0, false, false, 2},
        {"Medium", 0, true, ShadowResolution::Medium, 45.0f, 1.0f, 1, 0, true, true, 1},
        {"High", 2, true, ShadowResolution::Medium, 60.0f, 1.0f, 1, 0, true, true, 1},
        {"Very High", 4, true, ShadowResolution::High, 80.0f, 1.0f, 1, 0, true, true, 1},
        {"Ultra", 4, true, ShadowResolution::VeryHigh, 120.0f, 1.0f, 1, 0, true, true, 1},
    };
    // Goes through ApplyLevel rather than SetLevel, so levelSet_ stays false and SetDefaultLevel
    // can still replace this level once the renderer is known.
    ApplyLevel(kGpuDefaultLevel);
}

// Searches a lower-cased copy for each name anywhere in the string, so "llvmpipe (LLVM 15...)"
// matches; an empty or unknown string counts as a GPU.
bool QualitySettings::IsSoftwareRenderer(std::string_view glRenderer) {
    std::string s(glRenderer);
    // tolower is undefined for negative values other than EOF, hence the cast for bytes above 127.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "software", "swiftshader"})
        if (s.find(name) != std::string::npos) return true;
    return false;
}

void QualitySettings::SetDefaultLevel(int level) {
    defaultLevel_ = std::clamp(level, 0, int(levels_.size()) - 1);
    if (!levelSet_) ApplyLevel(defaultLevel_);
}

std::vector<std::string> QualitySettings::Names() const {
    std::vector<std::string> out;
    for (auto& l : levels_) out.push_back(l.name);
    return out;
}

// The reference points into levels_, so it must not be kept across a SetLevels call.
const QualityLevel& QualitySettings::LevelPreset(int index) const {
    return levels_[std::clamp(index, 0, int(levels_.size()) - 1)];
}

// An empty list is ignored, as clamping an index needs at least one entry. With level 3 in use, a
// new list of two levels gives level 1. Applying the preset overwrites values that were changed
// one by one.
void QualitySettings::SetLevels(std::vector<QualityLevel> levels) {
    if (levels.empty()) return;
    levels_ = std::move(levels);
    defaultLevel_ = std::min(defaultLevel_, int(levels_.size()) - 1);
    ApplyLevel(std::min(level_, int(levels_.size()) - 1));
}

const std::string& QualitySettings::LevelName() const { return LevelPreset(level_).name; }

void QualitySettings::SetLevel(int level) {
    levelSet_ = true;
    ApplyLevel(level);
}

// Target frame rate and batching are not part of a level and keep their values. One call bumps the
// version several times, so compare versions for inequality only.
void QualitySettings::ApplyLevel(int level) {
    level_ = std::clamp(level, 0, int(levels_.size()) - 1);
    const auto& l = levels_[level_];
    SetAntiAliasing(l.antiAliasing);
    shadows_ = l.shadows;
    shadowResolution_ = l.shadowResolution;
    SetShadowDistance(l.shadowDistance);
    SetRenderScale(l.renderScale);
    SetVSyncCount(l.vSyncCount);
    SetGlobalTextureMipmapLimit(l.globalTextureMipmapLimit);
    softShadows_ = l.softShadows;
    pixelLighting_ = l.pixelLighting;
    textureCameraInterval_ = std::clamp(l.textureCameraInterval, 1, 4);
    Changed();
}

// Rounds to a supported count: 1 and below give 0, 2 stays 2, 3 to 5 give 4, and 6 or more give 8.
void QualitySettings::SetAntiAliasing(int samples) {
    int s = 0;
    if (samples >= 6)
        s = 8;
    else if (samples >= 3)
        s = 4;
    else if (samples >= 2)
        s = 2;
    antiAliasing_ = s;
    Changed();
}

void QualitySettings::SetShadows(bool on) {
    shadows_ = on;
    Changed();
}

void QualitySettings::SetShadowResolution(ShadowResolution r) {
    shadowResolution_ = r;
    Changed();
}

int QualitySettings::ShadowMapSize(ShadowResolution r) {
    switch (r) {
        case ShadowResolution::Low: return 512;
        case ShadowResolution::Medium: return 1024;
        case ShadowResolution::High: return 2048;
        case ShadowResolution::VeryHigh: return 4096;
    }
    return 1024;
}
int QualitySettings::ShadowMapSize() const { return ShadowMapSize(shadowResolution_); }

void QualitySettings::SetShadowDistance(float metres) {
    // A NaN would pass straight through clamp because its comparisons are false, so non-finite
    // input keeps the old distance.
    if (std::isfinite(metres)) shadowDistance_ = std::clamp(metres, 1.0f, 10000.0f);
    Changed();
}

void QualitySettings::SetRenderScale(float scale) {
    if (std::isfinite(scale)) renderScale_ = std::clamp(scale, 0.25f, 2.0f);
    Changed();
}

void QualitySettings::SetVSyncCount(int count) {
    vSyncCount_ = std::clamp(count, 0, 4);
    Changed();
}

void QualitySettings::SetTargetFrameRate(int fps) {
    // Zero and negative rates all become -1, the unlimited value; 5000 becomes 1000.
    targetFrameRate_ = fps <= 0 ? -1 : std::min(fps, 1000);
    Changed();
}

void QualitySettings::SetGlobalTextureMipmapLimit(int limit) {
    mipmapLimit_ = std::clamp(limit, 0, 3);
    Changed();
}

void QualitySettings::SetSoftShadows(bool on) {
    softShadows_ = on;
    Changed();
}

void QualitySettings::SetPixelLighting(bool on) {
    pixelLighting_ = on;
    Changed();
}

void QualitySettings::SetTextureCameraInterval(int frames) {
    textureCameraInterval_ = std::clamp(frames, 1, 4);
    Changed();
}

void QualitySettings::SetBatching(bool on) {
    batching_ = on;
    Changed();
}

}  // namespace kemudi
