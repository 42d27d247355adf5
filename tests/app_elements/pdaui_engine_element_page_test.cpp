#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/elements/pdaui_engine_command.h"
#include "app/elements/pdaui_engine_element_box.h"
#include "app/elements/pdaui_engine_element_button.h"
#include "app/elements/pdaui_engine_element_label.h"
#include "app/elements/pdaui_engine_element_menu.h"
#include "app/elements/pdaui_engine_element_page.h"
#include "app/elements/pdaui_engine_element_vscroll_bar.h"
#include "app/uiengine/pdaui_engine_style_sheet.h"
#include "app/uiengine/pdaui_engine_xml.h"
#include "engine/base/fichero_zkv_datos.h"
#include "tests/support/app/fixture_skin.h"
#include "tests/support/app/headless_engine.h"
#include "tests/support/nombre_fitx.h"

namespace {

// A skin page of the application: built by name, it records every command that reaches it.
class NamedPage : public TPDAUIEngineElementPage {
 public:
  explicit NamedPage(std::string skinPage) : name(std::move(skinPage)) {}

  bool Create(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* up, TPDAUIEngineXml const* node,
              TFicheroZKV* stream) override {
    if (node != nullptr || stream != nullptr) return TPDAUIEngineElementPage::Create(e, p, up, node, stream);
    ++creates;
    Load(e, this, 0, name.c_str());
    return true;
  }
  void OnCommand(TPDAUIEngineCommand* c) override {
    commands.push_back(c->command.c_str());
    senders.push_back(c->sender);
    if (onCommandDo) onCommandDo(c);
  }
  void OnFocusChanged(TPDAUIEngineElement* element) override { focusChanges.push_back(element); }

  std::string name;
  int creates = 0;
  std::vector<std::string> commands;
  std::vector<TPDAUIEngineElement*> senders;
  std::vector<TPDAUIEngineElement*> focusChanges;
  std::function<void(TPDAUIEngineCommand*)> onCommandDo;
};

// A skin of its own with a 240 x 320 screen; labels "{E1}" read "Accept".
struct PageSkin {
  explicit PageSkin(char const* folder) : skin(folder) {
    Engine().skinSettings.screenWidth = 240;
    Engine().skinSettings.screenHeight = 320;
    Engine().TranslateTextHook = [](void*, DString& t, int) {
      if (t == DString("{E1}")) t = "Accept";
    };
  }
  quorv_test::HeadlessEngine& Engine() { return static_cast<quorv_test::HeadlessEngine&>(skin.Engine()); }
  // A page built by name, owned by the test.
  std::unique_ptr<NamedPage> Build(char const* pageName) {
    auto p = std::make_unique<NamedPage>(pageName);
    p->Create(&Engine(), p.get(), nullptr, nullptr, nullptr);
    return p;
  }
  quorv_test::FixtureSkin skin;
};

std::string Saved(TPDAUIEngineElementPage& p) {
  TFicheroZKVdatos out(FZKV_WRITE | FZKV_BINARY, 100);
  p.Save(out);
  int n = 0;
  char* bytes = out.Vacia_Retornando_Ptr(n);
  return std::string(bytes, static_cast<size_t>(n));
}

// The tree as text: id, tag, minimum sizes and label, children in order.
std::string Tree(TPDAUIEngineElement const& e) {
  std::ostringstream t;
  t << e.id.c_str() << '/' << e.tag.c_str() << '/' << e.minimumWidth << 'x' << e.minimumHeight;
  if (!e.label.IsEmpty()) t << '/' << e.label.c_str();
  if (auto const* box = dynamic_cast<TPDAUIEngineElementBox const*>(&e); box != nullptr && !box->children.empty()) {
    t << '(';
    for (TPDAUIEngineElement const* c : box->children) t << Tree(*c) << ' ';
    t << ')';
  }
  return t.str();
}

TPDAUIEngineElement* MakeUserControlBox(void*, char const*) { return new TPDAUIEngineElementBox; }

char const kMainPage[] =
    "<page id=\"main\" arrowKeysChangeFocus=\"true\">"
    "<usercontrol id=\"bar\" type=\"toolBar\" minimumWidth=\"7\"/>"
    "<usercontrol id=\"absent\" type=\"noSuchControl\"/>"
    "<usercontrol id=\"blank\" type=\"emptyControl\"/>"
    "<label id=\"title\" label=\"{E1}\"/>"
    "</page>";
char const kToolBar[] = "<box minimumWidth=\"3\" minimumHeight=\"9\"><button id=\"ok\"/></box>";

void WriteMainPage(PageSkin& s) {
  s.skin.File("pageMain.xml", kMainPage);
  s.skin.File("toolBar.xml", kToolBar);
  s.skin.File("emptyControl.xml", "");
  s.Engine().CreateUserControlHook = &MakeUserControlBox;
  TPDAUIEngineStyleSheet::Parse(s.Engine().skinSettings.styleRules, "button { minimumHeight: 13 }");
}

}  // namespace

