// The user-control host's three roads to its content (merged by the page, stored in a compiled page,
// loaded from its own file) and the guidance controls over scripted field values.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/controls/gadget_arrow_goto.h"
#include "app/controls/gadget_next_manuobre.h"
#include "app/controls/user_control_dist_next_radar.h"
#include "app/controls/user_control_lanes.h"
#include "app/controls/user_control_map_info_next.h"
#include "app/controls/user_control_max_velocity.h"
#include "app/elements/pdaui_engine_element_label.h"
#include "app/elements/pdaui_engine_element_page.h"
#include "app/elements/pdaui_engine_element_progress_bar.h"
#include "app/shell/tarvik_app.h"
#include "app/shell/user_control_factory.h"
#include "app/uiengine/pdaui_engine_style_sheet.h"
#include "app/uiengine/pdaui_engine_xml.h"
#include "engine/elements/cache_bmp.h"
#include "engine/facade/config.h"
#include "engine/graphics/idc.h"
#include "engine/graphics/images/dib_ig.h"
#include "engine/graphics/images/dib_ig_y_mask.h"
#include "tests/controls/arrow_direction.h"
#include "tests/support/app/element_bytes.h"
#include "tests/support/app/fixture_skin.h"
#include "tests/support/app/headless_engine.h"
#include "tests/support/app/tarvik_app_double.h"
#include "tests/support/image_plugins.h"
#include "tests/support/lienzo.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"

namespace {

using quorv_test::HeadlessEngine;
using quorv_test::TarvikLife;
using quorv_test::TestTarvikApp;

using HeadlessApp = quorv_test::HeadlessTarvikApp;

char const kSpeedFile[] =
    "<usercontrol left=\"5\" width=\"70\" minimumWidth=\"3\">"
    "<label id=\"lblMaxVelocityValue\" fontSize=\"12\"/></usercontrol>";
char const kCameraFile[] =
    "<usercontrol><label id=\"lblTitle\"/><progressbar id=\"pgbProgressbar\"/></usercontrol>";

class UserControls : public ::testing::Test {
 protected:
  UserControls() {
    Toolkit().skinSettings.screenWidth = 240;
    Toolkit().skinSettings.screenHeight = 320;
    Toolkit().userData = &app_;
    Toolkit().CreateUserControlHook = &TTarvikApp::HookCreateUserControl;
    TConfig& c = *app_.engine.config;
    savedMode_ = c.OffRoadOnRoadMode;
    savedAlert_ = c.SpeedAlertType;
    savedLanes_ = c.Draw_Lane_Info;
  }
  ~UserControls() override {
    TConfig& c = *app_.engine.config;
    c.OffRoadOnRoadMode = savedMode_;
    c.SpeedAlertType = savedAlert_;
    c.Draw_Lane_Info = savedLanes_;
    Toolkit().CreateUserControlHook = nullptr;
  }
  HeadlessEngine& Toolkit() { return static_cast<HeadlessEngine&>(skin_.Engine()); }
  // A page of the skin, built from its file.
  std::unique_ptr<TPDAUIEngineElementPage> Page(char const* name) {
    auto p = std::make_unique<TPDAUIEngineElementPage>(&Toolkit());
    p->Load(&Toolkit(), p.get(), 0, name);
    return p;
  }
  // The ids of a control's children, in order.
  static std::vector<std::string> Children(TPDAUIEngineElement* e) {
    std::vector<std::string> ids;
    auto* box = dynamic_cast<TPDAUIEngineElementBox*>(e);
    if (box == nullptr) return ids;
    for (TPDAUIEngineElement* c : box->children) ids.push_back(c->id.c_str());
    return ids;
  }
  // A control made by code on a page, with the node's attributes as the page's placement.
  template <class TControl>
  std::unique_ptr<TControl> ByCode(TPDAUIEngineElementPage& page, char const* nodeText) {
    auto control = std::make_unique<TControl>(&app_);
    std::string text = nodeText;
    TPDAUIEngineXml node;
    EXPECT_TRUE(node.Parse(&text[0]));
    control->Create(&Toolkit(), &page, &page, &node, nullptr);
    return control;
  }

