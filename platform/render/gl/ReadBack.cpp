// Read-back: the window's pixels into one buffer, turned upside down in place and written as PNG.
#include "platform/render/gl/ReadBack.h"

#include <GLES3/gl3.h>
#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Log.h"

namespace platform::gl {

bool SaveScreenshot(int width, int height, const std::filesystem::path& file, Log* log) {
  auto write = [log](const std::string& line) {
    if (log != nullptr) log->Write(line);
  };
  // One buffer, left unset until the read fills it, and turned upside down in place: a
  // start's --screenshot is timed up to the file, and a second window-sized buffer costs a
  // page fault per 4 KiB on the way.
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  const std::size_t size = row * static_cast<std::size_t>(height);
  std::unique_ptr<std::uint8_t[]> pixels(new std::uint8_t[size]);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.get());
  // GL rows run from the bottom up; a PNG's from the top down. The window's alpha is not the
  // picture's: every pixel is opaque.
  std::vector<std::uint8_t> spare(row);
  for (int top = 0, bottom = height - 1; top <= bottom; ++top, --bottom) {
    std::uint8_t* a = &pixels[static_cast<std::size_t>(top) * row];
    std::uint8_t* b = &pixels[static_cast<std::size_t>(bottom) * row];
    for (std::size_t i = 3; i < row; i += 4) a[i] = b[i] = 255;
    if (a == b) break;
    std::memcpy(spare.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, spare.data(), row);
  }
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.get(), width, height, 32,
                                                            static_cast<int>(row), SDL_PIXELFORMAT_RGBA32);
  if (surface == nullptr) {
    write(std::string("screenshot: ") + SDL_GetError());
    return false;
  }
  int rc = IMG_SavePNG(surface, file.string().c_str());
  SDL_FreeSurface(surface);
  if (rc != 0) {
    write("screenshot: cannot write " + file.string() + ": " + IMG_GetError());
    return false;
  }
  return true;
}

}  // namespace platform::gl
