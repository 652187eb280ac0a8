// Pointer and navigation handling.
#include "platform/ui/EventSystem.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "platform/ui/Canvas.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"

namespace platform {

namespace {

// A stuck device or a broken script could press without releasing under ever new ids.
constexpr std::size_t kMaxPointers = 32;

// Looks at this object's groups only. HitInTree carries the ancestors' answer down with it, which
// saves walking up the parents for every object tested.
bool OwnGroupsBlock(const GameObject* o) {
  for (const auto& c : o->Components()) {
    if (auto* g = dynamic_cast<CanvasGroup*>(c.get()); g != nullptr && g->Enabled() && !g->blocksRaycasts)
      return false;
  }
  return true;
}

bool HasHitGraphic(const GameObject* o, const UiNode& n, Vec2 p) {
  for (const auto& c : o->Components()) {
    auto* g = dynamic_cast<Graphic*>(c.get());
    if (g != nullptr && g->raycastTarget && g->IsActiveAndEnabled() && n.PixelRect().Contains(p)) return true;
  }
  return false;
}

// The topmost hit of a subtree: later children are over earlier ones, children over parents.
GameObject* HitInTree(GameObject* o, const UiNode& n, Vec2 p, bool blocks) {
  if (!o->ActiveInHierarchy()) return nullptr;
  // Once a group lets the pointer through, the flag stays false for the whole subtree; a group
  // further down cannot turn it back on.
  blocks = blocks && OwnGroupsBlock(o);
  const auto& kids = o->Children();
  // Walks backwards, and tries children before the object itself, so the first hit found is the
  // one drawn on top.
  for (std::size_t i = kids.size(); i-- > 0;) {
    if (GameObject* hit = HitInTree(kids[i], ChildUiNode(n, kids[i]), p, blocks)) return hit;
  }
  return blocks && HasHitGraphic(o, n, p) ? o : nullptr;
}

bool HasPointerTarget(const GameObject* o) {
  for (const auto& c : o->Components()) {
    if (c->IsActiveAndEnabled() && dynamic_cast<PointerTarget*>(c.get()) != nullptr) return true;
  }
  return false;
}

// Calls f on each active pointer target of the object. The active check is made just before each
// call, so a handler that disables a later component also keeps the event from it.
template <class F>
void Dispatch(GameObject* o, F&& f) {
  const auto& comps = o->Components();
  for (std::size_t i = 0; i < comps.size(); ++i) {  // a handler may add components
    Component* c = comps[i].get();
    if (!c->IsActiveAndEnabled()) continue;
    if (auto* t = dynamic_cast<PointerTarget*>(c)) f(*t);
  }
}

// Null for a null object, so a press on empty space ends up clearing the selection.
Selectable* InteractableSelectableOn(const GameObject* o) {
  if (o == nullptr) return nullptr;
  for (const auto& c : o->Components()) {
    if (auto* s = dynamic_cast<Selectable*>(c.get()); s != nullptr && s->IsInteractable()) return s;
  }
  return nullptr;
}

// Parents come before their children and siblings keep their order; FirstSelectable relies on this
// when it takes the front entry.
void CollectInTree(const GameObject* o, std::vector<Selectable*>& out) {
  if (!o->ActiveInHierarchy()) return;
  for (const auto& c : o->Components()) {
    auto* s = dynamic_cast<Selectable*>(c.get());
    if (s != nullptr && s->navigation != NavigationMode::None && s->IsInteractable()) out.push_back(s);
  }
  for (const GameObject* child : o->Children()) CollectInTree(child, out);
}

bool Finite(Vec2 v) {
  return std::isfinite(v.x) && std::isfinite(v.y);
}

Vec2 Center(const Rect& r) {
  return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
}

Vec2 DirectionVector(NavDirection d) {
  switch (d) {
    case NavDirection::Up:
      return {0.0f, 1.0f};
    case NavDirection::Down:
      return {0.0f, -1.0f};
    case NavDirection::Left:
      return {-1.0f, 0.0f};
    case NavDirection::Right:
      return {1.0f, 0.0f};
  }
  return {};
}

}  // namespace

EventSystem::EventSystem(Engine& engine) : engine_(engine) {
  queue_.reserve(32);
  processing_.reserve(32);
  pointers_.reserve(4);
}

// The service entry takes over the shared pointer, so the raw pointer is read before the move and
// then serves for the system list and the caller.
EventSystem* EventSystem::Install(Engine& engine) {
  auto es = std::make_shared<EventSystem>(engine);
  EventSystem* raw = es.get();
  engine.SetService<EventSystem>(std::move(es));
  engine.AddSystem(raw);
  return raw;
}

// --- injection ---

void EventSystem::PointerDown(Vec2 screen, int pointerId) {
  queue_.push_back({Kind::PointerDown, screen, pointerId});
}
void EventSystem::PointerMove(Vec2 screen, int pointerId) {
  queue_.push_back({Kind::PointerMove, screen, pointerId});
}
void EventSystem::PointerUp(Vec2 screen, int pointerId) {
  queue_.push_back({Kind::PointerUp, screen, pointerId});
}
void EventSystem::PointerCancel(int pointerId) {
  // A cancel has no place of its own. The NaN position makes HandlePointerUp fall back to the
  // pointer's last known one.
  queue_.push_back({Kind::PointerCancel, {std::nanf(""), std::nanf("")}, pointerId});
}
void EventSystem::Navigate(NavDirection direction) {
  Queued q{Kind::Navigate};
  q.direction = direction;
  queue_.push_back(std::move(q));
}
void EventSystem::Submit() {
  queue_.push_back({Kind::Submit});
}
void EventSystem::Cancel() {
  queue_.push_back({Kind::Cancel});
}
void EventSystem::TypeText(std::string_view utf8) {
  Queued q{Kind::Text};
  q.text.assign(utf8);
  queue_.push_back(std::move(q));
}
void EventSystem::Backspace() {
  queue_.push_back({Kind::Backspace});
}

// Swapping the buffers lets handlers queue further input while the loop runs: it lands in queue_
// and waits for the next call, so processing_ does not change under the iteration. Both buffers
// keep their capacity for reuse.
void EventSystem::ProcessQueued() {
  if (queue_.empty()) return;
  processing_.swap(queue_);
  for (const Queued& q : processing_) Handle(q);
  processing_.clear();
}

void EventSystem::Handle(const Queued& q) {
  switch (q.kind) {
    case Kind::PointerDown:
      HandlePointerDown(q.position, q.pointerId);
      break;
    case Kind::PointerMove:
      HandlePointerMove(q.position, q.pointerId);
      break;
    case Kind::PointerUp:
      HandlePointerUp(q.position, q.pointerId);
      break;
    case Kind::PointerCancel:
      HandlePointerUp(q.position, q.pointerId, true);
      break;
    case Kind::Navigate:
      HandleNavigate(q.direction);
      break;
    case Kind::Submit:
      HandleSubmit();
      break;
    case Kind::Cancel:
      HandleCancel();
      break;
    case Kind::Text:
      if (InputField* f = FocusedField()) f->TypeText(q.text);
      break;
    case Kind::Backspace:
      if (InputField* f = FocusedField()) f->Backspace();
      break;
  }
}

// --- queries ---

void EventSystem::CollectCanvases(std::vector<Canvas*>& out) const {
  CollectRootCanvases(engine_, out);
}

// Tries canvases from the highest sorting order down, the reverse of drawing order. The scratch
// list is shared with the selectable queries, so its contents last only until the next of these
// calls.
GameObject* EventSystem::Raycast(Vec2 screen) const {
  CollectCanvases(canvasScratch_);
  for (std::size_t i = canvasScratch_.size(); i-- > 0;) {
    Canvas* c = canvasScratch_[i];
    if (GameObject* hit = HitInTree(c->gameObject, CanvasUiNode(c), screen, true)) return hit;
  }
  return nullptr;
}

// The graphic that was hit need not handle input itself: the search climbs to the nearest ancestor
// with an active pointer target, so a press on a label inside a control reaches the control.
GameObject* EventSystem::HandlerAt(Vec2 screen) const {
  for (GameObject* o = Raycast(screen); o != nullptr; o = o->Parent()) {
    if (HasPointerTarget(o)) return o;
  }
  return nullptr;
}

GameObject* EventSystem::PressedObject(int pointerId) const {
  for (const Pointer& p : pointers_) {
    if (p.id == pointerId && p.down) return p.pressed.Get();
  }
  return nullptr;
}

// Hides a selection that is inactive or disabled without clearing it; SetSelected still sees the
// stored one.
Selectable* EventSystem::Selected() const {
  Selectable* s = selected_.Get();
  return s != nullptr && s->IsActiveAndEnabled() ? s : nullptr;
}

// Reads the stored reference rather than Selected(), so a control that was disabled while selected
// still gets its OnDeselect.
void EventSystem::SetSelected(Selectable* selectable) {
  Selectable* old = selected_.Get();
  if (old == selectable) return;
  selected_ = selectable;
  if (old != nullptr) {
    old->selected_ = false;
    old->OnDeselect();
  }
  // OnDeselect may itself have changed the selection. Without this check the outdated control
  // would be marked selected as well.
  if (selectable != nullptr && selected_.Get() == selectable) {
    selectable->selected_ = true;
    selectable->OnSelect();
  }
}

InputField* EventSystem::FocusedField() const {
  auto* f = dynamic_cast<InputField*>(Selected());
  return f != nullptr && f->IsFocused() ? f : nullptr;
}

bool EventSystem::WantsTextInput() const {
  return FocusedField() != nullptr;
}

// The new list is recorded before the old one is hidden. The old one's Hide comes back through
// DropdownHidden, which then finds a different list stored and leaves it alone.
void EventSystem::DropdownShown(Dropdown* dropdown) {
  Dropdown* old = expanded_.Get();
  expanded_ = dropdown;
  if (old != nullptr && old != dropdown) old->Hide();
}

void EventSystem::DropdownHidden(Dropdown* dropdown) {
  if (expanded_.Get() == dropdown) expanded_.Reset();
}

void EventSystem::CollectSelectables(std::vector<Selectable*>& out) const {
  out.clear();
  CollectCanvases(canvasScratch_);
  for (Canvas* c : canvasScratch_) CollectInTree(c->gameObject, out);
}

// The configured first control wins only while it is interactable; otherwise the canvases are
// searched from the top down.
Selectable* EventSystem::FirstSelectable() const {
  if (Selectable* f = firstSelected.Get(); f != nullptr && f->IsInteractable()) return f;
  // The first control of the topmost canvas that has one, in hierarchy order.
  CollectCanvases(canvasScratch_);
  for (std::size_t i = canvasScratch_.size(); i-- > 0;) {
    selectableScratch_.clear();
    CollectInTree(canvasScratch_[i]->gameObject, selectableScratch_);
    if (!selectableScratch_.empty()) return selectableScratch_.front();
  }
  return nullptr;
}

// Considers controls on all active root canvases, not just the one `from` is on, and returns null
// when nothing lies in that direction.
Selectable* EventSystem::FindSelectable(const Selectable* from, NavDirection direction) const {
  if (from == nullptr) return nullptr;
  const Vec2 dir = DirectionVector(direction);
  const Rect r = ResolveUiNode(from->gameObject).PixelRect();
  // From the edge facing the move, so a wide neighbour beside us is not passed over.
  const Vec2 origin = Center(r) + Vec2{dir.x * r.width * 0.5f, dir.y * r.height * 0.5f};
  CollectSelectables(selectableScratch_);
  Selectable* best = nullptr;
  float bestScore = 0.0f;
  for (Selectable* s : selectableScratch_) {
    if (s == from) continue;
    const Vec2 v = Center(ResolveUiNode(s->gameObject).PixelRect()) - origin;
    const float along = dir.x * v.x + dir.y * v.y;
    // Drops everything behind or level with the starting edge. It also keeps a zero distance out
    // of the division below.
    if (along <= 0.0f) continue;
    // Near and in line beats far or off to the side.
    const float score = along / (v.x * v.x + v.y * v.y);
    if (score > bestScore) {
      bestScore = score;
      best = s;
    }
  }
  return best;
}

// --- pointer ---

EventSystem::Pointer* EventSystem::FindPointer(int id) {
  for (Pointer& p : pointers_) {
    if (p.id == id) return &p;
  }
  return nullptr;
}

// Adds the pointer when it is new. The reference points into the vector and is good only until a
// pointer is added or forgotten, which is why callers look it up again between steps.
EventSystem::Pointer& EventSystem::PointerFor(int id) {
  for (Pointer& p : pointers_) {
    if (p.id == id) return p;
  }
  pointers_.push_back(Pointer{});
  pointers_.back().id = id;
  return pointers_.back();
}

void EventSystem::ForgetPointer(int id) {
  std::erase_if(pointers_, [id](const Pointer& p) { return p.id == id; });
}

// The new target is stored before the callbacks, and the old object's exit comes before the new
// one's enter. The pointer entry is not touched once handlers have started.
void EventSystem::UpdateHover(Pointer& p, GameObject* handler, const PointerEvent& e) {
  GameObject* old = p.hovered.Get();
  if (old == handler) return;
  p.hovered = handler;
  if (old != nullptr) Dispatch(old, [&](PointerTarget& t) { t.OnPointerExit(e); });
  if (handler != nullptr) Dispatch(handler, [&](PointerTarget& t) { t.OnPointerEnter(e); });
}

void EventSystem::HandlePointerDown(Vec2 pos, int id) {
  if (!Finite(pos)) return;  // a press has to be somewhere
  navigating_ = false;
  // Finishes the earlier press first, at the new position, so its object still gets its
  // OnPointerUp. For a finger this also forgets the entry, hence the fresh lookup in the next
  // check.
  if (Pointer* held = FindPointer(id); held != nullptr && held->down)
    HandlePointerUp(pos, id);  // a lost release
  // Only new ids are refused: with 32 pointers tracked a 33rd is ignored, while one already in the
  // list may press again.
  if (FindPointer(id) == nullptr && pointers_.size() >= kMaxPointers) {
    engine_.log.Write("EventSystem: ignored a press of pointer " + std::to_string(id) +
                      ", too many pointers held");
    return;
  }
  {
    Pointer& p = PointerFor(id);
    p.down = true;
    p.position = pos;
    p.pressPosition = pos;
    p.pressed.Reset();
    p.pressedOption = -1;
  }
  const PointerEvent e{id, pos, pos, {}};

  // An open list takes the press before any canvas is tried, so nothing beneath it is hovered,
  // selected or pressed.
  if (Dropdown* dd = ExpandedDropdown()) {
    const int option = dd->OptionAt(pos);
    if (option >= 0) {
      // Only remembers the row. The pick happens on release, if the pointer is still over the same
      // row.
      PointerFor(id).pressedOption = option;
    } else {
      dd->Hide();  // a press beside the open list only closes it
    }
    // The pressed object stays null here, so the release raises no click. A press on the
    // drop-down's own caption thus closes the list and does not open it again.
    return;
  }

  GameObject* handler = HandlerAt(pos);
  UpdateHover(PointerFor(id), handler, e);
  SetSelected(InteractableSelectableOn(handler));
  if (handler == nullptr) return;
  // Stored before the handlers run, so PressedObject already names this object inside
  // OnPointerDown.
  PointerFor(id).pressed = handler;
  Dispatch(handler, [&](PointerTarget& t) { t.OnPointerDown(e); });
}

void EventSystem::HandlePointerMove(Vec2 pos, int id) {
  // The mouse is tracked without a press, because it can hover.
  if (FindPointer(id) == nullptr && id != kMousePointerId) return;  // a finger that is not down
  Pointer& p = PointerFor(id);
  if (!Finite(pos)) pos = p.position;
  // The delta needs the old position, so the event is built before the position is updated: from
  // (100, 100) to (110, 95) it is (10, -5).
  const PointerEvent e{id, pos, p.pressPosition, pos - p.position};
  p.position = pos;

  if (Dropdown* dd = ExpandedDropdown()) {
    const int option = dd->OptionAt(pos);
    // MoveHighlight takes a step, not an index: pointing at row 3 with row 1 highlighted passes 2.
    // Off the list the highlight stays where it was.
    if (option >= 0) dd->MoveHighlight(option - dd->HighlightedOption());
    return;
  }
  if (!p.down) {
    UpdateHover(p, HandlerAt(pos), e);
    return;
  }
  GameObject* pressed = p.pressed.Get();
  GameObject* under = HandlerAt(pos);
  UpdateHover(PointerFor(id), under, e);
  // Drags go to the object that was pressed, even after the pointer has left it.
  if (pressed != nullptr) Dispatch(pressed, [&](PointerTarget& t) { t.OnDrag(e); });
}

void EventSystem::HandlePointerUp(Vec2 pos, int id, bool canceled) {
  Pointer* found = FindPointer(id);
  // Ignores a release with no press behind it, such as that of a press refused for too many
  // pointers.
  if (found == nullptr || !found->down) return;
  if (!Finite(pos)) pos = found->position;
  // Everything needed later is copied out and the press state cleared before any handler runs, so
  // handlers see the pointer as released.
  const PointerEvent e{id, pos, found->pressPosition, pos - found->position};
  found->position = pos;
  found->down = false;
  const int option = found->pressedOption;
  found->pressedOption = -1;
  GameObject* pressed = found->pressed.Get();
  found->pressed.Reset();

  if (option >= 0) {
    Dropdown* dd = ExpandedDropdown();
    // The list may have closed since the press, so it is looked up again. Sliding to another row
    // before letting go picks nothing.
    if (dd != nullptr && !canceled && dd->OptionAt(pos) == option) dd->PickOption(option);
  } else if (pressed != nullptr) {
    // Found before OnPointerUp runs, so a handler that moves or hides things there does not change
    // whether this counts as a click.
    GameObject* under = HandlerAt(pos);
    Dispatch(pressed, [&](PointerTarget& t) { t.OnPointerUp(e); });
    if (under == pressed && !canceled) Dispatch(pressed, [&](PointerTarget& t) { t.OnPointerClick(e); });
  }
  if (id == kMousePointerId) {
    // The mouse stays tracked and may now be over something else. If the click has just opened a
    // list, nothing beneath it is hovered.
    UpdateHover(PointerFor(id), ExpandedDropdown() != nullptr ? nullptr : HandlerAt(pos), e);
  } else {
    // A lifted finger is no longer over anything: its object gets the exit event, then the entry
    // goes, which frees a place under the limit.
    UpdateHover(PointerFor(id), nullptr, e);
    ForgetPointer(id);
  }
}

// --- navigation ---

void EventSystem::HandleNavigate(NavDirection d) {
  navigating_ = true;
  if (Dropdown* dd = ExpandedDropdown()) {
    if (d == NavDirection::Up) dd->MoveHighlight(-1);
    if (d == NavDirection::Down) dd->MoveHighlight(1);
    return;
  }
  Selectable* current = Selected();
  // With nothing usable selected, the first move only picks a starting control and does not step
  // on from it.
  if (current == nullptr || !current->IsInteractable()) {
    SetSelected(FirstSelectable());
    return;
  }
  // Left and right belong to the text being edited; up and down leave the field.
  if (FocusedField() != nullptr && (d == NavDirection::Left || d == NavDirection::Right)) return;
  // A control that uses the move itself returns true, and the selection stays on it.
  if (current->OnMove(d)) return;
  if (Selectable* next = FindSelectable(current, d)) SetSelected(next);
}

void EventSystem::HandleSubmit() {
  if (Dropdown* dd = ExpandedDropdown()) {
    dd->PickOption(dd->HighlightedOption());
    return;
  }
  Selectable* current = Selected();
  if (current != nullptr && current->IsInteractable()) current->OnSubmit();
}

// One cancel undoes one thing, innermost first: the open list, then the text edit, and only when
// there is neither do the onCancel listeners hear of it.
void EventSystem::HandleCancel() {
  if (Dropdown* dd = ExpandedDropdown()) {
    dd->Hide();
    return;
  }
  if (InputField* f = FocusedField()) {
    f->CancelEdit();
    return;
  }
  onCancel.Raise();
}

}  // namespace platform