  quorv_test::FixtureSkin skin_{"user_controls_skin"};
  TarvikLife life_;
  HeadlessApp app_{life_, Toolkit()};
  int savedMode_ = 0;
  int savedAlert_ = 0;
  bool savedLanes_ = true;
};

// Each road builds the content once: the page's merge and a compiled page hand it over built, a control
// made by code loads its own file, compiled before XML, and neither form ends the program.
TEST_F(UserControls, TheContentComesByOneRoadOnly) {
  skin_.File("usercontrolMaxVelocity.xml", kSpeedFile);
  skin_.File("pageHolder.xml",
             "<page id=\"pageHolder\"><usercontrol type=\"usercontrolMaxVelocity\" id=\"one\" minimumWidth=\"9\"/>"
             "<usercontrol type=\"usercontrolMaxVelocity\" id=\"two\"/></page>");
  std::unique_ptr<TPDAUIEngineElementPage> merged = Page("pageHolder");
  ASSERT_TRUE(Toolkit().errors.empty());
  auto* one = dynamic_cast<TUserControlMaxVelocity*>(merged->FindElement("one", false));
  auto* two = dynamic_cast<TUserControlMaxVelocity*>(merged->FindElement("two", false));
  ASSERT_NE(one, nullptr);
  ASSERT_NE(two, nullptr);
  // Merged by the page: the node's placement wins and the file's children come once, not twice.
  EXPECT_EQ(Children(one), std::vector<std::string>{"lblMaxVelocityValue"});
  EXPECT_EQ(one->minimumWidth, 9);
  EXPECT_EQ(two->minimumWidth, 3);
  EXPECT_TRUE(one->usercontrolexpanded);
  // Two controls of one type have children of their own.
  EXPECT_NE(one->lblMaxVelocityValue, two->lblMaxVelocityValue);
  EXPECT_EQ(two->lblMaxVelocityValue->parent, two);

  // Saved into a compiled page, the page comes back with each control's children and reads no control
  // file: the text left in its place would end the program.
  skin_.File("pageHolder.qpage", quorv_test::Written(*merged));
  skin_.File("usercontrolMaxVelocity.xml", "");
  std::unique_ptr<TPDAUIEngineElementPage> compiled = Page("pageHolder");
  EXPECT_TRUE(Toolkit().errors.empty());
  for (char const* name : {"one", "two"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Children(compiled->FindElement(name, false)), std::vector<std::string>{"lblMaxVelocityValue"});
  }

  // By code: the file's root places the control where it says and keeps the page's other values.
  skin_.File("usercontrolMaxVelocity.xml", kSpeedFile);
  auto byCode =
      ByCode<TUserControlMaxVelocity>(*merged, "<usercontrol left=\"1\" top=\"7\" width=\"2\" minimumWidth=\"9\"/>");
  EXPECT_EQ(byCode->left, 5);
  EXPECT_EQ(byCode->width, 70);
  EXPECT_EQ(byCode->top, 7);
  EXPECT_EQ(byCode->minimumWidth, 3);
  EXPECT_EQ(Children(byCode.get()), std::vector<std::string>{"lblMaxVelocityValue"});
  EXPECT_TRUE(byCode->usercontrolexpanded);

  // With both forms the compiled one is read: a control written by Save, with a child the text lacks.
  byCode->AddChild(new TPDAUIEngineElementLabel, nullptr, nullptr);
  byCode->children.back()->id = "fromCompiled";
  skin_.File("usercontrolMaxVelocity.qpage", quorv_test::Written(*byCode));
  auto fromCompiled = ByCode<TUserControlMaxVelocity>(*merged, "<usercontrol/>");
  EXPECT_EQ(Children(fromCompiled.get()), (std::vector<std::string>{"lblMaxVelocityValue", "fromCompiled"}));
  EXPECT_EQ(fromCompiled->width, 70);
  EXPECT_TRUE(Toolkit().errors.empty());
  EXPECT_FALSE(Toolkit().quit);
}

// The control's id and class reach its file's root, so a skin rule written for them styles the file's
// nodes; without an id the file's name stands in.
TEST_F(UserControls, StyleRulesReachTheFileThroughTheControlsIdAndClass) {
  skin_.File("usercontrolMaxVelocity.xml", kSpeedFile);
  TPDAUIEngineStyleSheet::Parse(Toolkit().skinSettings.styleRules,
                                "#bigSign label { minimumHeight: 31 } .warn label { minimumWidth: 17 } "
                                "#usercontrolMaxVelocity label { maximumHeight: 44 }");
  auto page = std::make_unique<TPDAUIEngineElementPage>(&Toolkit());
  page->Create(&Toolkit(), page.get(), nullptr, nullptr, nullptr);
  auto styled = ByCode<TUserControlMaxVelocity>(*page, "<usercontrol id=\"bigSign\" class=\"warn\"/>");
  EXPECT_EQ(styled->lblMaxVelocityValue->minimumHeight, 31);
  EXPECT_EQ(styled->lblMaxVelocityValue->minimumWidth, 17);
  EXPECT_NE(styled->lblMaxVelocityValue->maximumHeight, 44);
  auto plain = ByCode<TUserControlMaxVelocity>(*page, "<usercontrol/>");
  EXPECT_NE(plain->lblMaxVelocityValue->minimumHeight, 31);
  EXPECT_EQ(plain->lblMaxVelocityValue->maximumHeight, 44);
  Toolkit().skinSettings.styleRules.Clear(true);
}

// A control whose file is missing or is no description shows the box and ends the program.
TEST_F(UserControls, AMissingOrBrokenFileEndsTheProgram) {
  struct Case {
    char const* name;
    char const* text;  // none: no file
    char const* why;
  };
  Case const cases[] = {
      {"no file", nullptr, ""},
      {"empty file", "", ""},
      {"not a description", "this is no control", "the text is not a control description"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    quorv_test::FixtureSkin skin(std::string("user_controls_missing_") + std::to_string(&c - cases));
    auto& t = static_cast<HeadlessEngine&>(skin.Engine());
    if (c.text != nullptr) skin.File("usercontrolDistNextRadar.xml", c.text);
    TPDAUIEngineElementPage page(&t);
    page.Create(&t, &page, nullptr, nullptr, nullptr);
    TUserControlDistNextRadar control(&app_);
    EXPECT_FALSE(control.Create(&t, &page, &page, nullptr, nullptr));
    ASSERT_EQ(t.errors.size(), 1u);
    EXPECT_EQ(t.errors[0].text.rfind("Error loading usercontrolDistNextRadar.xml: ", 0), 0u) << t.errors[0].text;
    EXPECT_NE(t.errors[0].text.find(c.why), std::string::npos) << t.errors[0].text;
    EXPECT_EQ(t.errors[0].caption, "Open userControl");
    EXPECT_TRUE(t.quit);
  }
}

// The speed limit: rounded, shown only on roads with an alert type, and marked when speeding by the
// alert types that ask for it.
TEST_F(UserControls, SpeedLimit) {
  skin_.File("usercontrolMaxVelocity.xml", kSpeedFile);
  auto page = std::make_unique<TPDAUIEngineElementPage>(&Toolkit());
  page->Create(&Toolkit(), page.get(), nullptr, nullptr, nullptr);
  auto control = ByCode<TUserControlMaxVelocity>(*page, "<usercontrol/>");
  control->SetBounds(0, 0, 60, 60);
  struct Case {
    int mode, alert;
    double limit, speed;
    bool drawn;
    char const* text;
    bool enabled;
  };
  Case const cases[] = {
      {1, 2, 49.6, 40, true, "50", true},  {1, 2, 50, 60, true, "50", false}, {1, 3, 50, 60, true, "50", false},
      {1, 1, 50, 60, true, "50", true},    {1, 2, 50, 50, true, "50", true},  {0, 2, 50, 60, false, "", true},
      {1, 0, 50, 60, false, "", true},     {1, 2, 0.9, 60, false, "", true},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.alert) + " " + std::to_string(c.limit) + " " +
                 std::to_string(c.speed));
    app_.engine.config->OffRoadOnRoadMode = c.mode;
    app_.engine.config->SpeedAlertType = c.alert;
    app_.ScriptFields({{99, TValCampo(c.limit, "", nullptr)}, {21, TValCampo(c.speed, "", nullptr)}});
    control->lblMaxVelocityValue->label = "";
    control->enabled = true;
    Lienzo l(60, 60);
    IDC dc;
    dc.rasterizer = &l.r;
    control->Draw(dc, 0, 0);
    dc.rasterizer = nullptr;
    EXPECT_STREQ(control->lblMaxVelocityValue->label.c_str(), c.text);
    EXPECT_EQ(control->enabled, c.enabled);
    EXPECT_TRUE(l.GuardaIntacta());
    if (c.drawn) {
      EXPECT_EQ(control->lblMaxVelocityValue->foregrounds[TPDAUIEngineElement::kNormal].color, 0u);
    }
  }
}

