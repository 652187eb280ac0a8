// Reading sprite sizes out of SVG text.
#include "platform/render/Sprite.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/core/ResourceStore.h"

namespace platform {

namespace {

// The value of attribute `name` inside one tag's text, or nothing.
std::optional<std::string> Attribute(std::string_view tag, std::string_view name) {
  std::size_t pos = 0;
  while ((pos = tag.find(name, pos)) != std::string_view::npos) {
    // The name must follow white space, so a longer name ending in it is passed over: in a search
    // for "width", the match inside stroke-width="2" has '-' before it and the search goes on.
    bool startsWord = pos > 0 && std::isspace(static_cast<unsigned char>(tag[pos - 1]));
    std::size_t p = pos + name.size();
    while (p < tag.size() && std::isspace(static_cast<unsigned char>(tag[p]))) ++p;
    if (startsWord && p < tag.size() && tag[p] == '=') {
      ++p;
      while (p < tag.size() && std::isspace(static_cast<unsigned char>(tag[p]))) ++p;
      if (p < tag.size() && (tag[p] == '"' || tag[p] == '\'')) {
        char quote = tag[p];
        std::size_t end = tag.find(quote, p + 1);
        if (end == std::string_view::npos) return std::nullopt;
        return std::string(tag.substr(p + 1, end - p - 1));
      }
    }
    pos += name.size();
  }
  return std::nullopt;
}

// Numbers separated by spaces or commas; units such as "px" after a number are ignored.
std::vector<float> Numbers(const std::string& text) {
  std::vector<float> out;
  const char* p = text.c_str();
  while (*p != '\0') {
    while (*p != '\0' && (std::isspace(static_cast<unsigned char>(*p)) || *p == ',')) ++p;
    if (*p == '\0') break;
    char* end = nullptr;
    // strtof stops at the first character that does not belong to the number, and it needs the
    // closing zero of a std::string. For "512px, 20" it gives 512, the letters are skipped below,
    // and the next round gives 20.
    float v = std::strtof(p, &end);
    if (end == p) {
      ++p;  // a unit letter or stray character
      continue;
    }
    out.push_back(v);
    p = end;
    while (*p != '\0' && std::isalpha(static_cast<unsigned char>(*p))) ++p;
  }
  return out;
}

// strtof also reads "inf" and "nan" and gives infinity on overflow. Sizes and pixels per unit must
// be finite and above zero, since Sprite::Size divides one by the other.
bool Usable(float v) {
  return std::isfinite(v) && v > 0.0f;
}

}  // namespace

std::optional<SvgHeader> ParseSvgHeader(std::string_view svg, std::string& error) {
  std::size_t start = std::string_view::npos;
  for (std::size_t pos = svg.find("<svg"); pos != std::string_view::npos; pos = svg.find("<svg", pos + 4)) {
    char next = pos + 4 < svg.size() ? svg[pos + 4] : '\0';
    // The next character must end the name, so an element whose name merely begins with svg is not
    // taken. Text that stops right after "<svg" gives a zero character here and does not match.
    if (std::isspace(static_cast<unsigned char>(next)) || next == '>' || next == '/') {
      start = pos;
      break;
    }
  }
  if (start == std::string_view::npos) {
    error = "no <svg> element";
    return std::nullopt;
  }
  std::size_t end = svg.find('>', start);
  if (end == std::string_view::npos) {
    error = "unterminated <svg> element";
    return std::nullopt;
  }
  std::string_view tag = svg.substr(start, end - start);

  SvgHeader header;
  if (auto vb = Attribute(tag, "viewBox")) {
    auto n = Numbers(*vb);
    // A viewBox lists min x, min y, width and height: "0 0 576 1024" gives 576 by 1024, and the
    // origin is not used.
    if (n.size() == 4 && Usable(n[2]) && Usable(n[3])) header.size = {n[2], n[3]};
  }
  // A width of 0 means no size was taken yet, because Usable lets through only values above 0.
  if (header.size.x == 0.0f) {
    auto w = Attribute(tag, "width");
    auto h = Attribute(tag, "height");
    if (w && h) {
      auto nw = Numbers(*w);
      auto nh = Numbers(*h);
      if (!nw.empty() && !nh.empty() && Usable(nw[0]) && Usable(nh[0])) header.size = {nw[0], nh[0]};
    }
  }
  if (header.size.x == 0.0f) {
    error = "the <svg> element has no positive viewBox or width and height";
    return std::nullopt;
  }
  if (auto ppu = Attribute(tag, "data-pixels-per-unit")) {
    auto n = Numbers(*ppu);
    // A malformed value is no error here: the field stays empty and MakeSprite keeps the Sprite's
    // default.
    if (n.size() == 1 && Usable(n[0])) header.pixelsPerUnit = n[0];
  }
  if (auto pivot = Attribute(tag, "data-pivot")) {
    auto n = Numbers(*pivot);
    if (n.size() == 2 && std::isfinite(n[0]) && std::isfinite(n[1])) header.pivot = Vec2{n[0], n[1]};
  }
  if (auto border = Attribute(tag, "data-border")) {
    auto n = Numbers(*border);
    if (n.size() == 4) header.border = Rect{n[0], n[1], n[2], n[3]};
  }
  return header;
}

std::shared_ptr<Sprite> MakeSprite(const std::string& name, std::string svgText, std::string& error) {
  auto header = ParseSvgHeader(svgText, error);
  if (!header) return nullptr;
  auto sprite = std::make_shared<Sprite>();
  sprite->name = name;
  sprite->pixelSize = header->size;
  if (header->pixelsPerUnit) sprite->pixelsPerUnit = *header->pixelsPerUnit;
  if (header->pivot) sprite->pivot = *header->pivot;
  if (header->border) {
    const Rect& b = *header->border;
    sprite->border[0] = b.x;
    sprite->border[1] = b.y;
    sprite->border[2] = b.width;
    sprite->border[3] = b.height;
  }
  // The header holds plain numbers and no views into the text, so the text can be moved away once
  // it is parsed.
  sprite->source = std::move(svgText);
  return sprite;
}

std::shared_ptr<Sprite> LoadSpriteFile(const std::filesystem::path& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot open the file";
    return nullptr;
  }
  // The root element comes first in any SVG we ship; 64 KiB covers long comments and metadata.
  std::string head(64 * 1024, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  // A file shorter than the buffer puts the stream in a failed state, yet gcount still tells how
  // many bytes arrived. Cutting to that removes the zero padding.
  head.resize(static_cast<std::size_t>(in.gcount()));
  auto sprite = MakeSprite(file.stem().string(), std::move(head), error);
  if (!sprite) return nullptr;
  // MakeSprite kept the bytes read as the source, perhaps just the start of a long file. They are
  // dropped because an empty source tells that the picture is in `file`.
  sprite->source.clear();
  sprite->source.shrink_to_fit();
  sprite->file = file;
  return sprite;
}

}  // namespace platform
