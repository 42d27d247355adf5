/*
 * Runs a box element through its work as a container: taking children in, finding them, measuring,
 * laying out, hit testing, drawing, cloning and hiding them. Most tests build a Scene, attach a
 * box to its page, choose a layout and then add children, because the layout in place at AddChild
 * decides where a child goes in the list. SetBounds then triggers the layout pass, which writes
 * child bounds relative to the box, while hit testing and drawing work from those bounds. The
 * scene's engine and page hold the shared state: scale, text direction, clock, timers, focus and
 * recorded errors. Children are made with new and handed to the box, which deletes them.
 */
#include "app/elements/pdaui_engine_element_box.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/elements/pdaui_engine_element_auto_hide_box.h"
#include "app/uiengine/pdaui_engine_xml.h"
#include "engine/graphics/idc_dir.h"
#include "engine/graphics/images/dib_ig.h"
#include "tests/support/lienzo.h"
#include "tests/support/app/fixture_skin.h"
#include "tests/app_elements/element_scene.h"

using element_test::Recorder;
using element_test::Scene;

namespace {

// Lists the ids in the order of the children list itself, not in the order of adding, so a test
// can compare a whole order in one expectation.
std::vector<std::string> Ids(TPDAUIEngineElementBox const& box) {
  std::vector<std::string> ids;
  for (TPDAUIEngineElement const* c : box.children) ids.push_back(c->id.c_str());
  return ids;
}

// The caller gets a raw pointer and passes it to a box, which from then on deletes it through
// RemoveChild or Detach.
TPDAUIEngineElement* Named(char const* id) {
  auto* e = new TPDAUIEngineElement;
  e->id = id;
  return e;
}

}  // namespace

// For the inverted vertical and horizontal layouts AddChild puts the new child at the front: a,
// then b a, then c b a. StackInverted keeps the order of adding, since it turns the order round
// when it draws, as BoxDrawing shows.
TEST(BoxChildren, AddedInLayoutOrderAndCreatedOnTheBox) {
  struct Case {
    int layout;
    std::vector<std::string> order;
  };
  std::vector<Case> const cases = {
      {TPDAUIEngineElementBox::kVertical, {"a", "b", "c"}},
      {TPDAUIEngineElementBox::kVerticalInverted, {"c", "b", "a"}},
      {TPDAUIEngineElementBox::kHorizontalInverted, {"c", "b", "a"}},
      {TPDAUIEngineElementBox::kHorizontalInvertedSpaced, {"c", "b", "a"}},
      {TPDAUIEngineElementBox::kStackInverted, {"a", "b", "c"}},
      {TPDAUIEngineElementBox::kTable, {"a", "b", "c"}},
  };
  for (Case const& c : cases) {
    Scene s;
    TPDAUIEngineElementBox box;
    s.Attach(box);
    // The layout has to be set before the first AddChild. Children already in the list are not
    // what this case measures; the place is chosen as each one is added.
    box.layout = c.layout;
    for (char const* id : {"a", "b", "c"}) box.AddChild(Named(id), nullptr, nullptr);
    EXPECT_EQ(Ids(box), c.order) << c.layout;
    for (TPDAUIEngineElement* child : box.children) {
      EXPECT_EQ(child->parent, &box);
      EXPECT_EQ(child->page, &s.page);
      EXPECT_EQ(child->engine, &s.engine);
      // The box was attached before its children were created, so its number is the smaller one.
      EXPECT_GT(child->numericId, box.numericId);
    }
  }
  // A box that was never attached already carries its defaults. A boxScale of 0 means that no box
  // scale is set, and the tests on XML attributes rely on the same value.
  TPDAUIEngineElementBox fresh;
  EXPECT_STREQ(fresh.tag.c_str(), "box");
  EXPECT_EQ(fresh.pack, TPDAUIEngineElement::kStretch);
  EXPECT_EQ(fresh.align, TPDAUIEngineElement::kStretch);
  EXPECT_EQ(fresh.columns, 4);
  EXPECT_EQ(fresh.rows, 4);
  EXPECT_EQ(fresh.boxScale, 0.0f);
}

// The box scale stands for the screen scale while the box creates a child, not while compiling skins.
TEST(BoxChildren, BoxScaleInPlaceWhileCreating) {
  // With a screen scale of 2 and a box scale of 1.5, a width of 10 becomes 15 in a normal run and
  // 20 while skins are compiled, where the box scale is left aside.
  for (bool compiling : {false, true}) {
    Scene s(2.0f);
    s.engine.compileSkins = compiling;
    TPDAUIEngineElementBox box;
    s.Attach(box);
    box.boxScale = 1.5f;
    std::string text = "<label width=\"10\"/>";
    TPDAUIEngineXml node;
    ASSERT_TRUE(node.Parse(&text[0]));
    auto* child = new TPDAUIEngineElement;
    box.AddChild(child, &node, nullptr);
    EXPECT_EQ(child->width, compiling ? 20 : 15) << compiling;
    // The box scale replaces the engine's shared scale for the length of the call, so it must be
    // put back, or elements created later would be sized with 1.5.
    EXPECT_EQ(s.engine.skinSettings.scale, 2.0f);
    // InsertChild does not put it in place.
    auto* inserted = new TPDAUIEngineElement;
    // The same node is read a second time, now with the screen scale in both runs: 10 * 2 = 20. A
    // caller that needs the box scale has to go through AddChild.
    box.InsertChild(inserted, 0, &node, nullptr);
    EXPECT_EQ(inserted->width, 20);
    EXPECT_EQ(box.children[0], inserted);
  }
}

