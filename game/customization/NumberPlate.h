#pragma once
// A number plate that shows what its text label says. The label is the plate's model
// (the vehicle's mod and, online, its network stream write the player's name there); the
// plate itself is a small pixel texture painted from it, so the name sits on the plate
// and is hidden behind the body like the rest of the vehicle. Tags in the label are never
// painted as markup: the plate shows the text as a reader of the label sees it.
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace kemudi {

class Text;
class Texture;

class NumberPlate : public Behaviour {
public:
    static constexpr int kMaxCharacters = 16;  // longer texts are cut
    Ref<Text> label;
    std::string shown;  // the label text the plate's texture shows now

    void Describe(StateWriter& w) const override;

protected:
    void LateUpdate() override;
};

// White characters and border on black, in 3 x 5 pixel capitals (lower case is shown in
// capitals, a character without a glyph as '?'); at least ten character cells wide, the
// text centred.
std::shared_ptr<Texture> PlateTexture(std::string_view text);

}  // namespace kemudi
