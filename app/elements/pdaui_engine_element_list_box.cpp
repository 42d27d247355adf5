/*
 * Shows a list of rows, each with optional check box, icon and description, and turns mouse and
 * key input into a selection and commands. Create reads the settings and builds the scroll bar;
 * SetBounds then derives the row height and the bar's range from the font, the paddings and the
 * item count, so it has to run after these change. Draw, the hit tests and EnsureItemVisible all
 * work from that row height and the bar's scroll position. Horizontal lists use a fixed item width
 * and show no bar.
 */
#include "app/elements/pdaui_engine_element_list_box.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstdint>
#include <string>
#include <utility>

#include "app/elements/pdaui_engine_element_page.h"
#include "app/elements/pdaui_engine_widget_fields.h"
#include "app/uiengine/pdaui_engine.h"
#include "app/uiengine/pdaui_engine_resources.h"
#include "app/uiengine/pdaui_engine_skin_settings.h"
#include "app/uiengine/pdaui_engine_xml.h"
#include "engine/base/fichero_zkv.h"
#include "engine/graphics/idc.h"
#include "engine/graphics/images/dib_ig.h"

namespace {

using widget_fields::Clamp;
using widget_fields::Holds;
using widget_fields::ReadText;

// These are the Windows virtual-key codes.
int const kEnter = 13;
int const kSpace = 32;
int const kPageUp = 33;
int const kPageDown = 34;
int const kLeft = 37;
int const kUp = 38;
int const kRight = 39;
int const kDown = 40;

// Flags of the text drawing, as the Windows DrawText ones.
int const kDtRight = 0x02;
int const kDtVCentre = 0x04;
int const kDtWordBreak = 0x10;
int const kDtSingleLine = 0x20;
int const kDtWordEllipsis = 0x40000;

// The engine's redraw of everything.
int const kRedrawAll = 2;

// The iscroll tap: released soon after and near the press the bar recorded.
uint32_t const kTapMs = 500;
// Only vertical movement is compared, and strictly: 9 still counts as a tap, 10 does not.
int const kTapDistance = 10;

// Passed as the default for an attribute, so that Given can tell a missing one from one that is
// present but empty.
char const kAbsent[] = "\x7F\x01";

// Cuts towards zero and limits to the range of int, since casting a double outside that range is
// undefined: 2.9 gives 2, -2.9 gives -2, 1e12 gives INT_MAX.
int ToInt(double v) {
  // Only NaN differs from itself; it becomes 0.
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return INT_MAX;
  if (v <= -2147483648.0) return INT_MIN;
  return static_cast<int>(v);
}

bool Given(TPDAUIEngineXml const& node, char const* name, int variant) {
  DString text;
  node.GetAttribute(text, name, kAbsent, variant);
  return std::string(text.c_str()) != kAbsent;
}

TPDAUIEngineElement* MakeListBox() { return new TPDAUIEngineElementListBox; }

bool const kRegistered = [] {
  TPDAUIEngine::RegisterElementClass("listbox", &MakeListBox);
  return true;
}();

}  // namespace

TPDAUIEngineElementListBox::ListBoxItem::ListBoxItem()
    : checked(false),
      image(nullptr),
      imagePressed(nullptr),
      enabled(true),
      userData(nullptr),
      level(0),
      hasCheckBox(false),
      imageIndex(0),
      expanded(false) {}

// The delegated constructor sets the defaults first. The image and data pointers are stored as
// given, without a copy.
TPDAUIEngineElementListBox::ListBoxItem::ListBoxItem(char const* t, TDibIG* i, void* data) : ListBoxItem() {
  text = t;
  image = i;
  userData = data;
}

TPDAUIEngineElementListBox::TPDAUIEngineElementListBox()
    : items(10, 10, true),
      selectedIndex(-1),
      itemHeight(22),
      indentStep(22),
      checkImageWidth(22),
      scrollBarCaptured(false),
      ownerDraw(false),
      drawItemCallback(nullptr),
      drawItemUserData(nullptr),
      uncheckedImage(nullptr),
      checkedImage(nullptr),
      listScale(0.0f),
      foregroundItemDescription(TColoresIG::F_Gray()),
      foregroundItemFocusDescription(TColoresIG::F_Gray()),
      foregroundItemHoverDescription(TColoresIG::F_Gray()),
      showDescription(false),
      showCheckBox(false),
      showImage(true),
      showLabelMultilines(-1),
      raiseCommandOnMouseDown(true),
      minimumItemHeight(0),
      focusSelectedItemAlways(true),
      raiseSelectedCheckedUncheckedCommandWhenUncheckedByKey(false),
      showHorizontal(false),
      itemWidth(80) {
  tag = "listbox";
  backgrounds[kNormal].kind = TPDAUIEngineBackground::kColour;
  backgrounds[kNormal].colour = TColoresIG::F_White();
  borders[kNormal].style = TPDAUIEngineBorder::kNone;
  borders[kFocus].style = TPDAUIEngineBorder::kNone;
  isFocusable = true;
  align = kAuto;
  // The global settings may be null when a list is constructed; the sound then stays as the base
  // left it.
  if (g_PDAUIEngineSkinSettings != nullptr) onCommandSound = g_PDAUIEngineSkinSettings->soundClick;
  itemForegrounds[kItem] = TColoresIG::F_Black();
  for (int s : {kItemFocus, kItemHover, kItemPressed, kItemDisabled}) itemForegrounds[s] = TColoresIG::F_White();
  for (int s = 0; s < kNumItemStates; ++s) {
    itemBackgrounds[s].kind = TPDAUIEngineBackground::kColour;
    itemBackgrounds[s].colour = s == kItem || s == kItemFocus ? TColoresIG::F_Black() : TColoresIG::F_Brown();
    itemBorders[s].style = TPDAUIEngineBorder::kNone;
    itemBorders[s].width = 0;
  }
  scrollBar.smothScroll = false;
  scrollBar.autoScroll = true;
}

// The rows are heap copies made by AddItem. Detach clears them too, so the list may already be
// empty here.
TPDAUIEngineElementListBox::~TPDAUIEngineElementListBox() { items.Clear(true); }

// The engine's scale comes first, then the global settings, then 1. Several callers divide by the
// result, so a skin's scale is expected to be non-zero.
float TPDAUIEngineElementListBox::SkinScale() const {
  if (engine != nullptr) return engine->skinSettings.scale;
  return g_PDAUIEngineSkinSettings != nullptr ? g_PDAUIEngineSkinSettings->scale : 1.0f;
}

// The list keeps its own heap copy, so the caller's item may be a temporary. The bar's content
// height is not updated here; SetBounds works it out from the item count.
void TPDAUIEngineElementListBox::AddItem(ListBoxItem const& item) { items.Insert(new ListBoxItem(item), -1); }

