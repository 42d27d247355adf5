// Menus filled from command lists over the real engine's command states: separators and their tidy,
// labels, the recent files, the refresh with its change report, and the fixed look of the debug menu.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/elements/pdaui_engine_element_menu.h"
#include "app/elements/pdaui_engine_element_page.h"
#include "app/elements/pdaui_engine_element_separator.h"
#include "app/shell/tarvik_app_menus.h"
#include "engine/facade/comandas_quorv_gps.h"
#include "engine/facade/config.h"
#include "engine/facade/vector_comandas.h"
#include "tests/shell/map_app_fixture.h"
#include "tests/support/test_env.h"

namespace {

class MenuBuilding : public quorv_test::MapAppFixture {
 protected:
  void SetUp() override {
    MapAppFixture::SetUp();
    if (HasFatalFailure()) return;
    page_ = std::make_unique<TPDAUIEngineElementPage>(app_->toolkit);
    page_->Load(app_->toolkit, page_.get(), 0, "pageShowInMap");
    menu_ = dynamic_cast<TPDAUIEngineElementMenu*>(page_->FindElement("ctmContextMenu", true));
    ASSERT_NE(menu_, nullptr);
  }
  void TearDown() override {
    page_.reset();
    MapAppFixture::TearDown();
  }
  // A list of plain commands with those ids and names.
  static void Fill(TVectorComandas& list, std::vector<std::pair<int, char const*>> const& items) {
    for (auto const& [id, name] : items) list.Anyade_Comanda(id, false, name, "", "", -1);
  }
  int Build(TVectorComandas& list) {
    menu_->DeleteAllChildren();
    return app_->BuildToolbarButtons(menu_, &list, 0, "menuItemClicked", 7, 9, false);
  }
  std::unique_ptr<TPDAUIEngineElementPage> page_;
  TPDAUIEngineElementMenu* menu_ = nullptr;
};

// Two separators in a row show as one and none ends the menu; the item carries the caller's command
// text, its command and both integers.
TEST_F(MenuBuilding, SeparatorsAreTidied) {
  TVectorComandas list;
  Fill(list, {{10, ""}, {10, ""}, {101, "&Zoom in"}, {10, ""}});
  ASSERT_EQ(Build(list), 1);
  ASSERT_EQ(menu_->children.size(), 4u);
  std::vector<std::string> shape;
  for (TPDAUIEngineElement* c : menu_->children) {
    bool const separator = dynamic_cast<TPDAUIEngineElementSeparator*>(c) != nullptr;
    shape.push_back(std::string(separator ? "separator" : "item") + (c->visible ? "" : " hidden"));
  }
  EXPECT_EQ(shape, (std::vector<std::string>{"separator", "separator hidden", "item", "separator hidden"}));
  auto* item = dynamic_cast<TMenuItemComanda*>(menu_->children[2]);
  ASSERT_NE(item, nullptr);
  EXPECT_STREQ(item->onCommand.c_str(), "menuItemClicked");
  ASSERT_NE(item->commandItem, nullptr);
  EXPECT_EQ(item->commandItem->comanda, 101);
  EXPECT_EQ(item->firstValue, 7);
  EXPECT_EQ(item->secondValue, 9);
  // The separator's margins, 22 before the text and 8 after it, swap sides for a right-to-left text.
  TPDAUIEngineSkinSettings& skin = app_->toolkit->skinSettings;
  skin.scale = 1.5f;
  for (bool rightToLeft : {false, true}) {
    skin.rightToLeft = rightToLeft;
    Build(list);
    auto* separator = menu_->children[0];
    EXPECT_EQ(separator->margin.left, rightToLeft ? 12 : 33) << rightToLeft;
    EXPECT_EQ(separator->margin.right, rightToLeft ? 33 : 12) << rightToLeft;
    EXPECT_EQ(separator->foregrounds[0], menu_->foregrounds[0]);
  }
  skin.rightToLeft = false;
  skin.scale = 1.0f;
}

// Labels lose their "&" marks and start upper-case; an empty name stays empty; front insertion
// reverses the order.
TEST_F(MenuBuilding, LabelsAndInsertion) {
  struct Case {
    char const* name;
    char const* label;
  };
  Case const cases[] = {{"&Zoom", "Zoom"}, {"zoom", "Zoom"}, {"Zo&om", "Zoom"}};
  for (Case const& c : cases) {
    TVectorComandas list;
    Fill(list, {{101, c.name}});
    Build(list);
    ASSERT_EQ(menu_->children.size(), 1u);
    EXPECT_STREQ(menu_->children[0]->label.c_str(), c.label) << c.name;
    EXPECT_TRUE(menu_->children[0]->visible) << c.name;
  }
  TVectorComandas list;
  Fill(list, {{101, "a"}, {102, "b"}});
  menu_->DeleteAllChildren();
  app_->BuildToolbarButtons(menu_, &list, 0, "x", 0, 0, true);
  ASSERT_EQ(menu_->children.size(), 2u);
  EXPECT_STREQ(menu_->children[0]->label.c_str(), "B");
  EXPECT_STREQ(menu_->children[1]->label.c_str(), "A");
}

// The refresh reports an item shown or hidden, never a tick alone; "inverse" inverts the tick.
TEST_F(MenuBuilding, RefreshReportsVisibilityChanges) {
  TVectorComandas list;
  Fill(list, {{130, "cursor"}, {130, "inverse cursor"}});
  list[1].inverso = true;
  Build(list);
  auto* plain = dynamic_cast<TMenuItemComanda*>(menu_->children[0]);
  auto* inverse = dynamic_cast<TMenuItemComanda*>(menu_->children[1]);
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(inverse, nullptr);
  bool changed = false;
  app_->BuildMenuItems(menu_, changed);
  EXPECT_FALSE(changed);
  int const tick = plain->checked;
  EXPECT_EQ(inverse->checked, tick != 0 ? 0 : 1);
  Viewer().Execute_Command(130, nullptr, nullptr, -1);
  app_->BuildMenuItems(menu_, changed);
  EXPECT_FALSE(changed) << "a tick change alone needs no new layout";
  EXPECT_NE(plain->checked, tick);
  EXPECT_EQ(inverse->checked, plain->checked != 0 ? 0 : 1);
  plain->visible = false;
  app_->BuildMenuItems(menu_, changed);
  EXPECT_TRUE(changed);
  EXPECT_TRUE(plain->visible);
  Viewer().Execute_Command(130, nullptr, nullptr, -1);
}

// The recent-files item gets a sub-menu that the refresh fills: one item per named entry, numbered
// from 1, with "openRecentFile" and the entry's index.
TEST_F(MenuBuilding, RecentFiles) {
  TConfigRecent& recent = TConfig::Global().Recent;
  for (char const* f : {"/tmp/a.gpx", "/tmp/b.gpx", "/tmp/c.gpx"}) recent.Nuevo_Archivo(f);
  TVectorComandas list;
  Fill(list, {{509, "Recent"}});
  Build(list);
  auto* item = dynamic_cast<TMenuItemComanda*>(menu_->children[0]);
  ASSERT_NE(item, nullptr);
  ASSERT_NE(item->SubMenu(), nullptr);
  bool changed = false;
  app_->BuildMenuItems(menu_, changed);
  TPDAUIEngineElementMenu* sub = item->SubMenu();
  ASSERT_GE(sub->children.size(), 3u);
  std::vector<std::string> labels, commands;
  for (size_t i = 0; i < 3; ++i) {
    labels.push_back(sub->children[i]->label.c_str());
    commands.push_back(sub->children[i]->onCommand.c_str());
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"1 c.gpx", "2 b.gpx", "3 a.gpx"}));
  EXPECT_EQ(commands, (std::vector<std::string>{"openRecentFile0", "openRecentFile1", "openRecentFile2"}));
  // A second refresh does not pile items up.
  size_t const n = sub->children.size();
  app_->BuildMenuItems(menu_, changed);
  EXPECT_EQ(sub->children.size(), n);
}

