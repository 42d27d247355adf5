#include "app/elements/pdaui_engine_element_menu_item.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/elements/pdaui_engine_element_page.h"
#include "app/elements/pdaui_engine_element_tool_bar.h"
#include "app/uiengine/pdaui_engine_resources.h"
#include "app/uiengine/pdaui_engine_skin_settings.h"
#include "engine/graphics/idc_dir.h"
#include "engine/graphics/images/dib_ig.h"
#include "tests/app_elements/menu_scene.h"
#include "tests/support/lienzo.h"

using menu_test::MenuScene;
using menu_test::Written;
using Item = TPDAUIEngineElementMenuItem;

namespace {

std::unique_ptr<TDibIG> Solid(int w, int h, TColorIG c) {
  auto d = std::make_unique<TDibIG>();
  d->Crea(w, -h, 16);
  d->SetAllPixels(c);
  return d;
}

uint16_t C(int r, int g, int b) { return TColorIG(r, g, b).Col16bits_565(); }

void DrawOn(Lienzo& l, TPDAUIEngineElement& e, int x = 0, int y = 0) {
  IDCdir dc;
  dc.rasterizer = &l.r;
  e.Draw(dc, x, y);
  dc.rasterizer = nullptr;
}

// A popup menu of three items a, b, c (b disabled when asked), the first with a two-item sub-menu.
char const kThree[] =
    R"(<menu id="m"><menuitem id="a" label="Alpha" onCommand="ca"><menu id="sub"><menuitem id="s1" label="One"/>)"
    R"(<menuitem id="s2" label="Two"/></menu></menuitem><menuitem id="b" label="Beta" onCommand="cb"/>)"
    R"(<menuitem id="c" label="Gamma" onCommand="cc"/></menu>)";

Item* ItemOf(TPDAUIEngineElementBox& box, size_t i) { return dynamic_cast<Item*>(box.children.at(i)); }

}  // namespace

// Press, hold and release of a plain item and of an auto-repeating one, with the toolkit clock: "+"
// marks a command raised with its sound.
TEST(MenuItemPointer, PressHoldAndRelease) {
  struct Case {
    char const* name;
    bool repeat;
    int ticks;
    std::vector<std::string> afterPress;
    std::vector<std::string> afterRelease;
  };
  std::vector<Case> const cases = {
      {"plain", false, 0, {}, {"cb +"}},
      {"plain held", false, 3, {}, {"cb +"}},
      {"repeat tapped", true, 0, {}, {"cb +"}},
      {"repeat held", true, 3, {"cb", "cb", "cb"}, {"cb", "cb", "cb"}},
  };
  for (Case const& c : cases) {
    MenuScene s;
    TPDAUIEngineElementMenu menu;
    s.FromXml(menu, kThree);
    menu.ShowPopup(0, 0, "");
    Item& b = *ItemOf(menu, 1);
    b.raiseMultipleCommandsWhenPressed = c.repeat;
    b.OnMouseDown(3, 3, 0, 0, 0);
    EXPECT_TRUE(b.pressed) << c.name;
    for (int i = 0; i < c.ticks; ++i) {
      s.engine.now += 51;
      s.engine.OnTimerTick();
    }
    // The plain item's sound was played on the press; it is heard with the command.
    EXPECT_EQ(s.page.sounded, !c.repeat) << c.name;
    EXPECT_EQ(s.page.commands, c.afterPress) << c.name;
    bool handled = false;
    b.OnMouseUp(3, 3, 0, handled);
    EXPECT_EQ(s.page.commands, c.afterRelease) << c.name;
    EXPECT_FALSE(b.pressed) << c.name;
    EXPECT_FALSE(b.timerRunning) << c.name;
    // A plain item closes the popups before its command.
    EXPECT_EQ(s.page.popups.empty(), !c.repeat) << c.name;
  }
}

