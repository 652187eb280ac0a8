// The backend's shader programs: each linked on its first use (or ahead, one a frame, once the
// first frame is shown), from the driver's stored binary when the program cache holds a sound
// one. The post pass has a program for each set of its effects in use. Backend-private.
#pragma once

#include <GLES3/gl3.h>

#include <array>
#include <filesystem>
#include <string>

#include "platform/render/gl/GlBackend.h"
#include "platform/render/gl/GlShaders.h"
#include "platform/render/gl/ProgramCache.h"

namespace platform::gl {

// The post pass's effects, one bit each; a program is built for each set in use.
enum PostEffect : unsigned {
  kPostBloom = 1,
  kPostAberration = 2,
  kPostDistortion = 4,
  kPostColor = 8,
  kPostVignette = 16,
  kPostVariants = 32,
};

struct Program {
  const char* what;
  const char* vertex;
  const char* fragment;
  GLuint id = 0;
  std::string fragmentText;  // the fragment shader made at run time, when `fragment` is null
  const char* Fragment() const { return fragment != nullptr ? fragment : fragmentText.c_str(); }
  bool failed = false;  // it did not build once; it is not tried again every frame
  GLint Uniform(const char* name) const { return glGetUniformLocation(id, name); }
};

class Programs {
 public:
  // Linked programs are kept in `cacheDir` (empty: none kept); links are counted in `stats`.
  Programs(const std::filesystem::path& cacheDir, Log* log, GlFrameStats& stats);
  ~Programs();
  Programs(const Programs&) = delete;
  Programs& operator=(const Programs&) = delete;

  // On the started context: `driver` names it (a stored binary is good for that driver only).
  void Start(const std::string& driver);
  // Links the program on its first use and sets its samplers; false when it cannot be built.
  bool Ready(Program& p);
  // Links one program the first frame did not need, if any is left.
  void PrelinkOne();
  // What was linked since the last call goes to the cache's folder.
  void FlushCache() { cache_.Flush(); }

  Program quad{"sprite", glsl::kQuadVertex, glsl::kQuadFragment};
  Program plain{"plain sprite", glsl::kQuadVertex, glsl::kPlainFragment};
  Program depth{"occlusion", glsl::kQuadVertex, glsl::kDepthFragment};
  Program copy{"still copy", glsl::kQuadVertex, glsl::kCopyFragment};
  Program solid{"solid", glsl::kQuadVertex, glsl::kSolidFragment};
  Program bloomAdd{"bloom over a copy", glsl::kQuadVertex, glsl::kBloomAddFragment};
  Program mask{"mask", glsl::kQuadVertex, glsl::kMaskFragment};
  Program bright{"bloom threshold", glsl::kFullscreenVertex, glsl::kBrightFragment};
  Program blur{"blur", glsl::kFullscreenVertex, glsl::kBlurFragment};
  std::array<Program, kPostVariants> posts;  // by the PostEffect bits they apply

 private:
  void Write(const std::string& line);
  bool Link(Program& p);
  bool LinkSource(Program& p);
  GLuint Compile(GLenum type, const char* source, const char* what);

  Log* log_;
  GlFrameStats& stats_;
  ProgramCache cache_;
  ProgramCache::Binary binary_;
  std::string driver_;  // GL_RENDERER and GL_VERSION
};

}  // namespace platform::gl
