#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/elements/pdaui_engine_element_keyboard_box.h"
#include "app/elements/pdaui_engine_element_label.h"
#include "tests/app_elements/widget_scene.h"
#include "tests/support/app/fixture_skin.h"

using widget_test::WidgetScene;

namespace {

void Translate(void* /*self*/, DString& text, int /*flag*/) {
  if (std::string(text.c_str()) == "{E220}") text = "space";
}

// A keyboard on a page of a screen of that size, built from that layout text.
struct Keyboard {
  explicit Keyboard(char const* layout, int w = 480, int h = 272, float scale = 1.0f) : s(scale) {
    s.engine.keyboardLetters = layout;
    s.engine.skinSettings.screenWidth = w;
    s.engine.skinSettings.screenHeight = h;
    s.engine.TranslateTextHook = &Translate;
    s.engine.skinSettings.soundButton = "tap.wav";
  }
  void Build() {
    s.Put(kb);
    kb.SetBounds(0, 0, 400, 200);
    Register();
  }
  // The fixture page finds elements by id in its list only: the keys the keyboard holds now.
  void Register() {
    s.page.tree = {&s.listener, &kb};
    for (TPDAUIEngineElementBox* box : {kb.keyTable, kb.specialRow}) {
      if (box == nullptr) continue;
      s.page.tree.push_back(box);
      for (TPDAUIEngineElement* c : box->children) s.page.tree.push_back(c);
    }
  }
  // The key table's cells as text: a key's label, "_" for an empty cell.
  std::string Cells() {
    std::string out;
    for (TPDAUIEngineElement* c : kb.keyTable->children) {
      if (!out.empty()) out += " ";
      out += dynamic_cast<TPDAUIEngineElementButton*>(c) != nullptr ? c->label.c_str() : "_";
    }
    return out;
  }
  TPDAUIEngineElementButton* Key(size_t i) {
    return dynamic_cast<TPDAUIEngineElementButton*>(kb.keyTable->children.at(i));
  }
  void Tap(TPDAUIEngineElement& key) {
    bool handled = false;
    key.OnMouseDown(2, 2, 0, 0, 0);
    key.OnMouseUp(2, 2, 0, handled);
  }
  void Command(char const* text) {
    TPDAUIEngineCommand c(nullptr, text);
    kb.OnCommand(&c);
  }

  WidgetScene s;
  TPDAUIEngineElementKeyboardBox kb;
};

}  // namespace

// The letters view's cells and the change-view key naming the next view; a single view hides it.
TEST(KeyboardViews, CellsAndTheChangeViewKey) {
  Keyboard k("@ABC D|#12");
  k.Build();
  EXPECT_EQ(k.Cells(), "a b c _ d");
  EXPECT_NE(dynamic_cast<TPDAUIEngineElementLabel*>(k.kb.keyTable->children.at(3)), nullptr);
  EXPECT_STREQ(k.kb.changeViewKey->label.c_str(), "123 ");
  EXPECT_TRUE(k.kb.changeViewKey->visible);
  k.Command("changeview");
  EXPECT_EQ(k.kb.currentView, 1);
  EXPECT_EQ(k.Cells(), "1 2");
  EXPECT_STREQ(k.kb.changeViewKey->label.c_str(), "abc");
  EXPECT_TRUE(k.s.listener.log.empty());

  Keyboard one("@AB");
  one.Build();
  EXPECT_FALSE(one.kb.changeViewKey->visible);
}

// A view text with too few characters names the next view with what it has; symbols as "!#@".
TEST(KeyboardViews, ChangeViewLabels) {
  struct Case {
    char const* layout;
    char const* want;
  };
  for (Case const& c : {Case{"#1|@AB", "ab"}, Case{"#1|!.,", "!#@"}, Case{"#1|@", ""}, Case{"#1|?x", "123"}}) {
    Keyboard k(c.layout);
    k.s.engine.skinSettings.scale = 1.0f;
    k.kb.initialView = '#';
    k.Build();
    EXPECT_STREQ(k.kb.changeViewKey->label.c_str(), c.want) << c.layout;
  }
}

