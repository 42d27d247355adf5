/*
 * Gives elements their common behaviour: being filled from a skin node or a compiled stream,
 * measuring themselves, finding what lies under a point and passing input up the tree. Create
 * comes first, as it sets the engine, page and parent the other methods work through. Input an
 * element does not use goes to its parent, while a click on one with a command becomes a command
 * object that climbs through OnCommand and brings the answer back. Focus, pressed element and open
 * popups are kept in the page, so Detach clears those references before it lets the page go.
 */
#include "app/elements/pdaui_engine_element.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/elements/pdaui_engine_command.h"
#include "app/elements/pdaui_engine_element_box.h"
#include "app/elements/pdaui_engine_element_vscroll_bar.h"
#include "app/elements/pdaui_engine_element_page.h"
#include "app/uiengine/pdaui_engine.h"
#include "app/uiengine/pdaui_engine_skin_settings.h"
#include "app/uiengine/pdaui_engine_xml.h"
#include "engine/base/fichero_zkv.h"

namespace {

// A default no value of a skin holds: tells an absent attribute from a given one.
char const kAbsent[] = "\x7F\x01";

// The position is the number pack and align hold, and compiled pages store that number, so the
// order has to stay.
char const* const kPlacementWords[] = {"Start", "Center", "End", "Stretch", "Auto"};

// Toward zero; a result beyond an int (a stream's or skin's number at a large scale) is the nearest int,
// and no number at all is 0.
int ToInt(float v) {
  // Only a NaN differs from itself. The limits are tested before the cast because a float outside
  // them has no defined int.
  if (!(v == v)) return 0;
  if (v >= 2147483647.0f) return INT_MAX;
  if (v <= -2147483648.0f) return INT_MIN;
  return static_cast<int>(v);
}
// Coordinates of elements read from streams may lie anywhere in the int range: sums saturate.
int Sum(int64_t a, int64_t b) {
  // The parameters are 64 bits wide, so two ints add up without overflow before the limits are
  // tested.
  int64_t const v = a + b;
  return v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : static_cast<int>(v));
}
// The first sum is saturated before the third term joins: INT_MAX, 1 and -1 give INT_MAX - 1.
int Sum(int64_t a, int64_t b, int64_t c) { return Sum(Sum(a, b), c); }

// Both cut toward zero, so going there and back may lose a unit: 5 at scale 1.5 becomes 7, and 7 /
// 1.5 becomes 4.
int Scaled(int v, float s) { return ToInt(static_cast<float>(v) * s); }
int Unscaled(int v, float s) { return ToInt(static_cast<float>(v) / s); }

// The attribute's text, or false when the node does not hold it.
bool Given(TPDAUIEngineXml const& node, char const* name, int variant, DString& text) {
  node.GetAttribute(text, name, kAbsent, variant);
  return std::string(text.c_str()) != kAbsent;
}

// No attribute, or a word outside the list, leaves the value as it was; the match is exact,
// capitals included.
void PlacementWord(TPDAUIEngineXml const& node, char const* name, int variant, int& value) {
  DString text;
  node.GetAttribute(text, name, "", variant);
  for (int i = 0; i < 5; ++i) {
    if (std::string(text.c_str()) == kPlacementWords[i]) value = i;
  }
}

// An attribute given as empty clears the field, while an absent one keeps it.
void Text(TPDAUIEngineXml const& node, char const* name, int variant, DString& field) {
  DString text;
  if (Given(node, name, variant, text)) field = text;
}

bool Holds(TFicheroZKV& f, int64_t bytes) { return f.FileSize64() - f.PosActual64() >= bytes; }

// The compiled form of a text: a 16-bit length, the characters and a zero byte.
bool ReadString(TFicheroZKV& f, DString& text) {
  if (!Holds(f, 2)) return false;
  unsigned short length = 0;
  f >> length;
  // The length does not count the closing zero, so one more byte must be there.
  if (!Holds(f, static_cast<int64_t>(length) + 1)) return false;
  std::string bytes(static_cast<size_t>(length) + 1, '\0');
  if (!f.LeeBytes(&bytes[0], length + 1)) return false;
  // The text ends at its first zero, even when the stored length is longer. The field is assigned
  // only after the whole text was read, so a failure leaves it alone.
  bytes.resize(std::strlen(bytes.c_str()));
  text = bytes.c_str();
  return true;
}

// Works on a copy: the saved page names the packed image while the element in memory keeps its own
// name.
std::string Qbmp(DString const& name) {
  std::string s = name.c_str();
  for (size_t i = s.find(".bmp"); i != std::string::npos; i = s.find(".bmp", i + 5)) s.replace(i, 4, ".qbmp");
  return s;
}

}  // namespace

