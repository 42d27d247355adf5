/*
 * Reads, saves, measures, lays out, draws and searches a container of child elements. Create fills
 * the box from an XML node or a stream; both paths take children from the engine's factory and
 * pass them to AddChild. SetBounds picks one layout pass, which asks the children for preferred
 * sizes and stores bounds relative to the box; Draw and HitTest rely on those bounds, so layout
 * has to come first. The box owns its children and its scroll bar, which is kept outside the child
 * list. ScaleInPlace lends the box's own scale to the shared skin settings while such work runs.
 */
#include "app/elements/pdaui_engine_element_box.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/elements/pdaui_engine_command.h"
#include "app/elements/pdaui_engine_element_vscroll_bar.h"
#include "app/uiengine/pdaui_engine.h"
#include "app/uiengine/pdaui_engine_resources.h"
#include "app/uiengine/pdaui_engine_skin_settings.h"
#include "app/uiengine/pdaui_engine_xml.h"
#include "engine/base/fichero_zkv.h"
#include "engine/graphics/idc.h"
#include "engine/graphics/images/dib_ig.h"

namespace {

int const kEnter = 13;
int const kSpace = 32;
// The least a stream child takes: its marker and an empty tag.
int const kLeastChildBytes = 4;

// True when at least that many bytes are left after the current position. The readers ask this
// ahead of their reads, so a truncated stream is refused instead of being read past its end.
bool Holds(TFicheroZKV& f, int64_t bytes) { return f.FileSize64() - f.PosActual64() >= bytes; }

// The compiled form of a text: a 16-bit length, the characters and a zero byte.
bool ReadString(TFicheroZKV& f, std::string& text) {
  // On failure text keeps its former value, because it is assigned only after all the bytes have
  // arrived.
  if (!Holds(f, 2)) return false;
  unsigned short length = 0;
  f >> length;
  // The stored length leaves out the zero byte, so a length of 3 needs 4 more bytes.
  if (!Holds(f, static_cast<int64_t>(length) + 1)) return false;
  std::string bytes(static_cast<size_t>(length) + 1, '\0');
  if (!f.LeeBytes(&bytes[0], length + 1)) return false;
  // Cuts at the first zero byte, which drops the terminator and whatever follows a zero inside the
  // text.
  bytes.resize(std::strlen(bytes.c_str()));
  text = bytes;
  return true;
}

// Answers the index of the matching word, which is the mode value itself; a word that matches none
// gives the automatic mode.
int ScrollModeOf(std::string const& word) {
  for (int i = 0; i < TPDAUIEngineElementVScrollBar::kNumModes; ++i) {
    if (word == TPDAUIEngineElementVScrollBar::kModeWords[i]) return i;
  }
  return TPDAUIEngineElementVScrollBar::kModeAuto;
}

TPDAUIEngineElement* MakeBox() { return new TPDAUIEngineElementBox; }

// The factory's row of boxes.
bool const kRegistered = [] {
  // Runs while this file's statics are initialised. ReadBoxNode and ReadBoxStream ask the same
  // factory for their children, which is how a box can hold further boxes.
  TPDAUIEngine::RegisterElementClass("box", &MakeBox);
  return true;
}();

}  // namespace

// The position of a word is the layout value: ReadBoxNode assigns the index and Save writes it, so
// "Flow" is stored as 5. Moving a row changes the meaning of streams already saved, and HitTest
// depends on Absolute to VerticalScroll being neighbours.
char const* const TPDAUIEngineElementBox::kLayoutWords[kNumLayouts] = {"Vertical",
                                                                       "VerticalInverted",
                                                                       "Horizontal",
                                                                       "HorizontalInverted",
                                                                       "HorizontalAutoLeftToRightLayout",
                                                                       "Flow",
                                                                       "Absolute",
                                                                       "Stack",
                                                                       "StackInverted",
                                                                       "VerticalScroll",
                                                                       "Table",
                                                                       "CardVertical",
                                                                       "CardHorizontal",
                                                                       "Auto",
                                                                       "HorizontalSpaced",
                                                                       "VerticalSpaced",
                                                                       "HorizontalInvertedSpaced"};

// Replaces the engine's shared scale with the box's for the lifetime of this object. With a box
// scale of 0, no engine or a skin compilation in progress, scale_ stays null and nothing is
// changed or restored.
TPDAUIEngineElementBox::ScaleInPlace::ScaleInPlace(TPDAUIEngineElementBox const& box) : scale_(nullptr), previous_(0) {
  if (box.boxScale == 0.0f || box.engine == nullptr || box.engine->compileSkins) return;
  scale_ = &box.engine->skinSettings.scale;
  previous_ = *scale_;
  *scale_ = box.boxScale;
}

TPDAUIEngineElementBox::ScaleInPlace::~ScaleInPlace() {
  // Puts back the value found at construction, not a fixed default, so nested boxes unwind
  // correctly: an inner box at 1.2 inside an outer one at 0.8 leaves 0.8 behind.
  if (scale_ != nullptr) *scale_ = previous_;
}

TPDAUIEngineElementBox::TPDAUIEngineElementBox()
    : layout(kVertical), columns(4), rows(4), cardIndex(0), skipCells(0), floatingScrollBar(false), boxScale(0.0f),
      scrollBar(nullptr) {
  (void)kRegistered;
  tag = "box";
  // A stretch pack matches neither the end nor the centre test of the layout passes, so children
  // stay where the pass first put them. A stretch align gives each child the full cross size in
  // the vertical and horizontal layouts.
  pack = kStretch;
  align = kStretch;
  children.reserve(10);
}

// The base runs first because the code after it uses the engine and parent links. A node adds no
// failure of its own, while a stream can fail the whole creation. With neither, the box stays
// empty, which is how CopyFrom creates its clones.
bool TPDAUIEngineElementBox::Create(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* up,
                                    TPDAUIEngineXml const* node, TFicheroZKV* stream) {
  bool ok = TPDAUIEngineElement::Create(e, p, up, node, stream);
  // Reading recurses once per level: a tree deeper than the XML reader allows is refused.
  int depth = 0;
  // A box without a parent counts 0, so the first one refused has kMaxDepth ancestors. The test
  // stands before any child is read, which is what ends the recursion.
  for (TPDAUIEngineElement* a = parent; a != nullptr; a = a->parent) ++depth;
  if (depth >= kMaxDepth) return false;
  if (stream != nullptr) {
    ok = ok && ReadBoxStream(*stream);
  } else if (node != nullptr) {
    ReadBoxNode(*node);
  }
  // A scrolling box of a right-to-left skin scrolls from the other side.
  if (engine != nullptr && engine->skinSettings.rightToLeft && layout == kVerticalScroll && !engine->compileSkins) {
    if (backgrounds[kNormal].image != nullptr) {
      TPDAUIEngineImageFilterFlipH flip;
      flip.Apply(*backgrounds[kNormal].image);
    }
    // Left 4 and right 20 become left 20 and right 4, so the wide side follows the bar, which
    // LayOutVerticalScroll puts at the left in such a skin. During a skin compilation the values
    // stay as they were read.
    std::swap(padding.left, padding.right);
  }
  return ok;
}

