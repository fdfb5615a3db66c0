#pragma once
// How many traffic cars may drive at once: few, normal or many, the player's choice.
// Applied to the lanes' live car limit at once and stored as soon as it is changed.
#include <string>

#include "engine/core/Component.h"

namespace kemudi {

class Text;

namespace TrafficDensity {
inline constexpr int kFew = 0, kNormal = 1, kMany = 2;
// The live car limit of a density (a density outside the three is normal).
int Cars(int density);
// "Sedikit", "Normal", "Banyak".
const char* Label(int density);
// The stored density, normal where nothing usable is stored.
int Stored();
}  // namespace TrafficDensity

// The settings panel's row: steps through the three and shows the choice.
class TrafficSetting : public Behaviour {
public:
    Ref<Text> densityText;
    int density = TrafficDensity::kNormal;

    void UI_SetDensity(int step);

    void Describe(StateWriter& w) const override;

protected:
    void Start() override;

private:
    void Show();
};

}  // namespace kemudi