bool TPDAUIEngineElementListBox::Create(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* up,
                                        TPDAUIEngineXml const* node, TFicheroZKV* stream) {
  bool ok = TPDAUIEngineElement::Create(e, p, up, node, stream);
  if (stream != nullptr) {
    // ReadListStream builds the bar itself, once the bar's settings have been read.
    ok = ok && ReadListStream(*stream);
  } else {
    // The bar is built before its settings are read from the node, so that they are not reset.
    scrollBar.Create(engine, page, this, nullptr, nullptr);
    if (node != nullptr) ReadListNode(*node);
    // The mode read may differ from the one the bar resolved.
    scrollBar.mode = scrollBar.scrollMode == TPDAUIEngineElementVScrollBar::kModeAuto
                         ? TPDAUIEngineElementVScrollBar::kModeSimpleUpDown
                         : scrollBar.scrollMode;
  }
  // The check pictures come from the page's resources, so this needs the page that the base's
  // Create has set. Mirroring comes last because it works on the final paddings and loaded
  // pictures. It is skipped while skins are compiled, as the stored page is mirrored when it is
  // loaded.
  LoadCheckImages();
  if (engine != nullptr && engine->skinSettings.rightToLeft && !engine->compileSkins) MirrorForRightToLeft();
  return ok;
}

void TPDAUIEngineElementListBox::ReadListNode(TPDAUIEngineXml const& node) {
  float const s = SkinScale();
  int const v = engine != nullptr ? engine->skinSettings.themeMode
                                  : (g_PDAUIEngineSkinSettings != nullptr ? g_PDAUIEngineSkinSettings->themeMode : 0);
  DString text;
  listScale = node.GetAttributeFloat("listScale", 0.0f, v);
  float factor = s;
  // Above a skin scale of 1.9 the list's own scale is dropped and the skin's scale is used
  // throughout.
  if (s > 1.9f) {
    listScale = 0.0f;
  } else if (listScale != 0.0f) {
    factor = listScale;
    // The font size is already at the skin scale, so that is divided out first: 24 at skin scale
    // 1.5 with a list scale of 1 becomes 16. The stock font is then requested again for the new
    // size.
    font.size = ToInt(static_cast<double>(font.size) / s * listScale);
    font.CreateStockFont(nullptr);
  }

  // Absent colours are black, as skins written for the list expect.
  auto colour = [&](char const* name, TColorIG& c) {
    node.GetAttribute(text, name, "", v);
    // Black replaces the constructor's colour even when the attribute is absent, so the
    // constructor's item colours last only in a list made without node or stream.
    c = TColorIG(0, 0, 0);
    if (!text.IsEmpty()) c.DecodeFromString(text.c_str());
  };
  colour("foregroundItem", itemForegrounds[kItem]);
  colour("foregroundItemFocus", itemForegrounds[kItemFocus]);
  colour("foregroundItemHover", itemForegrounds[kItemHover]);
  colour("foregroundItemPressed", itemForegrounds[kItemPressed]);
  colour("foregroundItemDisabled", itemForegrounds[kItemDisabled]);
  colour("foregroundItemDescription", foregroundItemDescription);
  colour("foregroundItemFocusDescription", foregroundItemFocusDescription);
  colour("foregroundItemHoverDescription", foregroundItemHoverDescription);

  TPDAUIEngineResources* resources = page != nullptr ? &page->resources : nullptr;
  // Both name tables are indexed by item state, so their order must follow the state constants.
  static char const* const kBackgroundNames[kNumItemStates] = {
      "backgroundItem", "backgroundItemFocus", "backgroundItemHover", "backgroundItemPressed",
      "backgroundItemDisabled"};
  static char const* const kBorderNames[kNumItemStates] = {"borderItem", "borderItemFocus", "borderItemHover",
                                                           "borderItemPressed", "borderItemDisabled"};
  for (int i = 0; i < kNumItemStates; ++i) {
    itemBackgrounds[i].Parse(node.GetAttribute(text, kBackgroundNames[i], "", v).c_str(), resources);
    itemBorders[i].Parse(node.GetAttribute(text, kBorderNames[i], "", v).c_str());
  }

  scrollBar.scrollTrackVisible = node.GetAttributeBool("scrollTrackVisible", true, -1);
  showDescription = node.GetAttributeBool("showDescription", false, -1);
  showCheckBox = node.GetAttributeBool("showCheckBox", false, -1);
  showImage = node.GetAttributeBool("showImage", true, -1);
  showLabelMultilines = node.GetAttributeInt("showLabelMultilines", -1, 1.0f, v);
  scrollBar.autoScroll = node.GetAttributeBool("autoScroll", true, -1);
  scrollBar.smothScroll = node.GetAttributeBool("smothScroll", false, -1);
  // This step is kept only with smooth scrolling; otherwise SetBounds replaces it with the height
  // of one row.
  scrollBar.step = node.GetAttributeInt("smallStep", 10, 1.0f, v);
  node.GetAttribute(onSelectedIndexChangedCommand, "onSelectedIndexChangedCommand", "", -1);
  node.GetAttribute(onSelectedCheckedUncheckedCommand, "onSelectedCheckedUncheckedCommand", "", -1);
  node.GetAttribute(text, "scrollmode", "auto", v);
  // A word that matches no mode leaves the bar's scroll mode as it was.
  for (int i = 0; i < TPDAUIEngineElementVScrollBar::kNumModes; ++i) {
    if (std::string(text.c_str()) == TPDAUIEngineElementVScrollBar::kModeWords[i]) scrollBar.scrollMode = i;
  }

  // The shorthand is scaled here and its value, as each side's default, again by the side's getter.
  if (Given(node, "paddingItem", v)) {
    // With paddingItem 4 and factor 1.5 this gives 6, and a side without an attribute of its own
    // then ends at 9.
    int const all = ToInt(static_cast<double>(node.GetAttributeInt("paddingItem", 0, 1.0f, v)) * factor);
    paddingItem.left = paddingItem.top = paddingItem.right = paddingItem.bottom = paddingItem.inner = all;
  }
  paddingItem.top = node.GetAttributeInt("paddingItemTop", paddingItem.top, factor, v);
  paddingItem.left = node.GetAttributeInt("paddingItemLeft", paddingItem.left, factor, v);
  paddingItem.right = node.GetAttributeInt("paddingItemRight", paddingItem.right, factor, v);
  paddingItem.bottom = node.GetAttributeInt("paddingItemBottom", paddingItem.bottom, factor, v);
  paddingItem.inner = node.GetAttributeInt("paddingItemInner", paddingItem.inner, factor, v);
  if (Given(node, "marginItem", v)) {
    int const all = ToInt(static_cast<double>(node.GetAttributeInt("marginItem", 0, 1.0f, v)) * factor);
    marginItem.left = marginItem.top = marginItem.right = marginItem.bottom = all;
  }
  // Item margins take no inner value from the skin: the gap between rows is the list's own
  // padding.inner.
  marginItem.top = node.GetAttributeInt("marginItemTop", marginItem.top, factor, v);
  marginItem.left = node.GetAttributeInt("marginItemLeft", marginItem.left, factor, v);
  marginItem.right = node.GetAttributeInt("marginItemRight", marginItem.right, factor, v);
  marginItem.bottom = node.GetAttributeInt("marginItemBottom", marginItem.bottom, factor, v);

  raiseCommandOnMouseDown = node.GetAttributeBool("raiseCommandOnMouseDown", true, v);
  minimumItemHeight = node.GetAttributeInt("minimumItemHeight", 0, factor, v);
  focusSelectedItemAlways = node.GetAttributeBool("focusSelectedItemAlways", true, -1);
  raiseSelectedCheckedUncheckedCommandWhenUncheckedByKey =
      node.GetAttributeBool("raiseSelectedCheckedUncheckedCommandWhenUncheckedByKey", false, -1);
  showHorizontal = node.GetAttributeBool("showHorizontal", false, -1);
  itemWidth = node.GetAttributeInt("itemWidth", 80, factor, v);
}

