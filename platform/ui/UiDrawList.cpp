// Walks the canvases into draw commands.
#include "platform/ui/UiDrawList.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/ui/Canvas.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/TextCatalogue.h"

namespace platform {

namespace {

Color Multiply(Color a, Color b) {
  return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// Scripts may set channels far outside 0..1 (a "100" meant as white); a renderer packing them
// into bytes would wrap, so they leave here clamped, with NaN as 0.
float Channel(float v) {
  // The comparison is false for NaN, which std::clamp would have passed through.
  return v > 0.0f ? std::min(v, 1.0f) : 0.0f;
}
Color Clamped(Color c) {
  return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)};
}

// Several enabled groups on one object multiply: two at 0.5 give 0.25. Each factor is limited to
// 0..1, so a group can fade its subtree but not brighten it.
float OwnGroupAlpha(const GameObject* o) {
  float a = 1.0f;
  for (const auto& c : o->Components()) {
    if (auto* g = dynamic_cast<CanvasGroup*>(c.get()); g != nullptr && g->Enabled())
      a *= std::clamp(g->alpha, 0.0f, 1.0f);
  }
  return a;
}

// What the player reads for a text: the catalogue's text in the chosen language.
std::string_view Shown(TextCatalogue* catalogue, const std::string& text, const TextLine* line = nullptr) {
  return catalogue != nullptr ? std::string_view(catalogue->Translate(text, line)) : std::string_view(text);
}

struct Walker {
  std::vector<UiDrawCommand>& out;
  int order;
  TextCatalogue* catalogue;
  // The text of the field being typed into, drawn with a caret after it while it blinks on, and
  // where that text with its caret is kept until the next build.
  const Text* caretText = nullptr;
  std::string* caretShown = nullptr;

  void Emit(const Graphic* g, const UiNode& n, float alpha) {
    Color c = g->color;
    if (const Selectable* s = TintSourceOf(g)) c = Multiply(c, s->TintColor());
    c.a *= alpha;
    c = Clamped(c);
    if (c.a <= 0.0f) return;  // nothing to see
    UiDrawCommand cmd;
    cmd.rect = n.PixelRect();
    cmd.color = c;
    cmd.sortingOrder = order;
    cmd.source = g;
    if (auto* img = dynamic_cast<const Image*>(g)) {
      cmd.kind = UiDrawKind::Image;
      cmd.sprite = img->sprite;
      cmd.imageType = img->type;
      const float sx = std::abs(n.space.scale.x);
      const float sy = std::abs(n.space.scale.y);
      cmd.border = {img->border.left * sx, img->border.bottom * sy, img->border.right * sx,
                    img->border.top * sy};
      cmd.scale = sy;
      cmd.fillAmount = std::isnan(img->fillAmount) ? 0.0f : std::clamp(img->fillAmount, 0.0f, 1.0f);
      cmd.fillMethod = img->fillMethod;
      cmd.fillOrigin = img->fillOrigin;
      cmd.fillClockwise = img->fillClockwise;
      cmd.preserveAspect = img->preserveAspect;
      if (cmd.imageType == ImageType::Filled && cmd.fillAmount <= 0.0f) return;
    } else if (auto* txt = dynamic_cast<const Text*>(g)) {
      const bool caret = txt == caretText;
      if (txt->text.empty() && !caret) return;
      cmd.kind = UiDrawKind::Text;
      cmd.text = txt->translate ? Shown(catalogue, txt->text, txt->Line()) : std::string_view(txt->text);
      if (caret) {
        *caretShown = std::string(cmd.text) + '|';
        cmd.text = *caretShown;
      }
      cmd.fontSize = txt->fontSize * std::abs(n.space.scale.y);
      cmd.alignment = txt->alignment;
      cmd.bold = txt->bold;
    } else {
      return;  // graphics of other kinds draw themselves
    }
    out.push_back(cmd);
  }

