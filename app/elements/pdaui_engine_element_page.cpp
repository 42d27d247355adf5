/*
 * Loads a page from a compiled record or a skin description, builds and places its element tree,
 * and manages the focus and popups shared by that tree. Load ends in Create, which also records
 * the skin state that NeedsReload compares later; Reload detaches the tree and builds it anew
 * within the old bounds. Focus and popup calls made on a page hosted inside another act on the
 * outermost one, which holds the popup list and the focused element. Popups remember the focus by
 * element id, so an element that has gone is not touched.
 */
#include "app/elements/pdaui_engine_element_page.h"

#include <algorithm>
#include <cstring>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/elements/pdaui_engine_element_menu.h"
#include "app/elements/pdaui_engine_element_vscroll_bar.h"
#include "app/uiengine/pdaui_engine.h"
#include "app/uiengine/pdaui_engine_xml.h"
#include "app/uiengine/pdaui_engine_style_sheet.h"
#include "engine/base/fichero_zkv.h"
#include "engine/base/fichero_zkv_datos.h"
#include "engine/base/vectores.h"
#include "platform/wintypes.h"

namespace {

// A page hosted in an element of another page works on the outer page.
TPDAUIEngineElementPage* Outermost(TPDAUIEngineElementPage* p) {
  while (p->parent != nullptr && p->parent->page != nullptr) p = p->parent->page;
  return p;
}

}  // namespace

TPDAUIEngineElementPage::TPDAUIEngineElementPage(TPDAUIEngine* e)
    : builtTheme(0),
      builtLandscape(false),
      builtLanguage(0),
      builtScale(1.0f),
      resources(e),
      pressedElement(nullptr),
      keyDownElement(nullptr),
      focused(nullptr),
      shown(false),
      result(0),
      closed(false),
      reloadRequested(false),
      coversScreen(true),
      modal(false),
      arrowKeysChangeFocus(false),
      inInput(false),
      lastDrawTime(0) {
  tag = "page";
  engine = e;
  // The page is its own page, so code that follows the page pointer from any element of the tree,
  // the root included, arrives here.
  page = this;
  backgrounds[kNormal].kind = TPDAUIEngineBackground::kColour;
  backgrounds[kNormal].colour = TColoresIG::F_Gray();
}

TPDAUIEngineElementPage::~TPDAUIEngineElementPage() {
  // Done in the body, while the page's resources and lists still exist: members are destroyed
  // after it, and elements hold pictures borrowed from those resources.
  DeleteAllChildren();
  StopTimer();
}

bool TPDAUIEngineElementPage::Create(TPDAUIEngine* e, TPDAUIEngineElementPage* /*p*/, TPDAUIEngineElement* up,
                                     TPDAUIEngineXml const* node, TFicheroZKV* stream) {
  // Create also serves for rebuilding, so the outcome, the pointers into the old tree, the layout
  // and the insets are reset before anything is read.
  result = 0;
  closed = false;
  pressedElement = keyDownElement = focused = nullptr;
  layout = kVertical;
  padding = TPDAUIEnginePadding();
  margin = TPDAUIEngineMargin();
  resources.engine = e;
  if (e != nullptr) {
    // The state the tree is built for; NeedsReload compares it with the current settings.
    builtSkinName = e->skinSettings.skinName;
    builtTheme = e->skinSettings.themeMode;
    builtLandscape = e->skinSettings.landscape;
    builtLanguage = e->skinSettings.language;
    builtScale = e->skinSettings.scale;
  }
  bool ok = true;
  if (stream != nullptr) {
    // The marker and the tag are read to move past them; neither is checked.
    char marker = 0;
    DString pageTag;
    *stream >> marker >> pageTag;
    ok = TPDAUIEngineElementBox::Create(e, this, up, nullptr, stream);
    char last = 0;
    // A record cut short reads as a wrong closing byte: eof turns true on the first read past the end.
    if (!stream->eof()) *stream >> arrowKeysChangeFocus;
    if (!stream->eof()) *stream >> last;
    // The closing byte shows that the reads stayed in step with the record. On a mismatch the user
    // is told and the result is false, but the page still gets its bounds.
    if (stream->eof() || last != '_') {
      if (e != nullptr) e->ShowErrorMessage("Error opening page, last byte must be '_'.", "Open page");
      ok = false;
    }
  } else {
    ok = TPDAUIEngineElementBox::Create(e, this, up, node, nullptr);
    if (node != nullptr) arrowKeysChangeFocus = node->GetAttributeBool("arrowKeysChangeFocus", arrowKeysChangeFocus, 0);
  }
  page = this;
  int screenW = 0;
  int screenH = 0;
  if (e != nullptr) {
    screenW = e->skinSettings.screenWidth;
    screenH = e->skinSettings.screenHeight;
  }
  // A page narrower or lower than the screen is centred and no longer covers it; margins inset it.
  int64_t l = 0, t = 0, w = screenW, h = screenH;
  // A maximum of 2048 or more counts as no limit. On a screen 1280 wide, a maximum of 800 gives
  // left 240 and width 800; a left margin of 10 then makes that 250 and 790.
  if (maximumWidth < 2048) {
    w = maximumWidth;
    l = screenW / 2 - maximumWidth / 2;
    coversScreen = false;
  }
  if (margin.left != 0) {
    l += margin.left;
    w -= margin.left;
    coversScreen = false;
  }
  // The right margin shortens the page and leaves its left edge where it is.
  if (margin.right != 0) {
    w -= margin.right;
    coversScreen = false;
  }
  if (maximumHeight < 2048) {
    h = maximumHeight;
    t = screenH / 2 - maximumHeight / 2;
    coversScreen = false;
  }
  if (margin.top != 0) {
    t += margin.top;
    h -= margin.top;
    coversScreen = false;
  }
  if (margin.bottom != 0) {
    h -= margin.bottom;
    coversScreen = false;
  }
  // The sums are made in 64 bits and brought into int range here, so extreme margins from a
  // description cannot overflow.
  auto clamp = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  SetBounds(clamp(l), clamp(t), clamp(w), clamp(h));
  return ok;
}

