#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/elements/pdaui_engine_element_auto_fit_label.h"
#include "app/elements/pdaui_engine_element_button.h"
#include "app/elements/pdaui_engine_element_canvas.h"
#include "app/elements/pdaui_engine_element_check_box.h"
#include "app/elements/pdaui_engine_element_label.h"
#include "tests/app_elements/widget_scene.h"
#include "tests/support/app/element_bytes.h"

using widget_test::WidgetScene;

namespace {

std::string Str(std::string const& s) {
  std::string b(2, '\0');
  b[0] = static_cast<char>(s.size() & 0xFF);
  b[1] = static_cast<char>(s.size() >> 8);
  return b + s + '\0';
}
using namespace quorv_test::record_bytes;
using quorv_test::BaseBytes;

// The fields of each class, as text.
std::string Describe(TPDAUIEngineElement const& e) {
  std::ostringstream o;
  o << e.tag.c_str() << " " << e.label.c_str() << " " << e.width << " " << e.pressed << " |";
  if (auto const* b = dynamic_cast<TPDAUIEngineElementButton const*>(&e)) {
    o << b->imagePressedName.c_str() << "," << b->imagePressed << "," << b->imageFocusName.c_str() << ","
      << b->imageFocus << "," << b->imageDisabledName.c_str() << "," << b->imageDisabled << ","
      << b->onMultipleCommandEnd.c_str() << "," << b->autoPress << b->raiseMultipleCommandsWhenPressed
      << b->repeatRaised << "," << b->imageScale;
  }
  if (auto const* c = dynamic_cast<TPDAUIEngineElementCheckBox const*>(&e)) {
    o << c->checked << "," << c->imageFocusName.c_str() << "," << c->imageFocus << "," << c->imageCheckName.c_str()
      << "," << c->imageCheck << "," << c->wordBreak << c->wordEllipsis << c->onlyUncheckOnImageClick << ","
      << c->boxSize << "," << c->imageScale;
  }
  if (auto const* l = dynamic_cast<TPDAUIEngineElementLabel const*>(&e)) {
    o << l->wordBreak << l->wordEllipsis << l->wordReverse << "," << l->forId.c_str() << "," << l->maxLines;
  }
  if (auto const* a = dynamic_cast<TPDAUIEngineElementAutoFitLabel const*>(&e)) {
    o << a->minimumFontSize << "," << a->maximumFontSize;
  }
  return o.str();
}

struct Widget {
  char const* name;
  std::function<TPDAUIEngineElement*()> make;
  // Sets every own field away from its default.
  std::function<void(TPDAUIEngineElement&)> set;
  // The own fields' bytes after the element base's, in record order.
  std::string tail;
};

std::vector<Widget> Widgets() {
  return {
      {"button", [] { return new TPDAUIEngineElementButton; },
       [](TPDAUIEngineElement& e) {
         auto& b = dynamic_cast<TPDAUIEngineElementButton&>(e);
         b.imagePressedName = "p.bmp", b.imageFocusName = "f", b.imageDisabledName = "d";
         b.onMultipleCommandEnd = "end", b.autoPress = true, b.raiseMultipleCommandsWhenPressed = true;
         b.imageScale = 1.5f, b.pressed = true, b.repeatRaised = true;
       },
       Str("p.bmp") + Str("f") + Str("d") + B(true) + B(true) + Str("end") + F(1.5f)},
      {"checkbox", [] { return new TPDAUIEngineElementCheckBox; },
       [](TPDAUIEngineElement& e) {
         auto& c = dynamic_cast<TPDAUIEngineElementCheckBox&>(e);
         c.imageCheckName = "chk", c.imageFocusName = "foc", c.checked = true, c.wordBreak = false;
         c.wordEllipsis = true, c.onlyUncheckOnImageClick = true, c.imageScale = 0.5f, c.pressed = true;
         c.boxSize = 17;
       },
       Str("chk") + Str("foc") + B(true) + B(false) + B(true) + B(true) + F(0.5f)},
      {"canvas", [] { return new TPDAUIEngineElementCanvas; }, [](TPDAUIEngineElement&) {}, ""},
      {"label", [] { return new TPDAUIEngineElementLabel; },
       [](TPDAUIEngineElement& e) {
         auto& l = dynamic_cast<TPDAUIEngineElementLabel&>(e);
         l.wordBreak = true, l.wordReverse = true, l.forId = "tgt", l.maxLines = 3;
       },
       B(true) + B(false) + B(true) + Str("tgt") + I(3)},
      {"autofitlabel", [] { return new TPDAUIEngineElementAutoFitLabel; },
       [](TPDAUIEngineElement& e) {
         auto& a = dynamic_cast<TPDAUIEngineElementAutoFitLabel&>(e);
         a.minimumFontSize = 14, a.maximumFontSize = 60;
       },
       I(14) + I(60)},
  };
}

}  // namespace