// Reads the fields in the order and widths that Save writes. Before each run of fixed-size fields
// Holds checks that enough bytes remain, so a stream that ends early returns false. Fields read up
// to that point keep their new values.
bool TPDAUIEngineElementListBox::ReadListStream(TFicheroZKV& f) {
  float const s = SkinScale();
  // The terms follow the reads: index 4, ownerDraw 1, three flags 3, multiline count 4, horizontal
  // flag 1, item width 4 and five colours of 4, together 37 bytes.
  if (!Holds(f, 4 + 1 + 3 + 4 + 1 + 4 + 5 * 4)) return false;
  f >> selectedIndex >> ownerDraw >> showDescription >> showCheckBox >> showImage >> showLabelMultilines >>
      showHorizontal >> itemWidth;
  for (TColorIG& c : itemForegrounds) {
    unsigned int value = 0;
    f >> value;
    c = TColorIG(static_cast<int>(value));
  }
  for (TPDAUIEngineBackground& b : itemBackgrounds) {
    // Backgrounds and borders read themselves and report their own failure, so they are not part
    // of the byte counts here.
    if (!b.Read(f)) return false;
  }
  for (TPDAUIEngineBorder& b : itemBorders) {
    if (!b.Read(f)) return false;
  }
  if (!Holds(f, 3 * 4)) return false;
  for (TColorIG* c : {&foregroundItemDescription, &foregroundItemFocusDescription, &foregroundItemHoverDescription}) {
    unsigned int value = 0;
    f >> value;
    *c = TColorIG(static_cast<int>(value));
  }
  if (!ReadText(f, onSelectedIndexChangedCommand) || !ReadText(f, onSelectedCheckedUncheckedCommand)) return false;
  if (!Holds(f, 1 + 4 + 1 + 4 + 1 + 1 + 1)) return false;
  // The interval travels as an unsigned int, the type Save casts it to, and goes through a local
  // so that four bytes are read whatever type the bar's field has.
  unsigned int interval = 0;
  f >> scrollBar.scrollTrackVisible >> interval >> scrollBar.smothScroll >> scrollBar.step >> scrollBar.autoScroll >>
      raiseCommandOnMouseDown;
  scrollBar.timerInterval = interval;
  char mode = 0;
  f >> mode;
  // The stored byte is checked before use as a mode; one outside the known modes becomes 0.
  scrollBar.scrollMode = mode >= 0 && mode < TPDAUIEngineElementVScrollBar::kNumModes ? mode : 0;
  // The bar is created only now, so that it resolves its mode from the settings just read.
  scrollBar.Create(engine, page, this, nullptr, nullptr);
  if (page != nullptr) {
    for (TPDAUIEngineBackground& b : itemBackgrounds) {
      // The pictures are looked up in the page's resources by the names read above; without a page
      // this step is skipped.
      if (!b.imageName.IsEmpty()) b.image = page->resources.GetImage(b.imageName.c_str());
    }
  }
  // Five bytes each for padding and margin, then the minimum height, two flags and the list scale:
  // 20 bytes.
  if (!Holds(f, 5 + 5 + 4 + 1 + 1 + 4)) return false;
  paddingItem.Load(f);
  marginItem.Load(f);
  int minimum = 0;
  f >> minimum;
  // Stored independently of the scale, so it is brought to the current skin's scale here.
  minimumItemHeight = ToInt(static_cast<double>(minimum) * s);
  f >> focusSelectedItemAlways >> raiseSelectedCheckedUncheckedCommandWhenUncheckedByKey >> listScale;
  if (s > 1.9f) {
    listScale = 0.0f;
  } else if (listScale > 0.0f) {
    // Moves a length from the skin scale to the list scale: 12 at skin scale 1.5 with a list scale
    // of 1 becomes 8. ReadListNode reaches the same scale by handing its factor to the getters.
    auto convert = [&](int& value) { value = ToInt(static_cast<double>(value) / s * listScale); };
    convert(font.size);
    for (TPDAUIEnginePadding* r : {&paddingItem, &marginItem}) {
      convert(r->left);
      convert(r->top);
      convert(r->right);
      convert(r->bottom);
      convert(r->inner);
    }
    // Half a pixel is added so that this height is rounded rather than cut: 25 at skin scale 1.5
    // with list scale 1 is 16.67 and becomes 17.
    minimumItemHeight = ToInt(static_cast<double>(minimumItemHeight) / s * listScale + 0.5);
    font.CreateStockFont(nullptr);
  }
  return true;
}

