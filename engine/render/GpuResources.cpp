// The GPU copies of meshes, textures, render targets and UI images: made on first use,
// refreshed when the asset's version changes, freed once unused for a while.
#include <algorithm>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/render/Mesh.h"
#include "engine/render/detail/GpuImpl.h"

namespace kemudi {

using namespace gpu;

// The members live behind d_, whose type comes from GpuImpl.h, so code that only sees the public
// header needs no GL types.
RenderSystem::Gpu::Gpu() : d_(std::make_unique<Impl>()) {}

// Every call here is a GL call, so the context that made the objects must still be current. An
// entry for a refused mesh has no vertex array or buffers; its names are then 0, which glDelete*
// silently ignores.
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
        // A depth buffer exists only if UseTarget saw a render texture with DepthBits above 0.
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
    for (Program* p : {&d.shadow, &d.sprite})
        if (p->id) glDeleteProgram(p->id);
    // Each shader variant owns a program. An entry whose id is 0 holds none, so there is nothing
    // to delete.
    for (auto& [bits, mp] : d.meshPrograms)
        if (mp.prog.id) glDeleteProgram(mp.prog.id);
}

// Returns the GPU copy of a mesh, uploading it when the entry is new or the version differs, or
// null when the mesh can't be drawn. Every call stamps lastUsed, which keeps EndFrame from
// evicting the entry. An upload leaves the mesh's vertex array bound but a cache hit binds
// nothing, so callers bind g.vao themselves.
GpuMesh* RenderSystem::Gpu::Impl::UseMesh(const Mesh& m) {
    auto& g = meshes[m.Id()];
    g.lastUsed = frame;
    if (g.vao && g.version == m.Version()) return g.valid ? &g : nullptr;
    g.version = m.Version();
    // A mesh without vertices is refused as well, so the code below can count on at least one
    // vertex.
    g.valid = m.IsValid() && m.VertexCount() > 0;
    if (!g.valid) {
        Log::Warning("Renderer: mesh \"" + m.name +
                     "\" has out-of-range indices or attributes; not drawn");
        return nullptr;
    }
    // The attribute layout is recorded in the vertex array once. Later uploads replace only the
    // contents of the same buffers, so the recorded pointers stay good.
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ebo);
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              (void*)offsetof(MeshVertex, position));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              (void*)offsetof(MeshVertex, normal));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              (void*)offsetof(MeshVertex, uv));
        glEnableVertexAttribArray(3);
        // GL_TRUE normalises the four bytes, so the shader reads 0 to 255 as 0.0 to 1.0.
        glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(MeshVertex),
                              (void*)offsetof(MeshVertex, color));
        // Attributes 4 to 7 are the four columns of the model matrix. Divisor 1 advances them once
        // per instance instead of once per vertex. Their pointers are left open here, because
        // BindInstances sets them before each draw.
        for (int i = 0; i < 4; ++i) {
            glEnableVertexAttribArray(4 + i);
            glVertexAttribDivisor(4 + i, 1);
        }
        // The index buffer binding is part of the vertex array's state, so this must happen while
        // g.vao is bound.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    } else {
        glBindVertexArray(g.vao);
    }
    const auto& v = m.Vertices();
    const auto& n = m.Normals();
    const auto& uv = m.UVs();
    const auto& c = m.Colors();
    // The separate arrays are woven into one MeshVertex per vertex. An empty array gets a default:
    // normal (0, 1, 0), uv (0, 0) or Color{}. A non-empty one is indexed by vertex number and so
    // needs an entry for each vertex.
    std::vector<MeshVertex> data(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
        auto& o = data[i];
        std::memcpy(o.position, &v[i], sizeof o.position);
        const Vec3 nn = n.empty() ? Vec3(0, 1, 0) : n[i];
        std::memcpy(o.normal, &nn, sizeof o.normal);
        o.uv[0] = uv.empty() ? 0.0f : uv[i].x;
        o.uv[1] = uv.empty() ? 0.0f : uv[i].y;
        const Color col = c.empty() ? Color{} : c[i];
        PackColor(col, o.color);
    }
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(MeshVertex)), data.data(),
                 GL_STATIC_DRAW);
    // All submeshes share one index buffer, and each remembers its first index and its count.
    // Submeshes of 36 and 12 indices become (0, 36) and (36, 12). DrawInstanced turns the first
    // index into a byte offset.
    std::vector<std::uint32_t> idx;
    g.subMeshes.clear();
    for (int s = 0; s < m.SubMeshCount(); ++s) {
        const auto& t = m.Triangles(s);
        g.subMeshes.emplace_back(std::uint32_t(idx.size()), std::uint32_t(t.size()));
        idx.insert(idx.end(), t.begin(), t.end());
    }
    // This binding goes into the bound vertex array. With another one bound here, that mesh would
    // get this mesh's indices.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * 4), idx.data(), GL_STATIC_DRAW);
    return &g;
}

