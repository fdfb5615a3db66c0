#include "content/vehicles/VehicleCab.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "content/kit/Kit.h"
#include "content/generate/Textures.h"
#include "content/kit/MeshBuilder.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace kemudi::content {

namespace {

constexpr float kPi = 3.14159265f;

// 3 x 5 digits, rows top to bottom, for the dial faces.
constexpr const char* kDigits[10] = {
    "111101101101111", "010110010010111", "111001111100111", "111001111001111", "101101111001001",
    "111100111001111", "111100111101111", "111001001001001", "111101111101111", "111101111001111"};

bool DigitPixel(int digit, int col, int row) {
    return col >= 0 && col < 3 && row >= 0 && row < 5 && kDigits[digit][row * 3 + col] == '1';
}

// A dial face: numerals every `step` from 0 to `full` round a 270-degree sweep (0 at
// the lower left, full scale at the lower right), a long tick at each numeral and a
// short one between. Angles run counter-clockwise from straight up, as the needle's.
std::shared_ptr<Texture> DialTexture(const std::string& name, int full, int step, int shownStep,
                                     const Color& ring) {
    constexpr int n = 128;
    auto t = std::make_shared<Texture>(n, n, Color{0, 0, 0, 0});
    const int marks = full / step;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float u = (x + 0.5f) / n * 2 - 1, v = (y + 0.5f) / n * 2 - 1;
            const float r = std::sqrt(u * u + v * v);
            Color c{0.04f, 0.045f, 0.05f, 1};
            if (r > 0.99f)
                c = Color{0, 0, 0, 0};
            else if (r > 0.93f)
                c = ring;
            else {
                const float a = std::atan2(-u, v) * 180.0f / kPi;  // ccw from up
                const float k = (135.0f - a) / (270.0f / float(marks * 2));
                const float nearest = std::round(k);
                if (a <= 140.0f && a >= -140.0f && nearest >= 0 && nearest <= marks * 2) {
                    const bool major = int(nearest) % 2 == 0;
                    const float off = std::fabs(k - nearest) * (270.0f / float(marks * 2)) * r;
                    if (r < 0.9f && r > (major ? 0.74f : 0.82f) && off < (major ? 2.2f : 1.4f))
                        c = Color{0.95f, 0.95f, 0.92f, 1};
                }
            }
            t->SetPixel(x, y, c);
        }
    // Numerals inside the ticks, each centred on its mark.
    for (int m = 0; m <= marks; ++m) {
        const int value = m * step / shownStep;
        const std::string text = std::to_string(value);
        const float a = (135.0f - 270.0f * float(m) / float(marks)) * kPi / 180.0f;
        const float cx = (-std::sin(a) * 0.58f + 1) * 0.5f * n,
                    cy = (std::cos(a) * 0.58f + 1) * 0.5f * n;
        const int scale = 2, w = int(text.size()) * 4 * scale - scale;
        const int x0 = int(cx) - w / 2, y0 = int(cy) + 5 * scale / 2;  // top row
        for (size_t ch = 0; ch < text.size(); ++ch)
            for (int row = 0; row < 5; ++row)
                for (int col = 0; col < 3; ++col)
                    if (DigitPixel(text[ch] - '0', col, row))
                        for (int sy = 0; sy < scale; ++sy)
                            for (int sx = 0; sx < scale; ++sx) {
                                const int px = x0 + int(ch) * 4 * scale + col * scale + sx;
                                const int py = y0 - row * scale - sy;
                                if (px >= 0 && px < n && py >= 0 && py < n)
                                    t->SetPixel(px, py, {0.95f, 0.95f, 0.92f, 1});
                            }
    }
    t->name = name;
    t->wrapMode = WrapMode::Clamp;
    return t;
}

