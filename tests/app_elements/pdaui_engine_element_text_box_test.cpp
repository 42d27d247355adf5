#include "app/elements/pdaui_engine_element_text_box.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/elements/pdaui_engine_element_page.h"
#include "app/uiengine/pdaui_engine_style_sheet.h"
#include "app/uiengine/pdaui_engine_xml.h"
#include "tests/support/nombre_fitx.h"
#include "tests/app_elements/widget_scene.h"

using widget_test::WidgetScene;

namespace {

constexpr int kUtf8 = 65001;

// One input: a key press ('k'), a character ('c') or a key release ('u').
struct Step {
  char kind;
  int code;
};

// A field 60 pixels wide in the test font (5 pixels a byte): border 1 and padding 1 each side leave 54
// pixels, ten bytes and a bit.
struct Field {
  explicit Field(char const* text, bool utf8 = false) {
    s.Put(box);
    box.font.size = 10;
    box.SetBounds(0, 0, 60, 20);
    box.value = text;
    if (utf8) box.value.SetCodepage(kUtf8);
    box.onCommand = "done";
    box.onCommandValueChanged = "edited";
    box.onCommandCursorChanged = "moved";
    s.engine.userData = &s.listener;
    s.engine.TextInputHook = [](void* u, TPDAUIEngineElement*, int) {
      static_cast<widget_test::Listener*>(u)->log.push_back("text input");
      return 0;
    };
  }
  // Runs the steps; answers whether the last one was handled.
  bool Run(std::vector<Step> const& steps) {
    bool handled = false;
    for (Step const& st : steps) {
      handled = false;
      if (st.kind == 'k') box.OnKeyDown(st.code, handled);
      if (st.kind == 'c') box.OnChar(st.code, handled, 0, 0);
      if (st.kind == 'u') box.OnKeyUp(st.code, handled, 0);
    }
    return handled;
  }
  int Count(char const* command) const {
    int n = 0;
    for (std::string const& l : s.listener.log) n += l.rfind(command, 0) == 0 ? 1 : 0;
    return n;
  }

  WidgetScene s;
  TPDAUIEngineElementTextBox box;
};

std::vector<Step> Typed(char const* text) {
  std::vector<Step> steps;
  for (char const* p = text; *p != 0; ++p) steps.push_back({'c', static_cast<unsigned char>(*p)});
  return steps;
}

}  // namespace