// The order and width of each field must stay in step with ReadListStream and its byte counts; a
// field added here needs its read there, and pages stored earlier would no longer match.
void TPDAUIEngineElementListBox::Save(TFicheroZKV& f) {
  TPDAUIEngineElement::Save(f);
  float const s = SkinScale();
  f << selectedIndex << ownerDraw << showDescription << showCheckBox << showImage << showLabelMultilines
    << showHorizontal << itemWidth;
  for (TColorIG const& c : itemForegrounds) f << static_cast<unsigned int>(c.color);
  for (TPDAUIEngineBackground const& b : itemBackgrounds) b.Write(f);
  for (TPDAUIEngineBorder const& b : itemBorders) b.Write(f);
  for (TColorIG const* c : {&foregroundItemDescription, &foregroundItemFocusDescription, &foregroundItemHoverDescription})
    f << static_cast<unsigned int>(c->color);
  f << onSelectedIndexChangedCommand << onSelectedCheckedUncheckedCommand;
  f << scrollBar.scrollTrackVisible << static_cast<unsigned int>(scrollBar.timerInterval) << scrollBar.smothScroll
    << scrollBar.step << scrollBar.autoScroll << raiseCommandOnMouseDown;
  // One byte, since the reader takes the mode as a char.
  f << static_cast<char>(scrollBar.scrollMode);
  paddingItem.Save(f);
  marginItem.Save(f);
  // The skin scale is divided out so that a page stored at one scale can be shown at another: 30
  // at scale 1.5 is stored as 20 and read as 40 at scale 2.
  f << ToInt(static_cast<double>(minimumItemHeight) / s);
  f << focusSelectedItemAlways << raiseSelectedCheckedUncheckedCommandWhenUncheckedByKey << listScale;
}

// Without a page the pictures stay null and Draw leaves the boxes out. With a page but no engine
// the global settings must be set, since they are used directly.
void TPDAUIEngineElementListBox::LoadCheckImages() {
  if (page == nullptr) return;
  TPDAUIEngineSkinSettings const& settings =
      engine != nullptr ? engine->skinSettings : *g_PDAUIEngineSkinSettings;
  DString const& unchecked = settings.commonImages[TPDAUIEngineSkinSettings::kCommonCheckBox];
  DString const& checked = settings.commonImages[TPDAUIEngineSkinSettings::kCommonCheckBoxChecked];
  uncheckedImage = checkedImage = nullptr;
  // Theme modes above 1 try the "OffRoad" pictures first. Each of the two falls back to its plain
  // name separately, so a skin may supply just one of them.
  if (settings.themeMode > 1) {
    uncheckedImage = page->resources.GetImage((std::string(unchecked.c_str()) + "OffRoad").c_str());
    checkedImage = page->resources.GetImage((std::string(checked.c_str()) + "OffRoad").c_str());
  }
  if (uncheckedImage == nullptr) uncheckedImage = page->resources.GetImage(unchecked.c_str());
  if (checkedImage == nullptr) checkedImage = page->resources.GetImage(checked.c_str());
  // The width of the unchecked picture serves both states and is what InCheckZone uses. Without a
  // picture the previous value stays, 22 from the constructor.
  if (uncheckedImage != nullptr) checkImageWidth = ToInt(static_cast<double>(uncheckedImage->Width()) * settings.scale);
}

// Changes the pictures and paddings in place, so it must run once per Create: a second call would
// exchange the paddings back. Negative side margins are raised to 0.
void TPDAUIEngineElementListBox::MirrorForRightToLeft() {
  TPDAUIEngineImageFilterFlipH flip;
  for (TPDAUIEngineBackground& b : backgrounds) {
    if (b.image != nullptr) flip.Apply(*b.image);
  }
  for (TPDAUIEngineBackground& b : itemBackgrounds) {
    if (b.image != nullptr) flip.Apply(*b.image);
  }
  std::swap(padding.left, padding.right);
  std::swap(paddingItem.left, paddingItem.right);
  if (margin.left < 0) margin.left = 0;
  if (margin.right < 0) margin.right = 0;
}

// The distance from one row's top to the next, such as 22 + 2 = 24. Use this one wherever it is a
// divisor.
int TPDAUIEngineElementListBox::Pitch() const {
  int64_t const p = int64_t{itemHeight} + padding.inner;
  // A skin's negative inner padding may cancel the item height; the divisions below need a pitch.
  return p < 1 ? 1 : Clamp(p);
}

// A negative level counts as 0, so a row is never indented outwards. The index must be valid.
int TPDAUIEngineElementListBox::Level(int index) const {
  int32_t const l = items[index].level;
  return l < 0 ? 0 : l;
}

// An explicit alignment wins over the reading direction. The result can also be centre, for which
// rows get no indent and no check zone.
int TPDAUIEngineElementListBox::EffectiveAlign() const {
  if (align != kAuto) return align;
  bool const rtl = engine != nullptr ? engine->skinSettings.rightToLeft
                                     : (g_PDAUIEngineSkinSettings != nullptr && g_PDAUIEngineSkinSettings->rightToLeft);
  return rtl ? kEnd : kStart;
}

// A checked item counts even when neither the list nor the item asks for a box; Draw paints a box
// only for those two.
bool TPDAUIEngineElementListBox::IsCheckable(int index) const {
  ListBoxItem const& item = items[index];
  return showCheckBox || item.hasCheckBox || item.checked;
}

void TPDAUIEngineElementListBox::SetBounds(int l, int t, int w, int h) {
  TPDAUIEngineElement::SetBounds(l, t, w, h);
  TPDAUIEngineBorder const& b = borders[kNormal];
  // A horizontal list needs no bar: its rows fill the height inside borders and paddings, but are
  // never lower than minimumHeight.
  if (showHorizontal) {
    scrollBar.visible = false;
    int64_t const inner = int64_t{height} - b.GetTopWidth() - padding.top - padding.bottom - b.GetBottomWidth();
    itemHeight = std::max(minimumHeight, Clamp(inner));
    return;
  }
  int textHeight = 0;
  if (engine != nullptr) textHeight = engine->MeasureText(font, DString("A"), 100, 0).cy;
  // Margins of 1, paddings of 3 and a text height of 16 give 2 + 6 + 16 + 2 = 26, or 42 with a
  // description, which adds a second line. The sum is done in 64 bits and limited afterwards.
  int64_t ih = int64_t{marginItem.top} + marginItem.bottom + paddingItem.top + paddingItem.bottom +
               int64_t{textHeight} * (showDescription ? 2 : 1) + 2;
  if (ih < minimumItemHeight) ih = minimumItemHeight;
  itemHeight = Clamp(ih);

  int const content =
      Clamp(int64_t{height} - padding.top - padding.bottom - b.GetTopWidth() - b.GetBottomWidth());
  int const barWidth = scrollBar.minimumWidth;
  bool const rtl = engine != nullptr && engine->skinSettings.rightToLeft;
  int const y = Clamp(int64_t{b.GetTopWidth()} + padding.top);
  // In a right-to-left skin the bar moves to the left edge.
  if (rtl) {
    scrollBar.SetBounds(b.width, y, Clamp(int64_t{b.GetRightWidth()} + barWidth), content);
  } else {
    scrollBar.SetBounds(Clamp(int64_t{width} - barWidth - b.GetRightWidth()), y, barWidth, content);
  }
  int64_t const pitch = int64_t{itemHeight} + padding.inner;
  // Ten rows of 26 with a gap of 2 make 280; in a visible height of 200 the bar appears. The gap
  // after the last row is counted as well.
  scrollBar.contentHeight = Clamp(int64_t{items.Count()} * pitch);
  scrollBar.visibleHeight = content;
  // Without smooth scrolling one step is exactly one row.
  if (!scrollBar.smothScroll) scrollBar.step = Clamp(pitch);
  // The first test matters when the box is lower than its paddings: the visible height is then
  // negative, and an empty list would otherwise count as too long.
  scrollBar.visible = scrollBar.contentHeight > 0 && scrollBar.contentHeight > scrollBar.visibleHeight;
}

