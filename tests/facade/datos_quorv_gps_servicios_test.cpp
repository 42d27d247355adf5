// The document's services on its data: altitudes over elevation grids the tests make, routes and
// tracks turned into each other, the device transfers through a recording starter, the address
// queries on the Andorra sample map, renaming files and the question before a signed line changes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/registra.h"
#include "engine/base/temps.h"
#include "engine/elements/baliza.h"
#include "engine/elements/balizas.h"
#include "engine/elements/tipo_objeto_gps.h"
#include "engine/facade/config.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/geo/polilinea_coords.h"
#include "engine/gps/protocolo.h"
#include "engine/gps/thread_comm.h"
#include "engine/maps/catalogue/indice_mapas.h"
#include "engine/maps/elevation/dem.h"
#include "engine/maps/elevation/relieve.h"
#include "engine/maps/mapa.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "engine/navigation/red_mapa.h"
#include "engine/tracks/punt_vol.h"
#include "engine/tracks/route_from_track.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/ruta_on_road.h"
#include "engine/tracks/vol_gps.h"
#include "engine/vectormaps/geo_code.h"
#include "engine/vectormaps/mapa_vectorial.h"
#include "platform/file_system.h"
#include "tests/geo/entorno_geo.h"
#include "tests/maps/elevation/dem_fixture.h"
#include "tests/support/datums_programa.h"
#include "tests/support/mapa_vectorial_doble.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/numerado.h"
#include "tests/support/test_env.h"

namespace {

using geo_test::Punto;
using quorv_test::Numerado;

// Every box the document shows, answered from a script (1 once the script is used up).
struct Cajas {
  // One box as the callback received it, kept so that a test can compare text, title and flags
  // after the call.
  struct Caja {
    std::string texto, titulo;
    uint32_t flags;
  };
  std::vector<Caja> vistas;
  std::deque<int32_t> respuestas;
  // Static, so that its address fits the plain callback; the user pointer carries the object. Null
  // texts become empty ones because a std::string cannot be built from null. An exhausted script
  // answers 1, the value of IDOK, which suits boxes that only inform.
  static int32_t Responde(void* u, char const* texto, char const* titulo, uint32_t flags, int32_t /*extra*/) {
    auto* c = static_cast<Cajas*>(u);
    c->vistas.push_back({texto != nullptr ? texto : "", titulo != nullptr ? titulo : "", flags});
    if (c->respuestas.empty()) return 1;
    int32_t const r = c->respuestas.front();
    c->respuestas.pop_front();
    return r;
  }
};

// Expected texts come from the same language table as the document's own, so the comparisons hold
// whichever language is loaded.
std::string Linea(char seccion, int n) { return TIdiomaDefGPS::Texto(seccion, n).c_str(); }

// ---- Altitudes ----

// A plane of 3 m per column and 5 m per row from 100 m, on a geographic grid of 3" cells over
// Andorra; the position of fractional cell (col, row).
struct Plano {
  dem_test::Rejilla rejilla;
  std::string qdem;
  // Bilinear interpolation reproduces a plane exactly, so this formula gives the expected height
  // between samples too: column 2.5, row 3.25 gives 100 + 7.5 + 16.25 = 123.75.
  static float Altura(double col, double row) { return static_cast<float>(100 + 3 * col + 5 * row); }
  TPuntoCoord En(double col, double row) const { return Punto(rejilla.X(col), rejilla.Y(row)); }
};

Plano Hace_Plano() {
  Plano p;
  // The sample function must stay the same plane as Plano::Altura, since the tests compare against
  // that formula. The corner and step are set before the grid is written, because the file has to
  // carry them. With a step of 1/1200 degree, 200 by 150 samples reach from 1.40 to about 1.567
  // east and from 42.60 down to about 42.475 north.
  p.rejilla = dem_test::Hace_Rejilla(200, 150, [](int c, int r) { return 100 + 3 * c + 5 * r; });
  p.rejilla.ulx = 1.40;
  p.rejilla.uly = 42.60;
  p.rejilla.paso = 1.0 / 1200;
  // The grid is larger than one 128 by 128 cell in both directions, so lookups also have to work
  // across cell borders.
  p.qdem = dem_test::Hace_Qdem(dem_test::Escribe_Ehdr(p.rejilla, "plano_doc"), "plano_doc", "--cell 128x128 --encoding 9");
  return p;
}

class AltitudesDocumento : public ::testing::Test {
 protected:
  // The catalogues are loaded first, then the grid is built, and last the document opens it. A
  // failed load ends the test here, before any height is compared.
  void SetUp() override {
    dem_test::Carga_Catalogos();
    plano_ = Hace_Plano();
    ASSERT_NE(doc_.Load_DEM(quorv_test::Nombre(plano_.qdem).c_str(), 0, false, "/nothread", true), nullptr);
  }
  // Each point starts at altitude 7, which is neither on the plane, whose lowest height is 100,
  // nor the -9999 of a missing height, so a point left untouched is recognised. The document's
  // track list receives the track, and the returned pointer is for looking at it.
  TVolGPS* Track(std::vector<TPuntoCoord> const& puntos) {
    auto* t = new TVolGPS();
    for (size_t k = 0; k < puntos.size(); ++k) {
      TPuntVol& p = t->puntos.New_Item();
      p.posicion = puntos[k];
      p.posicion.altitud = 7.0f;
      p.tiempo = 1.7e9 + static_cast<double>(k);
    }
    doc_.tracks.Add_Child(t, -1);
    t->recalcular = true;
    t->Recalculate(true);
    // Marked as saved last, after the steps that fill and recompute the track, so that a later
    // modified mark can only come from the call under test.
    t->TeGuarde();
    return t;
  }

  Plano plano_;
  TDatos_QuorvGPS doc_;
};

// The cases take the first sample, fractional places inside, the border between cells at 127.5 and
// 128, and a place just before the last sample at column 199, row 149. There the plane gives 100 +
// 594.6 + 743.5 = 1438.1.
TEST_F(AltitudesDocumento, InsideThePlaneWithinItsInterpolationOutsideTheDefault) {
  struct Caso {
    double col, row;
  } const dentro[] = {{0.0, 0.0}, {2.5, 3.25}, {10.1, 7.9}, {127.5, 127.5}, {128.0, 64.3}, {198.2, 148.7}};
  for (auto const& c : dentro) {
    EXPECT_NEAR(doc_.Get_Altitude(plano_.En(c.col, c.row), -1.0f), Plano::Altura(c.col, c.row), 0.01)
        << c.col << "," << c.row;
  }
  // West of the grid, north of it, far away and an unset position all return the caller's default
  // unchanged.
  for (TPuntoCoord const& fuera : {Punto(1.0, 42.5), Punto(1.5, 43.0), Punto(-3.7, 40.4), TPuntoCoord()}) {
    EXPECT_EQ(doc_.Get_Altitude(fuera, -1.0f), -1.0f);
  }
}

// One point with a height is enough for true. Points outside lose the altitude they had and get
// -9999, unlike waypoints in a file, which keep theirs. The last argument asks for the modified
// mark, and the second track shows that it is set even when the call returns false.
TEST_F(AltitudesDocumento, TracksGetThePlaneInsideAndNoAltitudeOutside) {
  std::vector<TPuntoCoord> mitad;
  for (int k = 0; k < 4; ++k) mitad.push_back(plano_.En(20.0 + 10 * k, 30.5));
  for (int k = 0; k < 4; ++k) mitad.push_back(Punto(2.0 + 0.01 * k, 42.5));
  TVolGPS* t = Track(mitad);
  DString mensaje;
  EXPECT_TRUE(doc_.Set_Track_Altitudes(*t, mensaje, false));
  EXPECT_EQ(std::string(mensaje.c_str()), Linea('I', 117));
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(t->puntos[k].posicion.altitud, Plano::Altura(20.0 + 10 * k, 30.5), 0.01) << k;
    EXPECT_EQ(t->puntos[4 + k].posicion.altitud, -9999.0f) << k;
  }
  // The statistics are those of the new altitudes; nothing asked for the modified mark.
  EXPECT_NEAR(t->altitud_maxima, Plano::Altura(50.0, 30.5), 0.01);
  EXPECT_FALSE(t->Modificado());