// Editing by keys and characters: (text, code page, caret, selection, modifiers, input) -> (text, caret,
// selection, first drawn byte, handled).
TEST(TextBoxEditing, KeysAndCharacters) {
  struct Case {
    char const* name;
    char const* text;
    bool utf8;
    int caret, anchor;
    bool ctrl, shift;
    int maxLength;
    bool numbers, overwrite;
    std::vector<Step> input;
    char const* after;
    int caretAfter, anchorAfter, firstAfter;
    bool handled;
  };
  std::vector<Case> const cases = {
      {"Left at 0 passes the key on", "abc", false, 0, -1, false, false, 0, false, false, {{'k', 37}}, "abc", 0, -1, 0,
       false},
      {"Right at the end keeps it", "abc", false, 3, -1, false, false, 0, false, false, {{'k', 39}}, "abc", 3, -1, 0,
       true},
      {"Left drops a selection", "abc", false, 2, 0, false, false, 0, false, false, {{'k', 37}}, "abc", 1, -1, 0, true},
      {"Ctrl+Left to the word's start, then 0", "hello world", false, 8, -1, true, false, 0, false, false,
       {{'k', 37}, {'k', 37}}, "hello world", 0, 8, 0, true},
      {"Ctrl+Right to the next word", "hello world", false, 1, -1, true, false, 0, false, false, {{'k', 39}},
       "hello world", 6, 1, 0, true},
      {"Shift+End selects the rest; a character replaces it", "abcdef", false, 2, -1, false, true, 0, false, false,
       {{'k', 35}, {'c', 'x'}}, "abx", 3, -1, 0, true},
      {"Shift+Home then Back deletes the start", "abcdef", false, 2, -1, false, true, 0, false, false,
       {{'k', 36}, {'k', 8}}, "cdef", 0, -1, 0, true},
      {"numbers: -1.5 from empty", "", false, 0, -1, false, false, 0, true, false, Typed("-1.5"), "-1.5", 4, -1, 0,
       true},
      {"numbers: a second separator refused", "1.5", false, 3, -1, false, false, 0, true, false, Typed(",."), "1.5",
       3, -1, 0, true},
      {"numbers: minus only at 0", "15", false, 1, -1, false, false, 0, true, false, Typed("-a"), "15", 1, -1, 0, true},
      {"maxLength 3 refuses a fourth", "abc", false, 3, -1, false, false, 3, false, false, Typed("d"), "abc", 3, -1, 0,
       true},
      {"overwrite pads, then replaces", "ab", false, 0, -1, false, false, 5, false, true, Typed("x"), "xb   ", 1, -1, 0,
       true},
      {"overwrite at the end appends", "ab", false, 2, -1, false, false, 5, false, true, Typed("x"), "abx", 3, -1, 0,
       true},
      {"overwrite replaces a whole UTF-8 character", "\xC3\xA9z", true, 0, -1, false, false, 5, false, true, Typed("x"),
       "xz  ", 1, -1, 0, true},
      {"overwrite keeps the caret off a UTF-8 character's inside", "\xE2\x93\x9B" "a", true, 0, -1, false, false, 2,
       false, true, {{'k', 35}}, "\xE2\x93\x9B" "a", 0, -1, 0, true},
      {"overwrite without a length inserts", "ab", false, 0, -1, false, false, 0, false, true, Typed("x"), "xab", 1, -1,
       0, true},
      {"Back removes a whole UTF-8 character", "a\xC3\xA9", true, 3, -1, false, false, 0, false, false, {{'k', 8}}, "a",
       1, -1, 0, true},
      {"Delete removes a whole UTF-8 character", "a\xC3\xA9z", true, 1, -1, false, false, 0, false, false, {{'k', 46}},
       "az", 1, -1, 0, true},
      {"Right steps over a UTF-8 character", "a\xC3\xA9z", true, 1, -1, false, false, 0, false, false, {{'k', 39}},
       "a\xC3\xA9z", 3, -1, 0, true},
      {"a UTF-16 character typed into UTF-8", "a", true, 1, -1, false, false, 0, false, false, {{'c', 0xE9}},
       "a\xC3\xA9", 3, -1, 0, true},
      {"a code below 30 is refused", "a", false, 1, -1, false, false, 0, false, false, {{'c', 9}}, "a", 1, -1, 0, true},
      {"typing past the width scrolls", "", false, 0, -1, false, false, 0, false, false, Typed("xxxxxxxxxxxx"),
       "xxxxxxxxxxxx", 12, -1, 2, true},
      {"Home shows the start again", "", false, 0, -1, false, false, 0, false, false,
       [] {
         std::vector<Step> s = Typed("xxxxxxxxxxxx");
         s.push_back({'k', 36});
         return s;
       }(),
       "xxxxxxxxxxxx", 0, -1, 0, true},
  };
  for (Case const& c : cases) {
    Field f(c.text, c.utf8);
    f.box.caretPosition = c.caret;
    f.box.selectionAnchor = c.anchor;
    f.box.maxLength = c.maxLength;
    f.box.onlyAcceptKeyCharNumbers = c.numbers;
    f.box.overwrite = c.overwrite;
    f.s.engine.ctrlHeld = c.ctrl;
    f.s.engine.shiftHeld = c.shift;
    bool const handled = f.Run(c.input);
    EXPECT_EQ(std::string(f.box.value.c_str()), c.after) << c.name;
    EXPECT_EQ(f.box.caretPosition, c.caretAfter) << c.name;
    EXPECT_EQ(f.box.selectionAnchor, c.anchorAfter) << c.name;
    EXPECT_EQ(f.box.firstVisibleChar, c.firstAfter) << c.name;
    EXPECT_EQ(handled, c.handled) << c.name;
    EXPECT_EQ(f.box.value.GetCodepage() == kUtf8, c.utf8) << c.name;
  }
}

