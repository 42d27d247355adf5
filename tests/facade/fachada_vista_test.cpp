// The map view, moving map and navigation operations of the facade: what the viewer, the document and
// the fleet control receive (the arguments the application does not pass included) and the answer
// shaped back.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/elements/baliza.h"
#include "engine/facade/config.h"
#include "engine/graphics/images/dib_ig_y_mask.h"
#include "engine/graphics/zoom_scrolls.h"
#include "engine/maps/catalogue/indice_mapas.h"
#include "engine/maps/mapa.h"
#include "engine/navigation/sign_post_paint.h"
#include "tests/facade/fachada_dobles.h"
#include "tests/support/mapa_ficheros.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"

namespace {

using quorv_test::FachadaConDobles;
using quorv_test::Movil_En;
using Lineas = std::vector<std::string>;

class VistaFachada : public FachadaConDobles {};

TPuntoCoord En_Grados(double lon, double lat) {
  TPuntoCoord p;
  p.Set_Grados(TPuntoGrados(lon, lat, 0.0f));
  return p;
}

// One row per operation: what the owners were called with, and the answer the application gets.
TEST_F(VistaFachada, OperationsReachTheirOwnersWithTheFixedArguments) {
  struct Caso {
    char const* nombre;
    std::function<std::string(TQuorvGPSEngineInterface&, quorv_test::VisorGrabador&, quorv_test::DatosGrabador&)>
        llamada;
    Lineas esperadas;
    std::string respuesta;
  };
  using M = TQuorvGPSEngineInterface&;
  using V = quorv_test::VisorGrabador&;
  using D = quorv_test::DatosGrabador&;
  Caso const casos[] = {
      {"3D mode through its command, the mode in decimal",
       [](M m, V, D) {
         m.Set3DMode(1);
         return std::string();
       },
       {"Execute_Command 269 null \"1\" -1"}, ""},
      {"3D mode with terrain",
       [](M m, V, D) {
         m.Set3DMode(2);
         return std::string();
       },
       {"Execute_Command 269 null \"2\" -1"}, ""},
      {"routing map of a kind, quietly and without a monitor",
       [](M m, V, D) { return std::to_string(m.Carga_Mapa_Vectorial_Routing(1, "Andorra.vmap")); },
       {"Carga_Mapa_Vectorial_Routing 0 1 null \"Andorra.vmap\""}, "1"},
      {"routing map refused",
       [](M m, V v, D) {
         v.respuesta_routing = false;
         return std::to_string(m.Carga_Mapa_Vectorial_Routing(0, nullptr));
       },
       {"Carga_Mapa_Vectorial_Routing 0 0 null null"}, "0"},
      {"metres per pixel from the document",
       [](M m, V, D d) {
         d.respuesta_escala = 12.5;
         return std::to_string(m.GetEscalaMPix());
       },
       {"GetEscalaMPix"}, std::to_string(12.5)},
      {"the last stylus-down point on the ground",
       [](M m, V v, D) {
         v.punto_abajo = TPointIG(30, 40);
         v.respuesta_suelo = En_Grados(1.5, 42.5);
         TPuntoCoord p;
         bool const bien = m.GetLastCoordClick(p);
         TPuntoCoord const q = En_Grados(1.5, 42.5);
         return std::to_string(bien) + (p.lon == q.lon && p.lat == q.lat ? " same" : " other");
       },
       {"Screen_To_Ground 30 40"}, "1 same"},
      {"the last stylus-down point off the ground",
       [](M m, V v, D) {
         v.punto_abajo = TPointIG(7, 9);
         v.respuesta_suelo = TPuntoCoord();
         TPuntoCoord p;
         return std::to_string(m.GetLastCoordClick(p));
       },
       {"Screen_To_Ground 7 9"}, "0"},
      {"no source to reconnect: the link is left alone",
       [](M m, V, D) { return std::to_string(m.ReconnectGPS()); }, {}, "0"},
      {"a live mobile: the live link goes down and the moving map starts it again",
       [](M m, V, D d) {
         Movil_En(d.flota, En_Grados(1.5, 42.5))->activo = true;
         return std::to_string(m.ReconnectGPS());
       },
       {"Set_MovingMap -1"}, "1"},
      {"static navigation is not set from here",
       [](M m, V, D) {
         int32_t const antes = TConfig::Global().UseStaticNavigation_p;
         bool const r = m.SetStaticNavigation(antes == 0);
         return std::to_string(r) + (static_cast<int32_t>(TConfig::Global().UseStaticNavigation_p) == antes ? " kept" : " changed");
       },
       {}, "0 kept"},
      {"OpenGL when the view paints through its driver",
       [](M m, V v, D) {
         int const antes = v.idc.paint_kind;
         v.idc.paint_kind = 2;
         bool const gl = m.RequieresOpenGL();
         v.idc.paint_kind = antes;
         return std::to_string(gl) + std::to_string(m.RequieresOpenGL());
       },
       {}, "10"},
      {"repaint at once without a live source", [](M m, V, D) { return std::to_string(m.IsOkToRepaint()); }, {},
       "1"},
      {"the display kept alive",
       [](M m, V v, D) {
         v.actu_pantalla_hecho = false;
         m.Actu_Pantalla();
         return std::to_string(v.actu_pantalla_hecho);
       },
       {}, "1"},
      {"centring paused and resumed",
       [](M m, V v, D) {
         m.PauseMovingMapCentering(true);
         bool const pausado = v.centrado_pausado;
         m.PauseMovingMapCentering(false);
         return std::to_string(pausado) + std::to_string(v.centrado_pausado);
       },
       {}, "10"},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.nombre);
    datos_->flota.Close(false);
    grabacion_.Toma();
    std::string const respuesta = c.llamada(*motor_, *visor_, *datos_);
    EXPECT_EQ(grabacion_.Toma(), c.esperadas);
    EXPECT_EQ(respuesta, c.respuesta);
  }
}

