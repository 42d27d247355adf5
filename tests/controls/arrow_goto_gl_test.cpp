// The arrow towards the destination drawn from the skin's picture, through OpenGL ES on Mesa and on
// the 16-bit canvas: at each bearing the picture's head points that way, clockwise from straight up.

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <string>

#include "app/controls/gadget_arrow_goto.h"
#include "app/elements/pdaui_engine_element_page.h"
#include "engine/graphics/idc.h"
#include "tests/controls/arrow_direction.h"
#include "tests/controls/control_golden.h"
#include "tests/gl3d/mesa_fotos.h"
#include "tests/support/app/fixture_skin.h"
#include "tests/support/app/headless_engine.h"
#include "tests/support/app/tarvik_app_double.h"
#include "tests/support/lienzo.h"

namespace {

constexpr int kSide = 64;
constexpr double kPi = 3.14159265358979323846;

class ArrowGotoGL : public gl3d_test::MesaTest {
 protected:
  ArrowGotoGL() {
    // An upright arrow in green on black: a wide head over a narrow stem.
    skin_.Image("commonArrowGoto", 32, 32,
                {{TRectIG(6, 0, 26, 12), TColorIG(0, 255, 0)}, {TRectIG(13, 12, 19, 32), TColorIG(0, 255, 0)}});
    page_.Create(&skin_.Engine(), &page_, nullptr, nullptr, nullptr);
    arrow_.Create(&skin_.Engine(), &page_, &page_, nullptr, nullptr);
    arrow_.SetBounds(0, 0, kSide, kSide);
  }
  void Direction(double value, int unit) {
    TValCampo v(value, "", nullptr);
    v.unidad = unit;
    app_.ScriptFields({{313, v}});
  }
  // The bearing of the drawn head through OpenGL; false when nothing green was drawn.
  bool OnGL(double& bearing, gl3d_test::Foto* picture = nullptr) {
    gl3d_test::Lienzo gl(kSide, kSide);
    EXPECT_TRUE(gl.ok) << gl.error.c_str();
    if (!gl.ok) return false;
    IDC dc;
    dc.driver = &gl.d;
    dc.opengl_active = true;
    arrow_.Draw(dc, 0, 0);
    dc.driver = nullptr;
    gl3d_test::Foto const f = gl.Toma();
    if (picture != nullptr) *picture = f;
    return controls_test::ArrowBearing(
        kSide, kSide, [&](int x, int y) { return f.En(x, y).g > 128 && f.En(x, y).r < 64; }, bearing);
  }
  // The same on the 16-bit canvas.
  bool OnCanvas(double& bearing) {
    Lienzo l(kSide, kSide);
    IDC dc;
    dc.rasterizer = &l.r;
    arrow_.Draw(dc, 0, 0);
    dc.rasterizer = nullptr;
    EXPECT_TRUE(l.GuardaIntacta());
    return controls_test::ArrowBearing(l, 0x07E0, bearing);
  }

  quorv_test::FixtureSkin skin_{"arrow_goto_gl_skin"};
  quorv_test::TarvikLife life_;
  quorv_test::HeadlessTarvikApp app_{life_, skin_.Engine()};
  TPDAUIEngineElementPage page_{&skin_.Engine()};
  TGadgetArrowGoto arrow_{&app_};
};

TEST_F(ArrowGotoGL, ThePicturePointsTheWayTheBearingSaysOnBothContexts) {
  ASSERT_NE(arrow_.image, nullptr);
  struct Case {
    double value;
    int unit;  // 41 radians, else degrees (40, or none as the moving object gives it)
    double bearing;
  };
  Case const cases[] = {
      {0, 40, 0}, {90, 40, 90}, {180, 40, 180}, {-90, 40, -90}, {45, 40, 45}, {-135, 40, -135}, {kPi / 2, 41, 90},
      {-kPi / 4, 41, -45}, {-90, 0, -90}, {135, 0, 135},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + (c.unit == 41 ? " radians" : " degrees"));
    Direction(c.value, c.unit);
    double gl = 0, canvas = 0;
    ASSERT_TRUE(OnGL(gl));
    ASSERT_TRUE(OnCanvas(canvas));
    EXPECT_LT(controls_test::AngleBetween(gl, c.bearing), 8.0) << "OpenGL drew " << gl;
    EXPECT_LT(controls_test::AngleBetween(canvas, c.bearing), 8.0) << "the canvas drew " << canvas;
  }
  // The frames themselves, within what another Mesa driver may round differently.
  for (auto [value, file] : {std::pair<double, char const*>{0, "arrow_goto_gl_up.png"}, {90, "arrow_goto_gl_right.png"}}) {
    SCOPED_TRACE(file);
    Direction(value, 40);
    double bearing = 0;
    gl3d_test::Foto frame;
    ASSERT_TRUE(OnGL(bearing, &frame));
    EXPECT_EQ(controls_test::OffGolden(frame.rgb, kSide, kSide, file, 24), 0);
  }
  // No destination: nothing of the picture on either.
  Direction(-361, 40);
  double none = 0;
  EXPECT_FALSE(OnGL(none));
  EXPECT_FALSE(OnCanvas(none));
}

}  // namespace
