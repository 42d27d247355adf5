// Menu items as they look, drawn by the engine's 16-bit rasterizer with the fixture skin's bitmap font
// and compared with a golden image; pixel probes on the same drawing say what each row shows.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/elements/pdaui_engine_element_menu.h"
#include "app/elements/pdaui_engine_element_menu_item.h"
#include "app/elements/pdaui_engine_element_tool_bar.h"
#include "tests/app_elements/golden_scene.h"

using golden_test::C;
using golden_test::DrawOn;
using golden_test::GoldenScene;
using Item = TPDAUIEngineElementMenuItem;

namespace {

// The looks of the program's skin.
char const kLooks[] =
    R"( background="#2A3038" backgroundPressed="#5A6B80" backgroundFocus="#46709C" backgroundHover="#3A4452" )"
    R"(foreground="#F2F2F2" foregroundDisabled="#808890" fontSize="16")";

// A picture of its own (opaque, so that its grey copy shows whole) and the check mark on the
// transparency colour.
void Pictures(GoldenScene& s) {
  TColorIG const red(200, 60, 40), yellow(250, 210, 60), white(255, 255, 255), magenta(255, 0, 255);
  s.skin.Image("imgOpen", 16, 16, {{TRectIG(0, 0, 16, 16), red}, {TRectIG(4, 4, 12, 12), yellow}});
  s.skin.Image("commonCheck", 16, 16,
               {{TRectIG(0, 0, 16, 16), magenta}, {TRectIG(2, 8, 5, 11), white}, {TRectIG(4, 10, 7, 13), white},
                {TRectIG(6, 8, 9, 11), white}, {TRectIG(8, 6, 11, 9), white}, {TRectIG(10, 4, 13, 7), white},
                {TRectIG(12, 2, 15, 5), white}});
}

Item* ItemOf(TPDAUIEngineElementBox& box, size_t i) { return dynamic_cast<Item*>(box.children.at(i)); }

bool Grey(uint16_t p) {
  TColorIG c;
  c.Lee16bits_565(p);
  return std::abs(c.Red() - c.Green()) < 9 && std::abs(c.Green() - c.Blue()) < 9;
}

}  // namespace

