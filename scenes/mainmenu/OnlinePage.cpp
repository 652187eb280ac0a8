// The main menu's "Online" page: the world-wide top ten, the line that says how the table
// stands, and the name scores go up under, typed on the keyboard or picked key by key with a
// pad (or a finger) on the page's own keys.
#include "scenes/mainmenu/OnlinePage.h"

#include <string>
#include <utility>
#include <vector>

#include "highscores/DisplayHighscores.h"
#include "highscores/HighscoreStatus.h"
#include "highscores/Highscores.h"
#include "highscores/Username.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "scenes/kit/BoardParts.h"
#include "scenes/kit/Kit.h"
#include "scenes/kit/SettingsWiring.h"

namespace sparkbot {

using platform::Engine;
using platform::GameObject;

namespace {

// The page's on-screen keys: each adds its character to the name field (a field still showing
// the prompt starts afresh), the arrow takes one back, and every change is stored at once.
class NameKeys : public platform::GameScript {
 public:
  platform::Ref<platform::InputField> field;
  platform::Ref<Username> username;

  void Type(const std::string& key) {
    platform::InputField* f = field.Get();
    if (f == nullptr) return;
    std::string text = Highscores::IsNoName(f->Text()) ? std::string() : f->Text();
    if (key == "\b") {
      while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) text.pop_back();
      if (!text.empty()) text.pop_back();
    } else {
      text += key;
      // A key that would make a name the table refuses is not taken; the notice says why.
      if (const std::string refusal = Username::Refusal(Username::StoredForm(text)); !refusal.empty()) {
        if (Username* u = username.Get()) u->ShowNotice(refusal);
        return;
      }
    }
    f->SetText(text);
    if (Username* u = username.Get()) u->SwitchedUsername();
  }
  const char* TypeName() const override { return "NameKeys"; }
};

// Names are kept in lower case; while the typed name has capitals, the line over the field says
// so, and how the name will read, in the label's place. The name rule's notice, when it has
// something to say, comes first.
class CaseNote : public platform::GameScript {
 public:
  platform::Ref<platform::InputField> field;
  platform::Ref<platform::GameObject> label;
  platform::Ref<platform::GameObject> notice;
  platform::Ref<platform::Text> note;

  void OnFrame() override {
    const platform::InputField* f = field.Get();
    platform::Text* t = note.Get();
    if (f == nullptr || t == nullptr) return;
    std::string lower = f->Text();
    for (char& c : lower) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    const bool capitals = lower != f->Text() && !Highscores::IsNoName(f->Text());
    // The name as it will read, never looked up in the catalogue.
    if (const platform::TextLine* line = t->Line(); line == nullptr || line->parts.front() != lower)
      t->SetLine("Names are kept in lower case: {}", {lower});
    const platform::GameObject* n = notice.Get();
    const bool rule = n != nullptr && n->ActiveSelf();
    const bool shown = capitals && !rule;
    if (t->gameObject->ActiveSelf() != shown) {
      t->gameObject->SetActive(shown);
      // Back to the label only when the rule's notice is not standing there either.
      if (platform::GameObject* l = label.Get(); l != nullptr && !rule) l->SetActive(!shown);
    }
  }
  const char* TypeName() const override { return "CaseNote"; }
};

constexpr int kRows = 10;
constexpr float kRowHeight = 62.0f;

// The table's rows show only while they hold an entry: a row past the reply's end, or any row
// before the first reply, keeps its text but is not drawn. While no row holds one, the table
// says why in one place, the middle of where the rows stand: the status line (being fetched,
// out of reach, not set up) moves there, under "No scores yet" once a reply with no entry came
// in. Each frame it follows the rows' scores, which the rows' own script fills.
class TableNotice : public platform::GameScript {
 public:
  platform::Ref<Highscores> highscores;
  std::vector<platform::Ref<platform::GameObject>> rows;
  std::vector<platform::Ref<platform::Text>> scores;
  platform::Ref<platform::Text> empty;
  platform::Ref<platform::Text> status;
  float middle = 0.0f;  // the rows' middle
  float under = 0.0f;   // the status line's place under the rows

