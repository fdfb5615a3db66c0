#include "engine/render/GpuRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <unordered_map>

#include "engine/anim/ParticleEmitter.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/ParticleRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shaders.h"
#include "engine/render/Texture.h"

namespace kemudi {

std::string shaders::ShaderSource(const char* body, bool gles, bool fragment) {
    std::string s = gles ? "#version 300 es\n" : "#version 330 core\n";
    if (gles) s += fragment ? "precision highp float;\nprecision highp int;\n" : "precision highp float;\n";
    return s + body;
}

namespace {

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

GLuint Compile(GLenum type, const std::string& src, std::string& why) {
    GLuint s = glCreateShader(type);
    const char* p = src.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        why = std::string("shader compile failed: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

bool Link(Program& prog, const char* vs, const char* fs, bool gles, std::string& why) {
    GLuint v = Compile(GL_VERTEX_SHADER, shaders::ShaderSource(vs, gles, false), why);
    if (!v) return false;
    GLuint f = Compile(GL_FRAGMENT_SHADER, shaders::ShaderSource(fs, gles, true), why);
    if (!f) {
        glDeleteShader(v);
        return false;
    }
    prog.id = glCreateProgram();
    glAttachShader(prog.id, v);
    glAttachShader(prog.id, f);
    glLinkProgram(prog.id);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(prog.id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(prog.id, sizeof log, nullptr, log);
        why = std::string("shader link failed: ") + log;
        return false;
    }
    return true;
}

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

std::uint8_t Unorm(float v) {
    if (!(v > 0.0f)) return 0;
    if (v >= 1.0f) return 255;
    return std::uint8_t(std::lround(v * 255.0f));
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
        if (fbo && w == width && h == height && samples == s && (depth != 0) == withDepth) return true;
        Release();
        w = width;
        h = height;
        samples = s;
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glGenRenderbuffers(1, &color);
        glBindRenderbuffer(GL_RENDERBUFFER, color);
        if (s > 0) glRenderbufferStorageMultisample(GL_RENDERBUFFER, s, GL_RGBA8, w, h);
        else glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        if (withDepth) {
            glGenRenderbuffers(1, &depth);
            glBindRenderbuffer(GL_RENDERBUFFER, depth);
            if (s > 0) glRenderbufferStorageMultisample(GL_RENDERBUFFER, s, GL_DEPTH_COMPONENT24, w, h);
            else glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        }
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
            const float r = std::abs(n.x) * b.extents.x + std::abs(n.y) * b.extents.y + std::abs(n.z) * b.extents.z;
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
};

}  // namespace

struct RenderSystem::Gpu::Impl {
    bool gles = false;
    Program mesh, shadow, sprite;
    GLuint whiteTex = 0;
    GLuint spotTex = 0;  // default particle: a soft round spot
    GLuint instanceVbo = 0;
    GLsizeiptr instanceCapacity = 0;
    GLuint spriteVao = 0, spriteVbo = 0, spriteEbo = 0;
    Framebuffer screen;   // what is shown and read back
    Framebuffer scene;    // multisampled and/or scaled 3D view, when needed
    Framebuffer resolve;  // multisample resolve at the scaled size
    bool sceneUsed = false;
    bool useSceneTarget = false;
    int screenW = 0, screenH = 0, sceneW = 0, sceneH = 0;
    int mipLimit = 0;
    // Shadows
    GLuint shadowFbo = 0, shadowTex = 0;
    int shadowSize = 0;
    bool shadowsReady = false;
    Mat4 shadowMatrix{1.0f};
    float shadowTexelWorld = 0.0f;
    float shadowBias = 0.05f;
    float shadowStrength = 0.8f;
    // Caches
    std::unordered_map<std::uint64_t, GpuMesh> meshes;
    std::unordered_map<std::uint64_t, GpuTexture> textures;
    std::unordered_map<std::uint64_t, GpuTarget> targets;
    std::unordered_map<const UiImage*, UiTex> uiImages;
    std::int64_t frame = 0;
    const Texture* currentTarget = nullptr;
    std::vector<DrawItem> items;
    std::vector<float> instanceData;
    std::vector<SpriteVertex> spriteVerts;
    std::vector<std::uint32_t> spriteIdx;
    std::vector<BillboardVertex> billboards;
    std::vector<std::pair<float, ParticleRenderer*>> systems;

    GpuMesh* UseMesh(const Mesh& m);
    GLuint UseTexture(const Texture* t);
    GpuTarget* UseTarget(const RenderTexture& rt);
    GLuint UseUiImage(const UiImageHandle& img);
    void UploadInstances(const std::vector<float>& data);
    void BindInstances(std::size_t first);
    void ApplyCull(CullMode mode, bool invert);
    void Collect(const Frustum& frustum, const Vec3& eye, const Camera* cam, const std::vector<Renderer*>& renderers,
                 std::uint32_t mask, bool forShadows, std::int64_t frame, RenderStats& stats);
    void SetMaterial(Material& m, bool receive);
    void DrawParticles(const Frustum& frustum, const Mat4& view, const Mat4& viewProj, const Vec3& eye,
                       const std::vector<Renderer*>& renderers, std::uint32_t mask, bool invert,
                       std::int64_t frameNo, RenderStats& stats);
};

void RenderSystem::Gpu::Impl::DrawParticles(const Frustum& frustum, const Mat4& view, const Mat4& viewProj,
                                            const Vec3& eye, const std::vector<Renderer*>& renderers,
                                            std::uint32_t mask, bool invert, std::int64_t frameNo,
                                            RenderStats& stats) {
    systems.clear();
    for (Renderer* r : renderers) {
        if (!r->IsParticleRenderer() || !r->IsActiveAndEnabled()) continue;
        const int layer = r->gameObject().layer;
        if (layer < 0 || layer > 31 || !((mask >> layer) & 1u)) continue;
        auto* pr = static_cast<ParticleRenderer*>(r);
        const auto* e = pr->Emitter();
        if (!e || e->ParticleCount() == 0 || !pr->SharedMaterial()) continue;
        const Bounds b = pr->WorldBounds();
        if (!frustum.Intersects(b)) {
            ++stats.culledRenderers;
            continue;
        }
        ++stats.visibleRenderers;
        pr->MarkVisible(frameNo);
        systems.emplace_back(glm::length(b.center - eye), pr);
    }
    if (systems.empty()) return;
    std::sort(systems.begin(), systems.end(), [](auto& a, auto& b) {
        if (a.first != b.first) return a.first > b.first;
        return a.second->InstanceId() < b.second->InstanceId();
    });
    // Camera right and up in world space: the view matrix's first two rows.
    const Vec3 right(view[0][0], view[1][0], view[2][0]);
    const Vec3 up(view[0][1], view[1][1], view[2][1]);
    glUseProgram(sprite.id);
    glUniformMatrix4fv(sprite.Loc("u_viewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    glBindVertexArray(spriteVao);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    for (auto& [dist, pr] : systems) {
        billboards.clear();
        const int n = pr->BuildBillboards(eye, right, up, billboards);
        if (n == 0) continue;
        Material& m = *pr->SharedMaterial();
        ApplyCull(CullMode::Off, invert);
        spriteVerts.resize(billboards.size());
        for (std::size_t i = 0; i < billboards.size(); ++i) {
            const auto& v = billboards[i];
            auto& o = spriteVerts[i];
            std::memcpy(o.position, &v.position, sizeof o.position);
            o.uv[0] = v.uv.x;
            o.uv[1] = v.uv.y;
            o.color[0] = Unorm(v.color.r);
            o.color[1] = Unorm(v.color.g);
            o.color[2] = Unorm(v.color.b);
            o.color[3] = Unorm(v.color.a);
        }
        glBindBuffer(GL_ARRAY_BUFFER, spriteVbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(spriteVerts.size() * sizeof(SpriteVertex)), spriteVerts.data(),
                     GL_STREAM_DRAW);
        glUniform4f(sprite.Loc("u_tint"), m.color.r, m.color.g, m.color.b, m.color.a);
        glBindTexture(GL_TEXTURE_2D, m.mainTexture ? UseTexture(m.mainTexture.get()) : spotTex);
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(spriteVerts.size()));
        ++stats.drawCalls;
        ++stats.sceneDrawCalls;
        stats.triangles += 2 * n;
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

GpuMesh* RenderSystem::Gpu::Impl::UseMesh(const Mesh& m) {
    auto& g = meshes[m.Id()];
    g.lastUsed = frame;
    if (g.vao && g.version == m.Version()) return g.valid ? &g : nullptr;
    g.version = m.Version();
    g.valid = m.IsValid() && m.VertexCount() > 0;
    if (!g.valid) {
        Log::Warning("Renderer: mesh \"" + m.name + "\" has out-of-range indices or attributes; not drawn");
        return nullptr;
    }
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ebo);
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), (void*)offsetof(MeshVertex, position));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), (void*)offsetof(MeshVertex, normal));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), (void*)offsetof(MeshVertex, uv));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(MeshVertex), (void*)offsetof(MeshVertex, color));
        for (int i = 0; i < 4; ++i) {
            glEnableVertexAttribArray(4 + i);
            glVertexAttribDivisor(4 + i, 1);
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    } else {
        glBindVertexArray(g.vao);
    }
    const auto& v = m.Vertices();
    const auto& n = m.Normals();
    const auto& uv = m.UVs();
    const auto& c = m.Colors();
    std::vector<MeshVertex> data(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
        auto& o = data[i];
        std::memcpy(o.position, &v[i], sizeof o.position);
        const Vec3 nn = n.empty() ? Vec3(0, 1, 0) : n[i];
        std::memcpy(o.normal, &nn, sizeof o.normal);
        o.uv[0] = uv.empty() ? 0.0f : uv[i].x;
        o.uv[1] = uv.empty() ? 0.0f : uv[i].y;
        const Color col = c.empty() ? Color{} : c[i];
        o.color[0] = Unorm(col.r);
        o.color[1] = Unorm(col.g);
        o.color[2] = Unorm(col.b);
        o.color[3] = Unorm(col.a);
    }
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(MeshVertex)), data.data(), GL_STATIC_DRAW);
    std::vector<std::uint32_t> idx;
    g.subMeshes.clear();
    for (int s = 0; s < m.SubMeshCount(); ++s) {
        const auto& t = m.Triangles(s);
        g.subMeshes.emplace_back(std::uint32_t(idx.size()), std::uint32_t(t.size()));
        idx.insert(idx.end(), t.begin(), t.end());
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * 4), idx.data(), GL_STATIC_DRAW);
    return &g;
}