// A telltale's lit symbol on its dark cell, drawn by a shade function over -1..1.
template <class Shade>
std::shared_ptr<Texture> TelltaleTexture(const std::string& name, const Color& lit, Shade shade) {
    constexpr int n = 16;
    auto t = std::make_shared<Texture>(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float u = (x + 0.5f) / n * 2 - 1, v = (y + 0.5f) / n * 2 - 1;
            t->SetPixel(x, y, shade(u, v) ? lit : Color{0.03f, 0.03f, 0.035f, 1});
        }
    t->name = name;
    t->wrapMode = WrapMode::Clamp;
    return t;
}

bool Arrow(float u, float v, float dir) {
    const float x = u * dir;  // points toward +x for dir 1
    return (x > 0.1f && std::fabs(v) < 0.75f - x) ||
           (x <= 0.1f && x > -0.7f && std::fabs(v) < 0.22f);
}

// The face of a telltale, and the quad it shows on.
std::shared_ptr<Material> TelltaleMat(int i) {
    static const char* names[6] = {"Telltale Left",      "Telltale Right",     "Telltale Hazard",
                                   "Telltale High Beam", "Telltale Handbrake", "Telltale Lamps"};
    const Color green{0.2f, 1.0f, 0.3f, 1}, red{1.0f, 0.15f, 0.1f, 1}, blue{0.25f, 0.45f, 1.0f, 1};
    std::shared_ptr<Texture> tex;
    switch (i) {
        case 0:
            tex =
                TelltaleTexture(names[i], green, [](float u, float v) { return Arrow(u, v, -1); });
            break;
        case 1:
            tex = TelltaleTexture(names[i], green, [](float u, float v) { return Arrow(u, v, 1); });
            break;
        case 2:
            tex = TelltaleTexture(names[i], red, [](float u, float v) {
                // A triangle's outline.
                const float inside = (v + 0.7f) - 1.6f * std::fabs(u);
                return v > -0.7f && inside > 0.0f && (v < -0.45f || inside < 0.45f);
            });
            break;
        case 3:
            tex = TelltaleTexture(names[i], blue, [](float u, float v) {
                const bool lens = u < 0.0f && u * u * 1.6f + v * v < 0.5f && u > -0.75f;
                const bool beams = u > 0.15f && u < 0.85f && std::fmod(v + 1.0f, 0.4f) < 0.16f &&
                                   std::fabs(v) < 0.65f;
                return lens || beams;
            });
            break;
        case 4:
            tex = TelltaleTexture(names[i], red, [](float u, float v) {
                const float r = std::sqrt(u * u + v * v);
                const bool ring = r > 0.62f && r < 0.82f;
                const bool p = (u > -0.25f && u < -0.08f && std::fabs(v) < 0.45f) ||
                               (v > 0.0f && v < 0.45f && u > -0.25f && u < 0.28f &&
                                !(u > -0.08f && u < 0.12f && v > 0.14f && v < 0.3f));
                return ring || p;
            });
            break;
        default:
            tex = TelltaleTexture(names[i], green, [](float u, float v) {
                const bool lens = u < 0.0f && u * u * 1.6f + v * v < 0.5f && u > -0.75f;
                const bool beams = u > 0.15f && u < 0.8f && std::fabs(v + 0.25f * u) < 0.55f &&
                                   std::fmod(v + 0.25f * u + 1.0f, 0.36f) < 0.13f;
                return lens || beams;
            });
    }
    return Mat(names[i], {1, 1, 1, 1}, tex, "Unlit");
}

// A quad facing the driver (toward -z), centred at c.
void FacingQuad(MeshBuilder& mb, const Vec3& c, float w, float h) {
    mb.Quad({c.x - w / 2, c.y - h / 2, c.z}, {c.x - w / 2, c.y + h / 2, c.z},
            {c.x + w / 2, c.y + h / 2, c.z}, {c.x + w / 2, c.y - h / 2, c.z});
}

