// Strokes, the wheel, the arrow keys and the map cursor on a viewer whose picking is a table the
// test fills (pixel -> element and point index), editing on the map, the map's rotation and the
// interface sounds.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/facade/config.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/facade/display_power.h"
#include "engine/graphics/idc_quorv_gps.h"
#include "engine/maps/mapa.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"
#include "tests/maps/mapa_fixture.h"

namespace {

using mapa_test::Texto;

constexpr double kPi = 3.14159265358979323846;

uint32_t Gris(int, int) { return 0x808080; }

// An element that records what the strokes ask of it.
class Editable : public TElementoGPS {
 public:
  Editable() : TElementoGPS(TipoObj_Generico, nullptr) {}
  int32_t Dragable(int32_t, int32_t) const override { return arrastrable ? 1 : 0; }
  void Desplaza_a(TPuntoCoord& p, int32_t punto) override {
    movido = true;
    destino = p;
    punto_movido = punto;
  }
  int32_t Indice_Subobjeto(TElementoGPS const* o) const override { return o == sub ? indice_sub : -1; }
  bool Click_Edit(TPuntoCoord&, TTemps64_UTC& indice, TElementoGPS*, DString& mensaje, uint16_t) override {
    indices_pedidos.push_back(indice.segundos);
    indice.segundos = indice_devuelto;
    mensaje = texto;
    return cambia;
  }
  bool Elimina_SubObjeto(int32_t indice) override {
    borrados.push_back(indice);
    return true;
  }
  bool arrastrable = true;
  bool movido = false;
  TPuntoCoord destino;
  int32_t punto_movido = -100;
  TElementoGPS const* sub = nullptr;
  int32_t indice_sub = -1;
  std::vector<double> indices_pedidos;
  double indice_devuelto = 0.0;
  DString texto;
  bool cambia = false;
  std::vector<int32_t> borrados;
};

// The viewer with a picking table and the pixels without ground chosen by the test.
class VisorPrueba : public TVisor_QuorvGPSPocket {
 public:
  TElementoGPS* Pick_At_Point(TPointIG const& p, int64_t& id, bool) override {
    auto const it = picks.find({p.x, p.y});
    if (it == picks.end()) return nullptr;
    id = it->second.second;
    return it->second.first;
  }
  bool Screen_To_Ground(TPointIG const& p, TPuntoCoord& g) override {
    if (sin_suelo) return false;
    return idc.PixelToCoord(p, g);
  }
  void Update_Checks() override { ++checks; }
  bool Start_CPU100_Mode() override {
    ++rapidas;
    return true;
  }
  // Every pixel in the square of side 40 about (x, y) hits the element.
  void Zona(int x, int y, TElementoGPS* e, int64_t id) {
    for (int i = x - 20; i <= x + 20; ++i) {
      for (int j = y - 20; j <= y + 20; ++j) picks[{i, j}] = {e, id};
    }
  }
  std::map<std::pair<int, int>, std::pair<TElementoGPS*, int64_t>> picks;
  bool sin_suelo = false;
  int checks = 0;
  int rapidas = 0;
};

std::vector<std::string> g_cajas;
int32_t Caja(void*, char const* texto, char const* titulo, uint32_t, int32_t) {
  g_cajas.push_back(std::string(texto) + "|" + titulo);
  return 1;
}

class Stylus : public mapa_test::MapaTest {
 protected:
  void SetUp() override {
    mapa_test::MapaTest::SetUp();
    TDisplayPower::Global().Display_On();
    documento = new TDatos_QuorvGPS_Pocket(&visor.elemento);
    visor.Bind_Document(documento);
    documento->Set_MessageBox_Callback(&Caja, nullptr);
    g_cajas.clear();
    auto* m = new TMapa(&documento->maps);
    ASSERT_TRUE(Lee_Mapa(*m, "vista", 200, 200, 400000.0, 4700000.0, 1.0, Gris));
    DString error;
    bool falta = true;
    ASSERT_TRUE(documento->maps.Add_Map(m, 1, error, &falta, nullptr, nullptr)) << Texto(error);
    visor.idc.SetProjection(m->Projection);
    visor.idc.map_rect_set = true;
    visor.idc.map_rectangle = TRectIG{0, 0, 200, 200};
    visor.idc.view_width = 200;
    visor.idc.view_height = 200;
    visor.idc.default_mode = TZoomScrolls::kModoArrastre;
    visor.idc.UpdateMatrices();
    visor.idc.CenterOn(En_Pixel(100, 100), 0.0f);
    visor.idc.UpdateMatrices();
  }
  void TearDown() override {
    visor.conductor_vista = nullptr;
    documento->seleccionado = nullptr;
    delete documento;
    mapa_test::MapaTest::TearDown();
  }
  TPuntoCoord En_Pixel(int x, int y) {
    TPuntoCoord p;
    EXPECT_TRUE(visor.idc.PixelToCoord(TPointIG{x, y}, p));
    return p;
  }
  void Trazo(int x0, int y0, int x1, int y1, int boton = 1) {
    visor.MouseDown(x0, y0, boton, 0.0);
    visor.MouseMove(x1, y1, boton, 10.0);
    visor.MouseUp(x1, y1, boton);
  }

