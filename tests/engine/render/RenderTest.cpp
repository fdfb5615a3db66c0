// Frames drawn offscreen through EGL and checked pixel by pixel. Every test skips when
// no offscreen GL context can be made.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/anim/ParticleSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/StateDump.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/render/UiDraw.h"
#include "TestScene.h"

using namespace kemudi;

namespace {

// Builds small scenes, draws them into a 160 x 120 offscreen image and checks pixels, draw counts
// and visibility. The Offscreen fixture opens the render system and offers helpers for cameras,
// boxes and lights; its Frame advances the runtime one step and reads the image back. A test
// therefore arranges the scene, calls Frame and only then looks at rs->Stats(), which describes
// the latest frame. Image rows start at the bottom, as WorldToScreenPoint does, so a projected
// point can be used directly as a pixel position.
constexpr int kW = 160, kH = 120;

// Lights do not affect this material, so a pixel can be compared with the exact colour given here.
std::shared_ptr<Material> Unlit(Color c) {
    auto m = std::make_shared<Material>("Unlit");
    m->color = c;
    return m;
}

// The weights add up to 1, so a grey keeps its own value and white gives 1.
float Luma(const Color& c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; }

// Alpha is ignored. The default tolerance of 0.02 is about five steps of an 8-bit channel.
bool Near(const Color& a, const Color& b, float tol = 0.02f) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

// GoogleTest builds a new fixture for each test, so each starts with its own Runtime and no
// objects left over from another. rs only points at the system that Graphics hands out and is not
// owned here.
class Offscreen : public ::testing::Test {
protected:
    Runtime rt;
    RenderSystem* rs = nullptr;
    // Boxes made without a mesh of their own share this one, which is what lets the renderer draw
    // many of them in one call.
    std::shared_ptr<Mesh> box = Mesh::CreateBox();