TPDAUIEngineElement::TPDAUIEngineElement()
    : engine(nullptr),
      page(nullptr),
      parent(nullptr),
      numericId(0),
      left(0),
      top(0),
      width(0),
      height(0),
      minimumHeight(0),
      minimumWidth(0),
      // Written for scale 1: reading a skin node scales them with every other absent size.
      maximumHeight(5000),
      maximumWidth(5000),
      pack(kStart),
      align(kStart),
      visible(true),
      enabled(true),
      flex(0),
      colspan(1),
      image(nullptr),
      isFocusable(false),
      isClickable(true),
      userData(nullptr),
      pressed(false),
      hover(false),
      timerInterval(0),
      timerStart(0),
      lastTick(0),
      timerRunning(false),
      allowMouseDownAfterPopupClose(true),
      focusBeforePopup(0) {
  // Black for each state and then grey for the disabled one; the other way round the loop would
  // overwrite the grey.
  for (TColorIG& c : foregrounds) c = TColorIG(0, 0, 0);
  foregrounds[kDisabled] = TColorIG(128, 128, 128);
}

// The engine was given this pointer when the timer started, so a running timer is taken out before
// the element goes.
TPDAUIEngineElement::~TPDAUIEngineElement() { StopTimer(); }

// A stream wins over a node when both are given; with neither, the element keeps the constructor's
// values and just gets its font. Only a stream can make the result false.
bool TPDAUIEngineElement::Create(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* up,
                                 TPDAUIEngineXml const* node, TFicheroZKV* stream) {
  engine = e;
  page = p;
  parent = up;
  // Ids count up from kFirstNumericId in order of creation; without an engine the id stays 0.
  if (engine != nullptr) numericId = engine->elementCounter++ + kFirstNumericId;
  bool ok = true;
  if (stream != nullptr) {
    ok = ReadStream(*stream);
    // A stream carries only image names, so the backgrounds need their pointers now; those of a
    // node were looked up while it was parsed. This also runs after a failed read, for the part
    // that did come in.
    LookUpImages(true);
    return ok;
  }
  if (node != nullptr) {
    ReadNode(*node);
  } else {
    font.CreateStockFont(nullptr);
  }
  LookUpImages(false);
  return ok;
}

void TPDAUIEngineElement::LookUpImages(bool backgroundsToo) {
  // The resources belong to the page; without one the image pointers stay as they are.
  if (page == nullptr) return;
  if (backgroundsToo) {
    for (TPDAUIEngineBackground& b : backgrounds) {
      if (!b.imageName.IsEmpty()) b.image = page->resources.GetImage(b.imageName.c_str());
    }
  }
  if (!imageName.IsEmpty()) image = page->resources.GetImage(imageName.c_str());
}

