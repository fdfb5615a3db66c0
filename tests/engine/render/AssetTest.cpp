// Render assets, settings and the window's event translation: no GL needed.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Bitmap.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/render/Window.h"

using namespace kemudi;

// Exercises the render module's data and event code without opening a GL context: materials,
// bitmaps, textures, meshes, quality settings and the translation of SDL events. Tests that use
// game objects or input state build a Runtime first. Time there moves only when rt.Frame is
// called, which is what ends a key's "down" state. SDL events are filled in by hand and passed
// straight to EventTranslator, so no window is needed.
TEST(Materials, InstanceIsOwnSharedIsShared) {
    Runtime rt;
    auto body = std::make_shared<Material>("Standard");
    auto& a = GameObject::Create("A").AddComponent<MeshRenderer>();
    auto& b = GameObject::Create("B").AddComponent<MeshRenderer>();
    a.SetSharedMaterial(body);
    b.SetSharedMaterial(body);

    auto own = a.MaterialInstance();
    ASSERT_NE(own, body);
    EXPECT_EQ(a.MaterialInstance(), own);  // one copy, not a new one per call
    own->SetFloat("_MudAmount", 0.7f);
    own->EnableKeyword("_EMISSION");
    EXPECT_EQ(body->GetFloat("_MudAmount"), 0.0f);
    EXPECT_FALSE(b.SharedMaterial()->IsKeywordEnabled("_EMISSION"));

    body->color = {1, 0, 0, 1};  // an edit of the shared material reaches only its users
    EXPECT_EQ(b.SharedMaterial()->color, (Color{1, 0, 0, 1}));
    // MaterialInstance put the copy into a's own slot, so SharedMaterial on a now returns that
    // copy. It was taken before body turned red.
    EXPECT_NE(a.SharedMaterial()->color, (Color{1, 0, 0, 1}));

    a.SetSharedMaterial(body);  // back to the shared one: the next instance is fresh
    auto again = a.MaterialInstance();
    EXPECT_NE(again, own);
    // The 0.7 went into the first copy only. The new one is taken from body, where the value was
    // not set, and a float that is not set reads as 0.
    EXPECT_EQ(again->GetFloat("_MudAmount"), 0.0f);
}

TEST(Materials, PropertiesAndKeywords) {
    Material m;
    auto tex = std::make_shared<Texture>();
    // The names "_MainTex" and "_Color" lead to the public fields mainTexture and color, so both
    // ways of setting them must agree.
    m.SetTexture("_MainTex", tex);
    m.SetColor("_Color", {0.5f, 0.5f, 0.5f, 1});
    EXPECT_EQ(m.mainTexture, tex);
    EXPECT_EQ(m.color.r, 0.5f);
    m.SetFloat("_MudAmount", 0.25f);
    m.SetFloat("_MudAmount", std::nanf(""));  // not a number: ignored
    EXPECT_EQ(m.GetFloat("_MudAmount"), 0.25f);
    EXPECT_FALSE(m.HasProperty("_EmissionColor"));
    m.EnableKeyword("_EMISSION");
    // Enabling twice keeps a single entry, which is why one DisableKeyword is enough to turn it
    // off.
    m.EnableKeyword("_EMISSION");
    EXPECT_EQ(m.Keywords().size(), 1u);
    m.DisableKeyword("_EMISSION");
    EXPECT_FALSE(m.IsKeywordEnabled("_EMISSION"));
    EXPECT_FALSE(Material("Standard").IsTransparent());
    EXPECT_TRUE(Material("Particles").IsTransparent());
}

TEST(Bitmaps, PngRoundTripKeepsRowsBottomUp) {
    // Unequal sides and marks in opposite corners make a flipped or transposed picture differ from
    // the original.
    Bitmap img(3, 2, {0, 0, 0, 1});
    img.SetPixel(0, 0, {1, 0, 0, 1});     // bottom-left
    img.SetPixel(2, 1, {0, 0, 1, 0.5f});  // top-right
    const auto png = img.EncodePng();
    ASSERT_FALSE(png.empty());
    auto back = Bitmap::Decode(png);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width, 3);
    EXPECT_EQ(back->height, 2);
    // Stored bytes are compared, not colours: the 0.5 alpha is rounded once, in SetPixel, and PNG
    // must then return it unchanged.
    EXPECT_EQ(back->pixels, img.pixels);
}

