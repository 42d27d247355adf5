// The element factory: the toolkit's tags in their order, exact comparison, default ids, and the
// user controls the application makes through its hook.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "app/elements/pdaui_engine_element.h"
#include "app/elements/pdaui_engine_element_auto_hide_box.h"
#include "app/elements/pdaui_engine_element_box.h"
#include "tests/support/app/headless_engine.h"

namespace {

int kApplication;

// What the application's hook was asked, and whether it was given its user data.
std::vector<std::string>& Asked() {
  static std::vector<std::string> asked;
  return asked;
}

TPDAUIEngineElement* Compass(void* user, char const* tag) {
  Asked().push_back(std::string(user == &kApplication ? "app " : "other ") + tag);
  return std::string(tag) == "usercontrolCompass" ? new TPDAUIEngineElement : nullptr;
}

}  // namespace

TEST(ElementFactory, TheToolkitsTagsInTheirOrder) {
  std::vector<std::string> const tags = {
      "box",          "label",         "button",       "checkbox",         "radiobutton", "separator",
      "progressbar",  "trackbar",      "canvas",       "toolbar",          "menu",        "menuitem",
      "imagebox",     "imagelist",     "listbox",      "vscrollbar",       "textbox",     "combobox",
      "imageanimatedbox", "autohidebox", "keyboardbox", "sliderbox",       "sliderlabel", "autofitlabel",
      "iframe",       "tabbox",        "tabboxbuttons", "tabboxbutton",    "tabboxpages", "tabboxpage"};
  std::vector<TPDAUIEngine::TElementClass> const& table = TPDAUIEngine::ElementClasses();
  ASSERT_GE(table.size(), tags.size());
  std::vector<std::string> got;
  for (size_t i = 0; i < tags.size(); ++i) got.push_back(table[i].tag);
  EXPECT_EQ(got, tags);

  // Every row whose class is part of the program makes that class, with the default id.
  struct Landed {
    char const* tag;
    std::type_info const& type;
  };
  Landed const landed[] = {{"box", typeid(TPDAUIEngineElementBox)},
                           {"autohidebox", typeid(TPDAUIEngineElementAutoHideBox)}};
  quorv_test::HeadlessEngine engine;
  for (size_t i = 0; i < tags.size(); ++i) {
    std::unique_ptr<TPDAUIEngineElement> e(engine.CreateElement(tags[i].c_str()));
    bool known = false;
    for (Landed const& l : landed) {
      if (tags[i] != l.tag) continue;
      known = true;
      ASSERT_NE(e, nullptr) << l.tag;
      TPDAUIEngineElement const& made = *e;
      EXPECT_EQ(typeid(made), l.type) << l.tag;
      EXPECT_EQ(std::string(e->tag.c_str()), l.tag);
      EXPECT_EQ(std::string(e->id.c_str()), tags[i] + std::to_string(engine.elementCounter));
    }
    if (!known) {
      EXPECT_EQ(table[i].make == nullptr, e == nullptr) << tags[i];
    }
  }
}

// Tags are compared whole and by case; only a tag no row has that begins with "usercontrol" goes to
// the application, and what it makes gets the default id.
TEST(ElementFactory, UserControlsFromTheApplication) {
  struct Case {
    char const* tag;
    bool hook;
    bool made;
    bool asked;
  };
  Case const cases[] = {
      {"usercontrolCompass", true, true, true},   {"usercontrolCompass", false, false, false},
      {"usercontrolUnknown", true, false, true},  {"mycontrol", true, false, false},
      {"Box", true, false, false},                {"box ", true, false, false},
      {"boxes", true, false, false},              {"", true, false, false},
      {"usercontro", true, false, false},
  };
  for (Case const& c : cases) {
    quorv_test::HeadlessEngine engine;
    engine.userData = &kApplication;
    if (c.hook) engine.CreateUserControlHook = &Compass;
    engine.elementCounter = 41;
    Asked().clear();
    std::unique_ptr<TPDAUIEngineElement> e(engine.CreateElement(c.tag));
    EXPECT_EQ(e != nullptr, c.made) << c.tag;
    if (c.asked) {
      EXPECT_EQ(Asked(), (std::vector<std::string>{std::string("app ") + c.tag})) << c.tag;
    } else {
      EXPECT_TRUE(Asked().empty()) << c.tag;
    }
    if (e != nullptr) {
      EXPECT_STREQ(e->id.c_str(), "usercontrolCompass42");
      EXPECT_EQ(engine.elementCounter, 42);
    } else {
      EXPECT_EQ(engine.elementCounter, 41) << c.tag;
    }
  }
  // A tag the table has never reaches the hook.
  quorv_test::HeadlessEngine engine;
  engine.CreateUserControlHook = &Compass;
  Asked().clear();
  std::unique_ptr<TPDAUIEngineElement> box(engine.CreateElement("box"));
  ASSERT_NE(box, nullptr);
  TPDAUIEngineElement const& made = *box;
  EXPECT_EQ(typeid(made), typeid(TPDAUIEngineElementBox));
  EXPECT_TRUE(Asked().empty());
}

// The counter is shared by every tag.
TEST(ElementFactory, DefaultIdsCountAcrossTags) {
  quorv_test::HeadlessEngine engine;
  engine.CreateUserControlHook = &Compass;
  std::unique_ptr<TPDAUIEngineElement> a(engine.CreateElement("box"));
  std::unique_ptr<TPDAUIEngineElement> b(engine.CreateElement("usercontrolCompass"));
  std::unique_ptr<TPDAUIEngineElement> c(engine.CreateElement("autohidebox"));
  EXPECT_STREQ(a->id.c_str(), "box1");
  EXPECT_STREQ(b->id.c_str(), "usercontrolCompass2");
  EXPECT_STREQ(c->id.c_str(), "autohidebox3");
}
