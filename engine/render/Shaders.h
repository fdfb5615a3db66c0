/*
 * Holds the shader bodies for three kinds of drawing: meshes, the shadow map's depth pass, and
 * sprites. The mesh pair is one text with many variants, cut down by #ifdef, and the vertex stage
 * fills v_normal, v_light and v_shadow only under the matching defines, so both stages must be
 * compiled with the same set. The mesh and shadow passes read position from location 0 and the
 * model matrix from 4 to 7, so the same buffers can feed both. Sprites number their attributes
 * differently (location 1 is the UV, not the normal) and need a vertex layout of their own.
 */
#pragma once
// GLSL sources, written once for GL 3.3 core and GLES 3.0: the version line, precision
// statements and a variant's #defines are put in front by ShaderSource().
#include <string>

namespace kemudi::shaders {

// The bodies carry no #version line, which GLSL wants first, so they go through here before
// compiling. Some defines act only inside another: VERTEX_LIGHT and SHADOWS need LIT, SOFT_SHADOWS
// needs SHADOWS, MUD_TEX needs MUD. With no defines at all a mesh is drawn as texture times
// material colour times vertex colour, without light or fog.
std::string ShaderSource(const char* body, bool gles, bool fragment,
                         const std::string& defines = {});

// Put in front of both mesh stages, after the variant's #defines.
inline constexpr const char* kMeshCommon = R"(
uniform float u_smoothness;
// Schlick's cheap stand-in for pow(x, e): the same highlight, no exp/log per pixel.
float Highlight(vec3 n, vec3 h, float ndl) {
    float x = max(dot(n, h), 0.0);
    float e = mix(8.0, 96.0, u_smoothness);
    return ndl > 0.0 ? x / (e - e * x + x) * u_smoothness : 0.0;
}
)";

// Meshes; the model matrix comes per instance (locations 4..7). Each material draws with
// the variant of only the features it uses (MeshVariant bits, compiled on first use): on a
// software renderer every instruction costs per pixel, and a shader without `discard`
// lets the depth test run before it.
inline constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
layout(location = 4) in vec4 a_model0;
layout(location = 5) in vec4 a_model1;
layout(location = 6) in vec4 a_model2;
layout(location = 7) in vec4 a_model3;
uniform mat4 u_viewProj;
uniform mat4 u_shadowMatrix;
uniform float u_shadowNormalBias;
uniform vec4 u_mainST;
uniform vec3 u_toLight;
uniform vec3 u_cameraPos;
out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;
out vec4 v_shadow;
out vec4 v_light;  // VERTEX_LIGHT: diffuse of the front, the back; highlight of each
void main() {
    mat4 model = mat4(a_model0, a_model1, a_model2, a_model3);
    vec4 world = model * vec4(a_position, 1.0);
    v_world = world.xyz;
    v_uv = a_uv * u_mainST.xy + u_mainST.zw;
    v_color = a_color;
    gl_Position = u_viewProj * world;
#ifdef LIT
    // Normals take the inverse transpose; for rotation times scale that is the model
    // matrix applied to the normal divided by the squared scale (no inverse per vertex).
    mat3 m3 = mat3(model);
    vec3 invScale2 = vec3(1.0 / max(dot(m3[0], m3[0]), 1e-12), 1.0 / max(dot(m3[1], m3[1]), 1e-12),
                          1.0 / max(dot(m3[2], m3[2]), 1e-12));
    vec3 n = m3 * (a_normal * invScale2);
    float len = length(n);
    n = len > 1e-8 ? n / len : vec3(0.0, 1.0, 0.0);
    v_normal = n;
#ifdef VERTEX_LIGHT
    // Lit once a corner and blended across the face: the low levels' boxy world looks the
    // same, and the pixels are spared the work.
    vec3 h = normalize(u_toLight + normalize(u_cameraPos - world.xyz));
    float front = max(dot(n, u_toLight), 0.0), back = max(dot(-n, u_toLight), 0.0);
    v_light = vec4(front, back, Highlight(n, h, front), Highlight(-n, h, back));
#endif
#ifdef SHADOWS
    v_shadow = u_shadowMatrix * vec4(world.xyz + n * u_shadowNormalBias, 1.0);
#endif
#endif
}
)";

// The order of the steps matters: cutoff tests the alpha before any other work, mud covers the
// surface before it is lit, emission is added after light and shadow so neither dims it, and fog
// goes over everything. Mud at amount 0.5 gives 0.675 where the mask is 0 and 0.325 where it is 1;
// amount 0 gives none, amount 1 covers fully, before the mud colour's alpha scales it. Points
// outside the shadow map count as lit. A shadow strength of 0.6 leaves 0.4 of the sunlight in full
// shadow. Fog from 50 to 150 is half mixed in at distance 100.
inline constexpr const char* kMeshFragment = R"(
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
in vec4 v_shadow;
in vec4 v_light;
uniform sampler2D u_mainTex;
uniform sampler2D u_mudTex;
uniform sampler2D u_emissionMap;
uniform highp sampler2DShadow u_shadowMap;
uniform vec4 u_color;
uniform vec3 u_emissionColor;
uniform float u_mudAmount;
uniform vec4 u_mudColor;
uniform float u_cutoff;
uniform vec3 u_toLight;
uniform vec3 u_lightColor;
uniform vec3 u_ambient;
uniform vec3 u_cameraPos;
uniform float u_shadowStrength;
uniform float u_shadowTexel;
uniform vec2 u_fog;  // start, end
uniform vec3 u_fogColor;
out vec4 o_color;