// The wheel zooms about the point it was turned at: the viewer is handed the point, and the factor
// the application does not pass is the viewer's own step.
TEST_F(VistaFachada, WheelZoomsAboutItsPoint) {
  visor_->dc->mode = 1;
  TPointIG punto(100, 80);
  motor_->ZoomWheel(2, punto);
  EXPECT_EQ(grabacion_.Toma(), Lineas{"Screen_To_Ground 100 80"});
}

// A click at the cursor is a stylus down and up at its pixel, only while the cursor is shown.
TEST_F(VistaFachada, CursorClickTapsAtTheCursorOnlyWhileItIsShown) {
  visor_->punto_abajo = TPointIG(1, 2);
  visor_->cursor_mapa->pixel_x = 50;
  visor_->cursor_mapa->pixel_y = 60;
  visor_->cursor_mapa->activo = false;
  motor_->CursorFlechas_Click();
  EXPECT_EQ(visor_->punto_abajo, TPointIG(1, 2));
  visor_->cursor_mapa->activo = true;
  motor_->CursorFlechas_Click();
  EXPECT_EQ(visor_->punto_abajo, TPointIG(50, 60));
  EXPECT_FALSE(visor_->lapiz_abajo) << "the stylus went up again";
}

// The fleet control's current mobile in the application's shapes.
TEST_F(VistaFachada, CurrentMobileInTheApplicationsShapes) {
  float lon = -1.0f;
  float lat = -1.0f;
  EXPECT_FALSE(motor_->Navegacion_Activada()) << "no mobile";
  EXPECT_FALSE(motor_->ControlFlota_EsActivo());
  EXPECT_FALSE(motor_->GetStaticNavigation());

  TPuntoCoord palabras;
  palabras.Set_Raw(1 << 29, 1 << 28);
  TDatosMovilMovingMap* movil = Movil_En(datos_->flota, palabras);
  motor_->GetCoords(lon, lat);
  EXPECT_FLOAT_EQ(lon, 90.0f);
  EXPECT_FLOAT_EQ(lat, 45.0f);
  palabras.Set_Raw(-(1 << 28), -(1 << 27));
  movil->historia->puntos[movil->historia->puntos.Count() - 1].posicion = palabras;
  motor_->GetCoords(lon, lat);
  EXPECT_FLOAT_EQ(lon, -45.0f);
  EXPECT_FLOAT_EQ(lat, -22.5f);

  DString sistema, e1, e2, v1, v2;
  motor_->GetStringCoords(sistema, e1, e2, v1, v2);
  DString s2, f1, f2, w1, w2;
  datos_->flota.GetStringCoords(s2, f1, f2, w1, w2);
  EXPECT_STREQ(v1.c_str(), w1.c_str());
  EXPECT_STREQ(e1.c_str(), f1.c_str());

  movil->activo = false;
  EXPECT_FALSE(motor_->ControlFlota_EsActivo());
  movil->activo = true;
  EXPECT_TRUE(motor_->ControlFlota_EsActivo());

  TConfig& c = TConfig::Global();
  int32_t const antes = c.UseStaticNavigation_p;
  for (int32_t valor : {0, 1, -1}) {
    c.UseStaticNavigation_p = valor;
    EXPECT_EQ(motor_->GetStaticNavigation(), valor != 0) << valor;
  }
  c.UseStaticNavigation_p = antes;
}