void TPDAUIEngineElementPage::Draw(IDC& dc, int x, int y) {
  // A closed page may stay in the tree for a while; it is no longer painted.
  if (visible && !closed) TPDAUIEngineElementBox::Draw(dc, x, y);
}

void TPDAUIEngineElementPage::OnMouseUp(int x, int y, int button, bool& handled) {
  // A release that ends a drag is not a click, so it does not raise the page's command and goes to
  // the box instead.
  bool const dragged = engine != nullptr && engine->moved;
  if (button == 0 && !dragged && enabled && !onCommand.IsEmpty()) {
    RaiseCommand(onCommand.c_str(), x, y, false);
    handled = true;
    return;
  }
  TPDAUIEngineElementBox::OnMouseUp(x, y, button, handled);
}

void TPDAUIEngineElementPage::OnKeyUp(int key, bool& handled, int a) {
  if (key != VK_ESCAPE) {
    TPDAUIEngineElementBox::OnKeyUp(key, handled, a);
    return;
  }
  // Escape becomes a "cancel" command for the page's own handler. The key counts as handled if
  // that handler marks the command so, which replaces any earlier value of the flag.
  TPDAUIEngineCommand cancel(this, "cancel");
  OnCommand(&cancel);
  handled = cancel.handled != 0;
}

// Sends the command to the page's own OnCommand and returns the result left there. The command
// lives on the stack for the length of the call, so a handler must not keep its address. The sound
// flag has no effect.
uint8_t TPDAUIEngineElementPage::RaiseCommand(char const* text, int x, int y, bool /*playSound*/) {
  TPDAUIEngineCommand command(this, text, x, y);
  OnCommand(&command);
  return command.result;
}

// Popups of the tree leave the list as their elements detach; others stay with the page.
void TPDAUIEngineElementPage::Detach() {
  // The elements go first, while the picture cache they borrow from is still filled. The pointers
  // into the tree are dropped before the cache is emptied.
  TPDAUIEngineElementBox::Detach();
  pressedElement = keyDownElement = focused = nullptr;
  resources.Clear();
  // The page's own pictures belonged to the cache just emptied.
  for (TPDAUIEngineBackground& b : backgrounds) b.image = nullptr;
}

void TPDAUIEngineElementPage::Save(TFicheroZKV& f) {
  TPDAUIEngineElementBox::Save(f);
  // Create expects exactly this tail: the flag, then the underscore that proves the record
  // complete.
  f << arrowKeysChangeFocus << '_';
}