// The list grows as a, then b a, then b a c, then b d a c. An index past the end, such as 99,
// appends the child instead of failing.
TEST(BoxChildren, InsertRemoveAndCount) {
  Scene s;
  TPDAUIEngineElementBox box;
  s.Attach(box);
  box.AddChild(Named("a"), nullptr, nullptr);
  box.InsertChild(Named("b"), 0, nullptr, nullptr);
  box.InsertChild(Named("c"), 99, nullptr, nullptr);
  box.InsertChild(Named("d"), 1, nullptr, nullptr);
  EXPECT_EQ(Ids(box), (std::vector<std::string>{"b", "d", "a", "c"}));
  // Hiding d leaves it in the list but takes it out of the visible count. So a keeps list index 2
  // while its index among the visible is 1, and d itself has no visible index and gives -1.
  box.children[1]->visible = false;
  EXPECT_EQ(box.CountVisibleChildren(), 3);
  EXPECT_EQ(box.IndexOfChild(box.children[2]), 2);
  EXPECT_EQ(box.IndexAmongVisible(box.children[2]), 1);
  EXPECT_EQ(box.IndexAmongVisible(box.children[1]), -1);
  // The box is not one of its own children, so the search for it ends without a match.
  EXPECT_EQ(box.IndexOfChild(&box), -1);
  // Without an engine a child is only listed.
  TPDAUIEngineElementBox loose;
  auto* e = Named("x");
  loose.InsertChild(e, 0, nullptr, nullptr);
  EXPECT_EQ(e->parent, nullptr);

  // Removing a focused child with a running timer leaves the page clean; the child is deleted.
  TPDAUIEngineElement* d = box.children[1];
  // The child is given a running timer and the focus so that the page holds two references to it.
  // RemoveChild has to drop both before the child is deleted, or the page would keep pointers to
  // freed memory.
  d->timerInterval = 5;
  d->StartTimer();
  s.page.focused = d;
  // From here on d points to a deleted element, so the checks below look at the page and at the
  // remaining ids and not at d.
  box.RemoveChild(d);
  EXPECT_EQ(s.page.focused, nullptr);
  EXPECT_TRUE(s.page.timers.empty());
  EXPECT_EQ(Ids(box), (std::vector<std::string>{"b", "a", "c"}));
  // An element that is not in the list must be left alone. This one lives on the stack, so
  // deleting it would be an error, and the box still has its three children afterwards.
  TPDAUIEngineElement stranger;
  box.RemoveChild(&stranger);
  EXPECT_EQ(box.children.size(), 3u);
  // Detaching the box deletes its children and their timers.
  box.children[0]->StartTimer();
  // The first child's timer was started just before, so this also shows that deleting through
  // Detach clears the page's timer list, as RemoveChild does.
  box.Detach();
  EXPECT_TRUE(box.children.empty());
  EXPECT_TRUE(s.page.timers.empty());
}

// The tree is root with first, inner and last, and inner holds deep. Searches go through it depth
// first, a box before its children, and so the first match in that order wins.
TEST(BoxSearches, ByIdClassAndIdText) {
  Scene s;
  s.engine.skinSettings.applicationName = "Tarvik";
  TPDAUIEngineElementBox root;
  s.Attach(root);
  root.id = "root";
  auto* inner = new TPDAUIEngineElementBox;
  root.AddChild(Named("first"), nullptr, nullptr);
  root.AddChild(inner, nullptr, nullptr);
  inner->id = "inner";
  inner->AddChild(Named("deep"), nullptr, nullptr);
  root.AddChild(Named("last"), nullptr, nullptr);
  inner->children[0]->className = "k";
  root.children[2]->className = "k";
  // Being disabled does not hide an element from the searches by number, class or id; it matters
  // below, where active elements are collected.
  inner->children[0]->enabled = false;

  EXPECT_EQ(root.FindById(inner->children[0]->numericId), inner->children[0]);
  EXPECT_EQ(root.FindById(root.numericId), &root);
  EXPECT_EQ(root.FindById(-5), nullptr);
  // Both deep and last have class k. The search enters inner before it reaches last, so deep is
  // found, and once root has the class too, root itself comes first.
  EXPECT_EQ(root.FindByClass("k"), inner->children[0]);
  root.className = "k";
  EXPECT_EQ(root.FindByClass("k"), &root);
  EXPECT_EQ(root.FindElement("deep", false), inner->children[0]);
  EXPECT_EQ(root.FindElement("inner", false), inner);
  EXPECT_EQ(root.FindElement("root", false), &root);
  EXPECT_EQ(root.FindElement("none", false), nullptr);
  EXPECT_TRUE(s.engine.errors.empty());
  EXPECT_FALSE(s.engine.quit);
  // The second argument makes a missing id an error: it is reported under the application's name
  // and the engine is told to quit. With false the same search just returns null, with no error
  // recorded.
  EXPECT_EQ(root.FindElement("none", true), nullptr);
  ASSERT_EQ(s.engine.errors.size(), 1u);
  EXPECT_EQ(s.engine.errors[0].text, "Element 'none' not found in xml.");
  EXPECT_EQ(s.engine.errors[0].caption, "Tarvik");
  EXPECT_TRUE(s.engine.quit);

  // Pre-order; only active elements leave out a disabled or hidden element with its subtree.
  VectorP<TPDAUIEngineElement> all(10, 10, false);
  // The box on which the call is made is not part of the result. With false, deep is listed
  // although it is disabled.
  root.CollectElements(all, false);
  std::vector<std::string> ids;
  for (int i = 0; i < all.Count(); ++i) ids.push_back(all[i].id.c_str());
  EXPECT_EQ(ids, (std::vector<std::string>{"first", "inner", "deep", "last"}));
  inner->visible = false;
  VectorP<TPDAUIEngineElement> active(10, 10, false);
  // Hiding inner removes inner and deep together, which leaves first and last. The disabled deep
  // would have been left out in any case.
  root.CollectElements(active, true);
  EXPECT_EQ(active.Count(), 2);
}

