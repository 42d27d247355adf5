#include "app/elements/pdaui_engine_element_box.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/elements/pdaui_engine_command.h"
#include "app/uiengine/pdaui_engine.h"
#include "app/uiengine/pdaui_engine_resources.h"
#include "app/uiengine/pdaui_engine_skin_settings.h"
#include "app/uiengine/pdaui_engine_xml.h"
#include "engine/graphics/images/dib_ig.h"

namespace {

int const kEnter = 13;
int const kSpace = 32;

TPDAUIEngineElement* MakeBox() { return new TPDAUIEngineElementBox; }

// The factory's row of boxes.
bool const kRegistered = [] {
  TPDAUIEngine::ElementClasses().push_back({"box", &MakeBox});
  return true;
}();

}  // namespace

char const* const TPDAUIEngineElementBox::kLayoutWords[kNumLayouts] = {
    "Vertical", "VerticalInverted", "Horizontal", "HorizontalInverted", "HorizontalAutoLeftToRightLayout",
    "Flow",     "Absolute",         "Stack",      "StackInverted",      "VerticalScroll",
    "Table",    "CardVertical",     "CardHorizontal", "Auto",           "HorizontalSpaced",
    "VerticalSpaced", "HorizontalInvertedSpaced"};

TPDAUIEngineElementBox::ScaleInPlace::ScaleInPlace(TPDAUIEngineElementBox const& box) : scale_(nullptr), previous_(0) {
  if (box.boxScale == 0.0f || box.engine == nullptr || box.engine->compileSkins) return;
  scale_ = &box.engine->skinSettings.scale;
  previous_ = *scale_;
  *scale_ = box.boxScale;
}

TPDAUIEngineElementBox::ScaleInPlace::~ScaleInPlace() {
  if (scale_ != nullptr) *scale_ = previous_;
}

TPDAUIEngineElementBox::TPDAUIEngineElementBox()
    : layout(kVertical), columns(4), rows(4), cardIndex(0), skipCells(0), floatingScrollBar(false), boxScale(0.0f) {
  (void)kRegistered;
  tag = "box";
  pack = kStretch;
  align = kStretch;
  children.reserve(10);
}

bool TPDAUIEngineElementBox::Create(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* up,
                                    TPDAUIEngineXml const* node, TFicheroZKV* stream) {
  bool const ok = TPDAUIEngineElement::Create(e, p, up, node, stream);
  if (stream == nullptr && node != nullptr) ReadBoxNode(*node);
  // A scrolling box of a right-to-left skin scrolls from the other side.
  if (engine != nullptr && engine->skinSettings.rightToLeft && layout == kVerticalScroll && !engine->compileSkins) {
    if (backgrounds[kNormal].image != nullptr) {
      TPDAUIEngineImageFilterFlipH flip;
      flip.Apply(*backgrounds[kNormal].image);
    }
    std::swap(padding.left, padding.right);
  }
  return ok;
}

void TPDAUIEngineElementBox::ReadBoxNode(TPDAUIEngineXml const& node) {
  TPDAUIEngineSkinSettings const* settings = engine != nullptr ? &engine->skinSettings : g_PDAUIEngineSkinSettings;
  int const v = settings != nullptr ? settings->themeMode : 0;
  DString text;
  node.GetAttribute(text, "layout", "", -1);
  for (int i = 0; i < kNumLayouts; ++i) {
    if (std::string(text.c_str()) == kLayoutWords[i]) layout = i;
  }
  if (layout == kVerticalScroll) floatingScrollBar = node.GetAttributeBool("showVerticalScrollBarFloating", floatingScrollBar, 0);
  rows = node.GetAttributeInt("layoutRows", rows, 1.0f, 0);
  columns = node.GetAttributeInt("layoutColumns", columns, 1.0f, 0);
  cardIndex = node.GetAttributeInt("layoutCardIndex", cardIndex, 1.0f, 0);
  skipCells = node.GetAttributeInt("layoutTableSkipCells", skipCells, 1.0f, 0);
  boxScale = node.GetAttributeFloat("boxScale", boxScale, v);
  // Above this screen scale boxes follow the screen.
  if (settings != nullptr && settings->scale > 1.4f) boxScale = 0.0f;
  if (engine == nullptr) return;
  ScaleInPlace scale(*this);
  for (int i = 0; i < node.children.Count(); ++i) {
    TPDAUIEngineXml const& child = node.children[i];
    std::string childTag = child.name.c_str();
    if (childTag == "usercontrol") {
      DString type;
      childTag = std::string("usercontrol/") + child.GetAttribute(type, "type", "", -1).c_str();
    }
    TPDAUIEngineElement* e = engine->CreateElement(childTag.c_str());
    if (e != nullptr) AddChild(e, &child, nullptr);
  }
}