// The next speed camera: the bar fills as the camera nears and turns from green through yellow to red;
// no camera draws nothing, a distance of 0 a full bar.
TEST_F(UserControls, NextSpeedCamera) {
  skin_.File("usercontrolDistNextRadar.xml", kCameraFile);
  auto page = std::make_unique<TPDAUIEngineElementPage>(&Toolkit());
  page->Create(&Toolkit(), page.get(), nullptr, nullptr, nullptr);
  auto control = ByCode<TUserControlDistNextRadar>(*page, "<usercontrol background=\"#FF0000\"/>");
  control->SetBounds(0, 0, 20, 20);
  struct Case {
    double distance;
    char const* text;
    int value;
    uint32_t colour;
    bool drawn;
  };
  Case const cases[] = {
      {150, "150 m", 850, 0x1402FD, true}, {200, "200 m", 800, 0x00E2FD, true}, {650, "650 m", 350, 0x06FD05, true},
      {0, "0 m", 1000, 0x1402FD, true},    {2500, "2.5 km", 0, 0x06FD05, true}, {-1, "", 1000, 0, false},
      // The engine's answer when it knows of no camera: a text and no number.
      {0, "--", 1000, 0, false},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.text);
    TValCampo value(c.distance, c.text, nullptr);
    if (std::string(c.text) == "--") value.SetString("--");
    app_.ScriptFields({{351, value}});
    control->pgbProgressbar->foregrounds[TPDAUIEngineElement::kNormal] = TColorIG(0);
    Lienzo l(20, 20);
    IDC dc;
    dc.rasterizer = &l.r;
    control->Draw(dc, 0, 0);
    dc.rasterizer = nullptr;
    EXPECT_EQ(control->pgbProgressbar->maximumValue, 1000);
    EXPECT_EQ(control->pgbProgressbar->value, c.value);
    EXPECT_STREQ(control->lblTitle->label.c_str(), c.text);
    EXPECT_EQ(control->pgbProgressbar->foregrounds[TPDAUIEngineElement::kNormal].color, c.colour);
    // The control's red background is on the canvas only when it was drawn.
    EXPECT_EQ(l.At(10, 10) != Lienzo::kFondo, c.drawn);
  }
}

// The lane pictures in the program's symbols, zipped by Info-ZIP: "a" 5 wide in green, "A" 6 wide in
// red and "1" 7 wide in white, all 32 high, with the bottom-right pixel in the magenta the symbol loader
// makes clear.
void LanePictures() {
  static bool made = false;
  if (made) return;
  ASSERT_TRUE(quorv_test::HavePeer("zip")) << "zip (Info-ZIP) is needed";
  std::string const symbols = quorv_test::TempDir() + "/symbols";
  ASSERT_EQ(quorv_test::RunCommand("mkdir -p '" + symbols + "'"), 0);
  std::string const folder = quorv_test::NewTempSubdir("lane_pictures");
  struct Picture {
    char const* name;
    int width;
    TColorIG colour;
  };
  for (Picture const& p : {Picture{"li-a", 5, TColorIG(0, 255, 0)}, Picture{"li-aS", 6, TColorIG(255, 0, 0)},
                           Picture{"li-1", 7, TColorIG(255, 255, 255)}}) {
    TDibIG dib;
    ASSERT_TRUE(dib.Crea(p.width, -32, 24));
    dib.SetAllPixels(p.colour);
    dib.SetPixel(p.width - 1, 31, TColorIG(255, 0, 255), -1);
    DString error;
    ASSERT_TRUE(dib.SaveFile_BMP(quorv_test::Nombre(folder + "/" + p.name + ".bmp").c_str(), error)) << error.c_str();
  }
  std::string const zip = "cd '" + folder + "' && rm -f '" + symbols + "/icons_lanes.zip' && zip -q '" + symbols +
                          "/icons_lanes.zip' *.bmp";
  ASSERT_EQ(quorv_test::RunCommand(zip), 0) << zip;
  TCacheBMP::Global().Olvida_Indice();
  made = true;
}

