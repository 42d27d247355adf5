#include "app/elements/pdaui_engine_element_keyboard_box.h"

#include <cstdint>
#include <string>

#include "app/elements/pdaui_engine_command.h"
#include "app/elements/pdaui_engine_element_label.h"
#include "app/elements/pdaui_engine_element_page.h"
#include "app/elements/pdaui_engine_widget_fields.h"
#include "app/uiengine/pdaui_engine.h"
#include "app/uiengine/pdaui_engine_xml.h"
#include "engine/base/dustring.h"
#include "engine/base/fichero_zkv.h"

using namespace widget_fields;

namespace {

constexpr char16_t kLetters = u'@';
constexpr char16_t kNumbers = u'#';
constexpr char16_t kSymbols = u'!';
constexpr int kCapsLock = 20;
constexpr unsigned kFirstRepeat = 10;
constexpr unsigned kSecondRepeat = 500;
constexpr unsigned kLaterRepeats = 50;

TPDAUIEngineElement* MakeKeyboard() { return new TPDAUIEngineElementKeyboardBox; }

bool const kRegistered = [] {
  TPDAUIEngine::RegisterElementClass("keyboardbox", &MakeKeyboard);
  return true;
}();

// One UTF-16 character in another case (ASCII needs no table); unchanged when no case mapping knows it.
char16_t CaseOf(char16_t c, bool upper) {
  if (c < 0x80) {
    if (upper && c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 32);
    if (!upper && c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 32);
    return c;
  }
  // Through UTF-8, which holds every character, so that a letter the process code page lacks keeps
  // itself instead of becoming "?".
  char16_t const one[2] = {c, 0};
  DString d;
  d.SetCodepage(65001);
  d.Lee_Unicode(one, 1);
  if (upper) {
    d.A_Mayusculas(true);
  } else {
    d.A_Minusculas(true);
  }
  DUString back(d.c_str(), -1, 65001);
  char16_t const* w = back;
  return w != nullptr && w[0] != 0 && w[1] == 0 ? w[0] : c;
}

// Key texts are kept in UTF-8, which holds whatever the layout's code page had.
DString Narrow(std::u16string const& w) {
  DString d;
  d.SetCodepage(65001);
  d.Lee_Unicode(w.c_str(), static_cast<int>(w.size()));
  return d;
}

bool Is(DString const& d, char const* text) { return std::string(d.c_str()) == text; }

}  // namespace

TPDAUIEngineElementKeyboardBox::TPDAUIEngineElementKeyboardBox()
    : showBackKey(true),
      initialView('@'),
      allowedCharacters("*"),
      currentView(0),
      keyTable(nullptr),
      specialRow(nullptr),
      changeViewKey(nullptr),
      spaceKey(nullptr),
      capitalKey(nullptr),
      leftKey(nullptr),
      rightKey(nullptr),
      backKey(nullptr) {
  (void)kRegistered;
  tag = "keyboardbox";
  isFocusable = true;
  views.reserve(10);
}

TPDAUIEngineElementKeyboardBox::~TPDAUIEngineElementKeyboardBox() = default;