// A refused character is still handled and moves nothing but still tells the page about the caret; an
// accepted one tells it about the edit too.
TEST(TextBoxEditing, CommandsOfTypedCharacters) {
  Field f("1.5");
  f.box.onlyAcceptKeyCharNumbers = true;
  f.box.caretPosition = 3;
  EXPECT_TRUE(f.Run(Typed(".")));
  EXPECT_EQ(f.Count("edited"), 0);
  EXPECT_GE(f.Count("moved"), 1);
  f.s.listener.log.clear();
  EXPECT_TRUE(f.Run(Typed("7")));
  EXPECT_EQ(f.Count("edited"), 1);
  EXPECT_GE(f.Count("moved"), 1);
  EXPECT_TRUE(f.box.valueChanged);
}

// The press position: before the pressed character, at the end beyond the text, never inside a UTF-8
// character.
TEST(TextBoxStylus, CaretFromThePress) {
  struct Case {
    char const* text;
    bool utf8;
    int x, caret;
  };
  std::vector<Case> const cases = {
      {"abcdef", false, 12, 2}, {"abcdef", false, 10, 1}, {"abcdef", false, 200, 6}, {"abcdef", false, -5, 0},
      {"a\xC3\xA9z", true, 12, 1}, {"a\xC3\xA9z", true, 16, 3}, {"", false, 10, 0},
  };
  for (Case const& c : cases) {
    Field f(c.text, c.utf8);
    f.box.OnMouseDown(c.x, 5, 0, 0, 0);
    EXPECT_EQ(f.box.caretPosition, c.caret) << c.text << " at " << c.x;
    EXPECT_TRUE(f.box.pressed);
  }
}

// A drag selects from the press to the pointer; a tap without a keyboard asks for the text-input page
// once per tap, with a keyboard never.
TEST(TextBoxStylus, DragAndTheTextInputPage) {
  Field f("abcdef");
  f.box.OnMouseDown(7, 5, 0, 0, 0);
  f.box.OnMouseMove(22, 5, 0, 0, 0, 0);
  EXPECT_EQ(f.box.selectionAnchor, 1);
  EXPECT_EQ(f.box.caretPosition, 4);
  bool handled = false;
  f.box.OnMouseUp(22, 5, 0, handled);
  EXPECT_EQ(f.Count("text input"), 1);
  f.box.OnMouseDown(7, 5, 0, 0, 0);
  f.box.OnMouseUp(7, 5, 0, handled);
  EXPECT_EQ(f.Count("text input"), 2);

  Field k("abc");
  k.s.engine.hardwareKeyboard = true;
  k.box.OnMouseDown(7, 5, 0, 0, 0);
  k.box.OnMouseUp(7, 5, 0, handled);
  k.box.OnGotFocus();
  EXPECT_EQ(k.Count("text input"), 0);
}

// Focus: the text-input page on focus only when not asked for on taps alone; "onCommand" once after an
// edit, nothing without one.
TEST(TextBoxFocus, TextInputPageAndTheCommandOfAnEdit) {
  for (bool onlyOnClick : {true, false}) {
    Field f("abc");
    f.box.showVirtualKeyboardOnlyOnClick = onlyOnClick;
    f.box.OnGotFocus();
    EXPECT_EQ(f.Count("text input"), onlyOnClick ? 0 : 1) << onlyOnClick;
    EXPECT_EQ(f.box.caretPosition, 3);
  }
  Field f("abc");
  f.box.OnGotFocus();
  f.box.OnLostFocus();
  EXPECT_EQ(f.Count("done"), 0);
  f.box.OnGotFocus();
  f.Run(Typed("d"));
  f.box.OnLostFocus();
  f.box.OnLostFocus();
  EXPECT_EQ(f.Count("done"), 1);
}

// Enter: with a keyboard it raises "onCommand" as a character; without one the release asks for the
// text-input page.
TEST(TextBoxFocus, Enter) {
  Field k("abc");
  k.s.engine.hardwareKeyboard = true;
  EXPECT_TRUE(k.Run({{'k', 13}, {'c', 13}}));
  EXPECT_EQ(k.Count("done"), 1);
  Field f("abc");
  EXPECT_TRUE(f.Run({{'k', 13}, {'u', 13}}));
  EXPECT_EQ(f.Count("text input"), 1);
  EXPECT_EQ(f.Count("done"), 0);
}

