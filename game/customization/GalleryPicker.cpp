#include "game/customization/GalleryPicker.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "game/prefs/GamePrefs.h"
#include "engine/core/Resources.h"
#include "engine/core/StateWriter.h"
#include "engine/ui/Text.h"

namespace kemudi {

namespace fs = std::filesystem;

std::string GalleryPicker::DefaultFolder() {
    if (const char* xdg = std::getenv("XDG_PICTURES_DIR"); xdg && *xdg) return xdg;
    if (const char* home = std::getenv("HOME"); home && *home)
        return (fs::path(home) / "Pictures").string();
    return ".";
}

std::string GalleryPicker::Folder() {
    return Prefs::GetString(prefs::GalleryFolder.name, DefaultFolder());
}

std::vector<std::string> GalleryPicker::ListPictures(const std::string& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    // The error_code forms don't throw on a file system error: a folder that is missing or can't
    // be read gives an empty list.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // An error on a single entry doesn't end the loop, because increment sets ec anew before
        // the condition tests it.
        if (!it->is_regular_file(ec)) continue;
        std::string ext = it->path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        if (ext == ".png" || ext == ".jpg" || ext == ".jpeg")
            out.push_back(it->path().filename().string());
        // The limit counts matching pictures, not directory entries, and applies in directory
        // order, before the sort.
        if (out.size() >= 500) break;  // a huge folder still opens
    }
    std::sort(out.begin(), out.end(),
              [](const std::string& a, const std::string& b) { return NaturalLess(a, b); });
    return out;
}

void GalleryPicker::Open(const std::string& titleText,
                         std::function<void(const std::string&)> onPicked) {
    onPicked_ = std::move(onPicked);
    if (title) title->text = titleText;
    if (dialog) dialog->SetActive(true);
    Refresh();
}

void GalleryPicker::SetFolder(const std::string& folder) {
    prefs::GalleryFolder.Set(folder);
    Refresh();
}

void GalleryPicker::Refresh() {
    const std::string folder = Folder();
    files_ = ListPictures(folder);
    if (folderLabel)
        folderLabel->text = files_.empty() ? folder + "  (tidak ada gambar PNG atau JPEG)" : folder;
    // The names and the label are already up to date here, so Pick works without a list or rows.
    if (!list) return;
    for (Transform* row : list->transform().Children()) Destroy(row->gameObject());
    if (!makeRow) return;
    Ref<GalleryPicker> self(this);
    for (const std::string& f : files_)
        makeRow(list->transform(), f, [self, f] {
            if (self) self->Pick(f);
        });
}

void GalleryPicker::Pick(const std::string& fileName) {
    // A name outside the current listing is ignored and leaves the dialog and the callback as they
    // were.
    if (std::find(files_.begin(), files_.end(), fileName) == files_.end()) return;
    if (dialog) dialog->SetActive(false);
    // Emptied before the call, so a callback that opens the picker again keeps its new request.
    auto done = std::exchange(onPicked_, nullptr);
    if (done) done((fs::path(Folder()) / fileName).string());
}

void GalleryPicker::Cancel() {
    if (dialog) dialog->SetActive(false);
    auto done = std::exchange(onPicked_, nullptr);
    if (done) done("");
}

void GalleryPicker::Describe(StateWriter& w) const {
    w.Field("folder", Folder());
    w.Field("files", static_cast<int>(files_.size()));
}

}  // namespace kemudi