// A page's XML text: user controls merged with their files (the node's own attributes first), the
// style sheet applied, language references translated.
TEST(PageBuilding, FromTheSkinText) {
  PageSkin s("page_text");
  WriteMainPage(s);
  std::unique_ptr<NamedPage> p = s.Build("pageMain");
  EXPECT_TRUE(s.Engine().errors.empty());
  EXPECT_EQ(Tree(*p),
            "main/page/0x0(bar/box/7x9(ok/button/0x13 ) absent/box/0x0 blank/box/0x0 title/label/0x0/Accept )");
  EXPECT_TRUE(p->arrowKeysChangeFocus);
  EXPECT_EQ(p->builtLanguage, s.Engine().skinSettings.language);
}

// What Save writes reads back as the same tree, from a compiled page of the skin first; a record that
// is cut or closed wrongly shows the box and keeps what was built.
TEST(PageBuilding, FromACompiledPage) {
  PageSkin s("page_compiled");
  WriteMainPage(s);
  std::unique_ptr<NamedPage> fromText = s.Build("pageMain");
  std::string const whole = Saved(*fromText);
  ASSERT_EQ(whole.back(), '_');
  std::string const tree = Tree(*fromText);

  struct Case {
    char const* name;
    std::string bytes;
    bool errorBox;
  };
  std::string wrongEnd = whole;
  wrongEnd.back() = 'x';
  Case const cases[] = {
      {"whole", whole, false},
      {"wrong closing byte", wrongEnd, true},
      {"no closing byte", whole.substr(0, whole.size() - 1), true},
      {"no arrow-keys byte", whole.substr(0, whole.size() - 2), true},
  };
  for (Case const& c : cases) {
    s.Engine().errors.clear();
    // A stale text of the same name shows that the compiled page comes first.
    s.skin.File("pageMain.xml", "<page id=\"stale\"/>");
    s.skin.File("pageMain.qpage", c.bytes);
    std::unique_ptr<NamedPage> p = s.Build("pageMain");
    EXPECT_EQ(Tree(*p), tree) << c.name;
    ASSERT_EQ(s.Engine().errors.size(), c.errorBox ? 1u : 0u) << c.name;
    if (c.errorBox) {
      EXPECT_EQ(s.Engine().errors[0].text, "Error opening page, last byte must be '_'.") << c.name;
      EXPECT_EQ(s.Engine().errors[0].caption, "Open page") << c.name;
    }
  }
}