  std::vector<TPuntoCoord> fuera;
  for (int k = 0; k < 3; ++k) fuera.push_back(Punto(2.0 + 0.01 * k, 42.5));
  TVolGPS* lejos = Track(fuera);
  EXPECT_FALSE(doc_.Set_Track_Altitudes(*lejos, mensaje, true));
  EXPECT_EQ(std::string(mensaje.c_str()), Linea('N', 1));
  for (int k = 0; k < 3; ++k) EXPECT_EQ(lejos->puntos[k].posicion.altitud, -9999.0f) << k;
  EXPECT_TRUE(lejos->Modificado());

  // A route's waypoints the same way.
  auto* ruta = new TRuta(&doc_.rutas);
  // One waypoint inside and one outside: the first gets 100 + 15 + 25 = 140, the second -9999, so
  // a route follows the rule of tracks and not that of waypoint files.
  for (TPuntoCoord const& p : {plano_.En(5, 5), Punto(2.0, 42.5)}) {
    auto* b = new TBaliza(ruta);
    b->posicion = p;
    ruta->Insert_Waypoint(b, -1, false);
  }
  doc_.rutas.Insert_Child(ruta, -1);
  EXPECT_TRUE(doc_.Set_Track_Altitudes(*ruta, mensaje, false));
  EXPECT_NEAR(ruta->Waypoint(0).posicion.altitud, Plano::Altura(5, 5), 0.01);
  EXPECT_EQ(ruta->Waypoint(1).posicion.altitud, -9999.0f);
}

// The inside waypoints get 100 + 36 + 200 = 336 and 100 + 301.5 + 12.5 = 414, and the outside one
// keeps its 55. The return value tells that heights were found, not that something changed: the
// second run returns true as well and leaves the file unmodified.
TEST_F(AltitudesDocumento, WaypointsOutsideKeepTheirAltitudeAndAnUnchangedFileStaysSaved) {
  auto* fichero = new TBalizas(&doc_.balizas, 0);
  std::vector<TPuntoCoord> const puntos = {plano_.En(12, 40), plano_.En(100.5, 2.5), Punto(2.2, 42.5)};
  for (TPuntoCoord p : puntos) {
    auto* b = new TBaliza(fichero);
    b->posicion = p;
    b->posicion.altitud = 55.0f;
    fichero->Insert_Waypoint(b, -1, false);
  }
  doc_.balizas.Insert_Child(fichero, -1);
  fichero->TeGuarde();
  EXPECT_TRUE(doc_.Set_Waypoint_Altitudes(*fichero));
  EXPECT_NEAR(fichero->Waypoint(0).posicion.altitud, Plano::Altura(12, 40), 0.01);
  EXPECT_NEAR(fichero->Waypoint(1).posicion.altitud, Plano::Altura(100.5, 2.5), 0.01);
  EXPECT_EQ(fichero->Waypoint(2).posicion.altitud, 55.0f);
  EXPECT_TRUE(fichero->Modificado());
  // Again: nothing changes, so nothing is to be saved.
  fichero->TeGuarde();
  EXPECT_TRUE(doc_.Set_Waypoint_Altitudes(*fichero));
  EXPECT_FALSE(fichero->Modificado());
}

// The document's altitudes on the Andorra window of the elevation tests against GDAL's bilinear
// warp of the same samples, within the elevation tests' tolerance.
TEST(AltitudesAndorra, ThousandRandomPointsEqualGdalsBilinearValue) {
  // The reference values come from an external Python with GDAL, so a machine without either fails
  // here with a clear message and not later on a comparison.
  ASSERT_TRUE(quorv_test::HavePeer("/usr/bin/python3"));
  ASSERT_EQ(quorv_test::RunCommand("/usr/bin/python3 -c 'from osgeo import gdal' 2>/dev/null"), 0)
      << "python3-gdal (GDAL's warp library for Python) is missing";
  dem_test::Carga_Catalogos();
  std::string const qdem = dem_test::Hace_Qdem(dem_test::kVentana, "ventana_doc", "--cell 128x128 --encoding 9");
  // The grid is opened a second time on its own just to read its bounds, from which the test
  // points are drawn.
  Tdem cabecera;
  DString error;
  ASSERT_TRUE(dem_test::Abre(cabecera, qdem, error, false)) << error.c_str();
  TDatos_QuorvGPS doc;
  ASSERT_NE(doc.Load_DEM(quorv_test::Nombre(qdem).c_str(), 0, false, "/nothread", true), nullptr);
  std::vector<std::pair<double, double>> const puntos =
      dem_test::Puntos_Con_Datos(cabecera.Bounds.left, cabecera.Bounds.top, 117);
  // The reference heights are a text stream in the order of the points, so both have to be walked
  // together; a stream that ends early stops the test at the point reached.
  std::istringstream in(dem_test::Alturas_Gdalwarp(puntos));
  double peor = 0.0;
  int comparados = 0;
  for (auto [x, y] : puntos) {
    double gdal = 0.0;
    ASSERT_TRUE(static_cast<bool>(in >> gdal)) << "after " << comparados << " points";
    // The default of -9999 turns a place the document finds no height for into an enormous error,
    // so a miss cannot hide in the maximum.
    peor = std::max(peor, std::fabs(doc.Get_Altitude(Punto(x, y), -9999.0f) - gdal));
    ++comparados;
  }
  // Guards against an empty or shortened point list, with which the worst error would pass without
  // proving much.
  EXPECT_EQ(comparados, 1000);
  EXPECT_LE(peor, 0.05);
}

// ---- Conversions ----

constexpr double kAhora = 1.8e9;
// Tracks made from routes start at the clock's time, so a clock that stands still lets the tests
// compare exact seconds after kAhora.
double Reloj_Fijo() { return kAhora; }

class Conversiones : public ::testing::Test {
 protected:
  void SetUp() override {
    quorv_test::Carga_Datums_Del_Programa();
    // The clock is replaced for the whole process, which is why TearDown takes it out again.
    Set_Reloj(&Reloj_Fijo);
  }
  void TearDown() override { Set_Reloj(nullptr); }
};

// The point `metros` north of p on the great circle the conversions measure with.
TPuntoCoord Al_Norte(TPuntoCoord const& p, double metros) {
  // The first guess uses 111195 metres per degree, then each pass scales the step by wanted over
  // measured distance. For 5000 metres it starts at about 0.04497 degrees; if that measured 5010,
  // the step would shrink by 5000 / 5010. The point returned is the fourth, built with three
  // corrections. `metros` must not be 0, as the measured distance would then be 0 and the ratio
  // undefined.
  double lon = 0, lat = 0;
  p.Get_Position(lon, lat);
  double dlat = metros / 111195.0;
  TPuntoCoord q;
  for (int k = 0; k < 4; ++k) {
    q = Punto(lon, lat + dlat);
    dlat *= metros / p.Distance(q, 1);
  }
  return q;
}

TRuta* Ruta(std::vector<TPuntoCoord> const& puntos, char const* nombre = "/datos/Ida.rte") {
  // The route has no parent, so the caller has to own it or insert it in a document. The default
  // file name matters to the conversion test, which expects the track to be called Ida.trk after
  // it.
  auto* r = new TRuta(nullptr);
  r->nom = nombre;
  for (size_t k = 0; k < puntos.size(); ++k) {
    auto* b = new TBaliza(r);
    b->posicion = puntos[k];
    b->nom.Dsprintf("W%d", static_cast<int>(k));
    r->Insert_Waypoint(b, -1, false);
  }
  return r;
}