    void SetUp() override {
        Log::SetConsole(false);
        rs = &Graphics::System();
        // Skipping inside SetUp also keeps the test body from running, so the bodies can rely on
        // an open context.
        if (!rs->Open({RenderMode::Offscreen, kW, kH})) GTEST_SKIP() << "no offscreen GL context";
        rs->Quality().SetLevel(2);  // no multisampling: exact pixels
    }
    Bitmap Frame() {
        rt.Frame(1.0f / 60.0f);
        Bitmap img;
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns a Bitmap.
        EXPECT_TRUE(rs->ReadScreen(img));
        return img;
    }
    Camera& MakeCamera(const Vec3& pos, const Vec3& lookAt, Color background = {0, 0, 0, 1}) {
        auto& go = GameObject::Create("Camera");
        go.tag = "MainCamera";
        go.transform().SetPosition(pos);
        // The position must be set first, as the direction to the target depends on where the
        // camera stands.
        go.transform().LookAt(lookAt);
        auto& cam = go.AddComponent<Camera>();
        cam.backgroundColor = background;
        return cam;
    }
    MeshRenderer& MakeBox(const Vec3& pos, std::shared_ptr<Material> m,
                          const Vec3& scale = Vec3(1.0f), std::shared_ptr<Mesh> mesh = nullptr) {
        auto& go = GameObject::Create("Box");
        go.transform().SetPosition(pos);
        go.transform().SetLocalScale(scale);
        // A null mesh means the shared box. Tests pass their own for other shapes or to keep boxes
        // from sharing a mesh.
        go.AddComponent<MeshFilter>().sharedMesh = mesh ? mesh : box;
        auto& r = go.AddComponent<MeshRenderer>();
        r.SetSharedMaterial(std::move(m));
        return r;
    }
    // The light's direction comes from its rotation alone: {90, 0, 0} shines straight down.
    Light& MakeSun(const Vec3& euler) {
        auto& go = GameObject::Create("Sun");
        go.transform().SetEulerAngles(euler);
        return go.AddComponent<Light>();
    }
    // Averages a square of 2r + 1 pixels a side, evening out shading across a face. With r = 8
    // around (80, 60) it covers x 72 to 88 and y 52 to 68. The caller keeps the square inside the
    // image.
    static Color MeanAround(const Bitmap& img, int cx, int cy, int r) {
        Color sum{0, 0, 0, 0};
        int n = 0;
        for (int y = cy - r; y <= cy + r; ++y)
            for (int x = cx - r; x <= cx + r; ++x) {
                const Color c = img.GetPixel(x, y);
                sum.r += c.r;
                sum.g += c.g;
                sum.b += c.b;
                ++n;
            }
        return {sum.r / n, sum.g / n, sum.b / n, 1};
    }
};

TEST_F(Offscreen, EmissionKeywordLightsTheLamp) {
    MakeCamera({0, 0, -3}, {0, 0, 0});
    MakeSun({40, 30, 0});
    auto lamp = std::make_shared<Material>("Standard");
    lamp->color = {0.4f, 0.4f, 0.4f, 1};
    // The colour is set while the keyword is still off, so the first frame shows that a colour
    // alone does not glow. Its luma is 0.3 * 0.5 + 0.59 * 0.4 + 0.11 * 0.2 = 0.408, well above the
    // 0.25 asked for below.
    lamp->SetColor("_EmissionColor", {0.5f, 0.4f, 0.2f, 1});
    MakeBox({0, 0, 0}, lamp);

    const float off = Luma(MeanAround(Frame(), kW / 2, kH / 2, 8));
    lamp->EnableKeyword("_EMISSION");
    const float on = Luma(MeanAround(Frame(), kW / 2, kH / 2, 8));
    EXPECT_GT(off, 0.05f);  // the lit cube is there at all
    EXPECT_GT(on, off + 0.25f);
    lamp->DisableKeyword("_EMISSION");
    EXPECT_NEAR(Luma(MeanAround(Frame(), kW / 2, kH / 2, 8)), off, 1e-3f);
}

TEST_F(Offscreen, MudAmountBlendsTheDirtLayer) {
    MakeCamera({0, 0, -3}, {0, 0, 0});
    MakeSun({40, 30, 0});
    auto body = std::make_shared<Material>("Standard");
    body->color = {0.2f, 0.45f, 0.9f, 1};
    MakeBox({0, 0, 0}, body);
    // Camera, light and colour stay the same for all three frames, so any difference comes from
    // the mud amount alone.
    const Color clean = MeanAround(Frame(), kW / 2, kH / 2, 8);
    body->SetFloat("_MudAmount", 1.0f);
    const Color dirty = MeanAround(Frame(), kW / 2, kH / 2, 8);
    body->SetFloat("_MudAmount", 3.0f);  // clamped to fully dirty
    const Color clamped = MeanAround(Frame(), kW / 2, kH / 2, 8);
    EXPECT_LT(dirty.b, clean.b - 0.3f);
    EXPECT_GT(dirty.r, dirty.b);  // brown, not blue
    EXPECT_TRUE(Near(clamped, dirty, 0.005f));
}

// Flips x before culling and inverts face culling around its camera's drawing, as the
// interior mirror does.
class MirrorFlip : public Behaviour {
public:
    bool invert = true;

private:
    void OnPreCull() override {
        auto* cam = GetComponent<Camera>();
        // Both matrices are rebuilt from the camera each frame before the flip. Without this the
        // flip would multiply last frame's flipped projection, and every second frame would come
        // out unmirrored.
        cam->ResetWorldToCameraMatrix();
        cam->ResetProjectionMatrix();
        // Multiplied on the right, the scale negates x in view space before the projection is
        // applied.
        cam->SetProjectionMatrix(cam->ProjectionMatrix() * glm::scale(Mat4(1.0f), Vec3(-1, 1, 1)));
    }
    void OnPreRender() override {
        if (invert) Graphics::System().SetInvertCulling(true);
    }
    // The flag belongs to the whole render system, so it is cleared after this camera. Otherwise
    // whatever is drawn next would be culled the wrong way round.
    void OnPostRender() override { Graphics::System().SetInvertCulling(false); }
};

TEST_F(Offscreen, MirrorProjectionMirrorsAPattern) {
    const Color red{1, 0, 0, 1}, green{0, 1, 0, 1}, black{0, 0, 0, 1};
    auto& cam = MakeCamera({0, 0, 0}, {0, 0, 1});
    auto quad = Mesh::CreateQuad(2, 2);  // one-sided, facing the camera
    MakeBox({-1.2f, 0, 5}, Unlit(red), Vec3(1), quad);
    MakeBox({1.2f, 0, 5}, Unlit(green), Vec3(1), quad);
    // Mirroring swaps left and right but also reverses each triangle's winding, so the picture
    // only survives when culling is inverted with it.
    struct Case {
        bool mirror, invert;
        Color left, right;
    } cases[] = {
        {false, false, red, green},
        {true, true, green, red},
        {true, false, black, black},  // mirrored without inverted culling: every face culled
    };
    MirrorFlip* flip = nullptr;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mirror " << c.mirror << " invert " << c.invert);
        // The component is added at the first mirrored case and kept for the next, which only
        // changes its invert flag. A second one would flip the picture back.
        if (c.mirror && !flip) flip = &cam.gameObject().AddComponent<MirrorFlip>();
        if (flip) flip->invert = c.invert;
        if (!c.mirror) cam.ResetProjectionMatrix();
        const Bitmap img = Frame();
        EXPECT_TRUE(Near(img.GetPixel(kW / 4, kH / 2), c.left));
        EXPECT_TRUE(Near(img.GetPixel(3 * kW / 4, kH / 2), c.right));
    }
    // The hooks must leave the shared flag as they found it after the last frame.
    EXPECT_FALSE(rs->InvertCulling());
}

