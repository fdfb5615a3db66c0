#pragma once
// The 2D layer drawn above every camera: the UI fills a UiDrawList each frame and the
// renderer draws it in order after the 3D view.
//
// How the UI uses it:
//   auto& ui = Runtime::Current().Get<UiCompositor>();
//   int id = ui.AddSource([](UiDrawList& list, const UiScreen& screen) { ... }, order);
//   ui.RemoveSource(id);
// Sources are called in ascending order (ties: insertion order) during the render
// phase, after all cameras, so the list reflects this frame's Update and LateUpdate.
// UiScreen holds the current size of the screen in pixels; the window keeps it up to
// date, so the UI may read `ui.Screen()` at any time (layout, hit tests). Without GL (the
// null renderer of logic runs) sources are not called, so keep layout and input handling
// out of them.
//
// Coordinates are pixels with the origin at the bottom-left, +y up. Colours are
// straight (not premultiplied) alpha; blending is source-over. UVs: (0,0) is the first
// pixel row of the image's pixel array, which the renderer treats as the *bottom* row,
// so a glyph atlas filled top-down wants v flipped (or fill it bottom-up).
//
// Images are CPU RGBA8 buffers shared by the UI and the renderer. The renderer uploads
// an image the first time it sees it and again whenever its version changes, so after
// writing into `pixels` call MarkChanged(). A null image draws untextured (white).
// A draw may instead name a renderer Texture (a RenderTexture that a minimap camera
// draws into): AddTextureQuad.
// Header only: the UI need not link the renderer.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/math/Math.h"

namespace kemudi {

class Texture;

struct UiImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 4, RGBA8, row 0 at the bottom
    bool filterLinear = true;          // false for pixel-exact sprites
    std::uint64_t Version() const { return version_; }
    void MarkChanged() { ++version_; }

    static std::shared_ptr<UiImage> Create(int w, int h) {
        auto img = std::make_shared<UiImage>();
        img->width = w;
        img->height = h;
        img->pixels.assign(std::size_t(std::max(w, 0)) * std::max(h, 0) * 4, 0);
        return img;
    }
    // A picture of a known size painted (into cleared pixels) when the renderer first
    // uploads it, or when Ready() is called: a run that never draws it never paints it.
    // Until then `pixels` is empty.
    static std::shared_ptr<UiImage> Deferred(int w, int h, std::function<void(UiImage&)> paint) {
        auto img = std::make_shared<UiImage>();
        img->width = w;
        img->height = h;
        img->paint_ = std::move(paint);
        return img;
    }
    UiImage& Ready() {
        if (paint_) {
            const auto paint = std::move(paint_);
            paint_ = nullptr;
            pixels.assign(std::size_t(std::max(width, 0)) * std::max(height, 0) * 4, 0);
            paint(*this);
        }
        return *this;
    }

private:
    std::uint64_t version_ = 1;
    std::function<void(UiImage&)> paint_;
};
using UiImageHandle = std::shared_ptr<UiImage>;

struct UiRect {
    float x = 0, y = 0, width = 0, height = 0;  // bottom-left corner and size
};

struct UiVertex {
    Vec2 position{0.0f};  // pixels
    Vec2 uv{0.0f};
    Color color{};
};

// One draw: a run of triangles sharing an image and a clip rect.
struct UiDrawCmd {
    UiImageHandle image;               // null: white
    std::shared_ptr<Texture> texture;  // a renderer texture; used instead of image when set
    bool clip = false;
    UiRect clipRect;  // pixels; only when clip is set
    std::uint32_t firstIndex = 0;
    std::uint32_t indexCount = 0;
};

struct UiDrawList {
    std::vector<UiVertex> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<UiDrawCmd> commands;

    void Clear() {
        vertices.clear();
        indices.clear();
        commands.clear();
    }
    bool Empty() const { return commands.empty(); }

