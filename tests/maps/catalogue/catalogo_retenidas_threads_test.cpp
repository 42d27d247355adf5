#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/elements/thread_block_elem.h"
#include "engine/maps/catalogue/indice_mapas.h"
#include "engine/maps/cjto_charts.h"
#include "tests/maps/catalogue/catalogo_fixture.h"

namespace {

using namespace catalogo_test;

// What the lookups hand out stays whole while a scan drops entries: the map set lists the catalogue
// in the element tree from the user-interface thread while the start thread rescans.
class CatalogueEntriesThreads : public Catalogo {
 public:
  using Catalogo::Mapa;
  using Catalogo::N;
  // "m" and the number, built by appending (GCC 12 warns falsely about a literal plus a string).
  static std::string Base(int i) {
    std::string s = "m";
    s += std::to_string(i);
    return s;
  }
  void Mapas(int n) {
    for (int i = 0; i < n; ++i) Imp_Con_Bmp(Base(i), 400000 + 200 * i, 4600000, 5);
  }
  void Mueve_Fechas(int n, int segundos) {
    for (int i = 0; i < n; ++i) Mueve_Fecha(Mapa(Base(i) + ".imp"), segundos);
  }
};

// The flag the map set's tree clears on the catalogue entries it lists.
constexpr uint32_t kFlagCargado = 64;

// Reads what the map set's tree reads of each entry, as a caller does after the lookup.
std::string Lee_Entrada(TMapa& m) {
  std::string texto = m.nom.nom_fitx_sinext().c_str();
  texto += m.Vector_File.IsEmpty() ? "" : "+v";
  texto += m.Get_Online_Kind() != 0 ? "+w" : "";
  return texto;
}

TEST_F(CatalogueEntriesThreads, HeldEntriesOutliveTheRemovalsThatDropThem) {
  Mapas(3);
  std::string const dem = Qdem("d", 20, 30.0, 399700.0);
  auto c = std::make_unique<TIndiceMapas>(nullptr);
  c->Load_Or_Scan(nullptr, true);
  ASSERT_EQ(c->Maps.Count(), 3);
  ASSERT_EQ(c->Dems.Count(), 1);
  TPuntoCoord const p = Punto(c->Maps[0], 50, 50);

  // Each row drops entries in its own way while the first lookup's entries are held.
  struct Caso {
    char const* como;
    void (*quita)(CatalogueEntriesThreads&, TIndiceMapas&, std::string const&);
  };
  Caso const casos[] = {
      {"dates moved, rescan",
       [](CatalogueEntriesThreads& t, TIndiceMapas& cat, std::string const&) {
         t.Mueve_Fechas(3, 3600);
         cat.Load_Or_Scan(nullptr, true);
       }},
      {"files gone, purge",
       [](CatalogueEntriesThreads& t, TIndiceMapas& cat, std::string const& d) {
         fs::rename(t.Mapa("m1.imp"), t.Mapa("m1.imp.old"));
         fs::rename(d, d + ".old");
         cat.Load_Or_Scan(nullptr, true);
         fs::rename(t.Mapa("m1.imp.old"), t.Mapa("m1.imp"));
         fs::rename(d + ".old", d);
       }},
      {"removed one by one",
       [](CatalogueEntriesThreads& t, TIndiceMapas& cat, std::string const&) {
         cat.Remove_Map(CatalogueEntriesThreads::N(t.Mapa("m0.imp")));
         cat.Add_File(CatalogueEntriesThreads::N(t.Mapa("m2.imp")));
       }},
      {"emptied", [](CatalogueEntriesThreads&, TIndiceMapas& cat, std::string const&) { cat.Vacia(); }},
  };
  for (Caso const& caso : casos) {
    c->Load_Or_Scan(nullptr, true);
    TEntradasRetenidas retenidas;
    VectorP<TMapa> mapas(4, 4, false);
    c->Maps_At(p, mapas, true, "", true, 0xFFFF, retenidas);
    VectorP<Tdem> dems(4, 4, false);
    c->Dems_At(p, dems, "", true, retenidas);
    ASSERT_EQ(mapas.Count(), 3) << caso.como;
    ASSERT_EQ(dems.Count(), 1) << caso.como;
    EXPECT_EQ(retenidas.Count(), 4) << caso.como;
    double const resolucion = dems[0].Resolution();
    caso.quita(*this, *c, dem);
    std::vector<std::string> v;
    for (int32_t i = 0; i < mapas.Count(); ++i) v.push_back(Lee_Entrada(mapas[i]));
    EXPECT_EQ(v, (std::vector<std::string>{"m0", "m1", "m2"})) << caso.como;
    EXPECT_EQ(Texto(dems[0].nom.nom_fitx_sinext()), "d") << caso.como;
    EXPECT_EQ(dems[0].Resolution(), resolucion) << caso.como;
  }

  // A holder may outlive its catalogue; letting go frees what the catalogue dropped (the leak check
  // of the sanitizer build sees the rest).
  c->Load_Or_Scan(nullptr, true);
  TEntradasRetenidas ultimas;
  VectorP<TMapa> mapas(4, 4, false);
  c->Maps_At(p, mapas, true, "", true, 0xFFFF, ultimas);
  ASSERT_EQ(mapas.Count(), 3);
  // One let go before the end, two at it: none keeps the catalogue as its parent.
  c->Remove_Map(N(Mapa("m0.imp")));
  c.reset();
  EXPECT_EQ(Lee_Entrada(mapas[2]), "m2");
  for (int32_t i = 0; i < mapas.Count(); ++i) EXPECT_EQ(mapas[i].GetPadre(), nullptr) << i;
  ultimas.Suelta();
  EXPECT_EQ(ultimas.Count(), 0);
}

TEST_F(CatalogueEntriesThreads, ReadersUseWhatTheyGetWhileScansDeleteEntries) {
  constexpr int kMapas = 10;
  constexpr int kEscaneos = 120;
  Mapas(kMapas);
  std::string const dem = Qdem("d", 20, 30.0, 399700.0);
  TIndiceMapas c(nullptr);
  c.Load_Or_Scan(nullptr, true);
  ASSERT_EQ(c.Maps.Count(), kMapas);
  TPuntoCoord const p = Punto(c.Maps[0], 50, 50);
  TCjtoCharts set(nullptr);
  set.Catalogue = &c;

  std::atomic<bool> fin{false};
  std::thread escaneo([&] {
    for (int k = 0; k < kEscaneos; ++k) {
      // Every map's date moves, so every entry is dropped and read again; the grid vanishes and
      // comes back, so its entry is purged and made again.
      Mueve_Fechas(kMapas, k % 2 == 0 ? 3600 : -3600);
      if (k % 4 == 1) fs::rename(dem, dem + ".old");
      if (k % 4 == 3) fs::rename(dem + ".old", dem);
      c.Load_Or_Scan(nullptr, true);
    }
    fin = true;
  });
  int vueltas = 0;
  int vistas = 0;
  while (!fin || vueltas < 20) {
    {
      TEntradasRetenidas retenidas;
      VectorP<TMapa> mapas(16, 16, false);
      c.Maps_At(p, mapas, true, "", vueltas % 2 == 0, 0xFFFF, retenidas);
      VectorP<Tdem> dems(4, 4, false);
      c.Dems_At(p, dems, "", true, retenidas);
      std::this_thread::yield();
      for (int32_t i = 0; i < mapas.Count(); ++i) {
        EXPECT_EQ(Lee_Entrada(mapas[i]).substr(0, 1), "m");
        TThreadBlockElem escritura(&c, BlockElem_Escritura);
        mapas[i].flags &= ~kFlagCargado;
      }
      for (int32_t i = 0; i < dems.Count(); ++i) EXPECT_EQ(Texto(dems[i].nom.nom_fitx_sinext()), "d");
      vistas += mapas.Count();
    }
    // The tree's own listing, used after the call returns.
    set.Tree_Position = vueltas % 3 == 0 ? TPuntoCoord() : p;
    VectorP<TElementoGPS> hijos(16, 16, false);
    set.ObtenHijos(hijos);
    std::this_thread::yield();
    for (int32_t i = 0; i < hijos.Count(); ++i) {
      std::string const n = hijos[i].nom.nom_fitx_sinext().c_str();
      EXPECT_TRUE(n == "d" || n[0] == 'm') << n;
    }
    ++vueltas;
  }
  escaneo.join();
  EXPECT_GT(vistas, 0);
  EXPECT_EQ(c.Maps.Count(), kMapas);
  set.Catalogue = nullptr;
}

}  // namespace