TEST_F(Offscreen, RenderTargetCameraDrawsIntoItsTexture) {
    const Color red{1, 0, 0, 1}, blue{0, 0, 1, 1}, grey{0.2f, 0.2f, 0.2f, 1};
    auto target = std::make_shared<RenderTexture>(32, 32);
    // The mirror camera sees a red box on blue, far away from the main view.
    auto& mirror = MakeCamera({100, 0, -3}, {100, 0, 0}, blue);
    // MakeCamera tags each camera as the main one. Removing the tag here leaves only the screen
    // camera with it.
    mirror.gameObject().tag = "Untagged";
    mirror.targetTexture = target;
    mirror.depth = 5;  // still drawn before the screen camera, which shows its texture
    MakeBox({100, 0, 0}, Unlit(red), Vec3(1.2f));
    // The main camera looks at a panel that shows the texture.
    MakeCamera({0, 0, -3}, {0, 0, 0}, grey);
    auto panel = std::make_shared<Material>("Unlit");
    panel->mainTexture = target;
    // Almost flat and facing the camera, the panel shows the middle of the texture at the middle
    // of the screen.
    MakeBox({0, 0, 0}, panel, {1.5f, 1.5f, 0.01f});

    const Bitmap screen = Frame();
    Bitmap tex;
    ASSERT_TRUE(rs->ReadPixels(*target, tex));
    ASSERT_EQ(tex.width, 32);
    EXPECT_TRUE(Near(tex.GetPixel(16, 16), red));
    EXPECT_TRUE(Near(tex.GetPixel(1, 1), blue));
    EXPECT_TRUE(
        Near(screen.GetPixel(kW / 2, kH / 2), red));  // this frame's texture, not last frame's
    EXPECT_TRUE(Near(screen.GetPixel(2, 2), grey));   // the target camera left the screen alone
    EXPECT_EQ(rs->Stats().cameras, 2);

    rs->Quality().SetTextureCameraInterval(2);  // as the low levels: every other frame
    std::set<int> cameras;
    // Four frames cover both kinds: those that redraw the texture count two cameras, those that
    // skip it count one.
    for (int i = 0; i < 4; ++i) {
        const Bitmap again = Frame();
        cameras.insert(rs->Stats().cameras);
        EXPECT_TRUE(Near(again.GetPixel(kW / 2, kH / 2), red));  // the texture keeps its picture
    }
    EXPECT_EQ(cameras, (std::set<int>{1, 2}));
}