// Which view is current: the layout text brings the index into range, past the end is view 0, a
// negative index does nothing, an empty layout shows nothing and ignores "changeview".
TEST(KeyboardViews, ViewIndexRules) {
  Keyboard k("@AB|#12|!.,|@CD");
  k.Build();
  EXPECT_EQ(k.kb.currentView, 3) << "the last letters view";
  k.kb.SetLayoutText(DString("@AB|#12"));
  EXPECT_EQ(k.kb.currentView, 1);
  k.kb.ShowView(7);
  EXPECT_EQ(k.kb.currentView, 0);
  k.kb.ShowView(-1);
  EXPECT_EQ(k.kb.currentView, 0);
  EXPECT_EQ(k.Cells(), "a b");
  k.kb.ShowSymbolsView();
  EXPECT_EQ(k.kb.currentView, 1) << "no symbols view: the first numbers view";

  Keyboard none("");
  none.Build();
  EXPECT_TRUE(none.kb.views.empty());
  EXPECT_TRUE(none.kb.keyTable->children.empty());
  EXPECT_FALSE(none.kb.changeViewKey->visible);
  none.Command("changeview");
  EXPECT_TRUE(none.kb.keyTable->children.empty());

  Keyboard empty("@AB||#1");
  empty.Build();
  empty.kb.ShowView(1);
  EXPECT_TRUE(empty.kb.keyTable->children.empty());
}

// The capital key: up, keys show and raise lower case; down, upper case; it starts down with Caps Lock.
TEST(KeyboardKeys, CapitalKeyCase) {
  Keyboard k("@ABC");
  k.Build();
  EXPECT_FALSE(k.kb.capitalKey->pressed);
  EXPECT_STREQ(k.Key(0)->label.c_str(), "a");
  k.Tap(*k.Key(0));
  k.Tap(*k.kb.capitalKey);
  EXPECT_TRUE(k.kb.capitalKey->pressed);
  EXPECT_STREQ(k.Key(0)->label.c_str(), "A");
  k.Tap(*k.Key(0));
  EXPECT_EQ(k.s.listener.log, (std::vector<std::string>{"key97 +", "key65 +"}));

  Keyboard caps("@ABC");
  caps.s.engine.keysDown[20] = true;
  caps.Build();
  EXPECT_TRUE(caps.kb.capitalKey->pressed);
  EXPECT_STREQ(caps.Key(1)->label.c_str(), "B");
}

// The allowed characters: a key's character or its upper-case form, compared as characters; the space
// key with " ", "_" or "*".
TEST(KeyboardKeys, EnabledKeys) {
  struct Case {
    char const* allowed;
    char const* want;  // a b c d, then the space key
    bool space;
  };
  std::vector<Case> const cases = {
      {"ab", "YYNN", false}, {"AB", "YYNN", false}, {"*", "YYYY", true},    {"", "NNNN", false},
      {"d ", "NNNY", true},  {"c_", "NNYN", true},  {"**", "NNNN", false},
  };
  for (Case const& c : cases) {
    Keyboard k("@ABCD");
    k.Build();
    k.kb.SetEnabledKeys(DString(c.allowed));
    std::string got;
    for (size_t i = 0; i < 4; ++i) got += k.Key(i)->enabled ? "Y" : "N";
    EXPECT_EQ(got, c.want) << c.allowed;
    EXPECT_EQ(k.kb.spaceKey->enabled, c.space) << c.allowed;
    // A new view keeps the rule.
    k.kb.RefreshView();
    std::string again;
    for (size_t i = 0; i < 4; ++i) again += k.Key(i)->enabled ? "Y" : "N";
    EXPECT_EQ(again, c.want) << c.allowed;
  }
}