// The order matters: the layout decides at which end AddChild inserts, and boxScale decides the
// scale the children are created with, so both are read before the first child. Numeric attributes
// pass the current value as their default.
void TPDAUIEngineElementBox::ReadBoxNode(TPDAUIEngineXml const& node) {
  // Without an engine the global settings stand in, and these may be null too; the theme mode is
  // then 0.
  TPDAUIEngineSkinSettings const* settings = engine != nullptr ? &engine->skinSettings : g_PDAUIEngineSkinSettings;
  int const v = settings != nullptr ? settings->themeMode : 0;
  DString text;
  node.GetAttribute(text, "layout", "", -1);
  // The comparison is exact, case included, and a word that matches no row leaves the layout
  // unchanged.
  for (int i = 0; i < kNumLayouts; ++i) {
    if (std::string(text.c_str()) == kLayoutWords[i]) layout = i;
  }
  if (layout == kVerticalScroll)
    floatingScrollBar = node.GetAttributeBool("showVerticalScrollBarFloating", floatingScrollBar, 0);
  rows = node.GetAttributeInt("layoutRows", rows, 1.0f, 0);
  columns = node.GetAttributeInt("layoutColumns", columns, 1.0f, 0);
  cardIndex = node.GetAttributeInt("layoutCardIndex", cardIndex, 1.0f, 0);
  skipCells = node.GetAttributeInt("layoutTableSkipCells", skipCells, 1.0f, 0);
  boxScale = node.GetAttributeFloat("boxScale", boxScale, v);
  // Above this screen scale boxes follow the screen.
  if (settings != nullptr && settings->scale > 1.4f) boxScale = 0.0f;
  if (engine != nullptr) {
    // In force for the whole loop, so the children's own sizes are read at this box's scale; it
    // ends before the scroll bar's attributes are read.
    ScaleInPlace scale(*this);
    for (int i = 0; i < node.children.Count(); ++i) {
      TPDAUIEngineXml const& child = node.children[i];
      std::string childTag = child.name.c_str();
      // User controls share one node name and are told apart by their type: a usercontrol node of
      // type "clock" asks the factory for "usercontrol/clock".
      if (childTag == "usercontrol") {
        DString type;
        childTag = std::string("usercontrol/") + child.GetAttribute(type, "type", "", -1).c_str();
      }
      TPDAUIEngineElement* e = engine->CreateElement(childTag.c_str());
      // A node with an unknown name is passed over and its siblings are still read, because each
      // XML child stands on its own.
      if (e != nullptr) AddChild(e, &child, nullptr);
    }
  }
  if (layout != kVerticalScroll) return;
  // The bar has no node of its own. Its settings are attributes of the box's node and are set
  // here, before CreateScrollBar creates it with neither node nor stream.
  auto* bar = new TPDAUIEngineElementVScrollBar;
  bar->scrollTrackVisible = node.GetAttributeBool("scrollTrackVisible", bar->scrollTrackVisible, 0);
  bar->timerInterval =
      static_cast<unsigned int>(node.GetAttributeInt("scrollTimeout", static_cast<int>(bar->timerInterval), 1.0f, 0));
  // The box's bar repeats while a button is held.
  bar->autoScroll = true;
  bar->smothScroll = node.GetAttributeBool("smothScroll", bar->smothScroll, 1);
  node.GetAttribute(text, "scrollmode", "auto", -1);
  bar->scrollMode = ScrollModeOf(text.c_str());
  CreateScrollBar(bar);
}

// Reads the fields in the order in which Save writes them, after the base has read its part. On
// failure the children already added stay in the list, and the box's destructor deletes them.
bool TPDAUIEngineElementBox::ReadBoxStream(TFicheroZKV& f) {
  // The fixed part is 29 bytes: five integers, one flag byte, the scale and the child count.
  if (!Holds(f, 5 * 4 + 1 + 4 + 4)) return false;
  int stored = 0, count = 0;
  f >> stored >> columns >> rows >> cardIndex >> skipCells >> floatingScrollBar >> boxScale >> count;
  // The stream holds the children in their final order: appending keeps it.
  layout = stored == kVerticalInverted ? kVertical
           : stored == kHorizontalInverted ? kHorizontal
           : stored == kHorizontalInvertedSpaced ? kHorizontalSpaced
                                                  : stored;
  TPDAUIEngineSkinSettings const* settings = engine != nullptr ? &engine->skinSettings : g_PDAUIEngineSkinSettings;
  if (settings != nullptr && settings->scale > 1.4f) boxScale = 0.0f;
  if (layout == kVerticalScroll) {
    // The bar's record is 11 bytes and is present for this layout only, so the layout must be
    // settled before it can be read.
    if (!Holds(f, 1 + 4 + 1 + 1 + 4)) return false;
    auto* bar = new TPDAUIEngineElementVScrollBar;
    // Save casts the interval to unsigned int, so it is read through the same type; the record
    // then does not depend on the type of the bar's field.
    unsigned int timeout = 0;
    f >> bar->scrollTrackVisible >> timeout >> bar->autoScroll >> bar->smothScroll >> bar->scrollMode;
    bar->timerInterval = timeout;
    CreateScrollBar(bar);
  }
  // Refused before anything is made for it: a count the remaining bytes cannot hold.
  if (count < 0 || count > (f.FileSize64() - f.PosActual64()) / kLeastChildBytes) return false;
  // Children can only come from the engine's factory, so without an engine just a box with no
  // children can be read.
  if (count > 0 && engine == nullptr) return false;
  ScaleInPlace scale(*this);
  for (int i = 0; i < count; ++i) {
    std::string childTag;
    // A child's record starts with a marker byte and its tag. They are taken here because the tag
    // is needed to make the element; the rest is read by the child's own Create, called from
    // AddChild.
    if (!Holds(f, 1)) return false;
    char marker = 0;
    f >> marker;
    if (!ReadString(f, childTag)) return false;
    // A tag the factory does not know hides where its record ends: the reading stops there.
    TPDAUIEngineElement* e = engine->CreateElement(childTag.c_str());
    if (e == nullptr) return false;
    AddChild(e, nullptr, &f);
    // AddChild returns nothing, so the child's result comes back through this member. After a
    // failed child the stream position is unknown, and the following siblings could not be read
    // from it.
    if (!lastChildCreated_) return false;
  }
  return true;
}

// Takes ownership of the bar and deletes the one it replaces. The bar has the box as its parent
// but is not among the children, so drawing, searching, saving and deleting each have to deal with
// it separately.
void TPDAUIEngineElementBox::CreateScrollBar(TPDAUIEngineElementVScrollBar* bar) {
  delete scrollBar;
  scrollBar = bar;
  scrollBar->Create(engine, page, this, nullptr, nullptr);
}

TPDAUIEngineElementBox::~TPDAUIEngineElementBox() {
  // Children go first, while the box and its page are still whole.
  for (TPDAUIEngineElement* c : children) delete c;
  children.clear();
  delete scrollBar;
}

bool TPDAUIEngineElementBox::AddsAtTheFront() const {
  // Inverted layouts are kept as a reversed list, not computed backwards: adding A, B, C leaves C,
  // B, A, and the ordinary vertical or horizontal pass then places them.
  return layout == kVerticalInverted || layout == kHorizontalInverted || layout == kHorizontalInvertedSpaced;
}

// The box owns the child from here on, even when its Create fails. The child is in the list before
// Create runs, and the outcome is left in lastChildCreated_, which a null child does not touch.
void TPDAUIEngineElementBox::AddChild(TPDAUIEngineElement* child, TPDAUIEngineXml const* node, TFicheroZKV* stream) {
  if (child == nullptr) return;
  if (AddsAtTheFront()) {
    children.insert(children.begin(), child);
  } else {
    children.push_back(child);
  }
  ScaleInPlace scale(*this);
  lastChildCreated_ = child->Create(engine, page, this, node, stream);
}