TEST_F(Offscreen, OrthographicTopDownCameraPlacesThingsWhereItSays) {
    // A minimap camera: straight down, turned with the player's heading of 90 degrees.
    auto& cam = MakeCamera({0, 30, 0}, {0, 0, 0});
    // Looking straight down leaves the heading open, so the angles are given outright: 90 about x
    // points the camera down, 90 about y turns it to face east. East is then up on the screen and
    // north is left.
    cam.transform().SetEulerAngles({90, 90, 0});
    cam.orthographic = true;
    // Half the height of the view in metres, so 120 pixels cover 10 m.
    cam.orthographicSize = 5;
    MakeBox({0, 0, 0}, Unlit({1, 0, 0, 1}), Vec3(1));
    MakeBox({0, 0, 3}, Unlit({0, 0, 1, 1}), Vec3(1));  // 3 m north: screen left once turned
    const Bitmap img = Frame();
    EXPECT_TRUE(Near(img.GetPixel(kW / 2, kH / 2), {1, 0, 0, 1}));
    const Vec3 north = cam.WorldToScreenPoint({0, 0, 3});
    // 3 m at 12 px each is 36 px left of the middle: 80 - 36 = 44.
    EXPECT_NEAR(north.x, kW / 2 - 3.0f * kH / 10.0f, 0.5f);  // 12 px per metre: 120 px for 10 m
    EXPECT_NEAR(north.y, kH / 2, 0.5f);
    EXPECT_TRUE(Near(img.GetPixel(int(north.x), int(north.y)), {0, 0, 1, 1}));
}

TEST_F(Offscreen, FarClipCullsRenderersBeyondIt) {
    auto& cam = MakeCamera({0, 0, 0}, {0, 0, 1});
    cam.farClipPlane = 50;
    MakeBox({-3, 0, 20}, Unlit({1, 0, 0, 1}), Vec3(2));
    // At z = 80 with a size of 8, the box spans 76 to 84: wholly beyond the first clip distance of
    // 50 and wholly within the second of 100.
    auto& far = MakeBox({12, 0, 80}, Unlit({0, 1, 0, 1}), Vec3(8));
    Bitmap img = Frame();
    EXPECT_EQ(rs->Stats().visibleRenderers, 1);
    EXPECT_EQ(rs->Stats().culledRenderers, 1);
    // The far plane changes depth only, not where a point lands on the screen, so this position
    // stays good after the clip distance is raised.
    const Vec3 at = cam.WorldToScreenPoint(far.transform().Position());
    EXPECT_TRUE(Near(img.GetPixel(int(at.x), int(at.y)), {0, 0, 0, 1}));
    EXPECT_FALSE(far.IsVisible());

    cam.farClipPlane = 100;
    img = Frame();
    EXPECT_EQ(rs->Stats().visibleRenderers, 2);
    EXPECT_TRUE(Near(img.GetPixel(int(at.x), int(at.y)), {0, 1, 0, 1}));
    EXPECT_TRUE(far.IsVisible());
}

TEST_F(Offscreen, BatchingDrawsTheSameImageInFewerCalls) {
    MakeCamera({0, 8, -14}, {0, 0, 0}, {0.4f, 0.5f, 0.7f, 1});
    MakeSun({50, -30, 0});
    auto crate = std::make_shared<Material>("Standard");
    crate->mainTexture = MakeCheckerTexture(16, {1, 1, 1, 1}, {0.5f, 0.3f, 0.1f, 1}, 4);
    // 64 boxes of one mesh and one material, 1.5 apart and centred on the origin: x and z run from
    // -5.25 to 5.25.
    for (int z = 0; z < 8; ++z)
        for (int x = 0; x < 8; ++x) MakeBox({x * 1.5f - 5.25f, 0, z * 1.5f - 5.25f}, crate);

    rs->Quality().SetBatching(false);
    const Bitmap unbatched = Frame();
    // Copied by value, because the next frame replaces the counters.
    const RenderStats off = rs->Stats();
    rs->Quality().SetBatching(true);
    const Bitmap batched = Frame();
    const RenderStats on = rs->Stats();

    EXPECT_EQ(off.sceneDrawCalls, 64);
    EXPECT_EQ(on.sceneDrawCalls, 1);
    // Batching may only merge calls. The same 64 * 12 = 768 triangles must still be drawn.
    EXPECT_EQ(on.triangles, off.triangles);
    EXPECT_EQ(on.visibleRenderers, 64);
    // Every byte has to match, with no tolerance, so merging may not shift a single edge or shade.
    EXPECT_TRUE(batched.pixels == unbatched.pixels);
}