// A focused key that becomes disabled hands the focus to the nearest enabled key before it, else after
// it, else the page moves the focus back.
TEST(KeyboardKeys, FocusLeavesADisabledKey) {
  struct Case {
    size_t focused;
    char const* allowed;
    int want;  // the key index, -1 for none of the keys
  };
  for (Case const& c : {Case{2, "ad", 0}, Case{1, "cd", 2}, Case{0, "d", 3}, Case{2, "", -1}, Case{1, "b", 1}}) {
    Keyboard k("@ABCD");
    k.Build();
    // The page's walk of focusable elements: a button before the keyboard.
    TPDAUIEngineElementButton before;
    k.s.Put(before);
    k.s.page.tree.push_back(&before);
    k.s.page.children = {&before, &k.kb};
    k.s.page.focused = k.Key(c.focused);
    k.kb.SetEnabledKeys(DString(c.allowed));
    // With no key left the page steps back; the disabled key is not among its active elements, so its
    // walk starts from the last one, the back key.
    TPDAUIEngineElement* const want =
        c.want >= 0 ? static_cast<TPDAUIEngineElement*>(k.Key(static_cast<size_t>(c.want))) : k.kb.backKey;
    EXPECT_EQ(k.s.page.focused, want) << c.allowed;
    k.s.page.children.clear();
  }
}

// The key table's grid by the view's kind and the screen, grown while it holds too few cells.
TEST(KeyboardLayout, Grids) {
  struct Case {
    char const* name;
    int w, h;
    std::string layout;
    int columns, rows;
    bool capitalShown;
  };
  std::vector<Case> const cases = {
      {"numbers landscape", 480, 272, "#0123456789", 5, 2, false},
      {"numbers portrait", 240, 320, "#0123456789", 4, 3, false},
      {"symbols", 480, 272, "!0123456789.,-", 8, 4, false},
      {"letters wide landscape", 480, 272, "@ABCDEFGHIJ", 9, 3, true},
      {"letters narrow landscape", 320, 240, "@ABCDEFGHIJ", 7, 4, true},
      {"letters portrait", 240, 320, "@ABCDEFGHIJ", 7, 4, true},
      {"31 letters on a portrait screen", 240, 320, "@" + std::string(31, 'A'), 8, 5, true},
      {"29 letters still count as fitting 7 x 4", 240, 320, "@" + std::string(29, 'A'), 7, 4, true},
      {"30 letters grow it", 240, 320, "@" + std::string(30, 'A'), 8, 5, true},
  };
  for (Case const& c : cases) {
    Keyboard k(c.layout.c_str(), c.w, c.h);
    k.kb.initialView = c.layout[0];
    k.Build();
    EXPECT_EQ(k.kb.keyTable->columns, c.columns) << c.name;
    EXPECT_EQ(k.kb.keyTable->rows, c.rows) << c.name;
    EXPECT_EQ(k.kb.capitalKey->visible, c.capitalShown) << c.name;
  }
}

// The special keys: labels, commands, widths at the skin scale, the change-view font, the long
// background forms of a button image, and the back key's visibility.
TEST(KeyboardLayout, SpecialKeys) {
  Keyboard k("@AB|#1", 800, 480, 1.5f);
  k.kb.font.size = 20;
  k.kb.backgrounds[TPDAUIEngineElement::kNormal].kind = TPDAUIEngineBackground::kImage;
  k.kb.backgrounds[TPDAUIEngineElement::kNormal].imageName = "keyButton.bmp";
  k.kb.showBackKey = false;
  k.s.Put(k.kb);
  auto& row = k.kb.specialRow->children;
  ASSERT_EQ(row.size(), 6u);
  std::vector<std::string> commands;
  for (TPDAUIEngineElement* e : row) commands.push_back(e->onCommand.c_str());
  EXPECT_EQ(commands, (std::vector<std::string>{"changeview", "space", "capital", "left", "right", "back"}));
  EXPECT_STREQ(k.kb.spaceKey->label.c_str(), "space");
  EXPECT_EQ(k.kb.changeViewKey->font.size, 16);
  EXPECT_FALSE(k.kb.backKey->visible);
  EXPECT_TRUE(k.kb.capitalKey->autoPress);
  EXPECT_STREQ(k.kb.capitalKey->imageName.c_str(), "commonCapital");
  EXPECT_STREQ(k.kb.backKey->imageName.c_str(), "commonBackspace");
  EXPECT_FALSE(k.kb.isFocusable);
  std::vector<std::string> large;
  for (int st : {TPDAUIEngineElement::kNormal, TPDAUIEngineElement::kPressed, TPDAUIEngineElement::kFocus,
                 TPDAUIEngineElement::kDisabled}) {
    large.push_back(k.kb.spaceKey->backgrounds[st].imageName.c_str());
  }
  EXPECT_EQ(large, (std::vector<std::string>{"keyButtonLarge.bmp", "keyButtonPressedLarge.bmp",
                                             "keyButtonFocusedLarge.bmp", "keyButtonDisabledLarge.bmp"}));
  EXPECT_STREQ(k.kb.backKey->backgrounds[TPDAUIEngineElement::kPressed].imageName.c_str(),
               "keyButtonPressedLarge.bmp");
  EXPECT_EQ(k.kb.borders[TPDAUIEngineElement::kNormal].style, TPDAUIEngineBorder::kNone);

  // A narrow screen writes the space as "_"; a small font keeps the change-view font at 12.
  Keyboard n("@AB", 320, 240);
  n.kb.font.size = 14;
  n.Build();
  EXPECT_STREQ(n.kb.spaceKey->label.c_str(), "_");
  EXPECT_EQ(n.kb.changeViewKey->font.size, 12);
}