int TPDAUIEngineElementPage::GetMemorySize() {
  // The box has already counted its own size, so that is swapped for the size of the whole page
  // object, which contains it. The sum is capped at the largest int.
  int64_t n = int64_t{TPDAUIEngineElementBox::GetMemorySize()} - static_cast<int64_t>(sizeof(TPDAUIEngineElementBox)) +
              static_cast<int64_t>(sizeof(TPDAUIEngineElementPage)) + resources.GetMemorySize();
  return static_cast<int>(std::min<int64_t>(n, INT32_MAX));
}

// A hook for derived pages. SetFocus calls it once an element has the focus, but not when the
// focus ends up on nothing.
void TPDAUIEngineElementPage::OnFocusChanged(TPDAUIEngineElement* /*element*/) {}

bool TPDAUIEngineElementPage::RequiresOpenGL() { return false; }

bool TPDAUIEngineElementPage::WantsContinuousRedraw() { return false; }

namespace {

// Asks with a default that a real value is not expected to hold, which tells an attribute that is
// present but empty from one that is absent.
bool HasAttribute(TPDAUIEngineXml const& node, char const* name) {
  DString value;
  node.GetAttribute(value, name, "\x01", -1);
  return !(value == "\x01");
}

// The node keeps its own attributes, takes the root's others and copies of the root's children.
void MergeUserControl(TPDAUIEngineXml& node, TPDAUIEngineXml& root) {
  Vector<DString> names(10, 10);
  root.GetAttributeNames(names);
  DString value;
  for (int32_t i = 0; i < names.Count(); ++i) {
    char const* name = names.Item(i).c_str();
    // The place of use wins over the control's defaults: a node with width 100 and a root with
    // width 80 and height 20 give width 100 and height 20.
    if (HasAttribute(node, name)) continue;
    node.SetAttribute(name, root.GetAttribute(value, name, "", -1).c_str());
  }
  // Emptied before CopyFrom, so that the copy brings in the children without putting the root's
  // attributes over those the node kept. The root is used up by this.
  root.attributes.Clear(true);
  node.CopyFrom(root);
  node.SetAttribute("usercontrolexpanded", "true");
}

}  // namespace

// Fills root from a skin text file. Any failure, including a null lookup page, returns false; with
// an engine it also shows the reason and terminates the engine, so callers just return.
bool TPDAUIEngineElementPage::ReadSkinDescription(TPDAUIEngine* e, TPDAUIEngineElementPage* lookup,
                                                  std::string const& file, char const* what, char const* caption,
                                                  TPDAUIEngineXml& root) {
  DString lookupError;
  DString text;
  if (lookup != nullptr) text = lookup->resources.ReadSkinTextFile(file.c_str(), lookupError);
  std::string why = lookupError.c_str();
  bool ok = !text.IsEmpty();
  if (ok) {
    // Parse takes a writable buffer, so it gets a copy with the closing zero included.
    std::vector<char> buffer(text.c_str(), text.c_str() + std::strlen(text.c_str()) + 1);
    // A text that does not parse would build from a broken tree, shown as if whole.
    ok = root.Parse(buffer.data());
    if (!ok) why = std::string("the text is not a ") + what + " description";
  }
  if (!ok && e != nullptr) {
    std::string const message = "Error loading " + file + ": " + why;
    e->ShowErrorMessage(message.c_str(), caption);
    e->Terminate();
  }
  return ok;
}

