// The UI pass: the UI's draw list onto the screen target, clipped per command.
#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/render/detail/GpuImpl.h"

namespace kemudi {

using namespace gpu;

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
        PackColor(v.color, o.color);
    }
    const auto vertexCount = std::uint32_t(list.vertices.size());
    glBindVertexArray(d.spriteVao);
    glBindBuffer(GL_ARRAY_BUFFER, d.spriteVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(d.spriteVerts.size() * sizeof(SpriteVertex)),
                 d.spriteVerts.data(), GL_STREAM_DRAW);
    // Indices come from the UI: keep them inside the vertices it gave.
    d.spriteIdx.resize(list.indices.size());
    for (std::size_t i = 0; i < list.indices.size(); ++i)
        d.spriteIdx[i] = std::min(list.indices[i], vertexCount - 1);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(d.spriteIdx.size() * 4), d.spriteIdx.data(),
                 GL_STREAM_DRAW);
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
        glDrawElements(GL_TRIANGLES, GLsizei(count), GL_UNSIGNED_INT,
                       (void*)(std::size_t(cmd.firstIndex) * 4));
        ++stats.drawCalls;
        ++stats.uiDrawCalls;
        stats.triangles += int(count / 3);
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

}  // namespace kemudi