// The widths the layout gives the special keys for more and for fewer than 6 columns.
TEST(KeyboardLayout, SpecialKeyWidths) {
  for (char const* layout : {"@ABCDEFGHIJ", "#0123456789"}) {
    Keyboard k(layout);
    k.kb.initialView = layout[0];
    k.Build();
    int const cols = k.kb.keyTable->columns;
    int const c = (k.kb.keyTable->width - cols) / cols;
    int const r = (k.kb.height - (k.kb.keyTable->rows + 1) - k.kb.padding.top - k.kb.padding.bottom) /
                  (k.kb.keyTable->rows + 1);
    EXPECT_EQ(k.kb.changeViewKey->minimumWidth, c) << layout;
    EXPECT_EQ(k.kb.capitalKey->minimumWidth, c) << layout;
    EXPECT_EQ(k.kb.specialRow->minimumHeight, r + 1) << layout;
    if (cols > 5) {
      EXPECT_EQ(k.kb.leftKey->minimumWidth, c) << layout;
      EXPECT_EQ(k.kb.rightKey->minimumWidth, c + 1) << layout;
      EXPECT_EQ(k.kb.backKey->minimumWidth, 2 * (c + 1) + 1) << layout;
    } else {
      EXPECT_EQ(k.kb.leftKey->minimumWidth, c / 2) << layout;
      EXPECT_EQ(k.kb.rightKey->minimumWidth, (c + 1) / 2) << layout;
      EXPECT_EQ(k.kb.backKey->minimumWidth, c + 1) << layout;
    }
  }
}

// What reaches the parent: the key commands and any other text; the keyboard's own stay inside.
TEST(KeyboardCommands, WhatReachesTheParent) {
  Keyboard k("@AB|#1");
  k.Build();
  for (char const* t : {"key97", "space", "back", "left", "right", "refreshkeys", "changeview", "capital", "unkey", ""}) {
    k.Command(t);
  }
  EXPECT_EQ(k.s.listener.log,
            (std::vector<std::string>{"key97", "space", "back", "left", "right", "refreshkeys"}));
}

// A held key on the 50 ms tick: once after 10 ms, again after more than 500, then after more than 50
// each; the release ends the repeat with "unkey" inside the keyboard. A tap raises once, on release.
TEST(KeyboardCommands, HeldKeyTiming) {
  Keyboard k("@AB");
  k.Build();
  TPDAUIEngineElementButton& a = *k.Key(0);
  a.OnMouseDown(2, 2, 0, 0, 0);
  std::vector<int> at;
  for (int t = 50; t <= 800; t += 50) {
    k.s.engine.now = static_cast<uint32_t>(t);
    size_t const before = k.s.listener.log.size();
    k.s.engine.OnTimerTick();
    if (k.s.listener.log.size() > before) at.push_back(t);
  }
  k.s.engine.now = 820;
  bool handled = false;
  a.OnMouseUp(2, 2, 0, handled);
  EXPECT_EQ(at, (std::vector<int>{50, 600, 700, 800}));
  EXPECT_EQ(k.s.listener.log.size(), 4u);
  for (std::string const& l : k.s.listener.log) {
    EXPECT_EQ(l.substr(0, 5), "key97");
  }
  EXPECT_EQ(a.timerInterval, 10u);

  Keyboard tap("@AB");
  tap.Build();
  TPDAUIEngineElementButton& b = *tap.Key(1);
  b.OnMouseDown(2, 2, 0, 0, 0);
  tap.s.engine.now = 30;
  b.OnMouseUp(2, 2, 0, handled);
  EXPECT_EQ(tap.s.listener.log, (std::vector<std::string>{"key98 +"}));
}