TEST_F(Conversiones, TracksFromRoutesFollowTheirWaypointsLegsAndSpeeds) {
  TPuntoCoord const a = Punto(1.5, 42.5);
  TPuntoCoord const b = Al_Norte(a, 5000), c = Al_Norte(b, 5000);
  // A point the track must have, with its time in seconds after the fixed clock.
  struct Esperado {
    TPuntoCoord punto;
    double segundos;
  };
  struct Caso {
    char const* nombre;
    std::vector<TPuntoCoord> balizas;
    std::vector<float> velocidades;  // on-road records, one per leg; none: no on-road data
    std::vector<TPuntoCoord> tramo0;  // road geometry of the first leg
    std::vector<TPuntoCoord> calculada;
    std::vector<Esperado> puntos;
  };
  // One point is under the 0.9 metre limit for a separate waypoint, the other two fifths along the
  // first leg.
  TPuntoCoord const cerca = Al_Norte(a, 0.5), medio = Al_Norte(a, 2000);
  // Times add up leg by leg, at 10 m/s where no speed is known: 5000 / 10 = 500 seconds. With 20
  // and 10 m/s the legs take 250 and 500, so the last point comes at 750. The road point at 2000
  // metres is reached after 2000 / 20 = 100 seconds.
  Caso const casos[] = {
      {"three waypoints 5 km apart, no on-road data", {a, b, c}, {}, {}, {}, {{a, 0}, {b, 500}, {c, 1000}}},
      {"20 and 10 m/s legs", {a, b, c}, {20.0f, 10.0f}, {}, {}, {{a, 0}, {b, 250}, {c, 750}}},
      {"a leg speed of 0 counts as 10 m/s", {a, b, c}, {0.0f, 20.0f}, {}, {}, {{a, 0}, {b, 500}, {c, 750}}},
      {"a waypoint nearer than 0.9 m is left out", {a, cerca, b}, {}, {}, {}, {{a, 0}, {b, 500}}},
      {"road geometry joins the first leg at its speed",
       {a, b, c},
       {20.0f, 10.0f},
       {a, medio, b},
       {},
       {{a, 0}, {medio, 100}, {b, 250}, {c, 750}}},
      {"calculated points when no leg has road geometry",
       {a, c},
       {20.0f},
       {},
       {a, medio, b, c},
       {{a, 0}, {medio, 100}, {b, 250}, {c, 500}}},
  };
  for (Caso const& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    TDatos_QuorvGPS doc;
    std::unique_ptr<TRuta> ruta(Ruta(caso.balizas));
    // A colour that no default is likely to match, so that its arrival in the track shows it was
    // copied from the route.
    ruta->color_linea = 0x00123456;
    if (!caso.velocidades.empty()) {
      auto* datos = new TRutaOnRoad();
      for (size_t k = 0; k < caso.velocidades.size(); ++k) {
        // Each leg's record gets the measured distance between its two waypoints, so distance,
        // speed and time agree: 5000 metres at 20 m/s is written as 250 seconds. A speed of 0 gets
        // a time of 0, which avoids the division.
        double const d = caso.balizas[k].Distance(caso.balizas[k + 1], 1);
        datos->Add_Point(static_cast<int32_t>(k), static_cast<int32_t>(k), static_cast<float>(d), 1.0f, 0, -1);
        // The speed as the record holds it (a record of no speed is what the test is after).
        datos->Point(static_cast<int32_t>(k))->velocidad = caso.velocidades[k];
        datos->Point(static_cast<int32_t>(k))->tiempo = caso.velocidades[k] > 0 ? static_cast<float>(d / caso.velocidades[k]) : 0.0f;
      }
      ruta->Set_On_Road(datos);
    }
    if (!caso.tramo0.empty()) {
      auto* tramo = new TPolilineaCoords(ruta.get());
      for (TPuntoCoord const& p : caso.tramo0) tramo->puntos.New_Item() = p;
      // The geometry goes to leg 0 and the second leg has none, so one track has to mix a leg that
      // follows the road with a straight one.
      ruta->Set_Segment(tramo, 0, false);
    }
    // These points belong to the route as a whole and not to a leg. The loop leaves the polyline
    // alone when the case has none.
    for (TPuntoCoord const& p : caso.calculada) ruta->Extra_Polyline()->puntos.New_Item() = p;
    // The track has no name yet, which is the condition for taking the route's name with the
    // extension changed to .trk.
    auto* track = new TVolGPS();
    doc.tracks.Add_Child(track, -1);
    ASSERT_TRUE(doc.Track_From_Route(*track, *ruta));
    ASSERT_EQ(track->puntos.Count(), static_cast<int32_t>(caso.puntos.size()));
    for (size_t k = 0; k < caso.puntos.size(); ++k) {
      TPuntVol const& p = track->puntos[static_cast<int32_t>(k)];
      EXPECT_NEAR(p.posicion.Distance(caso.puntos[k].punto, 1), 0.0, 0.01) << k;
      EXPECT_NEAR(p.tiempo - kAhora, caso.puntos[k].segundos, 0.01) << k;
    }
    EXPECT_EQ(track->color.color, 0x00123456u);
    EXPECT_STREQ(track->nom.nom_fitx_ext(), "Ida.trk");
    if (!caso.tramo0.empty()) {
      // Each waypoint opens a segment named after it (the track keeps segment records while some
      // points have none).
      // The second waypoint is the leg's last point already, so it adds no point of its own.
      for (int k : {0, 3}) {
        // The four points are the first waypoint, the road point, the second waypoint as the end
        // of the road geometry, and the third waypoint. Records are therefore expected at 0 and 3
        // and none at 1 and 2.
        ASSERT_NE(track->puntos[k].tramo, nullptr) << k;
        EXPECT_STREQ(track->puntos[k].tramo->nombre.c_str(), k == 0 ? "W0" : "W2");
      }
      EXPECT_EQ(track->puntos[1].tramo, nullptr);
      EXPECT_EQ(track->puntos[2].tramo, nullptr);
    }
  }
}

// A name the track already has wins over the route's. An empty route is refused before the track
// is touched, so the two points of the first conversion remain; likewise a track without points
// gives no route and adds none to the document.
TEST_F(Conversiones, ANamedTrackKeepsItsNameAndEmptyInputsChangeNothing) {
  TDatos_QuorvGPS doc;
  auto* track = new TVolGPS();
  track->nom = "/datos/Propio.trk";
  doc.tracks.Add_Child(track, -1);
  std::unique_ptr<TRuta> ruta(Ruta({Punto(1.5, 42.5), Punto(1.51, 42.5)}));
  ASSERT_TRUE(doc.Track_From_Route(*track, *ruta));
  EXPECT_STREQ(track->nom.c_str(), "/datos/Propio.trk");
  EXPECT_EQ(track->puntos.Count(), 2);

  std::unique_ptr<TRuta> vacia(Ruta({}));
  EXPECT_FALSE(doc.Track_From_Route(*track, *vacia));
  EXPECT_EQ(track->puntos.Count(), 2);

  TVolGPS sin_puntos;
  EXPECT_EQ(doc.Route_From_Track(sin_puntos, kRutaTramosRectos, 3), nullptr);
  EXPECT_EQ(doc.rutas.Count(), 0);
}

