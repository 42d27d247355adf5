#include "app/elements/pdaui_engine_element_separator.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/idc_dir.h"
#include "tests/app_elements/widget_scene.h"
#include "tests/support/lienzo.h"

using widget_test::WidgetScene;

// The two rules at the padded rows and columns, in the light grey.
TEST(Separator, DoubleRule) {
  WidgetScene s;
  TPDAUIEngineElementSeparator sep;
  s.Put(sep);
  EXPECT_EQ(sep.minimumHeight, 5);
  EXPECT_EQ(sep.align, TPDAUIEngineElement::kStart);
  sep.padding.left = 2;
  sep.padding.right = 3;
  sep.padding.top = 1;
  sep.padding.bottom = 2;
  sep.SetBounds(1, 1, 12, 8);
  Lienzo l(14, 10);
  widget_test::DrawOn(l, sep);
  // Rows 1 + 1 + (8 - 2) / 2 = 5 and 6, columns 1 + 2 = 3 up to 1 + 12 - 3 = 10,
  // the end point left out as lines draw it.
  std::vector<std::string> const expected = {
      "..............", "..............", "..............", "..............", "..............",
      "...#######....", "...#######....", "..............", "..............", "..............",
  };
  uint16_t const grey = TColorIG(0xC1, 0xC1, 0xC1).Col16bits_565();
  EXPECT_EQ(l.Dibujo(grey), expected);
  EXPECT_TRUE(l.GuardaIntacta());
  WidgetScene big(2.0f);
  TPDAUIEngineElementSeparator scaled;
  big.Put(scaled);
  EXPECT_EQ(scaled.minimumHeight, 10);
  std::unique_ptr<TPDAUIEngineElement> made(big.engine.CreateElement("separator"));
  EXPECT_NE(dynamic_cast<TPDAUIEngineElementSeparator*>(made.get()), nullptr);
}