// Compiled into a page stream the keyboard holds no keys and its two fields; read back it builds them.
TEST(KeyboardStreams, CompiledWithoutKeysAndBuiltWhenRead) {
  Keyboard k("@AB|#1");
  k.s.engine.compileSkins = true;
  k.kb.showBackKey = false;
  k.kb.initialView = '#';
  k.s.Put(k.kb);
  EXPECT_TRUE(k.kb.children.empty());
  EXPECT_EQ(k.kb.keyTable, nullptr);
  std::string const bytes = widget_test::Written(k.kb);
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes.substr(bytes.size() - 2), std::string("\0#", 2));

  k.s.engine.compileSkins = false;
  TPDAUIEngineElementKeyboardBox back;
  ASSERT_TRUE(widget_test::ReadBack(k.s, bytes, back));
  EXPECT_FALSE(back.showBackKey);
  EXPECT_EQ(back.currentView, 1);
  ASSERT_NE(back.keyTable, nullptr);
  EXPECT_EQ(back.keyTable->children.size(), 1u);
  EXPECT_FALSE(back.backKey->visible);

  // A keyboard with its keys writes a record without them: read back, it builds one set of keys.
  TPDAUIEngineElementKeyboardBox again;
  ASSERT_TRUE(widget_test::ReadBack(k.s, widget_test::Written(back), again));
  EXPECT_EQ(again.children.size(), 2u);
  EXPECT_EQ(again.keyTable->children.size(), 1u);

  for (size_t cut = 1; cut <= 2; ++cut) {
    TPDAUIEngineElementKeyboardBox part;
    EXPECT_FALSE(widget_test::ReadBack(k.s, bytes.substr(0, bytes.size() - cut), part)) << cut;
  }
}

// Keys are compared with the allowed text as whole UTF-16 characters: a Cyrillic letter whose code
// shares its low byte with "A" stays disabled when only "A" is allowed, and raises its own code.
TEST(KeyboardKeys, CharactersComparedWhole) {
  Keyboard k("");
  k.s.engine.keyboardLetters = "@\xD1\x81" "B";
  k.s.engine.keyboardLetters.SetCodepage(65001);
  k.Build();
  ASSERT_EQ(k.kb.keyTable->children.size(), 2u);
  EXPECT_STREQ(k.Key(0)->onCommand.c_str(), "key1089");
  EXPECT_STREQ(k.Key(0)->label.c_str(), "\xD1\x81");
  k.kb.SetEnabledKeys(DString("A"));
  EXPECT_FALSE(k.Key(0)->enabled);
  DString cyrillic("\xD1\x81");
  cyrillic.SetCodepage(65001);
  k.kb.SetEnabledKeys(cyrillic);
  EXPECT_TRUE(k.Key(0)->enabled);
  EXPECT_FALSE(k.Key(1)->enabled);
}

// The skin's two attributes, and the small keyboard of the 240 x 240 "palvetro" skins.
TEST(KeyboardLayout, SkinAttributesAndPalvetroHeights) {
  Keyboard k("@AB|#12");
  k.s.FromXml(k.kb, "<keyboardbox showBackKey=\"false\" view=\"#x\"/>");
  EXPECT_FALSE(k.kb.showBackKey);
  EXPECT_EQ(k.kb.initialView, '#');
  EXPECT_EQ(k.kb.currentView, 1);
  EXPECT_FALSE(k.kb.backKey->visible);

  struct Case {
    int w, h;
    char const* skin;
    bool small;
  };
  for (Case const& c : {Case{240, 240, "mypalvetro2", true}, Case{240, 240, "plain", false},
                        Case{240, 320, "palvetro", false}}) {
    Keyboard p("@AB", c.w, c.h);
    p.s.engine.skinSettings.skinName = c.skin;
    p.Build();
    EXPECT_EQ(p.kb.minimumHeight == 80 && p.kb.maximumHeight == 80, c.small) << c.skin << " " << c.h;
  }
}