GLuint RenderSystem::Gpu::Impl::UseTexture(const Texture* t) {
    if (!t) return whiteTex;
    if (t->IsRenderTexture()) {
        // A camera must not sample the texture it draws into.
        if (t == currentTarget) return whiteTex;
        auto* target = UseTarget(static_cast<const RenderTexture&>(*t));
        return target ? target->color : whiteTex;
    }
    auto& g = textures[t->Id()];
    g.lastUsed = frame;
    const bool wantMips = t->mipmaps && t->filterMode != FilterMode::Point;
    const bool reupload = !g.tex || g.version != t->Version();
    if (!g.tex) glGenTextures(1, &g.tex);
    glBindTexture(GL_TEXTURE_2D, g.tex);
    if (reupload) {
        const auto& img = t->GetImage();
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     img.pixels.data());
        if (wantMips) glGenerateMipmap(GL_TEXTURE_2D);
        g.version = t->Version();
        g.mipmaps = wantMips;
        g.filter = FilterMode(-1);  // force the parameters below
    }
    if (g.filter != t->filterMode || g.wrap != t->wrapMode || g.mipLimit != mipLimit || g.mipmaps != wantMips) {
        if (wantMips && !g.mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
        g.mipmaps = wantMips;
        GLint minF = GL_NEAREST, magF = GL_NEAREST;
        if (t->filterMode != FilterMode::Point) {
            magF = GL_LINEAR;
            minF = !wantMips ? GL_LINEAR
                             : (t->filterMode == FilterMode::Trilinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST);
        }
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minF);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magF);
        const GLint wrap = t->wrapMode == WrapMode::Clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, wantMips ? mipLimit : 0);
        g.filter = t->filterMode;
        g.wrap = t->wrapMode;
        g.mipLimit = mipLimit;
    }
    return g.tex;
}

