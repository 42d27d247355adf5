// The document's reverse geocodes and altitudes as the moving objects' reader threads ask them, while
// the user-interface thread opens and closes maps and reliefs.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/facade/datos_quorv_gps.h"
#include "engine/maps/elevation/relieve.h"
#include "engine/maps/mapa.h"
#include "engine/navigation/red_mapa.h"
#include "engine/vectormaps/geo_code.h"
#include "engine/vectormaps/mapa_vectorial.h"
#include "tests/maps/elevation/dem_fixture.h"
#include "tests/support/datums_programa.h"
#include "tests/support/nombre_fitx.h"

namespace {

std::string const kAndorra = std::string(QUORV_BIN_DIR) + "/maps/Andorra.vmap";

TMapa* Abre_Andorra(TDatos_QuorvGPS& doc) {
  auto* mapa = new TMapa(&doc.maps);
  DString error;
  EXPECT_TRUE(mapa->Lee(TStringNomFitx(kAndorra.c_str()), error, nullptr)) << error.c_str();
  mapa->flags |= TElementoGPS::kFlagVisible;
  if (mapa->Vector_Map == nullptr || !doc.maps.Add_Map(mapa, 0, error, nullptr, nullptr, nullptr)) {
    delete mapa;
    return nullptr;
  }
  return mapa;
}

TEST(ServiciosDocumentoThreads, ReadersGeocodeWhileMapsAndReliefsComeAndGoAndNeverWaitForAChange) {
  quorv_test::Carga_Datums_Del_Programa();
  dem_test::Carga_Catalogos();
  std::string const qdem = dem_test::Hace_Qdem(dem_test::kVentana, "ventana_hilos", "--cell 128x128 --encoding 9");
  TDatos_QuorvGPS doc;
  TMapa* mapa = Abre_Andorra(doc);
  ASSERT_NE(mapa, nullptr);
  // A street: a node of the map's road network that the map names.
  auto* vectorial = static_cast<TMapaVectorialFast*>(mapa->Vector_Map);
  ASSERT_NE(vectorial->redes, nullptr);
  TRedMapa& red = *vectorial->redes->Select_Network(false);
  TPuntoCoord calle;
  TGeoCode esperado;
  for (int32_t n = 1; n < red.num_nodos && esperado.calle.IsEmpty(); n += 37) {
    if (red.Node_Coordinate(n, calle) && !doc.Coords_a_Geocode(calle, 30.0f, esperado, -1.0f)) esperado.calle.Empty();
  }
  ASSERT_FALSE(esperado.calle.IsEmpty());
  std::string const nombre_calle = esperado.calle.c_str();

  std::atomic<bool> fin{false};
  std::atomic<int> preguntas{0};
  std::atomic<int> distintas{0};
  auto lector = [&] {
    while (!fin.load()) {
      TGeoCode g;
      // While a change holds the maps the answer is false at once; otherwise the street.
      if (doc.Coords_a_Geocode(calle, 30.0f, g, -1.0f) && nombre_calle != g.calle.c_str()) ++distintas;
      float const a = doc.Get_Altitude(calle, -9999.0f);
      if (!(a == -9999.0f || (a > 500.0f && a < 3000.0f))) ++distintas;
      ++preguntas;
    }
  };
  std::thread a(lector), b(lector);
  // The user-interface thread's changes, until the readers have asked often enough.
  int vueltas = 0;
  while (vueltas < 4 || preguntas.load() < 400) {
    TMapa* otro = Abre_Andorra(doc);
    ASSERT_NE(otro, nullptr);
    TRelieve* r = doc.Load_DEM(quorv_test::Nombre(qdem).c_str(), 0, false, "/nothread", true);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(doc.maps.Remove_Map(otro));
    {
      // A relief closes under the locks it opened under.
      TCriticalSectionLock pintado(doc.maps.Paint_Lock(), true);
      TCjtoCharts::TBloqueoCambio cambio(doc.maps);
      doc.relieves.Delete_At(0);
      doc.maps.Refresh_Draw_List();
    }
    ++vueltas;
  }
  fin.store(true);
  a.join();
  b.join();
  EXPECT_EQ(distintas.load(), 0);

  // A change held by this thread: a reader's question answers false at once, and the street after.
  doc.maps.Hold_Change_For_Testing(true);
  bool durante = true;
  std::thread retenido([&] { durante = doc.Coords_a_Geocode(calle, 30.0f, esperado, -1.0f); });
  retenido.join();
  doc.maps.Hold_Change_For_Testing(false);
  EXPECT_FALSE(durante);
  bool despues = false;
  TGeoCode g;
  std::thread libre([&] { despues = doc.Coords_a_Geocode(calle, 30.0f, g, -1.0f); });
  libre.join();
  EXPECT_TRUE(despues);
  EXPECT_STREQ(g.calle.c_str(), nombre_calle.c_str());
}

}  // namespace
