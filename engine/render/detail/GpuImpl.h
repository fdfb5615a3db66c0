#pragma once
// Internal to the renderer's GL side: the GPU copies of meshes, textures and render
// targets, the shader programs and the draw list that the passes share. Included only by
// the engine/render/Gpu*.cpp files: resource caches (GpuResources), shadow pass
// (GpuShadowPass), scene pass (GpuScenePass), UI pass (GpuUiPass) and the frame around
// them (GpuRenderer).
#include <epoxy/gl.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/math/Bounds.h"
#include "engine/render/GpuRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleRenderer.h"
#include "engine/render/Texture.h"

namespace kemudi {

class Renderer;

namespace gpu {

constexpr int kEvictAfterFrames = 300;

struct Program {
    GLuint id = 0;
    std::unordered_map<std::string, GLint> locations;
    GLint Loc(const char* name) {
        auto it = locations.find(name);
        if (it != locations.end()) return it->second;
        const GLint l = glGetUniformLocation(id, name);
        locations.emplace(name, l);
        return l;
    }
};

// Compiles and links a program from two shader bodies (after `defines`, #define lines);
// false (and why) when GL refuses.
bool Link(Program& prog, const char* vs, const char* fs, bool gles, std::string& why,
          const std::string& defines = {});

// The features a mesh shader variant is compiled with.
enum MeshVariant : unsigned {
    kMeshLit = 1,
    kMeshShadows = 2,  // lit and receiving the sun's shadow map
    kMeshCutoff = 4,   // alpha test (discard)
    kMeshMud = 8,
    kMeshMudTex = 16,
    kMeshEmission = 32,
    kMeshFog = 64,
    kMeshSoftShadows = 128,
    kMeshVertexLight = 256,  // lit per corner instead of per pixel
    kMeshAll = 511,
};

// A mesh variant, and the camera whose view values it last received.
struct MeshProgram {
    Program prog;
    std::uint64_t viewSerial = 0;
};

struct MeshVertex {
    float position[3];
    float normal[3];
    float uv[2];
    std::uint8_t color[4];
};
static_assert(sizeof(MeshVertex) == 36);

struct SpriteVertex {
    float position[3];
    float uv[2];
    std::uint8_t color[4];
};
static_assert(sizeof(SpriteVertex) == 24);

inline std::uint8_t Unorm(float v) {
    if (!(v > 0.0f)) return 0;
    if (v >= 1.0f) return 255;
    return std::uint8_t(std::lround(v * 255.0f));
}
// A colour as four bytes, the way the vertex formats carry it.
inline void PackColor(const Color& c, std::uint8_t (&out)[4]) {
    out[0] = Unorm(c.r);
    out[1] = Unorm(c.g);
    out[2] = Unorm(c.b);
    out[3] = Unorm(c.a);
}

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ebo = 0;
    std::uint64_t version = 0;
    std::int64_t lastUsed = 0;
    bool valid = false;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> subMeshes;  // first index, count
};

struct GpuTexture {
    GLuint tex = 0;
    std::uint64_t version = 0;
    std::int64_t lastUsed = 0;
    FilterMode filter = FilterMode::Bilinear;
    WrapMode wrap = WrapMode::Repeat;
    int mipLimit = 0;
    bool mipmaps = false;
};

struct GpuTarget {  // a RenderTexture's framebuffer
    GLuint fbo = 0, color = 0, depth = 0;
    int w = 0, h = 0;
    std::uint64_t version = 0;
    std::int64_t lastUsed = 0;
};

struct UiTex {
    std::weak_ptr<UiImage> image;
    GLuint tex = 0;
    std::uint64_t version = 0;
    std::int64_t lastUsed = 0;
    bool linear = true;
};

struct Framebuffer {
    GLuint fbo = 0, color = 0, depth = 0;
    int w = 0, h = 0, samples = 0;
    void Release() {
        if (fbo) glDeleteFramebuffers(1, &fbo);
        if (color) glDeleteRenderbuffers(1, &color);
        if (depth) glDeleteRenderbuffers(1, &depth);
        *this = {};
    }
    bool Ensure(int width, int height, int s, bool withDepth) {
        if (fbo && w == width && h == height && samples == s && (depth != 0) == withDepth)
            return true;
        Release();
        w = width;
        h = height;
        samples = s;
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        auto attach = [&](GLuint& buffer, GLenum format, GLenum attachment) {
            glGenRenderbuffers(1, &buffer);
            glBindRenderbuffer(GL_RENDERBUFFER, buffer);
            if (s > 0)
                glRenderbufferStorageMultisample(GL_RENDERBUFFER, s, format, w, h);
            else
                glRenderbufferStorage(GL_RENDERBUFFER, format, w, h);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, buffer);
        };
        attach(color, GL_RGBA8, GL_COLOR_ATTACHMENT0);
        if (withDepth) attach(depth, GL_DEPTH_COMPONENT24, GL_DEPTH_ATTACHMENT);
        return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
};

struct Frustum {
    Vec4 planes[6];
    explicit Frustum(const Mat4& m) {
        const Vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]);
        const Vec4 r1(m[0][1], m[1][1], m[2][1], m[3][1]);
        const Vec4 r2(m[0][2], m[1][2], m[2][2], m[3][2]);
        const Vec4 r3(m[0][3], m[1][3], m[2][3], m[3][3]);
        planes[0] = r3 + r0;
        planes[1] = r3 - r0;
        planes[2] = r3 + r1;
        planes[3] = r3 - r1;
        planes[4] = r3 + r2;
        planes[5] = r3 - r2;
    }
    bool Intersects(const Bounds& b) const {
        for (const auto& p : planes) {
            const Vec3 n(p);
            const float r = std::abs(n.x) * b.extents.x + std::abs(n.y) * b.extents.y +
                            std::abs(n.z) * b.extents.z;
            if (glm::dot(n, b.center) + p.w + r < 0.0f) return false;
        }
        return true;
    }
};