// The index is a position in the stored list, so the reversed insertion of the inverted layouts
// plays no part here.
void TPDAUIEngineElementBox::InsertChild(TPDAUIEngineElement* child, int index, TPDAUIEngineXml const* node,
                                         TFicheroZKV* stream) {
  if (child == nullptr) return;
  // An index out of range means the end: with three children, -1 and 7 both become 3.
  if (index < 0 || index > static_cast<int>(children.size())) index = static_cast<int>(children.size());
  children.insert(children.begin() + index, child);
  if (engine != nullptr) child->Create(engine, page, this, node, stream);
}

// Deletes the child, so the caller's pointer is dead afterwards; an element that is not a direct
// child is left alone. Detach comes before the links are cleared, so it can still use the parent,
// page and engine.
void TPDAUIEngineElementBox::RemoveChild(TPDAUIEngineElement* child) {
  int const i = IndexOfChild(child);
  if (i < 0) return;
  child->Detach();
  child->parent = nullptr;
  child->page = nullptr;
  child->engine = nullptr;
  children.erase(children.begin() + i);
  delete child;
}

// Compares addresses only and looks at direct children only; -1 means not found.
int TPDAUIEngineElementBox::IndexOfChild(TPDAUIEngineElement const* child) const {
  for (size_t i = 0; i < children.size(); ++i) {
    if (children[i] == child) return static_cast<int>(i);
  }
  return -1;
}

// Hidden children take no number: with A visible, B hidden and C visible, C has index 1 and B
// answers -1.
int TPDAUIEngineElementBox::IndexAmongVisible(TPDAUIEngineElement const* child) const {
  int n = 0;
  for (TPDAUIEngineElement const* c : children) {
    if (!c->visible) continue;
    if (c == child) return n;
    ++n;
  }
  return -1;
}

int TPDAUIEngineElementBox::CountVisibleChildren() const {
  int n = 0;
  for (TPDAUIEngineElement const* c : children) n += c->visible ? 1 : 0;
  return n;
}

void TPDAUIEngineElementBox::DeleteAllChildren() {
  // The list is taken first: a child's Detach may reach this box again.
  std::vector<TPDAUIEngineElement*> gone;
  gone.swap(children);
  // Two loops, so that every child is detached before the first is deleted; a Detach that reaches
  // a sibling still finds it alive.
  for (TPDAUIEngineElement* c : gone) c->Detach();
  for (TPDAUIEngineElement* c : gone) delete c;
}

namespace {

// The inverted layout belongs here because its reversal already lies in the order of the list.
bool VerticalFamily(int l) {
  return l == TPDAUIEngineElementBox::kVertical || l == TPDAUIEngineElementBox::kVerticalInverted ||
         l == TPDAUIEngineElementBox::kVerticalSpaced;
}

bool HorizontalFamily(int l) {
  return l == TPDAUIEngineElementBox::kHorizontal || l == TPDAUIEngineElementBox::kHorizontalInverted ||
         l == TPDAUIEngineElementBox::kHorizontalAutoLeftToRight || l == TPDAUIEngineElementBox::kHorizontalSpaced ||
         l == TPDAUIEngineElementBox::kHorizontalInvertedSpaced;
}

bool IsCard(int l) {
  return l == TPDAUIEngineElementBox::kCardVertical || l == TPDAUIEngineElementBox::kCardHorizontal;
}

// Converting a double outside the int range is undefined in C++, so both ends are clamped. A NaN
// is the one value unequal to itself and gives 0.
int ToInt(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return INT_MAX;
  if (v <= -2147483648.0) return INT_MIN;
  return static_cast<int>(v);
}

// Adds in 64 bits and stops at the limits of an int, so INT_MAX plus 1 stays INT_MAX instead of
// wrapping to a negative coordinate.
int Sum(int64_t a, int64_t b) { return static_cast<int>(std::clamp<int64_t>(a + b, INT_MIN, INT_MAX)); }

// The maximum is applied last and wins when the limits cross: 5 with minimum 10 and maximum 8
// gives 8.
int Capped(int64_t v, int minimum, int maximum) {
  if (v < minimum) v = minimum;
  if (v > maximum) v = maximum;
  return static_cast<int>(v);
}

}  // namespace

// Layouts without a branch here, such as the stacks, the table and the vertical scroll, add no
// content height. Their answer is borders plus padding, brought between the minimum and maximum
// height.
int TPDAUIEngineElementBox::GetPreferredHeight(int w) {
  ScaleInPlace scale(*this);
  TPDAUIEngineBorder const& b = borders[kNormal];
  int64_t content = 0;
  if (VerticalFamily(layout)) {
    for (TPDAUIEngineElement* c : children) {
      // The inner padding is counted for every visible child, the last included: two children 20
      // high with an inner padding of 5 add up to 50.
      if (c->visible) content += int64_t{c->GetPreferredHeight(w)} + c->margin.top + c->margin.bottom + padding.inner;
    }
  } else if (HorizontalFamily(layout)) {
    int64_t narrowed = w;
    for (TPDAUIEngineElement* c : children) {
      if (c->visible && c->minimumWidth > 0) narrowed -= c->minimumWidth;
    }
    for (TPDAUIEngineElement* c : children) {
      if (!c->visible) continue;
      // Each child is measured at the width left once the other children's minimum widths are
      // taken off. With w 300 and minimums of 100 and 50, narrowed is 150 and the children are
      // given 250 and 200.
      int64_t const given = narrowed + c->minimumWidth;
      int const h = c->GetPreferredHeight(static_cast<int>(given < INT_MIN ? INT_MIN : given));
      content = std::max<int64_t>(content, int64_t{h} + c->margin.top + c->margin.bottom);
    }
  } else if (layout == kFlow) {
    // The flow's rows as the layout would make them at this width, nothing moved; the box's own left
    // takes part in the wrap test as it does there.
    int64_t const b2 = 2 * int64_t{b.width};
    int64_t x = padding.left;
    int64_t rowTop = padding.top;
    int64_t rowHeight = 0;
    for (TPDAUIEngineElement* c : children) {
      if (!c->visible) continue;
      TPDAUIEngineMargin const& m = c->margin;
      int64_t const cw = c->GetPreferredWidth(static_cast<int>(std::clamp<int64_t>(
          int64_t{height} - b2 - m.top - m.bottom - padding.top - padding.bottom, INT_MIN, INT_MAX)));
      int64_t const ch = c->GetPreferredHeight(static_cast<int>(
          std::clamp<int64_t>(int64_t{w} - b2 - m.left - m.right - padding.left - padding.right, INT_MIN, INT_MAX)));
      // The row height test keeps a child that is too wide in a row that is still empty; without
      // it the flow would open with a blank row.
      if (x + m.left + cw + m.right >= int64_t{left} + w - padding.left - padding.right && rowHeight != 0) {
        x = padding.left;
        rowTop += rowHeight + padding.inner;
      }
      x += int64_t{m.left} + m.right + cw + padding.inner;
      rowHeight = std::max<int64_t>(rowHeight, int64_t{m.top} + m.bottom + ch);
    }
    content = rowHeight + rowTop;
  } else if (IsCard(layout)) {
    // The index counts hidden children too. An index outside the list, or a hidden card, leaves
    // the content at 0.
    if (cardIndex >= 0 && cardIndex < static_cast<int>(children.size()) && children[cardIndex]->visible) {
      TPDAUIEngineElement* c = children[static_cast<size_t>(cardIndex)];
      content = int64_t{c->GetPreferredHeight(w)} + c->margin.top + c->margin.bottom;
    }
  }
  return Capped(int64_t{b.GetTopWidth()} + b.GetBottomWidth() + padding.top + padding.bottom + content, minimumHeight,
                maximumHeight);
}