// Going to a waypoint off road heads the current mobile for it: navigation is then active.
TEST_F(VistaFachada, GoingToAWaypointStartsNavigation) {
  TConfig& c = TConfig::Global();
  int32_t const modo = c.OffRoadOnRoadMode;
  c.OffRoadOnRoadMode = 0;
  TDatosMovilMovingMap* movil = Movil_En(datos_->flota, En_Grados(1.50, 42.50));
  movil->activo = true;
  EXPECT_FALSE(motor_->Navegacion_Activada());
  TBaliza baliza;
  baliza.posicion = En_Grados(1.52, 42.52);
  baliza.nom = "Meta";
  motor_->Moving_Map_Goto_Waypoint(baliza);
  EXPECT_TRUE(motor_->Navegacion_Activada());
  c.OffRoadOnRoadMode = modo;
}

TEST_F(VistaFachada, OnRoadRoutableMapsAreTheCataloguesTypeOneMaps) {
  ASSERT_NE(datos_->indice, nullptr);
  for (uint8_t hay : {0, 1}) {
    datos_->indice->Has_Type1_Maps_Flag.store(hay);
    EXPECT_EQ(motor_->HayMapasRutablesOnRoad(), hay != 0);
  }
}

// The lane glyph is the bitmap of the sign-post painter's picture, none for a character without one.
TEST_F(VistaFachada, LaneGlyphIsThePaintersBitmap) {
  for (char c : {'A', 'a', '.', ' '}) {
    TDibIGyMask* glifo = TSignPostPaint::GetDibLaneInfoChar(c);
    EXPECT_EQ(motor_->GetDibLaneInfoChar(c), glifo != nullptr ? &glifo->Dib : nullptr) << c;
  }
  EXPECT_EQ(motor_->GetDibLaneInfoChar('.'), nullptr);
}

// A handler that lets an exception pass stops at the operation, which logs it and answers the refusal.
TEST_F(VistaFachada, ExceptionOfAnOwnerStopsAtTheOperation) {
  visor_->lanza_comando = true;
  EXPECT_NO_THROW(motor_->Set3DMode(1));
  EXPECT_NE(quorv_test::Engine_Log_Text().find("UEx: Set3DMode: command failed"), std::string::npos);
}

}  // namespace

namespace {

// Going to a place, simulating between two places and where the mobile is drawn.
TEST_F(VistaFachada, PlacesToGoToSimulateAndTheMobilesPixel) {
  TConfig& c = TConfig::Global();
  int32_t const modo = c.OffRoadOnRoadMode;
  c.OffRoadOnRoadMode = 0;
  Movil_En(datos_->flota, En_Grados(1.50, 42.50))->activo = true;
  TGeoCode destino;
  destino.nombre = "Meta";
  destino.posicion = En_Grados(1.52, 42.52);
  motor_->Moving_Map_Goto_Geocode(destino);
  EXPECT_TRUE(motor_->Navegacion_Activada());

  // No road network under the places: no route, false, and the failure is shown.
  grabacion_.Toma();
  TGeoCode inicio;
  inicio.posicion = En_Grados(1.50, 42.50);
  EXPECT_FALSE(motor_->Simulate(inicio, destino));
  Lineas const lineas = grabacion_.Toma();
  ASSERT_FALSE(lineas.empty());
  EXPECT_EQ(lineas.back().rfind("MessageBox ", 0), 0u) << lineas.back();
  c.OffRoadOnRoadMode = modo;

  TPointIG pixel(120, 200);
  TPointIG coche(120, 260);
  motor_->SetPixelPosMobile(pixel, coche);
  EXPECT_EQ(visor_->movil_pixel_x, 120);
  EXPECT_EQ(visor_->movil_pixel_y, 200);
  EXPECT_EQ(visor_->movil_pixel_y2, 260);
  EXPECT_EQ(motor_->Get3DMode(), visor_->Get3DMode());
}

}  // namespace