// Left, a menu's items 150 x 20, one a row: plain; checked without a picture (the check in a square
// of the item's height at its left edge); checked with its own picture (no check); checked without
// pictures shown (the check at its own size at the right edge); disabled (the grey copy); pressed;
// focused; hovered; with a sub-menu (the arrow); right to left (label and picture at the end).
// Right, at x 160: the overflow button pointing down near the top, sideways at x 205 and up lower
// down; below them tool-bar items 36 x 24: plain, checked (the pressed look), hovered.
TEST(MenuItemGolden, StatesInAndOutOfAToolBar) {
  GoldenScene s("menu_item_golden");
  Pictures(s);
  std::string const looks = kLooks;
  TPDAUIEngineElementMenu menu;
  s.FromXml(menu, "<menu>"
                  "<menuitem label=\"Open\" checked=\"0\"" + looks + "/>"
                  "<menuitem label=\"Check\"" + looks + "/>"
                  "<menuitem label=\"Picture\" image=\"imgOpen\"" + looks + "/>"
                  "<menuitem label=\"Right\" showImage=\"false\"" + looks + "/>"
                  "<menuitem label=\"Disabled\" image=\"imgOpen\" checked=\"0\" enabled=\"false\"" + looks + "/>"
                  "<menuitem label=\"Pressed\" checked=\"0\"" + looks + "/>"
                  "<menuitem label=\"Focused\" checked=\"0\"" + looks + "/>"
                  "<menuitem label=\"Hovered\" checked=\"0\"" + looks + "/>"
                  "<menuitem label=\"More\" checked=\"0\"" + looks + "><menu/></menuitem>"
                  "</menu>");
  ASSERT_EQ(menu.children.size(), 9u);
  ItemOf(menu, 5)->pressed = true;
  s.page.focused = ItemOf(menu, 6);
  ItemOf(menu, 7)->hover = true;

  Lienzo l(240, 200);
  for (size_t i = 0; i < menu.children.size(); ++i) {
    Item* item = ItemOf(menu, i);
    item->SetBounds(0, 0, 150, 20);
    DrawOn(l, *item, 0, static_cast<int>(i) * 20);
  }
  s.page.focused = nullptr;

  s.Engine().skinSettings.rightToLeft = true;
  TPDAUIEngineElementMenu rtl;
  s.FromXml(rtl, "<menu><menuitem label=\"Open\" image=\"imgOpen\" checked=\"0\"" + looks + "/></menu>");
  ItemOf(rtl, 0)->SetBounds(0, 0, 150, 20);
  DrawOn(l, *ItemOf(rtl, 0), 0, 180);
  s.Engine().skinSettings.rightToLeft = false;

  TPDAUIEngineElementToolBar bar;
  s.FromXml(bar, "<toolbar>"
                 "<menuitem label=\"AAA\" checked=\"0\"" + looks + "/>"
                 "<menuitem label=\"AAA\" checked=\"0\"" + looks + "/>"
                 "<menuitem label=\"AAA\" checked=\"0\"" + looks + "/>"
                 "<menuitem image=\"imgOpen\" showLabel=\"false\" checked=\"0\"" + looks + "/>"
                 "<menuitem image=\"imgOpen\" showLabel=\"false\"" + looks + "/>"
                 "<menuitem image=\"imgOpen\" showLabel=\"false\" checked=\"0\"" + looks + "/>"
                 "</toolbar>");
  ASSERT_EQ(bar.children.size(), 6u);
  struct Place {
    int x, y;
  };
  Place const overflow[] = {{160, 0}, {205, 0}, {160, 60}};
  for (int i = 0; i < 3; ++i) {
    Item* more = ItemOf(bar, static_cast<size_t>(i));
    more->overflowItem = true;
    more->SetBounds(0, 0, 20, 16);
    DrawOn(l, *more, overflow[i].x, overflow[i].y);
  }
  ItemOf(bar, 5)->hover = true;
  for (int i = 0; i < 3; ++i) {
    Item* item = ItemOf(bar, static_cast<size_t>(3 + i));
    ASSERT_TRUE(item->inToolBar);
    item->SetBounds(0, 0, 36, 24);
    DrawOn(l, *item, 160, 100 + 30 * i);
  }
  EXPECT_TRUE(l.GuardaIntacta());
  EXPECT_EQ(quorv_test::AgainstGolden(l, "menu_items.png"), 0);

  uint16_t const white = C(255, 255, 255), normal = C(0x2A, 0x30, 0x38), red = C(200, 60, 40);
  // The check square at the left edge of row 1, stretched to 20 x 20; none in row 0.
  EXPECT_EQ(l.At(4, 20 + 11), white);
  EXPECT_NE(l.At(4, 11), white);
  // Row 2 shows its picture at the left and no check.
  EXPECT_EQ(l.At(1, 40 + 1), red);
  // Row 3: the check at its own size, centred in the row, ending at the content's right edge; its top
  // row (picture row 2) is 2 + 2 pixels below the item's top.
  EXPECT_GT(l.Extension(60 + 10, white).first, 150 - 8 - 16);
  EXPECT_EQ(l.Extension(60 + 3, white).first, -1);
  EXPECT_NE(l.Extension(60 + 4, white).first, -1);
  // Row 4: the picture's grey copy.
  EXPECT_TRUE(Grey(l.At(1, 80 + 1)));
  EXPECT_NE(l.At(1, 80 + 1), red);
  // Rows 5 to 7: the pressed, focus and hover backgrounds at the right end.
  EXPECT_EQ(l.At(149, 100 + 10), C(0x5A, 0x6B, 0x80));
  EXPECT_EQ(l.At(149, 120 + 10), C(0x46, 0x70, 0x9C));
  EXPECT_EQ(l.At(149, 140 + 10), C(0x3A, 0x44, 0x52));
  // Row 8: the arrow starts 8 pixels before the right edge, in the text colour.
  EXPECT_EQ(l.At(150 - 8, 160 + 10), C(0xF2, 0xF2, 0xF2));
  // Row 9: the picture is past the content (right to left), not at the left edge.
  EXPECT_EQ(l.At(1, 180 + 1), normal);
  EXPECT_GT(l.Extension(180 + 1, red).first, 100);
  // The checked tool-bar item takes the pressed look, the hovered one the hover look.
  EXPECT_EQ(l.At(160 + 35, 100 + 30 + 23), C(0x5A, 0x6B, 0x80));
  EXPECT_EQ(l.At(160 + 35, 100 + 60 + 23), C(0x3A, 0x44, 0x52));
  EXPECT_EQ(l.At(160 + 35, 100 + 23), normal);
}