// A page with neither form, or with a text that does not parse, says which file and why and ends the
// program; nothing is built.
TEST(PageBuilding, MissingOrBrokenPageEndsTheProgram) {
  struct Case {
    char const* name;
    char const* text;  // none: no file
    char const* why;
  };
  Case const cases[] = {
      {"missing", nullptr, "Error loading pageX.xml: "},
      {"not XML", "this is no page", "Error loading pageX.xml: the text is not a page description"},
  };
  for (Case const& c : cases) {
    PageSkin s(c.text == nullptr ? "page_missing" : "page_broken");
    if (c.text != nullptr) s.skin.File("pageX.xml", c.text);
    std::unique_ptr<NamedPage> p = s.Build("pageX");
    ASSERT_EQ(s.Engine().errors.size(), 1u) << c.name;
    EXPECT_EQ(s.Engine().errors[0].text.rfind(c.why, 0), 0u) << c.name << ": " << s.Engine().errors[0].text;
    EXPECT_EQ(s.Engine().errors[0].caption, "Open page") << c.name;
    EXPECT_TRUE(s.Engine().quit) << c.name;
    EXPECT_TRUE(p->children.empty()) << c.name;
  }
  PageSkin s("page_missing_reason");
  s.Build("pageX");
  ASSERT_EQ(s.Engine().errors.size(), 1u);
  // The file layer's reason follows the colon.
  EXPECT_GT(s.Engine().errors[0].text.size(), std::string("Error loading pageX.xml: ").size());
}

// A page narrower or lower than the screen is centred and stops covering it; margins move and narrow it.
TEST(PageBuilding, Bounds) {
  struct Case {
    char const* attributes;
    int left, top, width, height;
    bool covers;
  };
  Case const cases[] = {
      {"", 0, 0, 240, 320, true},
      {"maximumWidth=\"200\"", 20, 0, 200, 320, false},
      {"maximumHeight=\"101\"", 0, 110, 240, 101, false},
      {"marginLeft=\"10\" marginRight=\"5\"", 10, 0, 225, 320, false},
      {"marginTop=\"8\" marginBottom=\"2\"", 0, 8, 240, 310, false},
      {"maximumWidth=\"200\" marginLeft=\"4\"", 24, 0, 196, 320, false},
  };
  for (Case const& c : cases) {
    PageSkin s("page_bounds");
    s.skin.File("pageB.xml", std::string("<page ") + c.attributes + "/>");
    std::unique_ptr<NamedPage> p = s.Build("pageB");
    EXPECT_EQ((std::vector<int>{p->left, p->top, p->width, p->height}),
              (std::vector<int>{c.left, c.top, c.width, c.height}))
        << c.attributes;
    EXPECT_EQ(p->coversScreen, c.covers) << c.attributes;
  }
}

// Only a change the page's look depends on rebuilds it; a closed page never.
TEST(PageRebuilding, NeedsReload) {
  struct Case {
    char const* name;
    std::function<void(TPDAUIEngineSkinSettings&, TPDAUIEngineElementPage&)> change;
    bool needed;
  };
  Case const cases[] = {
      {"nothing", [](TPDAUIEngineSkinSettings&, TPDAUIEngineElementPage&) {}, false},
      {"scale 1.4", [](TPDAUIEngineSkinSettings& k, TPDAUIEngineElementPage&) { k.scale = 1.4f; }, false},
      {"scale 1.6", [](TPDAUIEngineSkinSettings& k, TPDAUIEngineElementPage&) { k.scale = 1.6f; }, true},
      {"language", [](TPDAUIEngineSkinSettings& k, TPDAUIEngineElementPage&) { k.language += 1; }, true},
      {"theme", [](TPDAUIEngineSkinSettings& k, TPDAUIEngineElementPage&) { k.themeMode = 1; }, true},
      {"orientation", [](TPDAUIEngineSkinSettings& k, TPDAUIEngineElementPage&) { k.landscape = !k.landscape; },
       true},
      {"skin", [](TPDAUIEngineSkinSettings& k, TPDAUIEngineElementPage&) { k.skinName = "other"; }, true},
      {"closed, skin",
       [](TPDAUIEngineSkinSettings& k, TPDAUIEngineElementPage& p) {
         k.skinName = "other";
         p.Close(0);
       },
       false},
  };
  for (Case const& c : cases) {
    PageSkin s("page_needs_reload");
    s.skin.File("pageR.xml", "<page/>");
    std::unique_ptr<NamedPage> p = s.Build("pageR");
    c.change(s.Engine().skinSettings, *p);
    EXPECT_EQ(p->NeedsReload(), c.needed) << c.name;
  }
}