namespace {

// A view over a grey map of 200 x 200 pixels, 10 m a pixel: the wheel and the cursor keys act on it.
class VistaConMapa : public FachadaConDobles {
 protected:
  void SetUp() override {
    FachadaConDobles::SetUp();
    if (HasFatalFailure()) return;
    std::string const dir = quorv_test::NewTempSubdir("fachada_vista");
    ASSERT_TRUE(quorv_test::WriteFileBytes(dir + "/gris.bmp", mapa_test::Bmp(200, 200, [](int, int) { return 0x808080u; })));
    std::string const m = dir + "/gris.map";
    ASSERT_TRUE(quorv_test::WriteFileBytes(m, mapa_test::Ozi_Utm((dir + "/gris.bmp").c_str(), 200, 200, 400000.0,
                                                                 4700000.0, 10.0)));
    auto* mapa = new TMapa(&datos_->maps);
    DString error;
    ASSERT_TRUE(mapa->TMapa::LeeEx(quorv_test::Nombre(m), error, nullptr, false, nullptr)) << error.c_str();
    mapa->flags |= TElementoGPS::kFlagVisible;
    ASSERT_TRUE(datos_->maps.Add_Map(mapa, 1, error, nullptr, nullptr, nullptr)) << error.c_str();
    IDC_DiroduRUD& idc = visor_->idc;
    idc.SetProjection(mapa->Projection);
    idc.map_rect_set = true;
    idc.map_rectangle = TRectIG{0, 0, 200, 200};
    idc.view_width = 200;
    idc.view_height = 200;
    idc.default_mode = TZoomScrolls::kModoArrastre;
    idc.UpdateMatrices();
    TPuntoCoord centro;
    ASSERT_TRUE(idc.PixelToCoord(TPointIG{100, 100}, centro));
    idc.CenterOn(centro, 0.0f);
    idc.UpdateMatrices();
    grabacion_.Toma();
  }
};

// The wheel's factor the application does not pass is the viewer's own step of 0.8.
TEST_F(VistaConMapa, WheelStepsAreTheViewersOwn) {
  struct Caso {
    int32_t pasos;
    double razon;
  };
  for (Caso c : {Caso{-1, 0.8}, Caso{1, 1.0 / 0.8}, Caso{2, 1.0 / 0.64}}) {
    float const antes = visor_->idc.zoom_scale;
    TPointIG punto(100, 100);
    motor_->ZoomWheel(c.pasos, punto);
    visor_->idc.UpdateMatrices();
    // About a point the zoom box is whole pixels: within 1 %.
    EXPECT_NEAR(visor_->idc.zoom_scale / antes, c.razon, 0.01 * c.razon) << c.pasos;
  }
}

// A key let go moves the shown cursor a pixel its way; with the cursor hidden nothing moves.
TEST_F(VistaConMapa, CursorKeysMoveTheShownCursor) {
  TMapCursor& cursor = *visor_->cursor_mapa;
  cursor.pixel_x = 100;
  cursor.pixel_y = 100;
  cursor.activo = false;
  motor_->CursorFlechas_KeyUp(39);
  EXPECT_EQ(cursor.pixel_x, 100);
  cursor.activo = true;
  struct Caso {
    int32_t tecla;
    int32_t x;
    int32_t y;
  };
  for (Caso c : {Caso{39, 101, 100}, Caso{40, 101, 101}, Caso{37, 100, 101}, Caso{38, 100, 100}, Caso{13, 100, 100}}) {
    motor_->CursorFlechas_KeyUp(c.tecla);
    EXPECT_EQ(cursor.pixel_x, c.x) << c.tecla;
    EXPECT_EQ(cursor.pixel_y, c.y) << c.tecla;
  }
}

}  // namespace
