// Images and text labels.
#include "platform/ui/Graphic.h"

#include "platform/core/Engine.h"
#include "platform/ui/TextCatalogue.h"

#include <nlohmann/json.hpp>

namespace platform {

namespace {
// The channels go out unclamped as four numbers in r, g, b, a order, so opaque red becomes [1.0,
// 0.0, 0.0, 1.0].
nlohmann::json ToJson(const Color& c) {
  return nlohmann::json::array({c.r, c.g, c.b, c.a});
}
}  // namespace

const char* ToString(TextAlignment a) {
  switch (a) {
    case TextAlignment::UpperLeft:
      return "UpperLeft";
    case TextAlignment::UpperCenter:
      return "UpperCenter";
    case TextAlignment::UpperRight:
      return "UpperRight";
    case TextAlignment::MiddleLeft:
      return "MiddleLeft";
    case TextAlignment::MiddleCenter:
      return "MiddleCenter";
    case TextAlignment::MiddleRight:
      return "MiddleRight";
    case TextAlignment::LowerLeft:
      return "LowerLeft";
    case TextAlignment::LowerCenter:
      return "LowerCenter";
    case TextAlignment::LowerRight:
      return "LowerRight";
  }
  // Reached only by a value outside the enumerators. With no default case above, compilers can
  // warn when a new enumerator lacks its name.
  return "UpperLeft";
}

const char* ToString(ImageType t) {
  switch (t) {
    case ImageType::Simple:
      return "Simple";
    case ImageType::Sliced:
      return "Sliced";
    case ImageType::Filled:
      return "Filled";
  }
  return "Simple";
}

void Graphic::Describe(nlohmann::json& out) const {
  out["color"] = ToJson(color);
  // Tells only the component's own enabled state; a transparent colour or a CanvasGroup's alpha of
  // 0 doesn't change it.
  out["drawn"] = Enabled();
}

void Image::Describe(nlohmann::json& out) const {
  Graphic::Describe(out);
  out["sprite"] = sprite;
  out["imageType"] = ToString(type);
  if (type == ImageType::Filled) out["fillAmount"] = fillAmount;
}

void Text::SetLine(std::string pattern, std::vector<std::string> parts) {
  // Fill has to read pattern and parts before the moves below empty them. lineText_ keeps a copy
  // of the result, so a later change to text alone leaves the two different.
  text = TextLine::Fill(pattern, parts);
  lineText_ = text;
  line_ = TextLine{std::move(pattern), std::move(parts)};
}

void Text::Describe(nlohmann::json& out) const {
  Graphic::Describe(out);
  out["text"] = text;
  const TextLine* line = Line();
  if (line != nullptr) out["verbatim"] = line->parts;
  // In another language than English, what the player reads beside the text the game set.
  if (Engine::HasCurrent() && translate) {
    // Without a catalogue service, or while the source language is current, the key is left out. A
    // null line is passed on to Translate as it is.
    if (auto* catalogue = engine().Service<TextCatalogue>();
        catalogue != nullptr && catalogue->Current() != TextCatalogue::kSource)
      out["shown"] = catalogue->Translate(text, line);
  }
  out["fontSize"] = fontSize;
}

}  // namespace platform
