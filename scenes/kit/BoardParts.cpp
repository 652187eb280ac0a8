// Closing a column up, and a board's empty states.
#include "scenes/kit/BoardParts.h"

#include "online/PlayGamesManager.h"
#include "scenes/kit/Palette.h"
#include "scenes/kit/UiBuild.h"

namespace sparkbot::ui {

// Keeps lists and score boards tidy as their parts come and go. Each of the three components
// recomputes its result on activation and again on every frame, from what is active at that
// moment, so nothing has to tell them of a change. AddBoardNotice creates the notice's text, then
// puts a BoardNotice on the board and hands it that text with the name and score texts it is to
// switch.
void CloseUpColumn::Lay() {
  float y = top;
  for (const auto& item : items) {
    platform::RectTransform* r = item.Get();
    if (r == nullptr || !r->gameObject->ActiveSelf()) continue;
    r->anchoredPosition.y = y;
    y -= step;
  }
}

void ShiftWhileHidden::Lay() {
  // The heights are read once and kept, so the shift is added to the same start each frame and
  // does not pile up: from 100 with a shift of 50, an item stands at 150 on every hidden frame and
  // at 100 once `watched` shows.
  if (base_.size() != below.size()) {
    base_.clear();
    for (const auto& r : below) base_.push_back(r.Get() != nullptr ? r.Get()->anchoredPosition.y : 0.0f);
  }
  const platform::GameObject* w = watched.Get();
  const float by = w != nullptr && !w->ActiveSelf() ? shift : 0.0f;
  for (std::size_t i = 0; i < below.size(); ++i) {
    if (platform::RectTransform* r = below[i].Get()) r->anchoredPosition.y = base_[i] + by;
  }
}

void BoardNotice::Show() {
  bool filled = false;
  for (const auto& s : scores) {
    // One score that is neither empty nor "-" is enough to show all the rows.
    if (const platform::Text* t = s.Get(); t != nullptr && !t->text.empty() && t->text != "-") filled = true;
  }
  const bool rows = PlayGamesManager::playServices && filled;
  for (const auto* list : {&names, &scores}) {
    for (const auto& t : *list) {
      if (platform::Text* text = t.Get(); text != nullptr && text->gameObject->ActiveSelf() != rows)
        text->gameObject->SetActive(rows);
    }
  }
  if (platform::Text* t = notice.Get()) {
    // Notice and rows are opposites, so being in the same state means the notice has to flip.
    if (t->gameObject->ActiveSelf() == rows) t->gameObject->SetActive(!rows);
    t->text = PlayGamesManager::playServices ? kEmpty : kSignedOut;
  }
}

BoardNotice* AddBoardNotice(platform::Engine& engine, platform::GameObject* board,
                            platform::GameObject* parent,
                            const std::vector<platform::Ref<platform::Text>>& names,
                            const std::vector<platform::Ref<platform::Text>>& scores, float x, float y,
                            float w, float h, float fontSize) {
  platform::Text* text = AddText(engine, parent, "Empty", "", Centered(x, y, w, h), fontSize, kDim,
                                 platform::TextAlignment::MiddleCenter);
  auto* notice = board->AddComponent<BoardNotice>();
  notice->names = names;
  notice->scores = scores;
  notice->notice = text;
  return notice;
}

}  // namespace sparkbot::ui
