// What a UI object shows: images (a sprite or a plain coloured rectangle) and text labels.
// Disabling the component hides it; the pointer hits only graphics marked as raycast targets.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Types.h"
#include "platform/ui/TextLine.h"

namespace platform {

class Selectable;

class Graphic : public Component {
 public:
  Color color = Color::White();
  // Whether the pointer stops at this graphic. Invisible (alpha 0) graphics still catch it,
  // which is how a transparent hit area is made.
  bool raycastTarget = true;

  // The selectable on another object that named this as its target graphic, if any.
  Selectable* TintedBy() const { return tintedBy_.Get(); }

  const char* TypeName() const override { return "Graphic"; }
  void Describe(nlohmann::json& out) const override;

 private:
  friend class Selectable;
  Ref<Selectable> tintedBy_;
};

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

// Border widths of a 9-slice image, in canvas units; the corners keep their size.
struct SliceBorder {
  float left = 0.0f;
  float bottom = 0.0f;
  float right = 0.0f;
  float top = 0.0f;
  constexpr bool operator==(const SliceBorder&) const = default;
};

class Image : public Graphic {
 public:
  std::string sprite;  // asset name; empty draws a plain rectangle in `color`
  ImageType type = ImageType::Simple;
  SliceBorder border;
  float fillAmount = 1.0f;  // Filled: the shown fraction, 0..1
  FillMethod fillMethod = FillMethod::Horizontal;
  int fillOrigin =
      0;  // Horizontal: 0 left, 1 right; Vertical: 0 bottom, 1 top; Radial: 0 bottom, 1 right, 2 top, 3 left
  bool fillClockwise = true;
  bool preserveAspect = false;

  const char* TypeName() const override { return "Image"; }
  void Describe(nlohmann::json& out) const override;
};

enum class TextAlignment {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

class Text : public Graphic {
 public:
  Text() {
    color = {0.196f, 0.196f, 0.196f, 1.0f};
    // Labels sit on buttons; they must not take the pointer from them.
    raycastTarget = false;
  }
  std::string text;
  float fontSize = 36.0f;  // canvas units
  TextAlignment alignment = TextAlignment::UpperLeft;
  bool bold = false;
  // Shown in the player's language through the text catalogue; off for what a player typed.
  bool translate = true;

  // Sets `text` to a line of the game's words around words that are not its own:
  // SetLine("{} has no score here yet", {name}). The catalogue shows the pattern in the player's
  // language with the parts as they are; the driver's tree lists them as `verbatim`.
  void SetLine(std::string pattern, std::vector<std::string> parts);
  // What the last SetLine was given, while `text` is still the line it made; nothing once a
  // script has set `text` to something else.
  const TextLine* Line() const { return !lineText_.empty() && text == lineText_ ? &line_ : nullptr; }

  const char* TypeName() const override { return "Text"; }
  void Describe(nlohmann::json& out) const override;

 private:
  TextLine line_;
  std::string lineText_;  // `text` as SetLine made it
};

const char* ToString(TextAlignment alignment);
const char* ToString(ImageType type);

}  // namespace platform
