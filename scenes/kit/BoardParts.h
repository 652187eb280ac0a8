// Two small helpers of the pages that list things: a column of buttons that closes up when one of
// them goes, and the one way a score board says that it has nothing to show.
#pragma once

#include <string>
#include <vector>

#include "platform/core/GameScript.h"
#include "platform/core/Ref.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace sparkbot::ui {

// Keeps the shown items one under the other from `top`, `step` apart, in their order: a button
// that hides leaves no hole, the ones under it move up.
class CloseUpColumn : public platform::GameScript {
 public:
  std::vector<platform::Ref<platform::RectTransform>> items;
  float top = 0.0f;
  float step = 170.0f;

  void OnActivated() override { Lay(); }
  void OnFrame() override { Lay(); }
  const char* TypeName() const override { return "CloseUpColumn"; }

 private:
  void Lay();
};

// Moves `below` up by `shift` while `watched` is hidden, so that no hole is left where it stood.
class ShiftWhileHidden : public platform::GameScript {
 public:
  platform::Ref<platform::GameObject> watched;
  std::vector<platform::Ref<platform::RectTransform>> below;
  float shift = 0.0f;

  void OnActivated() override { Lay(); }
  void OnFrame() override { Lay(); }
  const char* TypeName() const override { return "ShiftWhileHidden"; }

 private:
  void Lay();
  std::vector<float> base_;
};

// A games-service board's empty states, said one way on every board, centred where the rows
// stand: signed out, what would fill it; signed in with no score yet, that there is none. The
// rows show only while a score is there to read.
class BoardNotice : public platform::GameScript {
 public:
  static constexpr const char* kSignedOut = "Sign in to see the best scores of every player";
  static constexpr const char* kEmpty = "No scores yet";

  std::vector<platform::Ref<platform::Text>> names;
  std::vector<platform::Ref<platform::Text>> scores;
  platform::Ref<platform::Text> notice;

  void OnActivated() override { Show(); }
  void OnFrame() override { Show(); }
  const char* TypeName() const override { return "BoardNotice"; }

 private:
  void Show();
};

// The notice text of a board, centred on (x, y) of `parent`, `w` x `h`.
BoardNotice* AddBoardNotice(platform::Engine& engine, platform::GameObject* board,
                            platform::GameObject* parent,
                            const std::vector<platform::Ref<platform::Text>>& names,
                            const std::vector<platform::Ref<platform::Text>>& scores, float x, float y,
                            float w, float h, float fontSize);

}  // namespace sparkbot::ui
