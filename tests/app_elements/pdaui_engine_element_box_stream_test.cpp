#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/elements/pdaui_engine_element_box.h"
#include "app/elements/pdaui_engine_element_vscroll_bar.h"
#include "app/uiengine/pdaui_engine_xml.h"
#include "engine/base/fichero_zkv_datos.h"
#include "tests/app_elements/element_scene.h"
#include "tests/support/app/element_bytes.h"

using element_test::Scene;

namespace {

using quorv_test::Written;

// Reads what a page loader reads: the marker and the tag, then the box.
bool ReadBack(Scene& s, std::string const& bytes, TPDAUIEngineElementBox& box) {
  TFicheroZKVdatos in(FZKV_READ | FZKV_BINARY, bytes.data(), static_cast<int>(bytes.size()));
  char marker = 0;
  DString tag;
  in >> marker >> tag;
  EXPECT_EQ(marker, '*');
  return box.Create(&s.engine, &s.page, &s.page, nullptr, &in);
}

// The tree as text: a box's settings and scroll bar, then its children, in order.
std::string Describe(TPDAUIEngineElement const& e) {
  std::ostringstream o;
  o << e.id.c_str() << ":" << e.minimumHeight << ":" << e.width;
  auto const* box = dynamic_cast<TPDAUIEngineElementBox const*>(&e);
  if (box == nullptr) return o.str();
  o << "(" << box->layout << " " << box->columns << " " << box->rows << " " << box->cardIndex << " "
    << box->skipCells << " " << box->floatingScrollBar << " " << box->boxScale;
  if (box->scrollBar != nullptr) {
    TPDAUIEngineElementVScrollBar const& b = *box->scrollBar;
    o << " bar " << b.scrollTrackVisible << b.timerInterval << b.autoScroll << b.smothScroll << b.scrollMode;
  }
  for (TPDAUIEngineElement const* c : box->children) o << " " << Describe(*c);
  o << ")";
  return o.str();
}

void FromXml(Scene& s, TPDAUIEngineElementBox& box, std::string text) {
  TPDAUIEngineXml node;
  ASSERT_TRUE(node.Parse(&text[0])) << text;
  EXPECT_TRUE(box.Create(&s.engine, &s.page, &s.page, &node, nullptr));
}

std::string Int32(int v) {
  std::string b(4, '\0');
  for (int i = 0; i < 4; ++i) b[static_cast<size_t>(i)] = static_cast<char>((static_cast<unsigned>(v) >> (8 * i)) & 0xFF);
  return b;
}

}  // namespace

// Every layout written and read back equals the original; the layouts that add at the front come back
// as their plain forms with the children in the order they had.
TEST(BoxStreams, EveryLayoutReadsBackAsWritten) {
  std::string xml = R"(<box id="root" layout="Vertical" minimumHeight="7">)";
  for (int layout = 0; layout < TPDAUIEngineElementBox::kNumLayouts; ++layout) {
    xml += std::string("<box id=\"l") + std::to_string(layout) + "\" layout=\"" +
           TPDAUIEngineElementBox::kLayoutWords[layout] +
           R"(" layoutColumns="3" layoutRows="2" layoutCardIndex="1" layoutTableSkipCells="2" boxScale="2")" +
           R"( showVerticalScrollBarFloating="true" scrollTimeout="70" smothScroll="false" scrollmode="images">)" +
           R"(<box id="a" minimumHeight="5"/><box id="b"/></box>)";
  }
  xml += "</box>";
  for (float scale : {1.0f, 2.0f}) {
    Scene s(scale);
    TPDAUIEngineElementBox tree;
    FromXml(s, tree, xml);
    tree.SetBounds(0, 0, 300, 400);
    std::string const bytes = Written(tree);
    TPDAUIEngineElementBox back;
    ASSERT_TRUE(ReadBack(s, bytes, back)) << scale;
    std::string expected = Describe(tree);
    // Read back, 1, 3 and 16 are 0, 2 and 14, and the children keep their order (b before a).
    auto* inverted = dynamic_cast<TPDAUIEngineElementBox*>(tree.children[1]);
    EXPECT_EQ(inverted->children[0]->id, DString("b"));
    for (int i : {1, 3, 16}) {
      dynamic_cast<TPDAUIEngineElementBox*>(tree.children[static_cast<size_t>(i)])->layout =
          i == 1 ? 0 : (i == 3 ? 2 : 14);
    }
    EXPECT_EQ(Describe(back), Describe(tree)) << scale;
    EXPECT_NE(Describe(back), expected);
    EXPECT_TRUE(Written(back) == Written(tree)) << scale;
  }
}