    // A textured, coloured quad; uv0 at the rect's bottom-left, uv1 at its top-right.
    void AddQuad(const UiRect& r, const Color& color, const UiImageHandle& image = nullptr,
                 Vec2 uv0 = {0, 0}, Vec2 uv1 = {1, 1}, const UiRect* clip = nullptr) {
        const UiVertex v[4] = {
            {{r.x, r.y}, {uv0.x, uv0.y}, color},
            {{r.x + r.width, r.y}, {uv1.x, uv0.y}, color},
            {{r.x + r.width, r.y + r.height}, {uv1.x, uv1.y}, color},
            {{r.x, r.y + r.height}, {uv0.x, uv1.y}, color},
        };
        const std::uint32_t idx[6] = {0, 1, 2, 0, 2, 3};
        AddTriangles(v, 4, idx, 6, image, clip);
    }

    // A quad showing a renderer texture (a render target, a livery preview).
    void AddTextureQuad(const UiRect& r, const Color& color, const std::shared_ptr<Texture>& tex,
                        Vec2 uv0 = {0, 0}, Vec2 uv1 = {1, 1}, const UiRect* clip = nullptr) {
        const UiVertex v[4] = {
            {{r.x, r.y}, {uv0.x, uv0.y}, color},
            {{r.x + r.width, r.y}, {uv1.x, uv0.y}, color},
            {{r.x + r.width, r.y + r.height}, {uv1.x, uv1.y}, color},
            {{r.x, r.y + r.height}, {uv0.x, uv1.y}, color},
        };
        const std::uint32_t idx[6] = {0, 1, 2, 0, 2, 3};
        AddTriangles(v, 4, idx, 6, nullptr, clip, tex);
    }

    // Arbitrary triangles (radial fills, rounded shapes); indices are local to `verts`.
    void AddTriangles(const UiVertex* verts, std::size_t vertexCount, const std::uint32_t* idx,
                      std::size_t indexCount, const UiImageHandle& image = nullptr,
                      const UiRect* clip = nullptr,
                      const std::shared_ptr<Texture>& texture = nullptr) {
        if (vertexCount == 0 || indexCount == 0) return;
        const auto base = std::uint32_t(vertices.size());
        vertices.insert(vertices.end(), verts, verts + vertexCount);
        UiDrawCmd* cmd = commands.empty() ? nullptr : &commands.back();
        const bool sameClip =
            cmd && cmd->clip == (clip != nullptr) &&
            (!clip || (cmd->clipRect.x == clip->x && cmd->clipRect.y == clip->y &&
                       cmd->clipRect.width == clip->width && cmd->clipRect.height == clip->height));
        if (!cmd || cmd->image != image || cmd->texture != texture || !sameClip) {
            UiDrawCmd c;
            c.image = image;
            c.texture = texture;
            c.clip = clip != nullptr;
            if (clip) c.clipRect = *clip;
            c.firstIndex = std::uint32_t(indices.size());
            commands.push_back(std::move(c));
            cmd = &commands.back();
        }
        for (std::size_t i = 0; i < indexCount; ++i)
            indices.push_back(base +
                              std::min<std::uint32_t>(idx[i], std::uint32_t(vertexCount - 1)));
        cmd->indexCount += std::uint32_t(indexCount);
    }
};

struct UiScreen {
    int width = 1280, height = 720;  // pixels
    float dpi = 96.0f;
};

// Collects the 2D layer from its sources for the renderer.
class UiCompositor : public Service {
public:
    using Source = std::function<void(UiDrawList&, const UiScreen&)>;

    int AddSource(Source source, int order = 0) {
        const int id = nextId_++;
        sources_.push_back({id, order, std::move(source)});
        std::stable_sort(sources_.begin(), sources_.end(),
                         [](const Entry& a, const Entry& b) { return a.order < b.order; });
        return id;
    }
    void RemoveSource(int id) {
        sources_.erase(std::remove_if(sources_.begin(), sources_.end(),
                                      [id](const Entry& e) { return e.id == id; }),
                       sources_.end());
    }
    bool HasSources() const { return !sources_.empty(); }

    const UiScreen& Screen() const { return screen_; }
    void SetScreen(const UiScreen& s) { screen_ = s; }

    // Called by the renderer after the cameras; the list is cleared first.
    void Build(UiDrawList& out) {
        out.Clear();
        const auto copy = sources_;  // a source may add or remove sources
        for (const auto& e : copy)
            if (e.fn) e.fn(out, screen_);
    }

private:
    struct Entry {
        int id;
        int order;
        Source fn;
    };
    std::vector<Entry> sources_;
    UiScreen screen_;
    int nextId_ = 1;
};

}  // namespace kemudi