// Uses the row height from the last SetBounds, or 22 before the first. The minimum is applied
// last, so it wins over a smaller maximum.
int TPDAUIEngineElementListBox::GetPreferredHeight(int /*width*/) {
  TPDAUIEngineBorder const& b = borders[kNormal];
  int64_t h = int64_t{b.GetTopWidth()} + b.GetBottomWidth() + padding.top + padding.bottom;
  if (showHorizontal) {
    h += itemHeight;
  } else {
    h += int64_t{items.Count()} * (int64_t{itemHeight} + padding.inner);
  }
  if (h > maximumHeight) h = maximumHeight;
  if (h < minimumHeight) h = minimumHeight;
  return Clamp(h);
}

void TPDAUIEngineElementListBox::Draw(IDC& dc, int x, int y) {
  TPDAUIEngineBorder const& nb = borders[kNormal];
  TRectIG const outer(Clamp(int64_t{x} + left), Clamp(int64_t{y} + top), Clamp(int64_t{x} + left + width),
                      Clamp(int64_t{y} + top + height));
  TRectIG const content(Clamp(int64_t{outer.left} + nb.GetLeftWidth() + padding.left),
                        Clamp(int64_t{outer.top} + nb.GetTopWidth() + padding.top),
                        Clamp(int64_t{outer.right} - nb.GetRightWidth() - padding.right),
                        Clamp(int64_t{outer.bottom} - nb.GetBottomWidth() - padding.bottom));
  // Half a row per level. InCheckZone reads the same field, so a click is judged by the indent
  // that was last painted.
  indentStep = ToInt(0.5 * itemHeight);
  float const imageScale = listScale != 0.0f ? listScale : SkinScale();
  focusSelectedItemAlways = true;

  int const look = !enabled ? kDisabled : (IsFocused() ? kFocus : kNormal);
  backgrounds[look].Draw(dc, outer);
  borders[look].Draw(dc, outer);

  int const rowAlign = EffectiveAlign();
  TPDAUIEngineFontDesc descriptionFont = font;
  // Two sizes below the row font with an upper limit: size 20 at scale 1 gives 14, the limit; size
  // 24 at scale 1.5 gives 21; size 30 at scale 2 gives 22, the limit.
  descriptionFont.size = imageScale <= 1.0f
                             ? std::min(font.size - 2, 14)
                             : ToInt(std::min(static_cast<double>(font.size) - 2.0 * imageScale, 22.0));
  descriptionFont.CreateStockFont(&dc);

  // Rows that are partly scrolled out are cut at the content area. The clip is removed again
  // before the bar is drawn, as the bar lies against the border and can reach into the side
  // padding.
  dc.SelectClipRect(content);
  TColorIG const* transparent = engine != nullptr ? &engine->skinSettings.transparentColor : nullptr;
  int const barWidth = scrollBar.visible ? scrollBar.width : 0;
  int64_t const pitchV = int64_t{itemHeight} + padding.inner;
  int64_t const pitchH = int64_t{itemWidth} + padding.inner;
  int const count = items.Count();
  // Long lists: rows that end above the view are skipped without being visited, and the walk ends at the
  // first row below it. Both hold only while rows follow each other downwards without overlapping.
  bool const ordered = !showHorizontal && padding.inner >= 0 && marginItem.bottom >= 0 && itemHeight > 0;
  int first = 0;
  if (ordered && scrollBar.scrollPosition > 0) {
    // Starts one row earlier than the division says: at position 100 with a pitch of 24 that is
    // row 3 instead of 4. The test in the loop drops it if it shows nothing.
    first = static_cast<int>(std::max<int64_t>(0, scrollBar.scrollPosition / pitchV - 1));
  }
  for (int i = first; i < count; ++i) {
    ListBoxItem const& item = items[i];
    int64_t l, t, r, b;
    if (showHorizontal) {
      l = int64_t{content.left} + marginItem.left + i * pitchH;
      r = l + itemWidth - marginItem.left - marginItem.right;
      t = int64_t{content.top} + marginItem.top;
      b = int64_t{content.bottom} - marginItem.bottom;
    } else {
      l = int64_t{content.left} + marginItem.left;
      // With content top 10, pitch 24, top margin 1 and position 30, row 2 starts at 10 + 48 + 1 -
      // 30 = 29; with height 22 and bottom margin 1 it ends at 49.
      t = int64_t{content.top} + i * pitchV + marginItem.top - scrollBar.scrollPosition;
      r = int64_t{content.right} - barWidth - marginItem.right;
      b = t - marginItem.top + itemHeight - marginItem.bottom;
    }
    if (ordered && t >= content.bottom) break;
    if (!(b > content.top && t < content.bottom)) continue;
    bool const selected = i == selectedIndex;
    int style = kItem;
    // Selection outranks the disabled look, and the selected row is painted as focused whether or
    // not the list has the focus.
    if (!selected) {
      style = item.enabled ? kItem : kItemDisabled;
    } else {
      style = pressed ? kItemPressed : kItemFocus;
    }
    TRectIG row(Clamp(l), Clamp(t), Clamp(r), Clamp(b));
    itemBackgrounds[style].Draw(dc, row);
    int const bw = itemBorders[style].width;
    // The border is drawn outside the row by its own width, so it takes nothing from the item's
    // padding.
    TRectIG grown(Clamp(int64_t{row.left} - bw), Clamp(int64_t{row.top} - bw), Clamp(int64_t{row.right} + bw),
                  Clamp(int64_t{row.bottom} + bw));
    itemBorders[style].Draw(dc, grown);

    int64_t L = int64_t{row.left} + paddingItem.left, T = int64_t{row.top} + paddingItem.top;
    int64_t R = int64_t{row.right} - paddingItem.right, B = int64_t{row.bottom} - paddingItem.bottom;
    int64_t const indent = int64_t{Level(i)} * indentStep;
    // The indent goes on the side where the row begins: level 2 with a step of 11 moves the
    // content by 22. Check box, icon and text then each start where the previous one ended.
    if (rowAlign == kStart) L += indent;
    if (rowAlign == kEnd) R -= indent;

    if (showCheckBox || item.hasCheckBox) {
      TDibIG* picture = item.checked ? checkedImage : uncheckedImage;
      if (picture != nullptr) {
        int64_t const w = ToInt(static_cast<double>(picture->Width()) * imageScale);
        int64_t const h = ToInt(static_cast<double>(picture->AHeight()) * imageScale);
        int64_t const top = T + (B - T - h) / 2;
        int64_t const at = rowAlign == kEnd ? R - w : L;
        TRectIG const src(0, 0, picture->Width(), picture->AHeight());
        dc.StretchDIBits_Transparent(TRectIG(Clamp(at), Clamp(top), Clamp(at + w), Clamp(top + h)), src, *picture,
                                     transparent);
        if (rowAlign == kEnd) {
          R -= w + paddingItem.inner;
        } else {
          L += w + paddingItem.inner;
        }
      }
    }

    if (showImage && !ownerDraw && item.image != nullptr && (rowAlign == kStart || rowAlign == kEnd)) {
      TDibIG& picture = *item.image;
      int64_t w = ToInt(static_cast<double>(picture.Width()) * imageScale);
      int64_t h = ToInt(static_cast<double>(picture.AHeight()) * imageScale);
      TRectIG const src(0, 0, picture.Width(), picture.AHeight());
      if (rowAlign == kStart) {
        int64_t top = T + 1;
        if (top + h > B) {
          // An icon too tall for the row loses the same amount in width and height: 32 by 32 in a
          // row of 22 overshoots by 11 from its top at 1 and is drawn 21 by 21.
          int64_t const cut = top + h - B;
          h -= cut;
          w -= cut;
        } else if (!showDescription) {
          // Only an icon that fits, in a row without a description, is centred; beside a
          // description it stays at the top.
          top = T + (B - T - h) / 2;
        }
        // An icon cut by more than its width has nothing left; a reversed rectangle would draw it mirrored.
        if (w > 0 && h > 0) {
          dc.StretchDIBits_Transparent(TRectIG(Clamp(L), Clamp(top), Clamp(L + w), Clamp(top + h)), src, picture,
                                       transparent);
        }
        L += std::max<int64_t>(w, 0) + paddingItem.inner;
      } else {
        dc.StretchDIBits_Transparent(TRectIG(Clamp(R - w), Clamp(T), Clamp(R), Clamp(T + h)), src, picture,
                                     transparent);
        R -= w + paddingItem.inner;
      }
    }

    // Background, border, indent and check box are already drawn, and the callback gets the
    // rectangle that remains. Without a callback the row shows nothing more.
    if (ownerDraw) {
      if (drawItemCallback != nullptr)
        drawItemCallback(drawItemUserData, dc, Clamp(L), Clamp(T), Clamp(R), Clamp(B), i, selected);
      continue;
    }
    if (engine == nullptr) continue;
    TColorIG const& colour = itemForegrounds[style];
    int const right = rowAlign == kEnd ? kDtRight : 0;
    if (showDescription) {
      int const flags = kDtWordEllipsis | kDtSingleLine | kDtVCentre | right;
      // The row is halved between text and description: 0 to 41 gives 0 to 20 and 20 to 41.
      TRectIG upper(Clamp(L), Clamp(T), Clamp(R), Clamp(T + (B - T) / 2));
      engine->DrawText(dc, font, colour, nullptr, item.text, upper, flags, -1);
      TRectIG lower(Clamp(L), Clamp(T + (B - T) / 2), Clamp(R), Clamp(B));
      engine->DrawText(dc, descriptionFont, selected ? foregroundItemFocusDescription : foregroundItemDescription,
                       nullptr, item.description, lower, flags, -1);
    } else {
      // Below 1 the text stays on one line; otherwise it wraps and the value is passed on as the
      // line limit.
      int const flags = (showLabelMultilines < 1 ? kDtSingleLine | kDtVCentre
                                                 : kDtWordEllipsis | kDtWordBreak | kDtVCentre) |
                        right;
      TRectIG rect(Clamp(L), Clamp(T), Clamp(R), Clamp(B));
      engine->DrawText(dc, font, colour, nullptr, item.text, rect, flags, showLabelMultilines);
    }
  }
  dc.Fin_SelectClipRgn();
  dc.RestoreFont();
  if (scrollBar.visible) scrollBar.Draw(dc, Clamp(int64_t{x} + left), Clamp(int64_t{y} + top));
}

