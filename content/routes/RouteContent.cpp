#include "content/routes/RouteContent.h"

#include <cmath>

#include "content/characters/CharacterModels.h"
#include "content/kit/Kit.h"
#include "content/kit/MeshBuilder.h"
#include "content/shell/ShellUi.h"
#include "content/world/WorldBuilder.h"
#include "content/world/WorldMap.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Templates.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuilder.h"
#include "game/customization/NumberPlate.h"
#include "game/routes/RouteManager.h"
#include "game/routes/RouteModel.h"
#include "game/routes/RoutePassengers.h"
#include "game/routes/RouteScreen.h"
#include "game/routes/RouteVehicle.h"
#include "game/shell/MapMarker.h"

namespace kemudi::content {

namespace {

using Ui::Place;

// A stop: the road cell it stands on and the way the vehicle drives past it.
struct StopCell {
    const char* name;
    int col, row;
    float yaw;  // 0 north, 90 east, 180 south, 270 west
};

struct RouteData {
    int number;
    const char* name;
    std::vector<int> vehicles;
    int fare;
    std::vector<StopCell> stops;
};

// All three run clockwise round their blocks; traffic keeps left, so the kerb with the
// stops is on the outside of each loop.
const std::vector<RouteData>& Data() {
    static const std::vector<RouteData> data = {
        {1,
         "Angkot Pasar",
         {0},
         4000,
         {{"Pasar Lama", 2, 0, 90},
          {"Gang Mawar", 7, 0, 90},
          {"Sekolah Dasar", 8, 2, 180},
          {"Taman Kota", 8, 5, 180},
          {"Kantor Pos", 6, 6, 270},
          {"Lapangan", 2, 6, 270},
          {"Simpang Barat", 0, 4, 0},
          {"Masjid Raya", 0, 2, 0}}},
        {2,
         "Kota",
         {1},
         5000,
         {{"Terminal Kota", 9, 3, 90},
          {"Pertokoan", 11, 3, 90},
          {"Rumah Sakit", 12, 5, 180},
          {"Balai Kota", 12, 8, 180},
          {"Taman Bunga", 12, 11, 180},
          {"Stadion", 11, 12, 270},
          {"Perumahan", 9, 12, 270},
          {"Alun-Alun", 8, 11, 0},
          {"Pasar Baru", 8, 8, 0},
          {"Museum", 8, 5, 0}}},
        {3,
         "Antar Kota",
         {2},
         12000,
         {{"Terminal Barat", 3, 9, 90},
          {"Gedung Olahraga", 10, 9, 90},
          {"Pabrik Tekstil", 13, 9, 90},
          {"Kampus", 15, 11, 180},
          {"Pelabuhan", 15, 13, 180},
          {"Stasiun Kereta", 13, 15, 270},
          {"Pasar Ikan", 9, 15, 270},
          {"Kebun Raya", 5, 15, 270},
          {"Desa Wisata", 2, 15, 270},
          {"Puskesmas", 0, 13, 0},
          {"Simpang Selatan", 0, 11, 0}}},
    };
    return data;
}

// People a vehicle of each id carries: the angkot's benches, a city bus, a coach.
const std::vector<int> kCapacities = {10, 30, 40};

constexpr float kZoneOffset = 3.5f;  // the zone's middle, left of the road's middle

Quat YawQ(float yaw) { return Quaternion::Euler(0, yaw, 0); }

Vec3 ZoneCentre(const WorldMap& map, int col, int row, float yaw, float offset) {
    return map.CellCenter(col, row) + YawQ(yaw) * Vec3(-offset, 0.0f, 0.0f) + Vec3(0, 0.05f, 0);
}

bool Straight(const WorldMap& map, int col, int row, float yaw) {
    if (!map.IsRoad(col, row)) return false;
    const auto p = map.Placement(col, row);
    if (!p || p->shape != RoadShape::Straight) return false;
    const auto e = map.OpenEdges(col, row);
    const bool northSouth = (e & North) && (e & South);
    const bool along = std::fmod(yaw, 180.0f) == 0.0f;
    return northSouth == along;
}

SpriteHandle MarkerSprite() {
    static SpriteHandle sprite = [] {
        const int size = 32;
        auto img = UiImage::Create(size, size);
        const float r = size * 0.5f;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const float dx = x + 0.5f - r, dy = y + 0.5f - r;
                const bool ring = dx * dx + dy * dy <= r * r;
                const bool hole = dx * dx + dy * dy <= r * r * 0.2f;
                std::uint8_t* p = &img->pixels[size_t(y * size + x) * 4];
                p[0] = p[1] = p[2] = hole ? 40 : 255;
                p[3] = ring ? 255 : 0;
            }
        return Sprite::FromImage(img);
    }();
    return sprite;
}

void BuildStop(GameObject& parent, const RouteStop& stop, int routeNumber) {
    const Vec3 base{stop.position.x, 0.0f, stop.position.z};
    auto& root = Child(parent, "Halte_" + stop.name, base, {0, stop.yaw, 0});
    root.tag = "BusStop";
    auto frame = Mat("Halte Frame", {0.22f, 0.3f, 0.36f, 1});
    auto roof = Mat("Halte Roof", {0.85f, 0.55f, 0.12f, 1});
    auto glass = Mat("Halte Glass", {0.6f, 0.75f, 0.85f, 0.45f}, nullptr, "Transparent");
    auto paint = Mat("Stop Zone", {1.0f, 0.82f, 0.1f, 1}, nullptr, "Unlit");

    // The shelter stands on the sidewalk, left of the kerbside lane, open to the road.
    const float out = -(kRoadHalfWidth - kZoneOffset) - 2.2f;  // x of its middle (the zone's is 0)
    // A little ahead of the zone's middle, where the front door stops.
    auto& shelter = Child(root, "Shelter", {out, 0, StopZone::kShelterAhead});
    MeshBuilder posts, top, back;
    for (float z : {-2.2f, 2.2f})
        for (float x : {-0.9f, 0.9f}) posts.Box({x, 1.25f, z}, {0.1f, 2.5f, 0.1f});
    posts.Box({-0.3f, 0.45f, 0}, {0.45f, 0.08f, 4.0f});  // the bench
    top.Box({0, 2.55f, 0}, {2.3f, 0.12f, 5.0f});
    back.Box({-0.95f, 1.4f, 0}, {0.04f, 1.9f, 4.4f});
    AddMesh(Child(shelter, "Posts"), posts.Build("Halte Posts"), frame);
    AddMesh(Child(shelter, "Roof"), top.Build("Halte Roof"), roof);
    AddMesh(Child(shelter, "Back"), back.Build("Halte Back"), glass);
    AddBoxCollider(shelter, {2.0f, 2.6f, 4.6f}, {0, 1.3f, 0});

    // The sign: a pole at the kerb with the stop's name.
    auto& sign = Child(root, "Sign",
                       {-kRoadHalfWidth + kZoneOffset - 0.6f, 0, StopZone::kShelterAhead + 4.0f});
    Box(sign, "Pole", {0.08f, 2.8f, 0.08f}, {0, 1.4f, 0}, frame);
    auto plate = Mat("Halte Sign " + stop.name, {1, 1, 1, 1}, PlateTexture(stop.name), "Unlit");
    auto& face = Child(sign, "Name", {0, 2.6f, 0});
    AddMesh(face, Mesh::CreateQuad(1.8f, 0.3f), plate);
    auto& faceBack = Child(sign, "NameBack", {0, 2.6f, 0}, {0, 180, 0});
    AddMesh(faceBack, Mesh::CreateQuad(1.8f, 0.3f), plate);
    auto badge = Mat("Halte Badge " + std::to_string(routeNumber), {1, 1, 1, 1},
                     PlateTexture("BUS " + std::to_string(routeNumber)), "Unlit");
    AddMesh(Child(sign, "Badge", {0, 2.25f, 0}), Mesh::CreateQuad(0.9f, 0.25f), badge);

    // The zone on the road: a yellow frame the length of a coach.
    MeshBuilder zone;
    const float hl = StopZone::kHalfLength + 1.0f, hw = StopZone::kHalfWidth, w = 0.2f, y = 0.03f;
    auto strip = [&](float x0, float z0, float x1, float z1) {
        zone.Quad({x0, y, z0}, {x0, y, z1}, {x1, y, z1}, {x1, y, z0});
    };
    const float cx = 0.0f;
    strip(cx - hw, -hl, cx - hw + w, hl);
    strip(cx + hw - w, -hl, cx + hw, hl);
    strip(cx - hw, -hl, cx + hw, -hl + w);
    strip(cx - hw, hl - w, cx + hw, hl);
    for (int i = 0; i < 5; ++i) {  // hatching across it
        const float z = -hl + (2 * hl) * (i + 0.5f) / 5.0f;
        strip(cx - hw, z - w * 0.5f, cx + hw, z + w * 0.5f);
    }
    auto& marks = Child(root, "Zone");
    AddMesh(marks, zone.Build("Stop Zone"), paint).shadowCastingMode = ShadowCastingMode::Off;
}

// A passenger: an object with its own animator moving a character model.
GameObject* MakePassenger(int variant, const Vec3& position, float yaw) {
    static std::vector<TemplateAsset> models;
    if (models.empty())
        for (const auto& asset : Resources::LoadAll<TemplateAsset>("Character"))
            models.push_back(*asset);
    if (models.empty()) return nullptr;
    auto& person = GameObject::Create("Penumpang");
    person.transform().SetPositionAndRotation(position, YawQ(yaw));
    auto& animator = person.AddComponent<Animator>();
    animator.SetController(CharacterAnimator());
    animator.SetBool("DriveBike", false);
    const TemplateAsset& model = models[static_cast<size_t>(std::abs(variant)) % models.size()];
    Instantiate(model, position, YawQ(yaw), &person.transform());
    return &person;
}

}  // namespace