// Key 13 is Enter and 32 is Space. A box without a command leaves Enter unhandled so that
// something else can use it, and 65 is left unhandled even with a command.
TEST(BoxKeys, EnterAndSpaceOnABoxWithACommand) {
  struct Case {
    int key;
    bool withCommand;
    bool handled;
    std::vector<std::string> commands;
  };
  std::vector<Case> const cases = {
      {13, true, true, {"go"}}, {32, true, true, {"go"}}, {65, true, false, {}}, {13, false, false, {}}};
  for (Case const& c : cases) {
    Scene s;
    Recorder parent;
    // The command goes to the parent, so a Recorder takes that place and keeps what it receives.
    s.Attach(parent);
    TPDAUIEngineElementBox box;
    s.Attach(box, &parent);
    if (c.withCommand) box.onCommand = "go";
    bool handled = false;
    box.OnKeyDown(c.key, handled);
    EXPECT_EQ(handled, c.handled) << c.key;
    EXPECT_EQ(box.pressed, c.handled);
    // The flag is passed by reference and may still be true from the key press, so it is cleared
    // to show that the release sets it by itself.
    handled = false;
    box.OnKeyUp(c.key, handled, 0);
    EXPECT_EQ(handled, c.handled);
    EXPECT_FALSE(box.pressed);
    // Press and release together give a single command, not one for each event.
    EXPECT_EQ(parent.commands, c.commands) << c.key;
  }
}

// With the inverted layout the source lists c, b, a. A clone that added these one by one in the
// usual way would put each at the front and end up with a, b, c, so the copy has to keep the list
// order as it is.
TEST(BoxCopies, ChildrenClonedInTheirOrder) {
  for (int layout : {TPDAUIEngineElementBox::kVertical, TPDAUIEngineElementBox::kVerticalInverted}) {
    Scene s;
    TPDAUIEngineElementBox from;
    s.Attach(from);
    from.layout = layout;
    from.columns = 3;
    from.boxScale = 1.25f;
    for (char const* id : {"a", "b", "c"}) {
      auto* child = new TPDAUIEngineElementBox;
      child->id = id;
      from.AddChild(child, nullptr, nullptr);
    }
    std::unique_ptr<TPDAUIEngineElement> copy(from.Clone());
    // Clone returns a base pointer, and the cast shows that the copy is a real box and not a plain
    // element with the common fields.
    auto* box = dynamic_cast<TPDAUIEngineElementBox*>(copy.get());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->layout, layout);
    EXPECT_EQ(box->columns, 3);
    EXPECT_EQ(box->boxScale, 1.25f);
    EXPECT_EQ(Ids(*box), Ids(from)) << layout;
    // The cloned children must belong to the copy. A parent still pointing to the source would
    // dangle once the source is gone.
    for (TPDAUIEngineElement* child : box->children) EXPECT_EQ(child->parent, box);
  }
}

namespace {

// Stands in for a translation: it rewrites the text in place, so an added exclamation mark proves
// that the hook was called once for that text. The other two arguments are not used.
void Mark(void*, DString& text, int) { text = (std::string(text.c_str()) + "!").c_str(); }

}  // namespace

// Font adjustment, translation and the memory count each have to cover the box and go on into its
// children.
TEST(BoxSubtree, FontsTextsAndMemory) {
  Scene s;
  s.engine.TranslateTextHook = &Mark;
  auto* font = quorv_test::RecordingFontRenderer::AddTo(s.engine, "Mono");
  TPDAUIEngineElementBox box;
  s.Attach(box);
  box.label = "box";
  box.font.name = "Mono";
  box.font.size = 10;
  auto* child = Named("a");
  box.AddChild(child, nullptr, nullptr);
  child->label = "child";
  child->font.name = "Mono";
  child->font.size = 11;
  box.AdjustFont();
  // The box has size 10 and its child 11, so the recorded order shows that the box is handled
  // before its children.
  EXPECT_EQ(font->adjusted, (std::vector<int>{10, 11}));
  box.TranslateTexts();
  EXPECT_STREQ(box.label.c_str(), "box!");
  EXPECT_STREQ(child->label.c_str(), "child!");
  // The sum takes the box at its full derived size and the child at the size of a plain element,
  // so each element reports its own class.
  EXPECT_EQ(box.GetMemorySize(), static_cast<int>(sizeof(TPDAUIEngineElementBox) + sizeof(TPDAUIEngineElement)));
}

// A page is the box of its tree: its lookups reach its children, and deleting it with timers running
// in its tree is clean.
TEST(BoxPage, APageIsTheBoxOfItsTree) {
  // The engine is declared first and so outlives the page, which is created with new and deleted
  // by hand at the end.
  quorv_test::HeadlessEngine engine;
  auto* page = new TPDAUIEngineElementPage(&engine);
  EXPECT_EQ(page->page, page);
  EXPECT_EQ(page->engine, &engine);
  EXPECT_EQ(page->resources.engine, &engine);
  EXPECT_STREQ(page->tag.c_str(), "page");
  EXPECT_EQ(page->backgrounds[TPDAUIEngineElement::kNormal].kind, TPDAUIEngineBackground::kColour);
  // The page is passed as its own page and has no parent, which makes it the root of the tree.
  page->Create(&engine, page, nullptr, nullptr, nullptr);
  engine.pages.push_back(page);
  auto* box = new TPDAUIEngineElementBox;
  page->AddChild(box, nullptr, nullptr);
  auto* leaf = new Recorder;
  box->AddChild(leaf, nullptr, nullptr);
  leaf->isFocusable = true;
  leaf->StartTimer();
  page->StartTimer();
  EXPECT_EQ(page->FindById(leaf->numericId), leaf);
  // The qualified name runs the base class handler directly, whatever Recorder does in its own
  // version. That handler gives the focus to the leaf, which was made focusable above.
  leaf->TPDAUIEngineElement::OnMouseDown(0, 0, 0, 0, 0);
  EXPECT_EQ(page->focused, leaf);
  engine.now = 10;
  engine.OnTimerTick();
  EXPECT_EQ(leaf->ticks.size(), 1u);
  // The page leaves the engine's list before it is deleted, since the list would otherwise hold a
  // dangling pointer. The timers of the page and the leaf are still running at that moment, and
  // that is what the deletion has to cope with.
  engine.pages.clear();
  delete page;
}

namespace {

// Children of fixed preferred sizes: minimum sizes with their paddings at 0.
TPDAUIEngineElement* Sized(int w, int h, int margin = 0) {
  auto* e = new TPDAUIEngineElement;
  e->minimumWidth = w;
  e->minimumHeight = h;
  e->margin.top = e->margin.bottom = e->margin.left = e->margin.right = margin;
  return e;
}

}  // namespace