// Scrolls as little as needed to show the row in full. With height 200, pitch 28, no paddings or
// borders and 20 rows, 7 rows fit; from position 0, row 10 at 280 lies too low and the position
// becomes 28 * (10 - 7 + 1) = 112. Index -1 and horizontal lists go back to 0.
void TPDAUIEngineElementListBox::EnsureItemVisible(int index) {
  int& pos = scrollBar.scrollPosition;
  if (index == -1 || showHorizontal) {
    pos = 0;
    return;
  }
  int64_t const pitch = Pitch();
  int64_t const visible =
      (int64_t{height} - 2 * int64_t{borders[kNormal].width} - padding.top - padding.bottom) / pitch;
  int64_t const count = items.Count();
  int64_t p = pos;
  // When all rows fit there is nothing to scroll.
  if (count <= visible) p = 0;
  if (padding.top + index * pitch < p) {
    if (index < count) p = pitch * index;
  } else if (padding.top + index * pitch > p + scrollBar.visibleHeight - itemHeight) {
    if (index < count) p = pitch * std::max<int64_t>(0, index - visible + 1);
  }
  // Keeps the view from running past the last row, for instance after the list has become shorter.
  if (visible <= count && p + pitch * visible > pitch * count) p = pitch * std::max<int64_t>(0, index - visible + 1);
  if (index == count - 1 && visible < count) {
    // For the last row the end of the content, paddings and bottom margin included, is lined up
    // with the bottom of the box.
    p = int64_t{scrollBar.contentHeight} + padding.top + padding.bottom + marginItem.bottom - height;
  } else if (index == 0) {
    p = 0;
  }
  pos = Clamp(p);
}

// Both ends belong to the slot, so neighbours share a border: with a pitch of 24, position 48 lies
// in slots 1 and 2. The slot includes the gap after the row.
bool TPDAUIEngineElementListBox::InSlot(int index, int x, int y) const {
  if (showHorizontal) {
    int64_t const pitch = int64_t{itemWidth} + padding.inner;
    int64_t const at = int64_t{x} - padding.left;
    return index * pitch <= at && at <= (index + 1) * pitch;
  }
  int64_t const pitch = int64_t{itemHeight} + padding.inner;
  int64_t const at = int64_t{y} + scrollBar.scrollPosition - padding.top;
  return index * pitch <= at && at <= (index + 1) * pitch;
}

