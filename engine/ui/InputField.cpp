/*
 * Holds an edited string, filters what goes into it and mirrors it into a text component. Text
 * from code enters through Set and typed text through OnUpdateSelected; both filter, cut to the
 * limit, refresh the display and then raise the change event if the text differs. Focus starts in
 * ActivateInputField, which also snapshots the text, and finishes in End, whether the cause is a
 * key, deselection or disabling.
 */
#include "engine/ui/InputField.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/StateWriter.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Text.h"

namespace kemudi {

void InputField::SetText(std::string_view t) { Set(t, true); }
void InputField::SetTextWithoutNotify(std::string_view t) { Set(t, false); }

// Text that is unchanged after filtering and cutting raises no event, but the display is still
// refreshed.
void InputField::Set(std::string_view t, bool notify) {
    std::string v = Filter(t);
    if (characterLimit > 0 && Utf8::Length(v) > std::size_t(characterLimit))
        v = Utf8::Prefix(v, std::size_t(characterLimit));
    if (v == text_) {
        Refresh();
        return;
    }
    text_ = std::move(v);
    Refresh();
    if (notify) onValueChanged.Invoke(text_);
}

std::string InputField::Filter(std::string_view typed) const {
    std::string out;
    bool multi = lineType == LineType::MultiLineNewline;
    for (char32_t c : Utf8::Decode(typed)) {
        if (c == U'\n' && multi) {
            out.push_back('\n');
            continue;
        }
        // A newline outside a multi-line field also ends up here, as does a tab, so both are
        // dropped.
        if (c < 0x20 || c == 0x7F) continue;  // control characters never go in
        const bool digit = c >= U'0' && c <= U'9';
        switch (contentType) {
            case ContentType::IntegerNumber:
                if (!digit && !(c == U'-' && out.empty() && text_.empty())) continue;
                break;
            case ContentType::DecimalNumber:
                if (!digit && c != U'.' && c != U',' &&
                    !(c == U'-' && out.empty() && text_.empty()))
                    continue;
                break;
            case ContentType::Pin:
                if (!digit) continue;
                break;
            case ContentType::Alphanumeric:
                if (!digit && !((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'))) continue;
                break;
            default: break;
        }
        Utf8::Append(out, c);
    }
    return out;
}

void InputField::ActivateInputField() {
    if (!IsActiveAndEnabled() || !IsInteractable() || readOnly) return;
    if (!IsSelected()) EventSystem::Current().SetSelectedGameObject(&gameObject());
    // OnSelect calls this method too. If selecting has already led back here, the field is focused
    // by now and the outer call must not start again.
    if (focused_) return;
    focused_ = true;
    focusFrame_ = Runtime::Current().FrameCount();
    // End writes this back when Escape cancels the edit.
    textAtFocus_ = text_;
    Refresh();
}

void InputField::DeactivateInputField() { End(false, false); }

void InputField::End(bool submit, bool restore) {
    if (!focused_) return;
    // Cleared before any event goes out, so a listener that ends the edit again finds nothing to
    // do and onEndEdit is not raised twice.
    focused_ = false;
    if (restore) Set(textAtFocus_, true);
    Refresh();
    // A copy, so onSubmit gets the same string as onEndEdit even if a listener changes the field
    // in between.
    const std::string v = text_;
    onEndEdit.Invoke(v);
    if (submit) onSubmit.Invoke(v);
}

void InputField::OnPointerDown(PointerEventData& d) {
    Selectable::OnPointerDown(d);
    ActivateInputField();
}

void InputField::OnSelect() {
    Selectable::OnSelect();
    ActivateInputField();
}

void InputField::OnDeselect() {
    End(false, false);
    Selectable::OnDeselect();
}

void InputField::OnUpdateSelected() {
    if (!focused_) return;
    InputState& in = Runtime::Current().Input();
    // Typing of the frame the field was focused in belongs to what focused it.
    if (focusFrame_ == Runtime::Current().FrameCount()) return;
    const bool escape = in.GetKeyDown("Escape");
    const bool backspace = in.GetKeyDown("Backspace");
    const bool enter = in.GetKeyDown("Return") || in.GetKeyDown("Keypad Enter");
    // The keys are the field's, the one that ends the edit included.
    in.CaptureKeys();
    if (escape) {
        End(false, true);
        return;
    }
    std::string v = text_;
    // Deletion comes before the typed text: "ab" with Backspace and "c" in one frame becomes "ac".
    if (backspace) Utf8::PopBack(v);
    if (!in.InputString().empty()) v += in.InputString();
    if (enter && lineType == LineType::MultiLineNewline) v += '\n';
    if (v != text_) {
        // Characters past the limit are dropped, not the ones already there.
        std::string filtered = Filter(v);
        if (characterLimit > 0 && Utf8::Length(filtered) > std::size_t(characterLimit))
            filtered = Utf8::Prefix(filtered, std::size_t(characterLimit));
        // Compared again after filtering: "x" typed into a Pin field holding "12" filters back to
        // "12" and raises no event.
        if (filtered != text_) {
            text_ = std::move(filtered);
            Refresh();
            onValueChanged.Invoke(text_);
        }
    }
    // Runs after the text update, so characters typed in the same frame as Return are part of what
    // is submitted.
    if (enter && lineType == LineType::SingleLine) End(true, false);
}

void InputField::OnDisable() {
    End(false, false);
    Selectable::OnDisable();
}

// Masked types show one star per code point, not per byte, so the mask's length matches what
// characterLimit counts.
void InputField::Refresh() {
    if (Text* t = textComponent.Get()) {
        t->richText = false;  // what a player types is shown as typed
        if (contentType == ContentType::Password || contentType == ContentType::Pin)
            t->text = std::string(Utf8::Length(text_), '*');
        else
            t->text = text_;
        t->showCaret = focused_;
    }
    if (Graphic* p = placeholder.Get()) p->SetEnabled(text_.empty());
}

void InputField::LateUpdate() {
    // Repeated here so that a content type or text component changed from outside shows up without
    // a call to Set.
    Refresh();
    Selectable::LateUpdate();
}

void InputField::Describe(StateWriter& w) const {
    Selectable::Describe(w);
    w.Field("text", text_);
    w.Field("isFocused", focused_);
}

}  // namespace kemudi
