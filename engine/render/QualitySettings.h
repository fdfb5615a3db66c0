#pragma once
// Graphics quality: a list of named levels, each a preset of the values below, and the
// values themselves, which the settings panel may change one by one after picking a
// level. The renderer reads them every frame; a change takes effect on the next frame.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kemudi {

enum class ShadowResolution { Low, Medium, High, VeryHigh };
// "Low", "Medium", "High", "VeryHigh".
const char* ShadowResolutionName(ShadowResolution r);

struct QualityLevel {
    std::string name;
    int antiAliasing = 0;  // MSAA samples: 0, 2, 4, 8
    bool shadows = true;
    ShadowResolution shadowResolution = ShadowResolution::Medium;
    float shadowDistance = 60.0f;  // metres from the camera that shadows reach
    float renderScale = 1.0f;
    int vSyncCount = 1;
    int globalTextureMipmapLimit = 0;  // 0 full size, 1 half, ...
    bool softShadows = true;           // four filtered taps a pixel instead of one
    bool pixelLighting = true;         // the sun's light worked out per pixel, not per corner
    int textureCameraInterval = 1;     // the minimap's and mirror's cameras: every nth frame
};

class QualitySettings {
public:
    QualitySettings();

    // The level a real GPU starts at, and the one a software renderer (every pixel shaded
    // on the CPU) starts at: no MSAA, a small shadow map with one filtered tap.
    static constexpr int kGpuDefaultLevel = 3, kSoftwareDefaultLevel = 1;
    // True for a GL_RENDERER string of a renderer that draws on the CPU ("llvmpipe ...").
    static bool IsSoftwareRenderer(std::string_view glRenderer);

    // Level names in order (at least four).
    std::vector<std::string> Names() const;
    int LevelCount() const { return int(levels_.size()); }
    const QualityLevel& LevelPreset(int index) const;
    void SetLevels(std::vector<QualityLevel> levels);

    int Level() const { return level_; }
    const std::string& LevelName() const;
    // Takes the level's preset values; a level outside the list is clamped into it.
    void SetLevel(int level);
    // The level to start at on this renderer (kGpuDefaultLevel until a renderer says
    // otherwise). Setting it also takes it while no level has been set by SetLevel.
    int DefaultLevel() const { return defaultLevel_; }
    void SetDefaultLevel(int level);

    int AntiAliasing() const { return antiAliasing_; }
    // 0, 2, 4 or 8; anything else is taken as the nearest of those (1 means off).
    void SetAntiAliasing(int samples);
    bool Shadows() const { return shadows_; }
    void SetShadows(bool on);
    ShadowResolution GetShadowResolution() const { return shadowResolution_; }
    void SetShadowResolution(ShadowResolution r);
    // 512, 1024, 2048, 4096 for low .. very high.
    int ShadowMapSize() const;
    static int ShadowMapSize(ShadowResolution r);
    float ShadowDistance() const { return shadowDistance_; }
    void SetShadowDistance(float metres);
    // Fraction of the window's size the 3D view is drawn at (0.25 .. 2).
    float RenderScale() const { return renderScale_; }
    void SetRenderScale(float scale);
    // 0: no vertical sync, 1: every display refresh.
    int VSyncCount() const { return vSyncCount_; }
    void SetVSyncCount(int count);
    // Frames per second the window paces itself to; -1: as fast as it can.
    int TargetFrameRate() const { return targetFrameRate_; }
    void SetTargetFrameRate(int fps);
    int GlobalTextureMipmapLimit() const { return mipmapLimit_; }
    void SetGlobalTextureMipmapLimit(int limit);
    bool SoftShadows() const { return softShadows_; }
    void SetSoftShadows(bool on);
    bool PixelLighting() const { return pixelLighting_; }
    void SetPixelLighting(bool on);
    // 1: cameras that draw into textures draw every frame; n: every nth (1 .. 4), their
    // textures keep the last picture in between.
    int TextureCameraInterval() const { return textureCameraInterval_; }
    void SetTextureCameraInterval(int frames);
    // Draw renderers of the same mesh and material together.
    bool Batching() const { return batching_; }
    void SetBatching(bool on);

    // Bumped by every change, so the renderer re-reads only when needed.
    std::uint64_t Version() const { return version_; }

private:
    void Changed() { ++version_; }
    void ApplyLevel(int level);
    std::vector<QualityLevel> levels_;
    int level_ = 0;
    int defaultLevel_ = kGpuDefaultLevel;
    bool levelSet_ = false;
    bool softShadows_ = true;
    bool pixelLighting_ = true;
    int textureCameraInterval_ = 1;
    int antiAliasing_ = 0;
    bool shadows_ = true;
    ShadowResolution shadowResolution_ = ShadowResolution::Medium;
    float shadowDistance_ = 60.0f;
    float renderScale_ = 1.0f;
    int vSyncCount_ = 1;
    int targetFrameRate_ = -1;
    int mipmapLimit_ = 0;
    bool batching_ = true;
    std::uint64_t version_ = 1;
};

}  // namespace kemudi
