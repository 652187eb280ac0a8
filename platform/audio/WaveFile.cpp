// WAVE writing and reading, little-endian RIFF.
#include "platform/audio/WaveFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace platform {

namespace {

// Shifting the value out lowest byte first gives the same file on any host: 0x01020304 is stored
// as 04 03 02 01.
void Put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void Put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
std::uint32_t Get32(const std::uint8_t* p) {
  // The top byte is made unsigned before the shift, because p[3] promotes to int and 0x80 shifted
  // by 24 would run into the sign bit.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t Get16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// The 44-byte header of a float file of `frames` frames.
void Header(std::uint8_t* h, int channels, int rate, std::uint64_t frames) {
  const std::uint32_t bytes = static_cast<std::uint32_t>(frames * channels * 4);
  std::memcpy(h, "RIFF", 4);
  // The RIFF length leaves out the first 8 bytes, so it is the other 36 header bytes plus the
  // samples: one stereo frame gives 36 + 8 = 44.
  Put32(h + 4, 36 + bytes);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  Put32(h + 16, 16);
  Put16(h + 20, 3);  // IEEE float
  Put16(h + 22, static_cast<std::uint16_t>(channels));
  Put32(h + 24, static_cast<std::uint32_t>(rate));
  Put32(h + 28, static_cast<std::uint32_t>(rate * channels * 4));
  Put16(h + 32, static_cast<std::uint16_t>(channels * 4));
  Put16(h + 34, 32);
  std::memcpy(h + 36, "data", 4);
  Put32(h + 40, bytes);
}

}  // namespace

WaveWriter::~WaveWriter() {
  Close();
}

bool WaveWriter::Open(const std::filesystem::path& file, int channels, int rate, std::string& error) {
  // Opening again finishes the earlier file first, so its lengths are written and its handle is
  // not lost.
  Close();
  file_ = std::fopen(file.string().c_str(), "wb");
  if (file_ == nullptr) {
    error = "cannot write the sound recording \"" + file.string() + "\": " + std::strerror(errno);
    return false;
  }
  channels_ = channels;
  frames_ = 0;
  failed_ = false;
  std::uint8_t h[44];
  Header(h, channels, rate, 0);
  failed_ = std::fwrite(h, 1, sizeof h, file_) != sizeof h;
  // The rate is kept in the header written now; Close only fills in the lengths.
  return !failed_;
}

bool WaveWriter::Write(const float* samples, std::size_t frames) {
  if (file_ == nullptr) return false;
  const std::size_t n = frames * channels_;
  std::vector<std::uint8_t> bytes(n * 4);
  for (std::size_t i = 0; i < n; ++i) {
    // memcpy takes the float's bit pattern unchanged, so Put32 can store it low byte first like
    // the integers.
    std::uint32_t bits;
    std::memcpy(&bits, &samples[i], 4);
    Put32(&bytes[i * 4], bits);
  }
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) failed_ = true;
  frames_ += frames;
  return !failed_;
}

bool WaveWriter::Close() {
  // With no file open the last result is repeated, so the destructor may call this again after an
  // explicit Close.
  if (file_ == nullptr) return !failed_;
  // Only the two length fields change; the rate stays as written at Open.
  std::uint8_t h[44];
  Header(h, channels_, 0, frames_);
  if (std::fseek(file_, 4, SEEK_SET) != 0 || std::fwrite(h + 4, 1, 4, file_) != 4) failed_ = true;
  if (std::fseek(file_, 40, SEEK_SET) != 0 || std::fwrite(h + 40, 1, 4, file_) != 4) failed_ = true;
  // fclose writes out what stdio still buffers, so a full disk may show up only here.
  if (std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  return !failed_;
}

bool ReadWaveFile(const std::filesystem::path& file, WaveData& out, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return error = "cannot read \"" + file.string() + "\"", false;
  const std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
    return error = "\"" + file.string() + "\" is not a WAVE file", false;
  int format = 0, bits = 0;
  out = {};
  for (std::size_t at = 12; at + 8 <= b.size();) {
    const std::uint32_t size = Get32(&b[at + 4]);
    const std::size_t body = at + 8;
    // A chunk that claims more than the file holds is cut at the file's end, so a shortened file
    // still gives the samples it has.
    const std::size_t end = std::min(b.size(), body + size);
    if (std::memcmp(&b[at], "fmt ", 4) == 0 && size >= 16 && body + 16 <= b.size()) {
      format = Get16(&b[body]);
      out.channels = Get16(&b[body + 2]);
      out.rate = static_cast<int>(Get32(&b[body + 4]));
      bits = Get16(&b[body + 14]);
    } else if (std::memcmp(&b[at], "data", 4) == 0) {
      // The format must already be known here: a data chunk ahead of "fmt " finds 0 and 0 and ends
      // in the error below.
      if (format == 1 && bits == 16) {
        // Dividing by 32768 maps -32768 to exactly -1 and 32767 to just under 1.
        for (std::size_t i = body; i + 2 <= end; i += 2)
          out.samples.push_back(static_cast<std::int16_t>(Get16(&b[i])) / 32768.0f);
      } else if (format == 3 && bits == 32) {
        for (std::size_t i = body; i + 4 <= end; i += 4) {
          const std::uint32_t v = Get32(&b[i]);
          float f;
          std::memcpy(&f, &v, 4);
          out.samples.push_back(f);
        }
      } else {
        return error = "\"" + file.string() + "\" holds neither 16-bit nor 32-bit float samples", false;
      }
    }
    // Chunks start at even offsets, so an odd size is followed by a pad byte: size 5 moves on by
    // 6.
    at = body + size + (size & 1);
  }
  if (out.channels <= 0 || out.rate <= 0) return error = "\"" + file.string() + "\" has no format", false;
  return true;
}

}  // namespace platform
