// The search for points of interest near a place, on the maps of the document's map set: which maps
// are asked, with which category, and the order the places come back in.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/base/vectores.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/vectormaps/geo_code.h"
#include "engine/maps/cjto_charts.h"
#include "engine/maps/layers/capa_polilineas.h"
#include "engine/maps/mapa.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"
#include "tests/support/mapa_vectorial_doble.h"

namespace {

// A map that covers the place or not, as the test says.
class MapaCubre : public TMapa {
 public:
  MapaCubre(TElementoGPS* padre, bool cubre) : TMapa(padre), cubre_(cubre) {}
  bool Contains_Coord(TPuntoCoord const& /*punto*/, int32_t /*flags*/) override { return cubre_; }

 private:
  bool cubre_;
};

// The offset is added to the raw longitude of the searched place, so it is in the units `Set_Raw`
// takes and a smaller one means a nearer point.
struct TPoiPrueba {
  std::string nombre;
  int32_t desplazamiento;
};

// A vector map whose category search answers its points at offsets east of the place.
class VectorialPOIs : public quorv_test::TMapaVectorialDoble {
 public:
  VectorialPOIs(TElementoGPS* padre, std::vector<TPoiPrueba> puntos)
      : quorv_test::TMapaVectorialDoble(padre), puntos_(std::move(puntos)) {}
  using quorv_test::TMapaVectorialDoble::Search_POI;
  // Ignores the text, sublayers and monitor, and adds to the results in the order the points were
  // given, with no sorting. Any order seen by the test therefore comes from the caller.
  bool Search_POI(TPuntoCoord const& posicion, int32_t codigo, char const* /*texto*/,
                  VectorP<TElementoGPS>& resultados, VectorP<TElementoGPS>* /*subcapas*/,
                  TMonitorProc* /*monitor*/) override {
    // Recorded on every call, so the list shows whether this map was asked, how often and with
    // which category.
    codigos.push_back(codigo);
    for (TPoiPrueba const& p : puntos_) {
      auto* g = new TGeoCode();
      g->nombre = p.nombre.c_str();
      g->posicion.Set_Raw(posicion.lon + p.desplazamiento, posicion.lat);
      resultados.Insert(g);
    }
    return true;
  }
  std::vector<int32_t> codigos;

 private:
  std::vector<TPoiPrueba> puntos_;
};

TEST(ProximidadPOIs, TheMapsAtThePlaceAnswerNearestFirst) {
  TVisor_QuorvGPSPocket visor;
  auto* documento = new TDatos_QuorvGPS_Pocket(&visor.elemento);
  visor.Bind_Document(documento);
  TCjtoCharts& mapas = documento->maps;
  struct Mapa {
    char const* fichero;
    bool cubre;
    std::vector<TPoiPrueba> puntos;
  };
  // Taken in map order the points would come out as 3000, 2000, 1000, so the expected answer needs
  // sorting both within a map and across maps. The third map holds the closest point, at 10, but
  // does not cover the place: asked by mistake, it would head the list.
  std::vector<Mapa> const definidos = {
      {"/m/a.vmap", true, {{"a far", 3000}, {"a mid", 2000}}},
      {"/m/b.vmap", true, {{"b near", 1000}}},
      {"/m/c.vmap", false, {{"c elsewhere", 10}}},
  };
  std::vector<VectorialPOIs*> vectoriales;
  for (Mapa const& m : definidos) {
    auto* mapa = new MapaCubre(&mapas, m.cubre);
    mapa->nom = m.fichero;
    auto* vectorial = new VectorialPOIs(mapa, m.puntos);
    mapa->Vector_Map = vectorial;
    vectoriales.push_back(vectorial);
    mapas.Loaded_Maps.Insert(mapa);
    mapas.Drawn_Maps.Insert(mapa);
  }
  TCapaPolilineas categoria(nullptr, 0);
  categoria.id = 77;

  struct Caso {
    char const* mapa;
    std::vector<std::string> lugares;
    std::vector<size_t> preguntados;
  };
  // An empty name and "/routingmap" ask the maps that cover the place. A file name picks one map,
  // ignoring case and folder, even when it does not cover the place, as "c.vmap" shows. An unknown
  // name asks none.
  std::vector<Caso> const casos = {
      {"", {"b near", "a mid", "a far"}, {0, 1}},
      {"/routingmap", {"b near", "a mid", "a far"}, {0, 1}},
      {"B.VMAP", {"b near"}, {1}},
      {"c.vmap", {"c elsewhere"}, {2}},
      {"none.vmap", {}, {}},
  };
  for (Caso const& k : casos) {
    // The maps are shared by all the cases; without this the second case would find {77, 77} on
    // the first map.
    for (VectorialPOIs* v : vectoriales) v->codigos.clear();
    TGeoCode lugar;
    lugar.tipo = TGeoCode::kTipoOrdinario;
    lugar.posicion.Set_Raw(1000000, 2000000);
    VectorP<TElementoGPS> encontrados(0, 8, false);
    VectorP<TGeoCode> lugares(0, 8, true);
    // Success is expected even for "none.vmap", where nothing is found.
    EXPECT_TRUE(visor.GetProximityPOIS(4, &categoria, 2, lugar, k.mapa, encontrados, lugares));
    std::vector<std::string> nombres;
    for (int32_t i = 0; i < lugares.Count(); ++i) nombres.emplace_back(lugares[i].nombre.c_str());
    EXPECT_EQ(nombres, k.lugares) << k.mapa;
    for (size_t i = 0; i < vectoriales.size(); ++i) {
      // `preguntados` holds indexes into `definidos`, which `vectoriales` follows in order.
      bool const preguntado = std::find(k.preguntados.begin(), k.preguntados.end(), i) != k.preguntados.end();
      EXPECT_EQ(vectoriales[i]->codigos, preguntado ? std::vector<int32_t>{77} : std::vector<int32_t>{})
          << k.mapa << " map " << i;
    }
    // Each place carries its distance from where the search was made.
    for (int32_t i = 1; i < lugares.Count(); ++i) {
      EXPECT_LE(lugares[i - 1].distancia, lugares[i].distancia);
    }
  }
  // The viewer is still bound to the document, so it is shut down before the document is deleted.
  visor.Shutdown();
  delete documento;
}

}  // namespace