  void OnActivated() override { OnFrame(); }
  void OnFrame() override {
    bool any = false;
    for (std::size_t i = 0; i < rows.size() && i < scores.size(); ++i) {
      const platform::Text* score = scores[i].Get();
      const bool filled = score != nullptr && !score->text.empty();
      any = any || filled;
      if (platform::GameObject* row = rows[i].Get(); row != nullptr && row->ActiveSelf() != filled)
        row->SetActive(filled);
    }
    const Highscores* h = highscores.Get();
    const bool noEntries = !any && h != nullptr && h->LastDownloadAt() >= 0 && h->highscoresList.empty();
    if (platform::Text* e = empty.Get(); e != nullptr && e->gameObject->ActiveSelf() != noEntries)
      e->gameObject->SetActive(noEntries);
    if (platform::Text* t = status.Get()) {
      auto* place = t->gameObject->GetComponent<platform::RectTransform>();
      place->anchoredPosition.y = any ? under : noEntries ? middle - 45.0f : middle;
      t->fontSize = any ? 32.0f : 40.0f;
    }
  }
  const char* TypeName() const override { return "TableNotice"; }
};

platform::InputField* AddNameField(Engine& engine, GameObject* page, float y) {
  platform::InputField* field =
      ui::NameField(engine, page, "Name", Highscores::kNoNamePrompt, ui::Centered(0, y, 760, 100));
  field->characterLimit = 24;
  auto* username = field->gameObject->AddComponent<Username>();
  field->onEndEdit.Subscribe([username](const std::string&) { username->SwitchedUsername(); }, username);
  return field;
}

// Over the field, in the label's place while it has something to say: why a name can't go on the
// table, or a score the table refused.
void AddNameNotice(Engine& engine, GameObject* page, GameObject* label, Username* username, float y) {
  platform::Text* notice = ui::AddText(engine, page, "NameNotice", "", ui::Centered(0, y, 900, 60), 34.0f,
                                       ui::kTitle, platform::TextAlignment::MiddleCenter);
  notice->gameObject->SetActive(false);
  username->noticeText = notice;
  username->label = label;
}

// The table: Highscores, DisplayHighscores and the status line's script on one object, ten rows
// of rank-and-name and score under it, then the status line.
GameObject* AddTable(Engine& engine, GameObject* page, float top) {
  GameObject* table = ui::AddRect(
      engine, page, "Table", ui::Centered(0, top - kRows * kRowHeight / 2, 800, kRows * kRowHeight + 140));
  auto* highscores = table->AddComponent<Highscores>();
  auto* display = table->AddComponent<DisplayHighscores>();
  const float first = kRows * kRowHeight / 2 + 70 - kRowHeight / 2;
  for (int i = 0; i < kRows; ++i) {
    GameObject* row =
        ui::AddRect(engine, table, "Row" + std::to_string(i + 1),
                    ui::Centered(0, first - static_cast<float>(i) * kRowHeight, 800, kRowHeight));
    platform::Text* name = ui::AddText(engine, row, "Name", "", ui::Centered(-90, 0, 620, kRowHeight), 42.0f,
                                       ui::kLabel, platform::TextAlignment::MiddleLeft);
    // A row is drawn only while it holds a rank and a player's name, which read the same in every
    // language.
    name->translate = false;
    display->highscoreUserText.emplace_back(name);
    display->highscoreText.emplace_back(ui::AddText(engine, row, "Score", "",
                                                    ui::Centered(310, 0, 180, kRowHeight), 42.0f, ui::kTitle,
                                                    platform::TextAlignment::MiddleRight, true));
  }
  const float under = -(kRows * kRowHeight / 2) - 20;
  platform::Text* statusText = ui::AddText(engine, table, "Status", "", ui::Centered(0, under, 800, 160),
                                           32.0f, ui::kDim, platform::TextAlignment::MiddleCenter);
  auto* status = table->AddComponent<HighscoreStatus>();
  status->highscores = highscores;
  status->display = display;
  status->statusText = statusText;
  const float middle = first - (kRows - 1) * kRowHeight / 2;
  auto* notice = table->AddComponent<TableNotice>();
  notice->highscores = highscores;
  for (int i = 0; i < kRows; ++i) notice->rows.emplace_back(table->FindChild("Row" + std::to_string(i + 1)));
  notice->scores = display->highscoreText;
  notice->empty =
      ui::AddText(engine, table, "Empty", ui::BoardNotice::kEmpty, ui::Centered(0, middle + 45, 760, 70),
                  48.0f, ui::kDim, platform::TextAlignment::MiddleCenter);
  notice->status = statusText;
  notice->middle = middle;
  notice->under = under;
  return table;
}

// A panel of keys over the table, opened by the page's "Keys" button and closed by "Done".
GameObject* AddKeys(Engine& engine, GameObject* page, platform::InputField* field, platform::Button* opener) {
  GameObject* panel = ui::BlockingPanel(engine, page, "Keys", {860, 640})->gameObject;
  panel->GetComponent<platform::RectTransform>()->anchoredPosition = {0, -40};
  auto* keys = panel->AddComponent<NameKeys>();
  keys->field = field;
  keys->username = field->gameObject->GetComponent<Username>();
  static const char* const kLayout[] = {"1234567890", "qwertyuiop", "asdfghjkl-", "zxcvbnm_.\b"};
  platform::Button* firstKey = nullptr;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; kLayout[r][c] != '\0'; ++c) {
      const std::string key(1, kLayout[r][c]);
      const bool back = key == "\b";
      const std::string name = back ? "Erase" : key == "." ? "Dot" : key;
      platform::Button* b = ui::WideButton(
          engine, panel, "Key" + name, back ? "<" : key,
          ui::Centered(-369 + static_cast<float>(c) * 82, 230 - static_cast<float>(r) * 100, 76, 90), 46.0f);
      b->onClick.Subscribe([keys, key] { keys->Type(key); }, keys);
      if (firstKey == nullptr) firstKey = b;
    }
  }
  platform::Button* space =
      ui::WideButton(engine, panel, "KeySpace", "space", ui::Centered(-170, -200, 420, 100), 46.0f);
  space->onClick.Subscribe([keys] { keys->Type(" "); }, keys);
  platform::Button* done =
      ui::WideButton(engine, panel, "Done", "Done", ui::Centered(230, -200, 300, 100), 50.0f);
  ui::LinkPages(done, panel, nullptr);
  // Back to the button that opened the keys, so a pad carries on from there.
  platform::Ref<platform::Button> back(opener);
  done->onClick.Subscribe(
      [back] {
        auto* events = platform::engine().Service<platform::EventSystem>();
        if (events != nullptr && back) events->SetSelected(back.Get());
      },
      done);
  ui::SelectFirst(panel, firstKey);
  return panel;
}

}  // namespace