// The counterpart of GetPreferredHeight: vertical layouts need their widest child, horizontal ones
// the sum of all. The flow, stack, table, scroll and grid layouts have no branch, so their width
// comes from borders, padding and the limits alone.
int TPDAUIEngineElementBox::GetPreferredWidth(int h) {
  ScaleInPlace scale(*this);
  TPDAUIEngineBorder const& b = borders[kNormal];
  int64_t content = 0;
  if (VerticalFamily(layout)) {
    for (TPDAUIEngineElement* c : children) {
      if (c->visible)
        content = std::max<int64_t>(content, int64_t{c->GetPreferredWidth(h)} + c->margin.left + c->margin.right);
    }
  } else if (HorizontalFamily(layout) || layout == kCardHorizontal) {
    for (TPDAUIEngineElement* c : children) {
      if (c->visible) content += int64_t{c->GetPreferredWidth(h)} + c->margin.left + c->margin.right + padding.inner;
    }
  } else if (layout == kCardVertical) {
    if (cardIndex >= 0 && cardIndex < static_cast<int>(children.size())) {
      TPDAUIEngineElement* c = children[static_cast<size_t>(cardIndex)];
      content = int64_t{c->GetPreferredWidth(h)} + c->margin.left + c->margin.right;
    }
  }
  return Capped(int64_t{b.GetLeftWidth()} + b.GetRightWidth() + padding.left + padding.right + content, minimumWidth,
                maximumWidth);
}

// Layouts work in 64 bits: skin numbers may be as large as an int holds, and their sums and products
// are brought back into the int range only where a child's bounds are set.
namespace {

using I = int64_t;

int C(I v) { return static_cast<int>(std::clamp<I>(v, INT_MIN, INT_MAX)); }

// A product stops at a quarter of the 64-bit range, with its proper sign, so that several such
// results can still be added up without overflowing.
I Mul(I a, I b) {
  I r = 0;
  if (__builtin_mul_overflow(a, b, &r)) return (a < 0) != (b < 0) ? INT64_MIN / 4 : INT64_MAX / 4;
  return std::clamp<I>(r, INT64_MIN / 4, INT64_MAX / 4);
}

// Holds the margins widened to 64 bits, so that every sum they enter is also computed in 64 bits.
struct Margins {
  explicit Margins(TPDAUIEngineElement const* c)
      : l(c->margin.left), t(c->margin.top), r(c->margin.right), b(c->margin.bottom) {}
  I l, t, r, b;
};

// Clamps only at this last step. SetBounds is virtual, so placing a child that is itself a box
// lays out its children at once, and one call at the top arranges the whole tree.
void Place(TPDAUIEngineElement* c, I x, I y, I w, I h) { c->SetBounds(C(x), C(y), C(w), C(h)); }

}  // namespace

// The base goes first because the layout passes work from the stored width and height. Children
// are placed relative to the box's own corner, which is why l and t do not enter the passes
// directly.
void TPDAUIEngineElementBox::SetBounds(int l, int t, int w, int h) {
  TPDAUIEngineElement::SetBounds(l, t, w, h);
  ScaleInPlace scale(*this);
  if (VerticalFamily(layout)) {
    LayOutVertical();
  } else if (HorizontalFamily(layout)) {
    LayOutHorizontal();
  } else if (layout == kFlow) {
    LayOutFlow();
  } else if (layout == kAbsolute) {
    for (TPDAUIEngineElement* c : children) {
      // The bounds do not change, but setting them again makes a nested box lay out its own
      // children anew.
      if (c->visible) c->SetBounds(c->left, c->top, c->width, c->height);
    }
  } else if (layout == kStack || layout == kStackInverted) {
    I const b = borders[kNormal].width;
    for (TPDAUIEngineElement* c : children) {
      if (!c->visible) continue;
      Margins const m(c);
      // Every visible child gets the same inner rectangle, less its own margins: a width of 100
      // with a border of 1 and paddings of 4 on both sides leaves 90. Overlap is intended, and the
      // list order decides what is on top.
      Place(c, b + m.l + padding.left, b + m.t + padding.top,
            I{width} - 2 * b - m.l - m.r - padding.left - padding.right,
            I{height} - 2 * b - m.t - m.b - padding.top - padding.bottom);
    }
  } else if (layout == kVerticalScroll) {
    LayOutVerticalScroll();
  } else if (layout == kTable) {
    LayOutTable();
  } else if (IsCard(layout)) {
    LayOutCards();
  } else if (layout == kAutoGrid) {
    LayOutAutoGrid();
  }
}

// Stacks the children at full width to learn whether they fit. If they do, the bar is hidden and
// that pass stands; if not, the bar is placed, and unless it floats the children are stacked again
// beside it.
void TPDAUIEngineElementBox::LayOutVerticalScroll() {
  I const b = borders[kNormal].width;
  I const pL = padding.left, pT = padding.top, pR = padding.right, pB = padding.bottom, pI = padding.inner;
  I const W = width, H = height;
  // The children stacked at the full inner width less `narrowedBy`; answers the y below the last.
  auto stack = [&](I narrowedBy) {
    I y = b + pT;
    for (TPDAUIEngineElement* c : children) {
      if (!c->visible) continue;
      Margins const m(c);
      I const w = W - 2 * b - m.l - m.r - pL - pR - narrowedBy;
      // The height is asked for at the width the child really gets, because a narrower child may
      // need more height. That is why the second pass measures again instead of reusing the first
      // one's heights.
      Place(c, b + pL + m.l, y + m.t, w, c->GetPreferredHeight(C(w)));
      y += m.t + m.b + c->height + pI;
    }
    return y;
  };
  I y = stack(0);
  // A box given this layout after it was built has no bar: it lays out as one whose bar is hidden.
  if (scrollBar == nullptr) return;
  TPDAUIEngineElementVScrollBar& bar = *scrollBar;
  // Every pass starts at the top; ScrollIntoView moves the position afterwards.
  bar.scrollPosition = 0;
  // The y compared here includes the inner padding after the last child, and a content that ends
  // exactly at the bottom still counts as fitting.
  if (H >= y) {
    bar.visible = false;
    return;
  }
  I const barHeight = H - 2 * b - pT - pB;
  if (engine != nullptr && engine->skinSettings.rightToLeft) {
    Place(&bar, b, b + pT, b + bar.minimumWidth, barHeight);
  } else {
    Place(&bar, W - bar.minimumWidth - b, b + pT, bar.minimumWidth, barHeight);
  }
  bar.step = 10;
  bar.visible = true;
  bar.isFocusable = bar.mode == TPDAUIEngineElementVScrollBar::kModeSimple && children.size() <= 1;
  // A floating bar lies over the children, so they keep the full width of the first pass.
  if (!floatingScrollBar) y = stack(bar.width);
  // Removes the top padding and the inner padding after the last child. Without a border, a top
  // padding of 5 and two children of 200 with an inner padding of 10 give a y of 425 and a content
  // height of 410.
  bar.contentHeight = C(y - pI - pT);
  bar.visibleHeight = C(H - 2 * b - pB - pT);
}