// A sub-menu named "Debug" has its fixed greys; any other takes the menu's look with a one-pixel
// border; both are filled by the nested call.
TEST_F(MenuBuilding, SubMenusAndTheDebugGreys) {
  for (char const* name : {"Debug", "Tools"}) {
    TVectorComandas list;
    auto* inner = new TVectorComandas;
    Fill(*inner, {{101, "in"}, {102, "out"}});
    list.Anyade_Popup(name, inner, 0);
    Build(list);
    ASSERT_EQ(menu_->children.size(), 1u);
    auto* item = dynamic_cast<TPDAUIEngineElementMenuItem*>(menu_->children[0]);
    ASSERT_NE(item, nullptr);
    TPDAUIEngineElementMenu* sub = item->SubMenu();
    ASSERT_NE(sub, nullptr) << name;
    EXPECT_EQ(sub->children.size(), 2u);
    EXPECT_EQ(sub->borders[TPDAUIEngineElement::kNormal].width, 1);
    bool const debug = std::string(name) == "Debug";
    auto const& normal = sub->backgrounds[TPDAUIEngineElement::kNormal];
    if (debug) {
      EXPECT_EQ(normal.kind, TPDAUIEngineBackground::kColour);
      EXPECT_EQ(normal.colour, TColorIG(125, 125, 125));
      EXPECT_EQ(sub->backgrounds[TPDAUIEngineElement::kPressed].colour, TColorIG(255, 255, 255));
      EXPECT_EQ(sub->backgrounds[TPDAUIEngineElement::kDisabled].colour, TColorIG(100, 100, 100));
      EXPECT_EQ(sub->backgrounds[TPDAUIEngineElement::kFocus].colour, TColorIG(50, 50, 50));
      EXPECT_EQ(sub->backgrounds[TPDAUIEngineElement::kHover].colour, TColorIG(150, 150, 150));
      EXPECT_EQ(sub->foregrounds[4], TColorIG(255, 255, 255));
      EXPECT_EQ(sub->foregrounds[2], TColorIG(200, 200, 200));
      EXPECT_EQ(sub->borders[TPDAUIEngineElement::kNormal].colour, TColorIG(0, 0, 0));
    } else {
      EXPECT_EQ(normal.kind, menu_->backgrounds[TPDAUIEngineElement::kNormal].kind);
    }
  }
}