bool TPDAUIEngineElementKeyboardBox::Create(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* up,
                                            TPDAUIEngineXml const* node, TFicheroZKV* stream) {
  bool ok = TPDAUIEngineElementBox::Create(e, p, up, node, stream);
  if (stream != nullptr) {
    ok = ok && ReadBool(*stream, showBackKey) && Holds(*stream, 1);
    if (ok) *stream >> initialView;
  } else if (node != nullptr) {
    int const v = ThemeMode(engine);
    showBackKey = node->GetAttributeBool("showBackKey", showBackKey, v);
    DString text;
    node->GetAttribute(text, "view", "", v);
    if (!text.IsEmpty()) initialView = text.c_str()[0];
  }
  TPDAUIEngineSkinSettings const* settings = Settings(engine);
  float const s = SkinScale(engine);
  if (settings != nullptr && settings->screenWidth == 240 && settings->screenHeight == 240 &&
      std::string(settings->skinName.c_str()).find("palvetro") != std::string::npos) {
    minimumHeight = maximumHeight = 80;
  }
  if (engine == nullptr || engine->compileSkins || !ok) return ok;

  SetLayoutText(engine->keyboardLetters);
  // Created first, so that a button's own defaults give way to the keyboard's look.
  templateKey.Create(engine, page, nullptr, nullptr, nullptr);
  for (int k = 0; k < kNumStates; ++k) {
    templateKey.borders[k] = borders[k];
    templateKey.backgrounds[k] = backgrounds[k];
    templateKey.foregrounds[k] = foregrounds[k];
  }
  templateKey.font.size = font.size;
  templateKey.isFocusable = isFocusable;
  templateKey.padding = padding;
  templateKey.timerInterval = kFirstRepeat;
  templateKey.raiseMultipleCommandsWhenPressed = true;
  templateKey.onMultipleCommandEnd = "unkey";
  borders[kNormal].style = TPDAUIEngineBorder::kNone;
  backgrounds[kNormal].kind = TPDAUIEngineBackground::kNone;

  keyTable = new TPDAUIEngineElementBox;
  keyTable->flex = 1;
  keyTable->padding.inner = 1;
  keyTable->layout = kTable;
  keyTable->isFocusable = isFocusable;
  specialRow = new TPDAUIEngineElementBox;
  specialRow->layout = kHorizontal;
  specialRow->padding.inner = 1;
  AddChild(keyTable, nullptr, nullptr);
  AddChild(specialRow, nullptr, nullptr);
  // AddChild's Create reads the defaults again; the settings are the keyboard's.
  keyTable->flex = 1;
  keyTable->padding.inner = 1;
  keyTable->layout = kTable;
  keyTable->isFocusable = isFocusable;
  specialRow->layout = kHorizontal;
  specialRow->padding.inner = 1;

  auto const width = [s](float w) { return Truncated(s * w); };
  changeViewKey = NewKey(*specialRow);
  changeViewKey->label = "123";
  changeViewKey->onCommand = "changeview";
  changeViewKey->font.size = std::max(font.size - 4, 12);
  changeViewKey->minimumWidth = width(35);
  changeViewKey->raiseMultipleCommandsWhenPressed = false;

  spaceKey = NewKey(*specialRow);
  bool const narrow = settings != nullptr && static_cast<float>(settings->screenWidth) <= 320.0f * s;
  spaceKey->label = narrow ? DString("_") : engine->TranslateText(DString("{E220}"));
  spaceKey->onCommand = "space";
  spaceKey->flex = 1;

  capitalKey = NewKey(*specialRow);
  capitalKey->imageName = engine->GetThemeImageName(DString("commonCapital"));
  capitalKey->image = page != nullptr ? page->resources.GetImage(capitalKey->imageName.c_str()) : nullptr;
  capitalKey->onCommand = "capital";
  capitalKey->autoPress = true;
  capitalKey->minimumWidth = width(32);
  capitalKey->pressed = engine->IsKeyDown(kCapsLock);

  leftKey = NewKey(*specialRow);
  leftKey->label = "<";
  leftKey->onCommand = "left";
  leftKey->minimumWidth = width(32);
  rightKey = NewKey(*specialRow);
  rightKey->label = ">";
  rightKey->onCommand = "right";
  rightKey->minimumWidth = width(32);

  backKey = NewKey(*specialRow);
  backKey->label = "";
  backKey->imageName = engine->GetThemeImageName(DString("commonBackspace"));
  backKey->image = page != nullptr ? page->resources.GetImage(backKey->imageName.c_str()) : nullptr;
  backKey->onCommand = "back";
  backKey->minimumWidth = width(32);
  backKey->visible = showBackKey;

  // The wide keys take the long forms of a button background image.
  TPDAUIEngineBackground const& look = templateKey.backgrounds[kNormal];
  if (look.kind == TPDAUIEngineBackground::kImage) {
    std::string const name = look.imageName.c_str();
    size_t const at = name.find("Button");
    struct Large {
      int state;
      char const* word;
    };
    for (TPDAUIEngineElementButton* key : {spaceKey, backKey}) {
      for (Large const& l : {Large{kNormal, "ButtonLarge"}, Large{kPressed, "ButtonPressedLarge"},
                             Large{kFocus, "ButtonFocusedLarge"}, Large{kDisabled, "ButtonDisabledLarge"}}) {
        std::string n = name;
        if (at != std::string::npos) n.replace(at, 6, l.word);
        TPDAUIEngineBackground& b = key->backgrounds[l.state];
        b.kind = TPDAUIEngineBackground::kImage;
        b.imageName = n.c_str();
        b.image = page != nullptr ? page->resources.GetImage(n.c_str()) : nullptr;
      }
    }
  }
  specialRow->margin.top = 1;
  isFocusable = false;

  if (initialView == '@') {
    ShowLettersView();
  } else if (initialView == '#') {
    ShowNumbersView();
  } else if (initialView == '!') {
    ShowSymbolsView();
  } else {
    ShowView(0);
  }
  Relayout();
  Invalidate();
  return ok;
}