TEST_F(Conversiones, ARouteFromATrackJoinsTheRoutesModified) {
  TDatos_QuorvGPS doc;
  auto* track = new TVolGPS();
  for (int k = 0; k < 30; ++k) {
    TPuntVol& p = track->puntos.New_Item();
    // Latitude climbs for seven points and falls back, so the track has real bends and does not
    // reduce to a straight line between its ends.
    p.posicion = Punto(1.5 + 0.001 * k, 42.5 + 0.0005 * (k % 7));
    p.tiempo = kAhora + 10.0 * k;
  }
  doc.tracks.Add_Child(track, -1);
  TRuta* ruta = doc.Route_From_Track(*track, kRutaTramosRectos, 3);
  ASSERT_NE(ruta, nullptr);
  EXPECT_EQ(doc.rutas.Count(), 1);
  // The route returned is the one in the document's list and belongs to it, so the test must not
  // delete it. It counts as modified because it has not been saved, and the source track keeps its
  // 30 points.
  EXPECT_EQ(doc.rutas.Route(doc.rutas.hijos.Base()), ruta);
  EXPECT_EQ(ruta->padre, &doc.rutas);
  EXPECT_TRUE(ruta->Modificado());
  ASSERT_GE(ruta->balizas.Count(), 2);
  EXPECT_STREQ(ruta->Waypoint(0).nom.c_str(), "Start");
  EXPECT_EQ(track->puntos.Count(), 30);
}

// ---- Device transfers ----

class ProtocoloMarca : public TProtocolo {
 public:
  // The flag given here is the answer to Route_Upload_Flag, which the document asks before sending
  // a route; the other overrides return fixed values.
  explicit ProtocoloMarca(bool marca) : TProtocolo("Marca", "MRC"), marca_(marca) {}
  bool Route_Upload_Flag() override { return marca_; }
  int32_t Forced_Baud_Rate(TPuertoCom&, int32_t) override { return -1; }
  bool Capability_45() override { return false; }

 private:
  bool marca_;
};

// The starter the document sends through: what each call carried, in order.
class ComunicacionDoble : public TCommGPS {
 public:
  // Each override writes one line in the log in place of talking to a device, so tests can compare
  // both what was sent and in how many calls.
  void Upload_Waypoints(TBalizas& lista, int32_t /*entry*/) override {
    llamadas.push_back(std::string("waypoints ") + std::to_string(lista.balizas.Count()));
  }
  bool Upload_Tracks(TListaVolGPS& lista) override {
    std::string l = "tracks";
    for (int32_t i = 0; i < lista.Count(); ++i) l += std::string(" ") + lista[i].nom.c_str();
    llamadas.push_back(l);
    return true;
  }
  bool Upload_Routes(TBalizasBase& ruta) override {
    // The route arrives as its base class, so a cast is needed to read the upload mark. The mark
    // is noted at the time of the call, which shows that it was set before sending.
    auto* r = dynamic_cast<TRuta*>(&ruta);
    llamadas.push_back(std::string("route ") + ruta.nom.c_str() + (r != nullptr && r->Upload_Mark ? " marked" : ""));
    return true;
  }
  // The third text comes before the second in the parameter list, so the names have to be followed
  // and not their order. On failure the outputs stay as the caller left them.
  bool Identify(DString& nombre, DString& texto3, DString& texto2, DString& texto4) override {
    llamadas.emplace_back("identify");
    if (!identifica) return false;
    nombre = "eTrex 10";
    texto2 = "Software 2.90";
    texto3 = "3914512345";
    texto4 = "Unit 4";
    return true;
  }
  // Null unless a test sets it, which is also the case of a device without a protocol.
  TProtocolo* Default_Protocol() override { return protocolo; }

  std::vector<std::string> llamadas;
  bool identifica = true;
  TProtocolo* protocolo = nullptr;
};

class DocumentoConDispositivo : public TDatos_QuorvGPS {
 public:
  // The callback is shared by the whole process and points into this object, so the destructor
  // takes it out while the member still exists. One document of this kind should live at a time,
  // or the later one would take over the boxes of the earlier.
  DocumentoConDispositivo() { Set_MessageBox_Callback(&Cajas::Responde, &cajas); }
  ~DocumentoConDispositivo() override { Set_MessageBox_Callback(nullptr, nullptr); }
  // The document reaches the device through this function, so overriding it diverts all the
  // transfers tested here to the double.
  TCommGPS& Comm_GPS() override { return comm; }
  void Rutas(int n) {
    for (int k = 0; k < n; ++k) {
      // Names carry the index, R0.rte, R1.rte and so on, so the log shows order as well as number.
      // The parent is set by hand because the route was built without one.
      TRuta* r = Ruta({Punto(1.5, 42.5), Punto(1.6, 42.5)}, Numerado("R", k, ".rte").c_str());
      r->padre = &rutas;
      rutas.Insert_Child(r, -1);
    }
  }
  void Tracks(int n) {
    for (int k = 0; k < n; ++k) {
      auto* t = new TVolGPS();
      t->nom = Numerado("T", k, ".trk").c_str();
      tracks.Add_Child(t, -1);
    }
  }

  ComunicacionDoble comm;
  Cajas cajas;
};

TEST(TransferenciasDocumento, SeveralRoutesOrTracksGoOnlyAfterAYes) {
  struct Caso {
    char const* nombre;
    bool rutas;
    int cuantos;
    std::vector<int32_t> respuestas;
    std::vector<std::string> llamadas;
    // The boxes: the question's line, then the refusal's (0 none).
    int pregunta, negativa;
  };
  // The replies are the Win32 values 6 for yes, 7 for no and 2 for cancel. A no is followed by a
  // second box, while a cancel ends without a word. Routes go in one call each, tracks together in
  // a single call, and one element alone is sent without a question.
  Caso const casos[] = {
      {"three routes, no", true, 3, {7}, {}, 14, 15},
      {"three routes, cancel", true, 3, {2}, {}, 14, 0},
      {"three routes, yes", true, 3, {6}, {"route R0.rte", "route R1.rte", "route R2.rte"}, 14, 0},
      {"one route, no question", true, 1, {}, {"route R0.rte"}, 0, 0},
      {"no route", true, 0, {}, {}, 0, 0},
      {"two tracks, yes: one call with both", false, 2, {6}, {"tracks T0.trk T1.trk"}, 45, 0},
      {"two tracks, no", false, 2, {7}, {}, 45, 46},
      {"one track", false, 1, {}, {"tracks T0.trk"}, 0, 0},
      {"no track", false, 0, {}, {}, 0, 0},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.nombre);
    DocumentoConDispositivo doc;
    doc.cajas.respuestas.assign(c.respuestas.begin(), c.respuestas.end());
    if (c.rutas) {
      doc.Rutas(c.cuantos);
      doc.Upload_All_Routes();
    } else {
      doc.Tracks(c.cuantos);
      doc.Upload_All_Tracks();
    }
    EXPECT_EQ(doc.comm.llamadas, c.llamadas);
    // The number of boxes follows from the two line numbers, where 0 stands for a box not shown.
    // It is asserted before the list is indexed below.
    size_t const cajas = (c.pregunta != 0 ? 1u : 0u) + (c.negativa != 0 ? 1u : 0u);
    ASSERT_EQ(doc.cajas.vistas.size(), cajas);
    if (c.pregunta != 0) {
      EXPECT_EQ(doc.cajas.vistas[0].texto, Linea('M', c.pregunta));
      EXPECT_EQ(doc.cajas.vistas[0].titulo, Linea('E', 1));
      // 0x23 is a yes, no and cancel box with the question icon; the refusal's 0x40 is a plain box
      // with the information icon.
      EXPECT_EQ(doc.cajas.vistas[0].flags, 0x23u);
    }
    if (c.negativa != 0) {
      EXPECT_EQ(doc.cajas.vistas[1].texto, Linea('M', c.negativa));
      EXPECT_EQ(doc.cajas.vistas[1].flags, 0x40u);
    }
  }
}