// The 3D view's pressed picture follows the engine's 3D mode: 1 and 2 have their own, 0 leaves it.
TEST_F(MenuBuilding, The3DViewsPressedPictureFollowsThe3DMode) {
  TVectorComandas list;
  Fill(list, {{269, "3D"}});
  Build(list);
  auto* item = dynamic_cast<TPDAUIEngineElementMenuItem*>(menu_->children[0]);
  ASSERT_NE(item, nullptr);
  TVisor_QuorvGPSPocket& v = Viewer();
  int const mode = v.idc.mode;
  struct Case {
    int mode;
    char const* pressed;
  };
  item->imagePressedName = "before";
  for (Case const c : {Case{1, "commonCommand269Pressed"}, Case{2, "commonCommand269Pressed2"},
                       Case{0, "commonCommand269Pressed2"}}) {
    v.idc.mode = c.mode;
    bool changed = false;
    app_->BuildMenuItems(menu_, changed);
    EXPECT_STREQ(item->imagePressedName.c_str(), c.pressed) << c.mode;
  }
  v.idc.mode = mode;
}

// A command without pictures in the skin (none of its own, no icon in the strip) has none; a missing
// list or menu builds nothing.
TEST_F(MenuBuilding, NoPicturesAndBadInput) {
  int bare = -1;
  for (int id = 2000; id < 3015 && bare < 0; ++id) {
    if (IDiconComanda(id, false, false) < 0) bare = id;
  }
  ASSERT_GE(bare, 0);
  TVectorComandas list;
  Fill(list, {{bare, "in"}});
  Build(list);
  EXPECT_EQ(menu_->children[0]->image, nullptr);
  EXPECT_EQ(app_->BuildToolbarButtons(nullptr, &list, 0, "x", 0, 0, false), 0);
  EXPECT_EQ(app_->BuildToolbarButtons(menu_, nullptr, 0, "x", 0, 0, false), 0);
}