// Copy and paste through the engine's clipboard; a paste keeps only what typing would.
TEST(TextBoxClipboard, CopyAndPaste) {
  Field f("hello world");
  f.s.engine.ctrlHeld = true;
  f.box.caretPosition = 6;
  f.box.selectionAnchor = 11;
  f.Run({{'k', 67}});
  EXPECT_EQ(f.s.engine.clipboard, "world");
  f.box.selectionAnchor = -1;
  f.box.caretPosition = 0;
  f.Run({{'k', 86}});
  EXPECT_EQ(std::string(f.box.value.c_str()), "worldhello world");
  EXPECT_EQ(f.box.caretPosition, 5);
  EXPECT_TRUE(f.box.valueChanged);

  struct Case {
    char const* name;
    char const* text;
    bool utf8, numbers;
    int maxLength;
    char const* clip;
    char const* after;
  };
  std::vector<Case> const cases = {
      {"numbers keep digits and one separator", "", false, true, 0, "-1a2.3.4", "-12.34"},
      {"cut at maxLength", "ab", false, false, 4, "cdef", "abcd"},
      {"invalid UTF-8 becomes U+FFFD", "", true, false, 0, "a\xFF", "a\xEF\xBF\xBD"},
  };
  for (Case const& c : cases) {
    Field p(c.text, c.utf8);
    p.s.engine.ctrlHeld = true;
    p.box.onlyAcceptKeyCharNumbers = c.numbers;
    p.box.maxLength = c.maxLength;
    p.box.caretPosition = static_cast<int>(std::string(c.text).size());
    p.s.engine.clipboard = c.clip;
    if (c.utf8) p.s.engine.clipboardCodepage = kUtf8;
    p.Run({{'k', 86}});
    EXPECT_EQ(std::string(p.box.value.c_str()), c.after) << c.name;
  }
}

// The compiled record reads back what was written; CopyFrom leaves the text and the cursor command.
TEST(TextBoxRecord, SaveCreateAndCopy) {
  WidgetScene s;
  TPDAUIEngineElementTextBox a;
  s.FromXml(a, "<textbox value=\"a,b\" maxLength=\"7,2\" overwrite=\"true\" onCommandValueChanged=\"v,w\" "
               "onCommandCursorChanged=\"c\" alwaysShowCursor=\"true\" showVirtualKeyboard=\"false\"/>");
  EXPECT_EQ(std::string(a.value.c_str()), "a,b");
  EXPECT_EQ(a.maxLength, 7);
  EXPECT_EQ(std::string(a.onCommandValueChanged.c_str()), "v,w");
  EXPECT_EQ(a.timerInterval, 750u);
  EXPECT_TRUE(a.overwrite && a.alwaysShowCursor && !a.showVirtualKeyboard);
  TPDAUIEngineElementTextBox b;
  ASSERT_TRUE(widget_test::ReadBack(s, widget_test::Written(a), b));
  EXPECT_EQ(std::string(b.value.c_str()), "a,b");
  EXPECT_EQ(b.maxLength, 7);
  EXPECT_EQ(std::string(b.onCommandCursorChanged.c_str()), "c");
  EXPECT_TRUE(b.overwrite && b.alwaysShowCursor && !b.showVirtualKeyboard);
  EXPECT_EQ(widget_test::Written(a), widget_test::Written(b));

  TPDAUIEngineElementTextBox c;
  c.CopyFrom(a);
  EXPECT_TRUE(c.value.IsEmpty());
  EXPECT_TRUE(c.onCommandCursorChanged.IsEmpty());
  EXPECT_FALSE(c.alwaysShowCursor);
  EXPECT_EQ(c.maxLength, 7);

  TPDAUIEngineElementTextBox d;
  s.FromXml(d, "<textbox maxLength=\"-4\"/>");
  EXPECT_EQ(d.maxLength, 0);
  TPDAUIEngineElementTextBox g;
  s.FromXml(g, "<textbox maxLength=\"many\"/>");
  EXPECT_EQ(g.maxLength, 0);
}

// The factory makes text boxes for their skin tag.
TEST(TextBoxRecord, MadeByTheFactory) {
  WidgetScene s;
  std::unique_ptr<TPDAUIEngineElement> e(s.engine.CreateElement("textbox"));
  ASSERT_NE(e, nullptr);
  EXPECT_NE(dynamic_cast<TPDAUIEngineElementTextBox*>(e.get()), nullptr);
  EXPECT_EQ(std::string(e->tag.c_str()), "textbox");
}