// Boxes of their own meshes below a root that stands still: one draw while nothing
// changes, the same picture as drawn one by one, and the batch breaks up once a member
// moves (which then shows where it went).
TEST_F(Offscreen, StaticBatchDrawsTheStillTownInOneCallUntilAMemberMoves) {
    auto& cam = MakeCamera({16, 8, 2}, {16, 0, 16}, {0.4f, 0.5f, 0.7f, 1});
    MakeSun({50, -30, 0});
    auto crate = std::make_shared<Material>("Standard");
    crate->mainTexture = MakeCheckerTexture(16, {1, 1, 1, 1}, {0.5f, 0.3f, 0.1f, 1}, 4);
    auto& town = GameObject::Create("Town");
    std::vector<MeshRenderer*> boxes;
    for (int z = 0; z < 4; ++z)
        for (int x = 0; x < 4; ++x) {
            // Each box gets a mesh of its own, so drawing by shared mesh cannot merge them. Any
            // saving must come from the static batch.
            auto& r =
                MakeBox({10 + x * 4.0f, 0, 10 + z * 4.0f}, crate, Vec3(1.0f), Mesh::CreateBox());
            r.transform().SetParent(&town.transform(), true);
            // Turned by different amounts, from 0 to 3 * 20 + 3 * 7 = 81 degrees, so a batch that
            // lost a member's rotation would show in the picture.
            r.transform().SetEulerAngles({0, float(x * 20 + z * 7), 0});
            boxes.push_back(&r);
        }
    // A mirrored plane, as the roads' mirrored tiles are: its face must stay up.
    auto& tile = MakeBox({22, 0, 6}, crate, {1, 1, -1}, Mesh::CreatePlane(3, 3));
    tile.transform().SetParent(&town.transform(), true);
    const Vec3 onTile = cam.WorldToScreenPoint({22, 0, 6});
    const Color sky{0.4f, 0.5f, 0.7f, 1};
    const Bitmap apart = Frame();
    // 16 boxes and the tile, one draw each.
    EXPECT_EQ(rs->Stats().sceneDrawCalls, 17);
    EXPECT_FALSE(Near(apart.GetPixel(int(onTile.x), int(onTile.y)), sky));

    rs->CombineStatic(town);
    const Bitmap batched = Frame();
    EXPECT_EQ(rs->Stats().sceneDrawCalls, 1);
    EXPECT_EQ(rs->Stats().visibleRenderers, 17);
    EXPECT_FALSE(Near(batched.GetPixel(int(onTile.x), int(onTile.y)), sky));
    int differ = 0;  // the corners are moved on the CPU now: a rounding's worth of pixels
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            differ += !Near(apart.GetPixel(x, y), batched.GetPixel(x, y), 0.05f);
    // At most one pixel in 200 may differ, so fewer than 96 of 19200.
    EXPECT_LT(differ, kW * kH / 200);
    rs->Quality().SetBatching(false);  // batching off batches nothing
    Frame();
    EXPECT_EQ(rs->Stats().sceneDrawCalls, 17);
    rs->Quality().SetBatching(true);

    const Vec3 away{40, 0, 40};
    boxes[0]->transform().SetPosition(away);
    const Vec3 at = cam.WorldToScreenPoint(away);
    const Bitmap moved = Frame();
    // A single moved member breaks up the whole batch: all 17 are drawn one by one again, not 16
    // together and one apart.
    EXPECT_EQ(rs->Stats().sceneDrawCalls, 17);
    EXPECT_FALSE(Near(moved.GetPixel(int(at.x), int(at.y)), sky));
}

