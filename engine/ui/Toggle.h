#pragma once
// A check box: a click flips `isOn`; `graphic` (the check mark) shows while on. In a
// toggle group, turning one on turns the others off.
#include <vector>

#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace kemudi {

class ToggleGroup;

class Toggle : public Selectable {
public:
    Ref<Graphic> graphic;
    UiEvent<bool> onValueChanged;

    ToggleGroup* Group() const { return group_.Get(); }
    void SetGroup(ToggleGroup* group);

    bool IsOn() const { return isOn_; }
    // Sets the state; listeners hear of a change (a settings panel applying stored
    // values hears it too, and ignores it while applying).
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);

    unsigned HandledEvents() const override {
        return Selectable::HandledEvents() | kUiPointerClick;
    }
    void OnPointerClick(PointerEventData&) override;
    void Describe(StateWriter& w) const override;

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Set(bool on, bool notify);
    void ShowGraphic();
    bool isOn_ = false;
    Ref<ToggleGroup> group_;
};

class ToggleGroup : public Behaviour {
public:
    // When false, one toggle of the group is always on.
    bool allowSwitchOff = false;

    std::vector<Toggle*> ActiveToggles() const;
    bool AnyTogglesOn() const;
    void SetAllTogglesOff(bool notify = true);

private:
    friend class Toggle;
    void Add(Toggle& t);
    void Remove(Toggle& t);
    void TurnedOn(Toggle& t, bool notify);
    std::vector<Ref<Toggle>> toggles_;
};

}  // namespace kemudi