// A tool-bar item whose sub-menu the same press has just closed raises its own command; otherwise its
// release opens the sub-menu.
TEST(MenuItemPointer, ToolBarItemWithItsSubMenuOpen) {
  for (bool justClosed : {false, true}) {
    MenuScene s;
    TPDAUIEngineElementMenu bar;
    s.FromXml(bar, R"(<menu layout="Horizontal"><menuitem id="t" label="T" onCommand="own"><menu id="sub">)"
                   R"(<menuitem label="x"/></menu></menuitem></menu>)");
    bar.SetBounds(0, 280, 240, 40);
    Item& t = *ItemOf(bar, 0);
    t.inToolBar = true;
    s.engine.popupsJustClosed = justClosed;
    t.OnMouseDown(2, 2, 0, 0, 0);
    bool handled = false;
    t.OnMouseUp(2, 60, 0, handled);
    if (justClosed) {
      EXPECT_EQ(s.page.commands, std::vector<std::string>{"own +"});
      EXPECT_TRUE(s.page.popups.empty());
    } else {
      EXPECT_TRUE(s.page.commands.empty());
      ASSERT_EQ(s.page.popups.size(), 1u);
      EXPECT_EQ(s.page.popups[0], t.SubMenu());
    }
  }
}

// Where a sub-menu opens: next to a menu item, below or above a tool-bar item by the release row, and
// always brought back onto the 240 x 320 page.
TEST(MenuItemPointer, SubMenuGeometry) {
  struct Case {
    char const* name;
    bool toolBar;
    int itemLeft, itemTop, itemWidth, itemHeight;
    int releaseY;
    int subWidth, subHeight;
    TRectIG want;
  };
  std::vector<Case> const cases = {
      {"right of a menu item", false, 10, 20, 100, 20, 0, 50, 40, TRectIG(108, 22, 156, 62)},
      {"past the right edge", false, 150, 20, 80, 20, 0, 50, 40, TRectIG(191, 22, 239, 62)},
      {"past the bottom edge", false, 10, 300, 100, 20, 0, 50, 40, TRectIG(108, 260, 156, 300)},
      {"below a tool-bar item", true, 10, 0, 30, 30, 10, 50, 40, TRectIG(10, 29, 60, 69)},
      {"above a tool-bar item", true, 10, 280, 30, 30, 60, 50, 40, TRectIG(8, 240, 58, 280)},
      {"a negative left", true, 0, 0, 30, 30, 10, 50, 40, TRectIG(0, 29, 50, 69)},
      {"taller than the page", false, 10, 100, 100, 20, 0, 50, 400, TRectIG(108, 0, 156, 100)},
  };
  for (Case const& c : cases) {
    MenuScene s;
    TPDAUIEngineElementMenu holder;
    s.FromXml(holder, R"(<menu layout="Absolute"><menuitem id="i" label="I"><menu id="sub"/></menuitem></menu>)");
    holder.SetBounds(0, 0, 240, 320);
    Item& i = *ItemOf(holder, 0);
    i.SetBounds(c.itemLeft, c.itemTop, c.itemWidth, c.itemHeight);
    i.inToolBar = c.toolBar;
    TPDAUIEngineElementMenu& sub = *i.SubMenu();
    sub.minimumWidth = sub.maximumWidth = c.subWidth;
    sub.minimumHeight = sub.maximumHeight = c.subHeight;
    bool handled = false;
    i.OnMouseUp(0, c.releaseY, 0, handled);
    TRectIG const got(sub.left, sub.top, sub.left + sub.width, sub.top + sub.height);
    EXPECT_EQ((std::vector<int>{got.left, got.top, got.right, got.bottom}),
              (std::vector<int>{c.want.left, c.want.top, c.want.right, c.want.bottom}))
        << c.name;
    EXPECT_GE(got.top, 0) << c.name;
    EXPECT_LE(got.bottom, 320) << c.name;
  }
}

// Opening a sub-menu of a sub-menu keeps the outer menus open, outermost first and the new one on
// top; a sub-menu whose only entries are disabled takes the focus itself.
TEST(MenuItemPointer, KeptChainAndFocusableSubMenu) {
  MenuScene s;
  TPDAUIEngineElementMenu menu;
  s.FromXml(menu, kThree);
  menu.ShowPopup(0, 0, "");
  Item& a = *ItemOf(menu, 0);
  bool handled = false;
  a.OnMouseUp(0, 0, 0, handled);
  TPDAUIEngineElementMenu& sub = *a.SubMenu();
  ASSERT_EQ(s.page.popups.size(), 2u);
  EXPECT_EQ(s.page.popups[0], &menu);
  EXPECT_EQ(s.page.popups[1], &sub);
  EXPECT_FALSE(sub.isFocusable);
  // The first entry of the sub-menu has the focus.
  EXPECT_EQ(s.page.focused, sub.children[0]);

  for (TPDAUIEngineElement* e : sub.children) e->enabled = false;
  a.OnMouseUp(0, 0, 0, handled);
  EXPECT_TRUE(sub.isFocusable);
  EXPECT_EQ(s.page.focused, &sub);
}