// Prefers the compiled page and falls back to the XML description when there is none. Both ways
// end with the texts translated and the font adjusted, except that an unreadable description
// returns early and leaves the page unbuilt.
void TPDAUIEngineElementPage::Load(TPDAUIEngine* e, TPDAUIEngineElementPage* lookup, int /*unused*/,
                                   char const* pageName) {
  if (lookup == nullptr) lookup = this;
  resources.engine = e;
  DString error;
  std::unique_ptr<TFicheroZKV> compiled(resources.OpenCompiledPage(pageName, error));
  if (compiled != nullptr) {
    uint32_t const size = compiled->FileSize();
    std::vector<char> bytes(size);
    // The record is read in one piece so that the file can be closed before the tree is built. A
    // failed read hands Create an empty stream, which it reports as a page that could not be
    // opened.
    bool const read = size == 0 || compiled->LeeTokenBin(bytes.data(), static_cast<int>(size), nullptr, 0);
    compiled->Cierra();
    compiled.reset();
    TFicheroZKVdatos memory(FZKV_READ | FZKV_BINARY, bytes.data(), read ? static_cast<int>(size) : 0);
    // Named with the class to avoid the virtual call: a derived page that calls Load from its own
    // Create would otherwise enter itself again without end.
    TPDAUIEngineElementPage::Create(e, this, nullptr, nullptr, &memory);
  } else {
    std::string const file = std::string(pageName != nullptr ? pageName : "") + ".xml";
    TPDAUIEngineXml root;
    if (!ReadSkinDescription(e, lookup, file, "page", "Open page", root)) return;
    VectorP<TPDAUIEngineXml> controls(10, 10, false);
    root.FindDescendants("usercontrol", controls);
    // The list is made before any merging, so "usercontrol" nodes brought in by a control are not
    // expanded by this loop.
    for (int32_t i = 0; i < controls.Count(); ++i) {
      TPDAUIEngineXml& node = controls.Item(i);
      DString type;
      node.GetAttribute(type, "type", "", -1);
      std::string const controlFile = std::string(type.c_str()) + ".xml";
      DString controlError;
      DString controlText = lookup->resources.ReadSkinTextFile(controlFile.c_str(), controlError);
      // A control that is missing, empty or unparsable is left as it stands, and the rest of the
      // page still loads.
      if (controlText.IsEmpty()) continue;
      std::vector<char> buffer(controlText.c_str(), controlText.c_str() + std::strlen(controlText.c_str()) + 1);
      TPDAUIEngineXml control;
      if (!control.Parse(buffer.data())) continue;
      MergeUserControl(node, control);
    }
    // Applied after the controls are merged in, so that the rules also reach the elements they
    // brought.
    if (e != nullptr) TPDAUIEngineStyleSheet::Apply(e->skinSettings.styleRules, root);
    TPDAUIEngineElementPage::Create(e, this, lookup->parent, &root, nullptr);
  }
  TranslateTexts();
  AdjustFont();
}

bool TPDAUIEngineElementPage::NeedsReload() {
  if (closed || engine == nullptr) return false;
  TPDAUIEngineSkinSettings const& s = engine->skinSettings;
  // The scale has a tolerance: a page built at 1.0 is kept at 1.5, where the difference is not
  // above 0.5, and rebuilt at 1.75. A closed page is never rebuilt for a skin change.
  return std::string(s.skinName.c_str()) != builtSkinName.c_str() || s.themeMode != builtTheme ||
         s.landscape != builtLandscape || s.language != builtLanguage ||
         std::fabs(s.scale - builtScale) > 0.5f;
}

void TPDAUIEngineElementPage::Reload() {
  // Taken before Detach, along with the bounds, because Detach may clear them and Create works out
  // bounds from the screen again.
  TPDAUIEngine* e = engine != nullptr ? engine : resources.engine;
  int const l = left, t = top, w = width, h = height;
  Detach();
  // A virtual call, unlike those in Load, so a derived page rebuilds itself in its own way.
  Create(e, this, parent, nullptr, nullptr);
  TranslateTexts();
  // Lets the page's handler fill the new elements as after a first load. The command has no
  // sender.
  TPDAUIEngineCommand load(nullptr, "load");
  OnCommand(&load);
  SetBounds(l, t, w, h);
  reloadRequested = false;
  Invalidate();
}

// Just leaves a mark and asks for a redraw. Nothing is rebuilt here, so an element whose handler
// asks for the reload still exists when the call returns.
void TPDAUIEngineElementPage::RequestReload() {
  reloadRequested = true;
  Invalidate();
}

// Focus lands only on an element of the page's tree at this moment: the element is looked up by its id.
void TPDAUIEngineElementPage::SetFocus(TPDAUIEngineElement* element) {
  // A closed page on the way out to the outermost one takes no focus change.
  TPDAUIEngineElementPage* p = this;
  // The walk ends at a page without an outer one, or whose parent names that same page, which
  // would otherwise loop for ever.
  while (true) {
    if (p->closed) return;
    if (p->parent == nullptr || p->parent->page == nullptr || p->parent->page == p) break;
    p = p->parent->page;
  }
  // The id is taken before OnLostFocus runs, since that handler may destroy the element. For null,
  // -1 serves as an id to match nothing, which leaves the page without focus.
  int const id = element != nullptr ? element->numericId : -1;
  if (p->focused != nullptr) {
    TPDAUIEngineElement* old = p->focused;
    // Cleared before the call, so that a non-null value afterwards can only come from the handler.
    // An old element that no longer has the page's engine is not told.
    p->focused = nullptr;
    if (old->engine == p->engine) old->OnLostFocus();
    // A handler moved the focus meanwhile: its choice stands.
    if (p->focused != nullptr) {
      p->OnFocusChanged(p->focused);
      return;
    }
  }
  p->focused = p->FindById(id);
  if (p->focused != nullptr) {
    p->focused->OnGotFocus();
    p->focused->ScrollIntoView();
    p->OnFocusChanged(p->focused);
  }
}