// Fills rows from left to right and starts a new one when the next child would not fit. Rows are
// first laid from the left; the pack shift needs the row's final extent, so it is applied when a
// row is complete.
void TPDAUIEngineElementBox::LayOutFlow() {
  I const b = borders[kNormal].width;
  I const pL = padding.left, pT = padding.top, pR = padding.right, pB = padding.bottom, pI = padding.inner;
  I x = pL;
  I rowTop = pT;
  I rowHeight = 0;
  size_t rowStart = 0;
  // The finished row moves right by the space its end leaves, for pack End or Center.
  auto shiftRow = [&](size_t end) {
    if (pack != kEnd && pack != kCenter) return;
    I const space = I{left} + width - x - pR - pL;
    // An overfull row has no space to share out and stays at the left.
    if (space <= 0) return;
    I const by = pack == kEnd ? space : space / 2;
    for (size_t i = rowStart; i < end; ++i) {
      // Only the child's left changes. Whatever lies inside the child is relative to it, so its
      // own layout stays valid and SetBounds is not needed.
      if (children[i]->visible) children[i]->left = C(children[i]->left + by);
    }
  };
  for (size_t i = 0; i < children.size(); ++i) {
    TPDAUIEngineElement* c = children[i];
    if (!c->visible) continue;
    Margins const m(c);
    I const w = c->GetPreferredWidth(C(I{height} - 2 * b - m.t - m.b - pT - pB));
    I const h = c->GetPreferredHeight(C(I{width} - 2 * b - m.l - m.r - pL - pR));
    if (x + m.l + w + m.r >= I{left} + width - pL - pR && rowHeight != 0) {
      // Has to come before rowStart and x are reset, since the lambda reads both to find the
      // finished row and its end.
      shiftRow(i);
      rowStart = i;
      x = pL;
      rowTop += rowHeight + pI;
      Place(c, pL + m.l, rowTop + m.t, w, h);
    } else {
      Place(c, x + m.l, rowTop + m.t, w, h);
    }
    x += m.l + m.r + c->width + pI;
    rowHeight = std::max(rowHeight, m.t + m.b + c->height);
  }
  // No wrap follows the last row, so it is shifted here.
  shiftRow(children.size());
}

// Places the visible children cell by cell in rows of equal columns. A hidden child takes no cell,
// and the following ones move up.
void TPDAUIEngineElementBox::LayOutTable() {
  I const b = borders[kNormal].width;
  I const pL = padding.left, pT = padding.top, pR = padding.right, pB = padding.bottom, pI = padding.inner;
  // Fewer than one column or row counts as one, which keeps the divisions below away from zero.
  I const cols = columns < 1 ? 1 : columns;
  I const rowCount = rows < 1 ? 1 : rows;
  // Rounds down to whole pixels: 310 wide with 4 columns and an inner padding of 5 leaves 295, so
  // a column gets 73 and the remaining 3 pixels stay unused.
  I const cw = static_cast<I>(
      std::floor(static_cast<float>(I{width} - 2 * b - Mul(pI, cols - 1) - pL - pR) / static_cast<float>(cols)));
  I const d = I{height} - 2 * b - Mul(pI, rowCount - 1) - pT - pB;
  // With 100 pixels for 3 rows this is 33, and the first row is later made 34 so that the rows
  // fill the height.
  I const ch = static_cast<I>(std::floor(static_cast<float>(d) / static_cast<float>(rowCount)));
  // The skipped cells stay empty before the first child: 6 of them with 4 columns start at row 1,
  // column 2.
  I row = skipCells < 1 ? 0 : skipCells / cols;
  I column = skipCells < 1 ? 0 : skipCells % cols;
  I x = b + pL + Mul(column, cw + pI);
  I y = b + pT + Mul(row, ch + pI);
  for (TPDAUIEngineElement* c : children) {
    if (!c->visible) continue;
    // The first row takes the rounding remainder.
    I const rowHeight = row == 0 ? d - Mul(rowCount - 1, ch) : ch;
    Margins const m(c);
    Place(c, x + m.l, y + m.t, Mul(cw, c->colspan) - m.l - m.r, rowHeight - m.t - m.b);
    // A wide child that passes the last column is not split; it just ends the row, and the next
    // child begins at column 0.
    column += c->colspan;
    if (column < cols) {
      x += Mul(cw, c->colspan) + pI;
    } else {
      column = 0;
      ++row;
      x = b + pL;
      y += rowHeight + pI;
    }
  }
}

// The two card layouts differ: the vertical one places every visible child at full height, while
// the horizontal one places only the child at cardIndex and leaves the bounds of the others alone.
void TPDAUIEngineElementBox::LayOutCards() {
  I const b = borders[kNormal].width;
  I const pL = padding.left, pT = padding.top, pR = padding.right, pB = padding.bottom;
  for (size_t i = 0; i < children.size(); ++i) {
    TPDAUIEngineElement* c = children[i];
    if (!c->visible) continue;
    Margins const m(c);
    I const fullW = I{width} - 2 * b - m.l - m.r - pL - pR;
    I const fullH = I{height} - 2 * b - m.t - m.b - pT - pB;
    I const x = b + m.l + pL;
    I const y = b + m.t + pT;
    if (layout == kCardVertical) {
      I const w = c->flex != 0 ? fullW : c->GetPreferredWidth(C(fullH));
      Place(c, x, y, w, fullH);
      // The width the card leaves over: a card of 60 in an inner width of 100 leaves 40, so it
      // moves right by 40 for pack end and by 20 for centre.
      I const space = I{width} - 2 * b - m.r - m.l - w - pR - pL;
      if (pack == kEnd) c->left = C(c->left + space);
      if (pack == kCenter) c->left = C(c->left + space / 2);
      continue;
    }
    if (static_cast<int>(i) != cardIndex) continue;
    I const h = c->flex != 0 ? fullH : c->GetPreferredHeight(C(fullW));
    if (align == kEnd) {
      Place(c, x, I{height} - h - m.t - b - pB, fullW, h);
    } else if (align == kStretch) {
      Place(c, x, y, fullW, fullH);
    } else if (align == kStart || align == kCenter) {
      Place(c, x, y, fullW, h);
    }
  }
}

// Picks the grid from the number of children, hidden ones included, and overwrites columns and
// rows: one child gets 1 by 1, two get one column of 2 rows, three or four get 2 by 2, five or six
// get 2 columns of 3 rows, and other counts get 3 by 3.
void TPDAUIEngineElementBox::LayOutAutoGrid() {
  size_t const n = children.size();
  columns = n == 1 || n == 2 ? 1 : (n <= 6 && n > 0 ? 2 : 3);
  rows = n == 1 ? 1 : (n >= 2 && n <= 4 ? 2 : 3);
  double const b = borders[kNormal].width;
  // Cells are kept as fractions and cut to whole pixels only per child, so the error does not
  // build up: a width of 100 in 3 columns without paddings starts them at 0, 33 and 66.
  double const cw = (width - 2.0 * b - padding.inner * (columns - 1.0) - padding.left - padding.right) / columns;
  double const ch = (height - 2.0 * b - padding.inner * (rows - 1.0) - padding.top - padding.bottom) / rows;
  double x = b + padding.left;
  double y = b + padding.top;
  int counter = 0;
  for (size_t i = 0; i < n; ++i) {
    TPDAUIEngineElement* c = children[i];
    if (!c->visible) continue;
    TPDAUIEngineMargin const& m = c->margin;
    if (i + 1 == n) {
      // The last child takes the rest of its row.
      c->SetBounds(ToInt(x + m.left), ToInt(y + m.top), ToInt(width - 2.0 * b - padding.left - x),
                   ToInt(ch - m.top - m.bottom));
      continue;
    }
    c->SetBounds(ToInt(x + m.left), ToInt(y + m.top), ToInt(cw - m.left - m.right), ToInt(ch - m.top - m.bottom));
    x += padding.inner + cw;
    if (counter + 1 == columns) {
      x = b + padding.left;
      y += padding.inner + ch;
      counter = 0;
    } else {
      ++counter;
    }
  }
}

