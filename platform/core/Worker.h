// Work started now whose result a later frame takes (a scene's music, a cache read while the
// window opens). It runs on a thread of its own where the program has threads. A build without
// them (the single-threaded web page) does it at once, here: there a thread cannot start, and a
// wait for one that never ran would spin for ever.
#pragma once

#include <exception>
#include <future>
#include <type_traits>
#include <utility>

namespace platform {

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool kWorkerThreads = false;
#else
inline constexpr bool kWorkerThreads = true;
#endif

template <class Work>
std::future<std::invoke_result_t<std::decay_t<Work>>> StartWork(Work&& work) {
  if constexpr (kWorkerThreads) {
    return std::async(std::launch::async, std::forward<Work>(work));
  } else {
    using Result = std::invoke_result_t<std::decay_t<Work>>;
    std::promise<Result> done;
    try {
      if constexpr (std::is_void_v<Result>) {
        work();
        done.set_value();
      } else {
        done.set_value(work());
      }
    } catch (...) {
      done.set_exception(std::current_exception());
    }
    return done.get_future();
  }
}

}  // namespace platform
