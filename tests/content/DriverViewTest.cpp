// Every drivable vehicle, seen from its driver's seat through the real camera rig, drawn
// offscreen: the middle of the picture must be the world ahead, not the cabin, the
// driver's own head or the bodywork. Skips when no offscreen GL context can be made.
#include <gtest/gtest.h>

#include <cmath>

#include "content/vehicles/VehicleTemplates.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Templates.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Bitmap.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSystem.h"
#include "game/cameras/CameraController.h"

using namespace kemudi;

namespace {

constexpr int kW = 320, kH = 180;
const Color kSky{1, 0, 1, 1};  // a colour nothing in a vehicle wears

// Share of the pixels in the window's middle (half its width, the band from a little
// below the horizon to well above it) that show the world behind the vehicle.
float ClearShare(const Bitmap& img) {
    int clear = 0, n = 0;
    for (int y = kH * 35 / 100; y < kH * 75 / 100; ++y)
        for (int x = kW / 4; x < kW * 3 / 4; ++x, ++n) {
            const Color c = img.GetPixel(x, y);
            if (std::abs(c.r - kSky.r) + std::abs(c.g - kSky.g) + std::abs(c.b - kSky.b) < 0.15f) ++clear;
        }
    return float(clear) / float(n);
}

}  // namespace

TEST(DriverView, EveryVehicleSeesTheRoadThroughItsWindscreen) {
    Log::SetConsole(false);
    Runtime rt;
    RenderSystem& rs = Graphics::System();
    if (!rs.Open({RenderMode::Offscreen, kW, kH})) GTEST_SKIP() << "no offscreen GL context";
    rs.Quality().SetLevel(2);
    content::RegisterVehicleTemplates();
    GameObject::Create("Sun").AddComponent<Light>();
    auto& rigObject = GameObject::Create("Camera");
    auto& lens = GameObject::Create("MainCamera", &rigObject.transform());
    lens.tag = "MainCamera";
    lens.AddComponent<Camera>().backgroundColor = kSky;
    auto& rig = rigObject.AddComponent<CameraController>();
    rig.mode = CameraController::kDriver;

    for (const std::string& name : content::VehicleTemplateNames()) {
        SCOPED_TRACE(name);
        GameObject* vehicle = Instantiate(name, Vec3(0.0f));
        ASSERT_NE(vehicle, nullptr);
        vehicle->GetComponent<Rigidbody>()->isKinematic = true;
        rig.Player = vehicle;
        for (int i = 0; i < 3; ++i) rt.Frame(1.0f / 60.0f);
        Bitmap img;
        ASSERT_TRUE(rs.ReadScreen(img));
        EXPECT_GT(ClearShare(img), 0.97f);
        Destroy(*vehicle);
        rt.Frame(1.0f / 60.0f);
    }
}