// Takes the origin of the parent in ox and oy and hands its own corner on to the children, since
// their bounds are relative to the box. Background and border come first, so the children are
// painted over them.
void TPDAUIEngineElementBox::Draw(IDC& dc, int ox, int oy) {
  ScaleInPlace scale(*this);
  int const state = GetState();
  TRectIG const r(Sum(ox, left), Sum(oy, top), Sum(Sum(ox, left), width), Sum(Sum(oy, top), height));
  TRectIG inner = r;
  if (state == kNormal) TPDAUIEngineBackground::FitInsideBorder(inner, borders[kNormal]);
  backgrounds[state].Draw(dc, inner);
  borders[state].Draw(dc, r);
  int const cx = Sum(ox, left);
  int const cy = Sum(oy, top);
  if (layout == kVerticalScroll) {
    int64_t const b = borders[kNormal].width;
    // Keeps children that are partly scrolled out from painting over the border and the padding.
    dc.SelectClipRect(TRectIG(Sum(r.left, b + padding.left), Sum(r.top, b + padding.top),
                              Sum(r.right, -(b + padding.right)), Sum(r.bottom, -(b + padding.bottom))));
    bool const barShown = scrollBar != nullptr && scrollBar->visible;
    int64_t const s = scrollBar != nullptr ? scrollBar->scrollPosition : 0;
    int64_t const view = scrollBar != nullptr ? scrollBar->visibleHeight : 0;
    for (TPDAUIEngineElement* c : children) {
      if (!c->visible) continue;
      // Children wholly outside the view are not drawn.
      if (barShown && !(c->top <= s + view && int64_t{c->top} + c->height >= s)) continue;
      // The scroll position is applied here, not in the children's bounds: a child at top 250 with
      // position 100 appears 150 below the box's top. Scrolling therefore needs no new layout.
      c->Draw(dc, cx, Sum(cy, -s));
    }
    // The clip has to be lifted before the bar is drawn, because the bar stands at the border and
    // may lie in the padding that the clip leaves out. It is drawn without the scroll offset.
    dc.Fin_SelectClipRgn();
    if (barShown) scrollBar->Draw(dc, cx, cy);
    return;
  }
  if (layout == kStackInverted) {
    // Painting from the last child back to the first leaves the first one on top.
    for (auto c = children.rbegin(); c != children.rend(); ++c) {
      if ((*c)->visible) (*c)->Draw(dc, cx, cy);
    }
    return;
  }
  for (TPDAUIEngineElement* c : children) {
    if (c->visible) c->Draw(dc, cx, cy);
  }
}

// Works in steps on the same children: stack them at their preferred heights, hand the free height
// to the flexible ones, or move the group by pack when none is flexible, and finally space them
// out for the spaced layout.
void TPDAUIEngineElementBox::LayOutVertical() {
  TPDAUIEngineBorder const& border = borders[kNormal];
  bool const rtl = engine != nullptr && engine->skinSettings.rightToLeft;
  // An automatic align means the side where reading begins, which is the right one in a
  // right-to-left skin.
  int const cross = align == kAuto ? (rtl ? kEnd : kStart) : align;
  I const bT = border.GetTopWidth(), bB = border.GetBottomWidth(), bL = border.GetLeftWidth(),
          bR = border.GetRightWidth();
  I const pL = padding.left, pT = padding.top, pR = padding.right, pB = padding.bottom, pI = padding.inner;
  I const W = width;
  I y = bT + pT;
  int count = 0;
  I flexSum = 0;
  for (TPDAUIEngineElement* c : children) {
    if (!c->visible) continue;
    Margins const m(c);
    I const avail = W - m.l - m.r - bL - bR - pL - pR;
    // The height is measured at the full available width. The align cases other than stretch then
    // ask for the width that goes with this height, so the two calls cannot change places.
    I const h = c->GetPreferredHeight(C(avail));
    I const x0 = bL + pL + m.l;
    I const cy = y + m.t;
    if (cross == kStretch) {
      Place(c, x0, cy, avail, h);
    } else if (cross == kStart) {
      Place(c, x0, cy, c->GetPreferredWidth(C(h)), h);
    } else if (cross == kCenter) {
      I const cw = c->GetPreferredWidth(C(h));
      // Half the inner width less half the child, counted from the inner left edge: an inner width
      // of 200 and a child of 50 give 75.
      Place(c, (W - bR - bL - pR - pL) / 2 - cw / 2 + x0, cy, cw, h);
    } else if (cross == kEnd) {
      I const cw = c->GetPreferredWidth(C(h));
      Place(c, W - bR - pR - cw + m.l, cy, cw, h);
    }
    y += m.t + m.b + c->height + pI;
    ++count;
    flexSum += c->flex;
  }
  // y already includes the inner padding after the last child, so it is added back. A height of
  // 300 with children of 100 and 50 and an inner padding of 10 gives a y of 170 and a free height
  // of 140. Overfull boxes give a negative value.
  I const free = I{height} - y - bB - pB + pI;
  if (free != 0 && flexSum != 0) {
    for (size_t i = 0; i < children.size(); ++i) {
      TPDAUIEngineElement* c = children[i];
      if (!c->visible || c->flex == 0) continue;
      // A free height of 140 with flex values 1 and 3 gives 35 and 105. The division drops its
      // remainder, and a negative free height makes the flexible children shorter.
      I const share = Mul(c->flex, free / flexSum);
      // Goes through SetBounds again because the height changes, so a nested box has to lay out
      // its children for the new size.
      Place(c, c->left, c->top, c->width, I{c->height} + share);
      for (size_t j = i + 1; j < children.size(); ++j) {
        // Later children move down by what this one gained; popups keep their place.
        if (!children[j]->IsPopup()) children[j]->top = C(children[j]->top + share);
      }
    }
  }
  if (flexSum == 0) {
    // A free height of 140 moves the children by 140 for end and by 70 for centre. Flexible
    // children would already have used the space, which is why this runs only without them.
    I const shift = pack == kEnd ? free : (pack == kCenter ? free / 2 : 0);
    for (TPDAUIEngineElement* c : children) {
      if (c->visible) c->top = C(c->top + shift);
    }
  }
  if (layout == kVerticalSpaced && count >= 2) {
    // An overfull box has a negative free height; it counts as nothing to spread.
    I const spare = std::max<I>(free, 0);
    I const gap = spare / (count - 1);
    TPDAUIEngineElement* previous = nullptr;
    I previousTop = 0;
    for (TPDAUIEngineElement* c : children) {
      if (!c->visible) continue;
      I const originalTop = c->top;
      if (previous != nullptr) {
        c->top = C(previousTop + previous->height + previous->margin.bottom + c->margin.top + gap);
      }
      previous = c;
      previousTop = originalTop;
    }
    I const back = pack == kEnd ? spare : (pack == kCenter ? spare / 2 : 0);
    for (TPDAUIEngineElement* c : children) {
      if (c->visible) c->top = C(c->top - back);
    }
  }
}