// The picture rule over a skin that holds a command's own pictures, the command strip and the small
// check box: own picture with its pressed and disabled forms, else the strip's frame of the command's
// icon, else the check box for 3015, else none.
TEST_F(MenuBuilding, PictureFallbacks) {
  for (char const* tool : {"convert"}) ASSERT_TRUE(quorv_test::HavePeer(tool));
  namespace fs = std::filesystem;
  std::string const skins = quorv_test::NewTempSubdir("menu_skins");
  fs::copy(std::string(QUORV_DATA_SOURCE_DIR) + "/symbols/skins/palvetro.qskin", skins + "/palvetro.qskin",
           fs::copy_options::recursive);
  // A command with an icon in the strip and no picture of its own.
  int stripped = -1, icon = -1;
  for (int id = 102; id < 3000 && stripped < 0; ++id) {
    bool const own = fs::exists(skins + "/palvetro.qskin/commonCommand" + std::to_string(id) + ".png");
    if (!own && IDiconComanda(id, false, false) >= 0) {
      stripped = id;
      icon = IDiconComanda(id, false, false);
    }
  }
  ASSERT_GE(stripped, 0);
  auto picture = [&](std::string const& name, int w, int h, char const* colour) {
    std::string const file = skins + "/palvetro.qskin/" + name + ".png";
    ASSERT_EQ(quorv_test::RunCommand(std::string("convert -size ") + std::to_string(w) + "x" + std::to_string(h) + " xc:'" +
                                     colour + "' PNG24:'" + file + "'"),
              0);
  };
  picture("commonCommand101", 20, 20, "#FF0000");
  picture("commonCommand101Pressed", 20, 20, "#00FF00");
  picture("commonCommand101Disabled", 20, 20, "#0000FF");
  picture("toolbar_quorv_zq", 16 * (icon + 1), 16, "#808080");
  picture("commonCheckBoxSmall", 12, 12, "#FFFFFF");
  page_.reset();
  app_->toolkit->skinsFolder = quorv_test::Nombre(skins).c_str();
  DString name = "palvetro";
  DString error;
  ASSERT_TRUE(app_->toolkit->LoadSkin(name, 0, error)) << error.c_str();
  page_ = std::make_unique<TPDAUIEngineElementPage>(app_->toolkit);
  page_->Load(app_->toolkit, page_.get(), 0, "pageShowInMap");
  menu_ = dynamic_cast<TPDAUIEngineElementMenu*>(page_->FindElement("ctmContextMenu", true));
  ASSERT_NE(menu_, nullptr);

  // A command that has neither a picture nor an icon.
  int bare = -1;
  for (int id = 2000; id < 3015 && bare < 0; ++id) {
    if (IDiconComanda(id, false, false) < 0) bare = id;
  }
  ASSERT_GE(bare, 0);
  TVectorComandas list;
  Fill(list, {{101, "own"}, {stripped, "strip"}, {3015, "check"}, {bare, "none"}});
  Build(list);
  ASSERT_EQ(menu_->children.size(), 4u);
  auto item = [&](int i) { return dynamic_cast<TPDAUIEngineElementMenuItem*>(menu_->children[i]); };
  ASSERT_NE(item(0)->image, nullptr);
  EXPECT_EQ(item(0)->image->Width(), 20);
  EXPECT_STREQ(item(0)->imagePressedName.c_str(), "commonCommand101Pressed");
  EXPECT_NE(item(0)->imagePressed, nullptr);
  EXPECT_STREQ(item(0)->imageDisabledName.c_str(), "commonCommand101Disabled");
  EXPECT_NE(item(0)->imageDisabled, nullptr);
  ASSERT_NE(item(1)->image, nullptr) << stripped;
  EXPECT_EQ(item(1)->image->Width(), 16);
  EXPECT_EQ(item(1)->imagePressed, nullptr);
  if (IDiconComanda(3015, false, false) < 0) {
    ASSERT_NE(item(2)->image, nullptr);
    EXPECT_EQ(item(2)->image->Width(), 12);
  }
  EXPECT_EQ(item(3)->image, nullptr) << bare;
}

}  // namespace