TEST(BoxSizes, PreferredByFamily) {
  struct Case {
    int layout;
    int height;
    int width;
  };
  // Three children 10x4, 20x6 (margins 1) and a hidden 99x99; border Top 2, paddings 1/2/3/4, inner 5.
  // Vertical: 2 + 2 + 4 + (4+5) + (6+2+5) = 30; widest 20+2 -> 3+1+22 = 26 (no side borders).
  // Horizontal: 2 + 2 + 4 + max(4, 6+2) = 16; widths 10+5 + 22+5 -> 3+1+42 = 46.
  std::vector<Case> const cases = {
      {TPDAUIEngineElementBox::kVertical, 30, 26},     {TPDAUIEngineElementBox::kVerticalSpaced, 30, 26},
      {TPDAUIEngineElementBox::kHorizontal, 16, 46},   {TPDAUIEngineElementBox::kHorizontalSpaced, 16, 46},
      {TPDAUIEngineElementBox::kCardVertical, 12, 14}, {TPDAUIEngineElementBox::kCardHorizontal, 12, 46},
      {TPDAUIEngineElementBox::kAbsolute, 8, 4},       {TPDAUIEngineElementBox::kTable, 8, 4},
  };
  // With cardIndex 0, CardVertical measures the first child alone: 2 + 2 + 4 + 4 = 12 high and 3 +
  // 1 + 10 = 14 wide. CardHorizontal has the same height but adds the widths up as Horizontal
  // does. Absolute and Table take nothing from their children, which leaves border and paddings: 2
  // + 2 + 4 = 8 and 3 + 1 = 4.
  for (Case const& c : cases) {
    Scene s;
    TPDAUIEngineElementBox box;
    s.Attach(box);
    box.layout = c.layout;
    box.borders[TPDAUIEngineElement::kNormal].Parse("Top 2 #000000");
    box.padding.top = 2;
    box.padding.bottom = 4;
    box.padding.left = 3;
    box.padding.right = 1;
    box.padding.inner = 5;
    box.AddChild(Sized(10, 4), nullptr, nullptr);
    box.AddChild(Sized(20, 6, 1), nullptr, nullptr);
    box.AddChild(Sized(99, 99), nullptr, nullptr);
    box.children[2]->visible = false;
    EXPECT_EQ(box.GetPreferredHeight(100), c.height) << c.layout;
    EXPECT_EQ(box.GetPreferredWidth(100), c.width) << c.layout;
    // The limits apply to the finished sum. A minimum of 50 lifts even the tallest case, 30, and a
    // maximum of 20 cuts 46 and 26 but leaves 14 and 4 as they are.
    box.minimumHeight = 50;
    box.maximumWidth = 20;
    EXPECT_EQ(box.GetPreferredHeight(100), 50) << c.layout;
    EXPECT_EQ(box.GetPreferredWidth(100), std::min(20, c.width)) << c.layout;
  }
}

// Vertical, VerticalScroll and Table give the first child under the point, while Stack, Absolute
// and VerticalInverted give the last. A point on no child reaches the box itself if it scrolls or,
// for Vertical, if it has a background. Vertical and Table also find a child that sticks out of
// the box.
TEST(BoxHits, InsideAndOutsideByLayout) {
  struct Case {
    int layout;
    bool backgrounded;
    // What a point in both children, in none, and one outside the box on the sticking-out child hit.
    char const* both;
    char const* none;
    char const* outside;
  };
  std::vector<Case> const cases = {
      {TPDAUIEngineElementBox::kVertical, false, "a", "-", "c"},
      {TPDAUIEngineElementBox::kVertical, true, "a", "box", "c"},
      {TPDAUIEngineElementBox::kVerticalInverted, true, "b", "-", "-"},
      {TPDAUIEngineElementBox::kStack, true, "b", "-", "-"},
      {TPDAUIEngineElementBox::kAbsolute, false, "b", "-", "-"},
      {TPDAUIEngineElementBox::kVerticalScroll, false, "a", "box", "-"},
      {TPDAUIEngineElementBox::kTable, false, "a", "-", "c"},
  };
  for (Case const& c : cases) {
    Scene s;
    TPDAUIEngineElementBox box;
    s.Attach(box);
    box.id = "box";
    box.layout = c.layout;
    if (c.backgrounded) box.backgrounds[0].Parse("#FFFFFF", nullptr);
    box.SetBounds(100, 100, 50, 50);
    for (char const* id : {"a", "b", "c"}) box.AddChild(Named(id), nullptr, nullptr);
    // Bounds go by place in the list. For VerticalInverted the list is c, b, a, so c and b overlap
    // and a sticks out. They are set after the box's own SetBounds, because that call lays the
    // children out and would overwrite them.
    box.children[0]->SetBounds(0, 0, 20, 20);
    box.children[1]->SetBounds(10, 10, 20, 20);
    box.children[2]->SetBounds(45, 45, 20, 20);
    box.children[2]->backgrounds[0].Parse("#FF0000", nullptr);
    auto name = [](TPDAUIEngineElement* e) { return std::string(e == nullptr ? "-" : e->id.c_str()); };
    // The points are in page coordinates and the box starts at 100, 100. So 115, 115 is 15, 15 in
    // the box, inside both overlapping children; 140, 105 is 40, 5, on neither; and 160, 160 is
    // 60, 60, past the box's 50 but within the third child, which spans 45 to 65.
    EXPECT_EQ(name(box.HitTest(115, 115)), c.both) << c.layout;
    EXPECT_EQ(name(box.HitTest(140, 105)), c.none) << c.layout;
    EXPECT_EQ(name(box.HitTest(160, 160)), c.outside) << c.layout;
    // Hidden children are passed over.
    box.children[0]->visible = false;
    box.children[1]->visible = false;
    EXPECT_NE(name(box.HitTest(115, 115)), "a");
  }
}