TEST(Bitmaps, OutsideBytesThatAreNoPictureAreRefused) {
    const std::vector<std::uint8_t> garbage = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_FALSE(Bitmap::Decode(garbage));
    EXPECT_FALSE(Bitmap::Decode({}));
    auto png = Bitmap(4, 4, {1, 1, 1, 1}).EncodePng();
    // The first half still begins with the PNG signature, so a check of the signature alone would
    // let it through.
    png.resize(png.size() / 2);
    EXPECT_FALSE(Bitmap::Decode(png));
    // A header claiming 100000 x 100000 pixels is refused before anything is allocated.
    auto big = Bitmap(1, 1).EncodePng();
    // 100000 as a big-endian 32-bit number, the byte order PNG uses: 0x000186A0 = 1 * 65536 +
    // 34464.
    const std::uint8_t side[4] = {0x00, 0x01, 0x86, 0xA0};
    // Width starts at byte 16 and height at byte 20: 8 bytes of signature, 4 of chunk length and 4
    // of chunk type come first.
    std::copy(side, side + 4, big.begin() + 16);
    std::copy(side, side + 4, big.begin() + 20);
    EXPECT_FALSE(Bitmap::Decode(big));

    Texture t(4, 4, {0, 1, 0, 1});
    EXPECT_FALSE(t.LoadImage(garbage));  // a failed decode keeps the texture as it was
    EXPECT_EQ(t.Width(), 4);
    EXPECT_EQ(t.GetPixel(1, 1), (Color{0, 1, 0, 1}));
    EXPECT_TRUE(t.LoadImage(Bitmap(8, 2, {1, 0, 0, 1}).EncodePng()));
    EXPECT_EQ(t.Width(), 8);
    EXPECT_EQ(t.Height(), 2);
}

// A deferred texture has its size at once and its picture on first use: read, edited or
// replaced. A maker giving another size leaves it blank (with an error), not resized.
TEST(Textures, DeferredPicturesAreMadeOnFirstUse) {
    int made = 0;
    // Counts its runs through the captured reference, so the tests below can tell when the picture
    // is really made.
    auto make = [&made] {
        ++made;
        Bitmap img(4, 2, {0, 0, 1, 1});
        img.SetPixel(3, 1, {1, 0, 0, 1});
        return img;
    };
    auto t = Texture::Deferred(4, 2, make);
    EXPECT_EQ(t->Width(), 4);
    EXPECT_EQ(t->Height(), 2);
    EXPECT_FALSE(t->IsMade());
    EXPECT_EQ(made, 0);
    // The expected bytes come from a direct call of make, which raises the counter too. It is
    // therefore zeroed before the read that must not run the maker again.
    EXPECT_EQ(t->GetImage().pixels, make().pixels);
    made = 0;
    EXPECT_EQ(t->GetPixel(3, 1), (Color{1, 0, 0, 1}));
    EXPECT_TRUE(t->IsMade());
    EXPECT_EQ(made, 0);  // made once, by the first read

    auto edited = Texture::Deferred(4, 2, make);
    edited->SetPixel(0, 0, {0, 1, 0, 1});  // an edit lands on the made picture
    EXPECT_EQ(edited->GetPixel(0, 0), (Color{0, 1, 0, 1}));
    EXPECT_EQ(edited->GetPixel(3, 1), (Color{1, 0, 0, 1}));
    auto replaced = Texture::Deferred(4, 2, make);
    // The edited texture ran the maker, so the count starts over. Replacing a picture nobody has
    // read must not run it at all.
    made = 0;
    replaced->SetImage(Bitmap(1, 1, {1, 1, 1, 1}));
    EXPECT_EQ(replaced->GetPixel(0, 0), (Color{1, 1, 1, 1}));
    EXPECT_EQ(made, 0);

    LogCapture log;
    auto wrong = Texture::Deferred(8, 8, make);
    // The name is set before the first read because the error is logged during that read and has
    // to contain it.
    wrong->name = "wrong";
    EXPECT_EQ(wrong->GetImage().width, 8);
    // Pixel (7, 7) lies outside the maker's 4 x 2 picture, so reading it shows that the promised 8
    // x 8 was kept, filled with opaque white.
    EXPECT_EQ(wrong->GetPixel(7, 7), (Color{1, 1, 1, 1}));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "wrong"));
}

TEST(Meshes, PrimitivesWindClockwiseFromOutside) {
    // The renderer culls by this winding; a primitive wound the other way shows inside out.
    for (const auto& mesh :
         {Mesh::CreateBox(), Mesh::CreatePlane(2, 2), Mesh::CreateQuad(), Mesh::CreateSphere()}) {
        SCOPED_TRACE(mesh->name);
        ASSERT_TRUE(mesh->IsValid());
        const auto& v = mesh->Vertices();
        const auto& n = mesh->Normals();
        const auto& t = mesh->Triangles();
        for (std::size_t i = 0; i < t.size(); i += 3) {
            // With x right, y up and z forward, a clockwise triangle's cross product points at the
            // viewer. For corners (0,0), (0,1), (1,1) seen along +z, the edges (0,1,0) and (1,1,0)
            // give (0,0,-1), the quad's normal.
            const Vec3 face = glm::cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]]);
            // A triangle without area has no direction, and its zero dot product would fail the
            // strict comparison below.
            if (glm::length(face) < 1e-9f) continue;
            ASSERT_GT(glm::dot(face, n[t[i]]), 0.0f) << "triangle " << i / 3;
        }
    }
    EXPECT_EQ(Mesh::CreateQuad()->Normals()[0], Vec3(0, 0, -1));  // faces a camera looking along +z
}

