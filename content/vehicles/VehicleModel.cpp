#include "content/vehicles/VehicleModel.h"

#include "content/generate/Textures.h"
#include "content/kit/Kit.h"
#include "content/kit/MeshBuilder.h"
#include "content/vehicles/VehicleCab.h"
#include "content/vehicles/VehicleDetails.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace kemudi::content {

namespace {

// The body's outer shell with livery UVs: u along the length, v up the height, so a
// belt line in the livery picture runs along both sides.
std::shared_ptr<Mesh> ShellMesh(const VehicleDimensions& d, float y0, float y1, float inset,
                                const char* name) {
    MeshBuilder mb;
    const float hx = d.width * 0.5f - inset, z0 = -(d.length * 0.5f), z1 = d.length * 0.5f;
    const float H = d.height - d.floor;
    auto v = [&](float y) { return (y - d.floor) / H; };
    auto u = [&](float z) { return (z - z0) / d.length; };
    // Left side (-x) seen from outside: clockwise from rear-bottom.
    mb.Quad({-hx, y0, z1}, {-hx, y1, z1}, {-hx, y1, z0}, {-hx, y0, z0}, {u(z1), v(y0)},
            {u(z0), v(y1)});
    // Right side (+x).
    mb.Quad({hx, y0, z0}, {hx, y1, z0}, {hx, y1, z1}, {hx, y0, z1}, {u(z0), v(y0)}, {u(z1), v(y1)});
    // Front (+z) and back (-z).
    mb.Quad({hx, y0, z1}, {hx, y1, z1}, {-hx, y1, z1}, {-hx, y0, z1}, {0.0f, v(y0)}, {0.3f, v(y1)});
    mb.Quad({-hx, y0, z0}, {-hx, y1, z0}, {hx, y1, z0}, {hx, y0, z0}, {0.7f, v(y0)}, {1.0f, v(y1)});
    return mb.Build(name);
}

std::shared_ptr<Mesh> RoofMesh(const VehicleDimensions& d) {
    MeshBuilder mb;
    const float hx = d.width * 0.5f, hz = d.length * 0.5f, y = d.height;
    mb.Quad({-hx, y, -hz}, {-hx, y, hz}, {hx, y, hz}, {hx, y, -hz}, {0, 0.95f}, {1, 1});
    const float y0 = d.floor;
    mb.Quad({-hx, y0, hz}, {-hx, y0, -hz}, {hx, y0, -hz}, {hx, y0, hz}, {0, 0},
            {1, 0.05f});  // underside
    return mb.Build("Roof");
}

GameObject& MeshChild(GameObject& parent, const char* name, std::shared_ptr<Mesh> mesh,
                      std::shared_ptr<Material> mat, const Vec3& pos = Vec3(0.0f)) {
    auto& go = Child(parent, name, pos);
    AddMesh(go, std::move(mesh), std::move(mat));
    return go;
}

// A door: a hinge object at the door's leading edge with the panel as its child, so a
// turn of the hinge swings the panel.
GameObject& Door(GameObject& parent, const char* name, const Vec3& hinge, const Vec3& panelSize,
                 const Vec3& panelOffset, std::shared_ptr<Material> mat) {
    auto& h = Child(parent, name, hinge);
    auto& panel = Child(h, "Panel", panelOffset);
    AddMesh(panel, BoxMesh(panelSize), std::move(mat));
    return h;
}

}  // namespace