// Reads each attribute over the present value, so what the node does not give keeps its default.
// Pixel sizes pass the skin scale, while counts, flex and the timer interval pass 1.0f. The theme
// mode selects the attribute's variant. States build on each other, so the normal one has to be
// read before those copied from it.
bool TPDAUIEngineElement::ReadNode(TPDAUIEngineXml const& node) {
  // The engine's settings come first, the global ones serve an element without engine, and with
  // neither the scale is 1 and the variant 0.
  TPDAUIEngineSkinSettings const* settings = engine != nullptr ? &engine->skinSettings : g_PDAUIEngineSkinSettings;
  float const s = settings != nullptr ? settings->scale : 1.0f;
  int const v = settings != nullptr ? settings->themeMode : 0;
  DString text;
  // Asked with variant 0, so the id does not depend on the theme mode.
  node.GetAttribute(text, "id", id.c_str(), 0);
  id = text;
  left = node.GetAttributeInt("left", left, s, v);
  top = node.GetAttributeInt("top", top, s, v);
  width = node.GetAttributeInt("width", width, s, v);
  height = node.GetAttributeInt("height", height, s, v);

  // The shorthand's value is final: a side it gave and no attribute of its own names is not scaled again.
  bool const paddingAll = Given(node, "padding", v, text) && std::string(text.c_str()) != "-1";
  // The text "-1" counts as no shorthand. With padding 4 and paddingTop 6 at scale 2, all five
  // values become 8 and the top then becomes 12.
  if (paddingAll) {
    int const all = node.GetAttributeInt("padding", 0, s, v);
    padding.left = padding.top = padding.right = padding.bottom = padding.inner = all;
  }
  struct Side {
    char const* name;
    int* field;
  };
  for (Side const& side :
       {Side{"paddingTop", &padding.top}, Side{"paddingLeft", &padding.left}, Side{"paddingRight", &padding.right},
        Side{"paddingBottom", &padding.bottom}, Side{"paddingInner", &padding.inner}}) {
    // When neither attribute is given the field still holds the unscaled default, and the last
    // branch is its one scaling: 3 at scale 2 becomes 6.
    if (Given(node, side.name, v, text)) {
      *side.field = node.GetAttributeInt(side.name, 0, s, v);
    } else if (!paddingAll) {
      *side.field = Scaled(*side.field, s);
    }
  }
  // Follows the padding rules, without an inner value.
  bool const marginAll = Given(node, "margin", v, text) && std::string(text.c_str()) != "-1";
  if (marginAll) {
    int const all = node.GetAttributeInt("margin", 0, s, v);
    margin.left = margin.top = margin.right = margin.bottom = all;
  }
  for (Side const& side : {Side{"marginTop", &margin.top}, Side{"marginLeft", &margin.left},
                           Side{"marginRight", &margin.right}, Side{"marginBottom", &margin.bottom}}) {
    if (Given(node, side.name, v, text)) {
      *side.field = node.GetAttributeInt(side.name, 0, s, v);
    } else if (!marginAll) {
      *side.field = Scaled(*side.field, s);
    }
  }

  // Disabled, pressed and focus start as copies of normal, and hover as a copy of the finished
  // focus border, so this order is needed. Parse ignores an empty text, so a state without its own
  // attribute keeps the copy.
  borders[kNormal].Parse(node.GetAttribute(text, "border", "", v).c_str());
  borders[kDisabled] = borders[kNormal];
  borders[kDisabled].Parse(node.GetAttribute(text, "borderDisabled", "", v).c_str());
  borders[kPressed] = borders[kNormal];
  borders[kPressed].Parse(node.GetAttribute(text, "borderPressed", "", v).c_str());
  borders[kFocus] = borders[kNormal];
  borders[kFocus].Parse(node.GetAttribute(text, "borderFocus", "", v).c_str());
  borders[kHover] = borders[kFocus];
  borders[kHover].Parse(node.GetAttribute(text, "borderHover", "", v).c_str());

  node.GetAttribute(text, "foreground", "", v);
  // The colour is spread over all the states, the disabled one included, so the grey default lasts
  // only while no foreground is given.
  if (!text.IsEmpty()) {
    foregrounds[kNormal].DecodeFromString(text.c_str());
    for (TColorIG& c : foregrounds) c = foregrounds[kNormal];
  }
  struct Colour {
    char const* name;
    int state;
  };
  // Has to follow the spreading above, which would overwrite these single colours.
  for (Colour const& c : {Colour{"foregroundDisabled", kDisabled}, Colour{"foregroundPressed", kPressed},
                          Colour{"foregroundFocus", kFocus}, Colour{"foregroundHover", kHover}}) {
    node.GetAttribute(text, c.name, "", v);
    if (!text.IsEmpty()) foregrounds[c.state].DecodeFromString(text.c_str());
  }

  TPDAUIEngineResources* resources = page != nullptr ? &page->resources : nullptr;
  // Inherits as the borders do: pressed, disabled and focus from normal, hover from focus. The
  // copy takes the image pointer along, so a state without its own text draws the same picture.
  backgrounds[kNormal].Parse(node.GetAttribute(text, "background", "", v).c_str(), resources);
  backgrounds[kPressed] = backgrounds[kNormal];
  backgrounds[kPressed].Parse(node.GetAttribute(text, "backgroundPressed", "", v).c_str(), resources);
  backgrounds[kDisabled] = backgrounds[kNormal];
  backgrounds[kDisabled].Parse(node.GetAttribute(text, "backgroundDisabled", "", v).c_str(), resources);
  backgrounds[kFocus] = backgrounds[kNormal];
  backgrounds[kFocus].Parse(node.GetAttribute(text, "backgroundFocus", "", v).c_str(), resources);
  backgrounds[kHover] = backgrounds[kFocus];
  backgrounds[kHover].Parse(node.GetAttribute(text, "backgroundHover", "", v).c_str(), resources);

  // Parsed only when given, so a shortcut set beforehand survives.
  if (Given(node, "shortcut", v, text)) shortcut.Parse(text.c_str());
  visible = node.GetAttributeBool("visible", visible, v);
  enabled = node.GetAttributeBool("enabled", enabled, v);
  isFocusable = node.GetAttributeBool("isFocusable", isFocusable, v);
  isClickable = node.GetAttributeBool("isClickable", isClickable, v);
  minimumHeight = node.GetAttributeInt("minimumHeight", minimumHeight, s, v);
  minimumWidth = node.GetAttributeInt("minimumWidth", minimumWidth, s, v);
  maximumHeight = node.GetAttributeInt("maximumHeight", maximumHeight, s, v);
  maximumWidth = node.GetAttributeInt("maximumWidth", maximumWidth, s, v);
  flex = node.GetAttributeInt("flex", flex, 1.0f, v);
  colspan = node.GetAttributeInt("colspan", colspan, 1.0f, v);
  PlacementWord(node, "align", v, align);
  PlacementWord(node, "pack", v, pack);
  Text(node, "label", v, label);
  Text(node, "onCommand", v, onCommand);
  Text(node, "onCommandSound", v, onCommandSound);
  Text(node, "onContextMenuCommand", v, onContextMenuCommand);
  timerInterval =
      static_cast<unsigned int>(node.GetAttributeInt("timerInterval", static_cast<int>(timerInterval), 1.0f, v));

  font.bold = node.GetAttributeBool("fontBold", font.bold, v);
  font.italic = node.GetAttributeBool("fontItalic", font.italic, v);
  font.underline = node.GetAttributeBool("fontUnderline", font.underline, v);
  font.upperCase = node.GetAttributeBool("fontUpperCase", font.upperCase, v);
  font.lowerCase = node.GetAttributeBool("fontLowerCase", font.lowerCase, v);
  font.simplifyCharacters = node.GetAttributeBool("fontSimplifyCharacters", font.simplifyCharacters, v);
  font.bordered = node.GetAttributeBool("fontBordered", font.bordered, v);
  font.paddingEllipsis =
      static_cast<int16_t>(node.GetAttributeInt("fontPaddingEllipsis", font.paddingEllipsis, 1.0f, v));
  Text(node, "fontName", v, font.name);
  font.size = node.GetAttributeInt("fontSize", font.size, s, v);
  // The increments are added after scaling and are not scaled themselves: size 12 at scale 1.5
  // with an increment of 2 gives 20. A right-to-left skin adds its own increment on top.
  if (settings != nullptr) {
    font.size += settings->fontSizeIncrement;
    if (settings->rightToLeft) font.size += settings->fontSizeIncrementRightToLeft;
  }
  font.orientation = static_cast<int16_t>(node.GetAttributeInt("fontOrientation", font.orientation, 1.0f, 1));
  Text(node, "image", v, imageName);
  // Built only here, because name, size, styles and orientation must have their final values
  // first.
  font.CreateStockFont(nullptr);
  Text(node, "class", v, className);
  allowMouseDownAfterPopupClose =
      node.GetAttributeBool("allowMouseDownAfterPopupClose", allowMouseDownAfterPopupClose, 0);
  return true;
}

