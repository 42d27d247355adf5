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
#include "engine/maps/catalogue/indice_mapas.h"
#include "engine/navigation/sign_post_paint.h"
#include "tests/facade/fachada_dobles.h"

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