TPDAUIEngineElementBox::~TPDAUIEngineElementBox() {
  // Children go first, while the box and its page are still whole.
  for (TPDAUIEngineElement* c : children) delete c;
  children.clear();
}

bool TPDAUIEngineElementBox::AddsAtTheFront() const {
  return layout == kVerticalInverted || layout == kHorizontalInverted || layout == kHorizontalInvertedSpaced;
}

void TPDAUIEngineElementBox::AddChild(TPDAUIEngineElement* child, TPDAUIEngineXml const* node, TFicheroZKV* stream) {
  if (child == nullptr) return;
  if (AddsAtTheFront()) {
    children.insert(children.begin(), child);
  } else {
    children.push_back(child);
  }
  ScaleInPlace scale(*this);
  child->Create(engine, page, this, node, stream);
}

void TPDAUIEngineElementBox::InsertChild(TPDAUIEngineElement* child, int index, TPDAUIEngineXml const* node,
                                         TFicheroZKV* stream) {
  if (child == nullptr) return;
  if (index < 0 || index > static_cast<int>(children.size())) index = static_cast<int>(children.size());
  children.insert(children.begin() + index, child);
  if (engine != nullptr) child->Create(engine, page, this, node, stream);
}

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

int TPDAUIEngineElementBox::IndexOfChild(TPDAUIEngineElement const* child) const {
  for (size_t i = 0; i < children.size(); ++i) {
    if (children[i] == child) return static_cast<int>(i);
  }
  return -1;
}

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
  for (TPDAUIEngineElement* c : gone) c->Detach();
  for (TPDAUIEngineElement* c : gone) delete c;
}

namespace {

bool VerticalFamily(int l) {
  return l == TPDAUIEngineElementBox::kVertical || l == TPDAUIEngineElementBox::kVerticalInverted ||
         l == TPDAUIEngineElementBox::kVerticalSpaced;
}

bool HorizontalFamily(int l) {
  return l == TPDAUIEngineElementBox::kHorizontal || l == TPDAUIEngineElementBox::kHorizontalInverted ||
         l == TPDAUIEngineElementBox::kHorizontalAutoLeftToRight || l == TPDAUIEngineElementBox::kHorizontalSpaced ||
         l == TPDAUIEngineElementBox::kHorizontalInvertedSpaced;
}

bool IsCard(int l) { return l == TPDAUIEngineElementBox::kCardVertical || l == TPDAUIEngineElementBox::kCardHorizontal; }

int ToInt(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return INT_MAX;
  if (v <= -2147483648.0) return INT_MIN;
  return static_cast<int>(v);
}

int Sum(int64_t a, int64_t b) { return static_cast<int>(std::clamp<int64_t>(a + b, INT_MIN, INT_MAX)); }

int Capped(int64_t v, int minimum, int maximum) {
  if (v < minimum) v = minimum;
  if (v > maximum) v = maximum;
  return static_cast<int>(v);
}

}  // namespace

int TPDAUIEngineElementBox::GetPreferredHeight(int w) {
  ScaleInPlace scale(*this);
  TPDAUIEngineBorder const& b = borders[kNormal];
  int64_t content = 0;
  if (VerticalFamily(layout)) {
    for (TPDAUIEngineElement* c : children) {
      if (c->visible) content += int64_t{c->GetPreferredHeight(w)} + c->margin.top + c->margin.bottom + padding.inner;
    }
  } else if (HorizontalFamily(layout)) {
    int64_t narrowed = w;
    for (TPDAUIEngineElement* c : children) {
      if (c->visible && c->minimumWidth > 0) narrowed -= c->minimumWidth;
    }
    for (TPDAUIEngineElement* c : children) {
      if (!c->visible) continue;
      int64_t const given = narrowed + c->minimumWidth;
      int const h = c->GetPreferredHeight(static_cast<int>(given < INT_MIN ? INT_MIN : given));
      content = std::max<int64_t>(content, int64_t{h} + c->margin.top + c->margin.bottom);
    }
  } else if (IsCard(layout)) {
    if (cardIndex >= 0 && cardIndex < static_cast<int>(children.size()) && children[cardIndex]->visible) {
      TPDAUIEngineElement* c = children[static_cast<size_t>(cardIndex)];
      content = int64_t{c->GetPreferredHeight(w)} + c->margin.top + c->margin.bottom;
    }
  }
  return Capped(int64_t{b.GetTopWidth()} + b.GetBottomWidth() + padding.top + padding.bottom + content, minimumHeight,
                maximumHeight);
}