// Takes the fields in the order Save writes them, so a change to one needs the same change in the
// other. Save puts "*" and the tag in front; the stream must already stand behind them when this
// is called.
bool TPDAUIEngineElement::ReadStream(TFicheroZKV& f) {
  float const s = engine != nullptr ? engine->skinSettings.scale
                                    : (g_PDAUIEngineSkinSettings != nullptr ? g_PDAUIEngineSkinSettings->scale : 1.0f);
  // Every part is checked against what the stream still holds before it is read: a record cut short
  // stops there, keeping what was read.
  if (!ReadString(f, id)) return false;
  if (!Holds(f, 8 * 4)) return false;
  for (int* n : {&left, &top, &width, &height, &minimumHeight, &minimumWidth, &maximumHeight, &maximumWidth}) {
    int value = 0;
    f >> value;
    *n = Scaled(value, s);
  }
  // Borders and backgrounds test their own length, so no size check stands before them.
  for (TPDAUIEngineBorder& b : borders) {
    if (!b.Read(f)) return false;
  }
  // These are 29 bytes: five for the padding, four for the margin and four for each of five
  // foregrounds.
  if (!Holds(f, 5 + 4 + 5 * 4)) return false;
  padding.Load(f);
  margin.Load(f);
  for (TColorIG& c : foregrounds) {
    unsigned int value = 0;
    f >> value;
    c = TColorIG(static_cast<int>(value));
  }
  for (TPDAUIEngineBackground& b : backgrounds) {
    if (!b.Read(f)) return false;
  }
  if (!Holds(f, 2)) return false;
  unsigned char p = 0, a = 0;
  f >> p >> a;
  pack = p;
  align = a;
  // Compiled pages carry the size at scale 1 and none of the skin's increments.
  if (!ReadString(f, font.name) || !Holds(f, 1 + 6 + 2 + 1 + 2)) return false;
  unsigned char size = 0;
  short int orientation = 0, ellipsis = 0;
  // The order matches the size check before it: one byte for the size, six flags, two bytes of
  // orientation, the bordered flag and two bytes for the ellipsis padding.
  f >> size >> font.bold >> font.italic >> font.underline >> font.upperCase >> font.lowerCase >>
      font.simplifyCharacters >> orientation >> font.bordered >> ellipsis;
  font.size = Scaled(size, s);
  font.orientation = orientation;
  font.paddingEllipsis = ellipsis;
  font.CreateStockFont(nullptr);
  DString text;
  if (!ReadString(f, text)) return false;
  // The shortcut is stored as text and goes through the same parser as a skin's attribute.
  shortcut.Parse(text.c_str());
  if (!Holds(f, 4)) return false;
  unsigned char vis = 1, en = 1, fl = 0, cs = 1;
  f >> vis >> en >> fl >> cs;
  visible = vis != 0;
  enabled = en != 0;
  flex = fl;
  colspan = cs;
  for (DString* t : {&imageName, &label, &onCommand, &onCommandSound, &onContextMenuCommand}) {
    if (!ReadString(f, *t)) return false;
  }
  // Four bytes for the interval and one for each of the two flags.
  if (!Holds(f, 4 + 2)) return false;
  unsigned int interval = 0;
  f >> interval >> isFocusable >> isClickable;
  timerInterval = interval;
  if (!ReadString(f, className) || !Holds(f, 1)) return false;
  f >> allowMouseDownAfterPopupClose;
  return true;
}

