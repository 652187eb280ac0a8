// A real GL ES 3 window for the backend's tests, and a cache folder of the running case's own
// (cases run side by side as separate processes). Skips when there is no display (run under
// xvfb-run).
#pragma once

#include <GLES3/gl3.h>
#include <SDL.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/render/gl/GlBackend.h"

namespace platform {

class GlTestWindow : public ::testing::Test {
 protected:
  // `title` names the window, `cachePrefix` the case's cache folder under the test's temp folder.
  GlTestWindow(const char* title, const char* cachePrefix, int width, int height)
      : title_(title), cachePrefix_(cachePrefix), width_(width), height_(height) {}

  void SetUp() override {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no display: " << SDL_GetError();
    PrepareGlAttributes();
    window = SDL_CreateWindow(title_, 0, 0, width_, height_, SDL_WINDOW_OPENGL);
    if (window == nullptr) GTEST_SKIP() << "no GL window: " << SDL_GetError();
    context = SDL_GL_CreateContext(window);
    if (context == nullptr) GTEST_SKIP() << "no GL ES 3 context: " << SDL_GetError();
    cache =
        std::filesystem::path(::testing::TempDir()) /
        (std::string(cachePrefix_) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
         "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(cache);
  }

  void TearDown() override {
    std::filesystem::remove_all(cache);
    if (context != nullptr) SDL_GL_DeleteContext(context);
    if (window != nullptr) SDL_DestroyWindow(window);
    SDL_Quit();
  }

  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  std::filesystem::path cache;

 private:
  const char* title_;
  const char* cachePrefix_;
  int width_, height_;
};

}  // namespace platform
