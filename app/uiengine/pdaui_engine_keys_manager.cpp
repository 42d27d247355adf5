/*
 * Turns key events into command texts. Loading parses a key file into the list of definitions; key
 * events keep a second list of held keys with their press time, last fire time and state, and Tick
 * matches the first list against the second. Key down and key up both run Tick themselves, so how
 * they set a key's state around that call decides which kinds of press can hold. Times come from
 * the engine's millisecond clock, and without an engine Tick does nothing.
 */
#include "app/uiengine/pdaui_engine_keys_manager.h"

#include <string>
#include <vector>

#include "app/elements/pdaui_engine_command.h"
#include "app/elements/pdaui_engine_element_page.h"
#include "app/uiengine/pdaui_engine.h"
#include "app/uiengine/pdaui_engine_xml.h"
#include "engine/base/fichero_zkv.h"
#include "engine/base/string_nom_fitx.h"

// Same order as the When enum: LoadText stores the index of the matching word as the kind, so
// "longpressed" at index 3 becomes kLongPressed. Change both together.
char const* const TPDAUIEngineKeysManager::kWhenWords[6] = {"press",   "pressed", "shortpressed",
                                                            "longpressed", "unpress", "twokeyspress"};

TPDAUIEngineKeysManager::TPDAUIEngineKeysManager(TPDAUIEngine* e)
    : engine(e), definitions(10, 10), pressed(10, 10) {}

TPDAUIEngineKeysManager::~TPDAUIEngineKeysManager() {
  engine = nullptr;
  definitions.Clear(true);
  pressed.Clear(true);
}

bool TPDAUIEngineKeysManager::Load(char const* path, TPDAUIEngine* e) {
  engine = e;
  if (path == nullptr) return false;
  TFicheroZKV f;
  if (!f.Abre(TStringNomFitx(path), FZKV_READ | FZKV_TEXT)) return false;
  DString text;
  if (!f.Lee_Todo_Str(text)) return false;
  return LoadText(text);
}

bool TPDAUIEngineKeysManager::LoadText(DString const& text) {
  std::string buffer = text.c_str();
  TPDAUIEngineXml root;
  // A text that is not read keeps the bindings there are: the keys stay alive.
  if (buffer.empty() || !root.Parse(&buffer[0])) return false;
  VectorP<TPDAUIEngineXml> below(10, 10, false);
  root.FindDescendants("keyDefinition", below);
  std::vector<TPDAUIEngineXml const*> found;
  // The root is tested apart from its descendants, so a text that is one single keyDefinition
  // still gives a binding; it goes first to keep document order.
  if (std::string(root.name.c_str()) == "keyDefinition") found.push_back(&root);
  for (int i = 0; i < below.Count(); ++i) found.push_back(&below[i]);
  // Reached after a successful parse. A text that parses but has no keyDefinition therefore leaves
  // no bindings at all.
  definitions.Clear(true);
  for (TPDAUIEngineXml const* n : found) {
    TPDAUIEngineXml const& node = *n;
    TKeyDefinition& d = definitions.Insert_New();
    d.key = node.GetAttributeInt("key", 0, 1.0f, -1);
    d.key2 = node.GetAttributeInt("key2", 0, 1.0f, -1);
    DString when;
    node.GetAttribute(when, "when", "unpress", -1);
    d.when = kUnpress;
    for (int w = 0; w < 6; ++w) {
      // The match is exact, case included: "Press" finds no word and stays kUnpress.
      if (std::string(when.c_str()) == kWhenWords[w]) d.when = w;
    }
    node.GetAttribute(d.onlyInPage, "onlyInPage", "", -1);
    if (d.onlyInPage.IsEmpty()) d.onlyInPage = "*";
    node.GetAttribute(d.command, "command", "", -1);
    node.GetAttribute(d.commandAux, "commandAux", "", -1);
  }
  return true;
}