void TPDAUIEngineElementPage::ShowPopup(TPDAUIEngineElement* element) {
  if (element == nullptr) return;
  TPDAUIEngineElementPage* p = Outermost(this);
  p->popups.push_back(element);
  // Noted before the focus moves below; 0 stands for no earlier focus. The list is ordered by
  // opening, newest last.
  element->focusBeforePopup = p->focused != nullptr ? p->focused->numericId : 0;
  if (element->isFocusable) {
    p->SetFocus(element);
  } else {
    // A popup that cannot take the focus itself passes it to its first visible, enabled and
    // focusable element. If it has none, the focus stays where it was.
    VectorP<TPDAUIEngineElement> list(10, 10, false);
    element->CollectElements(list, true);
    for (int i = 0; i < list.Count(); ++i) {
      TPDAUIEngineElement* e = &list[i];
      if (e->isFocusable && e->visible && e->enabled) {
        p->SetFocus(e);
        break;
      }
    }
  }
  if (p->engine != nullptr) p->engine->Invalidate(0);
}

// Takes the element off the list before anything else happens, so a handler that closes popups
// does not meet it again, and a second close of the same popup sends no second hide command.
void TPDAUIEngineElementPage::ClosePopup(TPDAUIEngineElement* element) {
  TPDAUIEngineElementPage* p = Outermost(this);
  auto const i = std::find(p->popups.begin(), p->popups.end(), element);
  if (i == p->popups.end()) return;
  p->popups.erase(i);
  bool restored = false;
  // Looked up by id because the earlier element may have been removed while the popup was open.
  if (element->focusBeforePopup != 0) {
    if (TPDAUIEngineElement* before = p->FindById(element->focusBeforePopup); before != nullptr) {
      p->SetFocus(before);
      restored = true;
    }
  }
  if (p->engine != nullptr) p->engine->Invalidate(0);
  // The hide command goes to the outermost page, after the focus has been given back.
  if (auto* menu = dynamic_cast<TPDAUIEngineElementMenu*>(element); menu != nullptr && !menu->onHideCommand.IsEmpty()) {
    TPDAUIEngineCommand hidden(menu, menu->onHideCommand.c_str());
    p->OnCommand(&hidden);
  }
  if (!restored) p->focused = nullptr;
}

// Closes the newest first, which walks the focus back step by step. If A was opened from element 5
// and B from element 9 inside A, closing B focuses 9 and closing A focuses 5. The list is read
// afresh each round, as hide commands may change it.
void TPDAUIEngineElementPage::CloseAllPopups() {
  TPDAUIEngineElementPage* p = Outermost(this);
  while (!p->popups.empty()) p->ClosePopup(p->popups.back());
}

// Marks the page and asks for a redraw; it destroys nothing. Draw, SetFocus and NeedsReload check
// the flag.
void TPDAUIEngineElementPage::Close(uint8_t r) {
  closed = true;
  result = r;
  Invalidate();
}

namespace {

// What focusing the element gives: the element when it can take the focus, the scroll bar of a
// scrolling box whose bar can, else none.
TPDAUIEngineElement* FocusTarget(TPDAUIEngineElement* e, TPDAUIEngineElement const* focused) {
  if (auto* box = dynamic_cast<TPDAUIEngineElementBox*>(e);
      box != nullptr && box->layout == TPDAUIEngineElementBox::kVerticalScroll && box->scrollBar != nullptr) {
    TPDAUIEngineElement* bar = box->scrollBar;
    // The bar comes before the box it belongs to. When the bar already has the focus, the box
    // itself is considered, so the scan can move on.
    if (bar->visible && bar->isFocusable && bar != focused) return bar;
  }
  return e->isFocusable && e->IsShown() ? e : nullptr;
}

// Stricter than FocusTarget in that the element must be enabled; it accepts null.
bool Takes(TPDAUIEngineElement const* e) { return e != nullptr && e->visible && e->isFocusable && e->enabled; }

// The box with the table layout the element sits in, or none.
TPDAUIEngineElementBox* Table(TPDAUIEngineElement const* e) {
  // Looks at the direct parent alone, so an element nested deeper inside a table cell is not
  // treated as a cell.
  auto* box = e != nullptr ? dynamic_cast<TPDAUIEngineElementBox*>(e->parent) : nullptr;
  return box != nullptr && box->layout == TPDAUIEngineElementBox::kTable ? box : nullptr;
}

}  // namespace