TEST(TransferenciasDocumento, RouteMarkWaypointsAndIdentification) {
  // The same route is sent under a protocol that asks for the mark and one that does not, so the
  // mark is shown to follow the protocol's answer.
  for (bool marca : {false, true}) {
    DocumentoConDispositivo doc;
    ProtocoloMarca protocolo(marca);
    doc.comm.protocolo = &protocolo;
    doc.Rutas(1);
    doc.Upload_Route(*doc.rutas.Route(doc.rutas.hijos.Base()));
    EXPECT_EQ(doc.comm.llamadas, std::vector<std::string>{marca ? "route R0.rte marked" : "route R0.rte"});
    // The protocol is declared after the document and so is destroyed first; clearing the pointer
    // keeps the document from ending with one to a dead object.
    doc.comm.protocolo = nullptr;
  }
  {
    // No protocol, no mark.
    DocumentoConDispositivo doc;
    doc.Rutas(1);
    doc.Upload_Route(*doc.rutas.Route(doc.rutas.hijos.Base()));
    EXPECT_EQ(doc.comm.llamadas, std::vector<std::string>{"route R0.rte"});
  }
  {
    DocumentoConDispositivo doc;
    // With no waypoints the device is not called at all and an error box appears. Once two are in
    // the user's list the transfer is made, and the box count stays at 1.
    doc.Upload_User_Waypoints();
    EXPECT_TRUE(doc.comm.llamadas.empty());
    ASSERT_EQ(doc.cajas.vistas.size(), 1u);
    EXPECT_EQ(doc.cajas.vistas[0].texto, Linea('L', 1));
    EXPECT_EQ(doc.cajas.vistas[0].titulo, Linea('E', 1));
    EXPECT_EQ(doc.cajas.vistas[0].flags, 0x10u);
    TBalizas& usuario = doc.Get_User_Waypoints();
    for (int k = 0; k < 2; ++k) usuario.Insert_Waypoint(new TBaliza(&usuario), -1, false);
    doc.Upload_User_Waypoints();
    EXPECT_EQ(doc.comm.llamadas, std::vector<std::string>{"waypoints 2"});
    EXPECT_EQ(doc.cajas.vistas.size(), 1u);
  }
  {
    DocumentoConDispositivo doc;
    EXPECT_TRUE(doc.Identify_GPS());
    ASSERT_EQ(doc.cajas.vistas.size(), 1u);
    // The box puts the texts in the order name, serial number, software and unit, so the third
    // text comes before the second. A failed identification shows no box, leaving the count at 1.
    EXPECT_EQ(doc.cajas.vistas[0].texto, "eTrex 10\r\n SN:3914512345\r\nSoftware 2.90\r\nUnit 4");
    EXPECT_EQ(doc.cajas.vistas[0].titulo, Linea('E', 4));
    EXPECT_EQ(doc.cajas.vistas[0].flags, 0u);
    doc.comm.identifica = false;
    EXPECT_FALSE(doc.Identify_GPS());
    EXPECT_EQ(doc.cajas.vistas.size(), 1u);
  }
}

// ---- Addresses ----

// The Andorra sample map in a document, and a street position: a node of its road network.
class DireccionesAndorra : public ::testing::Test {
 protected:
  void SetUp() override {
    quorv_test::Carga_Datums_Del_Programa();
    mapa_ = Carga_Mapa(doc_);
    ASSERT_NE(mapa_, nullptr);
    // The cast is unchecked and relies on the sample file opening as this kind of vector map; the
    // assertions before and after it check for null only.
    vectorial_ = static_cast<TMapaVectorialFast*>(mapa_->Vector_Map);
    ASSERT_NE(vectorial_->redes, nullptr);
    TRedMapa& red = *vectorial_->redes->Select_Network(false);
    // A named street of a city.
    for (int32_t n = 1; n < red.num_nodos && calle_.calle.IsEmpty(); n += 37) {
      if (!red.Node_Coordinate(n, en_calle_)) continue;
      calle_ = TGeoCode();
      if (!vectorial_->Reverse_Geocode(en_calle_, 30.0f, calle_, 16, 1.0f, -1.0f) || calle_.ciudad.IsEmpty() ||
          std::strcmp(calle_.calle.c_str(), "...") == 0)
        calle_.calle.Empty();
    }
    ASSERT_FALSE(calle_.calle.IsEmpty());
  }
  // Some tests write the default country in the global configuration, so it is emptied for the
  // next one.
  void TearDown() override { TConfig::Global().DefaultCountry = ""; }

  static TMapa* Carga_Mapa(TDatos_QuorvGPS& doc) {
    auto* mapa = new TMapa(&doc.maps);
    DString error;
    std::string const fichero = std::string(QUORV_BIN_DIR) + "/maps/Andorra.vmap";
    EXPECT_TRUE(mapa->Lee(TStringNomFitx(fichero.c_str()), error, nullptr)) << error.c_str();
    mapa->flags |= TElementoGPS::kFlagVisible;
    // The map is deleted here only when it was not accepted; after a successful Add_Map the
    // document's maps hold it. The vector map is checked first, so a file that failed to load is
    // not offered to the document.
    if (mapa->Vector_Map == nullptr || !doc.maps.Add_Map(mapa, 0, error, nullptr, nullptr, nullptr)) {
      delete mapa;
      return nullptr;
    }
    return mapa;
  }
  // The own moving object, at the position.
  void Movil_En(TPuntoCoord const& p) {
    // The only mobile: the fleet's own one would be current.
    doc_.flota.Close(false);
    auto* movil = new TDatosMovilMovingMap(&doc_.flota);
    // The last slot of the history is the newest one, the one the current position is read from.
    // It is filled before the mobile joins the fleet.
    movil->historia->puntos[TDatosMovilMovingMap::kPuntosHistoria - 1].posicion = p;
    doc_.flota.Anyade_Movil(movil);
  }

  TDatos_QuorvGPS doc_;
  TMapa* mapa_ = nullptr;
  TMapaVectorialFast* vectorial_ = nullptr;
  TPuntoCoord en_calle_;
  TGeoCode calle_;
};

TEST_F(DireccionesAndorra, ReverseGeocodeAnswersTheMapsOwnQuery) {
  TGeoCode g;
  // The position and arguments are those SetUp used on the map directly, so street, city and
  // source map must be the same.
  ASSERT_TRUE(doc_.Coords_a_Geocode(en_calle_, 30.0f, g, 16, 0, 1.0f, -1.0f));
  EXPECT_STREQ(g.calle.c_str(), calle_.calle.c_str());
  EXPECT_STREQ(g.ciudad.c_str(), calle_.ciudad.c_str());
  EXPECT_STREQ(g.mapa_origen.c_str(), calle_.mapa_origen.c_str());
  // The moving objects' form: no flags, options nor scale.
  TGeoCode propio, corto;
  // The map is asked first and its answer is taken as the expectation, so the test holds whether
  // or not this form finds a street.
  bool const esperado = vectorial_->Reverse_Geocode(en_calle_, 30.0f, propio, 0, 0.0f, -1.0f);
  EXPECT_EQ(doc_.Coords_a_Geocode(en_calle_, 30.0f, corto, -1.0f), esperado);
  EXPECT_STREQ(corto.calle.c_str(), propio.calle.c_str());
  // Outside every map: nothing, and the place emptied.
  TGeoCode fuera = calle_;
  EXPECT_FALSE(doc_.Coords_a_Geocode(Punto(-3.7, 40.4), 30.0f, fuera, 16, 0, 1.0f, -1.0f));
  EXPECT_TRUE(fuera.calle.IsEmpty());
}