TPDAUIEngineKeysManager::TKeyPressed* TPDAUIEngineKeysManager::FindPressed(int key) {
  for (int i = 0; i < pressed.Count(); ++i) {
    if (pressed[i].key == key) return &pressed[i];
  }
  return nullptr;
}

void TPDAUIEngineKeysManager::OnKeyDown(int key) {
  // A repeated key down must not restart the press time, from which long presses are measured.
  if (FindPressed(key) != nullptr) return;
  TKeyPressed& p = pressed.Insert_New();
  p.key = key;
  p.pressTime = engine != nullptr ? engine->GetElapsedMs() : 0;
  Tick();
  // The new key has state 0 during the one Tick above, which is what lets a kPress binding hold
  // once per key down. From here on it counts as held.
  for (int i = 0; i < pressed.Count(); ++i) pressed[i].state = 1;
}

void TPDAUIEngineKeysManager::OnKeyUp(int key) {
  for (int i = 0; i < pressed.Count(); ++i) {
    if (pressed[i].key == key) pressed[i].state = 4;
  }
  // The released key stays listed with state 4 through this Tick, because short-press and unpress
  // bindings look it up there. Removing it first would silence them.
  Tick();
  for (int i = pressed.Count() - 1; i >= 0; --i) {
    if (pressed[i].key == key) pressed.Delete_At(i);
  }
}

int TPDAUIEngineKeysManager::Tick() {
  if (engine == nullptr) return 0;
  uint32_t const now = engine->GetElapsedMs();
  TPDAUIEngineElementPage* top = engine->pages.empty() ? nullptr : engine->pages.back();
  for (int i = 0; i < definitions.Count(); ++i) {
    TKeyDefinition const& d = definitions[i];
    TKeyPressed* p = FindPressed(d.key);
    if (p == nullptr) continue;
    bool holds = false;
    switch (d.when) {
      case kPress:
        holds = p->state == 0;
        break;
      case kPressed:
        holds = true;
        break;
      case kShortPressed:
        // The limit itself is still short: pressed at 1000, a release at 1650 is a short press,
        // while from 1651 the long press holds. A key for which some binding has already fired
        // gives neither until it is pressed anew.
        holds = p->state == 4 && now - p->pressTime <= kLongPressMs && p->fireTime == 0;
        break;
      case kLongPressed:
        holds = now - p->pressTime > kLongPressMs && p->fireTime == 0;
        break;
      case kTwoKeysPress: {
        TKeyPressed const* q = FindPressed(d.key2);
        // Both keys must be down with nothing fired for either. Firing marks the first key, so the
        // pair does not repeat while held.
        holds = q != nullptr && p->fireTime == 0 && q->fireTime == 0;
        break;
      }
      default:
        holds = p->state == 4;
        break;
    }
    if (!holds) continue;
    // A binding tied to a page needs that page on top; with no page open, "*" bindings are the
    // ones left. A mismatch moves on to the next definition.
    if (std::string(d.onlyInPage.c_str()) != "*" &&
        (top == nullptr || std::string(top->id.c_str()) != d.onlyInPage.c_str()))
      continue;
    // Milliseconds since the key's last firing, 0 for the first: a kPressed binding that fires at
    // 2000 and again at 2050 passes 50. It has to be taken before fireTime is overwritten.
    uint32_t const interval = p->fireTime == 0 ? 0 : now - p->fireTime;
    p->fireTime = now;
    // The definition's texts are copied: the page or the hook may load other bindings.
    DString const command = d.command;
    DString const aux = d.commandAux;
    if (top != nullptr) {
      TPDAUIEngineCommand c(nullptr, command.c_str());
      c.elapsedMs = static_cast<int>(interval);
      // Like every input the page handles, the command cannot close the page under its handler.
      bool const before = top->inInput;
      top->inInput = true;
      top->OnCommand(&c);
      top->inInput = before;
      if (c.handled != 0) return 0;
    }
    if (engine->TextCommandHook == nullptr) return 0;
    return engine->TextCommandHook(engine->userData, command.c_str(), aux.c_str(), interval);
  }
  return 0;
}