TEST(Meshes, BlendShapeWeightsAndBounds) {
    Runtime rt;
    auto eye = Mesh::CreateBox();
    // One offset per vertex, each a full unit down, so the expected shift is simply the weight's
    // share of 1.
    BlendShape lid{"Blink", std::vector<Vec3>(eye->VertexCount(), Vec3(0, -1, 0)), {}};
    eye->AddBlendShape(lid);
    auto& r = GameObject::Create("Mata").AddComponent<SkinnedMeshRenderer>();
    r.sharedMesh = eye;
    EXPECT_EQ(r.DrawMesh(), eye.get());  // no weight: the shared mesh itself
    // Weights are percentages: 50 applies half of the offset, moving each vertex by -0.5.
    r.SetBlendShapeWeight(0, 50.0f);
    r.SetBlendShapeWeight(3, 100.0f);  // no such shape: ignored
    EXPECT_EQ(r.GetBlendShapeWeight(0), 50.0f);
    EXPECT_EQ(r.GetBlendShapeWeight(3), 0.0f);
    const Mesh* drawn = r.DrawMesh();
    // A weighted shape is drawn from a separate mesh. The shared one must keep its vertices, since
    // other renderers may use it.
    ASSERT_NE(drawn, eye.get());
    EXPECT_NEAR(drawn->Vertices()[0].y, eye->Vertices()[0].y - 0.5f, 1e-6f);
    EXPECT_NEAR(drawn->GetBounds().center.y, -0.5f, 1e-6f);

    Mesh broken;
    broken.SetVertices({Vec3(0), Vec3(1), Vec3(2)});
    // Index 7 points past the three vertices, which makes the mesh invalid.
    broken.SetTriangles({0, 1, 7});
    EXPECT_FALSE(broken.IsValid());

    // Extents (1, 2, 3) doubled are (2, 4, 6). A quarter turn about y swaps x and z, giving (6, 4,
    // 2), and the translation moves the centre to x = 10.
    const Bounds b = Bounds{Vec3(0), Vec3(1, 2, 3)}.Transformed(
        TRS({10, 0, 0}, Quaternion::Euler(0, 90, 0), Vec3(2)));
    EXPECT_NEAR(b.center.x, 10.0f, 1e-5f);
    EXPECT_NEAR(b.extents.x, 6.0f, 1e-5f);
    EXPECT_NEAR(b.extents.z, 2.0f, 1e-5f);
}

TEST(Quality, LevelsAndValues) {
    QualitySettings q;
    ASSERT_GE(q.LevelCount(), 4);
    EXPECT_EQ(q.Level(), 3);
    // Levels out of range are clamped to the nearest end, not refused.
    q.SetLevel(99);
    EXPECT_EQ(q.Level(), q.LevelCount() - 1);
    q.SetLevel(-1);
    EXPECT_EQ(q.Level(), 0);
    struct {
        int asked, got;
    } aa[] = {{0, 0}, {1, 0}, {2, 2}, {3, 4}, {4, 4}, {8, 8}, {16, 8}, {-5, 0}};
    for (auto c : aa) {
        q.SetAntiAliasing(c.asked);
        EXPECT_EQ(q.AntiAliasing(), c.got) << c.asked;
    }
    struct {
        ShadowResolution r;
        int size;
    } sizes[] = {{ShadowResolution::Low, 512},
                 {ShadowResolution::Medium, 1024},
                 {ShadowResolution::High, 2048},
                 {ShadowResolution::VeryHigh, 4096}};
    for (auto c : sizes) {
        q.SetShadowResolution(c.r);
        EXPECT_EQ(q.ShadowMapSize(), c.size);
    }
    // A reader that remembers the version can tell from a higher number that settings have
    // changed.
    const auto before = q.Version();
    q.SetTargetFrameRate(0);
    EXPECT_EQ(q.TargetFrameRate(), -1);
    EXPECT_GT(q.Version(), before);
}

namespace {
SDL_Event Key(Uint32 type, SDL_Keycode sym, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat;
    return e;
}
// SDL gives finger positions as fractions of the window, 0 to 1, with y growing downwards.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}
}  // namespace

