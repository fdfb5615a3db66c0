/*
 * Keeps assets in one sorted map from path to a short list of entries, one per type, and finds
 * them by exact path or by folder. AddRaw fills the map and LoadRaw reads one entry. LoadAllRaw
 * and List both go through InFolder, so for the same folder and type their results line up index
 * by index. NaturalLess sets that order.
 */
#include "engine/core/Resources.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace kemudi {

// Walks both strings together, taking a whole run of digits as one number when both sides stand at
// one. "Livery 2" comes before "Livery 10" because the runs "2" and "10" differ in length, 1
// against 2.
bool NaturalLess(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const bool da = std::isdigit(static_cast<unsigned char>(a[i]));
        const bool db = std::isdigit(static_cast<unsigned char>(b[j]));
        if (da && db) {
            size_t ie = i, je = j;
            while (ie < a.size() && std::isdigit(static_cast<unsigned char>(a[ie]))) ++ie;
            while (je < b.size() && std::isdigit(static_cast<unsigned char>(b[je]))) ++je;
            // Compare by value: strip leading zeros, then length, then digits.
            size_t is = i, js = j;
            while (is + 1 < ie && a[is] == '0') ++is;
            while (js + 1 < je && b[js] == '0') ++js;
            // Without leading zeros the longer run is the larger number, so runs of any length
            // compare without being converted and cannot overflow.
            if (ie - is != je - js) return ie - is < je - js;
            for (size_t k = 0; k < ie - is; ++k)
                if (a[is + k] != b[js + k]) return a[is + k] < b[js + k];
            i = ie;
            j = je;
            continue;
        }
        const char ca = static_cast<char>(std::tolower(static_cast<unsigned char>(a[i])));
        const char cb = static_cast<char>(std::tolower(static_cast<unsigned char>(b[j])));
        if (ca != cb) return ca < cb;
        ++i;
        ++j;
    }
    // At least one side is used up here; the one with text left over sorts later. "07" and "7"
    // both end with nothing left and go on to the plain comparison.
    if (a.size() - i != b.size() - j) return a.size() - i < b.size() - j;
    return a < b;  // fully equal under the natural rules: fall back to plain order
}

namespace {
struct Entry {
    std::type_index type;
    std::shared_ptr<void> asset;
};
// path -> assets of each type stored there
std::map<std::string, std::vector<Entry>, std::less<>>& Store() {
    // Built on first use, so assets can be registered during static initialisation of other files.
    static std::map<std::string, std::vector<Entry>, std::less<>> store;
    return store;
}
std::string_view FolderOf(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash);
}
std::string_view NameOf(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}
std::string_view Trim(std::string_view folder) {
    while (!folder.empty() && folder.back() == '/') folder.remove_suffix(1);
    return folder;
}
std::vector<std::pair<std::string, std::shared_ptr<void>>> InFolder(std::string_view folder,
                                                                    std::type_index type) {
    // Trailing slashes go first, so "Livery/" and "Livery" name the same folder.
    folder = Trim(folder);
    std::vector<std::pair<std::string, std::shared_ptr<void>>> out;
    // Paths are sorted, so a folder's assets are the run of paths starting "folder/".
    const std::string prefix = folder.empty() ? std::string() : std::string(folder) + '/';
    for (auto it = Store().lower_bound(prefix);
         it != Store().end() && std::string_view(it->first).starts_with(prefix); ++it) {
        const auto& [path, entries] = *it;
        // The run also holds deeper paths: listing "A" meets "A/B/c", whose folder is "A/B", and
        // passes over it.
        if (FolderOf(path) != folder) continue;
        for (auto& e : entries)
            if (e.type == type) out.emplace_back(std::string(NameOf(path)), e.asset);
    }
    std::stable_sort(out.begin(), out.end(),
                     [](auto& x, auto& y) { return NaturalLess(x.first, y.first); });
    return out;
}
}  // namespace

namespace Resources {
void AddRaw(std::string path, std::type_index type, std::shared_ptr<void> asset) {
    auto& entries = Store()[std::move(path)];
    // One entry per type and path: adding the same type again replaces the asset, while another
    // type is stored beside it.
    for (auto& e : entries)
        if (e.type == type) {
            e.asset = std::move(asset);
            return;
        }
    entries.push_back({type, std::move(asset)});
}
std::shared_ptr<void> LoadRaw(std::string_view path, std::type_index type) {
    auto it = Store().find(path);
    if (it == Store().end()) return nullptr;
    for (auto& e : it->second)
        if (e.type == type) return e.asset;
    return nullptr;
}
std::vector<std::shared_ptr<void>> LoadAllRaw(std::string_view folder, std::type_index type) {
    std::vector<std::shared_ptr<void>> out;
    for (auto& [name, a] : InFolder(folder, type)) out.push_back(a);
    return out;
}
std::vector<std::string> List(std::string_view folder, std::type_index type) {
    std::vector<std::string> out;
    for (auto& [name, a] : InFolder(folder, type)) out.push_back(name);
    return out;
}
void Clear() { Store().clear(); }
}  // namespace Resources

}  // namespace kemudi
