// The engine's services to the elements: timers, sounds, translation and the element factory.
#include <algorithm>
#include <string>

#include "app/elements/pdaui_engine_element.h"
#include "app/elements/pdaui_engine_element_page.h"
#include "app/uiengine/pdaui_engine.h"
#include "platform/tick_count.h"

void TPDAUIEngine::Terminate() { quit = true; }

// Milliseconds since startTime, or 0 if the clock reads earlier than that. The cast keeps the low
// 32 bits, so the value starts again at 0 after 4294967296 ms, about 49.7 days; callers must
// compare differences.
uint32_t TPDAUIEngine::GetElapsedMs() {
  uint64_t const now = plat::TickCount64();
  return now < startTime ? 0u : static_cast<uint32_t>(now - startTime);
}

// The page holds ids, not pointers, and an element without a page gets no timer. Adding a timer
// that is already listed changes nothing: its start and last tick stay as they were.
void TPDAUIEngine::AddElementTimer(TPDAUIEngineElement* element) {
  TPDAUIEngineElementPage* page = element->GetPage();
  if (page == nullptr) return;
  if (std::find(page->timers.begin(), page->timers.end(), element->numericId) != page->timers.end()) return;
  element->timerRunning = true;
  element->timerStart = element->lastTick = GetElapsedMs();
  page->timers.push_back(element->numericId);
}

// The three fields are reset even when the element has no page. Clearing timerRunning also matters
// during OnTimerTick, whose copied id list may still hold this id.
void TPDAUIEngine::RemoveElementTimer(TPDAUIEngineElement* element) {
  TPDAUIEngineElementPage* page = element->GetPage();
  if (page != nullptr) {
    auto const i = std::find(page->timers.begin(), page->timers.end(), element->numericId);
    if (i != page->timers.end()) page->timers.erase(i);
  }
  element->timerRunning = false;
  element->timerStart = 0;
  element->lastTick = 0;
}

// Pages are visited from the back of the stack to the front, after closed ones have been removed.
void TPDAUIEngine::OnTimerTick() {
  RemoveClosedPages();
  uint32_t const now = GetElapsedMs();
  lastTickTime = now;
  // A timer's OnTimer may stop timers, its own among them, or show and close pages: the walk goes over
  // copies, and visits only what is still on the stack and still running.
  std::vector<TPDAUIEngineElementPage*> const stack = pages;
  ++timerWalkDepth;
  for (auto p = stack.rbegin(); p != stack.rend(); ++p) {
    if (std::find(pages.begin(), pages.end(), *p) == pages.end()) continue;
    std::vector<int> const ids = (*p)->timers;
    for (int id : ids) {
      if (std::find(pages.begin(), pages.end(), *p) == pages.end()) break;
      TPDAUIEngineElement* e = (*p)->FindById(id);
      if (e == nullptr || !e->timerRunning) continue;
      // The difference keeps its meaning when the clock wraps; the sum would not.
      if (now - e->lastTick > e->timerInterval || e->timerInterval == 0) {
        uint32_t const last = e->lastTick;
        // Written before the call, so that a timer which stops or restarts itself in OnTimer keeps
        // the values set there. A late tick gives one call covering the whole gap, not one for
        // each missed interval.
        e->lastTick = now;
        e->OnTimer(last, now);
      }
    }
  }
  --timerWalkDepth;
  // When LongPresses returns true, the keys manager gets no tick this time round.
  if (LongPresses()) return;
  keysManager.Tick();
}

// With no hook installed nothing is muted.
bool TPDAUIEngine::GetSoundMute(int a, int b) {
  return GetSoundMuteHook != nullptr && GetSoundMuteHook(userData, a, b);
}

void TPDAUIEngine::PlaySound(char const* name, int /*unused*/, int flags) {
  if (name == nullptr || *name == '\0') return;
  std::string const n = name;
  // soundEnabled silences only names that begin with "sound"; the mute hook below applies to the
  // rest as well.
  if (n.compare(0, 5, "sound") == 0 && !soundEnabled) return;
  if (GetSoundMute(0, 0) || PlaySoundHook == nullptr) return;
  std::string path = soundsFolder.c_str();
  if (!path.empty() && path.back() != '\\') path += '\\';
  std::string file = n;
  // An extension is cut only if the dot comes after the last backslash: "click.mp3" becomes
  // "click.wav", while "v1.2\click" keeps its folder and becomes "v1.2\click.wav".
  size_t const dot = file.find_last_of(".\\");
  if (dot != std::string::npos && file[dot] == '.') file.erase(dot);
  path += file + ".wav";
  PlaySoundHook(userData, path.c_str(), flags);
}

// The hook works on a copy, which is returned unchanged when there is no hook.
DString TPDAUIEngine::TranslateText(DString const& text) {
  DString copy = text;
  if (TranslateTextHook != nullptr) TranslateTextHook(userData, copy, 1);
  return copy;
}

// The table is built on the first call, so classes can register from static initialisers whatever
// order those run in.
std::vector<TPDAUIEngine::TElementClass>& TPDAUIEngine::ElementClasses() {
  static std::vector<TElementClass> table = {
      {"box", nullptr},         {"label", nullptr},         {"button", nullptr},
      {"checkbox", nullptr},    {"radiobutton", nullptr},   {"separator", nullptr},
      {"progressbar", nullptr}, {"trackbar", nullptr},      {"canvas", nullptr},
      {"toolbar", nullptr},     {"menu", nullptr},          {"menuitem", nullptr},
      {"imagebox", nullptr},    {"imagelist", nullptr},     {"listbox", nullptr},
      {"vscrollbar", nullptr},  {"textbox", nullptr},       {"combobox", nullptr},
      {"imageanimatedbox", nullptr}, {"autohidebox", nullptr}, {"keyboardbox", nullptr},
      {"sliderbox", nullptr},   {"sliderlabel", nullptr},   {"autofitlabel", nullptr},
      {"iframe", nullptr},      {"tabbox", nullptr},        {"tabboxbuttons", nullptr},
      {"tabboxbutton", nullptr}, {"tabboxpages", nullptr},  {"tabboxpage", nullptr},
  };
  return table;
}

// Fills the first empty row of the tag, or else appends one. Since CreateElement stops at the
// first row that has a maker, a second registration of a tag does not replace the first.
void TPDAUIEngine::RegisterElementClass(char const* tag, TPDAUIEngineElement* (*make)()) {
  std::vector<TElementClass>& table = ElementClasses();
  for (TElementClass& c : table) {
    if (std::string(c.tag) == tag && c.make == nullptr) {
      c.make = make;
      return;
    }
  }
  table.push_back({tag, make});
}

TPDAUIEngineElement* TPDAUIEngine::CreateElement(char const* tag) {
  if (tag == nullptr) return nullptr;
  TPDAUIEngineElement* e = nullptr;
  bool known = false;
  for (TElementClass const& c : ElementClasses()) {
    // A row whose class is not part of the program yet makes nothing; a later row of the tag may.
    if (c.make == nullptr || std::string(c.tag) != tag) continue;
    e = c.make();
    known = true;
    break;
  }
  // The hook is asked only when no registered maker was found; a maker that returned null does not
  // lead here.
  if (!known && CreateUserControlHook != nullptr && std::string(tag).compare(0, 11, "usercontrol") == 0)
    e = CreateUserControlHook(userData, tag);
  if (e == nullptr) return nullptr;
  // One counter serves all tags, so a box followed by a label get ids such as "box1" and "label2".
  // Failed creations use up no number.
  ++elementCounter;
  e->id = (std::string(tag) + std::to_string(elementCounter)).c_str();
  return e;
}