void TPDAUIEngineElement::Save(TFicheroZKV& f) {
  float const s = engine != nullptr ? engine->skinSettings.scale
                                    : (g_PDAUIEngineSkinSettings != nullptr ? g_PDAUIEngineSkinSettings->scale : 1.0f);
  f << '*' << tag << id;
  for (int n : {left, top, width, height, minimumHeight, minimumWidth, maximumHeight, maximumWidth})
    f << Unscaled(n, s);
  for (TPDAUIEngineBorder const& b : borders) b.Write(f);
  padding.Save(f);
  margin.Save(f);
  for (TColorIG const& c : foregrounds) f << static_cast<unsigned int>(c.color);
  for (TPDAUIEngineBackground const& b : backgrounds) b.Write(f);
  f << static_cast<unsigned char>(pack) << static_cast<unsigned char>(align);
  // The size is changed on a copy, so the live font keeps its scaled size.
  TPDAUIEngineFontDesc written = font;
  written.size = Unscaled(font.size, s);
  written.Write(f);
  shortcut.Save(f);
  // Flex and colspan keep their low byte, as stored pages have them.
  f << static_cast<unsigned char>(visible ? 1 : 0) << static_cast<unsigned char>(enabled ? 1 : 0)
    << static_cast<unsigned char>(flex) << static_cast<unsigned char>(colspan);
  f << Qbmp(imageName).c_str() << label << onCommand << onCommandSound << onContextMenuCommand;
  f << static_cast<unsigned int>(timerInterval) << isFocusable << isClickable << className
    << allowMouseDownAfterPopupClose;
}

// Asks for the padding plus the normal border on both sides, without regard to content: padding 4
// and 4 with a border of 1 gives 10. The maximum is tested last, so it wins over a larger minimum.
int TPDAUIEngineElement::GetPreferredHeight(int /*width*/) {
  int h = Sum(padding.top, padding.bottom, 2 * int64_t{borders[kNormal].width});
  if (h < minimumHeight) h = minimumHeight;
  return h > maximumHeight ? maximumHeight : h;
}

int TPDAUIEngineElement::GetPreferredWidth(int /*height*/) {
  int w = Sum(padding.left, padding.right, 2 * int64_t{borders[kNormal].width});
  if (w < minimumWidth) w = minimumWidth;
  return w > maximumWidth ? maximumWidth : w;
}

void TPDAUIEngineElement::SetBounds(int l, int t, int w, int h) {
  left = l;
  top = t;
  // One negative size sets both to zero, and an element of no size cannot be hit.
  if (w < 0 || h < 0) w = h = 0;
  width = w;
  height = h;
}

// Draws nothing, not even the frame; whoever wants background and border calls DrawFrame.
void TPDAUIEngineElement::Draw(IDC& /*dc*/, int /*x*/, int /*y*/) {}

// Takes the point in the parent's coordinates, as left and top are. Right and bottom edges are
// outside, and their sums are made in 64 bits. Visible and enabled are not tested here.
TPDAUIEngineElement* TPDAUIEngineElement::HitTest(int x, int y) {
  if (left <= x && x < int64_t{left} + width && top <= y && y < int64_t{top} + height && isClickable) return this;
  return nullptr;
}

TPDAUIEngineElement* TPDAUIEngineElement::FindById(int n) { return n == numericId ? this : nullptr; }

TPDAUIEngineElement* TPDAUIEngineElement::FindByClass(char const* text) {
  return text != nullptr && std::string(className.c_str()) == text ? this : nullptr;
}

void TPDAUIEngineElement::CollectElements(VectorP<TPDAUIEngineElement>& /*list*/, bool /*onlyActive*/) {}

// Adds up the parents' origins on the way to the root: left 10 in a parent starting at 100 gives
// 110. A popup ends the climb, because its position is taken as a screen position already.
TRectIG TPDAUIEngineElement::GetScreenRect() {
  TRectIG r(left, top, Sum(left, width), Sum(top, height));
  if (parent == nullptr || IsPopup()) return r;
  TRectIG const p = parent->GetScreenRect();
  return TRectIG(Sum(r.left, p.left), Sum(r.top, p.top), Sum(r.right, p.left), Sum(r.bottom, p.top));
}

TRectIG TPDAUIEngineElement::GetContentScreenRect() {
  TRectIG r(left, top, Sum(left, width), Sum(top, height));
  if (parent == nullptr || IsPopup()) return r;
  TRectIG const p = parent->GetContentScreenRect();
  return TRectIG(Sum(r.left, p.left), Sum(r.top, p.top), Sum(r.right, p.left), Sum(r.bottom, p.top));
}

// A page held by another element answers with that element's page, so the climb ends at the
// outermost one. Focus and popups are looked up there.
TPDAUIEngineElementPage* TPDAUIEngineElement::GetPage() {
  if (page != nullptr && page->parent != nullptr) return page->parent->GetPage();
  return page;
}

// Only an enabled, focusable element takes the hover itself; otherwise the parent is asked, so
// pointing at a plain label inside a focusable parent highlights the parent.
void TPDAUIEngineElement::OnMouseEnter(int x, int y, int buttons) {
  if (enabled && isFocusable) {
    hover = true;
    Invalidate();
  } else if (parent != nullptr) {
    parent->OnMouseEnter(x, y, buttons);
  }
}