// Up and Down move among the focusable, visible, enabled siblings without wrapping; Enter activates;
// Escape closes the popup it is in and gives the focus back.
TEST(MenuItemKeys, MoveActivateAndClose) {
  struct Case {
    char const* from;
    int key;
    char const* focused;
  };
  Case const moves[] = {{"a", 40, "c"}, {"c", 40, "c"}, {"c", 38, "a"}, {"a", 38, "a"}};
  for (Case const& c : moves) {
    MenuScene s;
    TPDAUIEngineElementMenu menu;
    s.FromXml(menu, kThree);
    ItemOf(menu, 1)->enabled = false;
    Item* from = nullptr;
    for (TPDAUIEngineElement* e : menu.children) {
      if (e->id == DString(c.from)) from = dynamic_cast<Item*>(e);
    }
    ASSERT_NE(from, nullptr);
    s.page.focused = from;
    bool handled = false;
    from->OnKeyDown(c.key, handled);
    EXPECT_TRUE(handled);
    ASSERT_NE(s.page.focused, nullptr);
    EXPECT_EQ(s.page.focused->id, DString(c.focused)) << c.from << " " << c.key;
  }

  MenuScene s;
  TPDAUIEngineElement before;
  before.isFocusable = true;
  before.Create(&s.engine, &s.page, &s.page, nullptr, nullptr);
  s.Enter(before);
  s.page.SetFocus(&before);
  TPDAUIEngineElementMenu menu;
  s.FromXml(menu, kThree);
  menu.ShowPopup(0, 0, "hidden");
  Item& c = *ItemOf(menu, 2);
  bool handled = false;
  c.OnKeyDown(27, handled);
  EXPECT_TRUE(handled);
  EXPECT_EQ(s.page.popups.size(), 1u);
  handled = false;
  c.OnKeyUp(27, handled, 0);
  EXPECT_TRUE(handled);
  EXPECT_TRUE(s.page.popups.empty());
  EXPECT_EQ(s.page.focused, &before);
  EXPECT_EQ(s.page.commands, std::vector<std::string>{"hidden"});

  menu.ShowPopup(0, 0, "");
  handled = false;
  c.OnKeyDown(13, handled);
  EXPECT_TRUE(handled);
  EXPECT_EQ(s.page.commands.back(), "cc");
  EXPECT_TRUE(s.page.popups.empty());
}

// Measures with the recording font (each character half the size wide, a line the size high).
TEST(MenuItemMeasures, PreferredSizes) {
  auto picture = Solid(16, 12, TColorIG(255, 0, 0));
  struct Case {
    char const* name;
    bool withImage, toolBar, showLabel, overflow, subMenu;
    int width, height;
  };
  // Font size 12: "Alpha" 30 x 12. Out of a tool bar with showImage: paddings 22 and 8, top and bottom 1.
  std::vector<Case> const cases = {
      {"plain", false, false, true, false, false, 30 + 22 + 8 + 8, 14},
      {"with an image", true, false, true, false, false, 30 + 16 + 22 + 8 + 8, 14},
      {"with a sub-menu", false, false, true, false, true, 30 + 8 + 22 + 8 + 8, 14},
      {"in a tool bar", true, true, true, false, false, 30 + 16 + 1 + 1, 14},
      {"no label", true, true, false, false, false, 16 + 1 + 1, 14},
      {"overflow", false, true, true, true, false, 6 + 1 + 1 + 4, 14},
  };
  for (Case const& c : cases) {
    MenuScene s;
    TPDAUIEngineElementMenu menu;
    TPDAUIEngineElementToolBar bar;
    TPDAUIEngineElementMenu& holder = c.toolBar ? bar : menu;
    s.FromXml(holder, "<menu/>");
    auto* item = new Item;
    item->label = "Alpha";
    holder.AddChild(item, nullptr, nullptr);
    item->font.name = "Mono";
    item->font.size = 12;
    item->showLabel = c.showLabel;
    item->overflowItem = c.overflow;
    if (c.withImage) item->image = picture.get();
    if (c.subMenu) item->AddChild(new TPDAUIEngineElementMenu, nullptr, nullptr);
    EXPECT_EQ(item->inToolBar, c.toolBar) << c.name;
    EXPECT_EQ(item->GetPreferredWidth(-1), c.width) << c.name;
    EXPECT_EQ(item->GetPreferredHeight(100), c.height) << c.name;
  }
}