// Reload runs the page's own Create again, sends "load" once and lays the page out; a request waits
// for the next drawing.
TEST(PageRebuilding, ReloadAndItsRequest) {
  PageSkin s("page_reload");
  s.skin.File("pageR.xml", "<page><button id=\"b\" minimumHeight=\"20\"/></page>");
  auto* p = new NamedPage("pageR");
  s.Engine().ShowPage(p, nullptr);
  ASSERT_EQ(p->creates, 1);
  TPDAUIEngineElement* before = p->FindElement("b", false);
  ASSERT_NE(before, nullptr);
  p->commands.clear();
  p->senders.clear();
  s.Engine().skinSettings.language += 1;
  p->Reload();
  EXPECT_EQ(p->creates, 2);
  EXPECT_EQ(p->commands, (std::vector<std::string>{"load"}));
  EXPECT_EQ(p->senders, (std::vector<TPDAUIEngineElement*>{nullptr}));
  EXPECT_FALSE(p->NeedsReload());
  TPDAUIEngineElement* after = p->FindElement("b", false);
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->width, 240);
  EXPECT_EQ(after->height, 20);

  p->RequestReload();
  EXPECT_EQ(p->creates, 2);
  s.Engine().DrawPages();
  EXPECT_EQ(p->creates, 3);
  EXPECT_FALSE(p->reloadRequested);
  s.Engine().DrawPages();
  EXPECT_EQ(p->creates, 3);
  s.Engine().pages.clear();
  delete p;
}

// A tap on the page raises its own command without its sound; Escape is "cancel", handled unless the
// page's handler declines it.
TEST(PageInput, TapAndEscape) {
  PageSkin s("page_input");
  s.skin.File("pageI.xml", "<page onCommand=\"tapped\" onCommandSound=\"click\"/>");
  std::unique_ptr<NamedPage> p = s.Build("pageI");
  bool handled = false;
  p->OnMouseUp(5, 6, 0, handled);
  EXPECT_TRUE(handled);
  EXPECT_EQ(p->commands, (std::vector<std::string>{"tapped"}));
  EXPECT_EQ(p->senders, (std::vector<TPDAUIEngineElement*>{p.get()}));
  p->commands.clear();
  // The engine releases a drag that scrolled far off every element.
  s.Engine().moved = true;
  handled = false;
  p->OnMouseUp(5, -99999, 0, handled);
  EXPECT_TRUE(p->commands.empty()) << "a drag is no tap";
  s.Engine().moved = false;

  struct Case {
    char const* name;
    int key;
    bool declines;
    bool handled;
  };
  Case const cases[] = {
      {"Escape ignored", 27, false, true},
      {"Escape declined", 27, true, false},
      {"another key", 65, false, false},
  };
  for (Case const& c : cases) {
    p->commands.clear();
    p->onCommandDo = [&c](TPDAUIEngineCommand* command) {
      if (c.declines) command->handled = 0;
    };
    bool keyHandled = false;
    p->OnKeyUp(c.key, keyHandled, 0);
    EXPECT_EQ(keyHandled, c.handled) << c.name;
    EXPECT_EQ(p->commands, c.key == 27 ? std::vector<std::string>{"cancel"} : std::vector<std::string>{}) << c.name;
  }
}

namespace {

// A button that may hand the focus elsewhere while it loses it.
class FocusButton : public TPDAUIEngineElementButton {
 public:
  void OnLostFocus() override {
    TPDAUIEngineElementButton::OnLostFocus();
    if (handOver != nullptr) {
      TPDAUIEngineElement* to = handOver;
      handOver = nullptr;
      page->SetFocus(to);
    }
  }
  TPDAUIEngineElement* handOver = nullptr;
};

struct FocusPage {
  FocusPage() : s("page_focus") {
    s.skin.File("pageF.xml", "<page/>");
    page = s.Build("pageF");
    for (FocusButton*& b : buttons) {
      b = new FocusButton;
      b->isFocusable = true;
      page->AddChild(b, nullptr, nullptr);
    }
  }
  PageSkin s;
  std::unique_ptr<NamedPage> page;
  FocusButton* buttons[3] = {};
};

}  // namespace