TEST_F(Offscreen, BoxCastsAShadowOnTheGround) {
    auto& cam = MakeCamera({0, 3, -8}, {0, 0, 0});
    MakeSun({90, 0, 0});  // straight down
    auto grey = std::make_shared<Material>("Standard");
    grey->color = {0.8f, 0.8f, 0.8f, 1};
    MakeBox({0, 0, 0}, grey, {20, 0.1f, 20});
    // The box's underside is at 1.5 and the ground's top at 0.05. With light from straight above,
    // its shadow covers x from -0.5 to 0.5, so the point at x = 3 stays lit.
    MakeBox({0, 2, 0}, grey);
    const Vec3 under = cam.WorldToScreenPoint({0, 0.05f, 0});
    const Vec3 aside = cam.WorldToScreenPoint({3, 0.05f, 0});

    rs->Quality().SetShadows(false);
    Bitmap img = Frame();
    // Both points are measured without shadows first. Later frames are compared with these values,
    // which leaves the surface's own shading out of the result.
    const float litUnder = Luma(img.GetPixel(int(under.x), int(under.y)));
    const float litAside = Luma(img.GetPixel(int(aside.x), int(aside.y)));
    rs->Quality().SetShadows(true);
    for (bool soft : {true, false}) {  // four filtered taps, or the low levels' one tap
        SCOPED_TRACE(soft ? "soft" : "one tap, lit per corner");
        rs->Quality().SetSoftShadows(soft);
        rs->Quality().SetPixelLighting(soft);
        img = Frame();
        EXPECT_LT(Luma(img.GetPixel(int(under.x), int(under.y))), litUnder - 0.2f);
        EXPECT_NEAR(Luma(img.GetPixel(int(aside.x), int(aside.y))), litAside, 0.02f);
        EXPECT_GT(rs->Stats().shadowDrawCalls, 0);
    }
}

TEST_F(Offscreen, StateDumpTellsWhatTheLastFrameCost) {
    MakeCamera({0, 0, -4}, {0, 0, 0});
    MakeBox({0, 0, 0}, Unlit({1, 0, 0, 1}));
    Frame();
    Frame();
    // Invalid JSON throws here and fails the test before any field is read.
    const auto dump = nlohmann::json::parse(StateDump::ToJson());
    ASSERT_TRUE(dump.contains("render"));
    const auto& r = dump["render"];
    EXPECT_EQ(r["mode"], "offscreen");
    EXPECT_EQ(r["level"], rs->Quality().LevelName());
    EXPECT_EQ(r["drawCalls"], rs->Stats().drawCalls);
    // A box has six faces of two triangles each.
    EXPECT_EQ(r["triangles"], 12);
    EXPECT_GT(r["frameMs"].get<double>(), 0.0);
    EXPECT_GT(r["drawMs"].get<double>(), 0.0);
}

// The level a renderer starts at: a software one is offered the cheap level, and a
// level set before the renderer is known stays.
TEST(Quality, DefaultLevelFollowsTheRendererUnlessALevelWasSet) {
    const struct {
        const char* renderer;
        bool software;
    } names[] = {{"llvmpipe (LLVM 15.0.6, 256 bits)", true},
                 {"softpipe", true},
                 {"Software Rasterizer", true},
                 {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
                 {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)", false},
                 {"", false}};
    for (const auto& n : names)
        EXPECT_EQ(QualitySettings::IsSoftwareRenderer(n.renderer), n.software) << n.renderer;

    QualitySettings q;
    EXPECT_EQ(q.Level(), QualitySettings::kGpuDefaultLevel);
    // Nobody has chosen a level yet, so the current level follows the default. The cheap level
    // also brings its own values, such as no anti-aliasing.
    q.SetDefaultLevel(QualitySettings::kSoftwareDefaultLevel);
    EXPECT_EQ(q.Level(), QualitySettings::kSoftwareDefaultLevel);
    EXPECT_EQ(q.AntiAliasing(), 0);
    EXPECT_FALSE(q.SoftShadows());
    q.SetLevel(4);
    // After an explicit SetLevel a new default is still recorded but no longer changes the level
    // in use.
    q.SetDefaultLevel(QualitySettings::kGpuDefaultLevel);
    EXPECT_EQ(q.Level(), 4);
    EXPECT_EQ(q.DefaultLevel(), QualitySettings::kGpuDefaultLevel);
}

TEST_F(Offscreen, AntiAliasingAndRenderScaleSoftenEdges) {
    MakeCamera({0, 0, -4}, {0, 0, 0});
    auto& r = MakeBox({0, 0, 0}, Unlit({1, 0, 0, 1}));
    r.transform().SetEulerAngles({0, 0, 30});  // slanted edges
    struct Case {
        int samples;
        float scale;
        // At scale 0.5 the scene is drawn at 80 x 60 and enlarged to the full image, which blurs
        // the edges even without multisampling.
        bool softEdges;
    } cases[] = {{0, 1.0f, false}, {4, 1.0f, true}, {0, 0.5f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.samples << "x, scale " << c.scale);
        rs->Quality().SetAntiAliasing(c.samples);
        rs->Quality().SetRenderScale(c.scale);
        const Bitmap img = Frame();
        ASSERT_EQ(img.width, kW);
        int mixed = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                const auto* p = img.At(x, y);
                // Red on black gives a red channel of exactly 0 or 255. Any value in between is an
                // edge pixel that was blended.
                mixed += p[0] != 0 && p[0] != 255;
            }
        EXPECT_EQ(mixed > 0, c.softEdges) << mixed;
        EXPECT_TRUE(Near(img.GetPixel(kW / 2, kH / 2), {1, 0, 0, 1}));
    }
}

