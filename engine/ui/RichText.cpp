/*
 * Turns marked-up text into a flat list of styled runs, and holds the UTF-8 helpers for working on
 * text by code point. The parser goes from left to right, gathering plain characters in a buffer
 * while colour and size stacks and bold and italic counters hold the style in force. A recognised
 * tag flushes that buffer under the old style before it changes anything; this order is what ties
 * text to its style. Stripping reuses the parser and keeps just the text, and escaping relies on
 * its noparse handling.
 */
#include "engine/ui/RichText.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace kemudi {

namespace {
// Counts the characters between the brackets. A '<' whose '>' lies further off than this is shown
// as text.
constexpr std::size_t kMaxTagLength = 128;

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Removes one matching pair of quotes; a lone or mismatched quote stays in the value. Trimming
// comes first, so spaces inside the quotes are kept.
std::string_view Unquote(std::string_view s) {
    s = Trim(s);
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
        s = s.substr(1, s.size() - 2);
    return s;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The casts matter: std::tolower is undefined for negative values, which a plain char can hold
    // for UTF-8 bytes.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool StartsNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && EqualsNoCase(s.substr(0, prefix.size()), prefix);
}

// The whole string has to be a number: "12x" and an empty string give nothing.
std::optional<float> ParseNumber(std::string_view s) {
    s = Trim(s);
    // std::from_chars takes a minus sign but no plus, so "+4" has to lose its sign first.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    float v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars also reads "inf" and "nan", which would pass through the size arithmetic.
    if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Negative values are refused because an index of -1 in a RichRun means the sprite goes by name.
std::optional<int> ParseIndex(std::string_view s) {
    s = Unquote(s);
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || v < 0) return std::nullopt;
    return v;
}

// "<size=...>": units, a share of the base ("150%", "1.5em") or a change ("+4", "-2").
std::optional<float> ParseSize(std::string_view v, float base, float current) {
    // Suffixes are tested before the sign, so "+50%" with base 20 is 10, not a change. With base
    // 20 and current 30, "150%" and "1.5em" both give 30, while "-2" gives 28.
    v = Unquote(v);
    if (v.empty()) return std::nullopt;
    std::optional<float> n;
    if (v.back() == '%') {
        if ((n = ParseNumber(v.substr(0, v.size() - 1)))) return base * *n / 100.0f;
    } else if (v.size() > 2 && EqualsNoCase(v.substr(v.size() - 2), "em")) {
        if ((n = ParseNumber(v.substr(0, v.size() - 2)))) return base * *n;
    } else if (v.size() > 2 && EqualsNoCase(v.substr(v.size() - 2), "px")) {
        return ParseNumber(v.substr(0, v.size() - 2));
    } else if (v.front() == '+' || v.front() == '-') {
        if ((n = ParseNumber(v))) return current + *n;
    } else {
        return ParseNumber(v);
    }
    return std::nullopt;
}

class Parser {
public:
    // Percent and em sizes are taken from this clamped base, not from the raw argument.
    Parser(float base) : base_(std::clamp(base, kMinRichSize, kMaxRichSize)) {}

    std::vector<RichRun> Run(std::string_view text) {
        std::size_t i = 0;
        while (i < text.size()) {
            if (noparse_) {
                // Within noparse nothing but the closing tag is looked for. If it is absent, the
                // rest of the text is literal.
                const std::size_t end = FindNoCase(text, "</noparse>", i);
                if (end == std::string_view::npos) {
                    cur_.append(text.substr(i));
                    break;
                }
                cur_.append(text.substr(i, end - i));
                // 10 is the length of "</noparse>".
                i = end + 10;
                noparse_ = false;
                continue;
            }
            if (text[i] == '<') {
                const std::size_t close = text.find('>', i + 1);
                // Tag comes last in the condition because it changes the parser's state when it
                // succeeds.
                if (close != std::string_view::npos && close - i - 1 <= kMaxTagLength &&
                    Tag(text.substr(i + 1, close - i - 1))) {
                    i = close + 1;
                    continue;
                }
            }
            // A '<' that opened no known tag lands here too, and scanning resumes right after it,
            // so "<<b>" gives a literal '<' and then turns bold on.
            cur_.push_back(text[i]);
            ++i;
        }
        Flush();
        // A member is not moved implicitly on return. The parser is spent afterwards and serves
        // one text.
        return std::move(runs_);
    }

private:
    static std::size_t FindNoCase(std::string_view s, std::string_view what, std::size_t from) {
        for (std::size_t i = from; i + what.size() <= s.size(); ++i)
            if (EqualsNoCase(s.substr(i, what.size()), what)) return i;
        return std::string_view::npos;
    }

