#include "engine/graphics/idc_quorv_gps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/base/temps.h"
#include "engine/base/var_config.h"
#include "engine/facade/config_rtng.h"
#include "engine/geo/proyeccion.h"
#include "engine/graphics/zoom_scrolls.h"
#include "tests/geo/entorno_geo.h"
#include "tests/graphics/terreno_prueba.h"

namespace {

constexpr int kAncho = 320;
constexpr int kAlto = 240;
const vector3D kCentro(400000.0, 4700000.0, 0.0);

uint32_t g_tick = 0;
uint32_t Tick() { return g_tick; }
double g_utc = 1709647629.0;
double Utc() { return g_utc; }

// The map view on a 320 x 240 client with the UTM zone 31 projection, on test clocks.
class VistaMapaTest : public geo_test::ConDatums {
 protected:
  void SetUp() override {
    geo_test::ConDatums::SetUp();
    Set_Reloj_Vista(&Tick);
    Set_Reloj(&Utc);
    g_tick = 1000;
    utm_.Create(0);
    utm_.Set_Zone(('T' << 8) | 31);
    vista_.SetProjection(utm_);
    vista_.view_width = kAncho;
    vista_.view_height = kAlto;
    vista_.PlacePointAt(kCentro, nullptr, 1.0f, nullptr);
  }
  void TearDown() override {
    Set_Reloj_Vista(nullptr);
    Set_Reloj(nullptr);
    Time_To_Recenter_Setting() = 10;
    Smooth_Camera_Pannings_Setting() = true;
    geo_test::ConDatums::TearDown();
  }
  TPuntoCoord Geo(vector3D const& p) {
    TPuntoCoord g;
    EXPECT_TRUE(utm_.Unproject(p, g, -1));
    return g;
  }