// The skin's images of the special keys: the capital and back images by the theme's night rule, and the
// long button backgrounds of the wide keys.
TEST(KeyboardLayout, SkinImagesOfTheSpecialKeys) {
  for (int theme : {0, 1}) {
    quorv_test::FixtureSkin skin("keyboard_images");
    for (char const* name : {"commonCapital", "commonCapitalNight", "commonBackspace", "commonBackspaceNight",
                             "keyButton", "keyButtonLarge", "keyButtonPressedLarge", "keyButtonFocusedLarge",
                             "keyButtonDisabledLarge"}) {
      skin.Image(name, 4, 4, {});
    }
    TPDAUIEngine& engine = skin.Engine();
    engine.skinSettings.themeMode = theme;
    engine.skinSettings.screenWidth = 480;
    engine.skinSettings.screenHeight = 272;
    engine.keyboardLetters = "@AB";
    element_test::TreePage page;
    page.resources.engine = &engine;
    page.Create(&engine, &page, nullptr, nullptr, nullptr);
    TPDAUIEngineElementKeyboardBox kb;
    kb.backgrounds[TPDAUIEngineElement::kNormal].kind = TPDAUIEngineBackground::kImage;
    kb.backgrounds[TPDAUIEngineElement::kNormal].imageName = "keyButton";
    kb.Create(&engine, &page, &page, nullptr, nullptr);
    std::string const night = theme == 1 ? "Night" : "";
    EXPECT_EQ(std::string(kb.capitalKey->imageName.c_str()), "commonCapital" + night);
    EXPECT_EQ(std::string(kb.backKey->imageName.c_str()), "commonBackspace" + night);
    EXPECT_NE(kb.capitalKey->image, nullptr) << theme;
    EXPECT_NE(kb.backKey->image, nullptr) << theme;
    for (int st : {TPDAUIEngineElement::kNormal, TPDAUIEngineElement::kPressed, TPDAUIEngineElement::kFocus,
                   TPDAUIEngineElement::kDisabled}) {
      EXPECT_NE(kb.spaceKey->backgrounds[st].image, nullptr) << st;
      EXPECT_NE(kb.backKey->backgrounds[st].image, nullptr) << st;
    }
    kb.Detach();
  }
}

// A skin page's keyboard compiled inside its box: the record holds the keyboard alone, and the box read
// back (the factory making the keyboard) has the keys built.
TEST(KeyboardStreams, CompiledInsideABoxAndOpened) {
  Keyboard k("@AB|#12");
  k.s.engine.compileSkins = true;
  TPDAUIEngineElementBox box;
  k.s.FromXml(box, "<box layout=\"Vertical\"><keyboardbox view=\"#\"/></box>");
  ASSERT_EQ(box.children.size(), 1u);
  auto* compiled = dynamic_cast<TPDAUIEngineElementKeyboardBox*>(box.children[0]);
  ASSERT_NE(compiled, nullptr);
  EXPECT_TRUE(compiled->children.empty());
  std::string const bytes = widget_test::Written(box);

  k.s.engine.compileSkins = false;
  TPDAUIEngineElementBox opened;
  ASSERT_TRUE(widget_test::ReadBack(k.s, bytes, opened));
  ASSERT_EQ(opened.children.size(), 1u);
  auto* kb = dynamic_cast<TPDAUIEngineElementKeyboardBox*>(opened.children[0]);
  ASSERT_NE(kb, nullptr);
  ASSERT_NE(kb->keyTable, nullptr);
  EXPECT_EQ(kb->currentView, 1);
  EXPECT_EQ(kb->keyTable->children.size(), 2u);
  EXPECT_EQ(kb->specialRow->children.size(), 6u);
  opened.Detach();
  box.Detach();
}
