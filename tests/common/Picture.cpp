// PNG files read through SDL_image.
#include "tests/common/Picture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

namespace sparkbot::test {

// Loads an image, converts it to four bytes per pixel in R, G, B, A order and copies it into a
// vector without row padding; a failed load or conversion returns an empty Picture.
Picture ReadPicture(const std::filesystem::path& png) {
  Picture p;
  SDL_Surface* loaded = IMG_Load(png.c_str());
  if (loaded == nullptr) return p;
  SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (s == nullptr) return p;
  p.w = s->w;
  p.h = s->h;
  p.rgba.resize(static_cast<std::size_t>(p.w) * p.h * 4);
  for (int y = 0; y < p.h; ++y) {
    // A surface row may be padded, so the source steps by pitch and the destination by w * 4.
    std::memcpy(&p.rgba[static_cast<std::size_t>(y) * p.w * 4],
                static_cast<const Uint8*>(s->pixels) + y * s->pitch, static_cast<std::size_t>(p.w) * 4);
  }
  SDL_FreeSurface(s);
  return p;
}

}  // namespace sparkbot::test