// The box part follows the element's record: the settings, the count, the scroll bar's part for the
// scrolling layout, then the children.
TEST(BoxStreams, TheBytesOfASmallBox) {
  Scene s;
  TPDAUIEngineElement plain;
  s.Attach(plain);
  plain.tag = "box";
  plain.pack = plain.align = TPDAUIEngineElement::kStretch;
  std::string const element = Written(plain);
  std::string const empty = std::string("\x2a\x03\x00", 3) + "box" + std::string(1, '\0');

  TPDAUIEngineElementBox table;
  s.Attach(table);
  table.layout = TPDAUIEngineElementBox::kTable;
  table.columns = 3;
  table.rows = 2;
  table.skipCells = 1;
  table.boxScale = 1.25f;
  std::string const tableBytes = Written(table);
  EXPECT_EQ(tableBytes, element + Int32(10) + Int32(3) + Int32(2) + Int32(0) + Int32(1) + std::string(1, '\0') +
                            std::string("\x00\x00\xa0\x3f", 4) + Int32(0));

  TPDAUIEngineElementBox scrolling;
  FromXml(s, scrolling, R"(<box layout="VerticalScroll" scrollTimeout="300" scrollmode="iscroll"/>)");
  scrolling.AddChild(new TPDAUIEngineElementBox, nullptr, nullptr);
  std::string const child = Written(*scrolling.children[0]);
  EXPECT_EQ(child.substr(0, 6), empty.substr(0, 6));
  std::string const bar = std::string("\x01", 1) + Int32(300) + std::string("\x01\x01", 2) + Int32(4);
  EXPECT_EQ(Written(scrolling), element + Int32(9) + Int32(4) + Int32(4) + Int32(0) + Int32(0) +
                                    std::string(1, '\0') + Int32(0) + Int32(1) + bar + child);
}

// A count the bytes cannot hold, a tag the factory does not know, a record cut short and a tree
// deeper than the XML reader allows are refused; what was read before stays.
TEST(BoxStreams, BadRecordsAreRefused) {
  Scene s;
  TPDAUIEngineElementBox box;
  s.Attach(box);
  for (char const* id : {"a", "b"}) {
    auto* c = new TPDAUIEngineElementBox;
    c->id = id;
    box.AddChild(c, nullptr, nullptr);
  }
  std::string const good = Written(box);
  // The count is the last field before the two children's records.
  size_t const countAt = good.size() - 2 * Written(*box.children[0]).size() - 4;
  ASSERT_EQ(good.substr(countAt, 4), Int32(2));
  struct Case {
    char const* name;
    std::string bytes;
    size_t kept;
  };
  std::string unknown = good;
  unknown.replace(unknown.rfind("box"), 3, "bax");
  std::vector<Case> const cases = {
      {"negative count", good.substr(0, countAt) + Int32(-1) + good.substr(countAt + 4), 0},
      {"count beyond the bytes", good.substr(0, countAt) + Int32(1000) + good.substr(countAt + 4), 0},
      {"unknown tag", unknown, 1},
      // The child cut short stays, as read so far.
      {"cut short", good.substr(0, good.size() - 3), 2},
      {"no box part", good.substr(0, countAt - 10), 0},
  };
  for (Case const& c : cases) {
    TPDAUIEngineElementBox back;
    EXPECT_FALSE(ReadBack(s, c.bytes, back)) << c.name;
    EXPECT_EQ(back.children.size(), c.kept) << c.name;
  }
  TPDAUIEngineElementBox back;
  EXPECT_TRUE(ReadBack(s, good, back));
  EXPECT_EQ(back.children.size(), 2u);

  // A chain of boxes deeper than 256 levels.
  TPDAUIEngineElementBox root;
  s.Attach(root);
  TPDAUIEngineElementBox* last = &root;
  for (int i = 0; i < 300; ++i) {
    auto* next = new TPDAUIEngineElementBox;
    last->AddChild(next, nullptr, nullptr);
    last = next;
  }
  TPDAUIEngineElementBox deep;
  EXPECT_FALSE(ReadBack(s, Written(root), deep));
}