// Focus is handed over first, whether or not the press is used here. Only button 0 on an element
// with a command stays and marks it pressed; OnMouseUp then completes the click.
void TPDAUIEngineElement::OnMouseDown(int x, int y, int button, int a, int b) {
  if (isFocusable) {
    TPDAUIEngineElementPage* p = GetPage();
    if (p != nullptr) p->SetFocus(this);
  }
  if (onCommand.IsEmpty() || button != 0) {
    // The point is moved into the parent's coordinates: x 5 in an element at left 20 becomes 25.
    if (parent != nullptr) parent->OnMouseDown(Sum(x, left), Sum(y, top), button, a, b);
    return;
  }
  pressed = true;
  Invalidate();
}

void TPDAUIEngineElement::OnMouseMove(int x, int y, int a, int b, int c, int d) {
  if (parent != nullptr) parent->OnMouseMove(Sum(x, left), Sum(y, top), a, b, c, d);
}

void TPDAUIEngineElement::OnMouseWheel(int x, int y, int delta) {
  if (parent != nullptr) parent->OnMouseWheel(Sum(x, left), Sum(y, top), delta);
}

void TPDAUIEngineElement::OnMouseUp(int x, int y, int button, bool& handled) {
  TPDAUIEngineElementPage* p = GetPage();
  // An open popup on the page keeps the click from completing here, and the release goes to the
  // parent instead.
  if (!onCommand.IsEmpty() && button == 0 && p != nullptr && p->popups.empty()) {
    // Cleared wherever the button is released, so dragging off the element ends the press without
    // raising the command.
    pressed = false;
    Invalidate();
    // The row just below the element still counts; the column right of it does not.
    if (0 <= x && x < width && 0 <= y && y <= height && enabled) {
      RaiseCommand(onCommand.c_str(), Sum(x, left), Sum(y, top), true);
    }
    return;
  }
  if (parent != nullptr) parent->OnMouseUp(Sum(x, left), Sum(y, top), button, handled);
}

void TPDAUIEngineElement::OnMouseLeave(int x, int y, int buttons) {
  // The test of hover also catches an element that was disabled while the pointer stood on it; it
  // would otherwise stay highlighted.
  if ((enabled && isFocusable) || hover) {
    hover = false;
    Invalidate();
  } else if (parent != nullptr) {
    parent->OnMouseLeave(x, y, buttons);
  }
}

void TPDAUIEngineElement::OnDoubleClick(int x, int y, int a, int b) {
  if (parent != nullptr) parent->OnDoubleClick(Sum(x, left), Sum(y, top), a, b);
}

void TPDAUIEngineElement::OnLongPress(int x, int y, bool& handled) {
  if (!onContextMenuCommand.IsEmpty()) {
    // This command carries a screen position, while a click's command carries one relative to the
    // parent. The handler needs to know which of the two it received.
    TRectIG const s = GetScreenRect();
    RaiseCommand(onContextMenuCommand.c_str(), Sum(x, s.left), Sum(y, s.top), true);
    handled = true;
    return;
  }
  if (parent != nullptr) parent->OnLongPress(Sum(x, left), Sum(y, top), handled);
}

// The element uses no keys itself. They climb from parent to parent, and at the root they end with
// the handled flag as it was.
void TPDAUIEngineElement::OnKeyDown(int key, bool& handled) {
  if (parent != nullptr) parent->OnKeyDown(key, handled);
}

void TPDAUIEngineElement::OnChar(int character, bool& handled, int a, int b) {
  if (parent != nullptr) parent->OnChar(character, handled, a, b);
}

void TPDAUIEngineElement::OnKeyUp(int key, bool& handled, int a) {
  if (parent != nullptr) parent->OnKeyUp(key, handled, a);
}

// Raises the command with the point 0, 0 and no sound. The element stays pressed until
// ReleasePress is called, so the two calls belong together.
void TPDAUIEngineElement::PerformClick() {
  pressed = true;
  RaiseCommand(onCommand.c_str(), 0, 0, false);
}

void TPDAUIEngineElement::ReleasePress() { pressed = false; }

// Focus is part of what GetState reports, so gaining or losing it needs a repaint.
void TPDAUIEngineElement::OnGotFocus() { Invalidate(); }

void TPDAUIEngineElement::OnLostFocus() { Invalidate(); }

// Goes through both screen rectangles because a popup's position is not relative to its parent: x
// 5 in a popup at 300 with the parent at 100 becomes 205.
void TPDAUIEngineElement::OnDropFiles(int x, int y, Vector<TStringNomFitx>& files) {
  if (parent == nullptr) return;
  // The point as the parent sees it.
  TRectIG const mine = GetScreenRect();
  TRectIG const its = parent->GetScreenRect();
  parent->OnDropFiles(static_cast<int>(int64_t{x} + mine.left - its.left), static_cast<int>(int64_t{y} + mine.top - its.top),
                      files);
}

void TPDAUIEngineElement::OnTimer(uint32_t /*lastTick*/, uint32_t /*now*/) {}

