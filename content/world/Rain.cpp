#include "content/world/Rain.h"

#include <cmath>

#include "content/kit/Kit.h"
#include "content/kit/MeshBuilder.h"
#include "engine/core/Scene.h"
#include "engine/math/Scatter.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace kemudi::content {

namespace {

std::shared_ptr<Texture> StreakTexture() {
    static const auto tex = [] {
        constexpr int w = 64, h = 128;
        auto t = std::make_shared<Texture>(w, h, Color{0.8f, 0.85f, 0.9f, 0});
        // A few thin streaks at random places and lengths.
        for (int i = 0; i < 40; ++i) {
            const int x = int(ScatterBits(i * 3 + 1) % w), y0 = int(ScatterBits(i * 3 + 2) % h);
            const int len = 10 + int(ScatterBits(i * 3 + 3) % 14);
            for (int k = 0; k < len; ++k) {
                const float a = 0.85f * std::sin(3.14159f * float(k) / float(len));
                t->SetPixel(x, (y0 + k) % h, {0.88f, 0.9f, 0.96f, a});
            }
        }
        t->name = "Rain Streaks";
        return t;
    }();
    return tex;
}

}  // namespace

RainObjects BuildRain(Scene& scene) {
    RainObjects out;
    auto& rain = scene.CreateObject("Rain");
    MeshBuilder mb;
    const float radii[] = {3.5f, 7.0f, 13.0f};
    const float y0 = -5.0f, y1 = 11.0f;
    for (int ring = 0; ring < 3; ++ring) {
        const int sides = 10;
        const float r = radii[ring];
        for (int i = 0; i < sides; ++i) {
            const float a0 = 6.2831853f * float(i) / sides, a1 = 6.2831853f * float(i + 1) / sides;
            const Vec3 p0{std::sin(a0) * r, 0, std::cos(a0) * r},
                p1{std::sin(a1) * r, 0, std::cos(a1) * r};
            const float u = glm::length(p1 - p0) / 3.0f + float(ring) * 0.37f;
            // Facing the centre, where the camera is.
            mb.Quad(p1 + Vec3(0, y0, 0), p1 + Vec3(0, y1, 0), p0 + Vec3(0, y1, 0),
                    p0 + Vec3(0, y0, 0), {float(ring) * 0.37f, 0}, {u, (y1 - y0) / 5.0f});
        }
    }
    auto mat = std::make_shared<Material>("Unlit/Transparent");
    mat->name = "Rain";
    mat->mainTexture = StreakTexture();
    AddMesh(rain, mb.Build("Rain"), mat).shadowCastingMode = ShadowCastingMode::Off;
    rain.SetActive(false);
    out.drops = &rain;
    out.material = mat;
    return out;
}

}  // namespace kemudi::content