namespace {

// Factory for the class registered in BoxXml. A plain element is enough, as the test looks only at
// whether the type was found and where its element ends up.
TPDAUIEngineElement* MakeCompass() { return new TPDAUIEngineElement; }

// A skin node read into a new box of the scene's page.
void BoxFromXml(Scene& s, TPDAUIEngineElementBox& box, std::string text) {
  TPDAUIEngineXml node;
  // A failed ASSERT returns from this helper only. The calling test goes on, so its clean-up after
  // the call still runs.
  ASSERT_TRUE(node.Parse(&text[0])) << text;
  EXPECT_TRUE(box.Create(&s.engine, &s.page, &s.page, &node, nullptr));
}

}  // namespace

TEST(BoxXml, AttributesAndChildren) {
  struct Case {
    char const* attributes;
    float scale;
    int layout;
    float boxScale;
  };
  // A layout value must match one word as a whole, so the list "Table,Flow" falls back to
  // Vertical. The box scale is taken over at screen scale 1.0, while at 1.5 the attribute is
  // ignored and the field stays 0.
  std::vector<Case> const cases = {
      {R"(layout="Table")", 1.0f, TPDAUIEngineElementBox::kTable, 0.0f},
      {R"(layout="HorizontalInvertedSpaced")", 1.0f, TPDAUIEngineElementBox::kHorizontalInvertedSpaced, 0.0f},
      {R"(layout="Table,Flow")", 1.0f, TPDAUIEngineElementBox::kVertical, 0.0f},
      {R"(layout="vertical" boxScale="1.25")", 1.0f, TPDAUIEngineElementBox::kVertical, 1.25f},
      {R"(boxScale="1.25")", 1.5f, TPDAUIEngineElementBox::kVertical, 0.0f},
  };
  for (Case const& c : cases) {
    Scene s(c.scale);
    TPDAUIEngineElementBox box;
    BoxFromXml(s, box, std::string("<box ") + c.attributes + "/>");
    EXPECT_EQ(box.layout, c.layout) << c.attributes;
    EXPECT_EQ(box.boxScale, c.boxScale) << c.attributes;
  }

  // The class list is shared by the whole process, so the entry is popped again right after the
  // XML has been read. The key is the tag, a slash and the type attribute.
  TPDAUIEngine::ElementClasses().push_back({"usercontrol/compass", &MakeCompass});
  Scene s;
  TPDAUIEngineElementBox box;
  BoxFromXml(s, box,
             R"(<box layout="Table" layoutRows="2" layoutColumns="3" layoutCardIndex="1" layoutTableSkipCells="4">)"
             R"(<box id="one"/><gadget id="skipped"/><usercontrol type="compass" id="c"/>)"
             R"(<box id="two"><box id="deep"/></box>)"
             R"(</box>)");
  TPDAUIEngine::ElementClasses().pop_back();
  EXPECT_EQ(box.rows, 2);
  EXPECT_EQ(box.columns, 3);
  EXPECT_EQ(box.cardIndex, 1);
  EXPECT_EQ(box.skipCells, 4);
  // The unknown gadget is passed over without making Create fail, unlike an unknown tag in a
  // stream, and its neighbours keep their order.
  EXPECT_EQ(Ids(box), (std::vector<std::string>{"one", "c", "two"}));
  EXPECT_NE(box.FindElement("deep", false), nullptr);
  EXPECT_EQ(box.children[2]->parent, &box);
}

// A scrolling box of a right-to-left skin exchanges its side paddings; other boxes keep them.
TEST(BoxXml, RightToLeftScrollingBox) {
  for (char const* layout : {"VerticalScroll", "Vertical"}) {
    Scene s;
    s.engine.skinSettings.rightToLeft = true;
    TPDAUIEngineElementBox box;
    BoxFromXml(s, box, std::string("<box layout=\"") + layout + "\" paddingLeft=\"3\" paddingRight=\"7\"/>");
    // Left 3 and right 7 become 7 and 3 for the scrolling layout alone.
    bool const swapped = std::string(layout) == "VerticalScroll";
    EXPECT_EQ(box.padding.left, swapped ? 7 : 3) << layout;
    EXPECT_EQ(box.padding.right, swapped ? 3 : 7) << layout;
  }
  // Compiling skins keeps the skin's own sides.
  {
    Scene s;
    s.engine.skinSettings.rightToLeft = true;
    // A compiled skin is still in its own left-to-right form, so exchanging the sides at this
    // stage would change what gets written.
    s.engine.compileSkins = true;
    TPDAUIEngineElementBox box;
    BoxFromXml(s, box, R"(<box layout="VerticalScroll" paddingLeft="3" paddingRight="7"/>)");
    EXPECT_EQ(box.padding.left, 3);
    EXPECT_EQ(box.padding.right, 7);
  }
  // Its normal background image is mirrored.
  quorv_test::FixtureSkin skin("box_rtl");
  // The image is 4 x 2 with its leftmost column red, which makes it easy to see which way round it
  // is.
  skin.Image("track", 4, 2, {{TRectIG(0, 0, 1, 2), TColorIG(255, 0, 0)}});
  Scene s;
  // The page's resources must point to the fixture's engine before the box is read, because the
  // background is looked up by name during Create. The text direction still comes from the scene's
  // engine.
  s.page.resources.engine = &skin.Engine();
  s.engine.skinSettings.rightToLeft = true;
  TPDAUIEngineElementBox box;
  BoxFromXml(s, box, "<box layout=\"VerticalScroll\" background=\"track\"/>");
  TDibIG* image = box.backgrounds[TPDAUIEngineElement::kNormal].image;
  ASSERT_NE(image, nullptr);
  // Mirroring moves column 0 to 4 - 1 - 0 = 3. Colours are compared in their 16-bit form, so that
  // rounding to 5, 6 and 5 bits affects both sides alike.
  EXPECT_EQ(image->GetPixel(3, 0).Col16bits_565(), TColorIG(255, 0, 0).Col16bits_565());
  EXPECT_EQ(image->GetPixel(0, 0).Col16bits_565(), TColorIG(0, 0, 0).Col16bits_565());
}