// The horizontal counterpart of LayOutVertical, with the width as the main direction. Here pack,
// not align, follows the reading direction when it is automatic, and the border's single width
// serves for all sides.
void TPDAUIEngineElementBox::LayOutHorizontal() {
  I const b = borders[kNormal].width;
  bool const rtl = engine != nullptr && engine->skinSettings.rightToLeft;
  int const main = pack == kAuto ? (rtl ? kEnd : kStart) : pack;
  I const pL = padding.left, pT = padding.top, pR = padding.right, pB = padding.bottom, pI = padding.inner;
  I const H = height;
  I x = b + pL;
  int count = 0;
  I flexSum = 0;
  for (TPDAUIEngineElement* c : children) {
    if (!c->visible) continue;
    Margins const m(c);
    I const avail = H - 2 * b - m.t - m.b - pT - pB;
    I const w = c->GetPreferredWidth(C(avail));
    I const y0 = b + pT + m.t;
    I const cx = x + m.l;
    if (align == kStretch) {
      Place(c, cx, y0, w, avail);
    } else if (align == kCenter) {
      I const ch = c->GetPreferredHeight(C(w));
      Place(c, cx, (H - 2 * b - pB - pT) / 2 + y0 - ch / 2, w, ch);
    } else if (align == kEnd) {
      I const ch = c->GetPreferredHeight(C(w));
      Place(c, cx, y0 + H - 2 * b - ch - pB - pT, w, ch);
    } else if (align == kStart) {
      Place(c, cx, y0, w, c->GetPreferredHeight(C(w)));
    }
    x += m.l + m.r + c->width + pI;
    ++count;
    flexSum += c->flex;
  }
  // As in the vertical pass, the last inner padding is given back: a width of 200 with three
  // children of 40 and an inner padding of 10 gives an x of 150 and a free width of 60.
  I const free = I{width} - x - pR - b + pI;
  if (free != 0 && flexSum != 0) {
    for (size_t i = 0; i < children.size(); ++i) {
      TPDAUIEngineElement* c = children[i];
      if (!c->visible || c->flex == 0) continue;
      I const share = Mul(c->flex, free / flexSum);
      Place(c, c->left, c->top, I{c->width} + share, c->height);
      for (size_t j = i + 1; j < children.size(); ++j) children[j]->left = C(children[j]->left + share);
    }
  }
  if (flexSum == 0) {
    I const shift = main == kEnd ? free : (main == kCenter ? free / 2 : 0);
    for (TPDAUIEngineElement* c : children) {
      if (c->visible) c->left = C(c->left + shift);
    }
  }
  if (layout == kHorizontalAutoLeftToRight && rtl) {
    for (TPDAUIEngineElement* c : children) {
      // Mirrors the finished positions, so it has to follow the flex and pack steps: in a width of
      // 300, a child of 50 at left 20 goes to 230.
      if (c->visible) c->left = C(I{width} - c->width - c->left);
    }
  }
  if ((layout == kHorizontalSpaced || layout == kHorizontalInvertedSpaced) && count >= 2) {
    I const spare = std::max<I>(free, 0);
    // Flexible children have already taken the free width, so no gap is added beside them.
    // Otherwise 60 spare pixels and three children give gaps of 30; the count of at least 2 keeps
    // the divisor above zero.
    I const gap = flexSum > 0 ? 0 : spare / (count - 1);
    I end = 0;
    bool first = true;
    std::vector<TPDAUIEngineElement*> spaced;
    for (TPDAUIEngineElement* c : children) {
      if (!c->visible) continue;
      if (c->flex == 0) {
        if (!first) c->left = C(end + c->margin.left + gap);
        first = false;
        spaced.push_back(c);
      }
      // Taken after the child has moved, so the gaps add up: three children of 40 with a gap of 30
      // and no margins stand at 0, 70 and 140.
      end = I{c->left} + c->width + c->margin.right;
    }
    I const back = main == kEnd ? spare : (main == kCenter ? spare / 2 : 0);
    for (TPDAUIEngineElement* c : spaced) c->left = C(c->left - back);
  }
}

// Expects the point in the parent's coordinates and turns it into the box's own before asking the
// children, so each level undoes one offset. The answer is the element found deepest down, this
// box, or null.
TPDAUIEngineElement* TPDAUIEngineElementBox::HitTest(int x, int y) {
  int const cx = static_cast<int>(std::clamp<int64_t>(int64_t{x} - left, INT_MIN, INT_MAX));
  int const cy = static_cast<int>(std::clamp<int64_t>(int64_t{y} - top, INT_MIN, INT_MAX));
  // The right and bottom edges lie outside: a left of 10 with a width of 50 covers 10 to 59. The
  // sums are made in 64 bits so that large bounds cannot wrap.
  bool const inside = left <= x && x < int64_t{left} + width && top <= y && y < int64_t{top} + height;
  if (inside) {
    if (layout == kVerticalInverted || layout == kAbsolute || layout == kStack || layout == kStackInverted) {
      // Searches from the last child back. In the absolute and plain stack layouts later children
      // are painted over earlier ones, so the one on top is found first.
      for (auto c = children.rbegin(); c != children.rend(); ++c) {
        if (!(*c)->visible) continue;
        TPDAUIEngineElement* hit = (*c)->HitTest(cx, cy);
        if (hit != nullptr && hit->visible) return hit;
      }
      return nullptr;
    }
    if (layout == kVerticalScroll) {
      // The bar is asked before the children because a floating bar lies over them, and with the
      // unscrolled point because it does not move with the content.
      if (scrollBar != nullptr && scrollBar->visible &&
          scrollBar->ContainsPoint(Sum(cx, -int64_t{scrollBar->left}), Sum(cy, -int64_t{scrollBar->top})))
        return scrollBar;
      // Undoes the shift that Draw applies: a point 50 below the box's top with a scroll position
      // of 100 is looked up at 150.
      int const sy = Sum(cy, scrollBar != nullptr ? scrollBar->scrollPosition : 0);
      for (TPDAUIEngineElement* c : children) {
        if (!c->visible) continue;
        TPDAUIEngineElement* hit = c->HitTest(cx, sy);
        if (hit != nullptr) return hit;
      }
      // A point between the children belongs to the scrolling box itself, whether or not it has a
      // background.
      return this;
    }
    for (TPDAUIEngineElement* c : children) {
      if (!c->visible) continue;
      TPDAUIEngineElement* hit = c->HitTest(cx, cy);
      if (hit != nullptr) return hit;
    }
    // A box without a background lets the point through, so that whatever lies behind it can be
    // found.
    return backgrounds[kNormal].kind != TPDAUIEngineBackground::kNone ? this : nullptr;
  }
  // Children may stick out of their box.
  if (layout == kVerticalInverted || (layout >= kAbsolute && layout <= kVerticalScroll)) return nullptr;
  for (TPDAUIEngineElement* c : children) {
    if (!c->visible) continue;
    TPDAUIEngineElement* hit = c->HitTest(cx, cy);
    // Outside the box a child counts only if it has a background.
    if (hit != nullptr && hit->backgrounds[kNormal].kind != TPDAUIEngineBackground::kNone) return hit;
  }
  return nullptr;
}

// Depth first, with the box's own number ahead of its bar and its children. The bar is asked
// separately because it is not in the child list.
TPDAUIEngineElement* TPDAUIEngineElementBox::FindById(int n) {
  if (n == numericId) return this;
  if (layout == kVerticalScroll && scrollBar != nullptr && scrollBar->FindById(n) != nullptr) return scrollBar;
  for (TPDAUIEngineElement* c : children) {
    TPDAUIEngineElement* found = c->FindById(n);
    if (found != nullptr) return found;
  }
  return nullptr;
}

TPDAUIEngineElement* TPDAUIEngineElementBox::FindByClass(char const* text) {
  if (TPDAUIEngineElement::FindByClass(text) != nullptr) return this;
  for (TPDAUIEngineElement* c : children) {
    TPDAUIEngineElement* found = c->FindByClass(text);
    if (found != nullptr) return found;
  }
  return nullptr;
}

// Lists each child before its own descendants; the box itself and its bar are left out. With
// onlyActive, a hidden or disabled child takes its whole subtree out of the list.
void TPDAUIEngineElementBox::CollectElements(VectorP<TPDAUIEngineElement>& list, bool onlyActive) {
  for (TPDAUIEngineElement* c : children) {
    if (onlyActive && (!c->visible || !c->enabled)) continue;
    list.Insert(c);
    c->CollectElements(list, onlyActive);
  }
}