#ifdef MUD
float hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
float noise(vec2 p) {
    vec2 i = floor(p);
    vec2 f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(hash(i), hash(i + vec2(1.0, 0.0)), f.x),
               mix(hash(i + vec2(0.0, 1.0)), hash(i + vec2(1.0, 1.0)), f.x), f.y);
}
#endif

#ifdef SHADOWS
float ShadowLight() {
    vec3 p = v_shadow.xyz / v_shadow.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
#ifdef SOFT_SHADOWS
    // Four filtered taps half a texel apart: a soft 3x3-texel edge for the price of four.
    float s = texture(u_shadowMap, vec3(p.xy + vec2(-0.5, -0.5) * u_shadowTexel, p.z));
    s += texture(u_shadowMap, vec3(p.xy + vec2(0.5, -0.5) * u_shadowTexel, p.z));
    s += texture(u_shadowMap, vec3(p.xy + vec2(-0.5, 0.5) * u_shadowTexel, p.z));
    s += texture(u_shadowMap, vec3(p.xy + vec2(0.5, 0.5) * u_shadowTexel, p.z));
    return s * 0.25;
#else
    return texture(u_shadowMap, p);  // one filtered tap: a 2x2-texel edge
#endif
}
#endif

void main() {
    vec4 albedo = texture(u_mainTex, v_uv) * u_color * v_color;
#ifdef CUTOFF
    if (albedo.a < u_cutoff) discard;
#endif
#ifdef MUD
    vec3 mud = u_mudColor.rgb;
    float mask;
#ifdef MUD_TEX
    vec4 m = texture(u_mudTex, v_uv);
    mud *= m.rgb;
    mask = 1.0 - m.a;
#else
    mask = noise(v_uv * 9.0) * 0.6 + noise(v_uv * 31.0) * 0.4;
#endif
    float k = clamp(u_mudAmount * 1.35 - mask * 0.35, 0.0, 1.0) * u_mudColor.a;
    albedo.rgb = mix(albedo.rgb, mud, k);
#endif
    vec3 rgb = albedo.rgb;
#ifdef LIT
    {
#ifdef VERTEX_LIGHT
        float ndl = gl_FrontFacing ? v_light.x : v_light.y;
        float highlight = gl_FrontFacing ? v_light.z : v_light.w;
#else
        vec3 n = normalize(v_normal);
        if (!gl_FrontFacing) n = -n;
        float ndl = max(dot(n, u_toLight), 0.0);
        float highlight = Highlight(n, normalize(u_toLight + normalize(u_cameraPos - v_world)), ndl);
#endif
        float lightness = 1.0;
#ifdef SHADOWS
        if (ndl > 0.0) lightness = mix(1.0, ShadowLight(), u_shadowStrength);
#endif
        rgb = albedo.rgb * (u_ambient + u_lightColor * ndl * lightness) + u_lightColor * highlight * lightness;
    }
#endif
#ifdef EMISSION
    rgb += u_emissionColor * texture(u_emissionMap, v_uv).rgb;
#endif
#ifdef FOG
    {
        float d = length(u_cameraPos - v_world);
        float f = clamp((d - u_fog.x) / max(u_fog.y - u_fog.x, 0.001), 0.0, 1.0);
        rgb = mix(rgb, u_fogColor, f);
    }
#endif
    o_color = vec4(rgb, albedo.a);
}
)";

// Depth only, into the shadow map.
inline constexpr const char* kShadowVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 4) in vec4 a_model0;
layout(location = 5) in vec4 a_model1;
layout(location = 6) in vec4 a_model2;
layout(location = 7) in vec4 a_model3;
uniform mat4 u_viewProj;
void main() {
    mat4 model = mat4(a_model0, a_model1, a_model2, a_model3);
    gl_Position = u_viewProj * (model * vec4(a_position, 1.0));
}
)";

// The colour is a constant, as the shadow map needs only the depth that comes from gl_Position.
// The vertex stage passes on no UVs and nothing is discarded here, so a mesh drawn with this pair
// casts the shadow of its whole triangles, whatever its texture's alpha.
inline constexpr const char* kShadowFragment = R"(
out vec4 o_color;
void main() { o_color = vec4(1.0); }
)";

// Screen-space 2D (UI) and world-space billboards (particles): positions, UVs, colours.
inline constexpr const char* kSpriteVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform mat4 u_viewProj;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = u_viewProj * vec4(a_position, 1.0);
}
)";

// Texture, vertex colour and tint are multiplied channel by channel, alpha included: alphas of
// 0.8, 0.5 and 0.5 give 0.2. White in any of the three leaves the other two unchanged. No light,
// fog or cutoff applies, and fully transparent pixels are still written, so how they mix with what
// lies behind depends on the blend state at the draw.
inline constexpr const char* kSpriteFragment = R"(
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_tex;
uniform vec4 u_tint;
out vec4 o_color;
void main() { o_color = texture(u_tex, v_uv) * v_color * u_tint; }
)";

}  // namespace kemudi::shaders