// One character per pixel of a row: G green, R red, W white, '.' nothing drawn, '?' anything else.
std::string Row(Lienzo const& l, int y, int width) {
  std::string s;
  for (int x = 0; x < width; ++x) {
    uint16_t const p = l.At(x, y);
    s += p == 0x07E0 ? 'G' : p == 0xF800 ? 'R' : p == 0xFFFF ? 'W' : p == Lienzo::kFondo ? '.' : '?';
  }
  return s;
}

// Lanes are drawn while the manoeuvre is near and the setting asks for them: consecutive picture
// characters form one lane, digits separate lanes, a character without a picture is passed over.
TEST_F(UserControls, LanePictures) {
  LanePictures();
  skin_.File("usercontrolLanes.xml", "<usercontrol/>");
  auto page = std::make_unique<TPDAUIEngineElementPage>(&Toolkit());
  page->Create(&Toolkit(), page.get(), nullptr, nullptr, nullptr);
  auto control = ByCode<TUserControlLanes>(*page, "<usercontrol/>");
  struct Case {
    char const* name;
    bool setting;
    double distance;
    char const* lanes;
    char const* row;  // the row 10 pixels below the top
  };
  std::string const three = "GGGGGWWWWWWWRRRRRRWWWWWWWGGGGG";
  std::string const none(three.size(), '.');
  Case const cases[] = {
      {"three lanes", true, 500, "#a1A1a", three.c_str()},
      {"at the farthest", true, 1000.0, "#a1A1a", three.c_str()},
      {"beyond it", true, 1000.1, "#a1A1a", none.c_str()},
      {"too near", true, 0.00005, "#a1A1a", none.c_str()},
      {"setting off", false, 500, "#a1A1a", none.c_str()},
      {"no lanes", true, 500, "", none.c_str()},
      {"no picture for x", true, 500, "a1x1a", "GGGGGWWWWWWWGGGGG............."},
      {"one lane of two characters", true, 500, "aA", "RRRRRR........................"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    app_.engine.config->Draw_Lane_Info = c.setting;
    app_.ScriptFields({{300, TValCampo(c.distance, "", nullptr)}, {364, TValCampo(0, c.lanes, nullptr)}});
    control->SetBounds(0, 0, 60, 20);
    Lienzo l(60, 50);
    IDC dc;
    dc.rasterizer = &l.r;
    control->Draw(dc, 0, 0);
    dc.rasterizer = nullptr;
    EXPECT_EQ(Row(l, 10, 30), c.row);
    EXPECT_TRUE(l.GuardaIntacta());
  }
}

// A long lane text keeps its recommended lanes in view: cut at the end when they lie at the start, at
// the front when they lie at the end; the widths follow the runs of pictures and separators.
TEST(LaneText, LongTextsAreCutAroundTheRecommendedLanes) {
  struct Case {
    char const* lanes;
    char const* shown;
    int width;
  };
  Case const cases[] = {
      {"#a1A1a", "a1A1a", 3 * 32 + 2 * 4},
      {"a1a1a1a1a1A1", "(a1A1", 4 + 32 + 4 + 32 + 4},
      {"A1a1a1a1a1a1", "A1a1a1a)", 4 * 32 + 4 * 4},
      {"a1a1a1a1a1", "a1a1a1a1a1", 5 * 32 + 5 * 4},
      {"a1a1a1a1a1a1", "a1a1a1a1a1a1", 6 * 32 + 6 * 4},
      {"aAb2cC", "aAb2cC", 32 + 4 + 32},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.lanes);
    std::string const shown = TUserControlLanes::Shortened(c.lanes);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(TUserControlLanes::LanesWidth(shown), c.width);
  }
}