TEST_F(Offscreen, ParticlesDrawAsBillboardsOfTheirSystem) {
    auto& cam = MakeCamera({0, 0, -5}, {0, 0, 0});
    auto& go = GameObject::Create("Mud");
    auto& ps = go.AddComponent<ParticleSystem>();
    // The system emits nothing by itself, so the first frame has to be black. Particles come only
    // from the Emit call, with no starting speed, one fixed size and a life far longer than the
    // few frames drawn.
    ps.playOnAwake = false;
    ps.rateOverTime = 0;
    ps.startSpeedMin = ps.startSpeedMax = 0;
    ps.startSizeMin = ps.startSizeMax = 1.5f;
    ps.startColor = {0.5f, 0.3f, 0.1f, 1};
    ps.startLifetimeMin = ps.startLifetimeMax = 10;
    auto& pr = go.AddComponent<ParticleRenderer>();
    Bitmap img = Frame();
    EXPECT_TRUE(Near(img.GetPixel(kW / 2, kH / 2), {0, 0, 0, 1}));  // nothing emitted yet
    ps.Emit(5);
    img = Frame();
    EXPECT_TRUE(Near(img.GetPixel(kW / 2, kH / 2), {0.5f, 0.3f, 0.1f, 1},
                     0.05f));  // the spot's opaque middle
    EXPECT_TRUE(Near(img.GetPixel(2, 2), {0, 0, 0, 1}));
    EXPECT_EQ(rs->Stats().sceneDrawCalls, 1);
    // Five particles at two triangles each, all in one draw call.
    EXPECT_EQ(rs->Stats().triangles, 10);
    EXPECT_TRUE(pr.IsVisible());
    // The camera stands at z = -5, so a target at z = -10 turns its back on the particles.
    cam.transform().LookAt({0, 0, -10});  // looking away: culled
    Frame();
    EXPECT_EQ(rs->Stats().sceneDrawCalls, 0);
}