// Searches from the end, so on a shared border the later row wins. Disabled rows are passed over;
// -1 means no enabled row is there.
int TPDAUIEngineElementListBox::RowAt(int x, int y) const {
  for (int i = items.Count() - 1; i >= 0; --i) {
    if (items[i].enabled && InSlot(i, x, y)) return i;
  }
  return -1;
}

// The zone reaches from the list's edge across the indent to the end of the box, not just over the
// picture. With paddings 2 and 4, level 1, step 11, box 22 and inner padding 4 it ends at 43.
// Horizontal lists test y instead of x.
bool TPDAUIEngineElementListBox::InCheckZone(int index, int x, int y) const {
  int64_t const level = Level(index);
  int const a = EffectiveAlign();
  int64_t const at = showHorizontal ? y : x;
  if (a == kStart) {
    int64_t const before = showHorizontal ? int64_t{padding.top} + paddingItem.top
                                          : int64_t{padding.left} + paddingItem.left;
    return 0 <= at && at <= before + level * indentStep + checkImageWidth + paddingItem.inner;
  }
  if (a == kEnd) {
    int64_t const extent = showHorizontal ? height : width;
    int64_t const after = showHorizontal ? int64_t{paddingItem.bottom} + padding.bottom
                                         : int64_t{paddingItem.right} + padding.right;
    // The end side counts one indent step more: with width 200 and the same values the zone begins
    // at 200 - 22 - 4 - 22 - 6 = 146.
    return at >= extent - (level + 1) * indentStep - paddingItem.inner - checkImageWidth - after;
  }
  return false;
}

void TPDAUIEngineElementListBox::Redraw() {
  if (engine != nullptr) engine->Invalidate(kRedrawAll);
}

// The index is set before the command is raised, so its receiver finds the new selection. The
// command is raised even when the index stays the same; scrolling and redrawing are left to the
// caller.
void TPDAUIEngineElementListBox::Select(int index) {
  selectedIndex = index;
  if (!onSelectedIndexChangedCommand.IsEmpty()) RaiseCommand(onSelectedIndexChangedCommand.c_str(), 0, 0, false);
}

void TPDAUIEngineElementListBox::OnMouseDown(int x, int y, int button, int a, int b) {
  if (button != 0) return;
  int const bx = Clamp(int64_t{x} - scrollBar.left);
  // While an iscroll bar is shown, a press anywhere in the list goes to the bar, since it may
  // begin a drag of the content. The row is then selected only in OnMouseUp, if the press proves
  // to be a tap.
  if (scrollBar.IsOnBar(bx, Clamp(int64_t{y} - scrollBar.top)) || BarIscrollShown()) {
    scrollBar.OnMouseDown(bx, y, button, a, b);
    scrollBarCaptured = true;
    return;
  }
  int const row = RowAt(x, y);
  // A press beside the rows or on a disabled one leaves the selection alone.
  if (row < 0) return;
  Select(row);
  pressed = true;
  Redraw();
}

void TPDAUIEngineElementListBox::OnMouseMove(int x, int y, int a, int b, int c, int d) {
  if (showHorizontal) return;
  int const bx = Clamp(int64_t{x} - scrollBar.left);
  // After a press that went to the bar, moves keep going there even when the pointer leaves it,
  // until the release ends the capture.
  if (scrollBar.IsOnBar(bx, Clamp(int64_t{y} - scrollBar.top)) || scrollBarCaptured || BarIscrollShown())
    scrollBar.OnMouseMove(bx, y, a, b, c, d);
}

void TPDAUIEngineElementListBox::OnMouseWheel(int x, int y, int delta) { scrollBar.OnMouseWheel(x, y, delta); }

// A release on an ordinary bar ends there. In iscroll mode a tap first selects the row, since the
// press did not; the release then raises a command only if it falls on the selected, enabled row.
void TPDAUIEngineElementListBox::OnMouseUp(int x, int y, int button, bool& handled) {
  if (button != 0) return;
  pressed = false;
  bool const iscroll = scrollBar.mode == TPDAUIEngineElementVScrollBar::kModeIscroll;
  int const bx = Clamp(int64_t{x} - scrollBar.left);
  bool const onBar = scrollBar.IsOnBar(bx, Clamp(int64_t{y} - scrollBar.top));
  if (onBar && !iscroll) {
    scrollBar.OnMouseUp(bx, y, button, handled);
    scrollBarCaptured = false;
    Redraw();
    return;
  }
  scrollBarCaptured = false;
  TRectIG const screen = GetScreenRect();
  if (iscroll) {
    // A press that stopped a running fling or turned into a drag is no tap. The time limit applies
    // only while the bar is visible.
    bool tap = !scrollBar.draggingContent && !scrollBar.pressStoppedFling;
    if (tap && scrollBar.visible && engine != nullptr) {
      tap = engine->GetElapsedMs() - static_cast<uint32_t>(scrollBar.pressTime) < kTapMs;
    }
    // The bar keeps the press y in its drag offset.
    if (tap) tap = std::abs(int64_t{y} - scrollBar.dragOffset) < kTapDistance;
    if (tap) {
      int const row = RowAt(x, y);
      if (row >= 0) {
        Select(row);
        Redraw();
      }
    }
    if (onBar) {
      scrollBar.OnMouseUp(bx, y, button, handled);
      return;
    }
  }
  // A release over a row other than the selected one raises nothing, so sliding off a row before
  // letting go cancels the command.
  for (int i = items.Count() - 1; i >= 0; --i) {
    if (!InSlot(i, x, y) || i != selectedIndex || !items[i].enabled) continue;
    if (BarIscrollShown() && scrollBar.draggingContent) break;
    // The check zone comes first: a release there raises the check command in place of the list's
    // own. If no check command is set, the release falls through to the ordinary one.
    if (IsCheckable(i) && !onSelectedCheckedUncheckedCommand.IsEmpty() && InCheckZone(i, x, y)) {
      RaiseCommand(onSelectedCheckedUncheckedCommand.c_str(), 0, 0, false);
      break;
    }
    if (raiseCommandOnMouseDown) {
      // The command carries screen coordinates, hence the offset by the list's position.
      RaiseCommand(onCommand.c_str(), Clamp(int64_t{x} + screen.left), Clamp(int64_t{y} + screen.top), true);
    }
    break;
  }
  // The bar learns of the release last, because the tests above still read its press and drag
  // state.
  if (iscroll) scrollBar.OnMouseUp(bx, y, button, handled);
  Redraw();
}

