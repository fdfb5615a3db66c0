// Every drivable vehicle seen through the real camera rig, drawn offscreen against a
// plain sky: from the driver's seat the middle of the picture must be the world ahead,
// not the cabin, the driver's own head or the bodywork; from the follow view the whole
// vehicle must be in the frame with open space above it. Skips without offscreen GL.
#include <gtest/gtest.h>

#include <cmath>

#include "content/assembly/VehicleTemplates.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Templates.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Bitmap.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSystem.h"
#include "engine/core/Prefs.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/render/Material.h"
#include "game/cameras/CamInvert.h"
#include "game/cameras/CameraController.h"

using namespace kemudi;

namespace {

constexpr int kW = 320, kH = 180;
const Color kSky{1, 0, 1, 1};  // a colour nothing in a vehicle wears

struct VehicleViews : ::testing::Test {
    Runtime rt;
    RenderSystem& rs = Graphics::System();
    CameraController* rig = nullptr;

    void SetUp() override {
        Log::SetConsole(false);
        if (!rs.Open({RenderMode::Offscreen, kW, kH})) GTEST_SKIP() << "no offscreen GL context";
        rs.Quality().SetLevel(2);
        content::RegisterVehicleTemplates();
        GameObject::Create("Sun").AddComponent<Light>();
        auto& rigObject = GameObject::Create("Camera");
        auto& lens = GameObject::Create("MainCamera", &rigObject.transform());
        lens.tag = "MainCamera";
        lens.AddComponent<Camera>().backgroundColor = kSky;
        rig = &rigObject.AddComponent<CameraController>();
    }
    // Each vehicle in turn, at rest at the origin, after the rig has settled on it.
    template <typename Check> void ForEachVehicle(int mode, Check check) {
        rig->mode = mode;
        for (const std::string& name : content::VehicleTemplateNames()) {
            SCOPED_TRACE(name);
            GameObject* vehicle = Instantiate(name, Vec3(0.0f));
            ASSERT_NE(vehicle, nullptr);
            vehicle->GetComponent<Rigidbody>()->isKinematic = true;
            rig->Player = vehicle;
            for (int i = 0; i < 60; ++i) rt.Frame(1.0f / 60.0f);
            Bitmap img;
            ASSERT_TRUE(rs.ReadScreen(img));
            check(img);
            Destroy(*vehicle);
            rt.Frame(1.0f / 60.0f);
        }
    }
};

bool IsSky(const Bitmap& img, int x, int y) {
    const Color c = img.GetPixel(x, y);
    return std::abs(c.r - kSky.r) + std::abs(c.g - kSky.g) + std::abs(c.b - kSky.b) < 0.15f;
}

// Share of sky pixels in the rows [y0, y1) and columns [x0, x1) of the picture, given
// as fractions of its height and width (row 0 is the bottom).
float SkyShare(const Bitmap& img, float x0, float x1, float y0, float y1) {
    int sky = 0, n = 0;
    for (int y = int(kH * y0); y < int(kH * y1); ++y)
        for (int x = int(kW * x0); x < int(kW * x1); ++x, ++n) sky += IsSky(img, x, y);
    return n ? float(sky) / float(n) : 0.0f;
}

}  // namespace

TEST_F(VehicleViews, FromTheDriversSeatTheMiddleOfThePictureIsTheWorld) {
    ForEachVehicle(CameraController::kDriver, [](const Bitmap& img) {
        EXPECT_GT(SkyShare(img, 0.25f, 0.75f, 0.35f, 0.75f), 0.97f);
    });
}

TEST_F(VehicleViews, TheFollowViewHoldsTheWholeVehicleWithTheRoadAheadAboveIt) {
    ForEachVehicle(CameraController::kFollow, [](const Bitmap& img) {
        EXPECT_EQ(SkyShare(img, 0, 1, 0, 0.03f), 1.0f);  // nothing cut off at the bottom
        EXPECT_EQ(SkyShare(img, 0, 0.15f, 0, 1), 1.0f);  // nor at the sides
        EXPECT_EQ(SkyShare(img, 0.85f, 1, 0, 1), 1.0f);
        EXPECT_EQ(SkyShare(img, 0, 1, 0.5f, 1), 1.0f);             // the upper half sees past it
        EXPECT_LT(SkyShare(img, 0.3f, 0.7f, 0.05f, 0.5f), 0.75f);  // and it is no speck
    });
}

// The interior mirror: with "mirror" on, the driver's view shows it, and its camera
// looks back down the vehicle into the very texture the mirror's glass wears, mirrored.
TEST_F(VehicleViews, TheInteriorMirrorShowsWhatItsCameraSeesBehind) {
    Prefs::SetString("GameType", "Offline");
    Prefs::SetInt("mirror", 1);
    ForEachVehicle(CameraController::kDriver, [this](const Bitmap&) {
        GameObject* vehicle = rig->Player.Get();
        ASSERT_NE(vehicle, nullptr);
        Transform* spion = vehicle->transform().Find("Model/Spion");
        ASSERT_NE(spion, nullptr);
        EXPECT_TRUE(spion->gameObject().ActiveInHierarchy());
        auto* cam = spion->gameObject().GetComponentInChildren<Camera>();
        auto* screen = spion->Find("Screen")->gameObject().GetComponent<MeshRenderer>();
        ASSERT_TRUE(cam && screen && cam->targetTexture);
        EXPECT_EQ(screen->SharedMaterial()->mainTexture, cam->targetTexture);
        EXPECT_NE(cam->gameObject().GetComponent<CamInvert>(), nullptr);
        // It looks backward, and from inside the cab: the eye is behind it.
        const Vec3 back = -vehicle->transform().Forward();
        EXPECT_GT(glm::dot(cam->transform().Forward(), back), 0.95f);
        const Vec3 eye = rig->transform().Position();
        EXPECT_GT(glm::dot(spion->Position() - eye, vehicle->transform().Forward()), 0.1f);
        Bitmap picture;
        ASSERT_TRUE(rs.ReadPixels(*cam->targetTexture, picture));
        EXPECT_GT(picture.width, 0);
    });
}