// Each widget written and read back writes the same bytes; its own fields follow the element base's in
// the record order; at skin scale 2 the auto-fit sizes are stored and read as they are, and the image
// scales give way to the skin scale.
TEST(WidgetStreams, WrittenReadBackAndInRecordOrder) {
  for (float scale : {1.0f, 2.0f}) {
    for (Widget const& w : Widgets()) {
      WidgetScene s(scale);
      std::unique_ptr<TPDAUIEngineElement> e(w.make());
      s.Put(*e);
      e->label = "text";
      e->width = 40;
      w.set(*e);
      std::string const bytes = widget_test::Written(*e);
      std::string const base = BaseBytes(*e);
      ASSERT_EQ(bytes.substr(0, base.size()), base) << w.name;
      EXPECT_EQ(bytes.substr(base.size()), w.tail) << w.name << " " << scale;
      std::unique_ptr<TPDAUIEngineElement> back(w.make());
      ASSERT_TRUE(widget_test::ReadBack(s, bytes, *back)) << w.name;
      // Above skin scale 1.9 the image scale read is dropped for the skin's own.
      bool const scaled = dynamic_cast<TPDAUIEngineElementButton*>(back.get()) != nullptr ||
                          dynamic_cast<TPDAUIEngineElementCheckBox*>(back.get()) != nullptr;
      std::string const want = scale > 1.9f && scaled ? bytes.substr(0, bytes.size() - 4) + F(0.0f) : bytes;
      EXPECT_EQ(widget_test::Written(*back), want) << w.name << " " << scale;
      if (auto* a = dynamic_cast<TPDAUIEngineElementAutoFitLabel*>(back.get())) {
        EXPECT_EQ(a->minimumFontSize, 14);
        EXPECT_EQ(a->maximumFontSize, 60);
      }
    }
  }
}

// A record cut short anywhere in the widget's own fields is refused, and what was not read keeps its
// default.
TEST(WidgetStreams, CutShortKeepsTheDefaults) {
  for (Widget const& w : Widgets()) {
    if (w.tail.empty()) continue;
    WidgetScene s;
    std::unique_ptr<TPDAUIEngineElement> e(w.make());
    s.Put(*e);
    w.set(*e);
    std::string const bytes = widget_test::Written(*e);
    std::unique_ptr<TPDAUIEngineElement> fresh(w.make());
    std::string const defaults = Describe(*fresh);
    for (size_t cut = 1; cut <= w.tail.size(); ++cut) {
      std::unique_ptr<TPDAUIEngineElement> back(w.make());
      EXPECT_FALSE(widget_test::ReadBack(s, bytes.substr(0, bytes.size() - cut), *back)) << w.name << " " << cut;
    }
    // Cut in the last field: the fields before it are read, the last keeps its default.
    std::unique_ptr<TPDAUIEngineElement> back(w.make());
    widget_test::ReadBack(s, bytes.substr(0, bytes.size() - 1), *back);
    std::string const d = Describe(*back);
    if (auto* b = dynamic_cast<TPDAUIEngineElementButton*>(back.get())) {
      EXPECT_EQ(b->imageScale, 0.0f);
      EXPECT_STREQ(b->onMultipleCommandEnd.c_str(), "end");
    }
    if (auto* c = dynamic_cast<TPDAUIEngineElementCheckBox*>(back.get())) {
      EXPECT_EQ(c->imageScale, 0.0f);
      EXPECT_TRUE(c->onlyUncheckOnImageClick);
    }
    if (auto* l = dynamic_cast<TPDAUIEngineElementLabel*>(back.get())) {
      EXPECT_EQ(l->maxLines, -1);
      EXPECT_STREQ(l->forId.c_str(), "tgt");
    }
    if (auto* a = dynamic_cast<TPDAUIEngineElementAutoFitLabel*>(back.get())) {
      EXPECT_EQ(a->minimumFontSize, 14);
      EXPECT_EQ(a->maximumFontSize, 999);
    }
    EXPECT_NE(d, defaults) << w.name;
  }
}

// A clone (the factory's element of the same tag, copied) carries every own field, images by pointer
// and the pressed state; the auto-fit label its two sizes.
TEST(WidgetCopies, CloneCarriesEveryField) {
  for (Widget const& w : Widgets()) {
    WidgetScene s;
    std::unique_ptr<TPDAUIEngineElement> e(w.make());
    s.Put(*e);
    e->label = "text";
    e->width = 40;
    w.set(*e);
    if (auto* b = dynamic_cast<TPDAUIEngineElementButton*>(e.get())) {
      b->imagePressed = reinterpret_cast<TDibIG*>(0x10);
      b->imageFocus = reinterpret_cast<TDibIG*>(0x20);
      b->imageDisabled = reinterpret_cast<TDibIG*>(0x30);
    }
    if (auto* c = dynamic_cast<TPDAUIEngineElementCheckBox*>(e.get())) {
      c->imageFocus = reinterpret_cast<TDibIG*>(0x10);
      c->imageCheck = reinterpret_cast<TDibIG*>(0x20);
    }
    std::unique_ptr<TPDAUIEngineElement> copy(e->Clone());
    ASSERT_NE(copy, nullptr) << w.name;
    std::string want = Describe(*e);
    // Labels and canvases keep no pressed state of their own.
    if (w.tail.empty() || dynamic_cast<TPDAUIEngineElementLabel*>(e.get()) != nullptr ||
        dynamic_cast<TPDAUIEngineElementAutoFitLabel*>(e.get()) != nullptr) {
      EXPECT_FALSE(copy->pressed);
    }
    EXPECT_EQ(Describe(*copy), want) << w.name;
    // The copy's images are the source's: no reference outlives its page here.
    if (auto* b = dynamic_cast<TPDAUIEngineElementButton*>(copy.get())) b->imagePressed = b->imageFocus = b->imageDisabled = nullptr;
    if (auto* c = dynamic_cast<TPDAUIEngineElementCheckBox*>(copy.get())) c->imageFocus = c->imageCheck = nullptr;
  }
}