namespace {

// One row of the layout table: the box settings, an extra setup step and the bounds expected for
// the two visible children.
struct LayoutCase {
  char const* name;
  int layout;
  int pack;
  int align;
  bool rightToLeft;
  // Called when the children are already in the box and before its bounds are set, so it may
  // change both the box and children[0] and children[1].
  std::function<void(TPDAUIEngineElementBox&)> setup;
  // Bounds of the two children: left, top, width, height.
  std::vector<int> a;
  std::vector<int> b;
};

std::vector<int> Bounds(TPDAUIEngineElement const* e) { return {e->left, e->top, e->width, e->height}; }

}  // namespace

// Children a (10 x 4) and b (20 x 6) and a hidden one laid out in a 100 x 60 box.
TEST(BoxLayout, VerticalAndHorizontalFamilies) {
  using B = TPDAUIEngineElementBox;
  using E = TPDAUIEngineElement;
  auto none = [](B&) {};
  // Worked examples. Vertical at the end: 60 - (4 + 2 + 6) = 48, then 48 + 4 + 2 = 54. Vertical
  // flex: 50 are free, 50 / 4 = 12 per share, giving 4 + 12 = 16 and 6 + 36 = 42, with 2 unused.
  // Horizontal flex: 70 free, 35 each. Skipped cell: columns are (100 - 2) / 2 = 49 wide; rows
  // share 60 - 4 = 56, so 18 each, and the first takes the remaining 2. The first child starts in
  // the second cell, at 49 + 2 = 51.
  std::vector<LayoutCase> const cases = {
      {"vertical stretch", B::kVertical, E::kStretch, E::kStretch, false, none, {0, 0, 100, 4}, {0, 4, 100, 6}},
      {"vertical end, start, inner", B::kVertical, E::kEnd, E::kStart, false, [](B& x) { x.padding.inner = 2; },
       {0, 48, 10, 4}, {0, 54, 20, 6}},
      {"vertical centred both ways", B::kVertical, E::kCenter, E::kCenter, false, [](B& x) { x.padding.left = 4; },
       {47, 25, 10, 4}, {42, 29, 20, 6}},
      {"vertical end with a margin", B::kVertical, E::kStretch, E::kEnd, false,
       [](B& x) { x.children[1]->margin = TPDAUIEngineMargin{1, 1, 1, 1}; }, {90, 0, 10, 4}, {81, 5, 20, 6}},
      {"vertical auto right to left", B::kVertical, E::kStretch, E::kAuto, true, none, {90, 0, 10, 4}, {80, 4, 20, 6}},
      {"vertical flex, remainder dropped", B::kVertical, E::kStretch, E::kStretch, false,
       [](B& x) { x.children[0]->flex = 1, x.children[1]->flex = 3; }, {0, 0, 100, 16}, {0, 16, 100, 42}},
      {"vertical spaced", B::kVerticalSpaced, E::kStart, E::kStart, false, none, {0, 0, 10, 4}, {0, 54, 20, 6}},
      {"horizontal stretch", B::kHorizontal, E::kStretch, E::kStretch, false, none, {0, 0, 10, 60}, {10, 0, 20, 60}},
      {"horizontal end, centred, inner", B::kHorizontal, E::kEnd, E::kCenter, false,
       [](B& x) { x.padding.inner = 2; }, {68, 28, 10, 4}, {80, 27, 20, 6}},
      {"horizontal centred, end", B::kHorizontal, E::kCenter, E::kEnd, false, none, {35, 56, 10, 4}, {45, 54, 20, 6}},
      {"horizontal flex", B::kHorizontal, E::kStart, E::kStart, false,
       [](B& x) { x.children[0]->flex = 1, x.children[1]->flex = 1; }, {0, 0, 45, 4}, {45, 0, 55, 6}},
      {"horizontal mirrored right to left", B::kHorizontalAutoLeftToRight, E::kStretch, E::kStart, true, none,
       {90, 0, 10, 4}, {70, 0, 20, 6}},
      {"horizontal spaced", B::kHorizontalSpaced, E::kStart, E::kStart, false, none, {0, 0, 10, 4}, {80, 0, 20, 6}},
      {"horizontal spaced centred undoes the shift", B::kHorizontalSpaced, E::kCenter, E::kStart, false, none,
       {0, 0, 10, 4}, {80, 0, 20, 6}},
      {"flow in one row", B::kFlow, E::kStretch, E::kStretch, false, none, {0, 0, 10, 4}, {10, 0, 20, 6}},
      {"flow wraps", B::kFlow, E::kStart, E::kStretch, false,
       [](B& x) { x.children[0]->minimumWidth = 60, x.children[1]->minimumWidth = 50; }, {0, 0, 60, 4}, {0, 4, 50, 6}},
      {"flow rows moved to the end, the box's left counted", B::kFlow, E::kEnd, E::kStretch, false,
       [](B& x) { x.children[0]->minimumWidth = 60, x.children[1]->minimumWidth = 50; }, {45, 0, 60, 4},
       {55, 4, 50, 6}},
      {"absolute keeps the bounds", B::kAbsolute, E::kStretch, E::kStretch, false,
       [](B& x) {
         // These bounds are written before the box's SetBounds runs its layout pass, which for the
         // absolute layout has to leave them untouched.
         x.children[0]->SetBounds(1, 2, 3, 4);
         x.children[1]->SetBounds(5, 6, 7, 8);
       },
       {1, 2, 3, 4}, {5, 6, 7, 8}},
      {"stack", B::kStack, E::kStretch, E::kStretch, false, none, {0, 0, 100, 60}, {0, 0, 100, 60}},
      {"table", B::kTable, E::kStretch, E::kStretch, false, [](B& x) { x.columns = 2, x.rows = 2; }, {0, 0, 50, 30},
       {50, 0, 50, 30}},
      {"table with a skipped cell, the first row takes the remainder", B::kTable, E::kStretch, E::kStretch, false,
       [](B& x) { x.columns = 2, x.rows = 3, x.skipCells = 1, x.padding.inner = 2; }, {51, 0, 49, 20},
       {0, 22, 49, 18}},
      {"cards vertical", B::kCardVertical, E::kStart, E::kStretch, false, none, {0, 0, 10, 60}, {0, 0, 20, 60}},
      {"cards vertical at the end", B::kCardVertical, E::kEnd, E::kStretch, false, none, {90, 0, 10, 60},
       {80, 0, 20, 60}},
      {"card horizontal stretched", B::kCardHorizontal, E::kStretch, E::kStretch, false,
       [](B& x) { x.cardIndex = 1; }, {0, 0, 0, 0}, {0, 0, 100, 60}},
      {"card horizontal at the end", B::kCardHorizontal, E::kStretch, E::kEnd, false, [](B& x) { x.cardIndex = 1; },
       {0, 0, 0, 0}, {0, 54, 100, 6}},
      {"auto grid of three", B::kAutoGrid, E::kStretch, E::kStretch, false, none, {0, 0, 50, 30}, {50, 0, 50, 30}},
  };
  for (LayoutCase const& c : cases) {
    SCOPED_TRACE(c.name);
    Scene s;
    s.engine.skinSettings.rightToLeft = c.rightToLeft;
    TPDAUIEngineElementBox box;
    s.Attach(box);
    box.layout = c.layout;
    box.pack = c.pack;
    box.align = c.align;
    box.AddChild(Sized(10, 4), nullptr, nullptr);
    box.AddChild(Sized(20, 6), nullptr, nullptr);
    box.AddChild(Sized(30, 30), nullptr, nullptr);
    // The hidden 30 x 30 child takes no room; if it counted, the end, centred and flex cases would
    // all shift.
    box.children[2]->visible = false;
    c.setup(box);
    // This call runs the layout. The box sits at 5, 5 while most expected positions start at 0,
    // which shows that child bounds are relative to the box.
    box.SetBounds(5, 5, 100, 60);
    EXPECT_EQ(Bounds(box.children[0]), c.a);
    EXPECT_EQ(Bounds(box.children[1]), c.b);
    // The automatic grid works out its own size and stores it in the box, replacing the default of
    // 4 columns and 4 rows.
    if (c.layout == B::kAutoGrid) {
      EXPECT_EQ(box.columns, 2);
      EXPECT_EQ(box.rows, 2);
    }
  }
}

