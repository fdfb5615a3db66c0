#pragma once
// Textures made by code: ground, road, buildings and vehicle liveries. Each is made
// once per process and shared; the same seed always gives the same picture.
#include <memory>
#include <string>

#include "engine/render/Bitmap.h"

namespace kemudi {
class Texture;
}

namespace kemudi::content {

std::shared_ptr<Texture> AsphaltTexture();   // tiles every 8 m
std::shared_ptr<Texture> SidewalkTexture();  // paving slabs, every 4 m
std::shared_ptr<Texture> GrassTexture();
std::shared_ptr<Texture> MudTexture();
std::shared_ptr<Texture> FacadeTexture(int style);  // windows on a wall, 0..3
std::shared_ptr<Texture> FacadeNightTexture(int style);  // the wall by night, its rooms lit
std::shared_ptr<Texture> WindscreenDropsTexture();      // rain drops on glass
std::shared_ptr<Texture> RoadMarkingTexture();      // white dashes for centre lines
std::shared_ptr<Texture> CrosswalkTexture();
// A vehicle livery: body colour with stripes and a belt line, laid out for the body's UVs.
Bitmap LiveryImage(const Color& base, const Color& stripe, int pattern, int size = 256);
std::shared_ptr<Texture> LiveryTexture(const std::string& name, const Color& base,
                                       const Color& stripe, int pattern);

}  // namespace kemudi::content