// Every change of the focus reaches the page's hook; a handler that moves the focus while the old
// element loses it wins; elements outside the tree leave the page without focus.
TEST(PageFocus, ChangesAndTheirHook) {
  FocusPage f;
  NamedPage& p = *f.page;
  p.SetFocus(f.buttons[0]);
  EXPECT_EQ(p.focused, f.buttons[0]);
  f.buttons[0]->handOver = f.buttons[2];
  p.SetFocus(f.buttons[1]);
  EXPECT_EQ(p.focused, f.buttons[2]);
  EXPECT_EQ(p.focusChanges, (std::vector<TPDAUIEngineElement*>{f.buttons[0], f.buttons[2], f.buttons[2]}));

  TPDAUIEngineElementButton stranger;
  stranger.numericId = 987654;
  p.SetFocus(&stranger);
  EXPECT_EQ(p.focused, nullptr);
  p.SetFocus(f.buttons[1]);
  p.SetFocus(nullptr);
  EXPECT_EQ(p.focused, nullptr);

  // One focusable element left, and it turns disabled while focused: Tab keeps it.
  f.buttons[0]->isFocusable = f.buttons[2]->isFocusable = false;
  p.SetFocus(f.buttons[1]);
  f.buttons[1]->enabled = false;
  p.FocusNext();
  EXPECT_EQ(p.focused, f.buttons[1]);

  // A page hosted in an element works on the outer page, and a closed page on the way changes nothing.
  f.buttons[0]->enabled = true;
  NamedPage hosted("hosted");
  hosted.parent = f.buttons[0];
  hosted.SetFocus(f.buttons[0]);
  EXPECT_EQ(p.focused, f.buttons[0]);
  hosted.closed = true;
  hosted.SetFocus(f.buttons[1]);
  EXPECT_EQ(p.focused, f.buttons[0]);
  hosted.closed = false;
  p.Close(0);
  hosted.SetFocus(f.buttons[1]);
  EXPECT_EQ(p.focused, f.buttons[0]);
}

// A menu shown while a button has the focus gives it back on closing and sends its close command once;
// all popups close newest first; a detached popup leaves only itself.
TEST(PagePopups, FocusBackAndTheMenusCloseCommand) {
  FocusPage f;
  NamedPage& p = *f.page;
  p.SetFocus(f.buttons[1]);
  TPDAUIEngineElementMenu menu;
  menu.onHideCommand = "menuClosed";
  menu.page = &p;
  menu.engine = &f.s.Engine();
  auto* item = new TPDAUIEngineElementButton;
  item->isFocusable = true;
  menu.AddChild(item, nullptr, nullptr);
  p.ShowPopup(&menu);
  p.ShowPopup(nullptr);
  EXPECT_EQ(p.popups, (std::vector<TPDAUIEngineElement*>{&menu}));
  p.commands.clear();
  p.ClosePopup(&menu);
  p.ClosePopup(&menu);
  EXPECT_EQ(p.focused, f.buttons[1]);
  EXPECT_EQ(p.commands, (std::vector<std::string>{"menuClosed"}));
  EXPECT_EQ(p.senders, (std::vector<TPDAUIEngineElement*>{&menu}));

  TPDAUIEngineElementMenu first, second;
  first.onHideCommand = "first";
  second.onHideCommand = "second";
  p.ShowPopup(&first);
  p.ShowPopup(&second);
  p.commands.clear();
  p.CloseAllPopups();
  EXPECT_EQ(p.commands, (std::vector<std::string>{"second", "first"}));
  EXPECT_TRUE(p.popups.empty());

  p.ShowPopup(f.buttons[0]);
  p.ShowPopup(f.buttons[2]);
  f.buttons[0]->Detach();
  EXPECT_EQ(p.popups, (std::vector<TPDAUIEngineElement*>{f.buttons[2]}));
  menu.DeleteAllChildren();
}