// A vector map whose reverse geocode fails by throwing.
class MapaQueLanza : public quorv_test::TMapaVectorialDoble {
 public:
  using TMapaVectorialDoble::TMapaVectorialDoble;
  using TMapaVectorialDoble::Reverse_Geocode;
  bool Reverse_Geocode(TPuntoCoord const&, float, TGeoCode&, int32_t, float, float) override {
    throw std::runtime_error("broken cell");
  }
};

TEST(DireccionesDocumento, AMapThatThrowsAnswersFalse) {
  TDatos_QuorvGPS doc;
  auto* mapa = new TMapa(&doc.maps);
  auto* lanza = new MapaQueLanza(mapa);
  // Makes the double claim the position, so that the query reaches the function that throws. Both
  // forms of the document's query must turn the exception into false.
  lanza->contiene = true;
  mapa->Vector_Map = lanza;
  mapa->flags |= TElementoGPS::kFlagVisible;
  DString error;
  ASSERT_TRUE(doc.maps.Add_Map(mapa, 0, error, nullptr, nullptr, nullptr)) << error.c_str();
  TGeoCode g;
  EXPECT_FALSE(doc.Coords_a_Geocode(Punto(1.5, 42.5), 30.0f, g, 16, 0, 1.0f, -1.0f));
  EXPECT_FALSE(doc.Coords_a_Geocode(Punto(1.5, 42.5), 30.0f, g, -1.0f));
}

TEST_F(DireccionesAndorra, AddressSearchAroundTheCurrentOrTheQuerysPosition) {
  Movil_En(en_calle_);
  TPuntoCoord actual;
  doc_.flota.Get_Current_Position(actual);
  ASSERT_TRUE(actual.Rellenado());
  // A plain place: one copy of the query where the moving object is.
  TGeoCode lugar;
  // Type 0 with just a name needs no index: the query itself comes back once, with the position
  // replaced by the mobile's.
  lugar.tipo = 0;
  lugar.nombre = "Here";
  VectorP<TGeoCode> res(4, 4, true);
  DString siguientes;
  EXPECT_EQ(doc_.Geocode_a_Coords(lugar, res, 0, 10, siguientes), 1);
  ASSERT_EQ(res.Count(), 1);
  EXPECT_STREQ(res[res.Base()].nombre.c_str(), "Here");
  EXPECT_NEAR(res[res.Base()].posicion.Distance(actual, 1), 0.0, 0.01);

  // A street: the map set's own search around the current position.
  TGeoCode q;
  q.pais = vectorial_->nombres[0];
  q.ciudad = calle_.ciudad;
  q.calle = calle_.calle;
  // A copy, because the search takes the query by a non-const reference and the second search must
  // start from the same fields.
  TGeoCode q2 = q;
  VectorP<TGeoCode> nuestros(4, 4, true), suyos(4, 4, true);
  DString s1, s2;
  int32_t const n = doc_.Geocode_a_Coords(q, nuestros, 1, 10, s1);
  EXPECT_GT(n, 0);
  EXPECT_EQ(n, doc_.maps.Search_Address(q2, suyos, 1, 10, s2, actual));
  ASSERT_EQ(nuestros.Count(), suyos.Count());
  // Without this, two empty lists would pass the comparison of results.
  ASSERT_GT(nuestros.Count(), 0);
  for (int32_t i = 0; i < nuestros.Count(); ++i) {
    EXPECT_STREQ(nuestros[nuestros.Base() + i].calle.c_str(), suyos[suyos.Base() + i].calle.c_str());
    EXPECT_STREQ(nuestros[nuestros.Base() + i].ciudad.c_str(), suyos[suyos.Base() + i].ciudad.c_str());
  }
  EXPECT_STREQ(s1.c_str(), s2.c_str());
}

// A vector map that keeps the reference point of each address search.
class BusquedaAnotada : public quorv_test::TMapaVectorialDoble {
 public:
  using TMapaVectorialDoble::TMapaVectorialDoble;
  // Finds nothing on purpose: the tests look at where the search was centred and not at what it
  // returned.
  int32_t Search_Address(TGeoCode&, VectorP<TGeoCode>&, int32_t, int32_t, DString&,
                         TPuntoCoord const& referencia) override {
    referencias.push_back(referencia);
    return 0;
  }
  std::vector<TPuntoCoord> referencias;
};

TEST(DireccionesDocumento, TheSearchIsAroundTheCurrentPositionOrWithFlag8TheQuerys) {
  quorv_test::Carga_Datums_Del_Programa();
  TDatos_QuorvGPS doc;
  auto* mapa = new TMapa(&doc.maps);
  auto* anotada = new BusquedaAnotada(mapa);
  anotada->contiene = true;
  mapa->Vector_Map = anotada;
  mapa->flags |= TElementoGPS::kFlagVisible;
  DString error;
  ASSERT_TRUE(doc.maps.Add_Map(mapa, 0, error, nullptr, nullptr, nullptr)) << error.c_str();
  TGeoCode q;
  q.calle = "MERITXELL";
  // The query has a position in all three searches, so the first one shows that it is not used as
  // a substitute when there is no current position and flag 8 is missing.
  q.posicion = Punto(1.60, 42.55);
  VectorP<TGeoCode> res(4, 4, true);
  DString siguientes;
  // No moving object: no current position, and the search is not placed anywhere.
  doc.Geocode_a_Coords(q, res, 0, 10, siguientes);
  TPuntoCoord const aqui = Punto(1.52, 42.51);
  doc.flota.Close(false);
  auto* movil = new TDatosMovilMovingMap(&doc.flota);
  movil->historia->puntos[TDatosMovilMovingMap::kPuntosHistoria - 1].posicion = aqui;
  doc.flota.Anyade_Movil(movil);
  TPuntoCoord actual;
  doc.flota.Get_Current_Position(actual);
  ASSERT_TRUE(actual.Rellenado());
  doc.Geocode_a_Coords(q, res, 0, 10, siguientes);
  doc.Geocode_a_Coords(q, res, 8, 10, siguientes);
  // One reference for each search: unset, then the mobile's position, then with flag 8 the query's
  // own, although the mobile is still there.
  ASSERT_EQ(anotada->referencias.size(), 3u);
  EXPECT_FALSE(anotada->referencias[0].Rellenado());
  EXPECT_NEAR(anotada->referencias[1].Distance(actual, 1), 0.0, 0.01);
  EXPECT_NEAR(anotada->referencias[2].Distance(q.posicion, 1), 0.0, 0.01);
}

TEST(DireccionesDocumento, WithoutAnyPositionTheSearchFindsNothingAndFailuresGiveTheirText) {
  TDatos_QuorvGPS doc;
  TGeoCode q;
  q.ciudad = "ANDORRA LA VELLA";
  VectorP<TGeoCode> res(4, 4, true);
  DString siguientes;
  // Any value up to 0 counts as nothing found; the empty list is checked separately.
  EXPECT_LE(doc.Geocode_a_Coords(q, res, 0, 10, siguientes), 0);
  EXPECT_EQ(res.Count(), 0);

  // A map whose search throws: no result, the text given back.
  class BusquedaQueLanza : public quorv_test::TMapaVectorialDoble {
   public:
    using TMapaVectorialDoble::TMapaVectorialDoble;
    int32_t Search_Address(TGeoCode&, VectorP<TGeoCode>&, int32_t, int32_t, DString&, TPuntoCoord const&) override {
      throw std::runtime_error("index unreadable");
    }
  };
  auto* mapa = new TMapa(&doc.maps);
  auto* lanza = new BusquedaQueLanza(mapa);
  lanza->contiene = true;
  mapa->Vector_Map = lanza;
  mapa->flags |= TElementoGPS::kFlagVisible;
  DString error;
  ASSERT_TRUE(doc.maps.Add_Map(mapa, 0, error, nullptr, nullptr, nullptr)) << error.c_str();
  // The exception does not leave the document. Its text comes back in the argument that otherwise
  // carries the next letters, so a caller has to look at the count before using it as such.
  EXPECT_EQ(doc.Geocode_a_Coords(q, res, 0, 10, siguientes), 0);
  EXPECT_STREQ(siguientes.c_str(), "index unreadable");
  EXPECT_EQ(res.Count(), 0);
}