std::vector<std::string> RegisterRoutes(const WorldMap& map) {
    std::vector<std::string> problems;
    std::vector<Route> routes;
    for (const RouteData& d : Data()) {
        Route r;
        r.number = d.number;
        r.name = d.name;
        r.vehicles = d.vehicles;
        r.fare = d.fare;
        r.loop = true;
        for (const StopCell& c : d.stops) {
            if (!Straight(map, c.col, c.row, c.yaw)) {
                problems.push_back(std::string("stop ") + c.name + " of route " + d.name +
                                   " is not on a straight road along its heading");
                continue;
            }
            RouteStop s;
            s.name = c.name;
            s.position = ZoneCentre(map, c.col, c.row, c.yaw, kZoneOffset);
            s.yaw = c.yaw;
            r.stops.push_back(std::move(s));
        }
        if (r.stops.empty()) continue;
        // The depot: in the lane a tile short of the first stop.
        const StopCell& first = d.stops.front();
        const Vec3 back = YawQ(first.yaw) * Vec3(0, 0, -kTileSize);
        r.depot = ZoneCentre(map, first.col, first.row, first.yaw, kLaneOffset) + back;
        r.depotYaw = first.yaw;
        routes.push_back(std::move(r));
    }
    for (const auto& p : problems) Log::Error("routes: " + p);
    Routes::Set(std::move(routes), kCapacities);
    return problems;
}