int TPDAUIEngineElementBox::GetPreferredWidth(int h) {
  ScaleInPlace scale(*this);
  TPDAUIEngineBorder const& b = borders[kNormal];
  int64_t content = 0;
  if (VerticalFamily(layout)) {
    for (TPDAUIEngineElement* c : children) {
      if (c->visible) content = std::max<int64_t>(content, int64_t{c->GetPreferredWidth(h)} + c->margin.left + c->margin.right);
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
      if (c->visible) c->SetBounds(c->left, c->top, c->width, c->height);
    }
  } else if (layout == kStack || layout == kStackInverted) {
    int const b = borders[kNormal].width;
    for (TPDAUIEngineElement* c : children) {
      if (!c->visible) continue;
      TPDAUIEngineMargin const& m = c->margin;
      c->SetBounds(b + m.left + padding.left, b + m.top + padding.top,
                   width - 2 * b - m.left - m.right - padding.left - padding.right,
                   height - 2 * b - m.top - m.bottom - padding.top - padding.bottom);
    }
  } else if (layout == kTable) {
    LayOutTable();
  } else if (IsCard(layout)) {
    LayOutCards();
  } else if (layout == kAutoGrid) {
    LayOutAutoGrid();
  }
}

void TPDAUIEngineElementBox::LayOutFlow() {
  int const b = borders[kNormal].width;
  int x = padding.left;
  int rowTop = padding.top;
  int rowHeight = 0;
  size_t rowStart = 0;
  // The finished row moves right by the space its end leaves, for pack End or Center.
  auto shiftRow = [&](size_t end) {
    if (pack != kEnd && pack != kCenter) return;
    int const space = left + width - x - padding.right - padding.left;
    if (space <= 0) return;
    int const by = pack == kEnd ? space : space / 2;
    for (size_t i = rowStart; i < end; ++i) {
      if (children[i]->visible) children[i]->left += by;
    }
  };
  for (size_t i = 0; i < children.size(); ++i) {
    TPDAUIEngineElement* c = children[i];
    if (!c->visible) continue;
    TPDAUIEngineMargin const& m = c->margin;
    int const w = c->GetPreferredWidth(height - 2 * b - m.top - m.bottom - padding.top - padding.bottom);
    int const h = c->GetPreferredHeight(width - 2 * b - m.left - m.right - padding.left - padding.right);
    if (int64_t{x} + m.left + w + m.right >= int64_t{left} + width - padding.left - padding.right && rowHeight != 0) {
      shiftRow(i);
      rowStart = i;
      x = padding.left;
      rowTop += rowHeight + padding.inner;
      c->SetBounds(padding.left + m.left, rowTop + m.top, w, h);
    } else {
      c->SetBounds(x + m.left, rowTop + m.top, w, h);
    }
    x += m.left + m.right + c->width + padding.inner;
    rowHeight = std::max(rowHeight, m.top + m.bottom + c->height);
  }
  shiftRow(children.size());
}