// The shipped skin holds a file for every control the program makes, with every part it binds.
TEST(ShippedSkin, EveryGuidanceControlFindsItsParts) {
  HeadlessEngine engine;
  engine.skinSettings.screenWidth = 480;
  engine.skinSettings.screenHeight = 800;
  engine.skinsFolder = quorv_test::Nombre(std::string(QUORV_DATA_SOURCE_DIR) + "/symbols/skins").c_str();
  DString name = "palvetro";
  DString error;
  ASSERT_TRUE(engine.LoadSkin(name, 0, error)) << error.c_str();
  TarvikLife life;
  HeadlessApp app(life, engine);
  TPDAUIEngineElementPage page(&engine);
  page.Create(&engine, &page, nullptr, nullptr, nullptr);
  size_t count = 0;
  TUserControlRow const* rows = UserControlRows(count);
  int made = 0;
  for (size_t i = 0; i < count; ++i) {
    if (rows[i].make == nullptr) continue;
    SCOPED_TRACE(rows[i].tag);
    std::unique_ptr<TPDAUIEngineElement> control(rows[i].make(&app));
    EXPECT_TRUE(control->Create(&engine, &page, &page, nullptr, nullptr));
    EXPECT_TRUE(engine.errors.empty()) << (engine.errors.empty() ? "" : engine.errors[0].text);
    EXPECT_FALSE(engine.quit);
    engine.errors.clear();
    ++made;
  }
  EXPECT_GE(made, 3);

  // The main page's next-manoeuvre panel is the control, built from its own file by the page's merge.
  engine.userData = &app;
  engine.CreateUserControlHook = &TTarvikApp::HookCreateUserControl;
  TPDAUIEngineElementPage main(&engine);
  main.Load(&engine, &main, 0, "pageMain");
  EXPECT_TRUE(engine.errors.empty()) << (engine.errors.empty() ? "" : engine.errors[0].text);
  auto* panel = dynamic_cast<TUserControlMapInfoNext*>(main.FindElement("usercontrolMapInfoNext", false));
  ASSERT_NE(panel, nullptr);
  EXPECT_NE(panel->lblTitle, nullptr);
  EXPECT_EQ(panel->children.back(), panel->wrapper);
}

char const kPanelFile[] =
    "<usercontrol layout=\"Horizontal\" fontSize=\"16\"><box layout=\"Vertical\" flex=\"1\">"
    "<label id=\"lblTitle\" fontSize=\"16\"/><label id=\"lblDescription\" fontSize=\"16\"/></box>"
    "<toolbar id=\"tlbToolBar\"/><box id=\"boxMoreLess\"><button id=\"imbMore\"/><button id=\"imbLess\"/></box>"
    "</usercontrol>";

// A box that counts how often a child asked it to lay its children out again.
class CountingBox : public TPDAUIEngineElementBox {
 public:
  void Relayout() override { ++relayouts; }
  int relayouts = 0;
};

class NextManoeuvrePanel : public UserControls {
 protected:
  NextManoeuvrePanel() {
    skin_.File("usercontrolMapInfoNext.xml", kPanelFile);
    page_ = std::make_unique<TPDAUIEngineElementPage>(&Toolkit());
    page_->Create(&Toolkit(), page_.get(), nullptr, nullptr, nullptr);
    holder_.Create(&Toolkit(), page_.get(), page_.get(), nullptr, nullptr);
    panel_ = new TUserControlMapInfoNext(&app_);
    holder_.AddChild(panel_, nullptr, nullptr);
    panel_->SetBounds(0, 0, 200, 60);
    panel_->lblTitle->SetBounds(0, 0, 150, 20);
  }
  void Fields(char const* road, char const* sign) {
    app_.ScriptFields({{308, TValCampo(0, road, nullptr)}, {318, TValCampo(0, sign, nullptr)}});
  }
  // The visible parts of the panel, in a fixed order.
  std::string Shown() {
    std::string s;
    TUserControlMapInfoNext& p = *panel_;
    for (auto [e, name] : {std::pair<TPDAUIEngineElement*, char const*>{p.lblTitle, "title"},
                           {p.lblDescription, "description"}, {p.wrapper, "signpost"}, {p.imbMore, "more"},
                           {p.imbLess, "less"}}) {
      if (e->visible) s += std::string(s.empty() ? "" : " ") + name;
    }
    return s;
  }
  void Draw(uint32_t clock) {
    Toolkit().lastDrawTime = clock;
    Lienzo l(200, 60);
    IDC dc;
    dc.rasterizer = &l.r;
    panel_->Draw(dc, 0, 0);
    dc.rasterizer = nullptr;
    EXPECT_TRUE(l.GuardaIntacta());
  }
  std::unique_ptr<TPDAUIEngineElementPage> page_;
  CountingBox holder_;
  TUserControlMapInfoNext* panel_ = nullptr;
};

