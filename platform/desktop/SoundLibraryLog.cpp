#include "platform/desktop/SoundLibraryLog.h"

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace platform {

namespace {

Log* gSoundLog = nullptr;

extern "C" void AlsaMessage(const char* file, int line, const char* function, int err, const char* fmt, ...) {
  (void)file;
  (void)line;
  (void)function;
  (void)err;
  if (gSoundLog == nullptr || fmt == nullptr) return;
  char buf[512];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, args);
  va_end(args);
  gSoundLog->Write(std::string("audio (ALSA): ") + buf);
}

}  // namespace

void QuietSoundLibraries(Log& log) {
  gSoundLog = &log;
  setenv("ALSOFT_LOGLEVEL", "0", 0);  // a value the player set stays
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  if (void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_GLOBAL)) {
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(&AlsaMessage);
    // The library stays loaded: OpenAL Soft opens the same one later and keeps the handler.
  }
}

void ForgetSoundLog() {
  gSoundLog = nullptr;
}

}  // namespace platform