void TPDAUIEngineElementListBox::OnLongPress(int x, int y, bool& handled) {
  int const bx = Clamp(int64_t{x} - scrollBar.left), by = Clamp(int64_t{y} - scrollBar.top);
  if (scrollBar.IsOnBar(bx, by)) {
    scrollBar.OnLongPress(bx, by, handled);
    return;
  }
  if (x != 0 && y != 0) {
    int const row = RowAt(x, y);
    // The index is set directly, so a long press selects without raising the selection command.
    if (row >= 0) selectedIndex = row;
  }
  if (scrollBar.mode == TPDAUIEngineElementVScrollBar::kModeIscroll &&
      (scrollBar.pressed || scrollBar.scrollingUp || scrollBar.scrollingDown)) {
    bool ignored = false;
    // The long press takes over from a drag or scroll under way, so the bar is given a release
    // outside its area. Its answer goes into a separate flag to leave the caller's untouched.
    scrollBar.OnMouseUp(-1, -1, 0, ignored);
  }
  TPDAUIEngineElement::OnLongPress(x, y, handled);
  if (handled) pressed = false;
}

void TPDAUIEngineElementListBox::OnKeyDown(int key, bool& handled) {
  if (!enabled) {
    TPDAUIEngineElement::OnKeyDown(key, handled);
    return;
  }
  int const count = items.Count();
  TPDAUIEngineElementPage* p = GetPage();
  bool const popupOpen = p != nullptr && !p->popups.empty();
  switch (key) {
    // Enter only shows the row as pressed here; the command follows in OnKeyUp.
    case kEnter:
      handled = true;
      pressed = true;
      Redraw();
      return;
    case kPageUp:
    case kPageDown: {
      if (itemHeight > 0 && count > 0) {
        // A page is the number of whole rows in the box: height 200 and pitch 28 give 7, so from
        // row 3 Page Down goes to 10 and Page Up stops at 0.
        int64_t const by = height / Pitch();
        int64_t n = int64_t{selectedIndex} + (key == kPageUp ? -by : by);
        n = std::max<int64_t>(0, std::min<int64_t>(n, count - 1));
        selectedIndex = static_cast<int>(n);
        // Scrolling comes before the command here and for the arrow keys, so the receiver finds
        // the list already in its new position.
        EnsureItemVisible(selectedIndex);
        if (!onSelectedIndexChangedCommand.IsEmpty())
          RaiseCommand(onSelectedIndexChangedCommand.c_str(), 0, 0, false);
        Redraw();
      }
      handled = true;
      return;
    }
    case kLeft:
    case kRight:
      // Inside a popup these keys are used up without effect and do not reach the base.
      if (IsPopup()) {
        handled = true;
        return;
      }
      break;
    case kUp:
      if (selectedIndex <= 0) {
        // On the first row, or with no selection, Up hands the focus on, unless the page has a
        // popup open. The key counts as handled either way.
        if (!popupOpen && p != nullptr) p->FocusUp();
      } else {
        // The index is limited to the count in case the list has become shorter since the
        // selection. Disabled rows are skipped, and if none above is enabled the selection stays.
        for (int i = std::min(selectedIndex, count) - 1; i >= 0; --i) {
          if (!items[i].enabled) continue;
          selectedIndex = i;
          EnsureItemVisible(i);
          if (!onSelectedIndexChangedCommand.IsEmpty())
            RaiseCommand(onSelectedIndexChangedCommand.c_str(), 0, 0, false);
          break;
        }
      }
      handled = true;
      Redraw();
      return;
    case kDown:
      if (selectedIndex == count - 1 || count == 0) {
        if (!popupOpen && p != nullptr) p->FocusDown();
      } else {
        // Counted in 64 bits, so adding 1 to the largest index cannot overflow.
        for (int64_t i = int64_t{std::max(selectedIndex, 0)} + 1; i < count; ++i) {
          if (!items[static_cast<int>(i)].enabled) continue;
          selectedIndex = static_cast<int>(i);
          EnsureItemVisible(selectedIndex);
          if (!onSelectedIndexChangedCommand.IsEmpty())
            RaiseCommand(onSelectedIndexChangedCommand.c_str(), 0, 0, false);
          break;
        }
      }
      handled = true;
      Redraw();
      return;
    default:
      break;
  }
  TPDAUIEngineElement::OnKeyDown(key, handled);
}

void TPDAUIEngineElementListBox::OnKeyUp(int key, bool& handled, int a) {
  // Space and Enter act on release, and only when the selected index refers to an existing row.
  if ((key == kSpace || key == kEnter) && ValidSelection()) {
    ListBoxItem const& item = items[selectedIndex];
    if (key == kSpace) {
      if ((item.checked || item.hasCheckBox) && item.enabled && !onSelectedCheckedUncheckedCommand.IsEmpty()) {
        RaiseCommand(onSelectedCheckedUncheckedCommand.c_str(), 0, 0, false);
      } else {
        RaiseCommand(onCommand.c_str(), 0, 0, true);
      }
      handled = true;
      return;
    }
    pressed = false;
    if (item.enabled) {
      // Enter raises the check command only when the skin has set this flag; otherwise it raises
      // the list's ordinary command even for a checkable row.
      if (IsCheckable(selectedIndex) && !onSelectedCheckedUncheckedCommand.IsEmpty() &&
          raiseSelectedCheckedUncheckedCommandWhenUncheckedByKey) {
        RaiseCommand(onSelectedCheckedUncheckedCommand.c_str(), 0, 0, false);
      } else {
        RaiseCommand(onCommand.c_str(), 0, 0, true);
      }
    }
    handled = true;
    Redraw();
    return;
  }
  // The selection may have become invalid between press and release; the pressed look is then
  // removed without a command.
  if ((key == kSpace || key == kEnter) && pressed) {
    pressed = false;
    handled = true;
    Redraw();
    return;
  }
  TPDAUIEngineElement::OnKeyUp(key, handled, a);
}

// The bar is a member of the list, so it is searched explicitly after the list itself.
TPDAUIEngineElement* TPDAUIEngineElementListBox::FindById(int n) {
  if (n == numericId) return this;
  return scrollBar.FindById(n);
}

TPDAUIEngineElement* TPDAUIEngineElementListBox::FindByClass(char const* text) {
  TPDAUIEngineElement* e = TPDAUIEngineElement::FindByClass(text);
  return e != nullptr ? e : scrollBar.FindByClass(text);
}

// The bar and rows go before the base lets go of the element. The selected index is not reset, so
// it may afterwards point at a row that no longer exists.
void TPDAUIEngineElementListBox::Detach() {
  scrollBar.Detach();
  items.Clear(true);
  TPDAUIEngineElement::Detach();
}

// Only the base's part is taken over; rows, selection, item looks and bar settings are not copied.
void TPDAUIEngineElementListBox::CopyFrom(TPDAUIEngineElement const& from) { TPDAUIEngineElement::CopyFrom(from); }