GpuTarget* RenderSystem::Gpu::Impl::UseTarget(const RenderTexture& rt) {
    auto& g = targets[rt.Id()];
    g.lastUsed = frame;
    if (g.fbo && g.version == rt.Version()) return &g;
    if (!g.fbo) {
        glGenFramebuffers(1, &g.fbo);
        glGenTextures(1, &g.color);
    }
    g.version = rt.Version();
    g.w = rt.Width();
    g.h = rt.Height();
    glBindTexture(GL_TEXTURE_2D, g.color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, g.w, g.h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    const GLint filter = rt.filterMode == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    GLint prev = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &prev);
    glBindFramebuffer(GL_FRAMEBUFFER, g.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g.color, 0);
    if (rt.DepthBits() > 0) {
        if (!g.depth) glGenRenderbuffers(1, &g.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, g.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, g.w, g.h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, g.depth);
    }
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::Warning("Renderer: render texture \"" + rt.name + "\" is not usable");
    // A new target starts cleared, not with whatever the driver left there.
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    if (scissor) glEnable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(prev));
    return &g;
}

GLuint RenderSystem::Gpu::Impl::UseUiImage(const UiImageHandle& img) {
    if (!img || img->width <= 0 || img->height <= 0 ||
        img->pixels.size() < std::size_t(img->width) * img->height * 4)
        return whiteTex;
    auto& g = uiImages[img.get()];
    if (g.image.lock() != img) {  // a new image at a reused address
        if (g.tex) glDeleteTextures(1, &g.tex);
        g = {};
        g.image = img;
    }
    g.lastUsed = frame;
    if (!g.tex) glGenTextures(1, &g.tex);
    glBindTexture(GL_TEXTURE_2D, g.tex);
    if (g.version != img->Version()) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img->width, img->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     img->pixels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        g.version = img->Version();
        g.linear = !img->filterLinear;  // force the filter below
    }
    if (g.linear != img->filterLinear) {
        const GLint f = img->filterLinear ? GL_LINEAR : GL_NEAREST;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
        g.linear = img->filterLinear;
    }
    return g.tex;
}

void RenderSystem::Gpu::Impl::UploadInstances(const std::vector<float>& data) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    const auto bytes = GLsizeiptr(data.size() * sizeof(float));
    if (bytes > instanceCapacity) {
        instanceCapacity = std::max<GLsizeiptr>(bytes, instanceCapacity * 2);
        glBufferData(GL_ARRAY_BUFFER, instanceCapacity, nullptr, GL_STREAM_DRAW);
    } else {
        glBufferData(GL_ARRAY_BUFFER, instanceCapacity, nullptr, GL_STREAM_DRAW);  // orphan
    }
    if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, data.data());
}

void RenderSystem::Gpu::Impl::BindInstances(std::size_t first) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    for (int i = 0; i < 4; ++i)
        glVertexAttribPointer(4 + i, 4, GL_FLOAT, GL_FALSE, 64, (void*)(first * 64 + std::size_t(i) * 16));
}

void RenderSystem::Gpu::Impl::ApplyCull(CullMode mode, bool invert) {
    // Front faces wind clockwise; a mirrored projection turns them around.
    glFrontFace(invert ? GL_CCW : GL_CW);
    if (mode == CullMode::Off) {
        glDisable(GL_CULL_FACE);
        return;
    }
    glEnable(GL_CULL_FACE);
    glCullFace(mode == CullMode::Front ? GL_FRONT : GL_BACK);
}

void RenderSystem::Gpu::Impl::Collect(const Frustum& frustum, const Vec3& eye, const Camera* cam,
                                      const std::vector<Renderer*>& renderers, std::uint32_t mask,
                                      bool forShadows, std::int64_t frameNo, RenderStats& stats) {
    items.clear();
    for (Renderer* r : renderers) {
        if (!r->IsActiveAndEnabled() || r->IsParticleRenderer()) continue;
        const int layer = r->gameObject().layer;
        if (layer < 0 || layer > 31 || !((mask >> layer) & 1u)) continue;
        if (forShadows && r->shadowCastingMode == ShadowCastingMode::Off) continue;
        if (!forShadows && r->shadowCastingMode == ShadowCastingMode::ShadowsOnly) continue;
        const Mesh* mesh = r->DrawMesh();
        if (!mesh || mesh->VertexCount() == 0) continue;
        const Bounds wb = mesh->GetBounds().Transformed(r->transform().LocalToWorldMatrix());
        if (!frustum.Intersects(wb)) {
            if (!forShadows) ++stats.culledRenderers;
            continue;
        }
        const auto& mats = r->SharedMaterials();
        const int n = std::min<int>(int(mats.size()), mesh->SubMeshCount());
        if (n == 0) continue;
        if (!forShadows) {
            ++stats.visibleRenderers;
            r->MarkVisible(frameNo);
        }
        const Mat4& model = r->transform().LocalToWorldMatrix();
        const float dist = glm::length(wb.center - eye);
        for (int s = 0; s < n; ++s) {
            if (!mats[s]) continue;
            if (forShadows && mats[s]->IsTransparent()) continue;
            items.push_back({mesh, s, mats[s].get(), r, model, dist, r->receiveShadows});
        }
    }
    (void)cam;
}

