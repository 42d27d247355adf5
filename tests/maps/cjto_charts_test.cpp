/*
 * Tests a set of maps through its two lists: the loaded maps and the order in which they are
 * drawn. Nuevo makes a small map on disk and reads it, Anyade hands it to the set, and the names
 * in each list are then compared as comma-separated text. Limits and modes sit in global settings,
 * so a test changes them before the call they should affect, and TearDown puts them back. A map
 * belongs to the set once Add_Map succeeds; until then, or after a failure, its maker must delete
 * it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/var_config.h"
#include "engine/elements/campos.h"
#include "engine/elements/memory_limit.h"
#include "engine/facade/config.h"
#include "engine/facade/vector_comandas.h"
#include "engine/maps/cjto_charts.h"
#include "engine/maps/elevation/relieve.h"
#include "engine/maps/elevation/relieves.h"
#include "engine/maps/raster/cache_celdas.h"
#include "engine/navigation/routing_engine.h"
#include "tests/maps/mapa_fixture.h"
#include "tests/support/mapa_vectorial_doble.h"
#include "tests/support/nombre_fitx.h"

namespace {

using mapa_test::Texto;

// No test here passes another corner, so maps made by Nuevo share this one and differ only in
// name, pixel size and side.
constexpr double kX = 400000.0;
constexpr double kY = 4700000.0;

uint32_t Gris(int, int) { return 0x808080; }

// The set of one test, with the settings it changes put back afterwards.
class ConjuntoMapas : public mapa_test::MapaTest {
 protected:
  // The restored values are written out, not saved beforehand, so a test that changes another
  // global setting needs its own line here. The memory limit was given the address of a TintConfig
  // local to the test body, which has ended by now, hence the null binding. The set itself is
  // still alive at this point: it goes with the fixture object, after TearDown.
  void TearDown() override {
    TConfig& c = TConfig::Global();
    c.MapsMaxNumber = 3;
    c.PrimaryMapMode = 1;
    c.Dems_as_Maps = true;
    TMemoryLimit::Bind_Setting(nullptr);
    Set_Cell_Cache_Megas(6);
    mapa_test::MapaTest::TearDown();
  }
  // A UTM map of a grey image beside its ".map", read but not yet loaded; `paso` metres per pixel.
  TMapa* Nuevo(char const* base, double paso = 1.0, int lado = 20, double x0 = kX, double y0 = kY) {
    // The set is the parent from the start, but the map is in neither list yet, so the caller owns
    // the result. A failed read deletes it here and answers null.
    auto* m = new TMapa(&set);
    if (!Lee_Mapa(*m, base, lado, lado, x0, y0, paso, Gris)) {
      delete m;
      return nullptr;
    }
    return m;
  }
  // A failure is recorded with the set's own error text, but the test runs on; callers wrap the
  // call in ASSERT_TRUE when the following lines depend on the map. On false the map still belongs
  // to the caller. The tests pass flags 0 for placeholders, vector maps and hypermaps, which Nuevo
  // does not make.
  bool Anyade(TMapa* m, int32_t flags = 1) {
    DString error;
    bool falta = true;
    bool const ok = set.Add_Map(m, flags, error, &falta, nullptr, nullptr);
    EXPECT_TRUE(ok) << Texto(error);
    return ok;
  }
  // The delete covers both failures: m is null, where delete does nothing, or the set refused the
  // map and left it with us. The pointer returned is the set's, and holds only until a later add,
  // a removal or Vacia unloads the map.
  TMapa* Abre(char const* base, double paso = 1.0) {
    TMapa* m = Nuevo(base, paso);
    if (m == nullptr || !Anyade(m)) {
      delete m;
      return nullptr;
    }
    return m;
  }
  // A placeholder: the empty map that stands in while no real map is open.
  TMapa* Vacio() {
    auto* p = new TMapa(&set);
    p->Blank = 1;
    return p;
  }
  // An empty slot is written as "-", so a hole left in a list makes the comparison fail instead of
  // being read. For example, a list of a.map, a hole and propio.hdr gives "a,-,propio", and an
  // empty list gives "".
  static std::string Nombres(VectorP<TMapa> const& lista) {
    std::string s;
    for (int32_t i = 0; i < lista.Count(); ++i) {
      if (!s.empty()) s += ",";
      s += lista.Exists(i) ? std::string(lista[i].nom.nom_fitx_sinext().c_str()) : std::string("-");
    }
    return s;
  }
  std::string Cargados() const { return Nombres(set.Loaded_Maps); }
  std::string Dibujados() const { return Nombres(set.Drawn_Maps); }

  // The set has no parent, which FieldsMenuAndIcon relies on when it asks for field 831.
  TCjtoCharts set{nullptr};
};

TEST_F(ConjuntoMapas, AFreshSetIsEmpty) {
  EXPECT_EQ(set.nom, TStringNomFitx("Charts"));
  EXPECT_EQ(set.Tipo_Obj(), TipoObj_CjtoCharts);
  ASSERT_NE(set.Routing_Engine, nullptr);
  EXPECT_EQ(set.Routing_Engine->Map_Set, &set);
  EXPECT_FALSE(set.Has_Maps());
  EXPECT_TRUE(set.Is_Empty());
  EXPECT_EQ(set.Get_Primary_Map(), nullptr);
  EXPECT_EQ(set.Get_First_Drawn_Map(), nullptr);
  // With no map both scales are 1.0 and not 0, so a caller that divides by them still gets a
  // number.
  EXPECT_DOUBLE_EQ(set.Primary_Map_Scale(), 1.0);
  EXPECT_DOUBLE_EQ(set.Max_Map_Scale(0), 1.0);
  EXPECT_EQ(set.Total_Memory_Use(), 0);
  EXPECT_EQ(set.Get_Map(0), nullptr);
  TVectorComandas menu;
  EXPECT_FALSE(set.SetMenuPopup(menu, 0, 0));
}

// With "MapsMaxNumber" n and n maps open, a new one unloads a map that shares a kind bit with it,
// else the oldest; 0 is no limit.
TEST_F(ConjuntoMapas, TheCountLimitUnloadsAMapOfTheSameKindElseTheOldest) {
  struct Caso {
    int maximo;
    uint32_t tipo_nuevo;
    char const* quedan;
  };
  // The open maps are a (0x10), b (0x20) and c (0x40). A new 0x20 shares a bit with b, so b goes;
  // 0x100 shares none, so a goes as the oldest. In the last case three maps are open under a limit
  // of 2, and two must leave to make room: c by its kind and a by its age, which keeps "b,d".
  Caso const casos[] = {
      {3, 0x20, "a,c,d"},
      {3, 0x40, "a,b,d"},
      {3, 0x100, "b,c,d"},
      {0, 0x20, "a,b,c,d"},
      {2, 0x40, "b,d"},
  };
  uint32_t const tipos[] = {0x10, 0x20, 0x40};
  for (Caso const& c : casos) {
    set.Vacia();
    // Each case leaves its own limit behind, so 3 is set again to let a, b and c all in, whatever
    // the order of the cases.
    TConfig::Global().MapsMaxNumber = 3;
    for (int i = 0; i < 3; ++i) {
      char base[2] = {static_cast<char>('a' + i), 0};
      TMapa* m = Nuevo(base);
      ASSERT_NE(m, nullptr);
      m->Kind = tipos[i];
      ASSERT_TRUE(Anyade(m));
    }
    TConfig::Global().MapsMaxNumber = c.maximo;
    TMapa* d = Nuevo("d");
    ASSERT_NE(d, nullptr);
    // The kind must be in place before Add_Map, because the choice of the map to unload is made
    // there.
    d->Kind = c.tipo_nuevo;
    ASSERT_TRUE(Anyade(d));
    EXPECT_EQ(Cargados(), c.quedan) << c.maximo << " " << c.tipo_nuevo;
    // An unloaded map has to leave the drawing list too, or that list would keep a pointer to a
    // deleted map.
    EXPECT_EQ(set.Drawn_Maps.Count(), set.Loaded_Maps.Count());
  }
}

TEST_F(ConjuntoMapas, TheMemoryLimitUnloadsTheOldestUntilTheNewMapFits) {
  // 370 x 370 pixels of 24 bits: about 400 kB each, two of them within 1 MB, three beyond.
  TintConfig megas(1);
  // The pixels alone take 370 x 370 x 3 = 410700 bytes: two maps make 821400, under 1048576, and
  // three make 1232100, over it. So a and b stay together and c pushes out a.
  TMemoryLimit::Bind_Setting(&megas);
  TMapa* maps[3];
  for (int i = 0; i < 3; ++i) {
    char base[2] = {static_cast<char>('a' + i), 0};
    maps[i] = Nuevo(base, 1.0, 370);
    ASSERT_NE(maps[i], nullptr);
    ASSERT_TRUE(Anyade(maps[i]));
    if (i == 1) {
      EXPECT_EQ(Cargados(), "a,b");
      EXPECT_GT(set.Total_Memory_Use(), 2 * 370 * 370 * 3);
      EXPECT_LT(set.Total_Memory_Use(), 1048576);
    }
  }
  // The set has unloaded a, so maps[0] must not be used from here on; the sum below reads only the
  // other two.
  EXPECT_EQ(Cargados(), "b,c");
  // The use is what the loaded maps hold.
  EXPECT_EQ(set.Total_Memory_Use(), maps[1]->Memory_Used(true) + maps[2]->Memory_Used(true));
  // A set that cannot meet the limit because it is empty takes the map anyway.
  megas = 0;
  set.Vacia();
  TintConfig poco(1);
  TMemoryLimit::Bind_Setting(&poco);
  // One map of 700 x 700 x 3 = 1470000 bytes is over the limit by itself, so no unloading could
  // make it fit.
  TMapa* grande = Nuevo("g", 1.0, 700);
  ASSERT_NE(grande, nullptr);
  EXPECT_TRUE(Anyade(grande));
  EXPECT_EQ(Cargados(), "g");
  // While the loader runs nothing is unloaded.
  set.Loading = 1;
  // Together g and h need nearly three times the limit, and both stay.
  TMapa* otro = Nuevo("h", 1.0, 700);
  ASSERT_NE(otro, nullptr);
  EXPECT_TRUE(Anyade(otro));
  EXPECT_EQ(Cargados(), "g,h");
}

TEST_F(ConjuntoMapas, AMapWhoseImageCannotLoadLeavesTheSetAsItWas) {
  TConfig::Global().MapsMaxNumber = 1;
  TMapa* a = Abre("a");
  ASSERT_NE(a, nullptr);
  // With room for one map only, taking b would mean unloading a. Finding a still loaded, drawn and
  // primary shows that a failed load does not cost the map already open.
  TMapa* b = Nuevo("b");
  ASSERT_NE(b, nullptr);
  // The image goes after the map was read.
  ASSERT_EQ(std::remove((dir + "/b.bmp").c_str()), 0);
  DString error;
  EXPECT_FALSE(set.Add_Map(b, 1, error, nullptr, nullptr, nullptr));
  EXPECT_FALSE(error.IsEmpty());
  EXPECT_EQ(Cargados(), "a");
  EXPECT_EQ(Dibujados(), "a");
  EXPECT_EQ(set.Get_Primary_Map(), a);
  // The caller keeps the map it could not hand over.
  delete b;
}

TEST_F(ConjuntoMapas, APlaceholderIsReplacedByTheFirstRealMap) {
  TMapa* p = Vacio();
  ASSERT_TRUE(Anyade(p, 0));
  // The two questions differ on a placeholder: Has_Maps counts it, while Is_Empty and the list of
  // children pass over it.
  EXPECT_TRUE(set.Is_Empty());
  EXPECT_TRUE(set.Has_Maps());
  EXPECT_EQ(set.TieneHijos(), 0);
  VectorP<TElementoGPS> hijos(4, 4, false);
  set.ObtenHijos(hijos);
  EXPECT_EQ(hijos.Count(), 0);
  TMapa* a = Abre("a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(Cargados(), "a");
  EXPECT_EQ(Dibujados(), "a");
  EXPECT_FALSE(set.Is_Empty());
  EXPECT_EQ(set.TieneHijos(), 1);
  set.ObtenHijos(hijos);
  ASSERT_EQ(hijos.Count(), 1);
  EXPECT_EQ(&hijos[0], a);
  EXPECT_NE(a->flags & 64u, 0u);
}

TEST_F(ConjuntoMapas, APlaceholderGivesWayAlsoWhileReliefsAreDrawn) {
  TRelieves relieves(nullptr);
  set.Relief_Set = &relieves;
  auto* propio = new TRelieve(&relieves);
  propio->nom = "propio.hdr";
  relieves.Own_Reliefs.Insert(propio);
  ASSERT_TRUE(Anyade(Vacio(), 0));
  // These are the placeholder and the own relief. The placeholder is no longer alone in the
  // drawing list, yet the first real map must still take its place and leave the relief where it
  // is.
  ASSERT_EQ(set.Drawn_Maps.Count(), 2);
  ASSERT_NE(Abre("a"), nullptr);
  EXPECT_EQ(Cargados(), "a");
  EXPECT_EQ(Dibujados(), "a,propio");
  // The relief set is local to this test and ends before the fixture's set does. The maps go
  // first, while the relief set can still be reached, and then the pointer is cleared so that
  // nothing follows it later.
  set.Vacia();
  set.Relief_Set = nullptr;
}

TEST_F(ConjuntoMapas, AddingALoadedMapWhileAPlaceholderLeadsKeepsTheMap) {
  TMapa* a = Abre("a");
  ASSERT_NE(a, nullptr);
  TMapa* p = Vacio();
  ASSERT_TRUE(Anyade(p, 0));
  // Adding a now meets two conditions at once: a placeholder has to go, and the map being added is
  // already in the list. Only the placeholder may be deleted.
  ASSERT_EQ(set.Get_Primary_Map(), p);
  ASSERT_TRUE(Anyade(a));
  // The caller's pointer is still the loaded map (ASan catches a freed one).
  EXPECT_STREQ(a->nom.nom_fitx_sinext().c_str(), "a");
  EXPECT_EQ(set.Loaded_Maps.Count(), 1);
  EXPECT_EQ(&set.Loaded_Maps[0], a);
  EXPECT_EQ(Dibujados(), "a");
}

TEST_F(ConjuntoMapas, TheSameMapTwiceIsInEachListOnce) {
  TMapa* a = Abre("a");
  ASSERT_NE(a, nullptr);
  // Adding a loaded map again answers true and changes neither list; a second entry would let one
  // map be unloaded twice.
  ASSERT_TRUE(Anyade(a));
  EXPECT_EQ(Cargados(), "a");
  EXPECT_EQ(Dibujados(), "a");
}

TEST_F(ConjuntoMapas, ThePrimaryMap) {
  // A map with a zoom limit opened after one without: the one without stays primary.
  TMapa* a = Abre("a");
  TMapa* b = Nuevo("b");
  ASSERT_NE(b, nullptr);
  b->Max_Zoom = 10.0f;
  ASSERT_TRUE(Anyade(b));
  // In mode 1 the last loaded map is the primary one, so b, with its zoom limit, is placed before
  // a instead of after it. Making b primary by hand then moves it to the end, which gives "a,b".
  EXPECT_EQ(Cargados(), "b,a");
  EXPECT_EQ(set.Get_Primary_Map(), a);
  EXPECT_DOUBLE_EQ(set.Primary_Map_Scale(), a->Pixels_Per_Metre(0));
  // Made primary by hand.
  set.Make_Primary_Map(b);
  EXPECT_EQ(set.Get_Primary_Map(), b);
  // A map of another set is ignored.
  TMapa ajeno(nullptr);
  set.Make_Primary_Map(&ajeno);
  EXPECT_EQ(Cargados(), "a,b");

  // "PrimaryMapMode" 2: the first loaded map leads.
  set.Vacia();
  TConfig::Global().PrimaryMapMode = 2;
  TMapa* c = Abre("c");
  // Mode 2 reads the list from the other end: c stays primary though d and e come later, and
  // making e primary moves it to the front.
  Abre("d");
  EXPECT_EQ(set.Get_Primary_Map(), c);
  TMapa* e = Nuevo("e");
  ASSERT_NE(e, nullptr);
  e->Max_Zoom = 5.0f;
  ASSERT_TRUE(Anyade(e));
  EXPECT_EQ(set.Get_Primary_Map(), c);
  set.Make_Primary_Map(e);
  EXPECT_EQ(Cargados(), "e,c,d");
}

TEST_F(ConjuntoMapas, TheDrawingOrderRunsFromTheMostToTheLeastDetailed) {
  ASSERT_NE(Abre("uno", 1.0), nullptr);
  ASSERT_NE(Abre("cuatro", 4.0), nullptr);
  ASSERT_NE(Abre("medio", 0.5), nullptr);
  // Pixel sizes of 0.5, 1 and 4 metres are 2, 1 and 0.25 pixels per metre, and the drawing list
  // falls in that order. The loaded list keeps the order of opening, so the most detailed map is
  // at index 2 there and first here.
  EXPECT_EQ(Dibujados(), "medio,uno,cuatro");
  EXPECT_EQ(Cargados(), "uno,cuatro,medio");
  EXPECT_DOUBLE_EQ(set.Max_Map_Scale(0), set.Loaded_Maps[2].Pixels_Per_Metre(0));
  EXPECT_NEAR(set.Max_Map_Scale(0), 2.0, 1e-3);
  EXPECT_EQ(set.Get_First_Drawn_Map(), &set.Loaded_Maps[2]);
}

TEST_F(ConjuntoMapas, DrawOrderOperations) {
  TConfig::Global().MapsMaxNumber = 0;
  TMapa* a = Abre("a", 0.5);
  TMapa* b = Abre("b", 1.0);
  TMapa* c = Abre("c", 2.0);
  ASSERT_TRUE(a && b && c);
  ASSERT_EQ(Dibujados(), "a,b,c");
  // One cycle sends the first drawn map to the back and brings the rest forward by one place.
  set.Cycle_Draw_Order();
  EXPECT_EQ(Dibujados(), "b,c,a");
  set.Move_To_Draw_Front(a);
  EXPECT_EQ(Dibujados(), "a,b,c");
  set.Move_To_Draw_Back(a);
  EXPECT_EQ(Dibujados(), "b,c,a");
  struct Paso {
    TMapa* mapa;
    int32_t lugares;
    bool hecho;
    char const* orden;
  };
  // Each row starts from the order the row before it left. Negative places go towards the front:
  // from "b,c,a", moving a by -2 gives "a,b,c". A move past either end is refused and changes
  // nothing, a null map is refused too, and a move of 0 places counts as done.
  Paso const pasos[] = {
      {a, 0, true, "b,c,a"},    {a, -2, true, "a,b,c"}, {a, -1, false, "a,b,c"},
      {c, 1, false, "a,b,c"},   {b, 1, true, "a,c,b"},  {nullptr, 1, false, "a,c,b"},
  };
  for (Paso const& p : pasos) {
    EXPECT_EQ(set.Desplaza_Orden_hijo(p.mapa, p.lugares), p.hecho) << p.lugares;
    EXPECT_EQ(Dibujados(), p.orden);
  }
  // Only one semi-transparent map at a time.
  a->Semi_Transparent = b->Semi_Transparent = c->Semi_Transparent = 1;
  set.Set_Transparent_Map(b);
  // The weights 1, 2 and 4 give each combination its own sum, so 2 means that b alone is still
  // semi-transparent.
  EXPECT_EQ(a->Semi_Transparent + b->Semi_Transparent * 2 + c->Semi_Transparent * 4, 2);
  TMapa ajeno(nullptr);
  // A map from outside the set is not taken up, but the flag is cleared on the set's own maps all
  // the same.
  set.Set_Transparent_Map(&ajeno);
  EXPECT_EQ(b->Semi_Transparent, 0);
  // One drawn map does not cycle, nor answer that it can be moved.
  set.Vacia();
  Abre("d");
  set.Cycle_Draw_Order();
  EXPECT_FALSE(set.Desplaza_Orden_hijo(nullptr, 0));
}

TEST_F(ConjuntoMapas, KindQueriesAndRemovals) {
  TConfig::Global().MapsMaxNumber = 0;
  uint32_t const tipos[] = {0x8, 0x9, 0x4, 0x1};
  for (int i = 0; i < 4; ++i) {
    char base[2] = {static_cast<char>('a' + i), 0};
    TMapa* m = Nuevo(base);
    ASSERT_NE(m, nullptr);
    m->Kind = tipos[i];
    ASSERT_TRUE(Anyade(m));
  }
  struct Busca {
    uint32_t bits;
    int32_t indice;
  };
  // The answer is the first loaded map sharing a bit with the question: 0x1 finds b (0x9) at index
  // 1 before d (0x1). No map has 0x2, and 0 can share nothing, so both give -1.
  for (Busca b : {Busca{0x8, 0}, Busca{0x1, 1}, Busca{0x4, 2}, Busca{0x2, -1}, Busca{0, -1}})
    EXPECT_EQ(set.Find_Loaded_By_Kind(b.bits), b.indice) << b.bits;
  // The bit in question is the one of value 1: it takes out b (0x9) and d (0x1), and the opposite
  // call then takes a (0x8) and c (0x4).
  set.Remove_Maps_With_Kind_Bit1();
  EXPECT_EQ(Cargados(), "a,c");
  EXPECT_EQ(set.Drawn_Maps.Count(), 2);
  set.Remove_Maps_Without_Kind_Bit1();
  EXPECT_EQ(Cargados(), "");
  EXPECT_EQ(Dibujados(), "");
  // Removing a map the set does not hold deletes nothing.
  TMapa ajeno(nullptr);
  EXPECT_FALSE(set.Remove_Map(&ajeno));
}

TEST_F(ConjuntoMapas, FieldsMenuAndIcon) {
  TMapa* a = Abre("a");
  ASSERT_NE(a, nullptr);
  TCampos campos;
  set.Obten_Campos_Props(campos);
  std::vector<int32_t> ids;
  for (int32_t i = 0; i < campos.Count(); ++i) ids.push_back(campos[i].campo);
  EXPECT_EQ(ids, (std::vector<int32_t>{2101, 812, 831, 824, 838, 850, 853, 829, 832}));
  TValCampo v;
  ASSERT_TRUE(set.Retorna_Val_Campo_Global(2101, v, false, true));
  EXPECT_EQ(v.numero, 1.0);
  ASSERT_TRUE(set.Retorna_Val_Campo_Global(812, v, false, true));
  DString proyeccion;
  a->Projection.Full_Name(proyeccion);
  EXPECT_EQ(Texto(v.texto), Texto(proyeccion));
  ASSERT_TRUE(set.Retorna_Val_Campo_Global(850, v, false, true));
  EXPECT_EQ(Texto(v.texto), "0 kB");
  // Fields 823 and 2706 are answered though Obten_Campos_Props does not list them.
  ASSERT_TRUE(set.Retorna_Val_Campo_Global(823, v, false, true));
  EXPECT_EQ(Texto(v.texto), "0 MB");
  ASSERT_TRUE(set.Retorna_Val_Campo_Global(2706, v, false, true));
  EXPECT_EQ(v.numero, static_cast<double>(set.Total_Memory_Use()));
  ASSERT_TRUE(set.Retorna_Val_Campo_Global(853, v, false, true));
  EXPECT_NE(Texto(v.texto).find("ms"), std::string::npos);
  EXPECT_FALSE(set.Retorna_Val_Campo_Global(801, v, false, true));
  // Without a parent the document's field has no answer.
  EXPECT_FALSE(set.Retorna_Val_Campo_Global(831, v, false, true));

  // The cell cache size takes whole megabytes.
  EXPECT_TRUE(set.Campo_Global_Editable(832));
  EXPECT_TRUE(set.Campo_Global_Editable(829));
  EXPECT_FALSE(set.Campo_Global_Editable(2101));
  TValCampo nuevo;
  // 10.7 tells cutting from rounding: the cache becomes 10, not 11. The size is global, so
  // TearDown sets it back to 6.
  nuevo.SetDouble(10.7);
  DString error;
  ASSERT_TRUE(set.Modifica_Campo_Global2(832, nuevo, error));
  EXPECT_EQ(Cell_Cache_Megas(), 10);
  ASSERT_TRUE(set.Retorna_Val_Campo_Global(832, v, false, true));
  EXPECT_EQ(Texto(v.texto), "10 MB");
  EXPECT_TRUE(set.Modifica_Campo_Global2(829, nuevo, error));
  EXPECT_FALSE(set.Modifica_Campo_Global2(2101, nuevo, error));

  TVectorComandas menu;
  ASSERT_TRUE(set.SetMenuPopup(menu, 0, 0));
  std::vector<int32_t> comandas;
  for (int32_t i = 0; i < menu.Count(); ++i) comandas.push_back(menu[i].comanda);
  EXPECT_EQ(comandas, (std::vector<int32_t>{151, 301, 302, 305, 303, 341}));
  int32_t icono = -1;
  // Both outputs start with values that cannot pass the checks, so the test sees that GetIcon
  // really writes the number and empties the name.
  TStringNomFitx fitx("x");
  EXPECT_EQ(set.GetIcon(icono, fitx), nullptr);
  EXPECT_EQ(icono, 25);
  EXPECT_TRUE(fitx.IsEmpty());
  EXPECT_TRUE(set.Busca_Elemento_GPS(*a));
  TMapa ajeno(nullptr);
  EXPECT_FALSE(set.Busca_Elemento_GPS(ajeno));
  EXPECT_EQ(set.Get_Map(0), a);
}

TEST_F(ConjuntoMapas, WhatTheLoadedMapsHoldAndWhatIsForwardedToThem) {
  TConfig::Global().MapsMaxNumber = 0;
  EXPECT_FALSE(set.Has_Vector_Maps());
  EXPECT_FALSE(set.Has_Image_Objects());
  TMapa* a = Abre("a");
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(set.Has_Image_Objects());
  EXPECT_FALSE(set.Has_Vector_Maps());
  auto* v = new TMapa(&set);
  v->nom = "v.vmap";
  auto* doble = new quorv_test::TMapaVectorialDoble(v);
  doble->extension = TRectCoord();
  v->Vector_Map = doble;
  ASSERT_TRUE(Anyade(v, 0));
  EXPECT_TRUE(set.Has_Vector_Maps());
  EXPECT_FALSE(set.Has_Vector_Companion_Rasters());
  doble->tiene_3d = 1;
  EXPECT_TRUE(set.Has_Vector_Companion_Rasters());
  // The extent of the visible maps only; datum changes reach every map.
  TRectCoord r;
  EXPECT_TRUE(set.Incre_Extremos(r));
  EXPECT_TRUE(doble->Llamado("Incre_Extremos"));
  // The double keeps a record of the calls it gets. Without this clearing, the call just made
  // would still be there and the check on hidden maps would fail.
  doble->llamadas.clear();
  a->flags &= ~TElementoGPS::kFlagVisible;
  v->flags &= ~TElementoGPS::kFlagVisible;
  TRectCoord vacio;
  EXPECT_FALSE(set.Incre_Extremos(vacio));
  EXPECT_FALSE(doble->Llamado("Incre_Extremos"));
  set.Cambia_Datums_Todo(0, 0);
  EXPECT_TRUE(doble->Llamado("Cambia_Datums_Todo"));
}

// A hypermap of a map and a relief, built as the hypermap reader builds them.
TMapa* Hipermapa(TElementoGPS* padre, char const* nombre) {
  auto* h = new TMapa(padre);
  h->nom = nombre;
  h->Hyper_Layers = new THyperMapLayers;
  auto* sub = new TMapa(h);
  sub->nom = "sub.map";
  auto* relieve = new TRelieve(h);
  relieve->nom = "relieve.hdr";
  // The order is relied on below: the tests reach the sub-map at index 0 and the relief at index
  // 1.
  h->Hyper_Layers->sub_mapas.Insert(sub);
  h->Hyper_Layers->sub_mapas.Insert(relieve);
  return h;
}

TEST_F(ConjuntoMapas, TheReliefsOfADrawnHypermapAreDrawnAsMaps) {
  TRelieves relieves(nullptr);
  set.Relief_Set = &relieves;
  auto* propio = new TRelieve(&relieves);
  propio->nom = "propio.hdr";
  relieves.Own_Reliefs.Insert(propio);
  TMapa* a = Abre("a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(Dibujados(), "a,propio");
  TMapa* h = Hipermapa(&set, "h.hmap");
  ASSERT_TRUE(Anyade(h, 0));
  EXPECT_EQ(set.Loaded_Maps.Count(), 2);
  // Two maps and two reliefs are drawn, with the hypermap's relief last. The relief set counts 2
  // as well: its own relief and the one lent by the hypermap.
  ASSERT_EQ(set.Drawn_Maps.Count(), 4);
  EXPECT_EQ(&set.Drawn_Maps[3], &h->Hyper_Layers->sub_mapas[1]);
  EXPECT_EQ(relieves.Count(), 2);
  EXPECT_EQ(relieves.Map_Reliefs.Count(), 1);
  // Both maps and both sub-maps are visible: the hypermap counts by its sub-maps, the reliefs by
  // themselves (the hypermap's relief through its hypermap and as a drawn relief).
  EXPECT_EQ(set.Count_Visible_Maps(), 5);
  // Of the five, a gives one, h gives two through its sub-maps, and the two drawn reliefs give one
  // each. Hiding sub.map takes away just one.
  h->Hyper_Layers->sub_mapas[0].flags &= ~TElementoGPS::kFlagVisible;
  EXPECT_EQ(set.Count_Visible_Maps(), 4);
  // With the setting off, no relief is drawn as a map.
  TConfig::Global().Dems_as_Maps = false;
  set.Refresh_Draw_List();
  EXPECT_EQ(set.Drawn_Maps.Count(), 2);
  // Only the hypermap's relief has left the relief set; its own relief stays a member even when it
  // is not drawn.
  EXPECT_EQ(relieves.Count(), 1);
  TConfig::Global().Dems_as_Maps = true;
  set.Refresh_Draw_List();
  EXPECT_EQ(set.Drawn_Maps.Count(), 4);
  // The hypermap's relief leaves with it.
  ASSERT_TRUE(set.Remove_Map(h));
  EXPECT_EQ(Dibujados(), "a,propio");
  // The relief lived inside the removed hypermap, so an entry left here would point at a deleted
  // object.
  EXPECT_EQ(relieves.Map_Reliefs.Count(), 0);
  EXPECT_EQ(relieves.Count(), 1);
  EXPECT_EQ(relieves.Get(0), propio);
  EXPECT_EQ(relieves.Get(1), nullptr);
  EXPECT_FALSE(relieves.Is_Valid_Index(1));
  // Emptying the set takes the map reliefs out of the relief set too.
  ASSERT_TRUE(Anyade(Hipermapa(&set, "i.hmap"), 0));
  EXPECT_EQ(relieves.Count(), 2);
  set.Vacia();
  EXPECT_EQ(relieves.Count(), 1);
  // An own relief does not depend on any map, so it is still drawn when the set has none.
  EXPECT_EQ(Dibujados(), "propio");
  set.Relief_Set = nullptr;
}

TEST_F(ConjuntoMapas, DestroyingTheSetLeavesNoMapReliefInTheReliefSet) {
  TRelieves relieves(nullptr);
  {
    // This set ends with the inner block while the relief set lives on, so the counts after the
    // block show the work of the destructor alone, with no Vacia before it.
    TCjtoCharts otro(nullptr);
    otro.Relief_Set = &relieves;
    DString error;
    ASSERT_TRUE(otro.Add_Map(Hipermapa(&otro, "h.hmap"), 0, error, nullptr, nullptr, nullptr));
    EXPECT_EQ(relieves.Count(), 1);
  }
  EXPECT_EQ(relieves.Count(), 0);
  EXPECT_EQ(relieves.Map_Reliefs.Count(), 0);
}

}  // namespace