TPDAUIEngineElementButton* TPDAUIEngineElementKeyboardBox::NewKey(TPDAUIEngineElementBox& into) {
  auto* key = new TPDAUIEngineElementButton;
  into.AddChild(key, nullptr, nullptr);
  key->CopyFrom(templateKey);
  key->isFocusable = templateKey.isFocusable;
  return key;
}

std::u16string TPDAUIEngineElementKeyboardBox::Wide(DString const& text) const {
  DUString w(text.c_str(), -1, text.GetCodepage());
  char16_t const* p = w;
  return p != nullptr ? std::u16string(p) : std::u16string();
}

void TPDAUIEngineElementKeyboardBox::SetLayoutText(DString const& text) {
  views.clear();
  std::string const all = text.c_str();
  size_t start = 0;
  while (true) {
    size_t const bar = all.find('|', start);
    DString view(all.substr(start, bar == std::string::npos ? std::string::npos : bar - start).c_str());
    view.SetCodepage(text.GetCodepage());
    views.push_back(view);
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  if (all.empty()) views.clear();
  int const n = static_cast<int>(views.size());
  if (currentView >= n) currentView = n - 1;
  if (currentView < 0) currentView = 0;
}

bool TPDAUIEngineElementKeyboardBox::Allowed(char16_t c, std::u16string const& allowed, bool all) const {
  if (all) return true;
  return allowed.find(c) != std::u16string::npos || allowed.find(CaseOf(c, true)) != std::u16string::npos;
}

void TPDAUIEngineElementKeyboardBox::ShowView(int index) {
  int const n = static_cast<int>(views.size());
  if (index < 0 || keyTable == nullptr) return;
  if (index >= n) index = 0;
  keyTable->DeleteAllChildren();
  // With no view there is nothing to show or to change to.
  if (n == 0) {
    if (changeViewKey != nullptr) changeViewKey->visible = false;
    return;
  }
  currentView = index;
  std::u16string const text = Wide(views[static_cast<size_t>(index)]);
  char16_t const kind = text.empty() ? 0 : text[0];
  bool const capital = capitalKey != nullptr && capitalKey->pressed;
  std::u16string const allowed = Wide(allowedCharacters);
  bool const all = Is(allowedCharacters, "*");
  for (size_t i = 1; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c == u' ') {
      keyTable->AddChild(new TPDAUIEngineElementLabel, nullptr, nullptr);
      continue;
    }
    if (!capital) c = CaseOf(c, false);
    TPDAUIEngineElementButton* key = NewKey(*keyTable);
    key->label = Narrow(std::u16string(1, c));
    key->onCommand = ("key" + std::to_string(static_cast<int>(c))).c_str();
    key->userData = reinterpret_cast<void*>(static_cast<intptr_t>(c));
    key->enabled = Allowed(c, allowed, all);
  }
  if (changeViewKey != nullptr) {
    changeViewKey->visible = n > 1;
    if (n > 1) {
      std::u16string const next = Wide(views[static_cast<size_t>((index + 1) % n)]);
      char16_t const k = next.empty() ? 0 : next[0];
      if (k == kLetters) {
        std::u16string first;
        for (size_t i = 1; i < next.size() && i <= 3; ++i) first += CaseOf(next[i], false);
        changeViewKey->label = Narrow(first);
      } else if (k == kNumbers) {
        changeViewKey->label = "123 ";
      } else if (k == kSymbols) {
        changeViewKey->label = "!#@";
      }
    }
  }
  TPDAUIEngineSkinSettings const* settings = Settings(engine);
  bool const landscape = settings != nullptr && settings->screenWidth > settings->screenHeight;
  bool const wide = landscape && settings->screenWidth > 320;
  if (kind == kNumbers) {
    if (capitalKey != nullptr) capitalKey->visible = false;
    keyTable->columns = landscape ? 5 : 4;
    keyTable->rows = landscape ? 2 : 3;
  } else if (kind == kSymbols) {
    if (capitalKey != nullptr) capitalKey->visible = false;
    keyTable->columns = 8;
    keyTable->rows = 4;
  } else if (kind == kLetters) {
    if (capitalKey != nullptr) capitalKey->visible = true;
    keyTable->columns = wide ? 9 : 7;
    keyTable->rows = wide ? 3 : 4;
  }
  int64_t const keys = static_cast<int64_t>(text.size()) - 2;
  while (int64_t{keyTable->columns} * keyTable->rows < keys) {
    ++keyTable->columns;
    ++keyTable->rows;
  }
}