void RenderSystem::Gpu::Impl::SetMaterial(Material& m, bool receive) {
    Program& p = mesh;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, UseTexture(m.mainTexture.get()));
    glUniform4f(p.Loc("u_color"), m.color.r, m.color.g, m.color.b, m.color.a);
    glUniform4f(p.Loc("u_mainST"), m.mainTextureScale.x, m.mainTextureScale.y, m.mainTextureOffset.x,
                m.mainTextureOffset.y);
    const bool lit = m.IsLit();
    glUniform1i(p.Loc("u_lit"), lit ? 1 : 0);
    const bool emission = m.IsKeywordEnabled("_EMISSION");
    glUniform1i(p.Loc("u_emission"), emission ? 1 : 0);
    if (emission) {
        const Color e = m.HasProperty("_EmissionColor") ? m.GetColor("_EmissionColor") : m.color;
        glUniform3f(p.Loc("u_emissionColor"), e.r, e.g, e.b);
        glActiveTexture(GL_TEXTURE3);
        glBindTexture(GL_TEXTURE_2D, UseTexture(m.GetTexture("_EmissionMap").get()));
    }
    const float mud = std::clamp(m.GetFloat("_MudAmount", 0.0f), 0.0f, 1.0f);
    glUniform1f(p.Loc("u_mudAmount"), mud);
    if (mud > 0.0f) {
        const Color mc = m.GetColor("_MudColor", {0.33f, 0.24f, 0.15f, 1.0f});
        glUniform4f(p.Loc("u_mudColor"), mc.r, mc.g, mc.b, mc.a);
        auto mudTex = m.GetTexture("_MudTex");
        glUniform1i(p.Loc("u_hasMudTex"), mudTex ? 1 : 0);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, UseTexture(mudTex.get()));
    }
    glUniform1f(p.Loc("u_cutoff"), std::clamp(m.GetFloat("_Cutoff", 0.0f), 0.0f, 1.0f));
    glUniform1f(p.Loc("u_smoothness"), std::clamp(m.GetFloat("_Smoothness", 0.2f), 0.0f, 1.0f));
    glUniform1i(p.Loc("u_shadowOn"), (lit && receive && shadowsReady) ? 1 : 0);
    glActiveTexture(GL_TEXTURE0);
}

// ---------------------------------------------------------------- Gpu

RenderSystem::Gpu::Gpu() : d_(std::make_unique<Impl>()) {}

RenderSystem::Gpu::~Gpu() {
    auto& d = *d_;
    for (auto& [id, m] : d.meshes) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ebo);
    }
    for (auto& [id, t] : d.textures) glDeleteTextures(1, &t.tex);
    for (auto& [id, t] : d.targets) {
        glDeleteFramebuffers(1, &t.fbo);
        glDeleteTextures(1, &t.color);
        if (t.depth) glDeleteRenderbuffers(1, &t.depth);
    }
    for (auto& [p, t] : d.uiImages) glDeleteTextures(1, &t.tex);
    d.screen.Release();
    d.scene.Release();
    d.resolve.Release();
    if (d.shadowFbo) glDeleteFramebuffers(1, &d.shadowFbo);
    if (d.shadowTex) glDeleteTextures(1, &d.shadowTex);
    glDeleteTextures(1, &d.whiteTex);
    glDeleteTextures(1, &d.spotTex);
    glDeleteBuffers(1, &d.instanceVbo);
    glDeleteVertexArrays(1, &d.spriteVao);
    glDeleteBuffers(1, &d.spriteVbo);
    glDeleteBuffers(1, &d.spriteEbo);
    for (Program* p : {&d.mesh, &d.shadow, &d.sprite})
        if (p->id) glDeleteProgram(p->id);
}

bool RenderSystem::Gpu::Init(std::string& why) {
    auto& d = *d_;
    d.gles = !epoxy_is_desktop_gl();
    if (epoxy_gl_version() < (d.gles ? 30 : 33)) {
        why = "GL " + std::to_string(epoxy_gl_version()) + " is too old (3.3 core or GLES 3.0 needed)";
        return false;
    }
    if (!Link(d.mesh, shaders::kMeshVertex, shaders::kMeshFragment, d.gles, why)) return false;
    if (!Link(d.shadow, shaders::kShadowVertex, shaders::kShadowFragment, d.gles, why)) return false;
    if (!Link(d.sprite, shaders::kSpriteVertex, shaders::kSpriteFragment, d.gles, why)) return false;
    glUseProgram(d.mesh.id);
    glUniform1i(d.mesh.Loc("u_mainTex"), 0);
    glUniform1i(d.mesh.Loc("u_mudTex"), 1);
    glUniform1i(d.mesh.Loc("u_shadowMap"), 2);
    glUniform1i(d.mesh.Loc("u_emissionMap"), 3);
    glUseProgram(d.sprite.id);
    glUniform1i(d.sprite.Loc("u_tex"), 0);
    glUseProgram(0);

    glGenTextures(1, &d.whiteTex);
    glBindTexture(GL_TEXTURE_2D, d.whiteTex);
    const std::uint8_t white[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenBuffers(1, &d.instanceVbo);

    constexpr int kSpot = 32;
    std::vector<std::uint8_t> spot(kSpot * kSpot * 4);
    for (int y = 0; y < kSpot; ++y)
        for (int x = 0; x < kSpot; ++x) {
            const float dx = (x + 0.5f) / kSpot * 2.0f - 1.0f, dy = (y + 0.5f) / kSpot * 2.0f - 1.0f;
            const float a = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
            auto* p = &spot[std::size_t(y * kSpot + x) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = Unorm(a * a * (3.0f - 2.0f * a));
        }
    glGenTextures(1, &d.spotTex);
    glBindTexture(GL_TEXTURE_2D, d.spotTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSpot, kSpot, 0, GL_RGBA, GL_UNSIGNED_BYTE, spot.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    glGenVertexArrays(1, &d.spriteVao);
    glGenBuffers(1, &d.spriteVbo);
    glGenBuffers(1, &d.spriteEbo);
    glBindVertexArray(d.spriteVao);
    glBindBuffer(GL_ARRAY_BUFFER, d.spriteVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex), (void*)offsetof(SpriteVertex, position));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex), (void*)offsetof(SpriteVertex, uv));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(SpriteVertex), (void*)offsetof(SpriteVertex, color));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, d.spriteEbo);
    glBindVertexArray(0);

    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples_);
    glDepthFunc(GL_LEQUAL);
    return true;
}

