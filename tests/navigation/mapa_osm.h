#pragma once

// A vector map made by make_vmap's library from a small OpenStreetMap extract of the fixtures, opened
// as the program opens maps, with a routing engine over its primary road network. The network counts
// the road shapes asked of it (slot 97). OpenStreetMap node ids name the network's nodes, way ids its
// road ids.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <string>

#include "engine/base/string_nom_fitx.h"
#include "engine/geo/polilinea_coords.h"
#include "engine/maps/layers/capas_polilineas_main.h"
#include "engine/navigation/routing_engine.h"
#include "engine/vectormaps/mapa_vectorial.h"
#include "engine/vectormaps/red_mapa_mpvf.h"
#include "tests/support/datums_programa.h"
#include "tests/support/test_env.h"
#include "tools/writer/osm_reader.h"
#include "tools/writer/osm_vmap.h"
#include "tools/writer/vmap_writer.h"

namespace mapa_osm {

class TRedContadora : public TRedMapaMPVF {
 public:
  using TRedMapaMPVF::TRedMapaMPVF;
  bool Get_Link_Geometry(int32_t id_carretera, TPuntoCoord const& desde, TPuntoCoord const& hasta,
                         TPolilineaCoords& polilinea, int32_t modo) override {
    ++formas;
    return TRedMapaMPVF::Get_Link_Geometry(id_carretera, desde, hasta, polilinea, modo);
  }
  int32_t formas = 0;
};

struct TMapaOsm {
  TMapaVectorialFast mapa{nullptr};
  TRoutingEngine motor{nullptr};
  TRedContadora* red = nullptr;
  TIdsCarretera ids;
  std::map<int64_t, int32_t> nodos;

  // The extract of the fixtures folder, made into a map in the test's folder.
  void Carga(std::string const& extracto) {
    quorv_test::Carga_Datums_Del_Programa();
    TOsmExtracto osm;
    std::string e;
    ASSERT_TRUE(osm.Read_File(std::string(QUORV_FIXTURES_DIR) + "/navigation/" + extracto, e)) << e;
    TCapasPolilineasMain capas;
    TVmapFichero m;
    ASSERT_TRUE(Build_Vmap_From_Osm(osm, TOsmVmapOpciones(), capas, m, e, &ids)) << e;
    std::string const ruta = quorv_test::TempDir() + "/" + extracto + ".vmap";
    ASSERT_TRUE(Write_Vmap(m, ruta, e)) << e;
    delete mapa.redes;
    red = new TRedContadora(&mapa, true);
    mapa.redes = new TRedesMapa(red, new TRedMapaMPVF(&mapa, false));
    DString error;
    ASSERT_TRUE(mapa.Open_Map_File(TStringNomFitx(ruta.c_str()), error, nullptr, nullptr, false)) << error.c_str();
    ASSERT_TRUE(red->Is_Loaded());
    motor.Start_Network = motor.End_Network = red;
    motor.Multi_Network = 0;
    // Each way end and shared node of the extract is the network node at its position.
    for (TOsmNodo const& n : osm.nodos) {
      TPuntoCoord p;
      p.Set_Grados(TPuntoGrados(n.lon, n.lat));
      double mejor = std::numeric_limits<double>::max();
      int32_t cual = -1;
      for (int32_t k = 1; k < red->num_nodos; ++k) {
        TPuntoCoord q;
        if (!motor.Node_Coordinate(k, q)) continue;
        double const d = p.Distance(q, 1);
        if (d < mejor) mejor = d, cual = k;
      }
      if (mejor < 1.0) nodos[n.id] = cual;
    }
  }
  int32_t Nodo(int64_t id) const {
    auto it = nodos.find(id);
    return it == nodos.end() ? -1 : it->second;
  }
  int32_t Carretera(int64_t via) const {
    auto it = ids.find(via);
    return it == ids.end() ? -1 : it->second;
  }
};

}  // namespace mapa_osm