  void Walk(const GameObject* o, const UiNode& n, float alpha) {
    if (!o->ActiveInHierarchy()) return;
    // alpha is passed by value, so a group affects its own subtree and not its siblings: 0.5 on a
    // parent and 0.4 on a child give 0.2.
    alpha *= OwnGroupAlpha(o);
    if (alpha <= 0.0f) return;  // a faded-out page hides its whole subtree
    for (const auto& c : o->Components()) {
      if (auto* g = dynamic_cast<const Graphic*>(c.get()); g != nullptr && g->IsActiveAndEnabled())
        Emit(g, n, alpha);
    }
    // The child's node is derived from the one already resolved for its parent, which saves
    // resolving each object from the root again.
    for (const GameObject* child : o->Children()) Walk(child, ChildUiNode(n, child), alpha);
  }
};

void EmitDropdownList(const Dropdown& dd, TextCatalogue* catalogue, std::vector<UiDrawCommand>& out) {
  UiDrawCommand bg;
  bg.kind = UiDrawKind::Image;
  bg.rect = dd.ListPixelRect();
  bg.color = dd.listColor;
  bg.sprite = dd.listSprite;
  bg.sortingOrder = std::numeric_limits<int>::max();
  bg.source = &dd;
  out.push_back(bg);
  const float scale = std::abs(ResolveUiNode(dd.gameObject).space.scale.y);
  for (int i = 0; i < static_cast<int>(dd.options.size()); ++i) {
    const Rect row = dd.OptionPixelRect(i);
    if (i == dd.HighlightedOption()) {
      UiDrawCommand hl = bg;
      hl.rect = row;
      hl.sprite = {};
      hl.color = dd.itemHighlightColor;
      out.push_back(hl);
    }
    UiDrawCommand t;
    t.kind = UiDrawKind::Text;
    t.rect = row;
    const float pad = std::min(dd.itemPadding * scale, row.width / 2);
    t.rect.x += pad;
    t.rect.width -= 2 * pad;
    t.color = dd.itemTextColor;
    t.sortingOrder = bg.sortingOrder;
    t.source = &dd;
    t.text = Shown(catalogue, dd.options[static_cast<std::size_t>(i)].text);
    t.fontSize = dd.itemFontSize * scale;
    t.alignment = TextAlignment::MiddleLeft;
    out.push_back(t);
  }
}

}  // namespace

void UiDrawList::Build(Engine& engine) {
  commands.clear();
  EventSystem* es = engine.Service<EventSystem>();
  const Selectable* focus = es != nullptr && es->SelectionVisible() ? es->Selected() : nullptr;
  const Canvas* focusCanvas = focus != nullptr ? RootCanvasOf(focus->gameObject) : nullptr;

  // The same order the pointer uses, so what is drawn on top is what a press hits.
  CollectRootCanvases(engine, canvases_);
  TextCatalogue* catalogue = engine.Service<TextCatalogue>();
  if (catalogue != nullptr) catalogue->Trim();

  // Half a second on, half off, on the real clock.
  const Text* caret = nullptr;
  if (es != nullptr && es->WantsTextInput() && std::fmod(engine.time.unscaledTime, 1.0) < 0.5) {
    if (const auto* field = dynamic_cast<const InputField*>(es->Selected()))
      caret = field->textComponent.Get();
  }
  for (Canvas* c : canvases_) {
    Walker w{commands, c->sortingOrder, catalogue, caret, &caretShown_};
    w.Walk(c->gameObject, CanvasUiNode(c), 1.0f);
    if (c == focusCanvas) {
      UiDrawCommand h;
      h.kind = UiDrawKind::Highlight;
      h.rect = ResolveUiNode(focus->gameObject).PixelRect();
      h.color = es->highlightColor;
      h.sortingOrder = c->sortingOrder;
      h.source = focus;
      commands.push_back(h);
    }
  }
  if (es != nullptr) {
    if (const Dropdown* dd = es->ExpandedDropdown(); dd != nullptr && dd->IsActiveAndEnabled())
      EmitDropdownList(*dd, catalogue, commands);
  }
}

}  // namespace platform