std::string RenderSystem::Gpu::RendererName() const {
    const auto* s = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return s ? s : "";
}

void RenderSystem::Gpu::BeginFrame(int screenW, int screenH, const QualitySettings& q, RenderStats&) {
    auto& d = *d_;
    ++d.frame;
    d.mipLimit = q.GlobalTextureMipmapLimit();
    d.screenW = std::max(screenW, 1);
    d.screenH = std::max(screenH, 1);
    d.screen.Ensure(d.screenW, d.screenH, 0, true);
    const int samples = std::min(q.AntiAliasing(), maxSamples_);
    d.sceneW = std::max(1, int(std::lround(d.screenW * q.RenderScale())));
    d.sceneH = std::max(1, int(std::lround(d.screenH * q.RenderScale())));
    d.useSceneTarget = samples > 1 || d.sceneW != d.screenW || d.sceneH != d.screenH;
    if (d.useSceneTarget) {
        d.scene.Ensure(d.sceneW, d.sceneH, samples > 1 ? samples : 0, true);
        if (samples > 1 && (d.sceneW != d.screenW || d.sceneH != d.screenH))
            d.resolve.Ensure(d.sceneW, d.sceneH, 0, false);
        else
            d.resolve.Release();
    } else {
        d.scene.Release();
        d.resolve.Release();
        d.sceneW = d.screenW;
        d.sceneH = d.screenH;
    }
    d.sceneUsed = false;
    d.shadowsReady = false;
    glBindFramebuffer(GL_FRAMEBUFFER, d.screen.fbo);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, d.screenW, d.screenH);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void RenderSystem::Gpu::ShadowPass(const Camera* cam, const Light* sun, const std::vector<Renderer*>& renderers,
                                   const QualitySettings& q, RenderStats& stats) {
    auto& d = *d_;
    d.shadowsReady = false;
    if (!cam || !sun || sun->shadows == LightShadows::None || !q.Shadows() || sun->intensity <= 0.0f) return;
    const int size = q.ShadowMapSize();
    if (d.shadowSize != size || !d.shadowFbo) {
        if (!d.shadowFbo) {
            glGenFramebuffers(1, &d.shadowFbo);
            glGenTextures(1, &d.shadowTex);
        }
        glBindTexture(GL_TEXTURE_2D, d.shadowTex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                     nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glBindFramebuffer(GL_FRAMEBUFFER, d.shadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, d.shadowTex, 0);
        const GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        d.shadowSize = size;
    }

    // Fit a light-space box around the part of the camera's view that shadows reach.
    const float nearD = cam->nearClipPlane;
    const float farD = std::max(nearD + 0.1f, std::min(cam->farClipPlane, q.ShadowDistance()));
    const Mat4 camToWorld = glm::inverse(cam->WorldToCameraMatrix());
    Vec3 corners[8];
    int k = 0;
    for (float dist : {nearD, farD}) {
        float hh, hw;
        if (cam->orthographic) {
            hh = cam->orthographicSize;
        } else {
            hh = dist * std::tan(glm::radians(cam->fieldOfView) * 0.5f);
        }
        hw = hh * cam->Aspect();
        for (float sx : {-1.0f, 1.0f})
            for (float sy : {-1.0f, 1.0f}) corners[k++] = TransformPoint(camToWorld, {sx * hw, sy * hh, dist});
    }
    Vec3 centre(0.0f);
    for (auto& c : corners) centre += c;
    centre /= 8.0f;
    float radius = 0.0f;
    for (auto& c : corners) radius = std::max(radius, glm::length(c - centre));
    radius = std::ceil(radius * 16.0f) / 16.0f;  // steady size as the camera turns
    const Vec3 dir = sun->Direction();
    const Vec3 up = std::abs(dir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    const float back = radius + 100.0f;  // casters behind the view (tall things, the sun low)
    Mat4 view = glm::lookAtLH(Vec3(0.0f), dir, up);
    // Snap the centre to whole shadow texels so edges do not crawl as the camera moves.
    const float texel = 2.0f * radius / float(size);
    Vec3 lc = Vec3(view * Vec4(centre, 1.0f));
    lc.x = std::floor(lc.x / texel) * texel;
    lc.y = std::floor(lc.y / texel) * texel;
    const Mat4 proj = glm::orthoLH_NO(lc.x - radius, lc.x + radius, lc.y - radius, lc.y + radius, lc.z - back,
                                      lc.z + radius);
    const Mat4 lightVP = proj * view;
    d.shadowMatrix = lightVP;
    d.shadowTexelWorld = texel;
    d.shadowBias = sun->shadowBias;
    d.shadowStrength = std::clamp(sun->shadowStrength, 0.0f, 1.0f);

    d.Collect(Frustum(lightVP), centre, nullptr, renderers, 0xFFFFFFFFu, true, 0, stats);
    std::sort(d.items.begin(), d.items.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.mesh != b.mesh) return a.mesh->Id() < b.mesh->Id();
        if (a.subMesh != b.subMesh) return a.subMesh < b.subMesh;
        return a.renderer->InstanceId() < b.renderer->InstanceId();
    });
    d.instanceData.resize(d.items.size() * 16);
    for (std::size_t i = 0; i < d.items.size(); ++i)
        std::memcpy(&d.instanceData[i * 16], glm::value_ptr(d.items[i].model), 64);

    glBindFramebuffer(GL_FRAMEBUFFER, d.shadowFbo);
    glViewport(0, 0, size, size);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    glDisable(GL_CULL_FACE);  // thin parts (a plane, a panel) cast from both sides
    glUseProgram(d.shadow.id);
    glUniformMatrix4fv(d.shadow.Loc("u_viewProj"), 1, GL_FALSE, glm::value_ptr(lightVP));
    d.UploadInstances(d.instanceData);
    std::size_t i = 0;
    while (i < d.items.size()) {
        std::size_t j = i + 1;
        while (j < d.items.size() && d.items[j].mesh == d.items[i].mesh && d.items[j].subMesh == d.items[i].subMesh)
            ++j;
        if (GpuMesh* g = d.UseMesh(*d.items[i].mesh)) {
            glBindVertexArray(g->vao);
            d.BindInstances(i);
            const auto [first, count] = g->subMeshes[d.items[i].subMesh];
            if (count > 0) {
                glDrawElementsInstanced(GL_TRIANGLES, GLsizei(count), GL_UNSIGNED_INT,
                                        (void*)(std::size_t(first) * 4), GLsizei(j - i));
                ++stats.shadowDrawCalls;
                ++stats.drawCalls;
                stats.triangles += int(count / 3 * (j - i));
            }
        }
        i = j;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindVertexArray(0);
    d.shadowsReady = true;
}

void RenderSystem::Gpu::DrawCamera(Camera& cam, const std::vector<Renderer*>& renderers, const Light* sun,
                                   const RenderSettings& settings, const QualitySettings& q, bool invertCulling,
                                   std::int64_t frameNo, RenderStats& stats) {
    auto& d = *d_;
    ++stats.cameras;
    int targetW, targetH;
    if (cam.targetTexture) {
        GpuTarget* t = d.UseTarget(*cam.targetTexture);
        glBindFramebuffer(GL_FRAMEBUFFER, t->fbo);
        targetW = t->w;
        targetH = t->h;
        d.currentTarget = cam.targetTexture.get();
    } else if (d.useSceneTarget) {
        glBindFramebuffer(GL_FRAMEBUFFER, d.scene.fbo);
        if (!d.sceneUsed) {  // the first screen camera clears what the last frame left
            glDisable(GL_SCISSOR_TEST);
            glViewport(0, 0, d.sceneW, d.sceneH);
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
        d.sceneUsed = true;
        targetW = d.sceneW;
        targetH = d.sceneH;
        d.currentTarget = nullptr;
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, d.screen.fbo);
        targetW = d.screenW;
        targetH = d.screenH;
        d.currentTarget = nullptr;
    }
    const auto& rc = cam.rect;
    const int vx = int(std::lround(std::clamp(rc.x, 0.0f, 1.0f) * targetW));
    const int vy = int(std::lround(std::clamp(rc.y, 0.0f, 1.0f) * targetH));
    const int vw = std::max(1, int(std::lround(std::clamp(rc.width, 0.0f, 1.0f - std::clamp(rc.x, 0.0f, 1.0f)) * targetW)));
    const int vh = std::max(1, int(std::lround(std::clamp(rc.height, 0.0f, 1.0f - std::clamp(rc.y, 0.0f, 1.0f)) * targetH)));
    glViewport(vx, vy, vw, vh);
    glScissor(vx, vy, vw, vh);
    glEnable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    if (cam.clearFlags == CameraClearFlags::SolidColor) {
        const auto& c = cam.backgroundColor;
        glClearColor(c.r, c.g, c.b, c.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (cam.clearFlags == CameraClearFlags::DepthOnly) {
        glClear(GL_DEPTH_BUFFER_BIT);
    }

    const Mat4 view = cam.WorldToCameraMatrix();
    const Mat4 viewProj = cam.ProjectionMatrix() * view;
    const Vec3 eye = cam.transform().Position();
    d.Collect(Frustum(viewProj), eye, &cam, renderers, cam.cullingMask, false, frameNo, stats);
    // Opaque grouped by material and mesh (which is what lets batching join them);
    // blended ones from far to near.
    auto& items = d.items;
    auto split = std::stable_partition(items.begin(), items.end(),
                                       [](const DrawItem& it) { return !it.material->IsTransparent(); });
    std::sort(items.begin(), split, [](const DrawItem& a, const DrawItem& b) {
        const int qa = a.material->EffectiveQueue(), qb = b.material->EffectiveQueue();
        if (qa != qb) return qa < qb;
        if (a.material != b.material) return a.material < b.material;
        if (a.receiveShadows != b.receiveShadows) return a.receiveShadows < b.receiveShadows;
        if (a.mesh != b.mesh) return a.mesh->Id() < b.mesh->Id();
        if (a.subMesh != b.subMesh) return a.subMesh < b.subMesh;
        return a.renderer->InstanceId() < b.renderer->InstanceId();
    });
    std::sort(split, items.end(), [](const DrawItem& a, const DrawItem& b) {
        const int qa = a.material->EffectiveQueue(), qb = b.material->EffectiveQueue();
        if (qa != qb) return qa < qb;
        if (a.distance != b.distance) return a.distance > b.distance;
        return a.renderer->InstanceId() < b.renderer->InstanceId();
    });
    const std::size_t opaqueCount = std::size_t(split - items.begin());
    d.instanceData.resize(items.size() * 16);
    for (std::size_t i = 0; i < items.size(); ++i)
        std::memcpy(&d.instanceData[i * 16], glm::value_ptr(items[i].model), 64);

    Program& p = d.mesh;
    glUseProgram(p.id);
    glUniformMatrix4fv(p.Loc("u_viewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniformMatrix4fv(p.Loc("u_shadowMatrix"), 1, GL_FALSE, glm::value_ptr(d.shadowMatrix));
    glUniform1f(p.Loc("u_shadowNormalBias"), d.shadowTexelWorld * 1.5f + d.shadowBias);
    glUniform1f(p.Loc("u_shadowTexel"), d.shadowSize > 0 ? 1.0f / float(d.shadowSize) : 0.0f);
    glUniform1f(p.Loc("u_shadowStrength"), d.shadowStrength);
    if (sun && sun->IsActiveAndEnabled()) {
        const Vec3 to = -sun->Direction();
        glUniform3f(p.Loc("u_toLight"), to.x, to.y, to.z);
        const float k = std::max(sun->intensity, 0.0f);
        glUniform3f(p.Loc("u_lightColor"), sun->color.r * k, sun->color.g * k, sun->color.b * k);
    } else {
        glUniform3f(p.Loc("u_toLight"), 0, 1, 0);
        glUniform3f(p.Loc("u_lightColor"), 0, 0, 0);
    }
    const auto& amb = settings.ambientLight;
    glUniform3f(p.Loc("u_ambient"), amb.r, amb.g, amb.b);
    glUniform3f(p.Loc("u_cameraPos"), eye.x, eye.y, eye.z);
    glUniform3f(p.Loc("u_fog"), settings.fogStart, settings.fogEnd, settings.fog ? 1.0f : 0.0f);
    glUniform3f(p.Loc("u_fogColor"), settings.fogColor.r, settings.fogColor.g, settings.fogColor.b);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, d.shadowsReady ? d.shadowTex : 0);
    glActiveTexture(GL_TEXTURE0);
    d.UploadInstances(d.instanceData);

    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    const bool batching = q.Batching();
    Material* bound = nullptr;
    bool boundReceive = false;
    const Mesh* boundMesh = nullptr;
    GpuMesh* gm = nullptr;
    bool blending = false;
    std::size_t i = 0;
    while (i < items.size()) {
        const DrawItem& it = items[i];
        const bool transparent = i >= opaqueCount;
        std::size_t j = i + 1;
        if (batching && !transparent)
            while (j < opaqueCount && items[j].material == it.material && items[j].mesh == it.mesh &&
                   items[j].subMesh == it.subMesh && items[j].receiveShadows == it.receiveShadows)
                ++j;
        if (transparent != blending) {
            blending = transparent;
            if (blending) {
                glEnable(GL_BLEND);
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                glDepthMask(GL_FALSE);
            } else {
                glDisable(GL_BLEND);
                glDepthMask(GL_TRUE);
            }
        }
        if (it.material != bound || it.receiveShadows != boundReceive) {
            d.SetMaterial(*it.material, it.receiveShadows);
            d.ApplyCull(it.material->cullMode, invertCulling);
            bound = it.material;
            boundReceive = it.receiveShadows;
        }
        if (it.mesh != boundMesh) {
            gm = d.UseMesh(*it.mesh);
            boundMesh = it.mesh;
            if (gm) glBindVertexArray(gm->vao);
        }
        if (gm) {
            d.BindInstances(i);
            const auto [first, count] = gm->subMeshes[it.subMesh];
            if (count > 0) {
                glDrawElementsInstanced(GL_TRIANGLES, GLsizei(count), GL_UNSIGNED_INT,
                                        (void*)(std::size_t(first) * 4), GLsizei(j - i));
                ++stats.drawCalls;
                ++stats.sceneDrawCalls;
                stats.triangles += int(count / 3 * (j - i));
            }
        }
        i = j;
    }
    glBindVertexArray(0);
    d.DrawParticles(Frustum(viewProj), view, viewProj, eye, renderers, cam.cullingMask, invertCulling, frameNo, stats);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glDisable(GL_SCISSOR_TEST);
    d.currentTarget = nullptr;
}

void RenderSystem::Gpu::ResolveScene() {
    auto& d = *d_;
    if (!d.useSceneTarget || !d.sceneUsed) return;
    glDisable(GL_SCISSOR_TEST);
    const bool scaled = d.sceneW != d.screenW || d.sceneH != d.screenH;
    GLuint src = d.scene.fbo;
    if (d.scene.samples > 0 && scaled) {
        // A multisampled source can only be resolved at its own size.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, d.scene.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, d.resolve.fbo);
        glBlitFramebuffer(0, 0, d.sceneW, d.sceneH, 0, 0, d.sceneW, d.sceneH, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        src = d.resolve.fbo;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, src);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, d.screen.fbo);
    glBlitFramebuffer(0, 0, d.sceneW, d.sceneH, 0, 0, d.screenW, d.screenH, GL_COLOR_BUFFER_BIT,
                      scaled ? GL_LINEAR : GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, d.screen.fbo);
}

void RenderSystem::Gpu::DrawUi(const UiDrawList& list, RenderStats& stats) {
    auto& d = *d_;
    if (list.Empty() || list.vertices.empty()) return;
    glBindFramebuffer(GL_FRAMEBUFFER, d.screen.fbo);
    glViewport(0, 0, d.screenW, d.screenH);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    d.spriteVerts.resize(list.vertices.size());
    for (std::size_t i = 0; i < list.vertices.size(); ++i) {
        const auto& v = list.vertices[i];
        auto& o = d.spriteVerts[i];
        o.position[0] = v.position.x;
        o.position[1] = v.position.y;
        o.position[2] = 0.0f;
        o.uv[0] = v.uv.x;
        o.uv[1] = v.uv.y;
        o.color[0] = Unorm(v.color.r);
        o.color[1] = Unorm(v.color.g);
        o.color[2] = Unorm(v.color.b);
        o.color[3] = Unorm(v.color.a);
    }
    const auto vertexCount = std::uint32_t(list.vertices.size());
    glBindVertexArray(d.spriteVao);
    glBindBuffer(GL_ARRAY_BUFFER, d.spriteVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(d.spriteVerts.size() * sizeof(SpriteVertex)), d.spriteVerts.data(),
                 GL_STREAM_DRAW);
    // Indices come from the UI: keep them inside the vertices it gave.
    d.spriteIdx.resize(list.indices.size());
    for (std::size_t i = 0; i < list.indices.size(); ++i)
        d.spriteIdx[i] = std::min(list.indices[i], vertexCount - 1);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(d.spriteIdx.size() * 4), d.spriteIdx.data(), GL_STREAM_DRAW);
    glUseProgram(d.sprite.id);
    const Mat4 ortho = glm::ortho(0.0f, float(d.screenW), 0.0f, float(d.screenH), -1.0f, 1.0f);
    glUniformMatrix4fv(d.sprite.Loc("u_viewProj"), 1, GL_FALSE, glm::value_ptr(ortho));
    glUniform4f(d.sprite.Loc("u_tint"), 1, 1, 1, 1);
    glActiveTexture(GL_TEXTURE0);
    const auto indexCount = std::uint32_t(list.indices.size());
    for (const auto& cmd : list.commands) {
        if (cmd.indexCount == 0 || cmd.firstIndex >= indexCount) continue;
        const std::uint32_t count = std::min(cmd.indexCount, indexCount - cmd.firstIndex);
        if (cmd.clip) {
            const int x = int(std::floor(cmd.clipRect.x)), y = int(std::floor(cmd.clipRect.y));
            const int w = std::max(0, int(std::ceil(cmd.clipRect.x + cmd.clipRect.width)) - x);
            const int h = std::max(0, int(std::ceil(cmd.clipRect.y + cmd.clipRect.height)) - y);
            if (w == 0 || h == 0) continue;
            glEnable(GL_SCISSOR_TEST);
            glScissor(x, y, w, h);
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        const GLuint tex = cmd.texture ? d.UseTexture(cmd.texture.get()) : d.UseUiImage(cmd.image);
        glBindTexture(GL_TEXTURE_2D, tex);
        glDrawElements(GL_TRIANGLES, GLsizei(count), GL_UNSIGNED_INT, (void*)(std::size_t(cmd.firstIndex) * 4));
        ++stats.drawCalls;
        ++stats.uiDrawCalls;
        stats.triangles += int(count / 3);
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

void RenderSystem::Gpu::BlitToWindow(int windowW, int windowH) {
    auto& d = *d_;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, d.screen.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, d.screenW, d.screenH, 0, 0, windowW, windowH, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void RenderSystem::Gpu::Finish() { glFinish(); }

bool RenderSystem::Gpu::ReadScreen(Bitmap& out) {
    auto& d = *d_;
    if (!d.screen.fbo) return false;
    out = Bitmap(d.screenW, d.screenH);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, d.screen.fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, d.screenW, d.screenH, GL_RGBA, GL_UNSIGNED_BYTE, out.pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return glGetError() == GL_NO_ERROR;
}

bool RenderSystem::Gpu::ReadTexture(const RenderTexture& rt, Bitmap& out) {
    auto& d = *d_;
    auto it = d.targets.find(rt.Id());
    if (it == d.targets.end() || !it->second.fbo) return false;
    const auto& t = it->second;
    out = Bitmap(t.w, t.h);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, t.fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, t.w, t.h, GL_RGBA, GL_UNSIGNED_BYTE, out.pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return glGetError() == GL_NO_ERROR;
}

void RenderSystem::Gpu::EndFrame() {
    auto& d = *d_;
    if (d.frame % 60 != 0) return;
    const std::int64_t old = d.frame - kEvictAfterFrames;
    for (auto it = d.meshes.begin(); it != d.meshes.end();) {
        if (it->second.lastUsed < old) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ebo);
            it = d.meshes.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = d.textures.begin(); it != d.textures.end();) {
        if (it->second.lastUsed < old) {
            glDeleteTextures(1, &it->second.tex);
            it = d.textures.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = d.uiImages.begin(); it != d.uiImages.end();) {
        if (it->second.lastUsed < old || it->second.image.expired()) {
            glDeleteTextures(1, &it->second.tex);
            it = d.uiImages.erase(it);
        } else {
            ++it;
        }
    }
    // Render targets keep their contents for read-back; drop them only once unused for long.
    for (auto it = d.targets.begin(); it != d.targets.end();) {
        if (it->second.lastUsed < old - 10 * kEvictAfterFrames) {
            glDeleteFramebuffers(1, &it->second.fbo);
            glDeleteTextures(1, &it->second.color);
            if (it->second.depth) glDeleteRenderbuffers(1, &it->second.depth);
            it = d.targets.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace kemudi
