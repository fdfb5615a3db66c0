#pragma once
// Internal: the GL side of the render system. Only RenderSystem.cpp and the Gpu*.cpp
// files include this; GL headers stay out of every public header.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/RenderSystem.h"
#include "engine/render/UiDraw.h"

namespace kemudi {

class Mesh;
class Material;
class Texture;

class RenderSystem::Gpu {
public:
    Gpu();
    ~Gpu();
    bool Init(std::string& why);
    std::string RendererName() const;
    int MaxSamples() const { return maxSamples_; }

    // Sizes the screen targets for this frame's settings.
    void BeginFrame(int screenW, int screenH, const QualitySettings& q, RenderStats& stats);
    // Renders the sun's shadow map around the given camera; clears shadows when it
    // cannot (no sun, shadows off).
    void ShadowPass(const Camera* cam, const Light* sun, const std::vector<Renderer*>& renderers,
                    const StaticBatches& batches, const QualitySettings& q, RenderStats& stats);
    void DrawCamera(Camera& cam, const std::vector<Renderer*>& renderers,
                    const StaticBatches& batches, const Light* sun, const RenderSettings& settings,
                    const QualitySettings& q, bool invertCulling, std::int64_t frame,
                    RenderStats& stats);
    // Scene view (multisampled, scaled) into the screen target.
    void ResolveScene();
    void DrawUi(const UiDrawList& list, RenderStats& stats);
    // The screen target onto the window's back buffer.
    void BlitToWindow(int windowW, int windowH);
    void Finish();
    bool ReadScreen(Bitmap& out);
    bool ReadTexture(const RenderTexture& rt, Bitmap& out);
    // Frees GPU copies of assets that were not drawn for a while.
    void EndFrame();

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
    int maxSamples_ = 0;
};

}  // namespace kemudi
