#pragma once
// The round minimap of the drive: the map turns with the player's heading, an arrow marks
// the player in the middle, and every MapMarker in the scene shows as an icon placed by
// direction and distance, pinned to the rim beyond the radar range. At most one per scene.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace kemudi {

class MapMarker;
class RectTransform;

// The round map area; its radius is the smaller half-size of its rectangle.
class InnerMap : public Behaviour {
public:
    float getMapRadius();
    RectTransform* Rect();

private:
    Ref<RectTransform> rect_;
};

// The player's arrow in the middle; it stays upright while the map turns.
class MapArrow : public Behaviour {
public:
    void rotate(const Quat& rotation);
    RectTransform* Rect();

private:
    Ref<RectTransform> rect_;
};

// The parent of every marker icon.
class MarkerGroup : public Behaviour {
public:
    RectTransform* Rect();

private:
    Ref<RectTransform> rect_;
};

class MinimapManager : public Behaviour {
public:
    Ref<GameObject> Player;
    float radarDistance = 10.0f;
    bool hideOutOfRadius = true;
    float maxRadarDistance = 10.0f;
    float scale = 1.0f;
    Ref<RectTransform> mapRect;
    Ref<InnerMap> innerMap;
    Ref<MapArrow> mapArrow;
    Ref<MarkerGroup> markerGroup;
    float innerMapRadius = 0.0f;

    // The scene's one minimap: none when there is none, or (with an error) more than one.
    static MinimapManager* Instance();

    void checkIn(MapMarker& marker);
    float distanceToPlayer(const Vec3& point) const;

    void Describe(StateWriter& w) const override;

protected:
    void Awake() override;
    void OnDestroy() override;
    void Update() override;
};

}  // namespace kemudi
