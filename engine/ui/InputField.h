#pragma once
// A one-line (or multi-line) text entry. A press focuses it; while focused it takes
// the frame's typed text, Backspace deletes, Return (or keypad Enter) ends the edit
// and submits, Escape ends it and restores the text it had when focused. The text
// component shows what was typed without rich-text tags; the placeholder shows while
// it is empty.
#include <string>

#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace kemudi {

class Text;

class InputField : public Selectable {
public:
    enum class ContentType { Standard, IntegerNumber, DecimalNumber, Alphanumeric, Password, Pin };
    enum class LineType { SingleLine, MultiLineNewline };

    Ref<Text> textComponent;
    Ref<Graphic> placeholder;
    int characterLimit = 0;  // code points; 0: none
    ContentType contentType = ContentType::Standard;
    LineType lineType = LineType::SingleLine;
    bool readOnly = false;

    UiEvent<const std::string&> onValueChanged;
    UiEvent<const std::string&> onEndEdit;  // focus lost (Return, Escape, a press elsewhere)
    UiEvent<const std::string&> onSubmit;   // Return

    const std::string& GetText() const { return text_; }
    // Sets the text (cut to the limit); listeners hear of a change.
    void SetText(std::string_view text);
    void SetTextWithoutNotify(std::string_view text);

    bool IsFocused() const { return focused_; }
    // Focuses it (and selects it), as a press would.
    void ActivateInputField();
    void DeactivateInputField();

    unsigned HandledEvents() const override {
        return Selectable::HandledEvents() | kUiUpdateSelected;
    }
    void OnPointerDown(PointerEventData& d) override;
    void OnSelect() override;
    void OnDeselect() override;
    void OnUpdateSelected() override;
    void Describe(StateWriter& w) const override;

protected:
    void Start() override { Refresh(); }
    void OnDisable() override;
    void LateUpdate() override;

private:
    std::string Filter(std::string_view typed) const;
    void Set(std::string_view text, bool notify);
    void End(bool submit, bool restore);
    void Refresh();
    std::string text_;
    std::string textAtFocus_;
    bool focused_ = false;
    std::int64_t focusFrame_ = -1;
};

}  // namespace kemudi