struct DrawItem {
    const Mesh* mesh;
    int subMesh;
    Material* material;
    Renderer* renderer;
    Mat4 model;
    float distance;
    bool receiveShadows;
    bool mirrored;  // a negative scale: the winding of its faces is turned round
};

}  // namespace gpu

struct RenderSystem::Gpu::Impl {
    bool gles = false;
    gpu::Program shadow, sprite;
    std::unordered_map<unsigned, gpu::MeshProgram> meshPrograms;
    gpu::MeshProgram* boundMesh = nullptr;  // the variant in use while drawing items
    unsigned boundVariant = 0;
    // What SetViewUniforms was given, handed to each variant when it is first bound.
    struct View {
        Mat4 viewProj{1.0f};
        Vec3 eye{0.0f}, toLight{0, 1, 0}, lightColor{0.0f};
        RenderSettings settings;
        std::uint64_t serial = 0;
    } view;
    GLuint whiteTex = 0;
    GLuint spotTex = 0;  // default particle: a soft round spot
    GLuint instanceVbo = 0;
    GLsizeiptr instanceCapacity = 0;
    GLuint spriteVao = 0, spriteVbo = 0, spriteEbo = 0;
    gpu::Framebuffer screen;   // what is shown and read back
    gpu::Framebuffer scene;    // multisampled and/or scaled 3D view, when needed
    gpu::Framebuffer resolve;  // multisample resolve at the scaled size
    bool sceneUsed = false;
    bool useSceneTarget = false;
    int screenW = 0, screenH = 0, sceneW = 0, sceneH = 0;
    int mipLimit = 0;
    // Shadows
    GLuint shadowFbo = 0, shadowTex = 0;
    int shadowSize = 0;
    bool shadowsReady = false;
    bool softShadows = true;
    bool vertexLighting = false;
    Mat4 shadowMatrix{1.0f};
    float shadowTexelWorld = 0.0f;
    float shadowBias = 0.05f;
    float shadowStrength = 0.8f;
    // Caches
    std::unordered_map<std::uint64_t, gpu::GpuMesh> meshes;
    std::unordered_map<std::uint64_t, gpu::GpuTexture> textures;
    std::unordered_map<std::uint64_t, gpu::GpuTarget> targets;
    std::unordered_map<const UiImage*, gpu::UiTex> uiImages;
    std::int64_t frame = 0;
    const Texture* currentTarget = nullptr;
    std::vector<gpu::DrawItem> items;
    std::vector<float> instanceData;
    std::vector<gpu::SpriteVertex> spriteVerts;
    std::vector<std::uint32_t> spriteIdx;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> uiRanges;  // per UI command: first, count
    std::vector<BillboardVertex> billboards;
    std::vector<std::pair<float, ParticleRenderer*>> systems;

    gpu::GpuMesh* UseMesh(const Mesh& m);
    GLuint UseTexture(const Texture* t);
    gpu::GpuTarget* UseTarget(const RenderTexture& rt);
    GLuint UseUiImage(const UiImageHandle& img);
    void UploadInstances(const std::vector<float>& data);
    void BindInstances(std::size_t first);
    void ApplyCull(CullMode mode, bool invert);
    // What the frustum holds of the renderers (and, when batching, of the static batches
    // in place of their members), into `items`.
    void Collect(const gpu::Frustum& frustum, const Vec3& eye,
                 const std::vector<Renderer*>& renderers, const StaticBatches* batches,
                 std::uint32_t mask, bool forShadows, std::int64_t frame, RenderStats& stats);
    // A mesh variant, compiled on first use (null, with why, when GL refuses it).
    gpu::MeshProgram* MeshProgram(unsigned variant, std::string& why);
    // Binds the variant the material needs and sets its values; false when nothing
    // can draw it.
    bool SetMaterial(Material& m, bool receive);
    void ApplyView(gpu::MeshProgram& mp);
    // The per-instance model matrices of `items`, in their order, onto the GPU.
    void UploadItemMatrices();
    // Draws items[first, first + n), which share mesh and sub-mesh, as one instanced
    // call of the bound mesh; the triangles drawn (0 for an empty sub-mesh).
    int DrawInstanced(const gpu::GpuMesh& g, int subMesh, std::size_t first, std::size_t n);
    // Scene pass steps, in the order DrawCamera runs them.
    void BindCameraTarget(const Camera& cam, int& width, int& height);
    void ClearCameraView(const Camera& cam, int width, int height);
    std::size_t SortForDrawing();  // returns how many items are opaque (they come first)
    void SetViewUniforms(const Mat4& viewProj, const Vec3& eye, const Light* sun,
                         const RenderSettings& settings);
    void DrawItems(std::size_t opaqueCount, bool batching, bool invertCulling, RenderStats& stats);
    void DrawParticles(const gpu::Frustum& frustum, const Mat4& view, const Mat4& viewProj,
                       const Vec3& eye, const std::vector<Renderer*>& renderers, std::uint32_t mask,
                       bool invert, std::int64_t frameNo, RenderStats& stats);
};

}  // namespace kemudi