// The program's own skin gives text boxes a round border that thickens with the focus.
TEST(TextBoxRecord, TheShippedSkinsLook) {
  WidgetScene s;
  std::string const skins = std::string(QUORV_DATA_SOURCE_DIR) + "/symbols/skins";
  s.engine.skinsFolder = quorv_test::Nombre(skins).c_str();
  DString name = "palvetro";
  DString error;
  ASSERT_TRUE(s.engine.LoadSkin(name, 0, error)) << error.c_str();
  std::string text = "<textbox/>";
  TPDAUIEngineXml node;
  ASSERT_TRUE(node.Parse(&text[0]));
  TPDAUIEngineStyleSheet::Apply(s.engine.skinSettings.styleRules, node);
  TPDAUIEngineElementTextBox box;
  box.Create(&s.engine, &s.page, &s.listener, &node, nullptr);
  EXPECT_EQ(box.borders[TPDAUIEngineElement::kNormal].style, TPDAUIEngineBorder::kRound);
  EXPECT_EQ(box.borders[TPDAUIEngineElement::kNormal].width, 1);
  EXPECT_EQ(box.borders[TPDAUIEngineElement::kFocus].width, 2);
  EXPECT_EQ(box.backgrounds[TPDAUIEngineElement::kNormal].colour, TColorIG(255, 255, 255));
  EXPECT_EQ(box.padding.left, 4);
}

// What a focused field draws: the selection box from the first selected byte to the last, the
// overwrite caret as a box over the character or as a bar under it, and the insert caret after the
// text drawn from the first visible byte.
TEST(TextBoxDrawing, SelectionAndCarets) {
  uint16_t const kMark = TColorIG(255, 0, 0).Col16bits_565();
  struct Case {
    char const* name;
    bool overwrite, simple;
    int caret, anchor, first;
    // The marked columns of the rows checked, -1 when none.
    int row, from, to;
    int textsDrawn;
    char const* lastText;
  };
  // Text rectangle (2, 2, 58, 18); 5 pixels a byte.
  std::vector<Case> const cases = {
      // The insert caret's bar (2 pixels from 1 after the caret's place) ends both selections.
      {"selection of bytes 1..3", false, false, 3, 1, 0, 10, 7, 18, 2, "bc"},
      {"selection past the first visible byte", false, false, 4, 1, 2, 10, 2, 13, 2, "cd"},
      {"overwrite box over the caret's character", true, false, 2, -1, 0, 10, 12, 16, 2, "c"},
      {"overwrite bar under the character", true, true, 2, -1, 0, 14, 13, 16, 1, "abcdef"},
      {"insert caret after the text", false, false, 3, -1, 0, 10, 17, 18, 1, "abcdef"},
  };
  for (Case const& c : cases) {
    Field f("abcdef");
    f.box.foregrounds[TPDAUIEngineElement::kNormal] = TColorIG(255, 0, 0);
    f.box.foregrounds[TPDAUIEngineElement::kFocus] = TColorIG(0, 0, 255);
    f.box.borders[TPDAUIEngineElement::kNormal].width = 1;
    f.box.borders[TPDAUIEngineElement::kFocus].width = 0;
    f.box.overwrite = c.overwrite;
    f.box.overwriteSimple = c.simple;
    f.box.maxLength = c.overwrite ? 8 : 0;
    f.box.caretPosition = c.caret;
    f.box.selectionAnchor = c.anchor;
    f.box.firstVisibleChar = c.first;
    f.box.caretShown = true;
    f.s.page.focused = &f.box;
    Lienzo l(60, 20);
    widget_test::DrawOn(l, f.box);
    std::pair<int, int> const marked = l.Extension(c.row, kMark);
    EXPECT_EQ(marked.first, c.from) << c.name;
    EXPECT_EQ(marked.second, c.to) << c.name;
    ASSERT_EQ(static_cast<int>(f.s.font->drawn.size()), c.textsDrawn) << c.name;
    EXPECT_EQ(f.s.font->drawn.back().text, c.lastText) << c.name;
  }
}