OnlinePage BuildOnlinePage(Engine& engine, GameObject* canvas) {
  GameObject* page = ui::BlockingPanel(engine, canvas, "Online", {940, 1320})->gameObject;
  // Below the logo, whose lower edge is 570 units from the canvas's top.
  page->GetComponent<platform::RectTransform>()->anchoredPosition = {0, 960 - 590 - 660};
  ui::Title(engine, page, "Online", 555);
  platform::Text* label = ui::AddText(engine, page, "NameLabel", "Your name on the table",
                                      ui::Centered(0, 480, 800, 60), 38.0f, ui::kDim);
  platform::InputField* field = AddNameField(engine, page, 405);
  auto* username = field->gameObject->GetComponent<Username>();
  AddNameNotice(engine, page, label->gameObject, username, 480);
  platform::Text* note =
      ui::AddText(engine, page, "CaseNote", "", ui::Centered(0, 480, 800, 60), 36.0f, ui::kTitle);
  note->gameObject->SetActive(false);
  auto* caseNote = page->AddComponent<CaseNote>();
  caseNote->field = field;
  caseNote->label = label->gameObject;
  caseNote->notice = username->noticeText.Get()->gameObject;
  caseNote->note = note;
  platform::Button* keysButton =
      ui::WideButton(engine, page, "OpenKeys", "Keys", ui::Centered(0, 310, 260, 80), 40.0f);
  GameObject* table = AddTable(engine, page, 175);
  table->GetComponent<Highscores>()->onRecordRefused.Subscribe(
      [username](int score) { username->TellRefusedScore(score); }, username);
  platform::Button* back =
      ui::WideButton(engine, page, "Back", "Back", ui::Centered(0, -565, 460, 120), 56.0f);
  GameObject* keys = AddKeys(engine, page, field, keysButton);
  ui::LinkPages(keysButton, nullptr, keys);
  keys->SetActive(false);
  ui::SelectFirst(page, field);
  return {page, back};
}

}  // namespace sparkbot