void TPDAUIEngineElementBox::LayOutTable() {
  int const b = borders[kNormal].width;
  int const cols = columns < 1 ? 1 : columns;
  int const rowCount = rows < 1 ? 1 : rows;
  int const cw = static_cast<int>(std::floor(
      static_cast<float>(width - 2 * b - padding.inner * (cols - 1) - padding.left - padding.right) / static_cast<float>(cols)));
  int const d = height - 2 * b - padding.inner * (rowCount - 1) - padding.top - padding.bottom;
  int const ch = static_cast<int>(std::floor(static_cast<float>(d) / static_cast<float>(rowCount)));
  int row = skipCells < 1 ? 0 : skipCells / cols;
  int column = skipCells < 1 ? 0 : skipCells % cols;
  int x = b + padding.left + column * (cw + padding.inner);
  int y = b + padding.top + row * (ch + padding.inner);
  for (TPDAUIEngineElement* c : children) {
    if (!c->visible) continue;
    // The first row takes the rounding remainder.
    int const rowHeight = row == 0 ? d - (rowCount - 1) * ch : ch;
    TPDAUIEngineMargin const& m = c->margin;
    c->SetBounds(x + m.left, y + m.top, cw * c->colspan - m.left - m.right, rowHeight - m.top - m.bottom);
    column += c->colspan;
    if (column < cols) {
      x += cw * c->colspan + padding.inner;
    } else {
      column = 0;
      ++row;
      x = b + padding.left;
      y += rowHeight + padding.inner;
    }
  }
}

void TPDAUIEngineElementBox::LayOutCards() {
  int const b = borders[kNormal].width;
  for (size_t i = 0; i < children.size(); ++i) {
    TPDAUIEngineElement* c = children[i];
    if (!c->visible) continue;
    TPDAUIEngineMargin const& m = c->margin;
    int const fullW = width - 2 * b - m.left - m.right - padding.left - padding.right;
    int const fullH = height - 2 * b - m.top - m.bottom - padding.top - padding.bottom;
    int const x = b + m.left + padding.left;
    int const y = b + m.top + padding.top;
    if (layout == kCardVertical) {
      int const w = c->flex != 0 ? fullW : c->GetPreferredWidth(fullH);
      c->SetBounds(x, y, w, fullH);
      int const space = width - 2 * b - m.right - m.left - w - padding.right - padding.left;
      if (pack == kEnd) c->left += space;
      if (pack == kCenter) c->left += space / 2;
      continue;
    }
    if (static_cast<int>(i) != cardIndex) continue;
    int const h = c->flex != 0 ? fullH : c->GetPreferredHeight(fullW);
    if (align == kEnd) {
      c->SetBounds(x, height - h - m.top - b - padding.bottom, fullW, h);
    } else if (align == kStretch) {
      c->SetBounds(x, y, fullW, fullH);
    } else if (align == kStart || align == kCenter) {
      c->SetBounds(x, y, fullW, h);
    }
  }
}

void TPDAUIEngineElementBox::LayOutAutoGrid() {
  size_t const n = children.size();
  columns = n == 1 || n == 2 ? 1 : (n <= 6 && n > 0 ? 2 : 3);
  rows = n == 1 ? 1 : (n == 2 || n == 3 || n == 4 ? 2 : (n == 5 || n == 6 ? 3 : 3));
  int const b = borders[kNormal].width;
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
  if (layout == kStackInverted) {
    for (auto c = children.rbegin(); c != children.rend(); ++c) {
      if ((*c)->visible) (*c)->Draw(dc, cx, cy);
    }
    return;
  }
  for (TPDAUIEngineElement* c : children) {
    if (c->visible) c->Draw(dc, cx, cy);
  }
}

