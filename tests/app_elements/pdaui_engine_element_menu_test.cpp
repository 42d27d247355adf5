#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/elements/pdaui_engine_command.h"
#include "app/elements/pdaui_engine_element_menu.h"
#include "app/uiengine/pdaui_engine_xml.h"
#include "engine/base/fichero_zkv_datos.h"
#include "tests/app_elements/menu_scene.h"

namespace {

using menu_test::MenuScene;
using menu_test::Written;

struct ContextCall {
  TPDAUIEngineElement* menu = nullptr;
  int x = -1;
  int y = -1;
  int calls = 0;
};

int RecordContextMenu(void* user, TPDAUIEngineElement* menu, int x, int y) {
  auto* call = static_cast<ContextCall*>(user);
  *call = {menu, x, y, call->calls + 1};
  return 1;
}

}  // namespace

// The point is moved back onto the screen, a negative one becomes 0, and a menu larger than its page
// is capped at the page.
TEST(MenuPopups, PlacedOnTheScreenAndCappedAtThePage) {
  struct Case {
    int x, y, w, h;
    int left, top, width, height;
  };
  Case const cases[] = {
      {200, 300, 100, 80, 140, 240, 100, 80}, {10, 20, 100, 80, 10, 20, 100, 80},
      {-5, -7, 100, 80, 0, 0, 100, 80},       {100, 100, 300, 400, 0, 0, 240, 320},
      {240, 320, 240, 320, 0, 0, 240, 320},
  };
  for (Case const& c : cases) {
    MenuScene s;
    TPDAUIEngineElementMenu menu;
    s.FromXml(menu, "<menu/>");
    menu.minimumWidth = menu.maximumWidth = c.w;
    menu.minimumHeight = menu.maximumHeight = c.h;
    menu.ShowPopup(c.x, c.y, "closed");
    EXPECT_EQ((std::vector<int>{menu.left, menu.top, menu.width, menu.height}),
              (std::vector<int>{c.left, c.top, c.width, c.height}))
        << c.x << "," << c.y;
    ASSERT_EQ(s.page.popups.size(), 1u);
    EXPECT_EQ(menu.onHideCommand, DString("closed"));
  }
}

// The close command given to ShowPopup replaces the menu's own and reaches the page once the popup
// closes, by Escape as by the page; Window mode hands the menu and the point to the application.
TEST(MenuPopups, CloseCommandAndWindowMode) {
  MenuScene s;
  TPDAUIEngineElementMenu menu;
  s.FromXml(menu, R"(<menu onHideCommand="own"/>)");
  menu.ShowPopup(5, 5, "gone");
  bool handled = false;
  menu.OnKeyUp(27, handled, 0);
  EXPECT_TRUE(handled);
  EXPECT_TRUE(s.page.popups.empty());
  EXPECT_EQ(s.page.commands, std::vector<std::string>{"gone"});

  ContextCall call;
  s.engine.userData = &call;
  s.engine.ContextMenuHook = &RecordContextMenu;
  TPDAUIEngineElementMenu window;
  s.FromXml(window, R"(<menu mode="Window"/>)");
  window.ShowPopup(200, 300, "after");
  EXPECT_EQ(call.calls, 1);
  EXPECT_EQ(call.menu, &window);
  EXPECT_EQ(call.x, 200);
  EXPECT_EQ(call.y, 300);
  EXPECT_EQ(window.onHideCommand, DString("after"));
  EXPECT_TRUE(s.page.popups.empty());

  // A stored mode the menu does not know shows nothing.
  window.mode = 2;
  window.ShowPopup(1, 1, "x");
  EXPECT_EQ(call.calls, 1);
  EXPECT_TRUE(s.page.popups.empty());
  EXPECT_EQ(window.onHideCommand, DString("after"));
}

// The keys a menu keeps from its page; Escape outside a popup is consumed without closing anything.
TEST(MenuPopups, KeysStayInTheMenu) {
  MenuScene s;
  TPDAUIEngineElementMenu menu;
  s.FromXml(menu, "<menu/>");
  for (int key : {37, 38, 39, 40, 9}) {
    bool handled = false;
    menu.OnKeyDown(key, handled);
    EXPECT_TRUE(handled) << key;
  }
  for (int key : {13, 32, 27}) {
    bool handled = false;
    menu.OnKeyUp(key, handled, 0);
    EXPECT_TRUE(handled) << key;
  }
  EXPECT_TRUE(s.page.commands.empty());
}

// The construction defaults, the attributes (a mode text it does not know keeps the mode) and the
// record read back as written.
TEST(MenuRecords, AttributesAndStream) {
  MenuScene s;
  TPDAUIEngineElementMenu plain;
  EXPECT_EQ(plain.layout, TPDAUIEngineElementBox::kVertical);
  EXPECT_EQ(plain.padding.bottom, 2);
  EXPECT_EQ(plain.padding.left, 0);
  EXPECT_EQ(plain.backgrounds[TPDAUIEngineElement::kNormal].kind, TPDAUIEngineBackground::kColour);
  EXPECT_TRUE(plain.showImages);
  EXPECT_EQ(plain.maxChildElements, -1);
  EXPECT_EQ(plain.mode, 0);
  // The bottom padding follows the skin scale, from a node as without one.
  for (bool fromNode : {false, true}) {
    MenuScene big;
    big.engine.skinSettings.scale = 2.5f;
    TPDAUIEngineElementMenu m;
    if (fromNode) {
      big.FromXml(m, "<menu/>");
    } else {
      m.Create(&big.engine, &big.page, &big.page, nullptr, nullptr);
    }
    EXPECT_EQ(m.padding.bottom, 5) << fromNode;
  }

  struct Case {
    char const* xml;
    int mode;
  };
  Case const modes[] = {{R"(<menu mode="Window"/>)", 1}, {R"(<menu mode="Default"/>)", 0}, {R"(<menu mode="Popup"/>)", 0}};
  for (Case const& c : modes) {
    TPDAUIEngineElementMenu m;
    s.FromXml(m, c.xml);
    EXPECT_EQ(m.mode, c.mode) << c.xml;
  }

  TPDAUIEngineElementMenu menu;
  s.FromXml(menu, R"(<menu id="m" onHideCommand="hide" showImages="false" maxChildElements="3" mode="Window">)"
                  R"(<box id="inner"/></menu>)");
  std::string const bytes = Written(menu);
  TFicheroZKVdatos in(FZKV_READ | FZKV_BINARY, bytes.data(), static_cast<int>(bytes.size()));
  char marker = 0;
  DString tag;
  in >> marker >> tag;
  EXPECT_EQ(tag, DString("menu"));
  TPDAUIEngineElementMenu back;
  ASSERT_TRUE(back.Create(&s.engine, &s.page, &s.page, nullptr, &in));
  EXPECT_EQ(back.onHideCommand, DString("hide"));
  EXPECT_FALSE(back.showImages);
  EXPECT_EQ(back.maxChildElements, 3);
  EXPECT_EQ(back.mode, 1);
  ASSERT_EQ(back.children.size(), 1u);
  EXPECT_EQ(back.children[0]->id, DString("inner"));
  EXPECT_TRUE(Written(back) == bytes);

  // A record cut short inside the menu's own part is refused.
  TFicheroZKVdatos cut(FZKV_READ | FZKV_BINARY, bytes.data(), static_cast<int>(bytes.size()) - 2);
  cut >> marker >> tag;
  TPDAUIEngineElementMenu shortRecord;
  EXPECT_FALSE(shortRecord.Create(&s.engine, &s.page, &s.page, nullptr, &cut));
}