VehicleModelParts BuildVehicleModel(GameObject& root, const VehicleDimensions& d) {
    VehicleModelParts p;
    auto livery = Mat(d.name + " Livery", {1, 1, 1, 1},
                      LiveryTexture(d.name, d.bodyColor, d.stripeColor, d.liveryPattern));
    auto glass = Mat("Glass", {0.12f, 0.16f, 0.2f, 0.75f}, nullptr, "Transparent");
    glass->SetFloat("_Smoothness", 0.8f);
    auto trim = Mat("Trim", {0.12f, 0.12f, 0.13f, 1});
    auto tyre = Mat("Tyre", {0.07f, 0.07f, 0.07f, 1});
    auto rim = Mat("Rim", {0.75f, 0.75f, 0.78f, 1});
    auto seat = Mat("Seat", {0.25f, 0.2f, 0.18f, 1});
    auto headLamp = Mat("Head Lamp", {1.0f, 0.97f, 0.85f, 1});
    auto tailLamp = Mat("Tail Lamp", {0.7f, 0.05f, 0.05f, 1});

    auto& body = Child(root, "Model");
    p.body = &body;
    const float belt = d.floor + (d.height - d.floor) * d.beltLine;
    const float windowTop = d.height - 0.18f;
    // Lower shell and the band above the windows carry the livery; the windows are glass.
    MeshBuilder shell;
    {
        auto lower = ShellMesh(d, d.floor, belt, 0.0f, "Lower");
        auto upper = ShellMesh(d, windowTop, d.height, 0.0f, "Upper");
        shell.Append(*lower, Mat4(1.0f));
        shell.Append(*upper, Mat4(1.0f));
        shell.Append(*RoofMesh(d), Mat4(1.0f));
    }
    p.meshBody = &MeshChild(body, "MeshBody", shell.Build(d.name + " Body"), livery);
    p.meshGlass =
        &MeshChild(body, "MeshGlass", ShellMesh(d, belt, windowTop, 0.04f, "Glass"), glass);

    // Body kit: front bumper, side skirts, rear bumper, all wearing the livery.
    const float kitH = 0.28f;
    p.bodykit = &Box(body, "Bodykit_0", {d.width + 0.04f, kitH, 0.22f},
                     {0, d.floor + kitH * 0.5f, d.length * 0.5f + 0.1f}, livery);
    p.sideSkirt = &Child(body, "SideSkirt_0");
    {
        MeshBuilder mb;
        const float len = d.wheelbase - d.wheelRadius * 2.6f;
        const float zc = d.length * 0.5f - d.frontOverhang - d.wheelbase * 0.5f;
        for (float s : {-1.0f, 1.0f})
            mb.Box({s * (d.width * 0.5f + 0.03f), d.floor + 0.1f, zc}, {0.06f, 0.2f, len});
        AddMesh(*p.sideSkirt, mb.Build("Side Skirt"), livery);
    }
    p.rearBodykit = &Box(body, "RearBodykit_0", {d.width + 0.04f, kitH, 0.22f},
                         {0, d.floor + kitH * 0.5f, -d.length * 0.5f - 0.1f}, livery);

    // Wheels (visual only; the vehicle kit's wheels carry the physics).
    const float zf = d.length * 0.5f - d.frontOverhang, zr = zf - d.wheelbase;
    const Vec3 wp[4] = {{-d.track * 0.5f, d.wheelRadius, zf},
                        {d.track * 0.5f, d.wheelRadius, zf},
                        {-d.track * 0.5f, d.wheelRadius, zr},
                        {d.track * 0.5f, d.wheelRadius, zr}};
    const char* wheelNames[4] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};
    auto& wheels = Child(root, "Wheels");
    for (int i = 0; i < 4; ++i) {
        p.wheelPositions[i] = wp[i];
        auto& w = Child(wheels, wheelNames[i], wp[i]);
        MeshBuilder t, r;
        t.Wheel(Vec3(0.0f), d.wheelRadius, d.wheelRadius * 0.6f);
        r.Wheel(Vec3((i % 2 == 0 ? -1.0f : 1.0f) * d.wheelRadius * 0.31f, 0, 0),
                d.wheelRadius * 0.6f, 0.02f);
        AddMesh(Child(w, "Tyre"), t.Build("Tyre"), tyre);
        AddMesh(Child(w, "Rim"), r.Build("Rim"), rim);
        p.wheels[i] = &w;
    }

    // Doors: the passenger door on the left near the front, the driver's on the right.
    const float doorH = belt - d.floor, doorW = d.doubleDoor ? 0.55f : 0.95f;
    const float doorZ = d.length * 0.5f - 0.35f;
    auto& doors = Child(body, "Doors");
    p.doorLeft = &Door(doors, "Pintu_Kiri", {-d.width * 0.5f - 0.02f, d.floor, doorZ},
                       {0.05f, doorH, doorW}, {0, doorH * 0.5f, -doorW * 0.5f}, livery);
    if (d.doubleDoor) {
        const float mid = d.length * 0.5f - d.frontOverhang - d.wheelbase * 0.45f;
        p.doorDouble[0] =
            &Door(doors, "Pintu_Double1", {-d.width * 0.5f - 0.02f, d.floor, mid + doorW},
                  {0.05f, doorH, doorW}, {0, doorH * 0.5f, -doorW * 0.5f}, livery);
        p.doorDouble[1] =
            &Door(doors, "Pintu_Double2", {-d.width * 0.5f - 0.02f, d.floor, mid - doorW},
                  {0.05f, doorH, doorW}, {0, doorH * 0.5f, doorW * 0.5f}, livery);
    }
    p.doorRight = &Door(doors, "Pintu_Kanan", {d.width * 0.5f + 0.02f, d.floor, doorZ},
                        {0.05f, doorH, 0.9f}, {0, doorH * 0.5f, -0.45f}, livery);
    // The engine cover sits below the rear window, between the lamp clusters and above
    // the number plate, hinged at its top.
    const float coverTop = belt - 0.05f, coverH = coverTop - (d.floor + 0.5f);
    p.engineCover = &Door(doors, "Pintu_Mesin", {0, coverTop, -d.length * 0.5f - 0.03f},
                          {d.width - 0.75f, coverH, 0.05f}, {0, -coverH * 0.5f, 0}, livery);
    p.luggageDoor = &Door(
        doors, "Pintu_Bagasi", {-d.width * 0.5f - 0.02f, d.floor + 0.7f, zr + d.wheelbase * 0.35f},
        {0.05f, 0.65f, std::min(2.0f, d.wheelbase * 0.4f)}, {0, -0.32f, 0}, livery);

    BuildCab(body, d, p);

    // Lamps: boxes whose material the lamp code lights with "_EMISSION".
    auto& front = Child(body, "LampuDepan");
    for (float s : {-1.0f, 1.0f})
        Box(front, s < 0 ? "Kiri" : "Kanan", {0.35f, 0.18f, 0.04f},
            {s * (d.width * 0.5f - 0.3f), d.floor + 0.45f, d.length * 0.5f + 0.01f}, headLamp);
    p.headLamps = &front;
    auto& rear = Child(body, "LampuBelakang");
    for (float s : {-1.0f, 1.0f})
        Box(rear, s < 0 ? "Kiri" : "Kanan", {0.25f, 0.3f, 0.04f},
            {s * (d.width * 0.5f - 0.2f), d.floor + 0.55f, -d.length * 0.5f - 0.01f}, tailLamp);
    p.tailLamps = &rear;
    BuildBodyDetails(body, d);
    return p;
}

}  // namespace kemudi::content