void TPDAUIEngineElementBox::LayOutVertical() {
  TPDAUIEngineBorder const& b = borders[kNormal];
  bool const rtl = engine != nullptr && engine->skinSettings.rightToLeft;
  int const cross = align == kAuto ? (rtl ? kEnd : kStart) : align;
  int const bT = b.GetTopWidth(), bB = b.GetBottomWidth(), bL = b.GetLeftWidth(), bR = b.GetRightWidth();
  int y = bT + padding.top;
  int count = 0;
  int flexSum = 0;
  for (TPDAUIEngineElement* c : children) {
    if (!c->visible) continue;
    int const avail = width - c->margin.left - c->margin.right - bL - bR - padding.left - padding.right;
    int const h = c->GetPreferredHeight(avail);
    int const x0 = bL + padding.left + c->margin.left;
    int const cy = y + c->margin.top;
    if (cross == kStretch) {
      c->SetBounds(x0, cy, avail, h);
    } else if (cross == kStart) {
      c->SetBounds(x0, cy, c->GetPreferredWidth(h), h);
    } else if (cross == kCenter) {
      int const cw = c->GetPreferredWidth(h);
      c->SetBounds((width - bR - bL - padding.right - padding.left) / 2 - cw / 2 + x0, cy, cw, h);
    } else if (cross == kEnd) {
      int const cw = c->GetPreferredWidth(h);
      c->SetBounds(width - bR - padding.right - cw + c->margin.left, cy, cw, h);
    }
    y += c->margin.top + c->margin.bottom + c->height + padding.inner;
    ++count;
    flexSum += c->flex;
  }
  int const free = height - y - bB - padding.bottom + padding.inner;
  if (free != 0 && flexSum != 0) {
    for (size_t i = 0; i < children.size(); ++i) {
      TPDAUIEngineElement* c = children[i];
      if (!c->visible || c->flex == 0) continue;
      int const share = c->flex * (free / flexSum);
      c->SetBounds(c->left, c->top, c->width, c->height + share);
      for (size_t j = i + 1; j < children.size(); ++j) {
        if (!children[j]->IsPopup()) children[j]->top += share;
      }
    }
  }
  if (flexSum == 0) {
    int const shift = pack == kEnd ? free : (pack == kCenter ? free / 2 : 0);
    for (TPDAUIEngineElement* c : children) {
      if (c->visible) c->top += shift;
    }
  }
  if (layout == kVerticalSpaced && count >= 2) {
    int const spare = std::max(free, 0);
    int const gap = spare / (count - 1);
    TPDAUIEngineElement* previous = nullptr;
    int previousTop = 0;
    for (TPDAUIEngineElement* c : children) {
      if (!c->visible) continue;
      int const originalTop = c->top;
      if (previous != nullptr) c->top = previousTop + previous->height + previous->margin.bottom + c->margin.top + gap;
      previous = c;
      previousTop = originalTop;
    }
    int const back = pack == kEnd ? spare : (pack == kCenter ? spare / 2 : 0);
    for (TPDAUIEngineElement* c : children) {
      if (c->visible) c->top -= back;
    }
  }
}

void TPDAUIEngineElementBox::LayOutHorizontal() {
  int const b = borders[kNormal].width;
  bool const rtl = engine != nullptr && engine->skinSettings.rightToLeft;
  int const main = pack == kAuto ? (rtl ? kEnd : kStart) : pack;
  int x = b + padding.left;
  int count = 0;
  int flexSum = 0;
  for (TPDAUIEngineElement* c : children) {
    if (!c->visible) continue;
    int const avail = height - 2 * b - c->margin.top - c->margin.bottom - padding.top - padding.bottom;
    int const w = c->GetPreferredWidth(avail);
    int const y0 = b + padding.top + c->margin.top;
    int const cx = x + c->margin.left;
    if (align == kStretch) {
      c->SetBounds(cx, y0, w, avail);
    } else if (align == kCenter) {
      int const ch = c->GetPreferredHeight(w);
      c->SetBounds(cx, (height - 2 * b - padding.bottom - padding.top) / 2 + y0 - ch / 2, w, ch);
    } else if (align == kEnd) {
      int const ch = c->GetPreferredHeight(w);
      c->SetBounds(cx, y0 + height - 2 * b - ch - padding.bottom - padding.top, w, ch);
    } else if (align == kStart) {
      c->SetBounds(cx, y0, w, c->GetPreferredHeight(w));
    }
    x += c->margin.left + c->margin.right + c->width + padding.inner;
    ++count;
    flexSum += c->flex;
  }
  int const free = width - x - padding.right - b + padding.inner;
  if (free != 0 && flexSum != 0) {
    for (size_t i = 0; i < children.size(); ++i) {
      TPDAUIEngineElement* c = children[i];
      if (!c->visible || c->flex == 0) continue;
      int const share = c->flex * (free / flexSum);
      c->SetBounds(c->left, c->top, c->width + share, c->height);
      for (size_t j = i + 1; j < children.size(); ++j) children[j]->left += share;
    }
  }
  if (flexSum == 0) {
    int const shift = main == kEnd ? free : (main == kCenter ? free / 2 : 0);
    for (TPDAUIEngineElement* c : children) {
      if (c->visible) c->left += shift;
    }
  }
  if (layout == kHorizontalAutoLeftToRight && rtl) {
    for (TPDAUIEngineElement* c : children) {
      if (c->visible) c->left = width - c->width - c->left;
    }
  }
  if ((layout == kHorizontalSpaced || layout == kHorizontalInvertedSpaced) && count >= 2) {
    int const spare = std::max(free, 0);
    int const gap = flexSum > 0 ? 0 : spare / (count - 1);
    int end = 0;
    bool first = true;
    std::vector<TPDAUIEngineElement*> spaced;
    for (TPDAUIEngineElement* c : children) {
      if (!c->visible) continue;
      if (c->flex == 0) {
        if (!first) c->left = end + c->margin.left + gap;
        first = false;
        spaced.push_back(c);
      }
      end = c->left + c->width + c->margin.right;
    }
    int const back = main == kEnd ? spare : (main == kCenter ? spare / 2 : 0);
    for (TPDAUIEngineElement* c : spaced) c->left -= back;
  }
}