TEST(WindowEvents, KeysMouseAndTouchesReachTheInputState) {
    Runtime rt;
    InputState& in = rt.Input();
    EventTranslator ev;
    ev.SetSizes(640, 360, 1280, 720);  // a high-density screen: two pixels per point

    ev.Handle(Key(SDL_KEYDOWN, SDLK_UP), in);
    ev.Handle(Key(SDL_KEYDOWN, SDLK_w), in);
    ev.Handle(Key(SDL_KEYDOWN, SDLK_RETURN), in);
    EXPECT_TRUE(in.GetKeyDown("Up"));
    EXPECT_TRUE(in.GetKey("W"));
    EXPECT_TRUE(in.GetKey("Return"));
    // A new frame ends the "down" state while the key stays held, so a "down" seen after this
    // could only come from the repeat event.
    rt.Frame(0.016f);
    ev.Handle(Key(SDL_KEYDOWN, SDLK_UP, true), in);  // auto-repeat is not a new press
    EXPECT_FALSE(in.GetKeyDown("Up"));
    ev.Handle(Key(SDL_KEYUP, SDLK_UP), in);
    EXPECT_TRUE(in.GetKeyUp("Up"));
    EXPECT_EQ(ev.Handle(Key(SDL_KEYDOWN, SDLK_F11), in), EventTranslator::Result::ToggleFullscreen);

    SDL_Event m{};
    m.type = SDL_MOUSEBUTTONDOWN;
    m.button.button = SDL_BUTTON_RIGHT;
    m.button.x = 10;
    m.button.y = 0;  // top edge of the window
    ev.Handle(m, in);
    EXPECT_TRUE(in.GetMouseButtonDown(1));
    // Two pixels per point turn x = 10 into 20. Input counts y from the bottom, so the top edge is
    // (360 - 0) * 2 = 720.
    EXPECT_EQ(in.MousePosition(), Vec2(20, 720));
    m.button.which = SDL_TOUCH_MOUSEID;  // a mouse press made up from a touch is dropped
    m.button.button = SDL_BUTTON_LEFT;
    ev.Handle(m, in);
    EXPECT_FALSE(in.GetMouseButton(0));

    // Fingers get the smallest free ids, in pixels from the bottom-left.
    ev.Handle(Finger(SDL_FINGERDOWN, 900, 0.25f, 0.25f), in);
    ev.Handle(Finger(SDL_FINGERDOWN, 901, 0.5f, 0.5f), in);
    ASSERT_TRUE(in.FindTouch(0));
    ASSERT_TRUE(in.FindTouch(1));
    // 0.25 * 1280 = 320 across and (1 - 0.25) * 720 = 540 up.
    EXPECT_EQ(in.FindTouch(0)->position, Vec2(320, 540));
    ev.Handle(Finger(SDL_FINGERUP, 900, 0.25f, 0.25f), in);
    rt.Frame(0.016f);
    ev.Handle(Finger(SDL_FINGERDOWN, 902, 1.0f, 1.0f), in);
    // Finger 902 takes over id 0, given up by 900, while 901 still holds id 1. Ids are reused, so
    // one id can mean different fingers over time.
    ASSERT_TRUE(in.FindTouch(0));
    EXPECT_EQ(in.FindTouch(0)->position, Vec2(1280, 0));
    EXPECT_EQ(ev.ActiveFingers(), 2);

    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::strcpy(text.text.text, "ok");
    ev.Handle(text, in);
    EXPECT_EQ(in.InputString(), "ok");
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_EQ(ev.Handle(quit, in), EventTranslator::Result::Quit);
}

namespace {
// Shared by the recorder and the test body, and it outlives a single test, so it is cleared before
// use.
std::vector<std::string> gHooks;
class HookRecorder : public Behaviour {
    void OnPreCull() override { gHooks.push_back("PreCull"); }
    void OnPreRender() override { gHooks.push_back("PreRender"); }
    void OnPostRender() override { gHooks.push_back("PostRender"); }
};
}  // namespace

// Nothing opens a render mode here, yet the camera must still call the hooks of components on its
// own object, because game code relies on them. A disabled camera calls none, so the count stays
// at 3.
TEST(NullRenderer, CameraHooksRunWithoutGl) {
    Runtime rt;
    gHooks.clear();
    auto& go = GameObject::Create("Mirror");
    auto& cam = go.AddComponent<Camera>();
    go.AddComponent<HookRecorder>();
    rt.Frame(0.016f);
    EXPECT_EQ(gHooks, (std::vector<std::string>{"PreCull", "PreRender", "PostRender"}));
    EXPECT_FALSE(Graphics::System().HasGpu());
    cam.SetEnabled(false);
    rt.Frame(0.016f);
    EXPECT_EQ(gHooks.size(), 3u);
}
