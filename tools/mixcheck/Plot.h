// Pictures of measured sound, written as PNG: a clip's waveform, its spectrum, and the envelope
// of a recorded run with the run's events and the heard onsets marked.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tools/mixcheck/MixMeasure.h"

namespace mixcheck {

// The waveform of both channels over its length, with lines at 0 and at ±1 (full scale).
bool WriteWaveformPng(const Sound& s, const std::string& title, const std::filesystem::path& file,
                      std::string& error);

// The power spectrum in dB over a logarithmic frequency axis from 20 Hz, a line at 200 Hz.
bool WriteSpectrumPng(const std::vector<double>& power, int rate, const std::string& title,
                      const std::filesystem::path& file, std::string& error);

struct Marker {
  double time = 0.0;
  std::string kind;  // "catch", "hit", "jump" or another event; its colour follows the kind
  bool matched = true;
};

// A run's envelope in rows of `rowSeconds`, the events as coloured lines over it (a cross for an
// event without an onset near it), the onsets as ticks below.
bool WriteEnvelopePng(const std::vector<double>& envelope, double window, const std::vector<Marker>& events,
                      const std::vector<double>& onsets, double rowSeconds, const std::string& title,
                      const std::filesystem::path& file, std::string& error);

}  // namespace mixcheck
