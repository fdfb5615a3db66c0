/*
 * Switches a toggle on and off and keeps at most one on among a group's members when one is turned
 * on. Changes go through Toggle::Set, which calls the group's TurnedOn, which in turn calls Set on
 * the others to switch them off. Toggles join the group's list when enabled and leave it when
 * disabled.
 */
#include "engine/ui/Toggle.h"

#include <algorithm>

#include "engine/core/StateWriter.h"

namespace kemudi {

void Toggle::SetIsOn(bool on) { Set(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

void Toggle::Set(bool on, bool notify) {
    ToggleGroup* g = group_.Get();
    // Setting the same state raises no event but still brings the graphic into line.
    if (isOn_ == on) {
        ShowGraphic();
        return;
    }
    // The last toggle of a group that must keep one on stays on.
    if (!on && g && !g->allowSwitchOff && g->AnyTogglesOn() && g->ActiveToggles().size() == 1 &&
        IsActiveAndEnabled())
        return;
    isOn_ = on;
    ShowGraphic();
    // The new state is stored first, so while the others switch off, their listeners already see
    // this toggle on. Its own event comes last.
    if (on && g) g->TurnedOn(*this, notify);
    if (notify) onValueChanged.Invoke(isOn_);
}

void Toggle::SetGroup(ToggleGroup* g) {
    if (group_.Get() == g) return;
    if (ToggleGroup* old = group_.Get()) old->Remove(*this);
    group_ = Ref<ToggleGroup>(g);
    // A disabled toggle only remembers the group; OnEnable adds it later.
    if (g && IsActiveAndEnabled()) {
        g->Add(*this);
        if (isOn_) g->TurnedOn(*this, true);
    }
}

void Toggle::ShowGraphic() {
    if (Graphic* g = graphic.Get()) g->SetEnabled(isOn_);
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    SetIsOn(!isOn_);
}

void Toggle::Start() { ShowGraphic(); }

void Toggle::OnEnable() {
    if (ToggleGroup* g = group_.Get()) g->Add(*this);
    ShowGraphic();
}

void Toggle::OnDisable() {
    if (ToggleGroup* g = group_.Get()) g->Remove(*this);
    Selectable::OnDisable();
}

void Toggle::Describe(StateWriter& w) const {
    Selectable::Describe(w);
    w.Field("isOn", isOn_);
}

void ToggleGroup::Add(Toggle& t) {
    // Both SetGroup and OnEnable may add the same toggle, so duplicates are ignored.
    for (auto& r : toggles_)
        if (r == &t) return;
    toggles_.push_back(Ref<Toggle>(t));
}

void ToggleGroup::Remove(Toggle& t) {
    // Also drops references whose toggle is gone.
    std::erase_if(toggles_, [&](const Ref<Toggle>& r) { return !r || r == &t; });
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (auto& r : toggles_)
        if (Toggle* t = r.Get(); t && t->IsOn() && t->IsActiveAndEnabled()) out.push_back(t);
    return out;
}

bool ToggleGroup::AnyTogglesOn() const { return !ActiveToggles().empty(); }

void ToggleGroup::SetAllTogglesOff(bool notify) {
    const bool keep = allowSwitchOff;
    allowSwitchOff = true;
    for (auto& r : toggles_)
        if (Toggle* t = r.Get()) notify ? t->SetIsOn(false) : t->SetIsOnWithoutNotify(false);
    allowSwitchOff = keep;
}

void ToggleGroup::TurnedOn(Toggle& on, bool notify) {
    const bool keep = allowSwitchOff;
    // Lifts the rule in Toggle::Set that refuses to switch off the last active toggle. It could
    // apply here when the toggle turned on is itself inactive and so not counted.
    allowSwitchOff = true;
    for (auto& r : toggles_)
        if (Toggle* t = r.Get(); t && t != &on && t->IsOn())
            notify ? t->SetIsOn(false) : t->SetIsOnWithoutNotify(false);
    allowSwitchOff = keep;
}

}  // namespace kemudi
