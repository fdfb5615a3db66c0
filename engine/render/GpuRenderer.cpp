// The GL side's frame around the passes: shader programs and the screen targets it sets
// up, the resolve of the scene view, the blit to the window and the read-backs.
#include "engine/render/GpuRenderer.h"

#include <algorithm>

#include "engine/render/Shaders.h"
#include "engine/render/detail/GpuImpl.h"

namespace kemudi {

// The order is fixed by GLSL: #version must come first, and the precision lines must precede any
// float declaration. GLES fragment shaders have no default float precision, so without those lines
// they would not compile. The defines go before the body so that its #if blocks can see them.
std::string shaders::ShaderSource(const char* body, bool gles, bool fragment,
                                  const std::string& defines) {
    std::string s = gles ? "#version 300 es\n" : "#version 330 core\n";
    if (gles)
        s += fragment ? "precision highp float;\nprecision highp int;\n"
                      : "precision highp float;\n";
    return s + defines + body;
}

namespace gpu {

namespace {
// Returns 0 on failure, with the driver's log in why and the shader object already deleted, so the
// caller has nothing to clean up for it.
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
}  // namespace

// Compiles both stages with the same defines, so their interfaces match. If a stage fails to
// compile, prog.id is not touched; if linking fails, it holds the failed program, which
// MeshProgram deletes and resets to 0.
bool Link(Program& prog, const char* vs, const char* fs, bool gles, std::string& why,
          const std::string& defines) {
    GLuint v = Compile(GL_VERTEX_SHADER, shaders::ShaderSource(vs, gles, false, defines), why);
    if (!v) return false;
    GLuint f = Compile(GL_FRAGMENT_SHADER, shaders::ShaderSource(fs, gles, true, defines), why);
    if (!f) {
        glDeleteShader(v);
        return false;
    }
    prog.id = glCreateProgram();
    glAttachShader(prog.id, v);
    glAttachShader(prog.id, f);
    glLinkProgram(prog.id);
    // GL only flags an attached shader for deletion and frees it together with the program, so
    // this is valid right after linking.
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

}  // namespace gpu

using namespace gpu;

// Builds a shader variant on first request and caches it by its bit mask. A failed variant stays
// in the map with id 0, so later calls return null at once instead of compiling again each time;
// why is filled only by the first failure.
gpu::MeshProgram* RenderSystem::Gpu::Impl::MeshProgram(unsigned variant, std::string& why) {
    auto it = meshPrograms.find(variant);
    if (it != meshPrograms.end()) return it->second.prog.id ? &it->second : nullptr;
    auto& mp = meshPrograms[variant];
    static const std::pair<unsigned, const char*> kDefines[] = {
        {kMeshLit, "LIT"}, {kMeshShadows, "SHADOWS"},          {kMeshCutoff, "CUTOFF"},
        {kMeshMud, "MUD"}, {kMeshMudTex, "MUD_TEX"},           {kMeshEmission, "EMISSION"},
        {kMeshFog, "FOG"}, {kMeshSoftShadows, "SOFT_SHADOWS"}, {kMeshVertexLight, "VERTEX_LIGHT"}};
    std::string defines;
    // Each set bit adds one line: kMeshLit | kMeshFog gives "#define LIT" and "#define FOG". The
    // shared code is appended after them so that it can depend on them as well.
    for (auto& [bit, name] : kDefines)
        if (variant & bit) defines += std::string("#define ") + name + "\n";
    defines += shaders::kMeshCommon;
    if (!Link(mp.prog, shaders::kMeshVertex, shaders::kMeshFragment, gles, why, defines)) {
        if (mp.prog.id) glDeleteProgram(mp.prog.id);
        mp.prog.id = 0;
        return nullptr;
    }
    // glUniform1i writes to the current program, hence the bind. Sampler units are program state
    // and persist, so they are set once here. The new program is left current, which matters to a
    // caller that had another one bound.
    glUseProgram(mp.prog.id);
    glUniform1i(mp.prog.Loc("u_mainTex"), 0);
    glUniform1i(mp.prog.Loc("u_mudTex"), 1);
    glUniform1i(mp.prog.Loc("u_shadowMap"), 2);
    glUniform1i(mp.prog.Loc("u_emissionMap"), 3);
    return &mp;
}

// Needs a current GL context, as it creates the programs, textures and buffers that the passes
// share. Returns false with the reason in why as soon as a step fails.
bool RenderSystem::Gpu::Init(std::string& why) {
    auto& d = *d_;
    d.gles = !epoxy_is_desktop_gl();
    // epoxy reports the version as major * 10 + minor, so 33 means 3.3 and 30 means 3.0.
    if (epoxy_gl_version() < (d.gles ? 30 : 33)) {
        why = "GL " + std::to_string(epoxy_gl_version()) +
              " is too old (3.3 core or GLES 3.0 needed)";
        return false;
    }
    // The fullest variant now, so a GL that cannot compile it fails here, not mid-game.
    if (!d.MeshProgram(kMeshAll, why)) return false;
    if (!Link(d.shadow, shaders::kShadowVertex, shaders::kShadowFragment, d.gles, why))
        return false;
    if (!Link(d.sprite, shaders::kSpriteVertex, shaders::kSpriteFragment, d.gles, why))
        return false;
    glUseProgram(d.sprite.id);
    glUniform1i(d.sprite.Loc("u_tex"), 0);
    glUseProgram(0);

    // One white texel: sampling it gives 1 in every channel, so a shader that multiplies by its
    // texture leaves the colour unchanged. The minifying filter must be set, because GL's default
    // expects mipmaps and the texture would count as incomplete.
    glGenTextures(1, &d.whiteTex);
    glBindTexture(GL_TEXTURE_2D, d.whiteTex);
    const std::uint8_t white[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenBuffers(1, &d.instanceVbo);

    // A soft round spot: white everywhere, with alpha falling from the centre to 0 at the
    // inscribed circle.
    constexpr int kSpot = 32;
    std::vector<std::uint8_t> spot(kSpot * kSpot * 4);
    for (int y = 0; y < kSpot; ++y)
        for (int x = 0; x < kSpot; ++x) {
            // Samples at texel centres, mapped to -1..1: x = 0 gives -0.96875 and x = 31 gives
            // 0.96875, so the spot is symmetric.
            const float dx = (x + 0.5f) / kSpot * 2.0f - 1.0f,
                        dy = (y + 0.5f) / kSpot * 2.0f - 1.0f;
            // One minus the distance from the centre. Corners lie beyond distance 1 and are
            // clamped to 0.
            const float a = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
            auto* p = &spot[std::size_t(y * kSpot + x) * 4];
            p[0] = p[1] = p[2] = 255;
            // Smoothstep flattens the slope at both ends, so neither the centre nor the rim shows
            // a crease: 0.5 stays 0.5, while 0.25 drops to about 0.16.
            p[3] = Unorm(a * a * (3.0f - 2.0f * a));
        }
    glGenTextures(1, &d.spotTex);
    glBindTexture(GL_TEXTURE_2D, d.spotTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSpot, kSpot, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 spot.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // With the default repeat mode, linear filtering at the border would blend in texels from the
    // opposite edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    glGenVertexArrays(1, &d.spriteVao);
    glGenBuffers(1, &d.spriteVbo);
    glGenBuffers(1, &d.spriteEbo);
    // The vertex array records the attribute layout and the element buffer binding, so both are
    // set while it is bound. It is unbound afterwards so that later element buffer binds do not
    // change it.
    glBindVertexArray(d.spriteVao);
    glBindBuffer(GL_ARRAY_BUFFER, d.spriteVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex),
                          (void*)offsetof(SpriteVertex, position));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex),
                          (void*)offsetof(SpriteVertex, uv));
    glEnableVertexAttribArray(2);
    // Normalised: colour bytes 0..255 reach the shader as 0..1.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(SpriteVertex),
                          (void*)offsetof(SpriteVertex, color));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, d.spriteEbo);
    glBindVertexArray(0);

    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples_);
    // Lets a fragment at exactly the stored depth pass, so the same geometry can be drawn again
    // over itself.
    glDepthFunc(GL_LEQUAL);
    return true;
}

