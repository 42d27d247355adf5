// The next points ahead on the followed route: the speed cameras and the typed points of interest
// the data fields show as distances.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/elements/baliza.h"
#include "engine/facade/balizas_pois.h"
#include "engine/facade/config.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/geo/polilinea_coords.h"
#include "engine/geo/proyeccion.h"
#include "engine/gps/error_pr.h"
#include "engine/graphics/zoom_scrolls.h"
#include "engine/maps/layers/capa_polilineas.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "engine/tracks/ruta.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"
#include "tests/geo/entorno_geo.h"
#include "tests/support/test_env.h"

namespace {

// UTM zone 31: the route runs east from here, in legs of 500 m.
constexpr double kX0 = 380000.0;
constexpr double kY0 = 4710000.0;
constexpr int kTramos = 6;
constexpr double kTramo = 500.0;
// Route lengths are great-circle lengths, UTM metres are not ground metres: within 0.4 %.
constexpr double kTolerancia = 0.004;

uint32_t g_tick = 1000;
uint32_t g_paso = 0;
// Each reading moves on by the test's step, so a pass can be made to look slow.
uint32_t Tick() { return g_tick += g_paso; }

class PuntosAdelante : public geo_test::ConDatums {
 protected:
  void SetUp() override {
    geo_test::ConDatums::SetUp();
    Set_Reloj_Vista(&Tick);
    g_paso = 0;
    utm_.Create(0);
    utm_.Set_Zone(('T' << 8) | 31);
    documento_ = new TDatos_QuorvGPS_Pocket(&visor_.elemento);
    visor_.Bind_Document(documento_);
    documento_->visor = &visor_;
    ruta_ = std::make_unique<TRuta>(nullptr);
    for (int k = 0; k <= kTramos; ++k) {
      auto* b = new TBaliza(ruta_.get());
      b->posicion = En(k * kTramo, 0.0);
      ruta_->Insert_Waypoint(b, -1, false);
    }
    for (int k = 0; k < kTramos; ++k) {
      auto* t = new TPolilineaCoords();
      for (int j = 0; j <= 10; ++j) t->puntos.New_Item() = En(k * kTramo + j * kTramo / 10, 0.0);
      t->Update_Extent();
      t->Compute_Length();
      ruta_->Set_Segment(t, k, false);
    }
    movil_ = documento_->flota.Anyade_Movil(new TDatosMovilMovingMap(&documento_->flota, documento_));
    documento_->flota.Set_Current_Mobile(movil_);
    movil_->ruta = ruta_.get();
    radares_ = new TBalizasPOIs(&documento_->pois);
    radares_->radar = 1;
    documento_->pois.Insert_Child(radares_, -1);
    capa_fuel_ = std::make_unique<TCapaPolilineas>(nullptr, 0);
    capa_fuel_->nom = "Fuel";
    fuel_ = new TBalizasPOIs(&documento_->pois);
    fuel_->capa = capa_fuel_.get();
    documento_->pois.Insert_Child(fuel_, -1);
    static_cast<TstringConfig&>(TConfig::Global().DistToNext_Poi_Types) = "Fuel";
  }
  void TearDown() override {
    static_cast<TstringConfig&>(TConfig::Global().DistToNext_Poi_Types) = "";
    movil_->ruta = nullptr;
    visor_.Shutdown();
    delete documento_;
    Set_Reloj_Vista(nullptr);
    geo_test::ConDatums::TearDown();
  }
  // The point `a_lo_largo` metres east of the start and `norte` north.
  TPuntoCoord En(double a_lo_largo, double norte) {
    TPuntoCoord p;
    EXPECT_TRUE(utm_.Unproject(vector3D(kX0 + a_lo_largo, kY0 + norte, 0.0), p, -1));
    return p;
  }
  // A point of the layer; its direction in degrees (-1 none).
  TBaliza* Punto(TBalizasPOIs* capa, double a_lo_largo, double norte, int direccion) {
    auto* b = new TBaliza(capa);
    b->posicion = En(a_lo_largo, norte);
    uint32_t const d = direccion < 0 ? TBaliza::kSinDireccion : static_cast<uint32_t>(direccion / 2);
    b->pantalla = (b->pantalla & ~(0xFFu << TBaliza::kBitDireccion)) | (d << TBaliza::kBitDireccion);
    capa->Insert_Waypoint(b, -1, false);
    return b;
  }
  // The object `metros` along the route.
  void Objeto_En(double metros) {
    movil_->distancia_ruta = static_cast<float>(metros);
    movil_->posicion_ruta = static_cast<float>(std::floor(metros / kTramo) + 0.5);
  }
  TEntradaSiguiente* Entradas() { return ruta_->Search_Cache(false); }

