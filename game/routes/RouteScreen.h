#pragma once
// The route on the screen: the next stop's name and distance, the timetable (due time,
// early or late), who rides against the capacity, the run's earnings and a comfort
// meter; a marker floating over the next stop and its icon on the minimap; and the
// summary when the run ends. Hidden in free roam.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace kemudi {

class Image;
class Text;

class RouteScreen : public Behaviour {
public:
    Ref<GameObject> panel;
    Ref<Text> stopName, distance, timetable, onBoard, earnings;
    Ref<Image> comfortFill;
    Ref<GameObject> summaryPanel;
    Ref<Text> summaryText;
    Ref<GameObject> stopMarker;   // over the next stop in the world
    Ref<GameObject> mapTarget;    // carries the next stop's minimap icon
    Ref<GameObject> routeButton;  // shown once the player has a vehicle
    Ref<Text> routeButtonLabel;   // the route button says which route runs

    void TombolTutup();  // closes the summary

    static std::string Rupiah(int amount);    // "Rp 12.500", "-Rp 2.000"
    static std::string Clock(float seconds);  // "3:05"

protected:
    void Update() override;

private:
    bool summaryClosed_ = false;
    const void* summaryOf_ = nullptr;
};

}  // namespace kemudi
