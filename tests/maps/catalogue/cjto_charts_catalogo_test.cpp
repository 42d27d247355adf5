/*
 * Checks which children the map set lists in the element tree, and in what order, while its tree
 * position moves and its catalogue is detached. The fixture writes maps and grids to disk, scans
 * them into a real catalogue, and loads one map and one relief into the set. Each check then reads
 * the names that ObtenHijos returns, where drawn elements come first and catalogue entries follow.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/maps/catalogue/indice_mapas.h"
#include "engine/maps/cjto_charts.h"
#include "engine/maps/elevation/relieve.h"
#include "engine/maps/elevation/relieves.h"
#include "tests/maps/catalogue/catalogo_fixture.h"

namespace {

using namespace catalogo_test;

// The element tree under the loaded-map set: the drawn maps, then what the catalogue holds at the
// tree position and is not loaded.
class CatalogueInTree : public Catalogo {
 protected:
  // The files are not written in name order, so the sorted listings below do not simply repeat the
  // order of creation.
  void SetUp() override {
    Catalogo::SetUp();
    Imp_Con_Bmp("zeta", 400000, 4600000, 10);
    Imp_Con_Bmp("alfa", 400000, 4600000, 10);
    Imp_Con_Bmp("vector_b", 400000, 4600000, 10);
    Imp_Con_Bmp("vector_a", 400000, 4600000, 10);
    // Remote=1 puts this map in a pass of its own after the local ones: "web" is listed after
    // "zeta".
    Imp_Con_Bmp("web", 400000, 4600000, 10, "", "BitsPerPixel=24\r\nRemote=1\r\n");
    Imp_Con_Bmp("cargado", 400000, 4600000, 10);
    Imp_Con_Bmp("lejos", 600000, 4700000, 10);
    Qdem("rejilla_b", 20, 30.0, 400000.0);
    // The cells are coarser than those of rejilla_b, yet rejilla_a is listed first: the tree
    // orders grids by name, not by resolution.
    Qdem("rejilla_a", 20, 60.0, 400000.0);
    Qdem("en_relieves", 20, 30.0, 400000.0);
    catalogo.Load_Or_Scan(nullptr, true);
    ASSERT_EQ(catalogo.Maps.Count(), 7);
    ASSERT_EQ(catalogo.Dems.Count(), 3);
    // Vector data is told by the entry's vector file.
    for (char const* v : {"vector_a.imp", "vector_b.imp"})
      catalogo.Find_Map_By_File(N(Mapa(v)))->Vector_File = N(Mapa("datos.mpvf"));
    set.Catalogue = &catalogo;
    set.Relief_Set = &relieves;
    // The relief carries the file name of a catalogued grid, which is how the test sees that a
    // grid already in the relief set is not listed twice.
    auto* relieve = new TRelieve(&relieves);
    relieve->nom = N(Mapa("en_relieves.qdem"));
    relieves.Own_Reliefs.Insert(relieve);
    relieves.Rebuild_All();
    // This file is in the catalogue too, so "cargado" must appear once, as a drawn map.
    auto* m = new TMapa(&set);
    DString error;
    ASSERT_TRUE(m->Lee(N(Mapa("cargado.imp")), error, nullptr)) << Texto(error);
    bool falta = false;
    ASSERT_TRUE(set.Add_Map(m, 1, error, &falta, nullptr, nullptr)) << Texto(error);
  }
  std::vector<std::string> Hijos(std::vector<uint32_t>* flags = nullptr) {
    VectorP<TElementoGPS> hijos(10, 10, false);
    set.ObtenHijos(hijos);
    std::vector<std::string> v;
    for (int32_t i = 0; i < hijos.Count(); ++i) {
      v.emplace_back(hijos[i].nom.nom_fitx_sinext().c_str());
      // Bit 64 alone is kept, giving 64 for drawn elements and 0 for catalogue entries.
      if (flags != nullptr) flags->push_back(hijos[i].flags & 64);
    }
    return v;
  }
  // Declared before the set that points to them, the catalogue and the reliefs are destroyed after
  // it.
  TIndiceMapas catalogo{nullptr};
  TRelieves relieves{nullptr};
  TCjtoCharts set{nullptr};
};

TEST_F(CatalogueInTree, DrawnMapsThenCatalogueEntriesInThreeSortedPassesThenGrids) {
  set.Tree_Position = Punto(*catalogo.Find_Map_By_File(N(Mapa("alfa.imp"))), 50, 50);
  // The relief set is drawn with the maps; its grid is not listed again.
  std::vector<uint32_t> flags;
  EXPECT_EQ(Hijos(&flags), (std::vector<std::string>{"cargado", "en_relieves", "vector_a", "vector_b", "alfa", "zeta",
                                                     "web", "rejilla_a", "rejilla_b"}));
  EXPECT_EQ(flags, (std::vector<uint32_t>{64, 64, 0, 0, 0, 0, 0, 0, 0}));
  // Without a position, the whole catalogue.
  set.Tree_Position = TPuntoCoord();
  EXPECT_EQ(Hijos(), (std::vector<std::string>{"cargado", "en_relieves", "vector_a", "vector_b", "alfa", "lejos", "zeta",
                                               "web", "rejilla_a", "rejilla_b"}));
  // Far from every map, the drawn maps alone.
  set.Tree_Position = Punto(*catalogo.Find_Map_By_File(N(Mapa("lejos.imp"))), 50, 50);
  EXPECT_EQ(Hijos(), (std::vector<std::string>{"cargado", "en_relieves", "lejos"}));
  set.Catalogue = nullptr;
  EXPECT_EQ(Hijos(), (std::vector<std::string>{"cargado", "en_relieves"}));
}

}  // namespace