  TVisor_QuorvGPSPocket visor_;
  TDatos_QuorvGPS_Pocket* documento_ = nullptr;
  TProyeccion utm_;
  std::unique_ptr<TRuta> ruta_;
  TDatosMovilMovingMap* movil_ = nullptr;
  TBalizasPOIs* radares_ = nullptr;
  TBalizasPOIs* fuel_ = nullptr;
  std::unique_ptr<TCapaPolilineas> capa_fuel_;
};

TEST_F(PuntosAdelante, TheNearestQualifyingCameraAndEachTypeAreAhead) {
  // Not reported: 31 m beside the route, pointing the opposite way (west), less than 2 m ahead.
  Punto(radares_, 600.0, 31.0, -1);
  Punto(radares_, 700.0, 0.0, 270);
  Punto(radares_, 400.0 + 1.0, 0.0, -1);
  // Reported: pointing east within a quarter turn, and one without direction further on.
  TBaliza* camara = Punto(radares_, 900.0, 5.0, 80);
  TBaliza* siguiente = Punto(radares_, 1300.0, 0.0, -1);
  TBaliza* gasolinera = Punto(fuel_, 1100.0, -10.0, -1);
  // Behind the object.
  Punto(radares_, 200.0, 0.0, -1);
  Objeto_En(400.0);
  visor_.Update_Route_Points_Ahead();
  TEntradaSiguiente* e = Entradas();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e[0].estado, 1);
  EXPECT_EQ(e[0].elemento, camara);
  EXPECT_NEAR(e[0].distancia, 900.0, kTolerancia * 900.0);
  EXPECT_EQ(e[1].estado, 1);
  EXPECT_EQ(e[1].elemento, gasolinera);
  EXPECT_NEAR(e[1].distancia, 1100.0, kTolerancia * 1100.0);
  // A found point shows centred on its position.
  EXPECT_EQ(camara->Posicion_Texto(), 5u);
  // Passing the camera keeps it until it lies 100 m behind; then the next one.
  Objeto_En(990.0);
  visor_.Update_Route_Points_Ahead();
  EXPECT_EQ(e[0].elemento, camara);
  Objeto_En(1001.0);
  visor_.Update_Route_Points_Ahead();
  EXPECT_EQ(e[0].elemento, siguiente);
  EXPECT_NEAR(e[0].distancia, 1300.0, kTolerancia * 1300.0);
  EXPECT_EQ(e[1].elemento, gasolinera);
  // Past everything: none ahead.
  Objeto_En(2000.0);
  visor_.Update_Route_Points_Ahead();
  EXPECT_EQ(e[0].estado, 2);
  EXPECT_EQ(e[0].elemento, nullptr);
  EXPECT_EQ(e[0].distancia, -1.0f);
  EXPECT_EQ(e[1].estado, 2);
}

TEST_F(PuntosAdelante, AtTheStartEveryEntryIsNone) {
  Punto(radares_, 300.0, 0.0, -1);
  Punto(fuel_, 300.0, 0.0, -1);
  Objeto_En(1.0);
  visor_.Update_Route_Points_Ahead();
  TEntradaSiguiente* e = Entradas();
  ASSERT_NE(e, nullptr);
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(e[k].estado, 2) << k;
    EXPECT_EQ(e[k].distancia, -1.0f) << k;
    EXPECT_EQ(e[k].elemento, nullptr) << k;
  }
  // Without a followed route nothing is made.
  movil_->ruta = nullptr;
  ruta_->Reset_Search_Cache();
  Objeto_En(100.0);
  visor_.Update_Route_Points_Ahead();
  EXPECT_EQ(Entradas()[0].estado, 0);
}

TEST_F(PuntosAdelante, ASlowPassIsLogged) {
  std::string const fichero = quorv_test::TempDir() + "/quorvgps_log.txt";
  Punto(radares_, 300.0, 0.0, -1);
  Objeto_En(100.0);
  struct Caso {
    uint32_t paso;
    bool anotado;
  };
  // The pass reads the tick twice.
  Caso const casos[] = {{5, false}, {11, true}};
  for (Caso const& caso : casos) {
    std::remove(fichero.c_str());
    ruta_->Reset_Search_Cache();
    {
      TRegistraGPS registro;
      g_paso = caso.paso;
      visor_.Update_Route_Points_Ahead();
      g_paso = 0;
    }
    std::string const texto = quorv_test::ReadFileBytes(fichero);
    EXPECT_EQ(texto.find(std::string("Calulated route radars! dt=") + std::to_string(caso.paso)) != std::string::npos,
              caso.anotado)
        << texto;
  }
}

}  // namespace
