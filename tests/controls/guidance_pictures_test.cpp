// The arrow towards the destination and the next manoeuvre's picture as golden images on the 16-bit
// canvas: what each draws, where and which way up.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/controls/gadget_arrow_goto.h"
#include "app/controls/gadget_next_manuobre.h"
#include "app/elements/pdaui_engine_element_page.h"
#include "app/uiengine/pdaui_engine_xml.h"
#include "engine/facade/config.h"
#include "engine/graphics/idc.h"
#include "engine/graphics/images/dib_ig_y_mask.h"
#include "tests/controls/control_golden.h"
#include "tests/support/app/fixture_skin.h"
#include "tests/support/app/golden.h"
#include "tests/support/app/headless_engine.h"
#include "tests/support/app/tarvik_app_double.h"
#include "tests/support/lienzo.h"

namespace {

// Rounding on another machine may move a channel by a step of the 16-bit canvas, never more.
constexpr int kTolerance = 8;

class GuidancePictures : public ::testing::Test {
 protected:
  explicit GuidancePictures(char const* folder = "guidance_pictures_skin") : skin_(folder) {
    page_.Create(&skin_.Engine(), &page_, nullptr, nullptr, nullptr);
    TConfig& c = *app_.engine.config;
    savedMode_ = c.OffRoadOnRoadMode;
  }
  ~GuidancePictures() override { app_.engine.config->OffRoadOnRoadMode = savedMode_; }
  void Direction(double value, int unit, TDibIGyMask* picture = nullptr) {
    TValCampo v(value, "", nullptr);
    v.unidad = unit;
    app_.ScriptFields({{313, v}, {314, TValCampo(0, "", picture)}});
  }
  // The element drawn alone on a canvas of its size, as RGB rows.
  static std::vector<uint8_t> Drawn(TPDAUIEngineElement& e, int w, int h) {
    Lienzo l(w, h);
    IDC dc;
    dc.rasterizer = &l.r;
    e.Draw(dc, 0, 0);
    dc.rasterizer = nullptr;
    EXPECT_TRUE(l.GuardaIntacta());
    return quorv_test::Pixels(l);
  }
  void Create(TPDAUIEngineElement& e, char const* nodeText) {
    std::string text = nodeText;
    TPDAUIEngineXml node;
    ASSERT_TRUE(node.Parse(&text[0]));
    e.Create(&skin_.Engine(), &page_, &page_, &node, nullptr);
  }

  quorv_test::FixtureSkin skin_;
  quorv_test::TarvikLife life_;
  quorv_test::HeadlessTarvikApp app_{life_, skin_.Engine()};
  TPDAUIEngineElementPage page_{&skin_.Engine()};
  int savedMode_ = 0;
};

// Without a destination the background alone; the drawn arrow upright at 0 degrees; the skin's picture
// turned a quarter to the right alike for 90 degrees and a quarter turn in radians.
TEST_F(GuidancePictures, ArrowTowardsTheDestination) {
  TGadgetArrowGoto drawn(&app_);
  Create(drawn, "<gadget background=\"#802020\" foreground=\"#FFFFFF\"/>");
  ASSERT_EQ(drawn.image, nullptr);
  drawn.SetBounds(0, 0, 48, 48);
  Direction(-361, 40);
  EXPECT_EQ(controls_test::OffGolden(Drawn(drawn, 48, 48), 48, 48, "arrow_goto_none.png", kTolerance), 0);
  Direction(0, 40);
  EXPECT_EQ(controls_test::OffGolden(Drawn(drawn, 48, 48), 48, 48, "arrow_goto_drawn_up.png", kTolerance), 0);
  Direction(-45, 40);
  EXPECT_EQ(controls_test::OffGolden(Drawn(drawn, 48, 48), 48, 48, "arrow_goto_drawn_left45.png", kTolerance), 0);

  // A green arrow on black: a wide head over a narrow stem, in a gadget wider than high.
  skin_.Image("commonArrowGoto", 32, 32,
              {{TRectIG(6, 0, 26, 12), TColorIG(0, 255, 0)}, {TRectIG(13, 12, 19, 32), TColorIG(0, 255, 0)}});
  TGadgetArrowGoto pictured(&app_);
  Create(pictured, "<gadget background=\"#802020\"/>");
  ASSERT_NE(pictured.image, nullptr);
  pictured.SetBounds(0, 0, 64, 40);
  Direction(90, 40);
  std::vector<uint8_t> const degrees = Drawn(pictured, 64, 40);
  EXPECT_EQ(controls_test::OffGolden(degrees, 64, 40, "arrow_goto_picture_right.png", kTolerance), 0);
  Direction(3.14159265358979 / 2, 41);
  EXPECT_EQ(Drawn(pictured, 64, 40), degrees);
  // The moving object's own form: degrees under no unit.
  Direction(90, 0);
  EXPECT_EQ(Drawn(pictured, 64, 40), degrees);
  Direction(0, 40);
  EXPECT_EQ(controls_test::OffGolden(Drawn(pictured, 64, 40), 64, 40, "arrow_goto_picture_up.png", kTolerance), 0);
}

// A manoeuvre picture, green over blue so that its way up shows.
void TwoColours(TDibIGyMask& p, int w, int h) {
  ASSERT_TRUE(p.Dib.Crea(w, -h, 24));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) p.Dib.SetPixel(x, y, y < h / 2 ? TColorIG(0, 255, 0) : TColorIG(0, 0, 255), -1);
  }
}

// On roads the picture at its own size or fitted keeping its aspect, centred; off roads a small one in
// the top-right third under the arrow.
TEST_F(GuidancePictures, NextManoeuvrePicture) {
  TDibIGyMask tall;
  TwoColours(tall, 60, 200);
  TDibIGyMask small;
  TwoColours(small, 47, 47);
  struct Case {
    char const* file;
    int mode;
    TDibIGyMask* picture;
    int w, h;
  };
  Case const cases[] = {
      {"next_manoeuvre_fitted.png", 1, &tall, 30, 130},
      {"next_manoeuvre_own_size.png", 1, &tall, 80, 200},
      {"next_manoeuvre_off_road.png", 0, &small, 90, 90},
      {"next_manoeuvre_off_road_none.png", 0, nullptr, 90, 90},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.file);
    app_.engine.config->OffRoadOnRoadMode = c.mode;
    Direction(30, 40, c.picture);
    TGadgetNextManuobre gadget(&app_, 314);
    gadget.padding = TPDAUIEnginePadding();
    gadget.Create(&skin_.Engine(), &page_, &page_, nullptr, nullptr);
    gadget.arrow.foregrounds[TPDAUIEngineElement::kNormal] = TColorIG(255, 255, 255);
    gadget.SetBounds(0, 0, c.w, c.h);
    EXPECT_EQ(controls_test::OffGolden(Drawn(gadget, c.w, c.h), c.w, c.h, c.file, kTolerance), 0);
  }
}

}  // namespace
