#include "net/names/Names.h"

#include <unicode/normalizer2.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uspoof.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_map>

namespace kemudi::net {

namespace {

const icu::Normalizer2* Nfkc() {
    static const icu::Normalizer2* n = [] {
        UErrorCode status = U_ZERO_ERROR;
        return icu::Normalizer2::getNFKCInstance(status);
    }();
    return n;
}

const icu::Normalizer2* NfkcFold() {
    static const icu::Normalizer2* n = [] {
        UErrorCode status = U_ZERO_ERROR;
        return icu::Normalizer2::getNFKCCasefoldInstance(status);
    }();
    return n;
}

// One checker for the process: the skeleton calls only read it.
const USpoofChecker* Spoof() {
    static const std::unique_ptr<USpoofChecker, void (*)(USpoofChecker*)> checker(
        [] {
            UErrorCode status = U_ZERO_ERROR;
            USpoofChecker* sc = uspoof_open(&status);
            if (U_SUCCESS(status)) uspoof_setChecks(sc, USPOOF_CONFUSABLE, &status);
            if (U_FAILURE(status) && sc) {
                uspoof_close(sc);
                sc = nullptr;
            }
            return sc;
        }(),
        [](USpoofChecker* sc) {
            if (sc) uspoof_close(sc);
        });
    return checker.get();
}

icu::UnicodeString Normalized(const icu::Normalizer2* n, const icu::UnicodeString& s) {
    UErrorCode status = U_ZERO_ERROR;
    if (!n) return s;
    icu::UnicodeString out = n->normalize(s, status);
    return U_SUCCESS(status) ? out : s;
}

icu::UnicodeString Skeleton(const icu::UnicodeString& s) {
    const USpoofChecker* sc = Spoof();
    if (!sc || s.isEmpty()) return s;
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString out;
    const int32_t cap = s.length() * 8 + 16;  // a character's prototype is a few at most
    UChar* buf = out.getBuffer(cap);
    const int32_t n = uspoof_getSkeleton(sc, 0, s.getBuffer(), s.length(), buf, cap, &status);
    out.releaseBuffer(U_SUCCESS(status) ? n : 0);
    return U_SUCCESS(status) ? out : s;
}

bool IsMark(UChar32 c) {
    const auto t = u_charType(c);
    return t == U_NON_SPACING_MARK || t == U_ENCLOSING_MARK || t == U_COMBINING_SPACING_MARK;
}

// Characters no name may hold: nothing a reader would see, or something that changes how
// the rest is shown.
bool Refused(UChar32 c) {
    switch (u_charType(c)) {
        case U_CONTROL_CHAR:
        case U_FORMAT_CHAR:
        case U_UNASSIGNED:
        case U_PRIVATE_USE_CHAR:
        case U_SURROGATE:
        case U_LINE_SEPARATOR:
        case U_PARAGRAPH_SEPARATOR: return true;
        default: break;
    }
    return u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) ||
           u_hasBinaryProperty(c, UCHAR_BIDI_CONTROL) || c == 0xFFFD;
}

bool ValidUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t before = i;
        const char32_t c = NextCodePoint(s, i);
        // A real U+FFFD is three bytes; the decoder's stand-in for a bad byte is one.
        if (c == 0xFFFD && i - before != 3) return false;
    }
    return true;
}

std::string Utf8(const icu::UnicodeString& s) {
    std::string out;
    s.toUTF8String(out);
    return out;
}

const icu::Normalizer2* Nfd() {
    static const icu::Normalizer2* n = [] {
        UErrorCode status = U_ZERO_ERROR;
        return icu::Normalizer2::getNFDInstance(status);
    }();
    return n;
}

icu::UnicodeString LowerKey(const icu::UnicodeString& s) {
    return Normalized(NfkcFold(), Skeleton(Normalized(NfkcFold(), s)));
}

icu::UnicodeString CapitalKey(const icu::UnicodeString& s) {
    icu::UnicodeString upper = Normalized(Nfkc(), s);
    upper.toUpper(icu::Locale::getRoot());
    return Normalized(NfkcFold(), Skeleton(upper));
}

icu::UnicodeString FromUtf8(std::string_view s) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
}

bool Ascii(const icu::UnicodeString& s) {
    for (int32_t i = 0; i < s.length(); ++i)
        if (s.charAt(i) > 0x7F) return false;
    return true;
}

}  // namespace

char32_t NextCodePoint(std::string_view s, std::size_t& at) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[at + k]); };
    const unsigned char c = b(0);
    std::size_t n = c < 0x80           ? 1
                    : (c >> 5) == 0x6  ? 2
                    : (c >> 4) == 0xE  ? 3
                    : (c >> 3) == 0x1E ? 4
                                       : 0;
    if (n == 0 || at + n > s.size()) {
        ++at;
        return 0xFFFD;
    }
    char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    for (std::size_t k = 1; k < n; ++k) {
        if ((b(k) & 0xC0) != 0x80) {
            ++at;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b(k) & 0x3F);
    }
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++at;
        return 0xFFFD;
    }
    at += n;
    return cp;
}

int CountCodePoints(std::string_view utf8) {
    int n = 0;
    for (std::size_t i = 0; i < utf8.size(); ++n) NextCodePoint(utf8, i);
    return n;
}