  VisorPrueba visor;
  TDatos_QuorvGPS_Pocket* documento = nullptr;
};

// A drag of an element is dropped within 10 pixels either way; beyond, the element goes to the
// coordinate of the up point.
TEST_F(Stylus, ElementDragNeedsMoreThanTenPixels) {
  struct Caso {
    int dx;
    int dy;
    bool mueve;
  };
  Caso const casos[] = {{10, 3, false}, {11, 3, true}, {-10, -10, false}, {0, 11, true}};
  for (Caso const& c : casos) {
    Editable e;
    visor.estado = TVisor_QuorvGPS_Comun::kEstadoMoviendo;
    visor.Zona(100, 100, &e, -1);
    Trazo(100, 100, 100 + c.dx, 100 + c.dy);
    EXPECT_EQ(e.movido, c.mueve) << c.dx << "," << c.dy;
    if (c.mueve) {
      TPuntoCoord const esperado = En_Pixel(100 + c.dx, 100 + c.dy);
      EXPECT_EQ(e.destino.lon, esperado.lon);
      EXPECT_EQ(e.destino.lat, esperado.lat);
      EXPECT_EQ(e.punto_movido, -1);
    }
    EXPECT_EQ(visor.arrastrado, nullptr);
    documento->seleccionado = nullptr;
    visor.picks.clear();
  }
}

// State 22 pans an element that refuses a drag: the view moves, the element does not.
TEST_F(Stylus, MovingStateRefusedDragPans) {
  Editable e;
  e.arrastrable = false;
  visor.estado = TVisor_QuorvGPS_Comun::kEstadoMoviendo;
  visor.Zona(100, 100, &e, -1);
  TPuntoCoord const antes = visor.idc.GetCenterCoord();
  Trazo(100, 100, 140, 100);
  visor.idc.UpdateMatrices();
  EXPECT_FALSE(e.movido);
  EXPECT_NE(visor.idc.GetCenterCoord().lon, antes.lon);
  documento->seleccionado = nullptr;
}

// The tap tolerance: none in state 0, 8 summed pixels in editing.
TEST_F(Stylus, TapToleranceByState) {
  struct Caso {
    int32_t estado;
    int dx;
    int dy;
    bool toque;
  };
  Caso const casos[] = {{0, 1, 0, false}, {23, 4, 4, true}, {23, 5, 4, false}, {23, 0, 0, true}};
  for (Caso const& c : casos) {
    Editable e;
    documento->seleccionado = &e;
    visor.estado = c.estado;
    visor.punto_seleccionado = 3;
    Trazo(60, 60, 60 + c.dx, 60 + c.dy);
    bool const editado = !e.indices_pedidos.empty();
    EXPECT_EQ(editado, c.toque && c.estado == 23) << c.estado << " " << c.dx << "," << c.dy;
    documento->seleccionado = nullptr;
  }
}

// The edit tap: the index rules of the sub-modes, the index Click_Edit gives back kept, its text
// shown once as it stands with the program's title.
TEST_F(Stylus, EditTapPassesTheSubModesIndexAndKeepsTheAnswer) {
  struct Caso {
    int32_t submodo;
    int64_t seleccionado;
    double pasado;
  };
  Caso const casos[] = {{0, 4, 4.0}, {2, 4, -2.0}, {1, 0, -1.0}, {1, 3, 3.0}, {3, 0, 0.0}};
  for (Caso const& c : casos) {
    Editable e;
    e.indice_devuelto = 7.0;
    e.texto = "100% done %s";
    e.cambia = true;
    documento->seleccionado = &e;
    visor.estado = TVisor_QuorvGPS_Comun::kEstadoEditando;
    visor.submodo_edicion = c.submodo;
    visor.punto_seleccionado = c.seleccionado;
    g_cajas.clear();
    visor.MouseDown(50, 50, 1, 0.0);
    visor.MouseUp(50, 50, 1);
    ASSERT_EQ(e.indices_pedidos.size(), 1u) << c.submodo;
    EXPECT_EQ(e.indices_pedidos[0], c.pasado) << c.submodo << " " << c.seleccionado;
    EXPECT_EQ(visor.punto_seleccionado, 7);
    ASSERT_EQ(g_cajas.size(), 1u);
    EXPECT_EQ(g_cajas[0].substr(0, 12), "100% done %s");
    documento->seleccionado = nullptr;
  }
  visor.submodo_edicion = 0;
}

// A hit on a point of the edited element starts a point drag (of the index the element gives for
// the hit object); the up point moves that point.
TEST_F(Stylus, EditingHitOnAPointDragsThatPoint) {
  Editable e;
  Editable sub;
  e.sub = &sub;
  e.indice_sub = 2;
  documento->seleccionado = &e;
  visor.estado = TVisor_QuorvGPS_Comun::kEstadoEditando;
  visor.Zona(100, 100, &sub, 0);
  visor.MouseDown(100, 100, 1, 0.0);
  EXPECT_EQ(visor.punto_seleccionado, 2);
  EXPECT_EQ(visor.arrastrado, &e);
  visor.MouseMove(130, 100, 1, 5.0);
  visor.MouseUp(130, 100, 1);
  EXPECT_TRUE(e.movido);
  EXPECT_EQ(e.punto_movido, 2);
  EXPECT_TRUE(e.indices_pedidos.empty());
  documento->seleccionado = nullptr;
}

// Odd strokes: an up without a down, a tap without ground, button 2 in editing.
TEST_F(Stylus, StrokesThatDoNothing) {
  Editable e;
  documento->seleccionado = &e;
  visor.estado = TVisor_QuorvGPS_Comun::kEstadoEditando;
  visor.MouseUp(50, 50, 1);
  EXPECT_TRUE(e.indices_pedidos.empty());
  visor.sin_suelo = true;
  Trazo(50, 50, 50, 50);
  EXPECT_TRUE(e.indices_pedidos.empty());
  visor.sin_suelo = false;
  Trazo(50, 50, 50, 50, TVisor_QuorvGPS_Comun::kBotonRotar);
  EXPECT_TRUE(e.indices_pedidos.empty());
  documento->seleccionado = nullptr;
}

// State 20 keeps the chosen coordinate in the chosen geocode too.
TEST_F(Stylus, ChoosingAPositionStoresTheCoordinate) {
  visor.estado = TVisor_QuorvGPS_Comun::kEstadoEligePosicion;
  visor.MouseDown(30, 40, 1, 0.0);
  visor.MouseUp(30, 40, 1);
  TPuntoCoord const esperado = En_Pixel(30, 40);
  EXPECT_EQ(visor.coordenada_elegida.lon, esperado.lon);
  EXPECT_EQ(visor.coordenada_elegida.lat, esperado.lat);
  EXPECT_EQ(visor.posicion_seleccionada.posicion.lon, esperado.lon);
}

// Double tap zooms in by 1 / 0.65 about the point; the wheel without a factor by 0.8 a step; a
// followed object keeps the zoom about the centre until the user moves the view.
TEST_F(Stylus, ZoomsOfTheDoubleTapAndTheWheel) {
  float const antes = visor.idc.zoom_scale;
  TPuntoCoord const punto = En_Pixel(50, 50);
  visor.MouseDblClick(50, 50);
  visor.idc.UpdateMatrices();
  // The controller's box is whole pixels: 128 of 200.
  EXPECT_NEAR(visor.idc.zoom_scale / antes, 1.0 / 0.65, 0.03);
  TPointIG despues;
  ASSERT_TRUE(visor.idc.CoordToPixel(punto, despues));
  EXPECT_NEAR(despues.x, 50, 2);
  EXPECT_NEAR(despues.y, 50, 2);

  float const z0 = visor.idc.zoom_scale;
  visor.ZoomWheel(-1, nullptr, -1.0f);
  EXPECT_NEAR(visor.idc.zoom_scale / z0, 0.8, 1e-3);

  Editable conductor;
  visor.conductor_vista = &conductor;
  visor.idc.change_flags = 0;
  visor.idc.UpdateMatrices();
  TPuntoCoord const centro = visor.idc.GetCenterCoord();
  TPointIG const esquina(20, 20);
  visor.ZoomWheel(1, &esquina, -1.0f);
  visor.idc.UpdateMatrices();
  EXPECT_NEAR(visor.idc.GetCenterCoord().lon, centro.lon, 2000);
  EXPECT_NEAR(visor.idc.GetCenterCoord().lat, centro.lat, 2000);
  visor.conductor_vista = nullptr;
}

// With the cursor on the arrows move it a pixel and pick; near the top it steps back to 15 px and
// the map scrolls with it; other keys are not used.
TEST_F(Stylus, MapCursorKeys) {
  visor.Toggle_Map_Cursor();
  ASSERT_TRUE(visor.cursor_mapa->activo);
  EXPECT_EQ(visor.cursor_mapa->pixel_x, 100);
  EXPECT_EQ(visor.cursor_mapa->pixel_y, 100);
  Editable e;
  visor.picks[{101, 100}] = {&e, 5};
  EXPECT_TRUE(visor.CursorFlechas_KeyUp(39, -1));
  EXPECT_EQ(visor.cursor_mapa->pixel_x, 101);
  EXPECT_EQ(documento->seleccionado, &e);
  EXPECT_EQ(visor.punto_seleccionado, 5);
  EXPECT_FALSE(visor.CursorFlechas_KeyUp(41, -1));
  EXPECT_EQ(visor.cursor_mapa->pixel_x, 101);

  visor.cursor_mapa->pixel_y = 6;
  TPuntoCoord const suelo = En_Pixel(101, 5);
  double const antes_y = visor.idc.scroll_offset.y;
  EXPECT_TRUE(visor.CursorFlechas_KeyUp(38, -1));
  EXPECT_EQ(visor.cursor_mapa->pixel_y, 15);
  EXPECT_NEAR(std::fabs(visor.idc.scroll_offset.y - antes_y), 10.0, 1e-9);
  visor.idc.UpdateMatrices();
  TPointIG ahora;
  ASSERT_TRUE(visor.idc.CoordToPixel(suelo, ahora));
  EXPECT_NEAR(ahora.y, 15, 1);
  documento->seleccionado = nullptr;

  visor.Toggle_Map_Cursor();
  EXPECT_FALSE(visor.cursor_mapa->activo);
  EXPECT_EQ(visor.checks, 2);
}

// Without the cursor the arrows scroll a quarter (or t / 1200) the controller's way: 37 is its
// scroll right, 38 down, 39 left, 40 up.
TEST_F(Stylus, ArrowKeysScroll) {
  struct Caso {
    int32_t tecla;
    int32_t tiempo;
    double dx;
    double dy;
  };
  Caso const casos[] = {{37, -1, -50, 0}, {39, -1, 50, 0}, {38, -1, 0, -50}, {40, -1, 0, 50}, {37, 600, -100, 0}};
  for (Caso const& c : casos) {
    visor.idc.UpdateMatrices();
    TPuntoCoord const antes = visor.idc.GetCenterCoord();
    ASSERT_TRUE(visor.CursorFlechas_KeyUp(c.tecla, c.tiempo));
    visor.idc.UpdateMatrices();
    TPointIG p;
    ASSERT_TRUE(visor.idc.CoordToPixel(antes, p));
    EXPECT_NEAR(100 - p.x, c.dx, 1.5) << c.tecla << " " << c.tiempo;
    EXPECT_NEAR(100 - p.y, c.dy, 1.5) << c.tecla << " " << c.tiempo;
  }
  EXPECT_FALSE(visor.CursorFlechas_KeyUp(12, -1));
}

// Rotate_To turns the short way and stops at the target; track-up on a rotated map ends north-up.
TEST_F(Stylus, RotationGoesTheShortWayAndTrackUpEndsNorthUp) {
  float const grado = static_cast<float>(kPi / 180.0);
  visor.idc.SetRotation(350.0f * grado);
  visor.Rotate_To(10.0f * grado);
  EXPECT_FLOAT_EQ(visor.velocidad_rotacion, 0.05f);
  bool repintar = false;
  for (int i = 0; i < 20 && std::fabs(visor.velocidad_rotacion) > 0.0f; ++i) visor.Animation_Step(100, repintar);
  EXPECT_NEAR(Angle_Difference(visor.idc.GetRotation(), 10.0f * grado), 0.0f, 1e-4f);

  TConfig::Global().TrackUp_MovingMap = 0;
  visor.Toggle_Track_Up();
  EXPECT_EQ(static_cast<int>(TConfig::Global().TrackUp_MovingMap), 0);
  for (int i = 0; i < 20 && std::fabs(visor.velocidad_rotacion) > 0.0f; ++i) visor.Animation_Step(100, repintar);
  EXPECT_NEAR(visor.idc.GetRotation(), 0.01f, 1e-4f);
  visor.Toggle_Track_Up();
  EXPECT_EQ(static_cast<int>(TConfig::Global().TrackUp_MovingMap), 1);
  TConfig::Global().TrackUp_MovingMap = 1;
}

// Deleting the selected point: nothing without one; after point 0 none is selected.
TEST_F(Stylus, DeleteSelectedPoint) {
  Editable e;
  documento->seleccionado = &e;
  visor.punto_seleccionado = -1;
  visor.Delete_Selected_Point();
  EXPECT_TRUE(e.borrados.empty());
  visor.punto_seleccionado = 2;
  visor.Delete_Selected_Point();
  visor.Delete_Selected_Point();
  visor.Delete_Selected_Point();
  visor.Delete_Selected_Point();
  EXPECT_EQ(e.borrados, (std::vector<int32_t>{2, 1, 0}));
  EXPECT_EQ(visor.punto_seleccionado, -1);
  documento->seleccionado = nullptr;
}

// Edit_Route on something that is not a loaded route does nothing.
TEST_F(Stylus, EditRouteOnlyOnLoadedRoutes) {
  Editable e;
  EXPECT_EQ(visor.Edit_Route(&e), nullptr);
  EXPECT_EQ(visor.estado, TVisor_QuorvGPS_Comun::kEstadoNinguno);
  EXPECT_EQ(visor.Edit_Route(nullptr), nullptr);
}

}  // namespace