    float Size() const { return sizes_.empty() ? base_ : sizes_.back(); }

    RichRun Style() const {
        RichRun r;
        if (!colors_.empty()) r.color = colors_.back();
        r.size = Size();
        r.bold = bold_ > 0;
        r.italic = italic_ > 0;
        return r;
    }

    // Closes the gathered text under the style in force now, so it must run before that style
    // changes. Empty text makes no run, so adjacent tags leave no blank entries.
    void Flush() {
        if (cur_.empty()) return;
        RichRun r = Style();
        r.text = std::move(cur_);
        cur_.clear();
        // Neighbouring runs of one style join (a tag that changed nothing).
        if (!runs_.empty()) {
            RichRun& last = runs_.back();
            if (!last.isSprite && last.color == r.color && last.size == r.size &&
                last.bold == r.bold && last.italic == r.italic) {
                last.text += r.text;
                return;
            }
        }
        runs_.push_back(std::move(r));
    }

    // Handles a tag; false when it is not one we know (it is then shown as text).
    bool Tag(std::string_view tag) {
        const std::string_view t = tag;  // "a < b > c" is text, not a tag
        if (EqualsNoCase(t, "b")) return Change([&] { ++bold_; });
        // Counting makes nesting work: in "<b><b>x</b>y</b>" the y is still bold. A stray closing
        // tag stops at zero, but is still swallowed.
        if (EqualsNoCase(t, "/b")) return Change([&] { bold_ = std::max(0, bold_ - 1); });
        if (EqualsNoCase(t, "i")) return Change([&] { ++italic_; });
        if (EqualsNoCase(t, "/i")) return Change([&] { italic_ = std::max(0, italic_ - 1); });
        if (EqualsNoCase(t, "/color"))
            return Change([&] {
                if (!colors_.empty()) colors_.pop_back();
            });
        if (EqualsNoCase(t, "/size"))
            return Change([&] {
                if (!sizes_.empty()) sizes_.pop_back();
            });
        if (EqualsNoCase(t, "noparse")) return Change([&] { noparse_ = true; });
        if (EqualsNoCase(t, "/noparse")) return true;  // stray: nothing to end
        if (StartsNoCase(t, "color=")) {
            // The value is checked before Change is called, so a bad colour leaves style and runs
            // untouched and the tag appears as text.
            const auto c = ColorUtil::ParseHtml(Unquote(t.substr(6)));
            if (!c) return false;
            return Change([&] { colors_.push_back(*c); });
        }
        if (StartsNoCase(t, "size=")) {
            auto s = ParseSize(t.substr(5), base_, Size());
            if (!s) return false;
            // The clamped value goes on the stack, and later relative sizes build on it:
            // "<size=1000>" stores 300, and "<size=-50>" inside it gives 250.
            const float v = std::clamp(*s, kMinRichSize, kMaxRichSize);
            return Change([&] { sizes_.push_back(v); });
        }
        if (StartsNoCase(t, "sprite")) return Sprite(t.substr(6));
        return false;
    }

