#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "engine/elements/campos.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/maps/mapa.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "engine/navigation/red_mapa.h"
#include "engine/tracks/vol_gps.h"
#include "engine/vectormaps/mapa_vectorial.h"
#include "tests/support/datums_programa.h"

namespace {

// The road field at the current moving object's position on the Andorra map, asked on the UI thread
// and from a reader thread; the reader never waits while a change of the maps is being made.
TEST(DatosQuorvGPSThreads, RoadFieldAtTheMobileNeverWaitsForAChange) {
  quorv_test::Carga_Datums_Del_Programa();
  TDatos_QuorvGPS doc;
  TValCampo v;
  ASSERT_TRUE(doc.Retorna_Val_Campo_Global(218, v));
  EXPECT_STREQ(v.texto.c_str(), "--");
  EXPECT_DOUBLE_EQ(v.numero, -1.0);

  auto* mapa = new TMapa(&doc.maps);
  DString error;
  std::string const fichero = std::string(QUORV_BIN_DIR) + "/maps/Andorra.vmap";
  ASSERT_TRUE(mapa->Lee(TStringNomFitx(fichero.c_str()), error, nullptr)) << error.c_str();
  ASSERT_NE(mapa->Vector_Map, nullptr);
  mapa->flags |= TElementoGPS::kFlagVisible;
  ASSERT_TRUE(doc.maps.Add_Map(mapa, 0, error, nullptr, nullptr, nullptr)) << error.c_str();

  // A street: a node of the map's road network.
  auto* vectorial = static_cast<TMapaVectorialFast*>(mapa->Vector_Map);
  ASSERT_NE(vectorial->redes, nullptr);
  TRedMapa& red = *vectorial->redes->Select_Network(false);
  TPuntoCoord calle;
  int32_t esperado = -1;
  for (int32_t n = 1; n < red.num_nodos && esperado < 0; n += 37) {
    if (red.Node_Coordinate(n, calle) && !vectorial->Find_Road_Link(calle, esperado)) esperado = -1;
  }
  ASSERT_GE(esperado, 0);
  auto* movil = new TDatosMovilMovingMap(&doc.flota);
  movil->historia->puntos[TDatosMovilMovingMap::kPuntosHistoria - 1].posicion = calle;
  doc.flota.Anyade_Movil(movil);
  doc.flota.Select_Mobile(movil);
  ASSERT_TRUE(doc.Retorna_Val_Campo_Global(218, v));
  EXPECT_DOUBLE_EQ(v.numero, esperado);
  EXPECT_STREQ(v.texto.c_str(), std::to_string(esperado).c_str());

  // A change holds the maps: the reader gets "--" at once, and the number once the change is over.
  doc.maps.Hold_Change_For_Testing(true);
  TValCampo durante;
  std::thread lector([&] { doc.Retorna_Val_Campo_Global(218, durante); });
  lector.join();
  doc.maps.Hold_Change_For_Testing(false);
  EXPECT_STREQ(durante.texto.c_str(), "--");
  TValCampo despues;
  std::thread otro([&] { doc.Retorna_Val_Campo_Global(218, despues); });
  otro.join();
  EXPECT_DOUBLE_EQ(despues.numero, esperado);
}

}  // namespace
