// The UI pass: the UI's draw list onto the screen target, clipped per command.
#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/render/detail/GpuImpl.h"

namespace kemudi {

using namespace gpu;

// Goes over the commands twice: first to build one filtered index list with a range per command,
// then, after a single upload, to draw those ranges in order. Depth is off, so later commands
// cover earlier ones. The early return on no vertices also keeps vertexCount - 1 below from
// wrapping around.
void RenderSystem::Gpu::DrawUi(const UiDrawList& list, RenderStats& stats) {
    auto& d = *d_;
    if (list.Empty() || list.vertices.empty()) return;
    glBindFramebuffer(GL_FRAMEBUFFER, d.screen.fbo);
    glViewport(0, 0, d.screenW, d.screenH);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that coverage adds up: 0.5 over 0.5 gives 0.5 + 0.5 * 0.5 =
    // 0.75, where the colour factors would give 0.5.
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
    // Indices come from the UI: keep them inside the vertices it gave. Triangles with no
    // opacity at all (a fade waiting for its turn over the whole screen) are left out:
    // blending them changes no pixel, and a software renderer would still pay for each.
    const auto indexCount = std::uint32_t(list.indices.size());
    // Reads the packed alpha, so the vertices must be converted before this is called.
    auto seen = [&](std::uint32_t i) { return d.spriteVerts[i].color[3] != 0; };
    d.spriteIdx.clear();
    d.uiRanges.clear();
    for (const auto& cmd : list.commands) {
        const auto first = std::uint32_t(d.spriteIdx.size());
        // Subtracting from indexCount avoids the overflow that firstIndex + indexCount could have.
        // With 100 indices, a command at 90 asking for 30 gets 90..100, which makes three
        // triangles and drops the odd index 99.
        const std::uint32_t begin = std::min(cmd.firstIndex, indexCount);
        const std::uint32_t end = begin + std::min(cmd.indexCount, indexCount - begin);
        for (std::uint32_t i = begin; i + 2 < end; i += 3) {
            const std::uint32_t a = std::min(list.indices[i], vertexCount - 1),
                                b = std::min(list.indices[i + 1], vertexCount - 1),
                                c = std::min(list.indices[i + 2], vertexCount - 1);
            // One visible corner is enough to keep a triangle, since a gradient may fade out from
            // it.
            if (!seen(a) && !seen(b) && !seen(c)) continue;
            d.spriteIdx.insert(d.spriteIdx.end(), {a, b, c});
        }
        // Added even when the range is empty, so that uiRanges[k] stays matched to commands[k] in
        // the draw loop.
        d.uiRanges.emplace_back(first, std::uint32_t(d.spriteIdx.size()) - first);
    }
    // The element buffer binding belongs to the vertex array object, so this fills the buffer
    // attached to spriteVao and needs that bound first.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(d.spriteIdx.size() * 4), d.spriteIdx.data(),
                 GL_STREAM_DRAW);
    glUseProgram(d.sprite.id);
    // One unit is one pixel with the origin at the bottom left, the same convention glScissor
    // uses, so clip rectangles need no flip.
    const Mat4 ortho = glm::ortho(0.0f, float(d.screenW), 0.0f, float(d.screenH), -1.0f, 1.0f);
    glUniformMatrix4fv(d.sprite.Loc("u_viewProj"), 1, GL_FALSE, glm::value_ptr(ortho));
    glUniform4f(d.sprite.Loc("u_tint"), 1, 1, 1, 1);
    glActiveTexture(GL_TEXTURE0);
    for (std::size_t k = 0; k < list.commands.size(); ++k) {
        const auto& cmd = list.commands[k];
        const auto [firstIndex, count] = d.uiRanges[k];
        if (count == 0) continue;
        if (cmd.clip) {
            // Rounds outwards so that partly covered pixels stay: x 10.4 with width 20.2 gives 10
            // and ceil(30.6) - 10 = 21. A negative size becomes 0, as glScissor rejects negative
            // ones, and the command is skipped.
            const int x = int(std::floor(cmd.clipRect.x)), y = int(std::floor(cmd.clipRect.y));
            const int w = std::max(0, int(std::ceil(cmd.clipRect.x + cmd.clipRect.width)) - x);
            const int h = std::max(0, int(std::ceil(cmd.clipRect.y + cmd.clipRect.height)) - y);
            if (w == 0 || h == 0) continue;
            glEnable(GL_SCISSOR_TEST);
            glScissor(x, y, w, h);
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        // A command's texture wins over its image.
        const GLuint tex = cmd.texture ? d.UseTexture(cmd.texture.get()) : d.UseUiImage(cmd.image);
        glBindTexture(GL_TEXTURE_2D, tex);
        // The offset is in bytes, four for each 32-bit index.
        glDrawElements(GL_TRIANGLES, GLsizei(count), GL_UNSIGNED_INT,
                       (void*)(std::size_t(firstIndex) * 4));
        ++stats.drawCalls;
        ++stats.uiDrawCalls;
        stats.triangles += int(count / 3);
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

}  // namespace kemudi