// The page answers for its tree, the scroll bars included, and its resources.
TEST(PageBuilding, MemorySize) {
  PageSkin s("page_memory");
  s.skin.File("pageM.xml", "<page><box layout=\"VerticalScroll\"><label/></box></page>");
  std::unique_ptr<NamedPage> p = s.Build("pageM");
  int children = 0;
  for (TPDAUIEngineElement* c : p->children) children += c->GetMemorySize();
  EXPECT_EQ(p->GetMemorySize(), static_cast<int>(sizeof(TPDAUIEngineElementPage)) + children +
                                     p->resources.GetMemorySize());
  EXPECT_GT(children, static_cast<int>(sizeof(TPDAUIEngineElementBox) + sizeof(TPDAUIEngineElementLabel)));
}

// Every page and user control of the program's own skin builds without an error box, so that none
// reaches the fatal path on a device.
TEST(ShippedSkin, EveryPageLoads) {
  quorv_test::HeadlessEngine engine;
  engine.skinSettings.screenWidth = 480;
  engine.skinSettings.screenHeight = 800;
  std::string const skins = std::string(QUORV_DATA_SOURCE_DIR) + "/symbols/skins";
  engine.skinsFolder = quorv_test::Nombre(skins).c_str();
  DString name = "palvetro";
  DString error;
  ASSERT_TRUE(engine.LoadSkin(name, 0, error)) << error.c_str();
  EXPECT_GT(engine.skinSettings.styleRules.Count(), 0) << "styles.css gives the pages their look";
  int files = 0;
  for (auto const& entry : std::filesystem::directory_iterator(skins + "/palvetro.qskin")) {
    std::string const file = entry.path().filename().string();
    if (entry.path().extension() != ".xml" || file == "skin.xml") continue;
    ++files;
    NamedPage p(entry.path().stem().string());
    p.Create(&engine, &p, nullptr, nullptr, nullptr);
    EXPECT_TRUE(engine.errors.empty()) << file << ": " << (engine.errors.empty() ? "" : engine.errors[0].text);
    EXPECT_FALSE(engine.quit) << file;
    engine.errors.clear();
  }
  RecordProperty("files", files);
}

// A page that closes itself from its own button's handler stays until the handler has returned; its
// reply then reaches the page below with the closing page as sender and its result byte, and the
// engine deletes it. A modal page's byte is what RunModal returns, and the page stays its caller's.
TEST(PageClosing, FromItsOwnButtonAndModal) {
  PageSkin s("page_closing");
  s.skin.File("pageBelow.xml", "<page/>");
  s.skin.File("pageTop.xml", "<page><button id=\"done\" onCommand=\"done\" minimumHeight=\"40\"/></page>");
  auto* below = new NamedPage("pageBelow");
  s.Engine().ShowPage(below, nullptr);
  auto* top = new NamedPage("pageTop");
  bool onStackInHandler = false;
  top->onCommandDo = [&](TPDAUIEngineCommand* c) {
    if (c->command != DString("done")) return;
    top->reply.command = "answer";
    top->Close(7);
    s.Engine().RemoveClosedPages();
    onStackInHandler = s.Engine().pages.size() == 2;
  };
  s.Engine().ShowPage(top, nullptr);
  below->commands.clear();
  below->senders.clear();
  s.Engine().OnMouseDown(10, 10, 0, 0, 0);
  s.Engine().OnMouseUp(10, 10, 0);
  EXPECT_TRUE(onStackInHandler);
  ASSERT_EQ(s.Engine().pages.size(), 2u);
  TPDAUIEngineElement* const closing = top;
  s.Engine().RemoveClosedPages();
  ASSERT_EQ(s.Engine().pages.size(), 1u);
  EXPECT_EQ(below->commands, (std::vector<std::string>{"answer"}));
  EXPECT_EQ(below->senders, (std::vector<TPDAUIEngineElement*>{closing}));

  uint8_t replyResult = 0;
  below->onCommandDo = [&](TPDAUIEngineCommand* c) { replyResult = c->result; };
  auto modal = std::make_unique<NamedPage>("pageTop");
  modal->onCommandDo = [&](TPDAUIEngineCommand* c) {
    if (c->command == DString("load")) {
      modal->reply.command = "modal answer";
      modal->Close(9);
    }
  };
  EXPECT_EQ(s.Engine().RunModal(modal.get()), 9);
  EXPECT_EQ(replyResult, 9);
  EXPECT_EQ(s.Engine().pages.size(), 1u);
  s.Engine().pages.clear();
  delete below;
}