// A road name that fits shows the title alone; a long one offers more lines and a tap shows two; a
// description shows its text after the colon; a sign post is painted in the panel's lines.
TEST_F(NextManoeuvrePanel, ShowsWhatTheEngineGives) {
  EXPECT_EQ(Shown(), "title");
  EXPECT_EQ(panel_->lblTitle->label, DString(""));
  Fields("Main St", "");
  panel_->Update(nullptr);
  EXPECT_EQ(panel_->state, TUserControlMapInfoNext::kStreetName);
  EXPECT_EQ(Shown(), "title");
  EXPECT_STREQ(panel_->lblTitle->label.c_str(), "Main St");

  Fields("Avinguda del Consell General de les Valls d'Andorra i Carretera General", "");
  panel_->Update(nullptr);
  EXPECT_EQ(Shown(), "title more");
  panel_->OnMouseDown(5, 5, 0, 0, 0);
  EXPECT_EQ(panel_->shownLines, 2);
  EXPECT_EQ(Shown(), "description less");
  EXPECT_EQ(panel_->lblDescription->maxLines, 2);
  EXPECT_TRUE(panel_->lblDescription->wordEllipsis);
  // Needed 2: the taps go 2, 1, 2.
  panel_->OnMouseDown(5, 5, 0, 0, 0);
  EXPECT_EQ(panel_->shownLines, 1);
  panel_->OnMouseDown(5, 5, 0, 0, 0);
  EXPECT_EQ(panel_->shownLines, 2);

  Fields("Main St", ":Keep left at the fork");
  panel_->Update(nullptr);
  EXPECT_EQ(panel_->state, TUserControlMapInfoNext::kSignPost);
  EXPECT_STREQ(panel_->lblDescription->label.c_str(), "Keep left at the fork");
  EXPECT_EQ(Shown().rfind("description", 0), 0u) << Shown();
  EXPECT_FALSE(panel_->wrapper->visible);
  // A skin without font sizes counts lines of one pixel rather than dividing by nothing.
  panel_->font.size = 0;
  panel_->lblDescription->font.size = 0;
  panel_->Update(nullptr);
  EXPECT_GT(panel_->neededLines, 1);
  Fields("", "Aab");
  panel_->lblDescription->label = "";
  Draw(3000);
  EXPECT_GT(panel_->neededLines, 1);
  panel_->font.size = 16;
  panel_->lblDescription->font.size = 16;

  Fields("", "Aab@Bcd");
  Draw(5000);
  EXPECT_EQ(Shown().rfind("signpost", 0), 0u) << Shown();
  EXPECT_GT(panel_->wrapper->painter.Size().cy, 0);
  // The same text is not laid out again: a painter emptied behind the panel's back stays empty.
  panel_->wrapper->painter = TSignPostPaint();
  Draw(6500);
  EXPECT_EQ(panel_->wrapper->painter.Size().cy, 0);
  Fields("", "Xyz");
  Draw(8000);
  EXPECT_GT(panel_->wrapper->painter.Size().cy, 0);

  Fields("", "");
  panel_->Update(nullptr);
  EXPECT_EQ(panel_->state, TUserControlMapInfoNext::kNothing);
  EXPECT_EQ(Shown(), "title");

  // Before a route has a next manoeuvre the engine answers both fields with its "--" for no value.
  TValCampo none;
  none.SetString("--");
  app_.ScriptFields({{308, none}, {318, none}});
  panel_->Update(nullptr);
  EXPECT_EQ(panel_->state, TUserControlMapInfoNext::kNothing);
  EXPECT_STREQ(panel_->lblTitle->label.c_str(), "");
}

// Taps step the lines from the default to all that are needed, to one and back to the default: a road
// name needing 2 of default 1 goes 1, 2, 1, 2; a sign post of four lines of default 2 goes 2, 4, 1, 2.
TEST_F(NextManoeuvrePanel, TapsCycleTheShownLines) {
  auto Taps = [this](int count) {
    std::vector<int> seen{panel_->shownLines};
    for (int i = 0; i < count; ++i) {
      panel_->OnMouseDown(5, 5, 0, 0, 0);
      seen.push_back(panel_->shownLines);
    }
    return seen;
  };
  Fields("Avinguda del Consell General de les Valls d'Andorra i Carretera General", "");
  panel_->Update(nullptr);
  EXPECT_EQ(panel_->neededLines, 2);
  EXPECT_EQ(Taps(3), (std::vector<int>{1, 2, 1, 2}));
  // A press of another button does not step.
  panel_->OnMouseDown(5, 5, 1, 0, 0);
  EXPECT_EQ(panel_->shownLines, 2);

  // A sign post of four lines, counted in lines of the description label's font.
  panel_->lblDescription->font.size = 14;
  Fields("", "Aone@Atwo@Athree@Afour");
  Draw(5000);
  int const needed = panel_->neededLines;
  ASSERT_GT(needed, 2);
  EXPECT_EQ(Taps(3), (std::vector<int>{2, needed, 1, 2}));
  EXPECT_EQ(panel_->wrapper->lineCount, 2);

  // Always expanded (a data item's panel): every line, no buttons, taps change nothing.
  panel_->alwaysExpanded = true;
  panel_->Update(nullptr);
  EXPECT_EQ(panel_->shownLines, needed);
  EXPECT_EQ(Shown(), "signpost");
  EXPECT_EQ(Taps(1), (std::vector<int>{needed, needed}));
}

// The parent is laid out again only when the state, the lines or the buttons changed, and the panel
// reads the engine at most once a second of the draw clock.
TEST_F(NextManoeuvrePanel, RecomputesSparingly) {
  Fields("Main St", "");
  Draw(1500);
  EXPECT_EQ(panel_->state, TUserControlMapInfoNext::kStreetName);
  int const after = holder_.relayouts;
  EXPECT_EQ(after, 1);
  Fields("Other St", "");
  panel_->Update(nullptr);
  EXPECT_EQ(holder_.relayouts, after) << "same state, lines and buttons";
  Fields("", "");
  Draw(2400);
  EXPECT_EQ(panel_->state, TUserControlMapInfoNext::kStreetName) << "within the second";
  Draw(2500);
  EXPECT_EQ(panel_->state, TUserControlMapInfoNext::kStreetName) << "exactly a second";
  Draw(2501);
  EXPECT_EQ(panel_->state, TUserControlMapInfoNext::kNothing);
  EXPECT_EQ(holder_.relayouts, after + 1);
}

// The pixels of a drawing of the element on a 565 canvas.
std::vector<uint16_t> Pixels(TPDAUIEngineElement& e, int w, int h) {
  Lienzo l(w, h);
  IDC dc;
  dc.rasterizer = &l.r;
  e.Draw(dc, 0, 0);
  dc.rasterizer = nullptr;
  EXPECT_TRUE(l.GuardaIntacta());
  std::vector<uint16_t> px;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) px.push_back(l.At(x, y));
  }
  return px;
}