// The scan starts beside the focused element of the page's element list and goes round it once.
void TPDAUIEngineElementPage::FocusBy(int direction) {
  TPDAUIEngineElementPage* p = Outermost(this);
  VectorP<TPDAUIEngineElement> list(10, 10, false);
  p->CollectElements(list, true);
  int const n = list.Count();
  if (n == 0) return;
  int at = -1;
  for (int i = 0; i < n && p->focused != nullptr; ++i) {
    if (&list[i] == p->focused) at = i;
  }
  // A focused scroll bar is not in the list: the scan goes on from its box, into the box's content.
  for (int i = 0; i < n && at < 0 && p->focused != nullptr; ++i) {
    auto* box = dynamic_cast<TPDAUIEngineElementBox*>(&list[i]);
    if (box != nullptr && box->scrollBar == p->focused) at = i;
  }
  // With nothing focused, the scan covers the whole list from its first or last element. Otherwise
  // it covers the n - 1 others: with five elements and the fourth focused, going forward visits
  // indexes 4, 0, 1 and 2.
  int first = direction > 0 ? 0 : n - 1;
  int count = n;
  if (at >= 0) {
    // Adding n keeps the remainder from going negative: stepping back from 0 among 5 gives 4.
    first = (at + direction + n) % n;
    count = n - 1;
  }
  for (int k = 0, i = first; k < count; ++k, i = (i + direction + n) % n) {
    TPDAUIEngineElement* t = FocusTarget(&list[i], p->focused);
    if (t == nullptr) continue;
    p->SetFocus(t);
    return;
  }
}

void TPDAUIEngineElementPage::FocusNext() { FocusBy(1); }

void TPDAUIEngineElementPage::FocusPrevious() {
  TPDAUIEngineElementPage* p = Outermost(this);
  // From the first cell of a table the scan starts before the table.
  if (TPDAUIEngineElementBox* table = Table(p->focused); table != nullptr && table->IndexOfChild(p->focused) == 0)
    p->focused = table;
  FocusBy(-1);
}

void TPDAUIEngineElementPage::FocusUp() {
  TPDAUIEngineElementPage* p = Outermost(this);
  TPDAUIEngineElementBox* table = Table(p->focused);
  if (table == nullptr) {
    FocusPrevious();
    return;
  }
  // At least 1, because it is divided by below.
  int const columns = std::max(1, table->columns);
  int const i = table->IndexOfChild(p->focused);
  int const row = i / columns;
  // From the first row the search leaves the table at its start; the plain backward order would go
  // to the cell on the left.
  if (row == 0) {
    p->focused = table;
    FocusPrevious();
    return;
  }
  // Same column, one row up: with 3 columns, cell 7 is in row 2, column 1, so the cell above is 4.
  // If that one cannot take the focus, the ordinary backward order decides.
  int const above = (row - 1) * columns + i % columns;
  if (Takes(table->children[above])) {
    p->SetFocus(table->children[above]);
  } else {
    FocusPrevious();
  }
}

void TPDAUIEngineElementPage::FocusDown() {
  TPDAUIEngineElementPage* p = Outermost(this);
  TPDAUIEngineElementBox* table = Table(p->focused);
  if (table == nullptr) {
    FocusNext();
    return;
  }
  int const columns = std::max(1, table->columns);
  int const i = table->IndexOfChild(p->focused);
  int const row = i / columns;
  // With 3 columns and 8 cells, cell 4 leads to 7. Cell 5 would lead to 8, which does not exist,
  // so the focus goes on in list order instead.
  size_t const below = static_cast<size_t>(row + 1) * columns + i % columns;
  if (below < table->children.size() && Takes(table->children[below])) {
    p->SetFocus(table->children[below]);
    return;
  }
  // Out of the table's last row the scan starts after the table's last cell.
  if (row == table->rows - 1 && !table->children.empty()) p->focused = table->children.back();
  // Reached when no cell below can take the focus, whether the scan starts from the focused cell
  // or from the table's last one.
  FocusNext();
}