void TPDAUIEngineElementKeyboardBox::ShowLettersView() {
  int chosen = currentView;
  for (size_t i = 0; i < views.size(); ++i) {
    if (views[i].c_str()[0] == '@') chosen = static_cast<int>(i);
  }
  ShowView(chosen);
}

void TPDAUIEngineElementKeyboardBox::ShowNumbersView() {
  int chosen = currentView;
  for (size_t i = 0; i < views.size(); ++i) {
    if (views[i].c_str()[0] == '#') chosen = static_cast<int>(i);
  }
  ShowView(chosen);
}

void TPDAUIEngineElementKeyboardBox::ShowSymbolsView() {
  int candidate = currentView;
  for (size_t i = 0; i < views.size(); ++i) {
    char const k = views[i].c_str()[0];
    if (k == '#' && candidate == currentView) candidate = static_cast<int>(i);
    if (k == '!') candidate = static_cast<int>(i);
  }
  ShowView(candidate);
}

void TPDAUIEngineElementKeyboardBox::ApplyEnabledKeys() {
  if (keyTable == nullptr) return;
  std::u16string const allowed = Wide(allowedCharacters);
  bool const all = Is(allowedCharacters, "*");
  std::vector<TPDAUIEngineElement*>& keys = keyTable->children;
  for (TPDAUIEngineElement* k : keys) {
    if (dynamic_cast<TPDAUIEngineElementButton*>(k) == nullptr) continue;
    k->enabled = Allowed(static_cast<char16_t>(reinterpret_cast<intptr_t>(k->userData)), allowed, all);
  }
  if (spaceKey != nullptr) {
    spaceKey->enabled = all || allowed.find(u' ') != std::u16string::npos || allowed.find(u'_') != std::u16string::npos;
  }
  TPDAUIEngineElementPage* p = GetPage();
  if (p == nullptr || p->focused == nullptr || p->focused->enabled) return;
  int at = -1;
  for (size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] == p->focused) at = static_cast<int>(i);
  }
  if (at < 0) return;
  auto const key = [&](int i) { return dynamic_cast<TPDAUIEngineElementButton*>(keys[static_cast<size_t>(i)]); };
  for (int i = at - 1; i >= 0; --i) {
    if (key(i) != nullptr && key(i)->enabled) return p->SetFocus(key(i));
  }
  for (int i = at + 1; i < static_cast<int>(keys.size()); ++i) {
    if (key(i) != nullptr && key(i)->enabled) return p->SetFocus(key(i));
  }
  p->FocusPrevious();
}

