#pragma once
// Resources: assets by path ("Livery/Livery 2"), listed per folder in natural name
// order ("Livery 2" before "Livery 10"), the same order everywhere.
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace kemudi {

// A text resource (a word list, a table), as the content registers it.
struct TextAsset {
    std::string text;
};

// Natural order: runs of digits compare by value, the rest case-insensitively.
bool NaturalLess(std::string_view a, std::string_view b);

namespace Resources {
void AddRaw(std::string path, std::type_index type, std::shared_ptr<void> asset);
std::shared_ptr<void> LoadRaw(std::string_view path, std::type_index type);
std::vector<std::shared_ptr<void>> LoadAllRaw(std::string_view folder, std::type_index type);
// Names (last path part) of the assets of a type directly in a folder, in natural order.
std::vector<std::string> List(std::string_view folder, std::type_index type);
void Clear();

template <class T> void Add(std::string path, std::shared_ptr<T> asset) {
    AddRaw(std::move(path), typeid(T), std::static_pointer_cast<void>(std::move(asset)));
}
template <class T> std::shared_ptr<T> Load(std::string_view path) {
    return std::static_pointer_cast<T>(LoadRaw(path, typeid(T)));
}
template <class T> std::vector<std::shared_ptr<T>> LoadAll(std::string_view folder) {
    std::vector<std::shared_ptr<T>> out;
    for (auto& p : LoadAllRaw(folder, typeid(T))) out.push_back(std::static_pointer_cast<T>(p));
    return out;
}
template <class T> std::vector<std::string> List(std::string_view folder) {
    return List(folder, typeid(T));
}
}  // namespace Resources

}  // namespace kemudi
