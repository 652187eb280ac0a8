// A drop-down list: a caption showing the chosen option and, while open, a list of the
// options below it (above it when there is no room), drawn over everything else. Setting the
// value clamps it to the options and notifies its listeners as a pick would.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/ui/Selectable.h"

namespace platform {

class Image;
class Text;

struct DropdownOption {
  std::string text;
  std::string image;  // sprite name, optional
};

class Dropdown : public Selectable {
 public:
  std::vector<DropdownOption> options;
  Event<int> onValueChanged;
  Ref<Text> captionText;
  Ref<Image> captionImage;

  // The open list's look. A row height of 0 uses the drop-down's own height.
  float itemHeight = 0.0f;  // canvas units
  std::string listSprite;
  Color listColor{1.0f, 1.0f, 1.0f, 1.0f};
  Color itemHighlightColor{0.8f, 0.88f, 1.0f, 1.0f};
  Color itemTextColor{0.196f, 0.196f, 0.196f, 1.0f};
  float itemFontSize = 36.0f;  // canvas units
  float itemPadding = 0.0f;    // canvas units between a row's left edge and its text

  int Value() const { return value_; }
  void SetValue(int v);
  void SetValueWithoutNotify(int v);
  void AddOptions(const std::vector<std::string>& texts);
  // Empties the list and puts the value back to 0 without notifying.
  void ClearOptions();
  // Shows the chosen option's text and image on the caption.
  void RefreshShownValue();

  bool IsExpanded() const { return expanded_; }
  void Show();
  void Hide();
  // The option the open list points at (navigation moves it, submit picks it).
  int HighlightedOption() const { return highlighted_; }
  void MoveHighlight(int delta);
  // Sets the value to an option and closes the list; out-of-range picks only close it.
  void PickOption(int index);

  // Rows of the open list in screen pixels.
  Rect ListPixelRect() const;
  Rect OptionPixelRect(int index) const;
  // The row under a screen point, or -1.
  int OptionAt(Vec2 screen) const;

  void OnPointerClick(const PointerEvent& e) override;
  void OnSubmit() override;
  void OnActivated() override;
  void OnDeactivated() override;

  const char* TypeName() const override { return "Dropdown"; }
  void Describe(nlohmann::json& out) const override;

 private:
  int Clamp(int v) const;
  float RowHeightPixels() const;
  bool OpensUpwards() const;

  int value_ = 0;
  int highlighted_ = 0;
  bool expanded_ = false;
};

}  // namespace platform