void TPDAUIEngineElementKeyboardBox::SetEnabledKeys(DString const& allowed) {
  allowedCharacters = allowed;
  ApplyEnabledKeys();
  Invalidate();
}

void TPDAUIEngineElementKeyboardBox::RefreshView() {
  ShowView(currentView);
  Relayout();
  Invalidate();
}

void TPDAUIEngineElementKeyboardBox::SetBounds(int l, int t, int w, int h) {
  TPDAUIEngineElementBox::SetBounds(l, t, w, h);
  if (keyTable == nullptr || changeViewKey == nullptr || keyTable->columns <= 0) return;
  int const inner = keyTable->padding.inner;
  int const columns = keyTable->columns;
  int const rows = keyTable->rows;
  int const c = static_cast<int>((int64_t{keyTable->width} - int64_t{columns} * inner) / columns);
  int64_t const rowSpace = int64_t{height} - int64_t{rows + 1} * inner - padding.top - padding.bottom;
  int const r = static_cast<int>(rowSpace / (int64_t{rows} + 1));
  if (changeViewKey->minimumWidth == c && specialRow->minimumHeight == r + 1) return;
  changeViewKey->minimumWidth = c;
  capitalKey->minimumWidth = c;
  if (columns > 5) {
    leftKey->minimumWidth = c;
    rightKey->minimumWidth = c + 1;
    backKey->minimumWidth = 2 * (c + inner) + 1;
  } else {
    leftKey->minimumWidth = c / 2;
    rightKey->minimumWidth = (c + 1) / 2;
    backKey->minimumWidth = c + 1;
  }
  specialRow->minimumHeight = r + 1;
  TPDAUIEngineElementBox::SetBounds(l, t, w, h);
}

void TPDAUIEngineElementKeyboardBox::OnCommand(TPDAUIEngineCommand* command) {
  if (command == nullptr || command->command.IsEmpty()) return;
  std::string const text = command->command.c_str();
  if (text == "changeview") {
    if (views.empty()) return;
    ShowView((currentView + 1) % static_cast<int>(views.size()));
    ApplyEnabledKeys();
    Relayout();
    Invalidate();
    return;
  }
  if (text == "capital") {
    ShowView(currentView);
    Relayout();
    Invalidate();
    ApplyEnabledKeys();
    return;
  }
  if (text == "unkey") {
    if (command->sender != nullptr) command->sender->timerInterval = kFirstRepeat;
    return;
  }
  if (text == "back" || text == "space" || text == "left" || text == "right" || text.compare(0, 3, "key") == 0) {
    TPDAUIEngineElement* key = command->sender;
    if (key != nullptr && key->pressed) {
      if (key->timerInterval == kFirstRepeat) {
        key->timerInterval = kSecondRepeat;
      } else if (key->timerInterval == kSecondRepeat) {
        key->timerInterval = kLaterRepeats;
      }
    }
  }
  TPDAUIEngineElement::OnCommand(command);
}

void TPDAUIEngineElementKeyboardBox::Save(TFicheroZKV& f) {
  // The keys are built from the layout text whenever the keyboard is created, so a record never carries
  // them: read back, they would stand beside the new ones.
  std::vector<TPDAUIEngineElement*> const all = children;
  std::vector<TPDAUIEngineElement*> own;
  for (TPDAUIEngineElement* c : all) {
    if (c != keyTable && c != specialRow) own.push_back(c);
  }
  children = own;
  TPDAUIEngineElementBox::Save(f);
  children = all;
  f << showBackKey << initialView;
}