TRectIG TPDAUIEngineElementBox::GetScreenRect() {
  TRectIG r = TPDAUIEngineElement::GetScreenRect();
  if (layout == kVerticalScroll && scrollBar != nullptr) {
    // Both edges move up by the same amount, so the height is kept: top 100 and bottom 400 with a
    // scroll position of 30 become 70 and 370.
    r.top = Sum(r.top, -int64_t{scrollBar->scrollPosition});
    r.bottom = Sum(r.bottom, -int64_t{scrollBar->scrollPosition});
  }
  return r;
}

TRectIG TPDAUIEngineElementBox::GetContentScreenRect() {
  TRectIG r = TPDAUIEngineElement::GetContentScreenRect();
  if (layout == kVerticalScroll && scrollBar != nullptr) {
    r.top = Sum(r.top, -int64_t{scrollBar->scrollPosition});
    r.bottom = Sum(r.bottom, -int64_t{scrollBar->scrollPosition});
  }
  return r;
}

void TPDAUIEngineElementBox::OnMouseWheel(int x, int y, int delta) {
  if (layout == kVerticalScroll && scrollBar != nullptr) {
    scrollBar->OnMouseWheel(x, y, delta);
    return;
  }
  TPDAUIEngineElement::OnMouseWheel(x, y, delta);
}

// Searches depth first and stops at the first match. If a mandatory element is missing, the engine
// shows the message and is told to terminate; the caller still gets null should control return.
TPDAUIEngineElement* TPDAUIEngineElementBox::FindElement(char const* text, bool mandatory) {
  std::string const wanted = text != nullptr ? text : "";
  TPDAUIEngineElement* found = nullptr;
  if (wanted == id.c_str()) {
    found = this;
  } else {
    for (TPDAUIEngineElement* c : children) {
      auto* box = dynamic_cast<TPDAUIEngineElementBox*>(c);
      if (box != nullptr) {
        // Nested boxes are searched as not mandatory, because a miss in one branch is no error
        // while others remain. Only the outermost call reports.
        found = box->FindElement(text, false);
      } else if (wanted == c->id.c_str()) {
        found = c;
      }
      if (found != nullptr) break;
    }
  }
  if (found == nullptr && mandatory && engine != nullptr) {
    std::string const message = "Element '" + wanted + "' not found in xml.";
    engine->ShowErrorMessage(message.c_str(), engine->skinSettings.applicationName.c_str());
    engine->Terminate();
  }
  return found;
}

// Lets the keyboard press a box that has a command. The command itself waits for OnKeyUp; other
// keys, and boxes without a command, go to the base.
void TPDAUIEngineElementBox::OnKeyDown(int key, bool& handled) {
  if ((key == kEnter || key == kSpace) && !onCommand.IsEmpty()) {
    pressed = true;
    handled = true;
    Invalidate();
    return;
  }
  TPDAUIEngineElement::OnKeyDown(key, handled);
}

void TPDAUIEngineElementBox::OnKeyUp(int key, bool& handled, int a) {
  if ((key == kEnter || key == kSpace) && !onCommand.IsEmpty()) {
    pressed = false;
    handled = true;
    Invalidate();
    // Comes last, after the pressed state is cleared and the redraw requested: a command may
    // change the page, and nothing of the box is touched after it.
    RaiseCommand(onCommand.c_str(), 0, 0, true);
    return;
  }
  TPDAUIEngineElement::OnKeyUp(key, handled, a);
}

// The children are detached and deleted while the box is still attached, and only then the box
// itself. Removing a box thus takes its whole subtree down, since each nested box does the same.
void TPDAUIEngineElementBox::Detach() {
  DeleteAllChildren();
  TPDAUIEngineElement::Detach();
}

// Copies the settings and clones the children deeply. The layout has to be copied before the loop,
// because AddsAtTheFront reads it. A source that is not a box contributes only the base's part.
void TPDAUIEngineElementBox::CopyFrom(TPDAUIEngineElement const& from) {
  TPDAUIEngineElement::CopyFrom(from);
  auto const* box = dynamic_cast<TPDAUIEngineElementBox const*>(&from);
  if (box == nullptr) return;
  layout = box->layout;
  columns = box->columns;
  rows = box->rows;
  cardIndex = box->cardIndex;
  skipCells = box->skipCells;
  boxScale = box->boxScale;
  if (layout == kVerticalScroll) {
    // The copy scrolls on a bar of its own, made as Create makes it from the template's settings.
    auto* bar = new TPDAUIEngineElementVScrollBar;
    // Only the settings are carried over; the scroll position is not, so the copy does not start
    // at the template's position. A template without a bar gives one with default settings.
    if (box->scrollBar != nullptr) {
      bar->scrollTrackVisible = box->scrollBar->scrollTrackVisible;
      bar->timerInterval = box->scrollBar->timerInterval;
      bar->autoScroll = box->scrollBar->autoScroll;
      bar->smothScroll = box->scrollBar->smothScroll;
      bar->scrollMode = box->scrollBar->scrollMode;
    }
    CreateScrollBar(bar);
  }
  int const n = static_cast<int>(box->children.size());
  // Front insertion of the inverted layouts keeps the order when the last is added first.
  for (int k = 0; k < n; ++k) {
    // A reversed list C, B, A is cloned as A, B, C; each goes in at the front, which gives C, B, A
    // again.
    TPDAUIEngineElement* c = box->children[static_cast<size_t>(AddsAtTheFront() ? n - 1 - k : k)]->Clone();
    // Create gets neither node nor stream, so it links the clone to this engine, page and parent
    // without reading anything over the copied values.
    if (c != nullptr) AddChild(c, nullptr, nullptr);
  }
}

void TPDAUIEngineElementBox::AdjustFont() {
  TPDAUIEngineElement::AdjustFont();
  for (TPDAUIEngineElement* c : children) c->AdjustFont();
}

void TPDAUIEngineElementBox::TranslateTexts() {
  TPDAUIEngineElement::TranslateTexts();
  for (TPDAUIEngineElement* c : children) c->TranslateTexts();
}

// Adds up the subtree recursively, the bar included. The storage of the child vector is not
// counted.
int TPDAUIEngineElementBox::GetMemorySize() {
  int n = static_cast<int>(sizeof(TPDAUIEngineElementBox));
  for (TPDAUIEngineElement* c : children) n += c->GetMemorySize();
  if (scrollBar != nullptr) n += scrollBar->GetMemorySize();
  return n;
}

// The order of the fields is the format that ReadBoxStream reads, so both must change together.
// The children follow in list order, which for inverted layouts is already the final one; the
// reader therefore appends them.
void TPDAUIEngineElementBox::Save(TFicheroZKV& f) {
  TPDAUIEngineElement::Save(f);
  f << layout << columns << rows << cardIndex << skipCells << floatingScrollBar << boxScale
    << static_cast<int>(children.size());
  if (layout == kVerticalScroll) {
    // A scrolling box without a bar still writes a bar record, filled with defaults, because the
    // reader expects those bytes for this layout.
    TPDAUIEngineElementVScrollBar const defaults;
    TPDAUIEngineElementVScrollBar const& bar = scrollBar != nullptr ? *scrollBar : defaults;
    f << bar.scrollTrackVisible << static_cast<unsigned int>(bar.timerInterval) << bar.autoScroll << bar.smothScroll
      << bar.scrollMode;
  }
  // Children are read back with the box scale in place: written with it, their sizes come back.
  ScaleInPlace scale(*this);
  for (TPDAUIEngineElement* c : children) c->Save(f);
}