// Passes on the same object, so what a handler further up writes into it comes back to the sender.
// Null and empty commands stop here.
void TPDAUIEngineElement::OnCommand(TPDAUIEngineCommand* command) {
  if (parent != nullptr && command != nullptr && !command->command.IsEmpty()) parent->OnCommand(command);
}

void TPDAUIEngineElement::Detach() {
  // Looked up before page is cleared at the end, because GetPage starts from it.
  TPDAUIEngineElementPage* p = GetPage();
  // Only this popup leaves: the page's other popups stay open.
  if (p != nullptr) p->popups.erase(std::remove(p->popups.begin(), p->popups.end(), this), p->popups.end());
  if (timerRunning) {
    if (engine != nullptr) {
      engine->RemoveElementTimer(this);
    } else {
      timerRunning = false;
    }
  }
  // The element's own page and the outermost one may differ, and either may still point here. When
  // they are the same, the second round finds nothing left to clear.
  for (TPDAUIEngineElementPage* q : {page, p}) {
    if (q == nullptr) continue;
    if (q->focused == this) q->focused = nullptr;
    if (q->pressedElement == this) q->pressedElement = nullptr;
    if (q->keyDownElement == this) q->keyDownElement = nullptr;
  }
  // Comes last, since the steps above need both pointers. From here on Invalidate and StartTimer
  // do nothing; parent stays set.
  engine = nullptr;
  page = nullptr;
}

// Copies settings and look, but neither the place in the tree nor the momentary state: parent,
// numericId, pressed, hover and the running timer stay the target's own. Image pointers are
// shared, not duplicated.
void TPDAUIEngineElement::CopyFrom(TPDAUIEngineElement const& t) {
  engine = t.engine;
  page = t.page;
  id = t.id;
  left = t.left;
  top = t.top;
  width = t.width;
  height = t.height;
  minimumHeight = t.minimumHeight;
  minimumWidth = t.minimumWidth;
  maximumHeight = t.maximumHeight;
  maximumWidth = t.maximumWidth;
  flex = t.flex;
  colspan = t.colspan;
  pack = t.pack;
  align = t.align;
  visible = t.visible;
  enabled = t.enabled;
  label = t.label;
  onCommand = t.onCommand;
  onCommandSound = t.onCommandSound;
  onContextMenuCommand = t.onContextMenuCommand;
  timerInterval = t.timerInterval;
  image = t.image;
  imageName = t.imageName;
  isFocusable = t.isFocusable;
  isClickable = t.isClickable;
  font = t.font;
  padding = t.padding;
  margin = t.margin;
  for (int i = 0; i < kNumStates; ++i) {
    foregrounds[i] = t.foregrounds[i];
    backgrounds[i] = t.backgrounds[i];
    borders[i] = t.borders[i];
  }
  shortcut = t.shortcut;
  className = t.className;
  allowMouseDownAfterPopupClose = t.allowMouseDownAfterPopupClose;
  // The attached data stays with the original; the copy starts without any.
  userData = nullptr;
}

// Builds the command on the stack, sends it up and returns the handler's answer once the call is
// back. A handler must not keep the pointer, which ends with this method.
uint8_t TPDAUIEngineElement::RaiseCommand(char const* text, int x, int y, bool playSound) {
  // With nobody above to ask, the answer counts as yes.
  if (parent == nullptr) return 1;
  TPDAUIEngineCommand command(this, text, x, y);
  command.result = 0;
  command.handled = 1;
  if (timerRunning && engine != nullptr) {
    uint32_t const now = engine->GetElapsedMs();
    // The unsigned difference stays right when the clock wraps. Moving lastTick on keeps the same
    // time from being counted twice: from 1000 to 1250 gives 250, and the next command counts from
    // 1250.
    command.elapsedMs = static_cast<int>(now - lastTick);
    lastTick = now;
  } else {
    command.elapsedMs = 0;
  }
  if (playSound && !onCommandSound.IsEmpty() && engine != nullptr) engine->PlaySound(onCommandSound.c_str(), 0, 0);
  // Only the local command is read after this call, nothing of the element itself.
  parent->OnCommand(&command);
  return command.result;
}

void TPDAUIEngineElement::AdjustFont() {
  if (engine != nullptr) engine->AdjustFontSize(font);
}

void TPDAUIEngineElement::Relayout() { SetBounds(left, top, width, height); }