TPDAUIEngineElement* TPDAUIEngineElementBox::HitTest(int x, int y) {
  int const cx = static_cast<int>(std::clamp<int64_t>(int64_t{x} - left, INT_MIN, INT_MAX));
  int const cy = static_cast<int>(std::clamp<int64_t>(int64_t{y} - top, INT_MIN, INT_MAX));
  bool const inside = left <= x && x < int64_t{left} + width && top <= y && y < int64_t{top} + height;
  if (inside) {
    if (layout == kVerticalInverted || layout == kAbsolute || layout == kStack || layout == kStackInverted) {
      for (auto c = children.rbegin(); c != children.rend(); ++c) {
        if (!(*c)->visible) continue;
        TPDAUIEngineElement* hit = (*c)->HitTest(cx, cy);
        if (hit != nullptr && hit->visible) return hit;
      }
      return nullptr;
    }
    for (TPDAUIEngineElement* c : children) {
      if (!c->visible) continue;
      TPDAUIEngineElement* hit = c->HitTest(cx, cy);
      if (hit != nullptr) return hit;
    }
    if (layout == kVerticalScroll) return this;
    return backgrounds[kNormal].kind != TPDAUIEngineBackground::kNone ? this : nullptr;
  }
  // Children may stick out of their box.
  if (layout == kVerticalInverted || (layout >= kAbsolute && layout <= kVerticalScroll)) return nullptr;
  for (TPDAUIEngineElement* c : children) {
    if (!c->visible) continue;
    TPDAUIEngineElement* hit = c->HitTest(cx, cy);
    if (hit != nullptr && hit->backgrounds[kNormal].kind != TPDAUIEngineBackground::kNone) return hit;
  }
  return nullptr;
}

TPDAUIEngineElement* TPDAUIEngineElementBox::FindById(int n) {
  if (n == numericId) return this;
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

void TPDAUIEngineElementBox::CollectElements(VectorP<TPDAUIEngineElement>& list, bool onlyActive) {
  for (TPDAUIEngineElement* c : children) {
    if (onlyActive && (!c->visible || !c->enabled)) continue;
    list.Insert(c);
    c->CollectElements(list, onlyActive);
  }
}

TPDAUIEngineElement* TPDAUIEngineElementBox::FindElement(char const* text, bool mandatory) {
  std::string const wanted = text != nullptr ? text : "";
  TPDAUIEngineElement* found = nullptr;
  if (wanted == id.c_str()) {
    found = this;
  } else {
    for (TPDAUIEngineElement* c : children) {
      auto* box = dynamic_cast<TPDAUIEngineElementBox*>(c);
      if (box != nullptr) {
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
    RaiseCommand(onCommand.c_str(), 0, 0, true);
    return;
  }
  TPDAUIEngineElement::OnKeyUp(key, handled, a);
}

void TPDAUIEngineElementBox::Detach() {
  DeleteAllChildren();
  TPDAUIEngineElement::Detach();
}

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
  int const n = static_cast<int>(box->children.size());
  // Front insertion of the inverted layouts keeps the order when the last is added first.
  for (int k = 0; k < n; ++k) {
    TPDAUIEngineElement* c = box->children[static_cast<size_t>(AddsAtTheFront() ? n - 1 - k : k)]->Clone();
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

int TPDAUIEngineElementBox::GetMemorySize() {
  int n = static_cast<int>(sizeof(TPDAUIEngineElementBox));
  for (TPDAUIEngineElement* c : children) n += c->GetMemorySize();
  return n;
}
