#pragma once
// The gallery: a chooser over the pictures folder (the setting "GalleryFolder", else
// the user's Pictures folder) that lists its PNG and JPEG files and hands the chosen
// file's full path to whoever opened it. Cancelling hands an empty path.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace kemudi {

class GameObject;
class Text;
class Transform;

class GalleryPicker : public Behaviour {
public:
    Ref<GameObject> dialog;  // shown while choosing
    Ref<GameObject> list;    // where the file rows go
    Ref<Text> title, folderLabel;
    // Makes one row under the list that calls pick when pressed (content decides its look).
    std::function<void(Transform& list, const std::string& name, std::function<void()> pick)>
        makeRow;

    static std::string DefaultFolder();
    // The folder the gallery shows now.
    static std::string Folder();
    // PNG and JPEG files directly in folder, by name in natural order.
    static std::vector<std::string> ListPictures(const std::string& folder);

    void Open(const std::string& titleText, std::function<void(const std::string&)> onPicked);
    void SetFolder(const std::string& folder);  // stores the setting and lists it again
    void Pick(const std::string& fileName);
    void Cancel();

    const std::vector<std::string>& Files() const { return files_; }
    void Describe(StateWriter& w) const override;

private:
    void Refresh();
    std::function<void(const std::string&)> onPicked_;
    std::vector<std::string> files_;
};

}  // namespace kemudi