// Each scrolling box on the way up moves its position so the element (or the box holding it) shows;
// the walk ends at the first box that had to scroll down to it.
void TPDAUIEngineElement::ScrollIntoView() {
  TPDAUIEngineElement* e = this;
  // The pointer e trails p by one level, so at each box it is the direct child that holds the
  // element.
  for (TPDAUIEngineElement* p = parent; p != nullptr; e = p, p = p->parent) {
    auto* box = dynamic_cast<TPDAUIEngineElementBox*>(p);
    if (box == nullptr || box->layout != TPDAUIEngineElementBox::kVerticalScroll || box->scrollBar == nullptr ||
        e == box->scrollBar)
      continue;
    TPDAUIEngineElementVScrollBar& bar = *box->scrollBar;
    int64_t const y = e->top;
    int64_t const s = bar.scrollPosition;
    // The child starts above the visible part and is brought to the top: top 40 with padding 4
    // gives position 36. The walk goes on, as outer boxes may have to move too.
    if (y < s) {
      bar.scrollPosition = bar.visible ? Sum(y, -int64_t{p->padding.top}) : 0;
      continue;
    }
    int64_t const v = bar.visibleHeight;
    // The child ends below the visible part, so its lower edge is brought to the bottom: top 300,
    // height 20, visible height 200 and padding 4 give 300 + 20 - 200 - 4 = 116.
    if (v != 0 && y + e->height > p->padding.top + s + v) {
      bar.scrollPosition = bar.visible ? Sum(y + e->height - v, -int64_t{p->padding.top}) : 0;
      p->Invalidate();
      return;
    }
  }
}

// The translation replaces the label, so a second call starts from the translated text.
void TPDAUIEngineElement::TranslateTexts() {
  TPDAUIEngineElementPage* p = GetPage();
  if (p != nullptr && p->engine != nullptr) label = p->engine->TranslateText(label);
}

// Built from the number Create handed out, so element 57 becomes "uniqueId57"; an id already given
// stays.
void TPDAUIEngineElement::EnsureUniqueId() {
  if (id.IsEmpty()) id = ("uniqueId" + std::to_string(numericId)).c_str();
}

// Climbs the tree: the element and those above it must be visible, up to a card box, where the
// card index decides.
bool TPDAUIEngineElement::IsShown() {
  if (!visible) return false;
  // A card box shows the one child at its card index; what holds the box does not matter then.
  auto* box = dynamic_cast<TPDAUIEngineElementBox*>(parent);
  if (box != nullptr && (box->layout == TPDAUIEngineElementBox::kCardVertical ||
                         box->layout == TPDAUIEngineElementBox::kCardHorizontal)) {
    return box->IndexOfChild(this) == box->cardIndex;
  }
  return parent == nullptr || parent->IsShown();
}

bool TPDAUIEngineElement::HasContent() { return true; }

// Counts the object alone, not the texts and images it refers to.
int TPDAUIEngineElement::GetMemorySize() { return static_cast<int>(sizeof(TPDAUIEngineElement)); }

// Before Create and after Detach there is no engine, and the request is dropped.
void TPDAUIEngineElement::Invalidate() {
  if (engine != nullptr) engine->InvalidateElement(this);
}

void TPDAUIEngineElement::StartTimer() {
  if (!timerRunning && engine != nullptr) engine->AddElementTimer(this);
}

void TPDAUIEngineElement::StopTimer() {
  if (timerRunning && engine != nullptr) engine->RemoveElementTimer(this);
}

// Asks the same page OnMouseDown hands the focus to.
bool TPDAUIEngineElement::IsFocused() {
  TPDAUIEngineElementPage* p = GetPage();
  return p != nullptr && p->focused == this;
}

// Being a popup is an entry in the outermost page's list and no flag here, so adding or removing
// that entry also changes how GetScreenRect measures.
bool TPDAUIEngineElement::IsPopup() {
  TPDAUIEngineElementPage* p = GetPage();
  if (p == nullptr) return false;
  for (TPDAUIEngineElement* e : p->popups) {
    if (e == this) return true;
  }
  return false;
}

// The engine builds the object from the tag, so it gets the matching class, and CopyFrom fills it.
// The result is null without an engine or when the engine makes nothing for the tag. CopyFrom does
// not set the parent, so placing the copy is left to the caller.
TPDAUIEngineElement* TPDAUIEngineElement::Clone() {
  if (engine == nullptr) return nullptr;
  TPDAUIEngineElement* e = engine->CreateElement(tag.c_str());
  if (e != nullptr) e->CopyFrom(*this);
  return e;
}

// The x and y given are the origin that left and top count from. The background goes first, as it
// would otherwise cover the border.
void TPDAUIEngineElement::DrawFrame(IDC& dc, int x, int y) {
  TRectIG const r(Sum(left, x), Sum(top, y), Sum(left, x, width), Sum(top, y, height));
  backgrounds[kNormal].Draw(dc, r);
  borders[kNormal].Draw(dc, r);
}

// The order is the priority: a disabled element stays disabled even while pressed, and a pressed
// one looks pressed even with the focus. The result matches the indexes of the colour, background
// and border arrays.
int TPDAUIEngineElement::GetState() {
  if (!enabled) return kDisabled;
  if (pressed) return kPressed;
  if (IsFocused()) return kFocus;
  if (hover) return kHover;
  return kNormal;
}

// Right and bottom edges are outside: 0 to 10 holds 9 but not 10, so two rectangles that share an
// edge never both hold a point on it.
bool TPDAUIEngineElement::RectContains(TRectIG const& r, int x, int y) {
  return r.left <= x && x < r.right && r.top <= y && y < r.bottom;
}