// Returns a texture name that can always be bound, with whiteTex standing in for a null texture.
// An ordinary texture is also bound to the active unit along the way, so callers select the unit
// before they call.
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
    // Point filtering never reads the smaller levels, so none are built for it even if the asset
    // asks for mipmaps.
    const bool wantMips = t->mipmaps && t->filterMode != FilterMode::Point;
    const bool reupload = !g.tex || g.version != t->Version();
    if (!g.tex) glGenTextures(1, &g.tex);
    glBindTexture(GL_TEXTURE_2D, g.tex);
    if (reupload) {
        const auto& img = t->GetImage();
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width, img.height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, img.pixels.data());
        if (wantMips) glGenerateMipmap(GL_TEXTURE_2D);
        g.version = t->Version();
        g.mipmaps = wantMips;
        // No real mode equals -1, so the comparison that follows must fail after each upload.
        g.filter = FilterMode(-1);  // force the parameters below
    }
    // Filter, wrap and mip settings are compared on every use, so a change to them takes effect
    // without a new version or another pixel upload.
    if (g.filter != t->filterMode || g.wrap != t->wrapMode || g.mipLimit != mipLimit ||
        g.mipmaps != wantMips) {
        // Covers a texture uploaded without mipmaps that wants them now, for example after a
        // switch from Point to Trilinear. Right after an upload g.mipmaps already equals wantMips,
        // so the levels aren't built twice.
        if (wantMips && !g.mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
        g.mipmaps = wantMips;
        GLint minF = GL_NEAREST, magF = GL_NEAREST;
        if (t->filterMode != FilterMode::Point) {
            magF = GL_LINEAR;
            minF = !wantMips ? GL_LINEAR
                             : (t->filterMode == FilterMode::Trilinear ? GL_LINEAR_MIPMAP_LINEAR
                                                                       : GL_LINEAR_MIPMAP_NEAREST);
        }
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minF);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magF);
        const GLint wrap = t->wrapMode == WrapMode::Clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        // Raising the base level skips the largest images: with mipLimit 1, a 1024x1024 texture is
        // sampled from its 512x512 level down. Without mipmaps only level 0 exists, so the base
        // must stay 0.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, wantMips ? mipLimit : 0);
        g.filter = t->filterMode;
        g.wrap = t->wrapMode;
        g.mipLimit = mipLimit;
    }
    return g.tex;
}

// Returns the framebuffer of a render texture, allocating its storage again when the version
// changes, which discards the old picture. It can run in the middle of a camera's drawing, through
// UseTexture, so it puts back the framebuffer, clear colour and scissor state it touches.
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
    // A null pointer reserves storage without filling it, so the contents are undefined until the
    // clear below.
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
    // glClear obeys the scissor box, and a camera may have left a small one on; only that part
    // would be cleared.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    if (scissor) glEnable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(prev));
    return &g;
}

// Returns the texture of a UI image. A null image, one without a size, or one with fewer than
// width x height x 4 bytes gives whiteTex, so the upload can't read past the pixels; a 16x16 image
// needs 1024 bytes. Ready() runs first because the size and pixels are read after it.
GLuint RenderSystem::Gpu::Impl::UseUiImage(const UiImageHandle& img) {
    if (img) img->Ready();
    if (!img || img->width <= 0 || img->height <= 0 ||
        img->pixels.size() < std::size_t(img->width) * img->height * 4)
        return whiteTex;
    auto& g = uiImages[img.get()];
    // The map is keyed by raw address and holds only a weak reference, so the cache doesn't keep
    // images alive.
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
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img->width, img->height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, img->pixels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        g.version = img->Version();
        // Storing the opposite value makes the next comparison fail, so a fresh upload always gets
        // its filter set.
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

// Replaces the whole instance buffer with the given floats. Capacity at least doubles when it
// grows: from 1000 bytes, a request for 1500 gives 2000 and one for 5000 gives 5000.
void RenderSystem::Gpu::Impl::UploadInstances(const std::vector<float>& data) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    const auto bytes = GLsizeiptr(data.size() * sizeof(float));
    if (bytes > instanceCapacity) {
        instanceCapacity = std::max<GLsizeiptr>(bytes, instanceCapacity * 2);
        glBufferData(GL_ARRAY_BUFFER, instanceCapacity, nullptr, GL_STREAM_DRAW);
    } else {
        // Asking for new storage of the same size lets the driver keep the old block for draws
        // still in flight instead of waiting for them.
        glBufferData(GL_ARRAY_BUFFER, instanceCapacity, nullptr, GL_STREAM_DRAW);  // orphan
    }
    if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, data.data());
}

// Points the matrix attributes at instance number first. A matrix takes 64 bytes, 16 per column,
// so first = 3 gives offsets 192, 208, 224 and 240. The pointers go into the bound vertex array,
// so the mesh's own must be bound already.
void RenderSystem::Gpu::Impl::BindInstances(std::size_t first) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    for (int i = 0; i < 4; ++i)
        glVertexAttribPointer(4 + i, 4, GL_FLOAT, GL_FALSE, 64,
                              (void*)(first * 64 + std::size_t(i) * 16));
}

// Sweeps the caches on every 60th frame only. An evicted asset isn't lost: its next use finds no
// entry and uploads it again.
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
        // An image that no longer exists is dropped at once, however recently it was drawn.
        if (it->second.lastUsed < old || it->second.image.expired()) {
            glDeleteTextures(1, &it->second.tex);
            it = d.uiImages.erase(it);
        } else {
            ++it;
        }
    }
    // Render targets keep their contents for read-back; drop them only once unused for long.
    for (auto it = d.targets.begin(); it != d.targets.end();) {
        // In all, a target must go unused for more than 11 times kEvictAfterFrames, because old
        // already lies one such span back.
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
