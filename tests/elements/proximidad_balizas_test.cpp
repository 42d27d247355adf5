/*
 * Checks the search for the nearest waypoint around a position, with or without a heading. Each
 * test places waypoints by bearing and distance from one origin, calls Find_Proximity through
 * Busca and reads the distance left in distancia_. The list remembers its last result between
 * searches, and a find also changes how the next heading is judged, so the order of calls inside a
 * test matters. Radius and saving settings come from fixture members that a test may change
 * between searches.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/base/registra.h"
#include "engine/base/var_config.h"
#include "engine/elements/balizas.h"
#include "engine/elements/contenedor.h"
#include "engine/facade/balizas_pois.h"
#include "engine/maps/layers/capa_polilineas.h"
#include "platform/file_system.h"
#include "tests/geo/entorno_geo.h"
#include "tests/support/test_env.h"

namespace {

constexpr double kGrado = 3.14159265358979323846 / 180.0;
constexpr uint32_t kMascaraDireccion = 0xFFu << TBaliza::kBitDireccion;

// Waypoints placed around a position by bearing and distance; the settings bound to the test's own.
class ProximidadTest : public geo_test::ConDatums {
 protected:
  void SetUp() override {
    ConDatums::SetUp();
    Bind_Proximity_Settings(&radio_radar_, &guardar_cercanas_);
    origen_ = geo_test::Punto(2.0, 41.0);
  }
  // The bound settings are members of this fixture, which gtest destroys after each test, so the
  // pointers must be cleared here or later searches would read dead objects.
  void TearDown() override {
    Bind_Proximity_Settings(nullptr, nullptr);
    ConDatums::TearDown();
  }

  // The bearing is given in degrees and converted, since Move is passed radians; 0 is north and 90
  // is east.
  TPuntoCoord A(double grados, double metros) const {
    TPuntoCoord p;
    origen_.Move(p, grados * kGrado, metros);
    return p;
  }
  // A waypoint with a radius (0: none) and a direction in degrees (negative: none).
  TBaliza* Agrega(TBalizasBase& lista, TPuntoCoord const& donde, float radio, int direccion = -1,
                  int32_t posicion = -1) {
    auto* b = new TBaliza;
    b->posicion = donde;
    b->radio.Set(radio);
    // The direction is kept in steps of two degrees to fit its eight bits: 90 is stored as 45, and
    // an odd degree loses one.
    uint32_t const d = direccion < 0 ? TBaliza::kSinDireccion : static_cast<uint32_t>(direccion / 2);
    // Only the direction bits are replaced; the other bits of pantalla keep the values the
    // constructor gave them.
    b->pantalla = (b->pantalla & ~kMascaraDireccion) | (d << TBaliza::kBitDireccion);
    EXPECT_GE(lista.Insert_Waypoint(b, posicion, false), 0);
    return b;
  }
  // A negative heading is passed on as exactly -1, meaning no heading. The distance goes to
  // distancia_, so each call overwrites the previous one.
  TBaliza* Busca(TBalizas& lista, TPuntoCoord const& p, double rumbo_grados) {
    float const rumbo = rumbo_grados < 0 ? -1.0f : static_cast<float>(rumbo_grados * kGrado);
    return lista.Find_Proximity(p, rumbo, 0, distancia_);
  }

  TfloatConfig radio_radar_{300.0f};
  TboolConfig guardar_cercanas_{true};
  TPuntoCoord origen_;
  double distancia_ = 0.0;
};

TEST_F(ProximidadTest, InsideTheRadiusWithoutHeadingIsAheadAtItsDistance) {
  TBalizas lista;
  TBaliza* b = Agrega(lista, A(0, 80), 100);
  EXPECT_EQ(Busca(lista, origen_, -1), b);
  EXPECT_NEAR(distancia_, 80.0, 0.5);
  EXPECT_EQ(lista.ultimo_cercano, 0);
  // Beyond the radius: nothing, and the last nearest index forgets it.
  EXPECT_EQ(Busca(lista, A(180, 30), -1), nullptr);
  EXPECT_EQ(distancia_, -1.0);
  EXPECT_EQ(lista.ultimo_cercano, -1);
}

// Both waypoints lie due south of a northward heading and inside their 100 m radius, so only the
// distance decides: 80 m is refused, while 40 m is accepted and returned as -40.
TEST_F(ProximidadTest, BehindIsAcceptedOnlyWithinFiftyMetresAndNegated) {
  TBalizas lista;
  Agrega(lista, A(180, 80), 100);
  EXPECT_EQ(Busca(lista, origen_, 0), nullptr);
  EXPECT_EQ(distancia_, -1.0);
  TBalizas cerca;
  TBaliza* b = Agrega(cerca, A(180, 40), 100);
  EXPECT_EQ(Busca(cerca, origen_, 0), b);
  EXPECT_NEAR(distancia_, -40.0, 0.5);
}

TEST_F(ProximidadTest, WaypointDirectionMustBeWithin45DegreesOfTheHeading) {
  TBalizas lista;
  Agrega(lista, A(90, 30), 100, 90);
  // The waypoint points to 90, so headings 60 and 120 are 30 degrees off and pass, while 30 and
  // 150 are 60 degrees off and fail. At 30 m it is near enough to be accepted even from behind, so
  // heading 270 fails on direction alone.
  struct Caso {
    double rumbo;
    bool encontrado;
  };
  for (Caso const c : {Caso{30, false}, Caso{60, true}, Caso{90, true}, Caso{120, true}, Caso{150, false},
                       Caso{270, false}}) {
    EXPECT_EQ(Busca(lista, origen_, c.rumbo) != nullptr, c.encontrado) << c.rumbo;
  }
  // Without a heading there is nothing to compare the direction with.
  EXPECT_NE(Busca(lista, origen_, -1), nullptr);
}

TEST_F(ProximidadTest, SixtyDegreesOffCountsAsAheadOnlyAfterAFind) {
  TBalizas lista;
  TBaliza* b = Agrega(lista, A(60, 80), 100);
  EXPECT_EQ(Busca(lista, origen_, 0), nullptr);
  EXPECT_EQ(Busca(lista, origen_, 60), b);
  // The same question that failed two searches earlier now succeeds, because the find in between
  // widened the tolerance. These calls must stay in this order.
  EXPECT_EQ(Busca(lista, origen_, 0), b);
  EXPECT_GT(distancia_, 0.0);
  // A search that finds nothing narrows the tolerance again.
  EXPECT_EQ(Busca(lista, A(180, 500), 0), nullptr);
  EXPECT_EQ(Busca(lista, origen_, 0), nullptr);
}

TEST_F(ProximidadTest, NegativeDefaultRadiusAppliesToEveryWaypoint) {
  TBalizas lista;
  TBaliza* b = Agrega(lista, A(0, 200), 100);
  EXPECT_EQ(Busca(lista, origen_, -1), nullptr);
  // A negative setting uses its magnitude in place of each waypoint's own radius: 200 m is outside
  // 100 but inside 300.
  radio_radar_ = -300.0f;
  EXPECT_EQ(Busca(lista, origen_, -1), b);
  EXPECT_NEAR(distancia_, 200.0, 1.0);
}

TEST_F(ProximidadTest, LargeRadiiAndDefaultRadiiReachBeyondTheBandAndTheExtent) {
  // 1001 m north with a 2000 m radius lies outside the 1000 m band, which grows to 2000 m.
  TBalizas lista;
  TBaliza* lejos = Agrega(lista, A(0, 1001), 2000);
  // Sorting lets the scan stop early, which is what would lose a waypoint at 1001 m if the band
  // stayed at 1000.
  lista.Sort_Waypoints(TBalizasBase::Compare_Latitude, nullptr);
  EXPECT_EQ(Busca(lista, origen_, -1), lejos);
  EXPECT_NEAR(distancia_, 1001.0, 2.0);

  // A waypoint without a radius of its own uses the default radius, which its extent does not hold.
  TBalizas sin_radio;
  TBaliza* b = Agrega(sin_radio, origen_, 0);
  EXPECT_EQ(Busca(sin_radio, A(0, 100), -1), b);
  EXPECT_EQ(Busca(sin_radio, A(0, 400), -1), nullptr);
  // A default radius below 1 m gives way to the route waypoints' (50 m).
  radio_radar_ = 0.0f;
  EXPECT_EQ(Busca(sin_radio, A(0, 40), -1), b);
  EXPECT_EQ(Busca(sin_radio, A(0, 60), -1), nullptr);
}

TEST_F(ProximidadTest, ScanStopsEarlyOnlyWhileTheLatitudeOrderHolds) {
  TBalizas lista;
  TBaliza* cerca = Agrega(lista, A(0, 80), 100);
  Agrega(lista, A(0, 5000), 100);
  lista.Sort_Waypoints(TBalizasBase::Compare_Latitude, nullptr);
  EXPECT_TRUE(lista.orden_latitud);
  EXPECT_EQ(Busca(lista, origen_, -1), cerca);
  // A waypoint far north put first breaks the order: the list is then scanned whole.
  Agrega(lista, A(0, 4000), 100, -1, 0);
  // With the flag still set, the scan could stop at the 4000 m waypoint now in front and never
  // reach the one at 80 m.
  EXPECT_FALSE(lista.orden_latitud);
  EXPECT_EQ(Busca(lista, origen_, -1), cerca);
  lista.Sort_Waypoints(TBalizasBase::Compare_Latitude, nullptr);
  EXPECT_TRUE(lista.orden_latitud);
  // A waypoint moved through the element model drops the order too.
  TPuntoCoord nueva = A(0, 3000);
  cerca->Desplaza_a(nueva, 0);
  EXPECT_FALSE(lista.orden_latitud);
}

TEST_F(ProximidadTest, TiesKeepTheEarlierWaypoint) {
  TBalizas lista;
  TBaliza* primero = Agrega(lista, A(90, 60), 100);
  Agrega(lista, A(90, 60), 100);
  EXPECT_EQ(Busca(lista, origen_, -1), primero);
}

TEST_F(ProximidadTest, WithoutAttachmentsWaypointsCountOnlyWhenNearWaypointsAreSaved) {
  guardar_cercanas_ = false;
  TBalizas lista;
  TBaliza* b = Agrega(lista, A(0, 50), 100);
  EXPECT_EQ(Busca(lista, origen_, -1), nullptr);
  // With saving off, a list takes part only once it has a container, so the same waypoint is now
  // found.
  lista.contenedor = new TContenedor(&lista);
  EXPECT_EQ(Busca(lista, origen_, -1), b);
}

TEST_F(ProximidadTest, UnsetPositionChangesNothing) {
  TBalizas lista;
  Agrega(lista, A(0, 50), 100);
  ASSERT_NE(Busca(lista, origen_, -1), nullptr);
  EXPECT_EQ(Busca(lista, TPuntoCoord(), -1), nullptr);
  EXPECT_EQ(distancia_, -1.0);
  // The search gives null and -1 like a failed one, but the remembered index stays at 0, whereas a
  // real miss resets it to -1.
  EXPECT_EQ(lista.ultimo_cercano, 0);
}

TEST_F(ProximidadTest, LayerListsFollowTheirLayer) {
  TBalizasPOIs radares;
  TCapaPolilineas capa(nullptr, 0);
  radares.capa = &capa;
  radares.radar = 1;
  TBaliza* b = Agrega(radares, A(0, 50), 100);
  EXPECT_EQ(Busca(radares, origen_, -1), b);
  // Switching the layer off hides the whole list and also clears the remembered index.
  capa.encendida = 0;
  EXPECT_EQ(Busca(radares, origen_, -1), nullptr);
  EXPECT_EQ(radares.ultimo_cercano, -1);
}

TEST_F(ProximidadTest, ListsBeyondTheLimitAreSkippedAndLoggedOnce) {
  std::string const ruta = quorv_test::TempDir() + "/proximidad.log";
  TRegistra registro(plat::InternalName(ruta.c_str()).c_str(), true, true, true, true);
  TRegistra* const anterior = TRegistra::Comun();
  TRegistra::Set_Comun(&registro);
  TBalizas lista;
  lista.nom = "radares.wpt";
  ASSERT_TRUE(lista.Reserve_Packed(TBalizas::kMaxProximidad + 1));
  // One waypoint over the limit, all at the search position, so a null result can only come from
  // the list being skipped.
  for (int32_t i = 0; i <= TBalizas::kMaxProximidad; ++i) lista.New_Waypoint()->posicion = origen_;
  EXPECT_EQ(Busca(lista, origen_, -1), nullptr);
  EXPECT_EQ(Busca(lista, origen_, -1), nullptr);
  // The previous log goes back before the local one is destroyed at the end of the test.
  TRegistra::Set_Comun(anterior);
  std::string const texto = quorv_test::ReadFileBytes(ruta);
  size_t const primera = texto.find("radares.wpt");
  ASSERT_NE(primera, std::string::npos) << texto;
  EXPECT_NE(texto.find("15001"), std::string::npos) << texto;
  // Two searches ran, so a second mention of the name would mean the notice was repeated.
  EXPECT_EQ(texto.find("radares.wpt", primera + 1), std::string::npos) << texto;
}

}  // namespace