// A ring of boxes in the local xy plane (the steering wheel's rim), with a marker
// segment at the top so the turn shows.
void Rim(MeshBuilder& rim, MeshBuilder& marker, float radius, float thick, int segments) {
    for (int i = 0; i < segments; ++i) {
        const float a = (float(i) + 0.5f) / float(segments) * 2.0f * kPi;
        const float len = 2.0f * kPi * radius / float(segments) + 0.01f;
        const Vec3 c{std::sin(a) * radius, std::cos(a) * radius, 0};
        MeshBuilder& mb = (i == 0 || i == segments - 1) ? marker : rim;
        mb.Box(c, {len, thick, thick}, Quaternion::Euler(0, 0, -a * 180.0f / kPi));
    }
}

}  // namespace

void BuildCab(GameObject& body, const VehicleDimensions& d, VehicleModelParts& p) {
    const float hx = d.width * 0.5f, front = d.length * 0.5f, back = -d.length * 0.5f;
    const float belt = d.floor + (d.height - d.floor) * d.beltLine;
    const float windowTop = d.height - 0.18f;
    const bool bus = d.length > 8.0f;

    auto lining = Mat("Cab Lining", {0.78f, 0.76f, 0.7f, 1});
    auto floorMat = Mat("Cab Floor", {0.3f, 0.3f, 0.32f, 1});
    auto dash = Mat("Dashboard", {0.26f, 0.26f, 0.28f, 1});
    auto trim = Mat("Trim", {0.12f, 0.12f, 0.13f, 1});
    auto pillar = Mat("Cab Pillar", {0.3f, 0.3f, 0.32f, 1});
    auto seatMat = Mat("Seat", {0.25f, 0.2f, 0.18f, 1});
    auto chrome = Mat("Grab Rail", {0.78f, 0.78f, 0.8f, 1});
    chrome->SetFloat("_Smoothness", 0.8f);
    auto saloonSeat = Mat("Saloon Seat", {0.16f, 0.24f, 0.5f, 1});
    auto mirrorGlass = Mat("Mirror Glass", {0.55f, 0.62f, 0.7f, 1});
    mirrorGlass->SetFloat("_Smoothness", 0.95f);
    // The cab is seen from inside the body's own shadow: it takes the sun and the sky as
    // if the roof were not there, so the dashboard reads at noon.
    auto inside = [](MeshRenderer& r) -> MeshRenderer& {
        r.receiveShadows = false;
        r.shadowCastingMode = ShadowCastingMode::Off;
        return r;
    };

    auto& cabin = Child(body, "Cabin");

    // Right-hand drive, as traffic keeps left. The eye sits a little above the middle of
    // the windscreen, near enough to it that the right pillar stays out of the middle
    // of the view, and looks a little down the road.
    const float seatX = hx - 0.55f;
    const Vec3 eye{seatX, belt + (windowTop - belt) * 0.5f, front - 0.72f};
    const float seatY = eye.y - 1.0f, seatZ = eye.z - 0.18f;
    p.driverEye = &Child(cabin, "DriverCam", eye, {8, 0, 0});

    // The inside of the body: walls below the windows and above them, the roof lining,
    // the floor, and the back wall.
    {
        MeshBuilder walls, floor;
        const float t = 0.02f, len = d.length - 0.1f, zc = 0.0f;
        for (float s : {-1.0f, 1.0f}) {
            walls.Box({s * (hx - 0.03f), (d.floor + belt) * 0.5f, zc}, {t, belt - d.floor, len});
            walls.Box({s * (hx - 0.03f), (windowTop + d.height) * 0.5f, zc},
                      {t, d.height - windowTop, len});
        }
        walls.Box({0, d.height - 0.04f, zc}, {d.width - 0.06f, t, len});
        walls.Box({0, (d.floor + belt) * 0.5f, back + 0.04f}, {d.width - 0.06f, belt - d.floor, t});
        walls.Box({0, (windowTop + d.height) * 0.5f, back + 0.04f},
                  {d.width - 0.06f, d.height - windowTop, t});
        floor.Box({0, d.floor + 0.04f, zc}, {d.width - 0.06f, t, len});
        inside(AddMesh(Child(cabin, "Lining"), walls.Build(d.name + " Cab Lining"), lining));
        inside(AddMesh(Child(cabin, "Floor"), floor.Build(d.name + " Cab Floor"), floorMat));
    }

    // The windscreen's frame: the pillars at its sides, the header above and the cowl
    // below, standing a little proud of the body so they read from outside too. Side
    // windows get pillars between them the same way.
    {
        MeshBuilder frame;
        const float h = windowTop - belt, yc = (belt + windowTop) * 0.5f;
        for (float s : {-1.0f, 1.0f})
            frame.Box({s * (hx - 0.04f), yc, front - 0.05f}, {0.09f, h, 0.12f});
        frame.Box({0, windowTop - 0.02f, front - 0.03f}, {d.width, 0.1f, 0.1f});
        frame.Box({0, belt + 0.02f, front - 0.03f}, {d.width, 0.06f, 0.1f});
        // Side pillars, about one a window, behind the front door.
        const float first = front - (bus ? 1.6f : 1.3f), last = back + 0.3f;
        const int gaps = std::max(1, int(std::round((first - last) / (bus ? 1.25f : 1.3f))));
        for (int i = 0; i <= gaps; ++i) {
            const float z = first + (last - first) * float(i) / float(gaps);
            for (float s : {-1.0f, 1.0f}) frame.Box({s * hx, yc, z}, {0.06f, h, 0.1f});
        }
        // The window line along both sides, above and below the glass.
        for (float s : {-1.0f, 1.0f}) {
            frame.Box({s * hx, belt + 0.02f, 0}, {0.05f, 0.05f, d.length - 0.05f});
            frame.Box({s * hx, windowTop - 0.02f, 0}, {0.05f, 0.05f, d.length - 0.05f});
        }
        AddMesh(Child(body, "WindowFrames"), frame.Build(d.name + " Window Frames"), trim);
    }

    // The dashboard across the front under the windscreen, and the instrument pod in
    // front of the driver, its face toward him.
    const float dashTop = belt - 0.02f;
    {
        MeshBuilder mb;
        const float depth = 0.42f;
        mb.Box({0, (dashTop + belt - 0.4f) * 0.5f, front - 0.03f - depth * 0.5f},
               {d.width - 0.08f, 0.4f - 0.02f, depth});
        inside(AddMesh(Child(cabin, "Dashboard"), mb.Build(d.name + " Dashboard"), dash));
    }
    const float podFace = eye.z + 0.42f, podTop = eye.y - 0.21f;
    const float podBottom = std::min(dashTop, podTop - 0.2f);
    {
        MeshBuilder mb;
        // Shallow, so its top stays below the driver's line along the road.
        mb.Box({seatX, (podTop + podBottom) * 0.5f, podFace + 0.05f},
               {0.42f, podTop - podBottom, 0.1f});
        mb.Box({seatX, podTop + 0.01f, podFace + 0.03f}, {0.44f, 0.02f, 0.08f});  // the hood
        // A column from the pod down to the floor on a bus, whose dashboard stands low.
        if (podBottom > dashTop + 0.01f)
            mb.Box({seatX, (podBottom + d.floor) * 0.5f, podFace + 0.2f},
                   {0.3f, podBottom - d.floor, 0.2f});
        inside(AddMesh(Child(cabin, "InstrumentPod"), mb.Build(d.name + " Instrument Pod"), dash));
    }
    {
        auto& instruments = Child(cabin, "Instruments", {seatX, eye.y - 0.275f, podFace - 0.002f});
        const float r = 0.056f;
        p.dialMaxKmh = bus ? 120.0f : 140.0f;
        struct DialLayout {
            const char* name;
            float x;
            std::shared_ptr<Texture> face;
            GameObject** needle;
        };
        const int full = int(p.dialMaxKmh);
        const DialLayout dials[2] = {
            {"SpeedDial", -0.095f,
             DialTexture(bus ? "Dial Speed 120" : "Dial Speed 140", full, 20, 1,
                         {0.7f, 0.72f, 0.75f, 1}),
             &p.needleSpeed},
            {"RpmDial", 0.095f, DialTexture("Dial Rpm", 6000, 1000, 1000, {0.7f, 0.72f, 0.75f, 1}),
             &p.needleRpm}};
        auto needleMat = Mat("Needle", {1.0f, 0.3f, 0.08f, 1}, nullptr, "Unlit");
        for (const DialLayout& layout : dials) {
            auto& dial = Child(instruments, layout.name, {layout.x, 0, 0});
            MeshBuilder face;
            FacingQuad(face, Vec3(0.0f), 2 * r, 2 * r);
            auto faceMat = Mat(layout.face->name, {1, 1, 1, 1}, layout.face, "Unlit");
            faceMat->SetFloat("_Cutoff", 0.5f);
            AddMesh(Child(dial, "Face"), face.Build("Dial Face"), faceMat);
            auto& needle = Child(dial, "Needle", {0, 0, -0.003f});
            MeshBuilder nm;
            FacingQuad(nm, {0, r * 0.33f, 0}, 0.005f, r * 0.95f);
            FacingQuad(nm, {0, 0, -0.0005f}, 0.014f, 0.014f);  // the hub
            AddMesh(needle, nm.Build("Dial Needle"), needleMat);
            *layout.needle = &needle;
        }
        // Telltales in a row between and under the dials.
        auto& row = Child(instruments, "Telltales", {0, -0.035f, 0});
        MeshBuilder cells;
        FacingQuad(cells, {0, 0, 0.001f}, 0.08f, 0.12f);
        AddMesh(row, cells.Build("Telltale Panel"),
                Mat("Telltale Panel", {0.03f, 0.03f, 0.035f, 1}, nullptr, "Unlit"));
        static const char* names[6] = {"SignalLeft", "SignalRight", "Hazard",
                                       "HighBeam",   "Handbrake",   "Lamps"};
        const Vec2 at[6] = {{-0.02f, 0.042f},  {0.02f, 0.042f},  {0, 0.014f},
                            {-0.02f, -0.014f}, {0.02f, -0.014f}, {0, -0.042f}};
        for (int i = 0; i < 6; ++i) {
            auto& cell = Child(row, names[i], {at[i].x, at[i].y, -0.001f});
            MeshBuilder q;
            FacingQuad(q, Vec3(0.0f), 0.024f, 0.024f);
            AddMesh(cell, q.Build("Telltale"), TelltaleMat(i));
            cell.SetActive(false);
            p.telltales[i] = &cell;
        }
    }

    // The steering wheel on its column; its local z runs down the column, so turning
    // about z turns the wheel. A bus's wheel lies flatter than a van's.
    const float tilt = bus ? 42.0f : 32.0f;
    p.steeringWheel =
        &Child(cabin, "Steer", {seatX, eye.y - (bus ? 0.5f : 0.47f), eye.z + (bus ? 0.24f : 0.3f)},
               {tilt, 0, 0});
    {
        MeshBuilder rim, marker, hub;
        const float radius = bus ? 0.23f : 0.19f;
        Rim(rim, marker, radius, 0.028f, 18);
        hub.Box(Vec3(0.0f), {0.09f, 0.09f, 0.05f});
        for (float a : {90.0f, -90.0f, 180.0f})
            hub.Box({std::sin(a * kPi / 180) * radius * 0.5f,
                     std::cos(a * kPi / 180) * radius * 0.5f, 0},
                    {radius, 0.022f, 0.012f}, Quaternion::Euler(0, 0, -a + 90.0f));
        hub.Box({0, 0, 0.25f}, {0.05f, 0.05f, 0.5f});  // the column
        auto& model = Child(*p.steeringWheel, "Model");
        inside(AddMesh(Child(model, "Rim"), rim.Build(d.name + " Steering Rim"), trim));
        inside(AddMesh(Child(model, "Hub"), hub.Build(d.name + " Steering Hub"), dash));
        inside(AddMesh(Child(model, "Marker"), marker.Build("Steering Marker"),
                       Mat("Steering Marker", {0.75f, 0.62f, 0.35f, 1})));
    }

    // The driver's seat: a cushion, a back and a headrest; on a bus it stands on a plinth.
    {
        p.driverSeat = &Child(cabin, "DriverSeat", {seatX, seatY, seatZ});
        MeshBuilder mb;
        mb.Box({0, 0, 0}, {0.5f, 0.12f, 0.5f});
        mb.Box({0, 0.35f, -0.27f}, {0.5f, 0.6f, 0.1f}, Quaternion::Euler(-10, 0, 0));
        mb.Box({0, 0.75f, -0.33f}, {0.26f, 0.18f, 0.08f});
        AddMesh(*p.driverSeat, mb.Build("Driver Seat"), seatMat);
        if (const float plinth = seatY - 0.06f - d.floor; plinth > 0.05f)
            Box(cabin, "SeatPlinth", {0.6f, plinth, 0.6f}, {seatX, d.floor + plinth * 0.5f, seatZ},
                trim);
    }

    // The interior mirror hangs from the roof at the top of the windscreen, left of the
    // driver. Its screen is added with the mirror camera.
    // On a tall windscreen it hangs on a stem, low enough to stay in view.
    const float mirrorY = std::min(windowTop - 0.12f, eye.y + 0.24f);
    p.mirror = &Child(body, "Mirror", {0, mirrorY, eye.z + 0.6f}, {0, 180, 0});
    {
        MeshBuilder mb;
        // Behind the screen as the driver sees it (the mirror object faces him).
        mb.Box({0, 0, -0.016f}, {0.46f, 0.18f, 0.025f});
        const float stem = windowTop + 0.1f - mirrorY - 0.08f;
        mb.Box({0, 0.08f + stem * 0.5f, -0.016f}, {0.03f, stem, 0.025f});
        inside(AddMesh(Child(*p.mirror, "Frame"), mb.Build("Mirror Frame"), trim));
    }

    // Side mirrors: on a van at the door's front corner, on a bus hanging from arms ahead
    // of the windscreen so the driver sees down the side.
    {
        MeshBuilder housing, glass;
        for (float s : {-1.0f, 1.0f}) {
            const Vec3 c = bus ? Vec3{s * (hx + 0.25f), windowTop - 0.45f, front + 0.3f}
                               : Vec3{s * (hx + 0.17f), belt + 0.16f, front - 0.25f};
            const Vec3 size = bus ? Vec3{0.2f, 0.4f, 0.08f} : Vec3{0.2f, 0.16f, 0.07f};
            housing.Box(c + Vec3(0, 0, 0.01f), size);
            glass.Quad({c.x - size.x * 0.45f, c.y - size.y * 0.45f, c.z - 0.035f},
                       {c.x - size.x * 0.45f, c.y + size.y * 0.45f, c.z - 0.035f},
                       {c.x + size.x * 0.45f, c.y + size.y * 0.45f, c.z - 0.035f},
                       {c.x + size.x * 0.45f, c.y - size.y * 0.45f, c.z - 0.035f});
            if (bus) {
                // The arm from the roof's front corner out to the mirror.
                const Vec3 root{s * (hx - 0.05f), windowTop + 0.05f, front - 0.05f};
                const Vec3 mid = (root + c + Vec3(0, size.y * 0.5f, 0)) * 0.5f;
                const Vec3 dir = c + Vec3(0, size.y * 0.5f, 0) - root;
                const float yaw = std::atan2(dir.x, dir.z) * 180.0f / kPi;
                const float pitch = -std::atan2(dir.y, std::hypot(dir.x, dir.z)) * 180.0f / kPi;
                housing.Box(mid, {0.04f, 0.04f, glm::length(dir)},
                            Quaternion::Euler(pitch, yaw, 0));
            } else {
                housing.Box({s * (hx + 0.05f), c.y - 0.05f, c.z}, {0.12f, 0.04f, 0.06f});
            }
        }
        auto& mirrors = Child(body, "SideMirrors");
        AddMesh(Child(mirrors, "Housing"), housing.Build(d.name + " Side Mirrors"), trim);
        AddMesh(Child(mirrors, "Glass"), glass.Build(d.name + " Side Mirror Glass"), mirrorGlass);
    }

    // Rain on the windscreen, seen from inside: a layer just behind the glass, shown
    // while drops are on it.
    {
        MeshBuilder mb;
        const float z = front - 0.035f, x0 = -hx + 0.1f, x1 = hx - 0.1f;
        mb.Quad({x0, belt + 0.06f, z}, {x0, windowTop - 0.06f, z}, {x1, windowTop - 0.06f, z},
                {x1, belt + 0.06f, z}, {0, 0}, {(x1 - x0) / 0.45f, (windowTop - belt) / 0.45f});
        auto& drops = Child(cabin, "WindscreenRain");
        auto mat =
            Mat("Windscreen Drops", {1, 1, 1, 0}, WindscreenDropsTexture(), "Unlit/Transparent");
        inside(AddMesh(drops, mb.Build(d.name + " Windscreen Drops"), mat)).SetEnabled(false);
        p.windscreenRain = &drops;
    }

    // The saloon behind the driver: pairs of seats each side of the aisle, with gaps at
    // the doors, grab poles on the aisle and rails along the roof.
    {
        MeshBuilder seats, rails;
        const float pitch = 0.82f, aisle = bus ? 0.5f : 0.3f;
        const float seatW = (d.width - 0.12f - aisle) * 0.5f;
        const float seatH = d.floor + 0.45f;
        const float zStart = seatZ - 0.9f, zEnd = back + 0.6f;
        const float doorZ = front - 0.35f - (d.doubleDoor ? 0.55f : 0.95f) * 0.5f;
        const float midDoor = front - d.frontOverhang - d.wheelbase * 0.45f;
        int row = 0;
        for (float z = zStart; z > zEnd; z -= pitch, ++row) {
            for (float s : {-1.0f, 1.0f}) {
                // The passenger doors are on the left.
                if (s < 0 && (std::fabs(z - doorZ) < 0.9f ||
                              (d.doubleDoor && std::fabs(z - midDoor) < 1.2f)))
                    continue;
                const float x = s * (hx - 0.06f - seatW * 0.5f);
                seats.Box({x, seatH, z}, {seatW - 0.04f, 0.1f, 0.45f});
                seats.Box({x, seatH + 0.35f, z - 0.22f}, {seatW - 0.04f, 0.62f, 0.08f},
                          Quaternion::Euler(-8, 0, 0));
                if (row % 2 == 0 && bus) {
                    const float px = s * (aisle * 0.5f + 0.02f);
                    rails.Box({px, (d.floor + d.height) * 0.5f, z - 0.3f},
                              {0.03f, d.height - d.floor - 0.05f, 0.03f});
                }
            }
        }
        if (bus)
            for (float s : {-1.0f, 1.0f})
                rails.Box({s * (aisle * 0.5f + 0.12f), d.height - 0.25f, (zStart + zEnd) * 0.5f},
                          {0.03f, 0.03f, zStart - zEnd});
        // A pole beside the front door, to climb in by.
        rails.Box({-hx + 0.25f, (d.floor + windowTop) * 0.5f, doorZ - 0.6f},
                  {0.03f, windowTop - d.floor, 0.03f});
        auto& saloon = Child(cabin, "Saloon");
        if (!seats.Empty())
            inside(
                AddMesh(Child(saloon, "Seats"), seats.Build(d.name + " Saloon Seats"), saloonSeat));
        inside(AddMesh(Child(saloon, "GrabRails"), rails.Build(d.name + " Grab Rails"), chrome));
    }
}

}  // namespace kemudi::content