TEST_F(DireccionesAndorra, CapabilitiesKeyboardsAndWritingDirection) {
  // The result is a set of bits. A routing map with an address index gives 1 and countries in the
  // catalogue give 2, so both together give 3. The document with a map lacking the index shows the
  // second bit alone: 0 at first and 2 once the countries are added.
  EXPECT_EQ(doc_.GetAdvGeocodingCaps(), 1);
  doc_.indice->Add_Countries_From(*vectorial_, mapa_->nom);
  ASSERT_GT(doc_.indice->Country_Count(), 0);
  EXPECT_EQ(doc_.GetAdvGeocodingCaps(), 3);
  EXPECT_EQ(doc_.GetCountryMapKeyboard(), vectorial_->Get_Search_Keyboard());
  EXPECT_EQ(doc_.GetCountryKeyboard(), TIdiomaDefGPS::Global().GetKeyboard());
  EXPECT_EQ(doc_.GetIdioma_IsRightToLeft(), TIdiomaDefGPS::Global().IsRightToLeft());

  TDatos_QuorvGPS vacio;
  EXPECT_EQ(vacio.GetAdvGeocodingCaps(), 0);
  // With no map to ask, the keyboard falls back to the static one of the language definition.
  EXPECT_EQ(vacio.GetCountryMapKeyboard(), TIdiomaDef::GetStaticCountryKeyboard());

  // A routing map without an address index.
  TDatos_QuorvGPS sin_indice;
  auto* mapa = new TMapa(&sin_indice.maps);
  auto* doble = new quorv_test::TMapaVectorialDoble(mapa);
  // Marks the double as having a road network, so it becomes the document's routing map; the
  // assertion below confirms it, since otherwise the 0 would prove nothing.
  doble->red = true;
  doble->contiene = true;
  mapa->Vector_Map = doble;
  mapa->flags |= TElementoGPS::kFlagVisible;
  DString error;
  ASSERT_TRUE(sin_indice.maps.Add_Map(mapa, 0, error, nullptr, nullptr, nullptr)) << error.c_str();
  ASSERT_EQ(sin_indice.maps.Get_Routing_Vector_Map(), doble);
  EXPECT_EQ(sin_indice.GetAdvGeocodingCaps(), 0);
  sin_indice.indice->Add_Countries_From(*vectorial_, mapa_->nom);
  EXPECT_EQ(sin_indice.GetAdvGeocodingCaps(), 2);
}

TEST_F(DireccionesAndorra, CountryListFindsTheSettingByNameOrByTheMapsDisplayName) {
  ASSERT_GT(vectorial_->nombres.Count(), 0);
  DString const nombre = vectorial_->nombres[vectorial_->nombres.Base()];
  std::string primario = nombre.c_str();
  // The catalogue lists the map's country under a display name of its own.
  vectorial_->nombres_localizados.Clear(true);
  for (int32_t i = 0; i < vectorial_->nombres.Count(); ++i) {
    DString mostrado("Principat ");
    mostrado += vectorial_->nombres[vectorial_->nombres.Base() + i];
    vectorial_->nombres_localizados.Add(&mostrado);
  }
  std::string const mostrado = std::string("Principat ") + primario;
  doc_.indice->Add_Countries_From(*vectorial_, mapa_->nom);
  struct Caso {
    std::string ajuste;
    bool encontrado;
    std::string despues;
  };
  // The setting is found by either name and is left as written, while the index points to the
  // displayed name. A country that is not in the list gives -1 and empties the setting.
  Caso const casos[] = {
      {primario, true, primario},
      {mostrado, true, mostrado},
      {"Narnia", false, ""},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.ajuste);
    TConfig::Global().DefaultCountry = c.ajuste.c_str();
    Vector<DString> nombres(4, 4);
    // Starts at -2 so that the expected -1 is seen to be written by the call.
    int32_t indice = -2;
    EXPECT_TRUE(doc_.GetCountryList(nombres, indice));
    ASSERT_GT(nombres.Count(), 0);
    if (c.encontrado) {
      ASSERT_GE(indice, 0);
      EXPECT_STREQ(nombres[indice].c_str(), mostrado.c_str());
    } else {
      EXPECT_EQ(indice, -1);
    }
    EXPECT_STREQ(TConfig::Global().DefaultCountry.c_str(), c.despues.c_str());
  }
  // No country anywhere: the user's country stays.
  TDatos_QuorvGPS vacio;
  // An empty country list is different from an unknown country: the call returns false and leaves
  // the setting alone, so the user's choice is not lost for want of maps.
  TConfig::Global().DefaultCountry = primario.c_str();
  Vector<DString> nombres(4, 4);
  int32_t indice = -2;
  EXPECT_FALSE(vacio.GetCountryList(nombres, indice));
  EXPECT_EQ(indice, -1);
  EXPECT_EQ(nombres.Count(), 0);
  EXPECT_STREQ(TConfig::Global().DefaultCountry.c_str(), primario.c_str());
}

// ---- File elements ----

// No common log while it lives; the one before is put back at its end.
class LogApartado {
 public:
  LogApartado() : anterior_(TRegistra::Comun()) { TRegistra::Set_Comun(nullptr); }
  ~LogApartado() { TRegistra::Set_Comun(anterior_); }
  // Not copyable, since each copy would put the former log back at its own end, perhaps while
  // another is still meant to be in force.
  LogApartado(LogApartado const&) = delete;
  LogApartado& operator=(LogApartado const&) = delete;

 private:
  TRegistra* anterior_;
};

class Renombrar : public ::testing::Test {
 protected:
  void SetUp() override {
    quorv_test::Carga_Datums_Del_Programa();
    dir_ = quorv_test::NewTempSubdir("renombrar");
    doc_.Set_MessageBox_Callback(&Cajas::Responde, &cajas_);
  }
  void TearDown() override {
    // The faults belong to the platform layer and not to the test, so both are disarmed here even
    // when an assertion ended the test early.
    plat::ArmFileFault(plat::FileFault::kWrite, 0);
    plat::ArmFileFault(plat::FileFault::kRename, 0);
    doc_.Set_MessageBox_Callback(nullptr, nullptr);
  }
  // A saved waypoint file of the folder, loaded in the document.
  TBalizas* Fichero(char const* nombre) {
    auto* f = new TBalizas(&doc_.balizas, 0);
    auto* b = new TBaliza(f);
    b->posicion = Punto(1.5, 42.5);
    b->nom = "P";
    f->Insert_Waypoint(b, -1, false);
    f->nom = quorv_test::Nombre(dir_ + "/" + nombre);
    DString error;
    // The file is really written, so a rename has something on disk to move. It is then marked as
    // saved before it joins the document.
    EXPECT_TRUE(f->GravateComo(f->nom, error, nullptr, nullptr)) << error.c_str();
    f->TeGuarde();
    doc_.balizas.Insert_Child(f, -1);
    return f;
  }
  bool Existe(char const* nombre) { return std::filesystem::exists(dir_ + "/" + nombre); }
  std::vector<std::string> Ficheros() {
    std::vector<std::string> v;
    for (auto const& e : std::filesystem::directory_iterator(dir_)) v.push_back(e.path().filename().string());
    // Directory iteration has no fixed order, so the names are sorted to be comparable with a
    // list.
    std::sort(v.begin(), v.end());
    return v;
  }

  std::string dir_;
  TDatos_QuorvGPS doc_;
  Cajas cajas_;
};

