/*
 * Writes rule files that say which layers to switch off when two maps are drawn together, and
 * checks the layers after Apply_Rules. Small string helpers build the XML, Escribe_Reglas stores
 * it where the rule set looks for it, and each MapaDePrueba supplies a map whose vector map points
 * at its own three layers. Apply_Rules loads the file when nothing is loaded yet, matches the
 * drawn maps against both sides of each rule and sets encendida, which Apagadas reads back. Loaded
 * rules stay in the object, so a test that needs another file to be read takes a new
 * TMapCombinationSet.
 */
#include "engine/maps/layers/map_combination_set.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/maps/layers/capa_polilineas.h"
#include "engine/maps/layers/capas_polilineas.h"
#include "engine/maps/mapa.h"
#include "tests/support/mapa_vectorial_doble.h"
#include "tests/support/test_env.h"

namespace {

using quorv_test::TMapaVectorialDoble;

constexpr int kCapas[] = {10, 20, 30};

// A drawn map with a vector map of three layers (ids 10, 20, 30), all switched on.
struct MapaDePrueba {
  MapaDePrueba(char const* fichero, int32_t id, bool visible) : mapa(nullptr), estilos(nullptr, 0) {
    mapa.nom = fichero;
    mapa.flags = visible ? TElementoGPS::kFlagVisible : 0;
    auto* vectorial = new TMapaVectorialDoble(&mapa);
    vectorial->id_red = id;
    vectorial->estilos = &estilos;
    mapa.Vector_Map = vectorial;
    // The id serves as name because the names have to differ: Add_Layer returns the existing layer
    // when the name is already in the set.
    for (int c : kCapas) estilos.Add_Layer(std::to_string(c).c_str(), true, -1.0f, nullptr, nullptr, 1.0f, c);
  }
  // The ids of the layers switched off, in id order.
  std::vector<int> Apagadas() {
    std::vector<int> apagadas;
    for (int c : kCapas) {
      TCapaPolilineas* capa = estilos.Find_Layer_By_Id(c);
      // Rules act on encendida and not on the visible flag, so this is the field to look at.
      if (capa != nullptr && capa->encendida == 0) apagadas.push_back(c);
    }
    return apagadas;
  }
  TMapa mapa;
  TCapasPolilineas estilos;
};

// Apply_Rules takes no path, so the file has to lie under this exact name in the temporary folder.
std::string Ruta_Reglas() { return quorv_test::TempDir() + "/" + TMapCombinationSet::kFichero; }

void Escribe_Reglas(std::string const& texto) {
  ASSERT_TRUE(quorv_test::WriteFileBytes(Ruta_Reglas(), texto));
}

// xmllint ends with 0 for well-formed text. It judges the test's own XML apart from the engine's
// reader, so a slip in the helpers is not taken for a refused rule.
bool Bien_Formado(std::string const& ruta) {
  return quorv_test::RunCommand("xmllint --noout '" + ruta + "' 2>/dev/null") == 0;
}

std::string Regla(std::string const& dentro) { return "<MapCombination>" + dentro + "</MapCombination>"; }
// An empty id or type leaves the element out altogether: "5" and "" give a side with an id of 5
// and no type condition.
std::string Lado(char const* nombre, std::string const& id, std::string const& tipo) {
  std::string s = std::string("<") + nombre + ">";
  if (!id.empty()) s += "<id>" + id + "</id>";
  if (!tipo.empty()) s += "<type>" + tipo + "</type>";
  return s + "</" + nombre + ">";
}
// A null visible leaves the element out, which is a case of its own: the layer is then hidden, as
// with "0".
std::string Capa(char const* lado, int id, char const* visible) {
  std::string s = std::string("<") + lado + "><id>" + std::to_string(id) + "</id>";
  if (visible != nullptr) s += std::string("<visible>") + visible + "</visible>";
  return s + "</" + lado + ">";
}
std::string Reglas(std::string const& dentro) { return "<?xml version=\"1.0\"?>\n<MapRules>" + dentro + "</MapRules>\n"; }

struct MapaCaso {
  char const* fichero;
  int32_t id;
  bool visible;
  std::vector<int> apagadas;
};

struct Caso {
  char const* nombre;
  std::string reglas;
  std::vector<MapaCaso> mapas;
};

class MapCombinationSetTest : public ::testing::Test {
 protected:
  // The rule file outlives the test object, so it is removed here; otherwise the next test could
  // read these rules.
  void TearDown() override { std::remove(Ruta_Reglas().c_str()); }
};

TEST_F(MapCombinationSetTest, RulesHideTheLayersOfBothDrawnMaps) {
  ASSERT_TRUE(quorv_test::HavePeer("xmllint"));
  std::string const par = Lado("map1", "5", "") + Lado("map2", "6", "");
  // A rule takes effect when both sides find a map. In the case of a map matching both sides, the
  // two .imp maps go to side 1, side 2 is left without one and nothing is hidden. With three
  // matches for side 1, the maps with ids 3 and 4 stay as they are and the one with id 8 loses
  // layer 10, while id 9 takes side 2 and loses layer 20.
  std::vector<Caso> const casos = {
      {"visible 1 adds nothing, a missing visible hides",
       Reglas(Regla(par + Capa("layer1", 10, "1") + Capa("layer1", 20, nullptr) + Capa("layer2", 30, "0"))),
       {{"C:\\maps\\a.imp", 5, true, {20}}, {"C:\\maps\\b.imp", 6, true, {30}}}},
      {"an id of 1 never matches",
       Reglas(Regla(Lado("map1", "1", "") + Lado("map2", "", "imp") + Capa("layer1", 10, "0") +
                    Capa("layer2", 20, "0"))),
       {{"C:\\maps\\a.imp", 1, true, {}}, {"C:\\maps\\b.imp", 6, true, {}}}},
      {"of three maps matching side 1 the last is used",
       Reglas(Regla(Lado("map1", "", "imp") + Lado("map2", "9", "") + Capa("layer1", 10, "0") +
                    Capa("layer2", 20, "0"))),
       {{"C:\\maps\\a.imp", 3, true, {}},
        {"C:\\maps\\b.IMP", 4, true, {}},
        {"C:\\maps\\c.imp", 8, true, {10}},
        {"C:\\maps\\d.map", 9, true, {20}}}},
      {"a map matching both sides counts for side 1",
       Reglas(Regla(Lado("map1", "", "imp") + Lado("map2", "", "imp") + Capa("layer1", 10, "0") +
                    Capa("layer2", 20, "0"))),
       {{"C:\\maps\\a.imp", 3, true, {}}, {"C:\\maps\\b.imp", 4, true, {}}}},
      {"a hidden map takes no part",
       Reglas(Regla(par + Capa("layer1", 10, "0") + Capa("layer2", 20, "0"))),
       {{"C:\\maps\\a.imp", 5, true, {}}, {"C:\\maps\\b.imp", 6, false, {}}}},
      {"the id matches where the type does not, and a layer not found is skipped",
       Reglas(Regla(Lado("map1", "5", "vmap") + Lado("map2", "", "map") + Capa("layer1", 99, "0") +
                    Capa("layer1", 10, "0") + Capa("layer2", 30, "0"))),
       {{"C:\\maps\\a.imp", 5, true, {10}}, {"C:\\maps\\b.map", 6, true, {30}}}},
      {"a rule without a valid side is dropped, the next one applies",
       Reglas(Regla(Lado("map1", "5", "") + Capa("layer1", 10, "0")) +
              Regla(par + Capa("layer1", 20, "0") + Capa("layer2", 20, "0"))),
       {{"C:\\maps\\a.imp", 5, true, {20}}, {"C:\\maps\\b.imp", 6, true, {20}}}},
      {"ids that do not parse read 0",
       Reglas(Regla(Lado("map1", "five", "") + Lado("map2", "6", "") + Capa("layer1", 10, "0"))),
       {{"C:\\maps\\a.imp", 0, true, {}}, {"C:\\maps\\b.imp", 6, true, {}}}},
      {"other elements are ignored",
       Reglas("<Comment>x</Comment>" + Regla("<note/>" + par + Capa("layer2", 10, "0"))),
       {{"C:\\maps\\a.imp", 5, true, {}}, {"C:\\maps\\b.imp", 6, true, {10}}}},
  };
  for (Caso const& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    Escribe_Reglas(caso.reglas);
    ASSERT_TRUE(Bien_Formado(Ruta_Reglas()));
    // Held by pointer because a MapaDePrueba must not move: its vector map points at its estilos
    // member, and dibujados points at its mapa. Growth of this vector moves the pointers alone.
    std::vector<std::unique_ptr<MapaDePrueba>> mapas;
    VectorP<TMapa> dibujados(10, 10, false);
    for (MapaCaso const& m : caso.mapas) {
      mapas.push_back(std::make_unique<MapaDePrueba>(m.fichero, m.id, m.visible));
      dibujados.Insert(&mapas.back()->mapa);
    }
    // A new rule set for each case, since one that has loaded its file would go on with the rules
    // of the case before.
    TMapCombinationSet reglas;
    reglas.Apply_Rules(dibujados, nullptr);
    EXPECT_EQ(reglas.Loaded, 1);
    for (size_t i = 0; i < mapas.size(); ++i) EXPECT_EQ(mapas[i]->Apagadas(), caso.mapas[i].apagadas) << i;
  }
}

TEST_F(MapCombinationSetTest, ClosingAMapSwitchesItsPartnersLayersOnAgain) {
  Escribe_Reglas(Reglas(Regla(Lado("map1", "5", "") + Lado("map2", "6", "") + Capa("layer1", 10, "0") +
                              Capa("layer2", 20, "0"))));
  MapaDePrueba a("C:\\maps\\a.imp", 5, true);
  MapaDePrueba b("C:\\maps\\b.imp", 6, true);
  VectorP<TMapa> dibujados(10, 10, false);
  dibujados.Insert(&a.mapa);
  dibujados.Insert(&b.mapa);
  TMapCombinationSet reglas;
  reglas.Apply_Rules(dibujados, nullptr);
  EXPECT_EQ(a.Apagadas(), std::vector<int>{10});
  // The map b leaves the list first and is then passed as the map being closed. Side 2 no longer
  // finds a map, so the rule fails and layer 10 of a comes on again.
  dibujados.Delete_At(1);
  reglas.Apply_Rules(dibujados, &b.mapa);
  EXPECT_TRUE(a.Apagadas().empty());
  // The file is read once: its rules stay when it is gone.
  std::remove(Ruta_Reglas().c_str());
  dibujados.Insert(&b.mapa);
  reglas.Apply_Rules(dibujados, nullptr);
  EXPECT_EQ(b.Apagadas(), std::vector<int>{20});
}

TEST_F(MapCombinationSetTest, AnUnreadableFileLeavesEveryLayerOnAndIsReadAgain) {
  ASSERT_TRUE(quorv_test::HavePeer("xmllint"));
  std::string const bueno = Reglas(Regla(Lado("map1", "5", "") + Lado("map2", "6", "") +
                                         Capa("layer1", 10, "0") + Capa("layer2", 20, "0")));
  struct Malo {
    char const* nombre;
    char const* texto;  // null: no file
  };
  for (Malo const& malo : {Malo{"missing", nullptr}, Malo{"malformed", "<MapRules><MapCombination><map1>"},
                           Malo{"another root", "<Rules><MapCombination/></Rules>"}}) {
    SCOPED_TRACE(malo.nombre);
    std::remove(Ruta_Reglas().c_str());
    if (malo.texto != nullptr) {
      Escribe_Reglas(malo.texto);
      // The file with another root is well formed and still refused, so being valid XML is not
      // enough: the root has to be MapRules.
      EXPECT_EQ(Bien_Formado(Ruta_Reglas()), std::string(malo.nombre) != "malformed");
    }
    MapaDePrueba a("C:\\maps\\a.imp", 5, true);
    MapaDePrueba b("C:\\maps\\b.imp", 6, true);
    // Switched off by hand beforehand. It must be on after the call, which shows that layers are
    // switched on again even when no rules could be loaded.
    a.estilos.Find_Layer_By_Id(30)->encendida = 0;
    VectorP<TMapa> dibujados(10, 10, false);
    dibujados.Insert(&a.mapa);
    dibujados.Insert(&b.mapa);
    TMapCombinationSet reglas;
    reglas.Apply_Rules(dibujados, nullptr);
    EXPECT_EQ(reglas.Loaded, 0);
    EXPECT_EQ(reglas.Rules.Count(), 0);
    EXPECT_TRUE(a.Apagadas().empty());
    EXPECT_TRUE(b.Apagadas().empty());
    Escribe_Reglas(bueno);
    // The same object is used again: Loaded stayed 0 after the failure, so this call tries the
    // file once more.
    reglas.Apply_Rules(dibujados, nullptr);
    EXPECT_EQ(reglas.Loaded, 1);
    EXPECT_EQ(a.Apagadas(), std::vector<int>{10});
    EXPECT_EQ(b.Apagadas(), std::vector<int>{20});
  }
}

TEST_F(MapCombinationSetTest, MapsWithoutVectorMapsAreLeftAlone) {
  Escribe_Reglas(Reglas(Regla(Lado("map1", "", "imp") + Lado("map2", "", "map") + Capa("layer1", 10, "0") +
                              Capa("layer2", 10, "0"))));
  // The raster map still takes its side; only its layers, which it has none of, are not touched.
  TMapa raster(nullptr);
  raster.nom = "C:\\maps\\r.imp";
  raster.flags = TElementoGPS::kFlagVisible;
  MapaDePrueba b("C:\\maps\\b.map", 6, true);
  VectorP<TMapa> dibujados(10, 10, false);
  dibujados.Insert(&raster);
  dibujados.Insert(&b.mapa);
  TMapCombinationSet reglas;
  reglas.Apply_Rules(dibujados, nullptr);
  // Layer 10 goes off here only if side 1 was filled too, and the raster map is the one that fits
  // it.
  EXPECT_EQ(b.Apagadas(), std::vector<int>{10});
}

}  // namespace