    // Fills a run with the current style and checks the attribute first. Each failing path returns
    // before Flush, so the caller can still show the tag as text.
    bool Sprite(std::string_view rest) {
        RichRun r = Style();
        r.isSprite = true;
        if (!rest.empty() && rest.front() == '=') {
            auto idx = ParseIndex(rest.substr(1));
            if (!idx) return false;
            r.spriteIndex = *idx;
        } else {
            rest = Trim(rest);
            if (StartsNoCase(rest, "index=")) {
                auto idx = ParseIndex(rest.substr(6));
                if (!idx) return false;
                r.spriteIndex = *idx;
            } else if (StartsNoCase(rest, "name=")) {
                const std::string_view name = Unquote(rest.substr(5));
                if (name.empty()) return false;
                r.spriteName = std::string(name);
            } else {
                return false;
            }
        }
        // The pending text has to enter the list before the sprite to keep reading order.
        Flush();
        runs_.push_back(std::move(r));
        return true;
    }

    template <class F> bool Change(F&& f) {
        Flush();
        f();
        return true;
    }

    float base_;
    std::vector<RichRun> runs_;
    std::string cur_;
    // The innermost open tag is at the back; an empty stack means the text's own colour, or the
    // base size for the stack below.
    std::vector<Color> colors_;
    std::vector<float> sizes_;
    int bold_ = 0, italic_ = 0;
    bool noparse_ = false;
};
}  // namespace

std::vector<RichRun> ParseRichText(std::string_view text, float baseSize, bool parseTags) {
    if (!parseTags) {
        std::vector<RichRun> out;
        if (text.empty()) return out;
        RichRun r;
        r.text = std::string(text);
        r.size = std::clamp(baseSize, kMinRichSize, kMaxRichSize);
        out.push_back(std::move(r));
        return out;
    }
    return Parser(baseSize).Run(text);
}

std::string StripRichText(std::string_view text) {
    std::string out;
    // The size is irrelevant here, as just the text is read. Sprite runs carry empty text and so
    // add nothing.
    for (const auto& r : ParseRichText(text, 14.0f)) out += r.text;
    return out;
}

std::string EscapeRichText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // The parser turns this back into a bare '<' and joins it with its neighbours, so "a<b"
        // returns as one run. A '>' needs no escape, since it has no meaning without a '<'.
        if (c == '<')
            out += "<noparse><</noparse>";
        else
            out.push_back(c);
    }
    return out;
}

namespace Utf8 {
// Bad input costs one replacement character and one byte, then decoding tries again at the next
// byte. A sequence of three bytes cut after two therefore gives two U+FFFD. For E2 82 AC the lead
// byte gives 2, then 0x82, then 0x20AC.
std::u32string Decode(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        int len = c < 0x80           ? 1
                  : (c >> 5) == 0x6  ? 2
                  : (c >> 4) == 0xE  ? 3
                  : (c >> 3) == 0x1E ? 4
                                     : 0;
        // A stray continuation byte has length 0; the second test keeps the loop below from
        // reading past the end.
        if (len == 0 || i + len > s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not characters.
        static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (!ok || cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += std::size_t(len);
    }
    return out;
}

// Surrogates and values out of range are written as U+FFFD, so the bytes added are well-formed
// UTF-8.
void Append(std::string& out, char32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (cp >> 18)));
        out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

// Invalid bytes count as one each, matching Decode.
std::size_t Length(std::string_view s) { return Decode(s).size(); }

// Works on bytes without decoding: with "a" followed by E2 82 AC, i moves from 3 to 1 and the
// erase leaves "a".
void PopBack(std::string& s) {
    if (s.empty()) return;
    std::size_t i = s.size() - 1;
    // Step back over continuation bytes, at most three.
    for (int k = 0; k < 3 && i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80; ++k) --i;
    s.erase(i);
}

// A count past the end gives the whole text. Invalid bytes come back as encoded U+FFFD, so the
// result need not be a byte-for-byte prefix.
std::string Prefix(std::string_view s, std::size_t count) {
    std::string out;
    const auto cps = Decode(s);
    for (std::size_t i = 0; i < cps.size() && i < count; ++i) Append(out, cps[i]);
    return out;
}
}  // namespace Utf8

}  // namespace kemudi
