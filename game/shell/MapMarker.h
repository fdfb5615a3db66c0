#pragma once
// Puts its object on the minimap as an icon. Without a minimap in the scene the object
// carrying the marker is removed on its first frame.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Sprite.h"

namespace kemudi {

class Image;

class MapMarker : public Behaviour {
public:
    SpriteHandle markerSprite;
    Color markerColor{1, 1, 1, 1};  // the icon's tint
    float markerSize = 10.0f;
    bool isActive = true;
    Ref<Image> markerImage;

    void show();
    void hide();
    bool isVisible() const;
    Vec3 getPosition() const;
    void setLocalPos(const Vec2& p);

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;
};

// Cancels every rotation its parents gained since it started: the north sign stays
// upright while the map turns under it.
class NorthIcon : public Behaviour {
public:
    Ref<RectTransform> imageRectTransform;
    Vec2 originalSizeDelta{0.0f};
    Quat originalRotation{1, 0, 0, 0};

protected:
    void Start() override;
    void Update() override;
};

}  // namespace kemudi