void BuildBusStops(GameObject& world) {
    auto& stops = Child(world, "BusStops");
    for (const Route& r : Routes::All())
        for (const RouteStop& s : r.stops) BuildStop(stops, s, r.number);
}

RouteManager& BuildRouteObjects(Scene& scene) {
    RouteFigures::SetMaker(MakePassenger);
    auto& managerObject = scene.CreateObject("RouteManager");
    auto& manager = managerObject.AddComponent<RouteManager>();

    // The marker over the next stop: a slowly turning yellow diamond.
    auto& marker = scene.CreateObject("RouteStopMarker");
    MeshBuilder diamond;
    diamond.Box({0, 0, 0}, {1.1f, 1.1f, 1.1f}, Quaternion::Euler(45, 0, 45));
    AddMesh(marker, diamond.Build("Route Marker"),
            Mat("Route Marker", {1.0f, 0.8f, 0.1f, 1}, nullptr, "Unlit"))
        .shadowCastingMode = ShadowCastingMode::Off;
    marker.SetActive(false);
    // Its icon on the minimap, pinned to the rim when the stop is far: the way to go.
    auto& target = scene.CreateObject("RouteMapTarget");
    auto& icon = GameObject::Create("MapMarker", &target.transform()).AddComponent<MapMarker>();
    icon.markerSprite = MarkerSprite();
    icon.markerColor = {1.0f, 0.8f, 0.1f, 1};
    icon.markerSize = 22.0f;
    target.SetActive(false);

    BeginTheme();
    auto& canvas = Ui::MakeCanvas("CanvasRute", 5);
    auto& screen = canvas.gameObject().AddComponent<RouteScreen>();
    screen.stopMarker = &marker;
    screen.mapTarget = &target;
    const Color text = Ui::DefaultTheme().text;
    // Low between the steering wheel and the gauge: clear of the top bar, the minimap and,
    // online, the room panel.
    auto& panel = Ui::MakePanel(canvas.transform(), "PanelRute",
                                Place::At({0.5f, 0}, {-105, 10}, {430, 124}));
    Transform& p = panel.transform();
    auto line = [&](const char* name, float y, int size) -> Text& {
        auto& t = Ui::MakeText(p, name, "", Place::At({0, 1}, {12, y}, {406, 28}), size,
                               TextAnchor::MiddleLeft, text);
        t.raycastTarget = false;
        return t;
    };
    screen.stopName = &line("HalteBerikut", -4, 22);
    screen.distance = &line("Jarak", -32, 19);
    screen.timetable = &line("Jadwal", -60, 19);
    screen.onBoard = &line("Penumpang", -88, 19);
    auto& money = Ui::MakeText(p, "Pendapatan", "", Place::At({1, 1}, {-12, -32}, {200, 28}), 21,
                               TextAnchor::MiddleRight, Ui::DefaultTheme().accent);
    money.raycastTarget = false;
    screen.earnings = &money;
    Ui::MakeText(p, "KenyamananLabel", "Nyaman", Place::At({1, 0}, {-142, 10}, {90, 24}), 17,
                 TextAnchor::MiddleRight, text)
        .raycastTarget = false;
    auto& track = Ui::MakePanel(p, "Kenyamanan", Place::At({1, 0}, {-12, 14}, {124, 16}),
                                Ui::DefaultTheme().track);
    auto& fill =
        Ui::MakeImage(track.transform(), "Isi", Place::Fill(2), nullptr, {0.2f, 0.9f, 0.2f, 1});
    fill.type = Image::Type::Filled;
    fill.fillMethod = Image::FillMethod::Horizontal;
    fill.fillOrigin = 0;
    fill.raycastTarget = false;
    screen.comfortFill = &fill;
    screen.panel = &panel.gameObject();
    panel.gameObject().SetActive(false);

    auto& summary = Ui::MakePanel(canvas.transform(), "RingkasanRute", Place::Center({560, 390}));
    Ui::MakeText(summary.transform(), "Judul", "Ringkasan rute",
                 Place::At({0.5f, 1}, {0, -16}, {520, 44}), 32, TextAnchor::MiddleCenter,
                 Ui::DefaultTheme().accent);
    auto& lines = Ui::MakeText(summary.transform(), "Isi", "", Place::Stretch(30, 90, 30, 70), 24,
                               TextAnchor::UpperLeft, text);
    screen.summaryText = &lines;
    Ref<RouteScreen> screenRef(screen);
    Themed(Ui::MakeButton(summary.transform(), "TombolTutupRute", "Tutup",
                          Place::At({0.5f, 0}, {0, 20}, {200, 60}),
                          [screenRef] {
                              if (screenRef) screenRef->TombolTutup();
                          }),
           ThemeRole::Main);
    summary.gameObject().SetActive(false);
    screen.summaryPanel = &summary.gameObject();

    // The route button, beside the settings: the next route of this vehicle, then free roam.
    Ref<RouteManager> managerRef(manager);
    auto& button = Themed(Ui::MakeButton(canvas.transform(), "TombolRute", "Rute: Bebas",
                                         Place::At({1, 1}, {-210, -312}, {190, 54}),
                                         [managerRef] {
                                             if (managerRef) managerRef->TombolRute();
                                         }),
                          ThemeRole::Main);
    screen.routeButton = &button.gameObject();
    screen.routeButtonLabel = button.GetComponentInChildren<Text>(true);
    EndTheme();
    return manager;
}

void AddDestinationSign(GameObject& vehicle, GameObject& body, float width, float height,
                        float front) {
    auto& route = vehicle.AddComponent<RouteVehicle>();
    auto& sign = Child(body, "PapanTujuan", {0, height - 0.28f, front + 0.02f}, {0, 180, 0});
    AddMesh(sign, Mesh::CreateQuad(std::min(1.6f, width * 0.7f), 0.26f),
            Mat("Papan Tujuan", {1.0f, 0.75f, 0.2f, 1}, PlateTexture(""), "Unlit"));
    // The sign paints what its label says, as a number plate does.
    auto& label = GameObject::Create("Label", &sign.transform()).AddComponent<Text>();
    auto& painter = sign.AddComponent<NumberPlate>();
    painter.label = &label;
    route.sign = &sign;
    route.signLabel = &label;
    sign.SetActive(false);
}

}  // namespace kemudi::content