  TProyeccion utm_;
  IDC_QuorvGPS vista_;
};

TEST_F(VistaMapaTest, StartsAsTheViewerCreatesIt) {
  IDC_QuorvGPS v;
  EXPECT_EQ(v.zoom_scale, 1.0f);
  EXPECT_EQ(v.mode, 0);
  EXPECT_EQ(v.camera_distance, 300.0f);
  EXPECT_EQ(v.min_camera_distance, 10.0f);
  EXPECT_EQ(v.view_factor, 1.0);
  EXPECT_EQ(v.changed, 1);
  EXPECT_EQ(v.overlay_dc, &v);
  EXPECT_TRUE(v.Command101Enabled());
  EXPECT_TRUE(v.Command102Enabled());
  // The default repaint record.
  TRepaintOptions const o;
  EXPECT_EQ(o.first, 1);
  EXPECT_EQ(o.now, 0);
  EXPECT_EQ(o.skip, 0);
}

TEST_F(VistaMapaTest, MarkChangedDelaysTheRecentring) {
  vista_.MarkChanged(1);
  EXPECT_EQ(vista_.change_flags, 3);
  EXPECT_DOUBLE_EQ(vista_.recenter_time.Unix_Seconds(), g_utc + 10.0);
  vista_.MarkChanged(8);
  EXPECT_EQ(vista_.change_flags, 11);
  Time_To_Recenter_Setting() = -1;
  vista_.MarkChanged(2);
  EXPECT_DOUBLE_EQ(vista_.recenter_time.Unix_Seconds(), g_utc + 100000.0);
}

TEST_F(VistaMapaTest, ZoomStaysWithinItsLimitsAndFlagsThem) {
  // Without a view size no camera distance lowers the scale.
  IDC_QuorvGPS v;
  v.Scale_View(1000.0f, nullptr);
  EXPECT_EQ(v.zoom_scale, 50.0f);
  EXPECT_FALSE(v.Command101Enabled());
  EXPECT_TRUE(v.Command102Enabled());
  EXPECT_EQ(v.view_factor, 50.0);
  v.Scale_View(0.5f, nullptr);
  EXPECT_EQ(v.zoom_scale, 25.0f);
  EXPECT_TRUE(v.Command101Enabled());
  v.Scale_View(1e-9f, nullptr);
  EXPECT_FLOAT_EQ(v.zoom_scale, 2e-5f);
  EXPECT_FALSE(v.Command102Enabled());
  // A factor that is not positive and finite changes nothing (NaN would pass both limits).
  float const antes = v.zoom_scale;
  for (float f : {0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    v.changed = 0;
    v.Scale_View(f, nullptr);
    EXPECT_EQ(v.zoom_scale, antes) << f;
    EXPECT_EQ(v.changed, 0) << f;
  }
  // Zoom_View scales and counts as a change of kind 2.
  v.Zoom_View(2.0f, vector2D(5, 5), 0.3f);
  EXPECT_FLOAT_EQ(v.zoom_scale, 4e-5f);
  EXPECT_TRUE(v.Command102Enabled());
  EXPECT_EQ(v.change_flags & 2, 2);
  EXPECT_EQ(v.rotation, 0.0f);
}

TEST_F(VistaMapaTest, ZoomToRectFitsTheAreaIntoTheMapRectangle) {
  vista_.map_rect_set = true;
  vista_.map_rectangle = TRectIG(0, 0, 200, 100);
  // On the zone's central meridian, where a degree rectangle is a metre rectangle.
  TRectCoord area(Geo(vector3D(499000, 4700000, 0)), Geo(vector3D(501000, 4701000, 0)));
  TRectIGd r;
  ASSERT_TRUE(utm_.Project_Rect(area, r, -1));
  double const w = r.Width(), h = r.top - r.bottom;
  vista_.ZoomToRect(area, true);
  EXPECT_NEAR(vista_.zoom_scale, 0.9 * std::min(200.0 / w, 100.0 / h), 1e-6);
  EXPECT_NEAR(vista_.zoom_scale, 0.09, 1e-4);
  EXPECT_EQ(vista_.anchor, TPointIG(100, 50));
  EXPECT_EQ(vista_.map_rect, TRectIG(0, 0, 200, 100));
  // On the screen the area lies in the map rectangle and fills 90 % of its tighter side.
  ASSERT_TRUE(vista_.UpdateView());
  vector2D a, b;
  ASSERT_TRUE(vista_.cvar_3D_2D(vector3D(r.left, r.bottom, 0), a));
  ASSERT_TRUE(vista_.cvar_3D_2D(vector3D(r.right, r.top, 0), b));
  EXPECT_GE(std::min(a.x, b.x), 0.0);
  EXPECT_LE(std::max(a.x, b.x), 200.0);
  EXPECT_GE(std::min(a.y, b.y), 0.0);
  EXPECT_LE(std::max(a.y, b.y), 100.0);
  EXPECT_NEAR(std::max(std::fabs(b.x - a.x) / 200.0, std::fabs(b.y - a.y) / 100.0), 0.9, 1e-4);
  // Without a margin the tighter side is filled; an invalid area or one under a metre does nothing.
  vista_.ZoomToRect(area, false);
  EXPECT_NEAR(vista_.zoom_scale, std::min(200.0 / w, 100.0 / h), 1e-6);
  float const antes = vista_.zoom_scale;
  vista_.ZoomToRect(TRectCoord(), true);
  vista_.ZoomToRect(TRectCoord(Geo(kCentro), Geo(kCentro + vector3D(0.2, 0.2, 0))), true);
  EXPECT_EQ(vista_.zoom_scale, antes);
}

TEST_F(VistaMapaTest, PlacementPutsTheCoordinateOnThePixel) {
  TPuntoCoord const p = Geo(kCentro + vector3D(350, -120, 0));
  TPointIG const pixel(90, 200);
  vista_.PlaceCoordAtPixel(p, &pixel, 0.5f, nullptr);
  EXPECT_EQ(vista_.anchor, pixel);
  EXPECT_EQ(vista_.zoom_scale, 0.5f);
  ASSERT_TRUE(vista_.UpdateView());
  vector2D s;
  ASSERT_TRUE(vista_.CoordToScreen(p, s));
  EXPECT_NEAR(s.x, 90.0, 1e-3);
  EXPECT_NEAR(s.y, 200.0, 1e-3);
  // The unanimated form the same way.
  TPointIG const otro(250, 40);
  vista_.PlaceCoordAt(p, otro, 0.25f, 0, nullptr);
  ASSERT_TRUE(vista_.UpdateView());
  ASSERT_TRUE(vista_.CoordToScreen(p, s));
  EXPECT_NEAR(s.x, 250.0, 1e-3);
  EXPECT_NEAR(s.y, 40.0, 1e-3);
  EXPECT_EQ(vista_.zoom_scale, 0.25f);
  vista_.zoom_scale = 0.5f;
  // CenterOn: the map rectangle's centre, the scale kept with -1.
  vista_.CenterOn(p, -1.0f);
  EXPECT_EQ(vista_.anchor, TPointIG(kAncho / 2, kAlto / 2));
  EXPECT_EQ(vista_.zoom_scale, 0.5f);
  // Without a projection nothing moves.
  IDC_QuorvGPS sin;
  sin.CenterOn(p, 3.0f);
  sin.PlaceCoordAt(p, pixel, 3.0f, 3, nullptr);
  EXPECT_EQ(sin.zoom_scale, 1.0f);
  EXPECT_EQ(sin.target.x, 0.0);
  // A view factor of 0 stops right after the target.
  vista_.view_factor = 0.0;
  vista_.PlacePointAt(kCentro, &pixel, 7.0f, nullptr);
  EXPECT_EQ(vista_.target.x, kCentro.x);
  EXPECT_EQ(vista_.zoom_scale, 0.5f);
  EXPECT_EQ(vista_.anchor, TPointIG(kAncho / 2, kAlto / 2));
}

TEST_F(VistaMapaTest, APanMovesTheAnchorAtATenthOfAPixelPerMillisecond) {
  TPuntoCoord const p = Geo(kCentro);
  // Starting just before the 32-bit tick wraps: the pan still ends on time.
  for (uint32_t inicio : {1000u, 0xFFFFF000u}) {
    vista_.anchor = TPointIG(10, 120);
    vista_.pan_running = false;
    g_tick = inicio;
    TPointIG const destino(310, 120);
    vista_.PlaceCoordAt(p, destino, -1.0f, 1, nullptr);
    EXPECT_TRUE(vista_.IsAnimating());
    EXPECT_EQ(vista_.anchor, TPointIG(10, 120));
    g_tick = inicio + 1000;
    vista_.PlaceCoordAt(p, destino, -1.0f, 1, nullptr);
    // The position is truncated: a tenth is not exact in binary.
    EXPECT_NEAR(vista_.anchor.x, 110, 1);
    g_tick = inicio + 2500;
    vista_.PlaceCoordAt(p, destino, -1.0f, 1, nullptr);
    EXPECT_NEAR(vista_.anchor.x, 260, 1);
    g_tick = inicio + 3000;
    vista_.PlaceCoordAt(p, destino, -1.0f, 1, nullptr);
    EXPECT_EQ(vista_.anchor, destino);
    EXPECT_FALSE(vista_.IsAnimating());
  }
  // A late step lands on the target.
  g_tick = 5000;
  vista_.anchor = TPointIG(10, 120);
  vista_.PlaceCoordAt(p, TPointIG(40, 120), -1.0f, 1, nullptr);
  g_tick = 5000 + 4000;
  EXPECT_TRUE(vista_.AnimateStep());
  EXPECT_EQ(vista_.pan_position.x, 40.0);
  EXPECT_FALSE(vista_.pan_running);
  // Without smooth pannings the placement goes straight to the pixel.
  Smooth_Camera_Pannings_Setting() = false;
  vista_.PlaceCoordAt(p, TPointIG(200, 30), -1.0f, 1, nullptr);
  EXPECT_EQ(vista_.anchor, TPointIG(200, 30));
  EXPECT_FALSE(vista_.IsAnimating());
}

TEST_F(VistaMapaTest, AZoomStepMultipliesByOnePlusAThousandthPerMillisecond) {
  TPuntoCoord const p = Geo(kCentro);
  vista_.PlaceCoordAt(p, vista_.anchor, 2.0f, 2, nullptr);
  EXPECT_EQ(vista_.zoom_direction, 1);
  EXPECT_FLOAT_EQ(vista_.zoom_scale, 1.0f);
  g_tick += 100;
  vista_.PlaceCoordAt(p, vista_.anchor, 2.0f, 2, nullptr);
  EXPECT_FLOAT_EQ(vista_.zoom_scale, 1.1f);
  g_tick += 500;
  vista_.PlaceCoordAt(p, vista_.anchor, 2.0f, 2, nullptr);
  EXPECT_FLOAT_EQ(vista_.zoom_scale, 1.65f);
  // Passing the target ends on it.
  g_tick += 1000;
  vista_.PlaceCoordAt(p, vista_.anchor, 2.0f, 2, nullptr);
  EXPECT_EQ(vista_.zoom_scale, 2.0f);
  EXPECT_EQ(vista_.zoom_direction, 0);
  EXPECT_FALSE(vista_.AnimateStep());
  // Out: divided; a negative scale stops it.
  vista_.view_factor = 2.0;
  vista_.PlaceCoordAt(p, vista_.anchor, 1.0f, 2, nullptr);
  EXPECT_EQ(vista_.zoom_direction, -1);
  g_tick += 250;
  EXPECT_TRUE(vista_.AnimateStep());
  EXPECT_FLOAT_EQ(vista_.zoom_animated, 1.6f);
  vista_.PlaceCoordAt(p, vista_.anchor, -1.0f, 2, nullptr);
  EXPECT_EQ(vista_.zoom_direction, 0);
}

TEST_F(VistaMapaTest, TiltRollAndRotation) {
  vista_.AddTilt(2.0f);
  EXPECT_EQ(vista_.tilt, 1.39f);
  vista_.tilt = 0.5f;
  vista_.AddTilt(-1.0f);
  EXPECT_EQ(vista_.tilt, 0.0f);
  vista_.AddRoll(0.25f);
  vista_.AddRoll(0.25f);
  EXPECT_EQ(vista_.roll, 0.5f);
  vista_.SetRotation(1.0f);
  vista_.AddRotation(0.5f);
  EXPECT_EQ(vista_.rotation, 1.5f);
  EXPECT_FLOAT_EQ(vista_.heading, 1.5f);
  // A rotate drag of 30 pixels; a direct angle does nothing in the plan view.
  vista_.SetRotation(0.0f);
  vista_.Rotate_View(vector2D(30, 0), false);
  EXPECT_FLOAT_EQ(vista_.rotation, 30 * 0.0033333f);
  EXPECT_EQ(vista_.change_flags & 8, 8);
  vista_.Rotate_View(vector2D(1.0, 0.5), true);
  EXPECT_FLOAT_EQ(vista_.rotation, 30 * 0.0033333f);
  EXPECT_EQ(vista_.tilt, 0.0f);
  // In 3D the drag's y tilts, within the limits.
  vista_.mode = 1;
  vista_.Rotate_View(vector2D(0.25, 0.5), true);
  EXPECT_FLOAT_EQ(vista_.rotation, 30 * 0.0033333f + 0.25f);
  EXPECT_EQ(vista_.tilt, 0.5f);
  vista_.Rotate_View(vector2D(0, 1000), false);
  EXPECT_EQ(vista_.tilt, 1.39f);
}

TEST_F(VistaMapaTest, MovesOfSixPixelsAreTheUsersOwn) {
  vista_.zoom_scale = 0.5f;
  vista_.rotation = static_cast<float>(M_PI / 2);
  vista_.UpdateCamera3D();
  TTempsUTC const nunca(2001, 1, 1, 0, 0, 0);
  vista_.recenter_time = nunca;
  // A drag of 3 pixels so far, then a step of 5.
  vista_.drag_start = vector2D(100, 100);
  vista_.last_point = vector2D(103, 100);
  vista_.changed = 0;
  vista_.Move_View(vector3D(5, 0, 0), true, nullptr);
  EXPECT_EQ(vista_.changed, 1);
  EXPECT_EQ(vista_.change_flags, 0);
  EXPECT_DOUBLE_EQ(vista_.recenter_time.Unix_Seconds(), nunca.Unix_Seconds());
  // The map turned by 90 degrees: screen right is north, so the target went 10 m south.
  EXPECT_NEAR(vista_.target.x, kCentro.x, 1e-6);
  EXPECT_NEAR(vista_.target.y, kCentro.y - 10.0, 1e-6);
  EXPECT_TRUE(vista_.IsInteracting());
  vista_.Move_View(vector3D(0, 6, 0), false, nullptr);
  EXPECT_EQ(vista_.change_flags, 3);
  EXPECT_DOUBLE_EQ(vista_.recenter_time.Unix_Seconds(), g_utc + 10.0);
  EXPECT_FALSE(vista_.IsInteracting());
  // Or the drag so far reaches 6.
  vista_.change_flags = 0;
  vista_.last_point = vector2D(100, 106);
  vista_.Move_View(vector3D(1, 1, 0), true, nullptr);
  EXPECT_EQ(vista_.change_flags, 3);
  // Without a drag only the step counts.
  vista_.change_flags = 0;
  vista_.drag_start = vector2D(TZoomScrolls::kSinArrastre, 0);
  vista_.Move_View(vector3D(1, 1, 0), true, nullptr);
  EXPECT_EQ(vista_.change_flags, 0);
  // The controller's other gestures count as interaction too.
  vista_.End_Interaction(false);
  EXPECT_FALSE(vista_.IsInteracting());
  vista_.inertia_running = 1;
  EXPECT_TRUE(vista_.IsInteracting());
  vista_.inertia_running = 0;
  vista_.current_mode = TZoomScrolls::kModoDosDedos;
  EXPECT_TRUE(vista_.IsInteracting());
}

TEST_F(VistaMapaTest, TheControllerWorksThroughTheView) {
  ASSERT_TRUE(vista_.UpdateView());
  vista_.Update_Map_Rect();
  EXPECT_EQ(vista_.map_rect, TRectIG(0, 0, kAncho, kAlto));
  EXPECT_NEAR(vista_.world_centre.x, kCentro.x, 1e-6);
  EXPECT_NEAR(vista_.world_centre.y, kCentro.y, 1e-6);
  vector2D s;
  vista_.World_To_Screen(vector2D(kCentro.x + 10, kCentro.y), s);
  EXPECT_NEAR(s.x, kAncho / 2 + 10.0, 1e-6);
  TPointIG px;
  vista_.World_To_Pixel(vector2D(kCentro.x, kCentro.y + 10), px);
  EXPECT_EQ(px, TPointIG(kAncho / 2, kAlto / 2 - 10));
  // The data area's pixel bounding box becomes the scroll extent.
  TRectCoord const area(Geo(kCentro + vector3D(-50, -20, 0)), Geo(kCentro + vector3D(30, 40, 0)));
  vista_.Update_Scroll_Extent();
  EXPECT_EQ(vista_.scroll_extent, TRectIG(0, 0, 0, 0));
  vista_.data_area = area;
  vista_.data_area_set = true;
  vista_.Update_Scroll_Extent();
  // The corners of a degree rectangle: the grid's convergence widens it by a pixel or two.
  EXPECT_NEAR(vista_.scroll_extent.left, kAncho / 2 - 50, 3);
  EXPECT_NEAR(vista_.scroll_extent.right, kAncho / 2 + 30, 3);
  EXPECT_NEAR(vista_.scroll_extent.top, kAlto / 2 - 40, 3);
  EXPECT_NEAR(vista_.scroll_extent.bottom, kAlto / 2 + 20, 3);
}

TEST_F(VistaMapaTest, OverTerrainTheCameraPivotsOnTheGroundUnderTheAnchor) {
  // Flat ground 200 m high; the double finds it under a pixel by cutting the pixel's ray.
  TerrenoPrueba terreno;
  terreno.altura = [](double, double) { return 200.0; };
  terreno.suelo_bajo_pixel = [this](TPointIG const& px, TPuntoCoord& g) {
    double a[4], b[4];
    vista_.screen_to_world.TransformHomogeneous(px.x, px.y, 0.0, 1.0, a);
    vista_.screen_to_world.TransformHomogeneous(px.x, px.y, 1.0, 1.0, b);
    vector3D const p(a[0] / a[3], a[1] / a[3], a[2] / a[3]), q(b[0] / b[3], b[1] / b[3], b[2] / b[3]);
    double const t = (200.0 - p.z) / (q.z - p.z);
    return utm_.Unproject(p + (q - p) * t, g, -1);
  };
  vista_.terrain = &terreno;
  vista_.mode = 2;
  vista_.tilt = 0.8f;
  vista_.rotation = 0.3f;
  vista_.anchor = TPointIG(150, 140);
  vista_.UpdateCameraDistance();
  vista_.UpdateCamera3D();
  vector3D const ojo = vista_.eye;
  vista_.drag_start = vector2D(10, 10);
  vista_.last_point = vector2D(40, 12);
  vista_.End_Interaction(true);
  EXPECT_EQ(vista_.change_flags, 3);
  EXPECT_NEAR(vista_.target.z, 200.0, 1e-3);
  EXPECT_NEAR(vista_.camera_distance, vector3D::Distance(ojo, vista_.target), 1e-2);
  EXPECT_NEAR(vista_.zoom_scale, vista_.FocalScaleX(vista_.camera_distance), 1e-6);
  // The eye stays where it was: the new target lies on the old view axis.
  EXPECT_NEAR(vista_.eye.x, ojo.x, 0.05);
  EXPECT_NEAR(vista_.eye.y, ojo.y, 0.05);
  EXPECT_NEAR(vista_.eye.z, ojo.z, 0.05);
  ASSERT_TRUE(vista_.UpdateMatrices());
  vector2D s;
  ASSERT_TRUE(vista_.cvar_3D_2D(vista_.target, s));
  // The eye is placed in float steps.
  EXPECT_NEAR(s.x, 150.0, 0.05);
  EXPECT_NEAR(s.y, 140.0, 0.05);
  // Without terrain, or outside the heights mode, the target stays.
  vector3D const objetivo = vista_.target;
  terreno.con_elevacion = false;
  vista_.End_Interaction(false);
  EXPECT_EQ(vista_.target.z, objetivo.z);
}

}  // namespace