// Tab and Shift+Tab go round the elements that are shown and enabled, a scrolling box handing the
// focus to its bar first and then to its content; with nothing focused both ends can be reached.
TEST(PageFocus, MovesRoundTheTree) {
  PageSkin s("page_focus_walk");
  s.skin.File("pageW.xml",
              "<page>"
              "<button id=\"a\" isFocusable=\"true\"/>"
              "<box visible=\"false\"><button id=\"hidden\" isFocusable=\"true\"/></box>"
              "<box enabled=\"false\"><button id=\"disabled\" isFocusable=\"true\"/></box>"
              "<box id=\"list\" layout=\"VerticalScroll\" maximumHeight=\"40\">"
              "<button id=\"inList\" isFocusable=\"true\" minimumHeight=\"300\"/></box>"
              "<button id=\"z\" isFocusable=\"true\"/>"
              "</page>");
  s.skin.File("pageOne.xml", "<page><button id=\"only\" isFocusable=\"true\"/><label id=\"text\"/></page>");
  struct Case {
    char const* page;
    char const* from;  // empty: nothing focused
    char op;           // n, p, u, d: next, previous, up, down
    char const* to;    // "bar": the scrolling box's bar
  };
  Case const cases[] = {
      {"pageW", "", 'n', "a"},        {"pageW", "", 'p', "z"},      {"pageW", "", 'u', "z"},
      {"pageW", "a", 'n', "bar"},     {"pageW", "bar", 'n', "inList"}, {"pageW", "inList", 'n', "z"},
      {"pageW", "z", 'n', "a"},       {"pageW", "a", 'p', "z"},     {"pageW", "z", 'p', "inList"},
      {"pageW", "inList", 'd', "z"},  {"pageOne", "", 'p', "only"}, {"pageOne", "", 'd', "only"},
  };
  for (Case const& c : cases) {
    std::string const name = std::string(c.page) + " from '" + c.from + "' " + c.op;
    std::unique_ptr<NamedPage> p = s.Build(c.page);
    auto* list = dynamic_cast<TPDAUIEngineElementBox*>(p->FindElement("list", false));
    TPDAUIEngineElement* bar = list != nullptr ? list->scrollBar : nullptr;
    if (bar != nullptr) {
      ASSERT_TRUE(bar->visible) << name;
      bar->isFocusable = true;
    }
    std::string const from = c.from;
    p->SetFocus(from.empty() ? nullptr : from == "bar" ? bar : p->FindElement(c.from, false));
    switch (c.op) {
      case 'n': p->FocusNext(); break;
      case 'p': p->FocusPrevious(); break;
      case 'u': p->FocusUp(); break;
      default: p->FocusDown(); break;
    }
    std::string const got = p->focused == nullptr ? "none" : p->focused == bar ? "bar" : p->focused->id.c_str();
    EXPECT_EQ(got, c.to) << name;
  }
}

// A press outside every popup closes them all, each menu's close command reaching the page.
TEST(PagePopups, APressOutsideClosesThem) {
  PageSkin s("page_popup_press");
  s.skin.File("pageP.xml", "<page/>");
  auto* p = new NamedPage("pageP");
  s.Engine().ShowPage(p, nullptr);
  TPDAUIEngineElementMenu first, second;
  first.onHideCommand = "first closed";
  second.onHideCommand = "second closed";
  for (TPDAUIEngineElementMenu* m : {&first, &second}) {
    m->engine = &s.Engine();
    m->page = p;
    m->SetBounds(0, 0, 50, 50);
    p->ShowPopup(m);
  }
  p->commands.clear();
  s.Engine().OnMouseDown(200, 300, 0, 0, 0);
  s.Engine().OnMouseUp(200, 300, 0);
  EXPECT_TRUE(p->popups.empty());
  EXPECT_EQ(p->commands, (std::vector<std::string>{"second closed", "first closed"}));
  s.Engine().pages.clear();
  delete p;
}
