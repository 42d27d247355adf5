/*
 * Edits one line of text that is kept as bytes in the field's own code page. The caret, the
 * selection anchor and the first visible character are byte offsets into that text, moved by whole
 * characters through NextChar, PreviousChar and CharStart. Keys, typed characters and pasted text
 * change a copy of the bytes, store it with SetBytes, and let EnsureCaretVisible scroll. Each edit
 * raises the value command, while the main command waits for Return or the loss of focus, with
 * valueChanged remembering that it is due.
 */
#include "app/elements/pdaui_engine_element_text_box.h"

#include <algorithm>
#include <string>

#include "app/elements/pdaui_engine_element_page.h"
#include "app/elements/pdaui_engine_widget_fields.h"
#include "app/uiengine/pdaui_engine.h"
#include "app/uiengine/pdaui_engine_xml.h"
#include "engine/base/fichero_zkv.h"
#include "engine/graphics/idc.h"
#include "platform/wintypes.h"

using namespace widget_fields;

namespace {

constexpr int kUtf8 = 65001;
constexpr int kKeyDelete = 46;
constexpr int kKeyC = 67;
constexpr int kKeyV = 86;
constexpr int kBlinkMs = 750;
constexpr int kMeasureWidth = 10000;

TPDAUIEngineElement* MakeTextBox() { return new TPDAUIEngineElementTextBox; }

// The factory's row of text boxes.
bool const kRegistered = [] {
  TPDAUIEngine::RegisterElementClass("textbox", &MakeTextBox);
  return true;
}();

bool Continuation(unsigned char c) { return c >= 0x80 && c <= 0xBF; }

// The text with every byte that does not start or continue a well-formed UTF-8 sequence turned into
// U+FFFD, so that outside text never breaks a UTF-8 field.
std::string WellFormedUtf8(std::string const& in) {
  std::string out;
  size_t i = 0;
  while (i < in.size()) {
    unsigned char const c = static_cast<unsigned char>(in[i]);
    // The lead byte gives the length of the sequence. A stray continuation byte gives 0, as do C0,
    // C1 and anything above F4, which begin no valid sequence.
    size_t n = c < 0x80 ? 1 : (c >= 0xC2 && c <= 0xDF ? 2 : (c >= 0xE0 && c <= 0xEF ? 3 : (c >= 0xF0 && c <= 0xF4 ? 4 : 0)));
    bool good = n != 0 && i + n <= in.size();
    for (size_t k = 1; good && k < n; ++k) good = Continuation(static_cast<unsigned char>(in[i + k]));
    if (good && n == 3) {
      unsigned char const d = static_cast<unsigned char>(in[i + 1]);
      // E0 followed by less than A0 would be an overlong form, and ED followed by more than 9F a
      // surrogate half.
      good = !(c == 0xE0 && d < 0xA0) && !(c == 0xED && d > 0x9F);
    }
    if (good && n == 4) {
      unsigned char const d = static_cast<unsigned char>(in[i + 1]);
      // F0 followed by less than 90 would be overlong, and F4 followed by more than 8F would lie
      // beyond U+10FFFF.
      good = !(c == 0xF0 && d < 0x90) && !(c == 0xF4 && d > 0x8F);
    }
    if (good) {
      out.append(in, i, n);
      i += n;
    } else {
      // Just one byte is given up, and the scan resumes at the next, so a good character after a
      // broken one survives. A three-byte sequence cut off after two bytes becomes two replacement
      // characters.
      out += "\xEF\xBF\xBD";
      ++i;
    }
  }
  return out;
}

// The code point of the UTF-8 character at i (well-formed text).
int CodeAt(std::string const& s, size_t i, size_t n) {
  unsigned char const c = static_cast<unsigned char>(s[i]);
  if (n == 1) return c;
  // The mask keeps the payload bits of the lead byte, and each further byte adds six. For E2 82 AC
  // the code goes 2, then 0x82, then 0x20AC.
  int code = c & (0xFF >> (n + 1));
  for (size_t k = 1; k < n; ++k) code = (code << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  return code;
}

}  // namespace

// An anchor of -1 means no selection, and a maxLength of 0 means no limit.
TPDAUIEngineElementTextBox::TPDAUIEngineElementTextBox()
    : caretShown(false),
      caretPosition(0),
      selectionAnchor(-1),
      firstVisibleChar(0),
      maxLength(0),
      valueChanged(false),
      onlyAllowAppend(false),
      onlyAcceptKeyCharNumbers(false),
      overwrite(false),
      overwriteSimple(false),
      showVirtualKeyboard(true),
      showVirtualKeyboardOnlyOnClick(true),
      alwaysShowCursor(false) {
  (void)kRegistered;
  tag = "textbox";
  pack = kCenter;
  align = kStart;
  isFocusable = true;
  backgrounds[kNormal].colour = TColorIG(255, 255, 255);
  // At scale 1: Create sets them from the skin's scale.
  borders[kNormal].width = 1;
  borders[kNormal].style = TPDAUIEngineBorder::kRound;
  borders[kNormal].colour = TColorIG(100, 100, 100);
  padding.left = padding.top = padding.right = padding.bottom = 1;
  timerInterval = 500;
}

TPDAUIEngineElementTextBox::~TPDAUIEngineElementTextBox() = default;

bool TPDAUIEngineElementTextBox::Create(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* up,
                                        TPDAUIEngineXml const* node, TFicheroZKV* stream) {
  int const s = Truncated(SkinScale(e));
  // Set before the element's own Create, so whatever that sets afterwards stands.
  borders[kNormal].width = s;
  padding.left = padding.top = padding.right = padding.bottom = s;
  bool ok = TPDAUIEngineElement::Create(e, p, up, node, stream);
  if (stream != nullptr) {
    // The order must match Save field for field, since the record carries no names; the first
    // failed read skips the rest.
    ok = ok && ReadText(*stream, value) && ReadText(*stream, onCommandValueChanged) &&
         ReadBool(*stream, showVirtualKeyboard) && ReadBool(*stream, showVirtualKeyboardOnlyOnClick) &&
         ReadBool(*stream, onlyAllowAppend) && ReadBool(*stream, onlyAcceptKeyCharNumbers) &&
         ReadInt(*stream, maxLength) && ReadBool(*stream, overwrite) && ReadBool(*stream, overwriteSimple) &&
         ReadText(*stream, onCommandCursorChanged) && ReadBool(*stream, alwaysShowCursor);
  } else if (node != nullptr) {
    Text(*node, "value", -1, value);
    showVirtualKeyboard = node->GetAttributeBool("showVirtualKeyboard", showVirtualKeyboard, 0);
    showVirtualKeyboardOnlyOnClick =
        node->GetAttributeBool("showVirtualKeyboardOnlyOnClick", showVirtualKeyboardOnlyOnClick, 0);
    onlyAllowAppend = node->GetAttributeBool("onlyAllowAppend", onlyAllowAppend, 0);
    onlyAcceptKeyCharNumbers = node->GetAttributeBool("onlyAcceptKeyCharNumbers", onlyAcceptKeyCharNumbers, 0);
    overwrite = node->GetAttributeBool("overwrite", overwrite, 0);
    overwriteSimple = node->GetAttributeBool("overwriteSimple", overwriteSimple, 0);
    Text(*node, "onCommandValueChanged", -1, onCommandValueChanged);
    maxLength = node->GetAttributeInt("maxLength", maxLength, 1.0f, 0);
    Text(*node, "onCommandCursorChanged", -1, onCommandCursorChanged);
    alwaysShowCursor = node->GetAttributeBool("alwaysShowCursor", alwaysShowCursor, 0);
  }
  // A negative limit is read as no limit.
  if (maxLength < 0) maxLength = 0;
  // Replaces the interval after the element has been created, so the blink rate is the same for
  // every text box.
  timerInterval = kBlinkMs;
  if (overwrite) caretPosition = 0;
  if (alwaysShowCursor) StartTimer();
  return ok;
}

void TPDAUIEngineElementTextBox::Save(TFicheroZKV& f) {
  TPDAUIEngineElement::Save(f);
  f << value << onCommandValueChanged << showVirtualKeyboard << showVirtualKeyboardOnlyOnClick << onlyAllowAppend
    << onlyAcceptKeyCharNumbers << maxLength << overwrite << overwriteSimple << onCommandCursorChanged
    << alwaysShowCursor;
}

void TPDAUIEngineElementTextBox::CopyFrom(TPDAUIEngineElement const& from) {
  TPDAUIEngineElement::CopyFrom(from);
  auto const* t = dynamic_cast<TPDAUIEngineElementTextBox const*>(&from);
  if (t == nullptr) return;
  onCommandValueChanged = t->onCommandValueChanged;
  showVirtualKeyboard = t->showVirtualKeyboard;
  showVirtualKeyboardOnlyOnClick = t->showVirtualKeyboardOnlyOnClick;
  onlyAllowAppend = t->onlyAllowAppend;
  onlyAcceptKeyCharNumbers = t->onlyAcceptKeyCharNumbers;
  maxLength = t->maxLength;
  overwrite = t->overwrite;
  overwriteSimple = t->overwriteSimple;
}

bool TPDAUIEngineElementTextBox::Utf8() const { return value.GetCodepage() == kUtf8; }

void TPDAUIEngineElementTextBox::SetBytes(std::string const& s) {
  // The code page is read before the assignment and put back after it, so the new bytes count as
  // text of the same page as the old ones.
  int const cp = value.GetCodepage();
  value = s.c_str();
  value.SetCodepage(cp);
}

int TPDAUIEngineElementTextBox::Width(std::string const& s) {
  if (engine == nullptr || s.empty()) return 0;
  return engine->MeasureText(font, DString(s.c_str()), kMeasureWidth, 0).cx;
}

// In a UTF-8 field the offset passes over the continuation bytes: from 0 in C3 A9 it goes to 2. In
// other code pages a character is one byte. At or past the end it stays at the end, so a loop over
// the text must check for that itself.
int TPDAUIEngineElementTextBox::NextChar(std::string const& s, int i) const {
  int const n = static_cast<int>(s.size());
  if (i >= n) return n;
  ++i;
  if (Utf8())
    while (i < n && Continuation(static_cast<unsigned char>(s[i]))) ++i;
  return i;
}

int TPDAUIEngineElementTextBox::PreviousChar(std::string const& s, int i) const {
  if (i <= 0) return 0;
  --i;
  if (Utf8())
    while (i > 0 && Continuation(static_cast<unsigned char>(s[i]))) --i;
  return i;
}

// Moves an offset inside a character back to its first byte: 1 in C3 A9 becomes 0. Offsets outside
// the text are brought to 0 or to its length.
int TPDAUIEngineElementTextBox::CharStart(std::string const& s, int i) const {
  int const n = static_cast<int>(s.size());
  if (i <= 0) return 0;
  if (i >= n) return n;
  if (Utf8())
    while (i > 0 && Continuation(static_cast<unsigned char>(s[i]))) --i;
  return i;
}

int TPDAUIEngineElementTextBox::GetPreferredHeight(int /*width*/) {
  // A fixed letter is measured, so an empty box is as high as a filled one. With a text height of
  // 16, border 1 and padding 1 the result is 1 + 2 + 1 + 16 = 20 before the limits.
  int const th = engine != nullptr ? engine->MeasureText(font, DString("A"), 1024, 0).cy : 0;
  int64_t const h = int64_t{padding.top} + 2 * int64_t{borders[kNormal].width} + padding.bottom + th;
  return Clamped(h, minimumHeight, maximumHeight);
}

int TPDAUIEngineElementTextBox::GetPreferredWidth(int /*height*/) {
  int const tw = engine != nullptr && !value.IsEmpty() ? engine->MeasureText(font, value, -1, 0).cx : 0;
  int64_t const w = int64_t{padding.left} + 2 * int64_t{borders[kNormal].width} + padding.right + tw;
  return Clamped(w, minimumWidth, maximumWidth);
}

void TPDAUIEngineElementTextBox::RaiseCursorChanged() {
  if (!onCommandCursorChanged.IsEmpty()) RaiseCommand(onCommandCursorChanged.c_str(), 0, 0, true);
}

void TPDAUIEngineElementTextBox::RaiseValueChanged() {
  if (!onCommandValueChanged.IsEmpty()) RaiseCommand(onCommandValueChanged.c_str(), 0, 0, false);
}

bool TPDAUIEngineElementTextBox::WantsTextInputPage() {
  // True implies that there is an engine, and callers rely on this when they use engine without a
  // check of their own.
  return showVirtualKeyboard && engine != nullptr && !engine->HasHardwareKeyboard();
}

void TPDAUIEngineElementTextBox::Draw(IDC& dc, int x, int y) {
  TRectIG const outer = Outer(*this, x, y);
  TRectIG const tr = Content(*this, outer);
  bool const focused = IsFocused();
  int const state = !enabled ? kDisabled : (focused ? kFocus : (hover ? kHover : kNormal));
  DrawLook(dc, *this, state, outer);

  std::string const s = Bytes();
  int const n = static_cast<int>(s.size());
  // The caret is pinned to the end here too, because the value can have changed since the last
  // input.
  if (onlyAllowAppend) caretPosition = n;
  if (firstVisibleChar < 0) firstVisibleChar = 0;
  // The offset may be stale after a change of the value, so it is brought back to a character
  // start inside the text.
  int const first = std::min(CharStart(s, firstVisibleChar), n);
  std::string const visible = s.substr(static_cast<size_t>(first));
  TColorIG const& fore = foregrounds[state];
  TColorIG const& mark = foregrounds[kNormal];
  TColorIG const& paper = backgrounds[kNormal].colour;
  if (engine == nullptr) return;
  TRectIG r = tr;
  if (!visible.empty()) engine->DrawText(dc, font, fore, nullptr, DString(visible.c_str()), r, 4, -1);

  if (enabled && focused && selectionAnchor != -1) {
    // The selection is moved into the offsets of the visible part. With the first visible byte at
    // 2, the anchor at 1 and the caret at 5, bytes 0 to 3 of the visible text are marked. What
    // lies left of the view is cut to 0.
    int const vs = std::max(0, std::min(selectionAnchor, caretPosition) - first);
    int const ve = std::max(0, std::max(selectionAnchor, caretPosition) - first);
    int const vn = static_cast<int>(visible.size());
    int const a = std::min(vs, vn), b = std::min(ve, vn);
    if (a != b) {
      int const l = Clamp(int64_t{tr.left} + Width(visible.substr(0, static_cast<size_t>(a))));
      int const rr = std::min(tr.right, Clamp(int64_t{tr.left} + Width(visible.substr(0, static_cast<size_t>(b)))));
      TRectIG box(l, tr.top, rr, tr.bottom);
      dc.SetPen(mark, 1, 0);
      dc.SetBrush(mark, 0);
      // The marked part is painted in reverse over the text already drawn: a bar in the normal
      // foreground, then the same characters in the background colour.
      dc.Rectangle(box);
      TRectIG tb = box;
      engine->DrawText(dc, font, paper, nullptr,
                       DString(visible.substr(static_cast<size_t>(a), static_cast<size_t>(b - a)).c_str()), tb, 4, -1);
    }
  }

  if (!(enabled && (focused || alwaysShowCursor))) return;
  int const caret = std::min(std::max(caretPosition, 0), n);
  if (Overwriting()) {
    // This caret covers a character and ignores caretShown, so it does not blink.
    int const cx = Clamp(int64_t{tr.left} + Width(s.substr(0, static_cast<size_t>(caret))) -
                         Width(s.substr(0, static_cast<size_t>(first))));
    // At the end of the text there is no character to cover, and a space gives the caret its
    // width.
    std::string const under = caret < n ? s.substr(static_cast<size_t>(caret), static_cast<size_t>(NextChar(s, caret) - caret)) : " ";
    int const w = Width(under);
    if (overwriteSimple) {
      // In the normal foreground like the other carets: the brush left by earlier drawing is no
      // colour the skin chose.
      dc.SetPen(mark, 1, 0);
      dc.SetBrush(mark, 0);
      dc.Rectangle(TRectIG(cx + 1, tr.bottom - 5, Clamp(int64_t{cx} + w), tr.bottom - 3));
    } else {
      TRectIG box(cx, tr.top, Clamp(int64_t{cx} + w), tr.bottom);
      dc.SetPen(mark, 1, 0);
      dc.SetBrush(mark, 0);
      dc.Rectangle(box);
      engine->DrawText(dc, font, paper, nullptr, DString(under.c_str()), box, 4, -1);
    }
  } else if (caretShown) {
    // This call can move the caret and the view and raise a command, so the text and both offsets
    // are read again after it.
    EnsureCaretVisible();
    std::string const now = Bytes();
    int const c2 = std::min(std::max(caretPosition, 0), static_cast<int>(now.size()));
    int const f2 = std::min(firstVisibleChar, static_cast<int>(now.size()));
    int64_t cx = int64_t{tr.left} + 1 + Width(now.substr(0, static_cast<size_t>(c2)));
    if (f2 > 0) cx -= Width(now.substr(0, static_cast<size_t>(f2)));
    dc.SetPen(mark, 2, 0);
    dc.Line(Clamp(cx), tr.top + 1, Clamp(cx), tr.bottom - 3);
  }
}

// Brings the caret into the text and scrolls the view until the caret fits in it. It is called
// after the caret or the text has changed. The cursor command is raised for changes made in here
// alone, compared with the values on entry, so callers that have moved the caret raise it
// themselves.
void TPDAUIEngineElementTextBox::EnsureCaretVisible() {
  int const oldCaret = caretPosition, oldAnchor = selectionAnchor, oldFirst = firstVisibleChar;
  // Borders, padding and two more pixels are taken off: a width of 100 with border 1 and padding 1
  // leaves 94.
  int64_t const avail64 = int64_t{width} - 2 * int64_t{borders[kNormal].width} - padding.right - padding.left - 2;
  int const avail = avail64 < 0 ? 0 : Clamp(avail64);
  std::string const s = Bytes();
  int const n = static_cast<int>(s.size());
  if (Overwriting()) {
    selectionAnchor = -1;
    // The last place below the padded length, at the start of the character that holds it.
    caretPosition = CharStart(s, std::min(caretPosition, maxLength - 1));
  }
  if (caretPosition < 0) caretPosition = 0;
  if (firstVisibleChar < 0) firstVisibleChar = 0;
  if (caretPosition < firstVisibleChar) {
    // The caret is left of the view, which then begins at the caret.
    firstVisibleChar = CharStart(s, caretPosition);
  } else if (caretPosition > n) {
    // The caret lies past the end, as after a shorter value was set; both offsets start over at 0.
    caretPosition = 0;
    firstVisibleChar = 0;
  } else {
    firstVisibleChar = CharStart(s, firstVisibleChar);
    // Measures the text between the view's start and the caret. With characters 10 wide, the caret
    // at 12 and 94 available, the view's start moves from 0 to 3, where 90 pixels fit.
    auto part = [&] { return s.substr(static_cast<size_t>(firstVisibleChar), static_cast<size_t>(caretPosition - firstVisibleChar)); };
    while (firstVisibleChar < caretPosition && Width(part()) > avail) firstVisibleChar = NextChar(s, firstVisibleChar);
    if (firstVisibleChar > 0 && caretPosition == n) {
      // Right-align the end with as much text before it as fits.
      while (firstVisibleChar > 0 && Width(part()) < avail) firstVisibleChar = PreviousChar(s, firstVisibleChar);
      // The loop above stops once the text no longer falls short of the room, which can be one
      // character too many; this takes it back. In the example it goes from 3 to 2, measures 100,
      // and returns to 3.
      if (Width(part()) > avail) firstVisibleChar = NextChar(s, firstVisibleChar);
    }
  }
  if (caretPosition != oldCaret || selectionAnchor != oldAnchor || firstVisibleChar != oldFirst) RaiseCursorChanged();
}

int TPDAUIEngineElementTextBox::CaretFromX(int x) {
  std::string const s = Bytes();
  int const n = static_cast<int>(s.size());
  int const first = std::min(CharStart(s, firstVisibleChar < 0 ? 0 : firstVisibleChar), n);
  // The width of the text scrolled out on the left is added, so the search can run from the start
  // of the whole text.
  int64_t a = int64_t{x} + Width(s.substr(0, static_cast<size_t>(first)));
  if (a < 0) a = 0;
  // The caret goes before the character whose right edge reaches the press.
  int before = 0;
  for (int i = NextChar(s, 0); i <= n && n > 0; i = NextChar(s, i)) {
    // With characters 10 wide and a press at 25, the edge at 30 is the first to reach it, so the
    // caret goes to 2. A press right of the text ends up at its end.
    if (Width(s.substr(0, static_cast<size_t>(i))) >= a) return before;
    before = i;
    // NextChar stays at the end, so without this the loop would not finish.
    if (i == n) break;
  }
  return n;
}

void TPDAUIEngineElementTextBox::OnMouseDown(int x, int /*y*/, int button, int /*a*/, int /*b*/) {
  if (!enabled || button != 0) return;
  pressed = true;
  if (onlyAllowAppend) {
    caretPosition = static_cast<int>(Bytes().size());
  } else if (Overwriting()) {
    // Overwriting has no place after the last one, so the caret stops at the last byte below
    // maxLength, or at the start of the character holding it.
    caretPosition = CharStart(Bytes(), std::min(CaretFromX(x), maxLength - 1));
  } else {
    caretPosition = CaretFromX(x);
  }
  // A press drops the old selection; a drag then sets a new anchor in OnMouseMove.
  selectionAnchor = -1;
  caretShown = true;
  EnsureCaretVisible();
  RaiseCursorChanged();
  Invalidate();
}

void TPDAUIEngineElementTextBox::OnMouseMove(int x, int y, int a, int b, int c, int d) {
  if (!enabled || !pressed) {
    TPDAUIEngineElement::OnMouseMove(x, y, a, b, c, d);
    return;
  }
  if (onlyAllowAppend) {
    selectionAnchor = -1;
    caretPosition = static_cast<int>(Bytes().size());
  } else if (!Overwriting()) {
    // The anchor must be taken before the caret follows the pointer; later moves of the same drag
    // keep it and so stretch the selection.
    if (selectionAnchor == -1) selectionAnchor = caretPosition;
    caretPosition = CaretFromX(x);
  }
  EnsureCaretVisible();
  Invalidate();
}

void TPDAUIEngineElementTextBox::OnMouseUp(int x, int y, int button, bool& handled) {
  if (!enabled || button != 0) {
    TPDAUIEngineElement::OnMouseUp(x, y, button, handled);
    return;
  }
  pressed = false;
  caretShown = true;
  // A release outside the box still ends the press but does not open the text input page.
  if (0 <= x && x <= width && 0 <= y && y <= height) {
    Invalidate();
    if (WantsTextInputPage()) engine->ShowTextInput(this, 0);
  }
}

void TPDAUIEngineElementTextBox::OnGotFocus() {
  TPDAUIEngineElement::OnGotFocus();
  if (!enabled) return;
  int const n = static_cast<int>(Bytes().size());
  if (onlyAllowAppend) {
    // The caret goes to the end on focus, except when overwriting, where it keeps its place.
    selectionAnchor = -1;
    caretPosition = n;
    RaiseCursorChanged();
  } else if (!Overwriting()) {
    caretPosition = n;
  }
  if (!showVirtualKeyboardOnlyOnClick && WantsTextInputPage()) engine->ShowTextInput(this, 0);
  caretShown = true;
  // A caret that always shows has had its timer since Create, and for the same reason OnLostFocus
  // leaves that timer running.
  if (!alwaysShowCursor) StartTimer();
  Invalidate();
}

void TPDAUIEngineElementTextBox::OnLostFocus() {
  TPDAUIEngineElement::OnLostFocus();
  if (!enabled) return;
  if (!alwaysShowCursor) StopTimer();
  Invalidate();
  if (valueChanged) {
    // Cleared before the command is raised, so a handler that makes the box lose focus again does
    // not raise it twice.
    valueChanged = false;
    RaiseCommand(onCommand.c_str(), 0, 0, false);
  }
}

void TPDAUIEngineElementTextBox::OnTimer(uint32_t /*lastTick*/, uint32_t /*now*/) {
  if (!enabled) {
    StopTimer();
    return;
  }
  // The caret stays lit while the button is held, so it can be followed during a drag.
  caretShown = pressed ? true : !caretShown;
  Invalidate();
}

// Works on the caller's copy; the caller has to store it with SetBytes. There must be a selection,
// as an anchor of -1 would count as 0 and erase everything before the caret. Anchor and caret may
// come in either order: "abcdef" with anchor 4 and caret 1 becomes "aef", with the caret at 1.
void TPDAUIEngineElementTextBox::DeleteSelection(std::string& s) {
  int const n = static_cast<int>(s.size());
  int const a = std::min(std::max(std::min(selectionAnchor, caretPosition), 0), n);
  int const b = std::min(std::max(std::max(selectionAnchor, caretPosition), 0), n);
  s.erase(static_cast<size_t>(a), static_cast<size_t>(b - a));
  caretPosition = a;
  selectionAnchor = -1;
}

void TPDAUIEngineElementTextBox::OnKeyDown(int key, bool& handled) {
  if (!enabled) {
    TPDAUIEngineElement::OnKeyDown(key, handled);
    return;
  }
  if (onlyAllowAppend) selectionAnchor = -1;
  bool const shift = engine != nullptr && engine->shiftHeld;
  bool const ctrl = engine != nullptr && engine->ctrlHeld;
  std::string s = Bytes();
  int const n = static_cast<int>(s.size());
  // Brought into the text first, since the cases below use it as an index.
  caretPosition = std::min(std::max(caretPosition, 0), n);
  auto anchorForMove = [&] {
    if (!shift && !ctrl) return;
    // Must run before the caret moves. An existing anchor is kept, so repeated moves extend the
    // same selection.
    if (selectionAnchor == -1) selectionAnchor = caretPosition;
  };
  switch (key) {
    case VK_BACK:
      if (onlyAllowAppend) {
        caretPosition = n;
        selectionAnchor = -1;
      }
      if (selectionAnchor != -1) {
        DeleteSelection(s);
        SetBytes(s);
      } else if (caretPosition > 0) {
        int const p = PreviousChar(s, caretPosition);
        s.erase(static_cast<size_t>(p), static_cast<size_t>(caretPosition - p));
        caretPosition = p;
        SetBytes(s);
        EnsureCaretVisible();
      }
      caretShown = true;
      valueChanged = true;
      RaiseValueChanged();
      RaiseCursorChanged();
      Invalidate();
      handled = true;
      return;
    case VK_RETURN:
      // The key is just taken here; Return does its work in OnChar or, with the text input page,
      // also in OnKeyUp.
      handled = true;
      return;
    case VK_END:
    case VK_HOME:
      if (shift) {
        if (selectionAnchor == -1) selectionAnchor = caretPosition;
      } else {
        selectionAnchor = -1;
      }
      caretPosition = key == VK_END ? n : 0;
      break;
    case VK_LEFT:
      if (ctrl) {
        anchorForMove();
        int p = caretPosition;
        // One space before the caret is skipped, then the word before it: in "ab cd " the caret
        // goes from 6 to 3. Comparing bytes is enough, because a space never occurs inside a UTF-8
        // sequence.
        if (p > 0 && s[static_cast<size_t>(p - 1)] == ' ') --p;
        while (p > 0 && s[static_cast<size_t>(p - 1)] != ' ') --p;
        caretPosition = p;
      } else if (shift) {
        anchorForMove();
        caretPosition = PreviousChar(s, caretPosition);
      } else {
        // At the start with nothing selected there is nowhere to go, so the base element gets the
        // key and decides whether it is handled.
        if (selectionAnchor == -1 && caretPosition == 0) {
          RaiseCursorChanged();
          TPDAUIEngineElement::OnKeyDown(key, handled);
          return;
        }
        selectionAnchor = -1;
        caretPosition = PreviousChar(s, caretPosition);
      }
      break;
    case VK_RIGHT:
      if (ctrl) {
        anchorForMove();
        int p = caretPosition;
        // Skips the rest of the word and the space after it: in "ab cd" the caret goes from 0 to
        // 3.
        if (p < n && s[static_cast<size_t>(p)] == ' ') ++p;
        while (p < n && s[static_cast<size_t>(p)] != ' ') ++p;
        if (p < n && s[static_cast<size_t>(p)] == ' ') ++p;
        caretPosition = p;
      } else if (shift) {
        anchorForMove();
        caretPosition = NextChar(s, caretPosition);
      } else {
        // The counterpart of Left at the start: on the last place of a full overwriting box, such
        // as place 3 of 4, the base element gets the key.
        if (Overwriting() && n == caretPosition + 1 && maxLength == caretPosition + 1) {
          RaiseCursorChanged();
          TPDAUIEngineElement::OnKeyDown(key, handled);
          return;
        }
        selectionAnchor = -1;
        caretPosition = NextChar(s, caretPosition);
      }
      break;
    case kKeyDelete:
      // With the caret at the end and no selection, neither branch below finds anything to delete
      // in an append-only box.
      if (onlyAllowAppend) caretPosition = n;
      if (selectionAnchor != -1) {
        DeleteSelection(s);
        SetBytes(s);
        valueChanged = true;
        caretShown = true;
      } else if (caretPosition < n) {
        int const e = NextChar(s, caretPosition);
        s.erase(static_cast<size_t>(caretPosition), static_cast<size_t>(e - caretPosition));
        SetBytes(s);
        EnsureCaretVisible();
        valueChanged = true;
        caretShown = true;
      }
      RaiseValueChanged();
      RaiseCursorChanged();
      Invalidate();
      handled = true;
      return;
    case kKeyC:
      if (!ctrl) {
        TPDAUIEngineElement::OnKeyDown(key, handled);
        return;
      }
      if (onlyAllowAppend) {
        caretPosition = n;
      } else if (selectionAnchor != -1 && engine != nullptr) {
        int const a = std::min(selectionAnchor, caretPosition), b = std::min(std::max(selectionAnchor, caretPosition), n);
        DString copied(s.substr(static_cast<size_t>(a), static_cast<size_t>(b - a)).c_str());
        // The copy carries the field's code page, so its bytes are read in the page they were
        // written in.
        copied.SetCodepage(value.GetCodepage());
        engine->SetClipboardText(copied);
      }
      handled = true;
      return;
    case kKeyV:
      if (!ctrl) {
        TPDAUIEngineElement::OnKeyDown(key, handled);
        return;
      }
      if (onlyAllowAppend) caretPosition = n;
      // Paste changes the text and the caret without raising commands, so a paste of many
      // characters raises the value command once, here.
      Paste();
      EnsureCaretVisible();
      RaiseValueChanged();
      RaiseCursorChanged();
      valueChanged = true;
      handled = true;
      Invalidate();
      return;
    default:
      TPDAUIEngineElement::OnKeyDown(key, handled);
      return;
  }
  // End, Home, Left and Right.
  caretShown = true;
  int const len = static_cast<int>(Bytes().size());
  caretPosition = std::min(std::max(caretPosition, 0), len);
  // Undoes whatever move the key made: an append-only box keeps its caret at the end and selects
  // nothing.
  if (onlyAllowAppend) {
    caretPosition = len;
    selectionAnchor = -1;
  }
  EnsureCaretVisible();
  RaiseCursorChanged();
  Invalidate();
  handled = true;
}

bool TPDAUIEngineElementTextBox::Accepts(std::string const& s, int code, size_t /*convertedBytes*/) const {
  bool ok;
  if (onlyAcceptKeyCharNumbers) {
    bool const hasSeparator = s.find_first_of(",.") != std::string::npos;
    // With a selection the new character lands at its lower end, and that is the place where a
    // minus sign has to be the first character.
    int const at = selectionAnchor != -1 ? std::min(selectionAnchor, caretPosition) : caretPosition;
    ok = (code >= '0' && code <= '9') || ((code == ',' || code == '.') && !hasSeparator) || (code == '-' && at == 0);
  } else {
    ok = code >= 30;
  }
  // The limit counts bytes: at maxLength 5 a text of five bytes takes no more. Overwriting is
  // exempt, because a character typed into a full text replaces the one under the caret.
  if (ok && !Overwriting() && maxLength != 0) ok = static_cast<int>(s.size()) < maxLength;
  return ok;
}

// Puts one character at the caret, in place of the selection if there is one, and stores the
// result. It checks no rules, so callers ask Accepts first.
void TPDAUIEngineElementTextBox::Put(std::string const& converted) {
  std::string s = Bytes();
  int const n = static_cast<int>(s.size());
  caretPosition = std::min(std::max(caretPosition, 0), n);
  if (selectionAnchor != -1) {
    DeleteSelection(s);
    s.insert(static_cast<size_t>(caretPosition), converted);
  } else if (caretPosition >= n) {
    s += converted;
  } else if (Overwriting()) {
    // Typing inside a short text fills it with spaces up to maxLength first: with maxLength 6,
    // "abc" and the caret at 1, an X gives "aXc" and three spaces.
    if (static_cast<int>(s.size()) < maxLength) s.append(static_cast<size_t>(maxLength) - s.size(), ' ');
    // The whole character under the caret gives way, so a UTF-8 text stays whole.
    int const e = NextChar(s, caretPosition);
    s.replace(static_cast<size_t>(caretPosition), static_cast<size_t>(e - caretPosition), converted);
  } else {
    s.insert(static_cast<size_t>(caretPosition), converted);
  }
  // The step is in bytes, so a two-byte character moves the caret by 2 and it stays on a character
  // start.
  caretPosition += static_cast<int>(converted.size());
  SetBytes(s);
}

void TPDAUIEngineElementTextBox::OnChar(int character, bool& handled, int a, int b) {
  if (!enabled || (character >= VK_LEFT && character <= 40)) {
    TPDAUIEngineElement::OnChar(character, handled, a, b);
    return;
  }
  if (character == VK_RETURN) {
    // Return settles the edit, so the loss of focus does not raise the main command for it again.
    valueChanged = false;
    if (WantsTextInputPage()) {
      if (showVirtualKeyboardOnlyOnClick) engine->ShowTextInput(this, 0);
    } else {
      RaiseCommand(onCommand.c_str(), 0, 0, false);
    }
    handled = true;
    return;
  }
  // Stopped here and started again below, so the blink begins anew and the caret stays lit for a
  // full interval after a key.
  StopTimer();
  std::string const s = Bytes();
  if (Accepts(s, character, 0)) {
    char16_t units[3] = {0, 0, 0};
    int count = 1;
    if (character > 0xFFFF && character <= 0x10FFFF) {
      // Characters above U+FFFF need two UTF-16 units: U+1F600 leaves 0xF600, which gives D83D and
      // DE00.
      int const v = character - 0x10000;
      units[0] = static_cast<char16_t>(0xD800 + (v >> 10));
      units[1] = static_cast<char16_t>(0xDC00 + (v & 0x3FF));
      count = 2;
    } else {
      units[0] = static_cast<char16_t>(character);
    }
    DString converted;
    converted.SetCodepage(value.GetCodepage());
    converted.Lee_Unicode(units, count);
    // A conversion that yields nothing leaves the text, the flag and the caret untouched.
    if (!converted.IsEmpty()) {
      valueChanged = true;
      Put(converted.c_str());
      RaiseValueChanged();
      EnsureCaretVisible();
    }
  }
  // A refused character counts as handled too, so it is not offered elsewhere.
  handled = true;
  if (onlyAllowAppend) {
    selectionAnchor = -1;
    caretPosition = static_cast<int>(Bytes().size());
  }
  RaiseCursorChanged();
  StartTimer();
  caretShown = true;
  Invalidate();
}

void TPDAUIEngineElementTextBox::Paste() {
  if (engine == nullptr) return;
  DString clip = engine->GetClipboardText();
  int const cp = value.GetCodepage();
  std::string in;
  if (cp == kUtf8) {
    if (clip.GetCodepage() != kUtf8) clip.ChangeCodepage(kUtf8);
    in = WellFormedUtf8(clip.c_str());
  } else {
    // Characters the field's code page cannot hold do not come through.
    if (clip.GetCodepage() != cp) clip.ChangeCodepage(cp);
    in = clip.c_str();
  }
  std::string s = Bytes();
  if (selectionAnchor != -1) {
    DeleteSelection(s);
    // The selection goes first and is stored at once, so that Accepts measures the text without
    // it; it goes even if nothing pasted is accepted.
    SetBytes(s);
  }
  // Each pasted character passes the same rules as a typed one.
  size_t i = 0;
  while (i < in.size()) {
    size_t step = 1;
    int code = static_cast<unsigned char>(in[i]);
    if (cp == kUtf8) {
      step = static_cast<size_t>(NextChar(in, static_cast<int>(i))) - i;
      code = CodeAt(in, i, step);
    }
    // The text is read afresh for each character because Put has just changed it. A refused
    // character is skipped and the rest goes on: in an empty numbers-only field, "1a2" arrives as
    // "12" and "1.2.3" as "1.23".
    if (Accepts(Bytes(), code, step)) Put(in.substr(i, step));
    i += step;
  }
}

void TPDAUIEngineElementTextBox::OnKeyUp(int key, bool& handled, int a) {
  if (enabled && key == VK_RETURN && WantsTextInputPage()) {
    // The text input page takes over the editing, so no main command is left due for the loss of
    // focus.
    valueChanged = false;
    if (showVirtualKeyboardOnlyOnClick) engine->ShowTextInput(this, 0);
    handled = true;
    return;
  }
  TPDAUIEngineElement::OnKeyUp(key, handled, a);
}