// Children with solid backgrounds drawn by the box at its offset; StackInverted draws the first last.
TEST(BoxDrawing, ChildrenInOrderAtTheOffset) {
  for (int layout : {TPDAUIEngineElementBox::kStack, TPDAUIEngineElementBox::kStackInverted}) {
    Scene s;
    TPDAUIEngineElementBox box;
    s.Attach(box);
    box.layout = layout;
    box.backgrounds[TPDAUIEngineElement::kNormal].Parse("#0000FF", nullptr);
    // A padding of 1 on the four sides leaves a blue rim, so the rows below show both the box and
    // the child on top.
    box.padding = TPDAUIEnginePadding{1, 1, 1, 1, 0};
    for (char const* colour : {"#FF0000", "#00FF00"}) {
      auto* child = new TPDAUIEngineElementBox;
      child->backgrounds[TPDAUIEngineElement::kNormal].Parse(colour, nullptr);
      box.AddChild(child, nullptr, nullptr);
    }
    // With the offset 1, 0 the box covers columns 2 to 5 and rows 1 to 3 of the surface. The
    // children fill what the padding leaves: columns 3 and 4 of row 2.
    box.SetBounds(1, 1, 4, 3);
    Lienzo l(7, 5);
    IDCdir dc;
    // The drawing context borrows the rasterizer of the local surface; the pointer is reset after
    // drawing so that the context does not keep it.
    dc.rasterizer = &l.r;
    box.Draw(dc, 1, 0);
    dc.rasterizer = nullptr;
    uint16_t const blue = TColorIG(0, 0, 255).Col16bits_565();
    // Both children cover the same area, so the colour that remains is the one drawn last: green,
    // the second, for Stack and red, the first, for StackInverted.
    uint16_t const top = layout == TPDAUIEngineElementBox::kStack ? TColorIG(0, 255, 0).Col16bits_565()
                                                                    : TColorIG(255, 0, 0).Col16bits_565();
    std::vector<uint16_t> const row1 = {l.At(1, 1), l.At(2, 1), l.At(3, 1), l.At(4, 1), l.At(5, 1), l.At(6, 1)};
    EXPECT_EQ(row1, (std::vector<uint16_t>{0, blue, blue, blue, blue, 0})) << layout;
    std::vector<uint16_t> const row2 = {l.At(1, 2), l.At(2, 2), l.At(3, 2), l.At(4, 2), l.At(5, 2), l.At(6, 2)};
    EXPECT_EQ(row2, (std::vector<uint16_t>{0, blue, top, top, blue, 0})) << layout;
    EXPECT_TRUE(l.GuardaIntacta());
  }
}

// Shown with its timer started, the auto-hide box hides itself at the first tick after its interval.
TEST(AutoHideBox, HidesItselfAtTheFirstTick) {
  Scene s;
  // Created by tag through the engine's factory, which also shows that the tag is registered. The
  // box starts hidden, so whoever uses it has to show it and start its timer.
  std::unique_ptr<TPDAUIEngineElement> made(s.engine.CreateElement("autohidebox"));
  auto* box = dynamic_cast<TPDAUIEngineElementAutoHideBox*>(made.get());
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(box->visible);
  EXPECT_EQ(box->timerInterval, 1000u);
  TPDAUIEngineElementBox holder;
  s.Attach(holder);
  holder.SetBounds(0, 0, 50, 50);
  holder.layout = TPDAUIEngineElementBox::kStack;
  // Releasing the smart pointer hands the element to the holder; keeping it in both would delete
  // it twice. The plain pointer box stays valid as long as the holder keeps the child.
  holder.AddChild(made.release(), nullptr, nullptr);
  holder.SetBounds(0, 0, 50, 50);
  box->backgrounds[0].Parse("#FF0000", nullptr);
  s.page.tree.push_back(box);
  EXPECT_EQ(holder.HitTest(10, 10), nullptr);
  box->visible = true;
  // The earlier layout passes ran while the box was hidden, so it needs a new one after being
  // shown to have bounds that a hit can find.
  holder.Relayout();
  s.engine.now = 100;
  box->StartTimer();
  EXPECT_EQ(holder.HitTest(10, 10), box);
  // The timer started at 100 with an interval of 1000. At 1100 exactly 1000 have passed and the
  // box stays; it takes more than the interval, reached at 1101, to hide it.
  s.engine.now = 1100;
  s.engine.OnTimerTick();
  EXPECT_TRUE(box->visible);
  s.engine.now = 1101;
  // Emptied so that the list compared below holds just the redraw request made by hiding.
  s.engine.invalidatedElements.clear();
  s.engine.OnTimerTick();
  EXPECT_FALSE(box->visible);
  EXPECT_FALSE(box->timerRunning);
  EXPECT_TRUE(s.page.timers.empty());
  EXPECT_EQ(s.engine.invalidatedElements, std::vector<TPDAUIEngineElement*>{box});
  // The holder is destroyed before the scene, so the page's tree must not go on pointing to its
  // child.
  s.page.tree.clear();
}