// Pixel probes of the looks: the state's background, the check mark, the grey copy and the arrows.
TEST(MenuItemDrawing, Looks) {
  auto red = Solid(6, 6, TColorIG(255, 0, 0));
  auto check = Solid(4, 4, TColorIG(0, 0, 255));
  TDibIG grey;
  ASSERT_TRUE(red->ConvertDIB_Grises(grey));
  uint16_t const greyPixel = grey.GetPixel(0, 0).Col16bits_565();
  uint16_t const white = C(255, 255, 255), green = C(0, 255, 0), yellow = C(255, 255, 0);

  MenuScene s;
  s.engine.skinSettings.commonImages[TPDAUIEngineSkinSettings::kCommonCheck] = "check";
  s.page.resources.cache.Insert(new TPDAUIEngineResource(DString("check"), check.release()));
  TPDAUIEngineElementMenu holder;
  s.FromXml(holder, "<menu/>");
  auto* item = new Item;
  holder.AddChild(item, nullptr, nullptr);
  item->SetBounds(0, 0, 40, 12);
  item->backgrounds[TPDAUIEngineElement::kPressed].kind = TPDAUIEngineBackground::kColour;
  item->backgrounds[TPDAUIEngineElement::kPressed].colour = TColorIG(0, 255, 0);
  item->backgrounds[TPDAUIEngineElement::kFocus].kind = TPDAUIEngineBackground::kColour;
  item->backgrounds[TPDAUIEngineElement::kFocus].colour = TColorIG(255, 255, 0);
  item->foregrounds[TPDAUIEngineElement::kNormal] = TColorIG(0, 0, 0);

  // Checked without an image: the check square at the item's left edge, stretched to its height.
  Lienzo plain(40, 12);
  DrawOn(plain, *item);
  EXPECT_EQ(plain.At(20, 6), white);
  EXPECT_EQ(plain.At(5, 5), C(0, 0, 255));
  EXPECT_EQ(plain.At(13, 5), white);
  // Not checked: no mark.
  item->checked = 0;
  Lienzo unchecked(40, 12);
  DrawOn(unchecked, *item);
  EXPECT_EQ(unchecked.Cuenta(C(0, 0, 255)), 0);
  // Pressed and focused looks.
  item->pressed = true;
  Lienzo pressed(40, 12);
  DrawOn(pressed, *item);
  EXPECT_EQ(pressed.At(39, 11), green);
  item->pressed = false;
  s.page.focused = item;
  Lienzo focused(40, 12);
  DrawOn(focused, *item);
  EXPECT_EQ(focused.At(39, 11), yellow);
  s.page.focused = nullptr;
  // With its own image, checked: the image and no check mark; disabled: the grey copy.
  item->checked = 1;
  item->image = red.get();
  Lienzo imaged(40, 12);
  DrawOn(imaged, *item);
  EXPECT_EQ(imaged.Cuenta(C(255, 0, 0)), 36);
  EXPECT_EQ(imaged.Cuenta(C(0, 0, 255)), 0);
  item->enabled = false;
  Lienzo disabled(40, 12);
  DrawOn(disabled, *item);
  EXPECT_EQ(disabled.Cuenta(greyPixel), 36);
  EXPECT_EQ(disabled.Cuenta(C(255, 0, 0)), 0);
  item->enabled = true;
  item->image = nullptr;

  // The sub-menu arrow: pointing right, 8 pixels from the right edge, in the text colour.
  item->checked = 0;
  auto* sub = new TPDAUIEngineElementMenu;
  item->AddChild(sub, nullptr, nullptr);
  Lienzo arrow(40, 12);
  DrawOn(arrow, *item);
  uint16_t const black = C(0, 0, 0);
  EXPECT_EQ(arrow.At(32, 6), black);
  EXPECT_EQ(arrow.At(36, 6), black);
  EXPECT_EQ(arrow.At(37, 6), white);
  EXPECT_EQ(arrow.At(33, 1), white);
  EXPECT_EQ(arrow.At(30, 6), white);
}

