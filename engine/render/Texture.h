#pragma once
// Textures: an RGBA8 picture kept on the CPU (so game code can read and scale it) and
// uploaded by the renderer when it is first drawn or after Apply(). A RenderTexture is a
// texture a camera draws into (mirror, minimap); read it back with
// RenderSystem::ReadPixels.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "engine/render/AssetStamp.h"
#include "engine/render/Bitmap.h"

namespace kemudi {

enum class FilterMode { Point, Bilinear, Trilinear };
enum class WrapMode { Repeat, Clamp };

class Texture {
public:
    // A new texture is 2 x 2 white pixels until given a picture.
    Texture();
    Texture(int width, int height, Color fill = {1, 1, 1, 1});
    explicit Texture(Bitmap image);
    virtual ~Texture() = default;

    static std::shared_ptr<Texture> FromImage(Bitmap image);
    // Nothing when the file is missing or not a picture.
    static std::shared_ptr<Texture> LoadFile(const std::string& path);
    // A texture of a known size whose picture is made when something first needs its
    // pixels (the renderer's upload, a read, an edit), so a run that never draws it never
    // pays for it. `make` must give a picture of that size.
    static std::shared_ptr<Texture> Deferred(int width, int height, std::function<Bitmap()> make);

    std::string name;
    FilterMode filterMode = FilterMode::Bilinear;
    WrapMode wrapMode = WrapMode::Repeat;
    bool mipmaps = true;

    int Width() const { return width_; }
    int Height() const { return height_; }
    // The CPU copy; empty for a render texture.
    const Bitmap& GetImage() const { return Made(); }
    Color GetPixel(int x, int y) const { return Made().GetPixel(x, y); }
    void SetPixel(int x, int y, const Color& c) {
        Made();
        image_.SetPixel(x, y, c);
    }
    // False while a deferred picture has not been made yet.
    bool IsMade() const { return !make_; }
    // Replaces the picture and takes its size (no Apply() needed).
    void SetImage(Bitmap image);
    // Replaces the picture with decoded PNG or JPEG bytes and takes their size; on
    // failure the texture keeps what it had and false is returned.
    bool LoadImage(std::span<const std::uint8_t> bytes);
    // Uploads again on the next draw after SetPixel and other edits.
    void Apply() { version_ = NextAssetStamp(); }

    virtual bool IsRenderTexture() const { return false; }
    std::uint64_t Version() const { return version_; }
    std::uint64_t Id() const { return id_.value; }

protected:
    const Bitmap& Made() const {
        if (make_) MakeNow();
        return image_;
    }
    void MakeNow() const;

    mutable Bitmap image_;
    mutable std::function<Bitmap()> make_;  // set while the picture is still to be made
    int width_ = 0, height_ = 0;
    std::uint64_t version_ = NextAssetStamp();
    AssetId id_;
};

class RenderTexture : public Texture {
public:
    RenderTexture(int width, int height, int depthBits = 24);
    bool IsRenderTexture() const override { return true; }
    int DepthBits() const { return depthBits_; }
    // Reallocates on the next draw; the contents are lost.
    void Resize(int width, int height);

private:
    int depthBits_;
};

}  // namespace kemudi