TEST_F(Renombrar, ANewNameInTheSameFolderAndTheOldFileGoes) {
  struct Caso {
    char const* nuevo;
    bool ok;
    std::vector<std::string> ficheros;
    char const* nombre;
  };
  // A name without extension gets the old one. A name already taken is refused, also when it
  // differs only in case, but the file's own name in another case is accepted. Separators, a drive
  // prefix, ".." and an empty name are refused, so the file cannot leave its folder.
  Caso const casos[] = {
      {"nuevo.wpt", true, {"nuevo.wpt", "otro.wpt"}, "nuevo.wpt"},
      {"sin_extension", true, {"otro.wpt", "sin_extension.wpt"}, "sin_extension.wpt"},
      // Saved over its own file, whose old content the save keeps beside it as every save does.
      {"VIEJO.wpt", true, {"VIEJO.wpt", "VIEJO.wpt.BAK", "otro.wpt"}, "VIEJO.wpt"},
      {"otro.wpt", false, {"otro.wpt", "viejo.wpt"}, "viejo.wpt"},
      {"OTRO.WPT", false, {"otro.wpt", "viejo.wpt"}, "viejo.wpt"},
      {"../fuera.wpt", false, {"otro.wpt", "viejo.wpt"}, "viejo.wpt"},
      {"sub\\x.wpt", false, {"otro.wpt", "viejo.wpt"}, "viejo.wpt"},
      {"c:x.wpt", false, {"otro.wpt", "viejo.wpt"}, "viejo.wpt"},
      {"..", false, {"otro.wpt", "viejo.wpt"}, "viejo.wpt"},
      {"", false, {"otro.wpt", "viejo.wpt"}, "viejo.wpt"},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.nuevo);
    for (auto const& e : std::filesystem::directory_iterator(dir_)) std::filesystem::remove_all(e.path());
    // The files were removed without going through the platform layer, so the names it has
    // resolved are dropped before new files are made.
    plat::ForgetResolvedNames();
    TBalizas* viejo = Fichero("viejo.wpt");
    Fichero("otro.wpt");
    EXPECT_EQ(doc_.Rename_Element_File(*viejo, c.nuevo), c.ok);
    EXPECT_EQ(Ficheros(), c.ficheros);
    EXPECT_STREQ(viejo->nom.nom_fitx_ext(), c.nombre);
    // The folder part must be unchanged after refusals as well as after successes; the "x" is just
    // a file name to take the folder from.
    EXPECT_EQ(viejo->nom.npath(), quorv_test::Nombre(dir_ + "/x").npath());
    // Empties the collection so that the next case has just its own two elements; `viejo` must not
    // be used after this.
    doc_.balizas.Vacia();
  }
  EXPECT_TRUE(cajas_.vistas.empty());
}

TEST_F(Renombrar, AFailedSaveKeepsTheOldNameAndReadOnlyElementsAreRefused) {
  TBalizas* viejo = Fichero("viejo.wpt");
  {
    // The engine's log, there from the library's load, writes through the same file layer (here the
    // missing-line notes of a language never read): set aside, so the one armed fault meets the save.
    LogApartado apartado;
    // The new file is written before the old one goes, so a failure at this point leaves the old
    // file and the old name in place.
    plat::ArmFileFault(plat::FileFault::kWrite, 1);
    EXPECT_FALSE(doc_.Rename_Element_File(*viejo, "nuevo"));
    plat::ArmFileFault(plat::FileFault::kWrite, 0);
  }
  EXPECT_STREQ(viejo->nom.nom_fitx_ext(), "viejo.wpt");
  EXPECT_TRUE(Existe("viejo.wpt"));
  EXPECT_FALSE(Existe("nuevo.wpt"));

  // The flag is tried on the element and then on the collection that holds it; either one is
  // enough to refuse. The directory listing afterwards shows that no attempt left a file behind.
  viejo->flags |= TElementoGPS::kFlagSoloLectura;
  EXPECT_FALSE(doc_.Rename_Element_File(*viejo, "nuevo"));
  viejo->flags &= ~TElementoGPS::kFlagSoloLectura;
  doc_.balizas.flags |= TElementoGPS::kFlagSoloLectura;
  EXPECT_FALSE(doc_.Rename_Element_File(*viejo, "nuevo"));
  doc_.balizas.flags &= ~TElementoGPS::kFlagSoloLectura;
  EXPECT_EQ(Ficheros(), std::vector<std::string>{"viejo.wpt"});
  // An element that keeps no file of its own to rename.
  TVolGPS linea;
  linea.nom = quorv_test::Nombre(dir_ + "/linea.trk");
  // The expectation is whatever the element says about having its file deleted, since renaming
  // ends by removing the old file.
  EXPECT_EQ(doc_.Rename_Element_File(linea, "otra"), linea.PermisoBorrarArchivo());
}

// A line whose signature kind the test sets; it records how it was cancelled.
class Firmado : public TElementoGPS {
 public:
  explicit Firmado(int32_t tipo) : TElementoGPS(TipoObj_Track, nullptr), tipo_(tipo) { nom = "/d/vuelo.igc"; }
  int32_t Tipo_Firma() const override { return tipo_; }
  // Clears the kind as a real cancellation would and keeps the argument; -1 in `cancelada` means
  // that no cancellation was asked for.
  bool Cancela_Firma(int32_t tipo) override {
    cancelada = tipo;
    tipo_ = 0;
    return true;
  }
  int32_t cancelada = -1;

 private:
  int32_t tipo_;
};

TEST(FirmaDocumento, TheQuestionBeforeASignedLineChanges) {
  struct Caso {
    char const* nombre;
    int32_t tipo;
    bool forzado, solo_lectura;
    std::vector<int32_t> respuestas;
    bool pregunta, respuesta;
    int32_t cancelada;
  };
  // Kind 1 asks only when forced, kind 2 asks in both cases, and forcing changes what is cancelled
  // for kind 2 from 2 to 1. A no leaves the signature and returns false. A read-only line is
  // refused without a question, and an unsigned one is allowed without one.
  Caso const casos[] = {
      {"unsigned", 0, true, false, {}, false, true, -1},
      {"own signature, not forced", 1, false, false, {}, false, true, -1},
      {"own signature, forced, yes", 1, true, false, {6}, true, true, 1},
      {"other signature, yes", 2, false, false, {6}, true, true, 2},
      {"other signature, forced, yes", 2, true, false, {6}, true, true, 1},
      {"other signature, no", 2, false, false, {7}, true, false, -1},
      {"read-only", 2, false, true, {}, false, false, -1},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.nombre);
    TDatos_QuorvGPS doc;
    Cajas cajas;
    cajas.respuestas.assign(c.respuestas.begin(), c.respuestas.end());
    doc.Set_MessageBox_Callback(&Cajas::Responde, &cajas);
    Firmado linea(c.tipo);
    if (c.solo_lectura) linea.flags |= TElementoGPS::kFlagSoloLectura;
    EXPECT_EQ(doc.Confirm_Cancel_Signature(linea, c.forzado), c.respuesta);
    EXPECT_EQ(linea.cancelada, c.cancelada);
    ASSERT_EQ(cajas.vistas.size(), c.pregunta ? 1u : 0u);
    if (c.pregunta) {
      // The name appears without its folder. The flags value 4 is a plain yes and no box, so there
      // is no cancel to handle.
      EXPECT_EQ(cajas.vistas[0].texto, "vuelo.igc: " + Linea('I', 124));
      EXPECT_EQ(cajas.vistas[0].titulo, Linea('E', 1));
      EXPECT_EQ(cajas.vistas[0].flags, 4u);
    }
    // The box script is declared after the document and is destroyed first, so the global callback
    // is removed while it still exists.
    doc.Set_MessageBox_Callback(nullptr, nullptr);
  }
}

}  // namespace