// The overflow button's triangle points up near the bottom, down near the top and sideways on the
// right, by its drawing offset.
TEST(MenuItemDrawing, OverflowTriangle) {
  struct Case {
    int x, y;
    // Which way the triangle points.
    char const* want;
  };
  Case const cases[] = {{0, 100, "up"}, {0, 0, "down"}, {220, 0, "sideways"}};
  for (Case const& c : cases) {
    MenuScene s;
    TPDAUIEngineElementToolBar holder;
    s.FromXml(holder, "<toolbar/>");
    auto* item = new Item;
    holder.AddChild(item, nullptr, nullptr);
    item->overflowItem = true;
    item->label = "AAA";
    item->checked = 0;
    item->foregrounds[TPDAUIEngineElement::kNormal] = TColorIG(255, 0, 0);
    item->SetBounds(0, 0, 14, 10);
    Lienzo l(300, 200);
    DrawOn(l, *item, c.x, c.y);
    uint16_t const ink = C(255, 0, 0);
    // Content starts at (1, 1); the triangle's box is 8 x 4 at (2, 3) from the drawing offset.
    int const top = l.Extension(c.y + 3, ink).second - l.Extension(c.y + 3, ink).first;
    int const bottom = l.Extension(c.y + 7, ink).second - l.Extension(c.y + 7, ink).first;
    EXPECT_GT(l.Cuenta(ink), 0) << c.want;
    if (std::string(c.want) == "up") {
      EXPECT_GT(bottom, top) << c.want;
    } else if (std::string(c.want) == "down") {
      EXPECT_GT(top, bottom) << c.want;
    } else {
      EXPECT_EQ(l.At(c.x + 2, c.y + 3), C(255, 255, 255)) << c.want;
      EXPECT_EQ(l.At(c.x + 10, c.y + 3), ink) << c.want;
    }
  }
}

// Written and read back: the same fields, and the in-tool-bar flag taken from the new parent.
TEST(MenuItemRecords, ReadBackAsWritten) {
  MenuScene s;
  TPDAUIEngineElementMenu menu;
  s.FromXml(menu, R"(<menu><menuitem id="i" label="L" checked="0" showcheck="false" showImage="false" )"
                  R"(showLabel="false" imagePressed="p" imageDisabled="d" raiseMultipleCommandsWhenPressed="true" )"
                  R"(imageScale="1.5"><menu id="sub"/></menuitem></menu>)");
  Item& i = *ItemOf(menu, 0);
  EXPECT_EQ(i.checked, 0);
  EXPECT_FALSE(i.inToolBar);
  std::string const bytes = Written(i);
  for (char const* parentTag : {"menu", "toolbar"}) {
    TPDAUIEngineElementMenu menuParent;
    TPDAUIEngineElementToolBar barParent;
    TPDAUIEngineElementMenu& parent = std::string(parentTag) == "toolbar" ? barParent : menuParent;
    parent.Create(&s.engine, &s.page, &s.page, nullptr, nullptr);
    TFicheroZKVdatos in(FZKV_READ | FZKV_BINARY, bytes.data(), static_cast<int>(bytes.size()));
    char marker = 0;
    DString tag;
    in >> marker >> tag;
    EXPECT_EQ(tag, DString("menuitem"));
    Item back;
    ASSERT_TRUE(back.Create(&s.engine, &s.page, &parent, nullptr, &in));
    EXPECT_EQ(back.inToolBar, std::string(parentTag) == "toolbar");
    EXPECT_EQ(back.checked, 0);
    EXPECT_FALSE(back.showcheck);
    EXPECT_FALSE(back.showImage);
    EXPECT_FALSE(back.showLabel);
    EXPECT_EQ(back.imagePressedName, DString("p"));
    EXPECT_EQ(back.imageDisabledName, DString("d"));
    EXPECT_TRUE(back.raiseMultipleCommandsWhenPressed);
    EXPECT_FLOAT_EQ(back.imageScale, 1.5f);
    ASSERT_NE(back.SubMenu(), nullptr);
    EXPECT_EQ(back.SubMenu()->id, DString("sub"));
  }
  // Above skin scale 1.9 the image scale is the skin's.
  MenuScene big(2.0f);
  TPDAUIEngineElementMenu m;
  big.FromXml(m, R"(<menu><menuitem imageScale="1.5"/></menu>)");
  EXPECT_EQ(ItemOf(m, 0)->imageScale, 0.0f);
  // Right to left, the paddings of an item with images swap sides.
  MenuScene rtl;
  rtl.engine.skinSettings.rightToLeft = true;
  TPDAUIEngineElementMenu r;
  rtl.FromXml(r, R"(<menu><menuitem/></menu>)");
  EXPECT_EQ(ItemOf(r, 0)->padding.left, 2);
  EXPECT_EQ(ItemOf(r, 0)->padding.right, 30);
}

