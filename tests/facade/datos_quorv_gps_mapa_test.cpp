/*
 * Checks what the document finds and draws on a flat test view: waypoints, route points and
 * catalogue maps picked by pixel, frames and routes painted, and waypoints found by proximity. The
 * tests fill a document through small builders that place elements in pixels from the view's
 * centre, call it with the fixture's view, and compare the element, index and distance that come
 * back. Output arguments start at values no case expects, so one left unwritten shows. Document
 * settings are bound by pointer to locals and the vehicle type is global, so the tests that touch
 * them put them back at their end.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/var_config.h"
#include "engine/elements/baliza.h"
#include "engine/elements/balizas.h"
#include "engine/elements/contenedor.h"
#include "engine/facade/ajustes_documento.h"
#include "engine/facade/balizas_pois.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/facade/perfil_ruta.h"
#include "engine/geo/polilinea_coords.h"
#include "engine/maps/catalogue/indice_mapas.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "engine/tracks/ruta.h"
#include "tests/elements/mapa_prueba.h"
#include "tests/geo/entorno_geo.h"
#include "tests/support/lienzo.h"
#include "tests/support/mapa_ficheros.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/numerado.h"
#include "tests/support/test_env.h"

namespace {

using elements_test::Mapa;
using elements_test::Utm;
using quorv_test::Numerado;
namespace plano = elements_test::plano;

// Half a pixel per metre: the view's pixels are two metres, so that a pick that forgets the
// conversion is off by a factor of two.
constexpr float kEscala = 0.5f;

// A place dx, dy pixels right of and above the view's centre; a tenth of a pixel right and down, so
// that the round trip through the compact position never truncates to the pixel before.
TPuntoCoord En(double dx, double dy) {
  // Dividing by the scale turns pixels into metres: En(10, 0) lies 10 / 0.5 + 0.2 = 20.2 m east
  // and 0.2 m south of the centre. Positive dy goes up, against the direction in which pixel rows
  // grow.
  return Utm(plano::kX0 + dx / kEscala + 0.2, plano::kY0 + dy / kEscala - 0.2);
}

TBaliza* Punto_En(TBalizasBase& lista, double dx, double dy, char const* nombre) {
  // The waypoint is handed to the list as a raw pointer and nothing here deletes it. The position
  // is set before the insertion, so the list receives a complete waypoint.
  auto* b = new TBaliza(&lista);
  b->nom = nombre;
  b->posicion = En(dx, dy);
  lista.Insert_Waypoint(b, -1, false);
  return b;
}

// Names restart at R0 in each route, so two routes of one document both have an R0 and the tests
// tell them apart by distance. The visible flag is written in both branches, which keeps the tests
// independent of the state a new route starts in.
TRuta* Ruta(TDatos_QuorvGPS& doc, std::vector<std::pair<double, double>> const& puntos, bool visible = true) {
  auto* r = new TRuta(&doc.rutas);
  int k = 0;
  for (auto const& [x, y] : puntos) Punto_En(*r, x, y, Numerado("R", k++).c_str());
  if (visible) {
    r->flags |= TElementoGPS::kFlagVisible;
  } else {
    r->flags &= ~TElementoGPS::kFlagVisible;
  }
  doc.rutas.Insert_Child(r, -1);
  return r;
}

// The W names separate a pick from a waypoint file from a pick from a route, whose waypoints are
// named R.
TBalizas* Fichero(TDatos_QuorvGPS& doc, std::vector<std::pair<double, double>> const& puntos) {
  auto* f = new TBalizas(&doc.balizas, 0);
  int k = 0;
  for (auto const& [x, y] : puntos) Punto_En(*f, x, y, Numerado("W", k++).c_str());
  f->flags |= TElementoGPS::kFlagVisible;
  doc.balizas.Insert_Child(f, -1);
  return f;
}

class Servicios : public geo_test::ConDatums {
 protected:
  // The canvas is declared before the view and so is destroyed after it, which matters because
  // SetUp gives the view a pointer to the canvas's rasterizer. Both are squares of the same side.
  Servicios() : lienzo_(plano::kLado, plano::kLado), dc_(plano::kLado, plano::kLado) {}
  void SetUp() override {
    geo_test::ConDatums::SetUp();
    dc_.rasterizer = &lienzo_.r;
    dc_.Plano(plano::kX0, plano::kY0, kEscala);
    // The centre pixel is taken once the plane is set, since the conversion needs the projection.
    ASSERT_TRUE(dc_.CoordToPixel(En(0, 0), centro_));
  }
  Lienzo lienzo_;
  Mapa dc_;
  TPointIG centro_;
};

// ---- Picking ----

TEST_F(Servicios, PickWaypointRoutesThenFilesThenHomes) {
  // An expected name of nullptr means that nothing is picked, while the distance is compared in
  // either case. The home offset is used as the dy of En, so the home waypoint lies that many
  // pixels above the centre.
  struct Caso {
    char const* que;
    std::vector<std::pair<double, double>> ruta1, ruta2, fichero;
    bool ruta1_visible;
    double casa_dx;  // 0: no home waypoint
    char const* esperado;
    double distancia;
  };
  // The radius is 10 pixels, exclusive, and distances are |dx| + |dy|: (6, 4) gives 10 and is
  // refused although the straight distance is about 7.2. A refused search still reports the
  // distance it found. In the case with a home waypoint after the files, Home is picked at 9
  // pixels while the reported distance stays the file's 30.
  std::vector<Caso> const casos = {
      {"exactly the radius away picks nothing", {{10, 0}}, {}, {}, true, 0, nullptr, 10},
      {"one pixel less picks", {{9, 0}}, {}, {}, true, 0, "R0", 9},
      {"pixel distance is L1, not straight", {{6, 4}}, {}, {}, true, 0, nullptr, 10},
      {"L1 below the radius", {{5, -4}}, {}, {}, true, 0, "R0", 9},
      {"the first route with a close waypoint ends the search", {{8, 0}}, {{2, 0}}, {}, true, 0, "R0", 8},
      {"a far route: the second route's", {{30, 0}}, {{0, 3}}, {}, true, 0, "R0", 3},
      {"routes before files", {{7, 0}}, {}, {{1, 0}}, true, 0, "R0", 7},
      {"hidden routes are skipped", {{0, 0}}, {}, {{0, 5}}, false, 0, "W0", 5},
      {"a home waypoint after the files", {{40, 0}}, {}, {{30, 0}}, true, 9, "Home", 30},
      {"a home waypoint 10 pixels away is not picked", {}, {}, {}, true, 10, nullptr, -1},
  };
  for (Caso const& c : casos) {
    TDatos_QuorvGPS doc;
    if (!c.ruta1.empty()) Ruta(doc, c.ruta1, c.ruta1_visible);
    if (!c.ruta2.empty()) Ruta(doc, c.ruta2);
    if (!c.fichero.empty()) Fichero(doc, c.fichero);
    if (c.casa_dx > 0) {
      auto* movil = new TDatosMovilMovingMap(&doc.flota);
      movil->casa = new TBaliza();
      movil->casa->nom = "Home";
      movil->casa->posicion = En(0, c.casa_dx);
      doc.flota.Anyade_Movil(movil);
    }
    // 99 is far from each expected distance, so a call that leaves the argument alone fails the
    // comparison below.
    double distancia = 99;
    TElementoGPS* e = doc.Pick_Waypoint(centro_, En(0, 0), dc_, distancia);
    if (c.esperado == nullptr) {
      EXPECT_EQ(e, nullptr) << c.que;
    } else {
      ASSERT_NE(e, nullptr) << c.que;
      EXPECT_EQ(e->nom, c.esperado) << c.que;
    }
    EXPECT_NEAR(distancia, c.distancia, 1.0) << c.que;
  }
  // A place the view cannot convert picks nothing.
  TDatos_QuorvGPS doc;
  // The waypoint lies exactly at the centre pixel passed in, so nothing but the unset position can
  // make this pick come back empty.
  Ruta(doc, {{0, 0}});
  double distancia = 99;
  EXPECT_EQ(doc.Pick_Waypoint(centro_, TPuntoCoord(), dc_, distancia), nullptr);
  EXPECT_EQ(distancia, -1.0);
}

// The hidden route is inserted first so that the visible one has index 1: the route index counts
// hidden routes too. The visible route is three sides of a rectangle, with legs numbered from 0 by
// the waypoint they start at.
TEST_F(Servicios, PickRoutePointWaypointsFirstThenLegsInPixels) {
  TDatos_QuorvGPS doc;
  Ruta(doc, {{-200, 0}, {-100, 0}}, false);
  TRuta* r = Ruta(doc, {{-60, 0}, {60, 0}, {60, 80}, {-60, 80}});
  // The third leg follows a road that bends down through (0, 40).
  auto* via = new TPolilineaCoords();
  for (auto [x, y] : std::vector<std::pair<double, double>>{{60, 80}, {0, 40}, {-60, 80}}) {
    via->puntos.New_Item() = En(x, y);
  }
  via->Update_Extent();
  // The geometry hangs on the waypoint that opens the leg: waypoint 2 carries the road from
  // waypoint 2 to waypoint 3.
  r->Waypoint(2).polilinea = via;

  // At (58, 3) the second leg is 2 pixels away, yet waypoint 1 at |2| + |3| = 5 wins because
  // waypoints are tried first. At (50, 20) the second leg answers from 10 pixels, a distance at
  // which a waypoint would be refused. The last place projects beyond the ends of the three legs,
  // so all indices come back as -1.
  struct Caso {
    char const* que;
    double x, y;
    int32_t tramo, punto;
    double distancia;
  } const casos[] = {
      {"a waypoint within the radius", 58, 3, -1, 1, 5},
      {"beside the first leg", 0, 7, 0, -1, 7},
      {"on the road of the third leg", 1, 41, 2, -1, 0},
      {"between the legs, nearer the second", 50, 20, 1, -1, 10},
      {"past the ends of every leg's straight line", 200, -30, -1, -1, -1},
  };
  for (Caso const& c : casos) {
    TPointIG pixel;
    ASSERT_TRUE(dc_.CoordToPixel(En(c.x, c.y), pixel));
    double distancia = 99;
    int32_t ir = 9, it = 9, ip = 9;
    TRuta* hallada = doc.Pick_Route_Point(pixel, En(c.x, c.y), dc_, distancia, ir, it, ip);
    EXPECT_EQ(it, c.tramo) << c.que;
    EXPECT_EQ(ip, c.punto) << c.que;
    if (c.tramo < 0 && c.punto < 0) {
      EXPECT_EQ(hallada, nullptr) << c.que;
      EXPECT_EQ(ir, -1) << c.que;
      EXPECT_EQ(distancia, -1.0) << c.que;
    } else {
      EXPECT_EQ(hallada, r) << c.que;
      EXPECT_EQ(ir, 1) << c.que;
      EXPECT_NEAR(distancia, c.distancia, 0.6) << c.que;
    }
  }
}

// A catalogue entry read from an OziExplorer calibration of a square image `lado` view pixels wide
// whose top-left corner lies (dx, dy) view pixels from the view's centre.
TChartIndex* Entrada(TDatos_QuorvGPS& doc, std::string const& carpeta, char const* nombre, double dx, double dy,
                     int lado) {
  // The calibration gives 1 / 0.5 = 2 metres per image pixel, so an image pixel covers one view
  // pixel and `lado` holds for both. Failures are EXPECT because ASSERT cannot be used in a
  // function that returns a value.
  std::string const ruta = carpeta + "/" + nombre;
  EXPECT_TRUE(quorv_test::WriteFileBytes(
      ruta, mapa_test::Ozi_Utm("x.bmp", lado, lado, plano::kX0 + dx / kEscala, plano::kY0 + dy / kEscala, 1.0 / kEscala)));
  auto* m = new TChartIndex(doc.indice);
  DString error;
  EXPECT_TRUE(m->Read_Ozi_Map(TStringNomFitx(quorv_test::Nombre(ruta).c_str()), error)) << error.c_str();
  doc.indice->Maps.Insert(m);
  return m;
}

TEST_F(Servicios, PickCatalogueMapByBorderCornerOrSideWithinTheFolder) {
  std::string const dir = quorv_test::NewTempSubdir("marcos");
  std::filesystem::create_directories(dir + "/sub");
  std::filesystem::create_directories(dir + "/otra");
  TDatos_QuorvGPS doc;
  // A: 40 pixels square around the centre; B: 20 pixels square from 50 pixels right.
  TChartIndex* a = Entrada(doc, dir + "/sub", "a.map", -20, 20, 40);
  TChartIndex* b = Entrada(doc, dir + "/otra", "b.map", 50, 10, 20);
  // Indices are looked up after both insertions, so the expectations do not depend on where the
  // catalogue puts an entry.
  int32_t const ia = doc.indice->Maps.Find(a);
  int32_t const ib = doc.indice->Maps.Find(b);

  // The document reads these locals through the bound pointers, so assigning to them in the loop
  // changes its behaviour at once. They have to be unbound before the test returns.
  TboolConfig recuadros{true};
  TstringConfig carpeta{""};
  TAjustesDocumento ajustes;
  ajustes.pintar_recuadros_mapas = &recuadros;
  ajustes.dir_mapas_marcos = &carpeta;
  Bind_Document_Settings(&ajustes);
  struct Caso {
    char const* que;
    double x, y;
    bool borde;
    std::string carpeta;
    bool activo;
    int32_t indice;
    double distancia;
  };
  // The folder on disk is "sub"; asking for "SUB" shows that the comparison ignores case.
  std::string const sub = DString(quorv_test::Nombre(dir + "/SUB")).c_str();
  // A covers -20 to 20 on both axes and B covers 50 to 70 across. From (45, 0) B's left side is 5
  // pixels away and A's right side 25, which is the answer once the folder leaves B out. From (24,
  // 24) the corner is 4 + 4 pixels away, plus one for being a corner: 9.
  std::vector<Caso> const casos = {
      {"the nearest side of the frame around", 0, 0, false, "", true, ia, 20},
      {"a corner counts one pixel more", 24, 24, false, "", true, ia, 9},
      {"the nearer of two frames", 45, 0, false, "", true, ib, 5},
      {"only maps in the folder, without case", 45, 0, false, sub, true, ia, 25},
      {"inside a border polygon", 3, 2, true, "", true, ia, 0},
      {"the setting off", 0, 0, false, "", false, -1, -1},
  };
  for (Caso const& c : casos) {
    // The polygon is set or emptied for each case, so the cases do not depend on their order. With
    // it a place inside A is at distance 0; without it the distance goes to the image's sides.
    if (c.borde) {
      a->Make_Default_Polygon();
      a->Polygon_Is_Clip = 1;
    } else {
      a->Main_Polygon.Vacia();
      a->Polygon_Is_Clip = 0;
    }
    carpeta = c.carpeta.c_str();
    recuadros = c.activo;
    TPointIG pixel;
    ASSERT_TRUE(dc_.CoordToPixel(En(c.x, c.y), pixel));
    double distancia = 99;
    int32_t indice = 99;
    TChartIndex* m = doc.Pick_Catalogue_Map(pixel, En(c.x, c.y), distancia, indice, dc_);
    EXPECT_EQ(indice, c.indice) << c.que;
    EXPECT_EQ(m, c.indice < 0 ? nullptr : &doc.indice->Maps[c.indice]) << c.que;
    EXPECT_NEAR(distancia, c.distancia, 1.01) << c.que;
  }

  // The frames: drawn only with a projection and the setting, and only those in the folder.
  auto dibujados = [&]() {
    // The canvas is refilled before each painting, so one changed pixel is enough to prove that
    // this call drew something.
    lienzo_.Fill(Lienzo::kFondo);
    doc.Paint_Catalogue_Frames(dc_);
    return lienzo_.Cuenta(Lienzo::kFondo) < plano::kLado * plano::kLado;
  };
  a->Main_Polygon.Vacia();
  a->Polygon_Is_Clip = 0;
  carpeta = "";
  recuadros = true;
  EXPECT_TRUE(dibujados());
  recuadros = false;
  EXPECT_FALSE(dibujados());
  recuadros = true;
  carpeta = DString(quorv_test::Nombre(dir + "/none")).c_str();
  EXPECT_FALSE(dibujados());
  carpeta = "";
  // The projection is dropped last, because nothing after this point could be converted or drawn
  // with the view.
  dc_.DeleteProjection();
  EXPECT_FALSE(dibujados());
  Bind_Document_Settings(nullptr);
  std::filesystem::remove_all(dir);
}

TEST_F(Servicios, EveryRouteIsPainted) {
  TDatos_QuorvGPS doc;
  Ruta(doc, {{-80, 60}, {-20, 60}});
  Ruta(doc, {{20, -60}, {80, -60}});
  lienzo_.Fill(Lienzo::kFondo);
  doc.Paint_Routes(dc_);
  // Answers whether any pixel of a rectangle differs from the background; the upper ends are
  // exclusive. The two routes lie in opposite quarters, so painting just one of them leaves a
  // quarter empty.
  auto pintado = [&](int x0, int x1, int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        if (lienzo_.At(x, y) != Lienzo::kFondo) return true;
      }
    }
    return false;
  };
  int const c = plano::kLado / 2;
  EXPECT_TRUE(pintado(0, c, 0, c));
  EXPECT_TRUE(pintado(c, plano::kLado, c, plano::kLado));
  EXPECT_TRUE(lienzo_.GuardaIntacta());
}

// ---- Proximity ----

TEST_F(Servicios, ProximityAsksTheCamerasFirstOnlyForVehicleTypeTwoWithTheSetting) {
  TDatos_QuorvGPS doc;
  TPuntoCoord const aqui = Utm(plano::kX0, plano::kY0);
  // Both waypoints get the same place, radius and sound, so the search order alone decides which
  // is found. The extent is recomputed after the insertion, when the file already holds the
  // waypoint.
  auto alarma = [&](TBalizas& f, char const* nombre) {
    auto* b = new TBaliza(&f);
    b->nom = nombre;
    b->posicion = aqui;
    b->radio.Set(100.0f);
    b->contenedor = new TContenedor(b);
    b->contenedor->Add_File("\\sounds\\alert.wav", 0, "");
    f.Insert_Waypoint(b, -1, false);
    f.Recompute_Extent();
  };
  auto* camaras = new TBalizasPOIs(&doc.pois);
  camaras->radar = 1;
  alarma(*camaras, "camera");
  doc.pois.Insert_Child(camaras, -1);
  auto* usuario = new TBalizas(&doc.balizas, 0);
  alarma(*usuario, "user");
  doc.balizas.Insert_Child(usuario, -1);

  TboolConfig suena{true};
  TAjustesDocumento ajustes;
  ajustes.play_radar_alert = &suena;
  Bind_Document_Settings(&ajustes);
  // The vehicle type outlives the test, so its value is kept here and written back at the end.
  int32_t const vehiculo = TAjustesPerfilRuta::Vehiculo().GetValor();
  struct Caso {
    bool setting;
    int32_t vehiculo;
    char const* esperado;
  } const casos[] = {{true, 2, "camera"}, {false, 2, "user"}, {true, 0, "user"}, {true, 1, "user"}};
  // The camera wins only with the setting on and vehicle type 2; changing either one gives the
  // user's waypoint at the same spot.
  for (Caso const& c : casos) {
    suena = c.setting;
    TAjustesPerfilRuta::Vehiculo() = c.vehiculo;
    ASSERT_EQ(TPerfilRuta::Current().Vehicle_Type, c.vehiculo);
    double distancia = 99;
    TBaliza* b = doc.Find_Proximity_Waypoint(aqui, -1.0f, 0, distancia);
    ASSERT_NE(b, nullptr) << c.esperado;
    EXPECT_EQ(b->nom, c.esperado) << c.setting << " " << c.vehiculo;
    EXPECT_GE(distancia, 0.0);
  }
  TAjustesPerfilRuta::Vehiculo() = 2;
  double distancia = 99;
  // 5000 metres east is far outside the 100 metre radius, so neither file answers and the distance
  // is written as -1.
  EXPECT_EQ(doc.Find_Proximity_Waypoint(Utm(plano::kX0 + 5000, plano::kY0), -1.0f, 0, distancia), nullptr);
  EXPECT_EQ(distancia, -1.0);
  TAjustesPerfilRuta::Vehiculo() = vehiculo;
  Bind_Document_Settings(nullptr);
}

}  // namespace
