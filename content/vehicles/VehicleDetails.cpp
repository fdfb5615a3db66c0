#include "content/vehicles/VehicleDetails.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "content/kit/Kit.h"
#include "content/kit/MeshBuilder.h"
#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "game/customization/NumberPlate.h"

namespace kemudi::content {

namespace {

constexpr float kPi = 3.14159265f;

// An arch over a wheel group: a lip standing out from the side, following a half circle
// (stretched over a group of axles from zFront to zRear), and the dark well inside it.
void Arch(MeshBuilder& lip, MeshBuilder& well, float side, float x, float zFront, float zRear,
          float yc, float radius) {
    std::vector<Vec2> path;  // (z, y), front end first
    const int n = 6;
    for (int i = 0; i <= n; ++i) {
        const float a = kPi * 0.5f * float(i) / float(n);
        path.push_back({zFront + radius * std::cos(a), yc + radius * std::sin(a)});
    }
    for (int i = 0; i <= n; ++i) {
        const float a = kPi * 0.5f + kPi * 0.5f * float(i) / float(n);
        path.push_back({zRear + radius * std::cos(a), yc + radius * std::sin(a)});
    }
    const float out = 0.07f, thick = 0.09f;
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        const Vec2 a = path[i], b = path[i + 1];
        const float len = glm::length(b - a);
        if (len < 1e-3f) continue;
        const float pitch = -std::atan2(b.y - a.y, b.x - a.x) * 180.0f / kPi;
        const Vec2 mid = (a + b) * 0.5f;
        lip.Box({x + side * out * 0.5f, mid.y, mid.x}, {out, thick, len + 0.02f},
                Quaternion::Euler(pitch, 0, 0));
        // The well: down from the arch to its centre line, facing out of this side.
        const float w = x + side * 0.004f;
        const Vec3 p{w, a.y, a.x}, q{w, b.y, b.x};
        const Vec3 pc{w, yc, std::clamp(a.x, zRear, zFront)},
            qc{w, yc, std::clamp(b.x, zRear, zFront)};
        if (side > 0)
            well.Quad(qc, q, p, pc);
        else
            well.Quad(pc, p, q, qc);
    }
}

}  // namespace

std::string PlateText(const VehicleDimensions& d) {
    return d.plate.empty() ? "B 1234 KMD" : d.plate;
}

void BuildBodyDetails(GameObject& body, const VehicleDimensions& d) {
    auto& details = Child(body, "Details");
    auto dark = Mat("Trim Dark", {0.05f, 0.05f, 0.06f, 1});
    auto rubber = Mat("Rubber", {0.1f, 0.1f, 0.1f, 1});
    const float hx = d.width * 0.5f, back = -d.length * 0.5f, front = d.length * 0.5f;
    const float belt = d.floor + (d.height - d.floor) * d.beltLine, windowTop = d.height - 0.18f;

    // The rear window's frame: corner pillars and a sill, on the body's back face, with
    // the glass set in behind them.
    MeshBuilder frame;
    for (float s : {-1.0f, 1.0f})
        frame.Box({s * (hx - 0.07f), (belt + windowTop) * 0.5f, back - 0.01f},
                  {0.14f, windowTop - belt, 0.02f});
    frame.Box({0, belt + 0.03f, back - 0.01f}, {d.width, 0.06f, 0.02f});
    frame.Box({0, windowTop - 0.03f, back - 0.01f}, {d.width, 0.06f, 0.02f});
    // Housings behind the rear lamp clusters.
    for (float s : {-1.0f, 1.0f})
        frame.Box({s * (hx - 0.2f), d.floor + 0.5f, back - 0.015f}, {0.34f, 0.42f, 0.03f});
    AddMesh(Child(details, "RearFrame"), frame.Build(d.name + " Rear Frame"), dark);

    // Rubber strips along both bumpers.
    MeshBuilder strips;
    const float kitDepth = 0.22f, kitH = 0.28f;
    strips.Box({0, d.floor + kitH * 0.55f, back - kitDepth - 0.02f},
               {d.width + 0.06f, 0.1f, 0.04f});
    strips.Box({0, d.floor + kitH * 0.55f, front + kitDepth + 0.02f},
               {d.width + 0.06f, 0.1f, 0.04f});
    AddMesh(Child(details, "BumperStrips"), strips.Build(d.name + " Bumper Strips"), rubber);

    // Number plates: on the back above the bumper, and on the front bumper's face.
    const std::string plate = PlateText(d);
    auto plateMat = Mat("Plate " + plate, {1, 1, 1, 1}, PlateTexture(plate));
    const float pw = 0.52f, ph = 0.13f;
    // One object per plate, so each can show its own text ("Plates/Front", "Plates/Rear").
    auto& plates = Child(details, "Plates");
    MeshBuilder rearPlate, frontPlate;
    const float yr = d.floor + kitH + 0.12f, zr = back - 0.025f;
    rearPlate.Quad({-pw / 2, yr - ph / 2, zr}, {-pw / 2, yr + ph / 2, zr},
                   {pw / 2, yr + ph / 2, zr}, {pw / 2, yr - ph / 2, zr});
    const float yf = d.floor + kitH * 0.55f + 0.05f + ph / 2 + 0.01f,
                zf = front + kitDepth + 0.005f;
    frontPlate.Quad({pw / 2, yf - ph / 2, zf}, {pw / 2, yf + ph / 2, zf},
                    {-pw / 2, yf + ph / 2, zf}, {-pw / 2, yf - ph / 2, zf});
    AddMesh(Child(plates, "Rear"), rearPlate.Build(d.name + " Rear Plate"), plateMat);
    AddMesh(Child(plates, "Front"), frontPlate.Build(d.name + " Front Plate"), plateMat);

    // Wheel arches over the front axle and over the rear axle group.
    const float zf0 = front - d.frontOverhang, zr0 = zf0 - d.wheelbase;
    const float zr1 = zr0 - (d.rearAxles > 1 ? d.rearAxleSpacing : 0.0f);
    const float radius = d.wheelRadius + 0.1f;
    MeshBuilder lip, well;
    for (float s : {-1.0f, 1.0f}) {
        Arch(lip, well, s, s * hx, zf0, zf0, d.wheelRadius, radius);
        Arch(lip, well, s, s * hx, zr0, zr1, d.wheelRadius, radius);
    }
    AddMesh(Child(details, "ArchLips"), lip.Build(d.name + " Arch Lips"), dark);
    AddMesh(Child(details, "ArchWells"), well.Build(d.name + " Arch Wells"),
            Mat("Wheel Well", {0.02f, 0.02f, 0.02f, 1}));
}

}  // namespace kemudi::content