// The bounding box of the pixels of one value.
TRectIG Extent(std::vector<uint16_t> const& px, int w, uint16_t v) {
  TRectIG r(1 << 20, 1 << 20, -1, -1);
  for (size_t i = 0; i < px.size(); ++i) {
    if (px[i] != v) continue;
    int const x = static_cast<int>(i) % w, y = static_cast<int>(i) / w;
    r.left = std::min(r.left, x);
    r.top = std::min(r.top, y);
    r.right = std::max(r.right, x + 1);
    r.bottom = std::max(r.bottom, y + 1);
  }
  return r;
}

// Without a destination only the background; the drawn arrow points up at 0 degrees; the picture turns
// alike for 90 degrees (marked so or under no unit, as the moving object gives it) and a quarter turn
// in radians.
TEST_F(UserControls, ArrowTowardsTheDestination) {
  auto page = std::make_unique<TPDAUIEngineElementPage>(&Toolkit());
  page->Create(&Toolkit(), page.get(), nullptr, nullptr, nullptr);
  std::string text = "<gadget background=\"#FF0000\" foreground=\"#FFFFFF\"/>";
  TPDAUIEngineXml node;
  ASSERT_TRUE(node.Parse(&text[0]));
  TGadgetArrowGoto drawn(&app_);
  drawn.Create(&Toolkit(), page.get(), page.get(), &node, nullptr);
  ASSERT_EQ(drawn.image, nullptr);
  drawn.SetBounds(0, 0, 48, 48);
  auto Direction = [this](double v, int unit) {
    TValCampo value(v, "", nullptr);
    value.unidad = unit;
    app_.ScriptFields({{313, value}});
  };
  Direction(-361, 40);
  std::vector<uint16_t> const none = Pixels(drawn, 48, 48);
  EXPECT_EQ(Extent(none, 48, 0xF800).right - Extent(none, 48, 0xF800).left, 48);
  EXPECT_EQ(Extent(none, 48, 0xFFFF).right, -1) << "no arrow";
  Direction(0, 40);
  TRectIG const up = Extent(Pixels(drawn, 48, 48), 48, 0xFFFF);
  EXPECT_LT(up.right - up.left, up.bottom - up.top) << "upright";
  std::vector<uint16_t> const upPixels = Pixels(drawn, 48, 48);
  // The head is the wide end: the top quarter holds more of the arrow than the bottom quarter.
  int top = 0, bottom = 0;
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 48; ++x) {
      if (upPixels[y * 48 + x] != 0xFFFF) continue;
      if (y < up.top + (up.bottom - up.top) / 4) ++top;
      if (y >= up.bottom - (up.bottom - up.top) / 4) ++bottom;
    }
  }
  EXPECT_GT(top, bottom);

  // A picture, green on its upper half: 90 degrees and pi/2 turn it alike, unlike 0.
  skin_.Image("commonArrowGoto", 20, 20, {{TRectIG(0, 0, 20, 10), TColorIG(0, 255, 0)}});
  TGadgetArrowGoto pictured(&app_);
  pictured.Create(&Toolkit(), page.get(), page.get(), &node, nullptr);
  ASSERT_NE(pictured.image, nullptr);
  pictured.SetBounds(0, 0, 60, 40);
  Direction(90, 40);
  std::vector<uint16_t> const degrees = Pixels(pictured, 60, 40);
  Direction(3.14159265358979 / 2, 41);
  std::vector<uint16_t> const radians = Pixels(pictured, 60, 40);
  Direction(90, 0);
  EXPECT_EQ(Pixels(pictured, 60, 40), degrees) << "the moving object's degrees under no unit";
  Direction(0, 40);
  std::vector<uint16_t> const straight = Pixels(pictured, 60, 40);
  EXPECT_EQ(degrees, radians);
  EXPECT_NE(degrees, straight);
  // Drawn into the centred square: nothing of the picture in the side margins.
  TRectIG const green = Extent(straight, 60, 0x07E0);
  EXPECT_GE(green.left, 10);
  EXPECT_LE(green.right, 50);
  EXPECT_EQ(pictured.padding.left, 10);
}

// The program's own skin with the image plug-ins the pictures are read through. The plug-in list is
// loaded once the application double exists: ending one drops the list.
class ShippedGuidancePictures : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { quorv_test::Copia_PlugIns_Imagen(); }
  void TearDown() override { TListaMapasPlugIn::Global().Reset(); }
};

