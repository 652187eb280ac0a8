// The programs: the post pass's variants made from one source, links from the stored binary or
// from the source, and the programs linked ahead once the first frame is shown.
#include "platform/render/gl/Programs.h"

#include <string_view>
#include <utility>

#include "platform/core/Log.h"

namespace platform::gl {

namespace {

// Linked once the first frame is shown, one a frame, so that their first use does not wait: the
// masks, the bloom steps, and the post programs of the game's usual looks (bloom alone, the
// slow motion's, the rainbow's hue shift).
constexpr unsigned kPrelinkedPosts[] = {
    kPostBloom, kPostBloom | kPostAberration | kPostDistortion | kPostVignette, kPostBloom | kPostColor};

}  // namespace

// Builds the text of the post variants but links nothing, so no GL call is made here and the
// context need not exist yet.
Programs::Programs(const std::filesystem::path& cacheDir, Log* log, GlFrameStats& stats)
    : log_(log), stats_(stats) {
  if (!cacheDir.empty()) cache_ = ProgramCache(cacheDir, log);
  const std::string_view post = glsl::kPostFragment;
  // GLSL wants the version line ahead of everything but comments and blanks, so the defines go in
  // right after the first line break.
  const std::size_t body = post.find('\n') + 1;  // after the version line
  for (unsigned bits = 0; bits < kPostVariants; ++bits) {
    Program& p = posts[bits];
    // The null fragment makes Fragment() fall back to fragmentText, which is put together below.
    p = Program{"post", glsl::kFullscreenVertex, nullptr};
    p.fragmentText = std::string(post.substr(0, body));
    for (auto [bit, name] : {std::pair{kPostBloom, "BLOOM"}, std::pair{kPostAberration, "ABERRATION"},
                             std::pair{kPostDistortion, "DISTORTION"}, std::pair{kPostColor, "COLOR"},
                             std::pair{kPostVignette, "VIGNETTE"}}) {
      // Each name is defined as 1 or 0, not left undefined. For bits 9 (1 + 8) BLOOM and COLOR are
      // 1 and the other three are 0.
      p.fragmentText += std::string("#define POST_") + name + ((bits & bit) != 0 ? " 1\n" : " 0\n");
    }
    p.fragmentText += post.substr(body);
  }
}

// The context that made the programs must still be current. Programs that were not linked have id
// 0 and cause no GL call.
Programs::~Programs() {
  for (Program* p : {&quad, &plain, &depth, &copy, &solid, &bloomAdd, &mask, &bright, &blur}) {
    if (p->id != 0) glDeleteProgram(p->id);
  }
  for (Program& p : posts) {
    if (p.id != 0) glDeleteProgram(p.id);
  }
}

void Programs::Write(const std::string& line) {
  if (log_ != nullptr) log_->Write(line);
}

// Has to run before the first Ready: the driver string becomes part of the cache key, and the
// cache may be switched off here.
void Programs::Start(const std::string& driver) {
  driver_ = driver;
  GLint formats = 0;
  glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
  if (formats <= 0 && cache_.Enabled()) {
    Write("program cache: the driver keeps no program binaries; programs are linked at every start");
    // A default-made cache has an empty folder, so Enabled() is false from here on and Link goes
    // straight to the source.
    cache_ = ProgramCache();
  }
}

// A program is untried (id 0), linked (id set) or failed, and a failed one is not tried again.
// Only a fresh link makes the program current; for one already linked the caller must call
// glUseProgram itself.
bool Programs::Ready(Program& p) {
  if (p.id != 0) return true;
  if (p.failed) return false;
  p.failed = !Link(p);
  if (p.failed) return false;
  glUseProgram(p.id);
  // The address tells whether p is one of the post variants, which sample two textures. Sampler
  // values stay with the program object, so setting them once after the link is enough. A variant
  // that does not use a sampler reports location -1, which glUniform1i ignores.
  if (&p >= &posts.front() && &p <= &posts.back()) {
    glUniform1i(p.Uniform("uScene"), 0);
    glUniform1i(p.Uniform("uBloom"), 1);
  } else {
    glUniform1i(p.Uniform("uTex"), 0);
  }
  return true;
}

// Does at most one link per call, and a failed attempt uses up the call too. Programs already
// linked or failed are passed over, so once the lists are through, a call costs only the scan.
void Programs::PrelinkOne() {
  for (Program* p : {&plain, &depth, &copy, &solid, &bloomAdd, &mask, &bright, &blur}) {
    if (p->id == 0 && !p->failed) {
      Ready(*p);
      return;
    }
  }
  for (unsigned bits : kPrelinkedPosts) {
    Program& p = posts[bits];
    if (p.id == 0 && !p.failed) {
      Ready(p);
      return;
    }
  }
}

// From the stored binary when there is a sound one the driver takes; else from the source,
// storing the binary for the next start.
bool Programs::Link(Program& p) {
  // The driver string goes in whole as the renderer part and the version part stays empty.
  const ProgramCache::Key key =
      cache_.Enabled() ? ProgramCache::MakeKey(p.vertex, p.Fragment(), driver_, {}) : ProgramCache::Key{};
  if (cache_.Enabled() && cache_.Load(key, binary_)) {
    GLuint id = glCreateProgram();
    glProgramBinary(id, static_cast<GLenum>(binary_.format), binary_.bytes.data(),
                    static_cast<GLsizei>(binary_.bytes.size()));
    GLint ok = 0;
    glGetProgramiv(id, GL_LINK_STATUS, &ok);
    // A refused binary raises a GL error, which is drained here so that a later check does not
    // take it for its own.
    while (glGetError() != GL_NO_ERROR) {
    }
    if (ok != 0) {
      p.id = id;
      ++stats_.programsLinked;
      // Counted in both numbers: programsFromCache is the share of programsLinked that needed no
      // compiling.
      ++stats_.programsFromCache;
      return true;
    }
    glDeleteProgram(id);
    Write(std::string("program cache: the driver refused the stored ") + p.what +
          " program; it is linked again and stored anew");
  }
  if (!LinkSource(p)) return false;
  ++stats_.programsLinked;
  if (cache_.Enabled()) {
    GLint size = 0;
    glGetProgramiv(p.id, GL_PROGRAM_BINARY_LENGTH, &size);
    if (size > 0) {
      binary_.bytes.resize(static_cast<std::size_t>(size));
      GLsizei written = 0;
      GLenum format = 0;
      // The buffer is sized by the length asked for above, but only the bytes reported as written
      // are stored. Store copies them, so binary_ can be reused for the next program.
      glGetProgramBinary(p.id, size, &written, &format, binary_.bytes.data());
      if (written > 0) cache_.Store(key, format, binary_.bytes.data(), static_cast<std::size_t>(written));
    }
    while (glGetError() != GL_NO_ERROR) {
    }
  }
  return true;
}

// Both shaders are compiled before either result is looked at, so one run logs the errors of both.
bool Programs::LinkSource(Program& p) {
  GLuint v = Compile(GL_VERTEX_SHADER, p.vertex, p.what);
  GLuint f = Compile(GL_FRAGMENT_SHADER, p.Fragment(), p.what);
  if (v == 0 || f == 0) {
    if (v != 0) glDeleteShader(v);
    if (f != 0) glDeleteShader(f);
    return false;
  }
  GLuint id = glCreateProgram();
  // The hint takes effect at the next link, so it must be set before glLinkProgram.
  if (cache_.Enabled()) glProgramParameteri(id, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
  glAttachShader(id, v);
  glAttachShader(id, f);
  glLinkProgram(id);
  // Attached shaders are only marked for deletion; they go when the program does.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(id, GL_LINK_STATUS, &ok);
  if (ok == 0) {
    char info[1024] = {};
    glGetProgramInfoLog(id, sizeof info, nullptr, info);
    Write(std::string("GL backend: the ") + p.what + " program does not link: " + info);
    glDeleteProgram(id);
    return false;
  }
  // Set only after a good link, so a nonzero id means a usable program.
  p.id = id;
  return true;
}

// Returns 0 on failure, after logging at most 1023 characters of the driver's message.
GLuint Programs::Compile(GLenum type, const char* source, const char* what) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (ok == 0) {
    char info[1024] = {};
    glGetShaderInfoLog(s, sizeof info, nullptr, info);
    Write(std::string("GL backend: the ") + what + " shader does not compile: " + info);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace platform::gl