std::string RenderSystem::Gpu::RendererName() const {
    const auto* s = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return s ? s : "";
}

// Decides where the scene is drawn this frame: straight into the screen target, or into a separate
// scene target when multisampling or a render scale other than 1 requires it. The targets are
// sized to match, and ResolveScene relies on the choice made here.
void RenderSystem::Gpu::BeginFrame(int screenW, int screenH, const QualitySettings& q,
                                   RenderStats&) {
    auto& d = *d_;
    ++d.frame;
    d.mipLimit = q.GlobalTextureMipmapLimit();
    d.vertexLighting = !q.PixelLighting();
    d.screenW = std::max(screenW, 1);
    d.screenH = std::max(screenH, 1);
    d.screen.Ensure(d.screenW, d.screenH, 0, true);
    const int samples = std::min(q.AntiAliasing(), maxSamples_);
    // A 1280 x 720 screen at scale 0.75 gives a 960 x 540 scene. The minimum of 1 keeps a tiny
    // scale from producing an empty target.
    d.sceneW = std::max(1, int(std::lround(d.screenW * q.RenderScale())));
    d.sceneH = std::max(1, int(std::lround(d.screenH * q.RenderScale())));
    d.useSceneTarget = samples > 1 || d.sceneW != d.screenW || d.sceneH != d.screenH;
    if (d.useSceneTarget) {
        d.scene.Ensure(d.sceneW, d.sceneH, samples > 1 ? samples : 0, true);
        // The intermediate target is needed only when the scene is both multisampled and scaled;
        // in the other cases one blit does the job, so its memory is released.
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
    // Per-frame flags start cleared: unless sceneUsed is set later in the frame, ResolveScene
    // copies nothing.
    d.sceneUsed = false;
    d.shadowsReady = false;
    glBindFramebuffer(GL_FRAMEBUFFER, d.screen.fbo);
    // The scissor test also limits glClear, so one left on from earlier drawing would clear only
    // part of the target.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, d.screenW, d.screenH);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void RenderSystem::Gpu::ResolveScene() {
    auto& d = *d_;
    // Without a separate target the scene is already on the screen, and an unused one has nothing
    // from this frame to copy; blitting it would overwrite the screen.
    if (!d.useSceneTarget || !d.sceneUsed) return;
    // Blits are cut by the scissor rectangle as well.
    glDisable(GL_SCISSOR_TEST);
    const bool scaled = d.sceneW != d.screenW || d.sceneH != d.screenH;
    GLuint src = d.scene.fbo;
    if (d.scene.samples > 0 && scaled) {
        // A multisampled source can only be resolved at its own size.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, d.scene.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, d.resolve.fbo);
        glBlitFramebuffer(0, 0, d.sceneW, d.sceneH, 0, 0, d.sceneW, d.sceneH, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
        src = d.resolve.fbo;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, src);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, d.screen.fbo);
    // Stretches to the screen size with linear filtering. At equal sizes this single blit also
    // resolves a multisampled source, which is why the step above is skipped then.
    glBlitFramebuffer(0, 0, d.sceneW, d.sceneH, 0, 0, d.screenW, d.screenH, GL_COLOR_BUFFER_BIT,
                      scaled ? GL_LINEAR : GL_NEAREST);
    // Leaves the screen target bound, so what is drawn next lands on top of the resolved scene.
    glBindFramebuffer(GL_FRAMEBUFFER, d.screen.fbo);
}

// Framebuffer 0 is the window's own. The picture is stretched with nearest filtering if the window
// size differs from the screen target's.
void RenderSystem::Gpu::BlitToWindow(int windowW, int windowH) {
    auto& d = *d_;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, d.screen.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, d.screenW, d.screenH, 0, 0, windowW, windowH, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Blocks until the GPU has completed all commands issued so far.
void RenderSystem::Gpu::Finish() { glFinish(); }

bool RenderSystem::Gpu::ReadScreen(Bitmap& out) {
    auto& d = *d_;
    // There is no screen target before the first BeginFrame.
    if (!d.screen.fbo) return false;
    out = Bitmap(d.screenW, d.screenH);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, d.screen.fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // glReadPixels delivers the bottom row first, which is Bitmap's own row order, so no flip is
    // needed. The Bitmap constructor has already sized the pixel buffer for it.
    glReadPixels(0, 0, d.screenW, d.screenH, GL_RGBA, GL_UNSIGNED_BYTE, out.pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return glGetError() == GL_NO_ERROR;
}

bool RenderSystem::Gpu::ReadTexture(const RenderTexture& rt, Bitmap& out) {
    auto& d = *d_;
    // Looks the GPU copy up by the texture's id and returns false, leaving out unchanged, when
    // none with a framebuffer exists.
    auto it = d.targets.find(rt.Id());
    if (it == d.targets.end() || !it->second.fbo) return false;
    const auto& t = it->second;
    // Uses the size of the GPU copy, since those are the pixels being read.
    out = Bitmap(t.w, t.h);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, t.fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, t.w, t.h, GL_RGBA, GL_UNSIGNED_BYTE, out.pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return glGetError() == GL_NO_ERROR;
}

}  // namespace kemudi