// In the day and the night theme: the arrow towards the destination is the skin's picture, pointing
// where the bearing says, and the night one is dimmer; the next manoeuvre panel's more button shows a
// mark pointing down (more lines below), the less button one pointing up.
TEST_F(ShippedGuidancePictures, PointTheirWayByDayAndAtNight) {
  long brightness[2] = {0, 0};
  for (int theme : {0, 1}) {
    SCOPED_TRACE(theme == 0 ? "day" : "night");
    HeadlessEngine engine;
    engine.skinSettings.screenWidth = 480;
    engine.skinSettings.screenHeight = 800;
    engine.skinsFolder = quorv_test::Nombre(std::string(QUORV_DATA_SOURCE_DIR) + "/symbols/skins").c_str();
    DString name = "palvetro";
    DString error;
    ASSERT_TRUE(engine.LoadSkin(name, theme, error)) << error.c_str();
    TarvikLife life;
    HeadlessApp app(life, engine);
    ASSERT_TRUE(quorv_test::Carga_Lista_Global());
    TPDAUIEngineElementPage page(&engine);
    page.Create(&engine, &page, nullptr, nullptr, nullptr);

    TGadgetArrowGoto arrow(&app);
    ASSERT_TRUE(arrow.Create(&engine, &page, &page, nullptr, nullptr));
    ASSERT_NE(arrow.image, nullptr);
    arrow.SetBounds(0, 0, 96, 96);
    for (double bearing : {0.0, 90.0, -135.0, 164.0, 30.0}) {
      SCOPED_TRACE(bearing);
      TValCampo value(bearing, "", nullptr);
      value.unidad = 40;
      app.ScriptFields({{313, value}});
      Lienzo l(96, 96);
      IDC dc;
      dc.rasterizer = &l.r;
      arrow.Draw(dc, 0, 0);
      dc.rasterizer = nullptr;
      EXPECT_TRUE(l.GuardaIntacta());
      auto const drawn = [&](int x, int y) { return l.At(x, y) != Lienzo::kFondo; };
      double at = 0;
      ASSERT_TRUE(controls_test::ArrowBearing(96, 96, drawn, at));
      EXPECT_LT(controls_test::AngleBetween(at, bearing), 8.0) << "drawn at " << at;
      if (bearing != 0) continue;
      for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
          if (!drawn(x, y)) continue;
          TColorIG c;
          c.Lee16bits_565(l.At(x, y));
          brightness[theme] += c.Red() + c.Green() + c.Blue();
        }
      }
    }

    TUserControlMapInfoNext panel(&app);
    ASSERT_TRUE(panel.Create(&engine, &page, &page, nullptr, nullptr));
    struct Button {
      char const* name;
      TPDAUIEngineElement* button;
      bool down;
    };
    for (Button const& b : {Button{"more", panel.imbMore, true}, Button{"less", panel.imbLess, false}}) {
      SCOPED_TRACE(b.name);
      ASSERT_NE(b.button, nullptr);
      TDibIG* const image = b.button->image;
      ASSERT_NE(image, nullptr);
      int const w = image->Width(), h = image->AHeight();
      uint16_t const ground = TColorIG(200, 30, 30).Col16bits_565();
      Lienzo l(w, h);
      l.Fill(ground);
      IDC dc;
      dc.rasterizer = &l.r;
      TColorIG const magenta = TColoresIG::F_Magenta();
      EXPECT_TRUE(dc.StretchDIBits_Transparent(TRectIG(0, 0, w, h), TRectIG(0, 0, w, h), *image, &magenta));
      dc.rasterizer = nullptr;
      // The first row drawn in a column: a mark pointing down starts higher at its sides than in its
      // middle, one pointing up the other way round.
      auto const top = [&](int x) {
        for (int y = 0; y < h; ++y) {
          if (l.At(x, y) != ground) return y;
        }
        return h;
      };
      int const middle = top(w / 2), side = top(w / 4);
      ASSERT_LT(side, h);
      ASSERT_LT(middle, h);
      if (b.down) {
        EXPECT_GT(middle, side);
      } else {
        EXPECT_LT(middle, side);
      }
    }
  }
  EXPECT_GT(brightness[1], 0);
  EXPECT_LT(brightness[1], brightness[0] * 3 / 4) << "the night arrow is dimmer";
}

// The manoeuvre's picture: on roads at its own size or fitted into the room keeping its aspect,
// centred; off roads a small one in the top-right third, under the arrow.
TEST_F(UserControls, NextManoeuvrePicture) {
  auto page = std::make_unique<TPDAUIEngineElementPage>(&Toolkit());
  page->Create(&Toolkit(), page.get(), nullptr, nullptr, nullptr);
  TDibIGyMask tall;
  ASSERT_TRUE(tall.Dib.Crea(60, -200, 24));
  tall.Dib.SetAllPixels(TColorIG(0, 255, 0));
  TDibIGyMask small;
  ASSERT_TRUE(small.Dib.Crea(47, -47, 24));
  small.Dib.SetAllPixels(TColorIG(0, 255, 0));
  struct Case {
    char const* name;
    int mode;
    TDibIGyMask* picture;
    int w, h;
    TRectIG drawn;
  };
  Case const cases[] = {
      {"too narrow a room: fitted", 1, &tall, 30, 130, TRectIG(0, 15, 30, 115)},
      {"room enough: own size", 1, &tall, 80, 200, TRectIG(10, 0, 70, 200)},
      {"off roads a small sign in the corner", 0, &small, 90, 90, TRectIG(60, 0, 90, 30)},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    app_.engine.config->OffRoadOnRoadMode = c.mode;
    app_.ScriptFields({{314, TValCampo(0, "", c.picture)}, {313, TValCampo(0, "", nullptr)}});
    TGadgetNextManuobre gadget(&app_, 314);
    gadget.padding = TPDAUIEnginePadding();
    gadget.Create(&Toolkit(), page.get(), page.get(), nullptr, nullptr);
    gadget.arrow.foregrounds[TPDAUIEngineElement::kNormal] = TColorIG(255, 255, 255);
    gadget.SetBounds(0, 0, c.w, c.h);
    std::vector<uint16_t> const px = Pixels(gadget, c.w, c.h);
    TRectIG const got = Extent(px, c.w, 0x07E0);
    EXPECT_EQ(got.left, c.drawn.left);
    EXPECT_EQ(got.top, c.drawn.top);
    EXPECT_EQ(got.right, c.drawn.right);
    EXPECT_EQ(got.bottom, c.drawn.bottom);
    EXPECT_EQ(Extent(px, c.w, 0xFFFF).right != -1, c.mode == 0) << "the arrow off roads only";
  }
}

}  // namespace
