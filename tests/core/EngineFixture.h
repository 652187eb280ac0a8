// A headless engine for tests, stepping frames at a fixed rate, with its log kept in memory.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"

namespace sparkbot::test {

class EngineFixture {
 public:
  EngineFixture() : memoryLog(std::make_shared<platform::MemoryLogSink>()) { engine.log.AddSink(memoryLog); }

  void Frame(int fps = 120) { engine.Frame(1.0 / fps); }
  void Frames(int n, int fps = 120) { engine.Frames(n, 1.0 / fps); }
  void Seconds(double s, int fps = 120) { engine.Advance(s, fps); }

  platform::Engine engine;
  std::shared_ptr<platform::MemoryLogSink> memoryLog;
};

}  // namespace sparkbot::test
