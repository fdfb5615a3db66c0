#include "game/shell/MinimapManager.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/StateWriter.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/shell/CameraMinimap.h"
#include "game/shell/MapMarker.h"
#include "game/parts/PlayerVehicle.h"

namespace kemudi {

namespace {
// Registry filled by Awake; entries of destroyed managers are dropped the next time Instance has
// to search.
std::vector<Ref<MinimapManager>>& All() {
    static std::vector<Ref<MinimapManager>> all;
    return all;
}
Ref<MinimapManager> cached;

// The rectangle of a helper, looked up on first use.
RectTransform* RectOf(Component& c, Ref<RectTransform>& cache) {
    // A failed lookup leaves the cache empty, so the next call tries again.
    if (!cache) cache = c.GetComponent<RectTransform>();
    return cache.Get();
}

float Heading(const GameObject& player) { return player.transform().EulerAngles().y; }
}  // namespace

// Measures from one corner in local space, which gives the half-sizes when the pivot is centred: a
// 200 by 160 area has a corner at 100 and 80 from the middle, so the radius is 80.
float InnerMap::getMapRadius() {
    RectTransform* r = Rect();
    if (!r) return 0.0f;
    Vec3 corners[4];
    r->GetLocalCorners(corners);
    return std::min(std::abs(corners[0].x), std::abs(corners[0].y));
}
RectTransform* InnerMap::Rect() { return RectOf(*this, rect_); }

RectTransform* MapArrow::Rect() {
    RectTransform* r = RectOf(*this, rect_);
    if (!r) Log::Error("RectTransform not found. MapArrow must be attached to an image.");
    return r;
}
void MapArrow::rotate(const Quat& rotation) {
    if (Rect()) transform().SetRotation(rotation);
}

RectTransform* MarkerGroup::Rect() { return RectOf(*this, rect_); }

// Only a sole live manager is cached. With none or several the result is null, and the search is
// repeated on the next call.
MinimapManager* MinimapManager::Instance() {
    if (cached) return cached.Get();
    auto& all = All();
    all.erase(
        std::remove_if(all.begin(), all.end(), [](const Ref<MinimapManager>& m) { return !m; }),
        all.end());
    if (all.size() == 1) return (cached = all.front()).Get();
    if (all.size() > 1) Log::Error("You have more than one MinimapManager in the scene.");
    return nullptr;
}

void MinimapManager::Awake() {
    All().emplace_back(this);
    mapRect = GetComponent<RectTransform>();
    innerMap = GetComponentInChildren<InnerMap>(true);
    mapArrow = GetComponentInChildren<MapArrow>(true);
    markerGroup = GetComponentInChildren<MarkerGroup>(true);
    // Read once; a map area resized later keeps the old radius.
    if (innerMap) innerMapRadius = innerMap->getMapRadius();
}

void MinimapManager::OnDestroy() {
    // Another manager's cached entry must survive this one's end.
    if (cached.Get() == this) cached.Reset();
}

void MinimapManager::Update() {
    if (!Player) Player = FindPlayerVehicle();
    if (!Player) return;
    // Heading is a turn about the world's y axis, reused here about the screen's z axis. At 90
    // degrees the vehicle has turned from +z to +x, and the map's right side, where +x is drawn,
    // moves to the top.
    transform().SetRotation(Quaternion::Euler({0.0f, 0.0f, Heading(*Player)}));
    // Has to follow the map's turn: the arrow is a child and would otherwise be carried round with
    // it.
    if (mapArrow) mapArrow->rotate(Quat(1, 0, 0, 0));
}

// Height is ignored, so a marker on a bridge overhead counts as being at the player.
float MinimapManager::distanceToPlayer(const Vec3& point) const {
    if (!Player) return 0.0f;
    const Vec3 p = Player->transform().Position();
    return std::hypot(point.x - p.x, point.z - p.z);
}

// Splits the offset into a direction and a fraction f of the radar range, capped at 1. With range
// 10, map radius 80 and icon size 10, a marker 3 along x and 4 along z is 5 away: f is 0.5, the
// usable radius 75, the position (22.5, 30). At distance 50, f is 1 and the icon sits on the rim;
// subtracting half its size keeps it inside.
void MinimapManager::checkIn(MapMarker& marker) {
    if (!Player) return;
    const Vec3 at = marker.getPosition();
    const float d = distanceToPlayer(at);
    marker.show();
    const Vec3 p = Player->transform().Position();
    const float dx = at.x - p.x, dz = at.z - p.z;
    const float len = std::sqrt(dx * dx + dz * dz);
    const float R = radarDistance * scale;
    // A range of zero would divide by zero; the icon goes to the rim instead.
    const float f = R > 0.0f ? std::min(R, d) / R : 1.0f;
    // Right on top of the player there is no direction to normalise, so the icon goes to the
    // centre.
    if (len > 0.00001f)
        marker.setLocalPos(Vec2(dx / len, dz / len) * f * (innerMapRadius - marker.markerSize / 2));
    else
        marker.setLocalPos(Vec2(0.0f));
}

void MinimapManager::Describe(StateWriter& w) const {
    w.Field("Player", Player ? std::string_view(Player->name) : std::string_view());
    w.Field("innerMapRadius", innerMapRadius);
    w.Field("heading", transform().EulerAngles().z);
}

void MapMarker::Start() {
    if (!markerSprite) Log::Error(" Please, specify the marker sprite.");
    MinimapManager* map = MinimapManager::Instance();
    if (!map || !map->markerGroup) {
        // Nothing to show it on: the marked object goes (its icon was never made).
        Destroy(gameObject());
        return;
    }
    auto& icon = GameObject::Create("Marker", &map->markerGroup->transform());
    auto& rect = icon.AddComponent<RectTransform>();
    // Centred anchors let checkIn give positions as offsets from the group's middle.
    rect.Set({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {markerSize, markerSize});
    auto& image = icon.AddComponent<Image>();
    image.sprite = markerSprite;
    image.color = markerColor;
    image.raycastTarget = false;
    icon.transform().SetLocalScale(Vec3(1.0f));
    markerImage = image;
    // Stays hidden until checkIn first runs with a player to measure from.
    hide();
}

void MapMarker::Update() {
    MinimapManager* map = MinimapManager::Instance();
    if (!map || !markerImage) return;
    map->checkIn(*this);
    markerImage->transform().SetRotation(Quat(1, 0, 0, 0));
}

// The icon hangs under the marker group, not under the marked object, so it must be removed
// separately.
void MapMarker::OnDestroy() {
    if (markerImage) Destroy(markerImage->gameObject());
}

void MapMarker::show() {
    if (markerImage) markerImage->gameObject().SetActive(true);
}
void MapMarker::hide() {
    if (markerImage) markerImage->gameObject().SetActive(false);
}
bool MapMarker::isVisible() const { return markerImage && markerImage->gameObject().ActiveSelf(); }
Vec3 MapMarker::getPosition() const { return transform().Position(); }
void MapMarker::setLocalPos(const Vec2& p) {
    if (markerImage) markerImage->rectTransform().SetAnchoredPosition(p);
}

void NorthIcon::Start() {
    if (!imageRectTransform) imageRectTransform = GetComponent<RectTransform>();
    if (imageRectTransform) originalSizeDelta = imageRectTransform->SizeDelta();
    originalRotation = transform().Rotation();
}

void NorthIcon::Update() {
    if (!imageRectTransform) return;
    // The inner product is the turn made since Start, and its inverse undoes it: from 10 degrees
    // at the start to 40 now, q is a turn of -30.
    const Quat q =
        Quaternion::Inverse(Quaternion::Inverse(originalRotation) * transform().Rotation());
    imageRectTransform->transform().SetLocalRotation(q);
    imageRectTransform->SetSizeDelta(originalSizeDelta);
}

void CameraMinimap::LateUpdate() {
    if (!Player) Player = FindPlayerVehicle();
    if (!Player) return;
    // The offset is added in world axes and does not swing with the vehicle; pitch 90 looks
    // straight down, and the heading turns the view.
    transform().SetPositionAndRotation(Player->transform().Position() + offset,
                                       Quaternion::Euler({90.0f, Heading(*Player), 0.0f}));
}

}  // namespace kemudi