TEST_F(Offscreen, UiLayerDrawsInPixelsFromTheBottomLeft) {
    auto sprite = UiImage::Create(2, 1);
    // Two texels stretched over 20 pixels: blue fills x 100 to 109 and white 110 to 119. Linear
    // filtering is off, so the two do not blend at the samples below.
    sprite->filterLinear = false;
    const std::uint8_t px[8] = {0, 0, 255, 255, 255, 255, 255, 255};  // blue, white
    std::copy(px, px + 8, sprite->pixels.begin());
    // The pixels were written directly, so the image has to be told that its content is new.
    sprite->MarkChanged();
    // A deferred picture is painted when the renderer first uploads it.
    auto painted = UiImage::Deferred(1, 1, [](UiImage& img) {
        img.pixels = {255, 255, 0, 255};  // yellow
    });
    auto& ui = rt.Get<UiCompositor>();
    // The callback runs during Frame and captures locals by reference, so it is removed at the end
    // while they are still alive.
    const int id = ui.AddSource([&](UiDrawList& list, const UiScreen& screen) {
        EXPECT_EQ(screen.width, kW);
        // x, y, width and height: the full-screen green shows only from x 50 to 59 and y 40 to 49,
        // which also keeps it off the red quad.
        const UiRect clip{50, 40, 10, 10};
        list.AddQuad({0, 0, 10, 10}, {1, 0, 0, 1});
        list.AddQuad({0, 0, float(kW), float(kH)}, {0, 1, 0, 0.5f}, nullptr, {0, 0}, {1, 1}, &clip);
        list.AddQuad({100, 0, 20, 10}, {1, 1, 1, 1}, sprite);
        list.AddQuad({130, 0, 10, 10}, {1, 1, 1, 1}, painted);
        list.AddQuad({0, 0, float(kW), float(kH)}, {0, 0, 0, 0});  // a fade not showing: no draw
    });
    const Bitmap img = Frame();
    EXPECT_TRUE(Near(img.GetPixel(5, 5), {1, 0, 0, 1}));
    // Half of green 1 over black 0 gives 0.5.
    EXPECT_TRUE(Near(img.GetPixel(55, 45), {0, 0.5f, 0, 1}));  // half-transparent green over black
    EXPECT_TRUE(Near(img.GetPixel(5, 50), {0, 0, 0, 1}));      // outside the clip rect
    EXPECT_TRUE(Near(img.GetPixel(104, 5), {0, 0, 1, 1}));
    EXPECT_TRUE(Near(img.GetPixel(115, 5), {1, 1, 1, 1}));
    EXPECT_TRUE(Near(img.GetPixel(135, 5), {1, 1, 0, 1}));
    // Five quads are added, but the fully transparent one costs no draw call.
    EXPECT_EQ(rs->Stats().uiDrawCalls, 4);
    ui.RemoveSource(id);
}

TEST_F(Offscreen, ScreenshotOfTheTestSceneIsAPng) {
    BuildTestScene();
    rs->Quality().SetLevel(3);
    const std::string path = testing::TempDir() + "kemudi_test_scene.png";
    // The request is carried out by the next frame, so the file can only be loaded after rt.Frame.
    rs->RequestScreenshot(path);
    rt.Frame(1.0f / 60.0f);
    auto img = Bitmap::LoadFile(path);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->width, kW);
    std::set<std::uint32_t> colours;
    // Steps through every seventh pixel, about 2700 samples, enough to count colours without
    // visiting each one.
    for (int i = 0; i < img->width * img->height; i += 7) {
        std::uint32_t c;
        // Copies a pixel's four bytes into one integer, so that a set can hold it as a single key.
        // memcpy avoids reading the byte array through a pointer of another type.
        std::memcpy(&c, &img->pixels[std::size_t(i) * 4], 4);
        colours.insert(c);
    }
    EXPECT_GT(colours.size(), 50u);  // sky, ground, textured boxes: not a blank frame
}

// The phone draws through GLES 3.0: the same shaders and calls must give the same frame.
TEST_F(Offscreen, GlesDrawsTheSameFrameAsDesktopGl) {
    BuildTestScene();
    rs->Quality().SetLevel(3);  // MSAA, shadows: every path
    auto still = [&] {          // no time passes, so the spinning box holds still
        rt.Frame(0.0f);
        Bitmap img;
        EXPECT_TRUE(rs->ReadScreen(img));
        return img;
    };
    // Read back before the system is opened again, since the second Open puts a different context
    // in place. The scene is not rebuilt, so both frames show the same objects.
    const Bitmap desktop = still();
    RenderOptions es{RenderMode::Offscreen, kW, kH};
    es.gles = true;
    if (!rs->Open(es)) GTEST_SKIP() << "no GLES 3 context";
    ASSERT_NE(rs->GpuName(), "");
    const Bitmap gles = still();
    // Sizes must match before the loop, which uses one index for both arrays.
    ASSERT_EQ(gles.pixels.size(), desktop.pixels.size());
    // Keeps the largest difference found in any channel of any pixel, so one bad pixel is enough
    // to fail and cannot vanish in an average.
    int worst = 0;
    for (std::size_t i = 0; i < gles.pixels.size(); ++i)
        worst = std::max(worst, std::abs(int(gles.pixels[i]) - int(desktop.pixels[i])));
    EXPECT_LE(worst, 2);  // precision may differ by a step
}

}  // namespace