// Shown in the tree: hidden anywhere up the parents hides; a card box shows only its card, whatever holds it.
TEST(BoxCards, IsShownByTheCardIndex) {
  Scene s;
  TPDAUIEngineElementBox outer;
  s.Attach(outer);
  auto* cards = new TPDAUIEngineElementBox;
  outer.AddChild(cards, nullptr, nullptr);
  cards->layout = TPDAUIEngineElementBox::kCardVertical;
  cards->cardIndex = 1;
  for (char const* id : {"a", "b"}) cards->AddChild(Named(id), nullptr, nullptr);
  auto* leaf = Named("leaf");
  outer.AddChild(leaf, nullptr, nullptr);
  // With cardIndex 1 the first card does not count as shown although its own visible flag is still
  // true.
  EXPECT_FALSE(cards->children[0]->IsShown());
  EXPECT_TRUE(cards->children[1]->IsShown());
  cards->layout = TPDAUIEngineElementBox::kCardHorizontal;
  cards->cardIndex = 0;
  EXPECT_TRUE(cards->children[0]->IsShown());
  EXPECT_FALSE(cards->children[1]->IsShown());
  // The walk stops at the card box: a hidden holder does not hide the card.
  outer.visible = false;
  EXPECT_TRUE(cards->children[0]->IsShown());
  EXPECT_FALSE(leaf->IsShown());
  outer.visible = true;
  EXPECT_TRUE(leaf->IsShown());
  // Being the chosen card is not enough: the card's own visible flag still counts.
  cards->children[0]->visible = false;
  EXPECT_FALSE(cards->children[0]->IsShown());
  // Outside the card layouts cardIndex has no say, so the second child is shown while the index is
  // still 0.
  cards->layout = TPDAUIEngineElementBox::kVertical;
  EXPECT_TRUE(cards->children[1]->IsShown());
}

// Skin numbers as large as an int holds lay out, measure and draw without overflowing in any layout.
TEST(BoxLayout, NumbersAtTheEndsOfTheIntRange) {
  // Runs through the layouts by number, so a layout added below kNumLayouts is covered without a
  // change here.
  for (int layout = 0; layout < TPDAUIEngineElementBox::kNumLayouts; ++layout) {
    Scene s;
    TPDAUIEngineElementBox box;
    s.Attach(box);
    box.layout = layout;
    box.padding = TPDAUIEnginePadding{INT_MAX, INT_MIN, INT_MAX, INT_MAX, INT_MAX};
    box.columns = INT_MAX;
    box.skipCells = INT_MAX;
    for (int i = 0; i < 3; ++i) {
      auto* c = Sized(INT_MAX, INT_MAX, INT_MIN);
      box.AddChild(c, nullptr, nullptr);
      // Three flex values of INT_MAX add up to more than an int holds, as do the sizes, so sums
      // and products have to be limited or made in a wider type.
      c->flex = INT_MAX;
      c->colspan = INT_MAX;
    }
    box.SetBounds(INT_MAX, INT_MIN, INT_MAX, INT_MAX);
    // The results are not compared, since the point is that these calls finish with extreme
    // arguments. Signed overflow is undefined behaviour in C++, so a wrong sum might not show up
    // as a wrong number.
    box.GetPreferredHeight(INT_MAX);
    box.GetPreferredWidth(INT_MIN);
    box.HitTest(INT_MAX, INT_MIN);
    Lienzo l(4, 4);
    IDCdir dc;
    dc.rasterizer = &l.r;
    box.Draw(dc, INT_MAX, INT_MIN);
    dc.rasterizer = nullptr;
    EXPECT_TRUE(l.GuardaIntacta()) << layout;
  }
}

// A flow box's preferred height: the last row's top plus the tallest row so far.
TEST(BoxSizes, FlowRows) {
  struct Case {
    int aWidth, bWidth;
    int height;
  };
  // At left 5 and width 100, 60 + 50 wraps; 10 + 20 does not.
  // A row ending exactly at left + width wraps.
  Case const cases[] = {{60, 50, 4 + 6}, {10, 20, 6}, {55, 50, 4 + 6}, {54, 50, 6}};
  for (Case const& c : cases) {
    Scene s;
    TPDAUIEngineElementBox box;
    s.Attach(box);
    box.layout = TPDAUIEngineElementBox::kFlow;
    box.AddChild(Sized(c.aWidth, 4), nullptr, nullptr);
    box.AddChild(Sized(c.bWidth, 6), nullptr, nullptr);
    // The bounds have to be set before measuring, because the box's left of 5 enters into where a
    // row ends.
    box.SetBounds(5, 0, 100, 60);
    EXPECT_EQ(box.GetPreferredHeight(100), c.height) << c.aWidth << " " << c.bWidth;
    // A flow box asks for no width of its own, as its rows adapt to the width they are given.
    EXPECT_EQ(box.GetPreferredWidth(100), 0);
  }
}