CleanedName CleanName(std::string_view raw) {
    CleanedName r;
    if (!ValidUtf8(raw)) {
        r.error = "the name is not UTF-8 text";
        return r;
    }
    // Compatibility forms become plain ones first (a full-width "Ａ" is an "A", a no-break
    // space a space), so what is checked below is what is kept.
    const icu::UnicodeString in =
        Normalized(Nfkc(), icu::UnicodeString::fromUTF8(icu::StringPiece(raw.data(), raw.size())));
    icu::UnicodeString out;
    int marks = 0;
    bool space = false;
    for (int32_t i = 0; i < in.length(); i = in.moveIndex32(i, 1)) {
        const UChar32 c = in.char32At(i);
        if (Refused(c)) {
            r.error = "the name has a character that is not allowed";
            return r;
        }
        if (u_isUWhiteSpace(c)) {
            space = !out.isEmpty();
            marks = 0;
            continue;
        }
        if (IsMark(c)) {
            if (out.isEmpty() || space || ++marks > 2) {
                r.error = "the name has too many accents on one letter";
                return r;
            }
        } else {
            marks = 0;
        }
        if (space) out.append(static_cast<UChar>(' '));
        space = false;
        out.append(c);
    }
    r.name = Utf8(out);
    return r;
}

std::string NameKey(std::string_view name) { return Utf8(LowerKey(FromUtf8(name))); }

std::string NameCapitalKey(std::string_view name) { return Utf8(CapitalKey(FromUtf8(name))); }

NameKeys KeysOf(std::string_view name) {
    const auto u = FromUtf8(name);
    return {Utf8(LowerKey(u)), Utf8(CapitalKey(u))};
}

bool NamesLookAlike(std::string_view a, std::string_view b) {
    return KeysOf(a).LooksLike(KeysOf(b));
}

namespace {
Folded FoldUncached(char32_t c) {
    Folded f;
    const auto u = static_cast<UChar32>(c);
    if (u_isUWhiteSpace(u)) {
        f.kind = FoldKind::Space;
        return f;
    }
    if (IsMark(u) || u_charType(u) == U_FORMAT_CHAR ||
        u_hasBinaryProperty(u, UCHAR_DEFAULT_IGNORABLE_CODE_POINT)) {
        f.kind = FoldKind::Invisible;
        return f;
    }
    // Digits and signs typed for the letters they look like.
    static constexpr std::pair<char32_t, char> kStandIns[] = {
        {'0', 'o'}, {'1', 'i'}, {'3', 'e'}, {'4', 'a'}, {'5', 's'},
        {'7', 't'}, {'8', 'b'}, {'9', 'g'}, {'@', 'a'}, {'$', 's'}};
    for (const auto& [from, to] : kStandIns)
        if (c == from) {
            f.kind = FoldKind::Letter;
            f.text = std::string(1, to);
            return f;
        }
    // A capital that looks like a Latin one may fold to a letter that does not ("В" to
    // "в"): then the capital's likeness counts.
    const icu::UnicodeString one(u);
    icu::UnicodeString s = LowerKey(one);
    if (!Ascii(s)) {
        if (const auto capital = CapitalKey(one); Ascii(capital)) s = capital;
    }
    s = Normalized(Nfd(), s);
    icu::UnicodeString letters;
    for (int32_t i = 0; i < s.length(); i = s.moveIndex32(i, 1)) {
        const UChar32 k = s.char32At(i);
        if (u_isalnum(k)) letters.append(k);
    }
    if (letters.isEmpty()) return f;  // punctuation and symbols join or separate letters
    f.kind = FoldKind::Letter;
    f.text = Utf8(letters);
    return f;
}

}  // namespace

// Folding one character costs the normaliser and the spoof checker a microsecond or two,
// and a line may hold a quarter of a million: each character is folded once per thread.
// The basic plane is a flat table (half a megabyte once used); characters beyond it are
// kept up to a bound, past which they are folded each time.
Folded FoldForMatch(char32_t c) {
    struct Slot {
        bool known = false;
        FoldKind kind = FoldKind::Joiner;
        std::uint8_t size = 0;
        char text[5] = {};
    };
    thread_local std::unique_ptr<Slot[]> plane;
    thread_local std::unordered_map<char32_t, Folded> beyond;
    constexpr std::size_t kMaxBeyond = 16384;
    if (c <= 0xFFFF) {
        if (!plane) plane = std::make_unique<Slot[]>(0x10000);
        Slot& slot = plane[c];
        if (slot.known) return {slot.kind, std::string(slot.text, slot.size)};
        Folded f = FoldUncached(c);
        if (f.text.size() <= sizeof slot.text) {
            slot.known = true;
            slot.kind = f.kind;
            slot.size = static_cast<std::uint8_t>(f.text.size());
            std::copy(f.text.begin(), f.text.end(), slot.text);
        }
        return f;
    }
    if (auto it = beyond.find(c); it != beyond.end()) return it->second;
    Folded f = FoldUncached(c);
    if (beyond.size() < kMaxBeyond) beyond.emplace(c, f);
    return f;
}

}  // namespace kemudi::net