// Which state's background an item shows, in and out of a tool bar.
TEST(MenuItemDrawing, StateLooksInAndOutOfAToolBar) {
  struct Case {
    char const* name;
    bool toolBar, pressed, checked, hover, focused, subOpen, enabled;
    int look;
  };
  using E = TPDAUIEngineElement;
  std::vector<Case> const cases = {
      {"menu normal", false, false, false, false, false, false, true, E::kNormal},
      {"menu checked", false, false, true, false, false, false, true, E::kNormal},
      {"menu hovered", false, false, false, true, false, false, true, E::kHover},
      {"menu focused", false, false, false, true, true, false, true, E::kFocus},
      {"menu pressed", false, true, false, false, true, false, true, E::kPressed},
      {"menu sub-menu open", false, false, false, false, false, true, true, E::kPressed},
      {"menu disabled", false, true, false, false, false, false, false, E::kDisabled},
      {"bar normal", true, false, false, false, false, false, true, E::kNormal},
      {"bar focused", true, false, false, false, true, false, true, E::kNormal},
      {"bar checked", true, false, true, false, false, false, true, E::kPressed},
      {"bar hovered", true, false, false, true, false, false, true, E::kHover},
      {"bar sub-menu open", true, false, false, false, false, true, true, E::kPressed},
      {"bar disabled", true, false, true, false, false, false, false, E::kDisabled},
  };
  TColorIG const colours[E::kNumStates] = {TColorIG(255, 255, 255), TColorIG(0, 255, 0), TColorIG(90, 90, 90),
                                           TColorIG(255, 255, 0), TColorIG(0, 255, 255)};
  for (Case const& c : cases) {
    MenuScene s;
    TPDAUIEngineElementMenu menu;
    TPDAUIEngineElementToolBar bar;
    TPDAUIEngineElementMenu& holder = c.toolBar ? bar : menu;
    s.FromXml(holder, "<menu/>");
    auto* item = new Item;
    holder.AddChild(item, nullptr, nullptr);
    item->SetBounds(0, 0, 20, 10);
    for (int state = 0; state < E::kNumStates; ++state) {
      item->backgrounds[state].kind = TPDAUIEngineBackground::kColour;
      item->backgrounds[state].colour = colours[state];
    }
    item->pressed = c.pressed;
    item->checked = c.checked ? 1 : 0;
    item->hover = c.hover;
    item->enabled = c.enabled;
    if (c.focused) s.page.focused = item;
    if (c.subOpen) {
      auto* sub = new TPDAUIEngineElementMenu;
      item->AddChild(sub, nullptr, nullptr);
      s.page.popups.push_back(sub);
    }
    Lienzo l(20, 10);
    DrawOn(l, *item);
    EXPECT_EQ(l.At(19, 9), colours[c.look].Col16bits_565()) << c.name;
  }
}

// Right to left, Auto alignment is End: the picture moves past the content, left to right it stays at
// the left edge.
TEST(MenuItemDrawing, RightToLeftMovesThePicture) {
  auto red = Solid(4, 4, TColorIG(255, 0, 0));
  for (bool rtl : {false, true}) {
    MenuScene s;
    s.engine.skinSettings.rightToLeft = rtl;
    TPDAUIEngineElementMenu menu;
    s.FromXml(menu, "<menu/>");
    auto* item = new Item;
    menu.AddChild(item, nullptr, nullptr);
    item->label = "Text";
    item->image = red.get();
    item->SetBounds(0, 0, 60, 10);
    Lienzo l(60, 10);
    DrawOn(l, *item);
    // Paddings 22/8 or 2/30: content 22..52 (30 wide) or 2..30 (28 wide), then 4 more.
    int const left = rtl ? 28 + 4 : 0;
    EXPECT_EQ(l.Extension(1, C(255, 0, 0)), std::make_pair(left, left + 3)) << rtl;
  }
}
