#include <gtest/gtest.h>

#include "engine/vectormaps/geo_code.h"

#include <cstdint>
#include <stdexcept>
#include <string>

#include "engine/facade/config.h"
#include "engine/maps/catalogue/indice_mapas.h"
#include "engine/maps/cjto_charts.h"
#include "engine/maps/layers/capa_polilineas.h"
#include "engine/maps/layers/capas_polilineas.h"
#include "tests/maps/mapa_fixture.h"
#include "tests/support/mapa_vectorial_doble.h"

namespace {

using quorv_test::TMapaVectorialDoble;

constexpr double kX = 400000.0;
constexpr double kY = 4700000.0;

uint32_t Gris(int, int) { return 0x808080; }

TPuntoCoord En_Pixel(TMapa& m, double x, double y) {
  TPuntoCoordE e;
  EXPECT_TRUE(m.Pixel_To_Coord(vector2D(x, y), e));
  return e.Get_Coord();
}

class ConsultasConjunto : public mapa_test::MapaTest {
 protected:
  void TearDown() override {
    TConfig::Global().MapsMaxNumber = 3;
    TConfig::Global().DefaultCountry = "";
    mapa_test::MapaTest::TearDown();
  }
  // A raster map over the fixture's square, added to the set; `detalle` metres per pixel orders the
  // drawing (finer first).
  TMapa* Raster(char const* base, double paso = 1.0, bool semi = false) {
    auto* m = new TMapa(&set);
    if (!Lee_Mapa(*m, base, static_cast<int>(20 / paso), static_cast<int>(20 / paso), kX, kY, paso, Gris)) {
      delete m;
      return nullptr;
    }
    m->Semi_Transparent = semi ? 1 : 0;
    m->flags |= TElementoGPS::kFlagVisible;
    if (!kDentro.Rellenado()) {
      // Every map lies over the same square: its middle is inside all, far beyond it outside all.
      kDentro = En_Pixel(*m, m->Bitmap_Width / 2.0, m->Bitmap_Height / 2.0);
      kFuera = En_Pixel(*m, m->Bitmap_Width * 100.0, m->Bitmap_Height * 100.0);
    }
    return Anyade(m) ? m : nullptr;
  }
  // A raster map over the square carrying a vector-map double.
  TMapa* Vectorial(char const* base, TMapaVectorialDoble*& doble, double paso = 1.0) {
    TMapa* m = Raster(base, paso);
    if (m == nullptr) return nullptr;
    doble = new TMapaVectorialDoble(m);
    // The raster's square decides what the map contains.
    doble->contiene = false;
    m->Vector_Map = doble;
    return m;
  }
  bool Anyade(TMapa* m) {
    DString error;
    bool const ok = set.Add_Map(m, 1, error, nullptr, nullptr, nullptr);
    EXPECT_TRUE(ok) << mapa_test::Texto(error);
    if (!ok) delete m;
    return ok;
  }

  TCjtoCharts set{nullptr};
  TPuntoCoord kDentro;
  TPuntoCoord kFuera;
};

TEST_F(ConsultasConjunto, FindMapAtSkipsOpaqueMapsFirstAndNeedsAFeatureOfAVectorMap) {
  TConfig::Global().MapsMaxNumber = 0;
  // Drawing order, finest first: opaque, semi-transparent, vector.
  TMapa* opaco = Raster("opaco", 0.25);
  TMapa* semi = Raster("semi", 0.5, true);
  TMapaVectorialDoble* v = nullptr;
  TMapa* vect = Vectorial("vect", v, 1.0);
  ASSERT_TRUE(opaco && semi && vect);
  ASSERT_EQ(set.Drawn_Maps.Find(opaco), 0);
  ASSERT_EQ(set.Drawn_Maps.Find(vect), 2);
  int32_t par[2] = {7, 7};
  // The semi-transparent raster behind the opaque one answers the first pass.
  EXPECT_EQ(set.Find_Map_At(kDentro, 2.0f, 3, par), semi);
  EXPECT_EQ(par[0], 7);
  semi->flags &= ~TElementoGPS::kFlagVisible;
  // The vector map without a feature there is skipped: the second pass gives the first visible map.
  EXPECT_EQ(set.Find_Map_At(kDentro, 2.0f, 3, par), opaco);
  EXPECT_TRUE(v->Llamado("Find_Feature_At 20 2.000000 3 1"));
  // A feature found fills the pair with its level and index.
  v->nivel_rasgo = 2;
  v->indice_rasgo = 41;
  EXPECT_EQ(set.Find_Map_At(kDentro, 2.0f, 3, par), vect);
  EXPECT_EQ(par[0], 2);
  EXPECT_EQ(par[1], 41);
  // Without an out pair a vector map that contains the point is enough.
  v->nivel_rasgo = v->indice_rasgo = -1;
  EXPECT_EQ(set.Find_Map_At(kDentro, 2.0f, 3, nullptr), vect);
  EXPECT_EQ(set.Find_Map_At(kFuera, 2.0f, 3, par), nullptr);
  EXPECT_EQ(set.Find_Map_At(TPuntoCoord(), 2.0f, 3, par), nullptr);
}

TEST_F(ConsultasConjunto, CapabilitiesCountriesAndNames) {
  TConfig::Global().MapsMaxNumber = 0;
  EXPECT_EQ(set.Vector_Map_Capability(2), 0);
  TMapaVectorialDoble* a = nullptr;
  TMapaVectorialDoble* b = nullptr;
  TMapa* ma = Vectorial("Andorra", a, 0.5);
  TMapa* mb = Vectorial("Spain", b, 1.0);
  ASSERT_TRUE(ma && mb);
  ma->nom = "/maps/Andorra.VMAP";
  a->red = true;
  {
    DString n("ANDORRA");
    a->nombres.Add(&n);
  }
  b->red = false;
  b->direcciones = true;
  {
    DString n("SPAIN");
    b->nombres.Add(&n);
  }
  struct Caso {
    int32_t tipo;
    int32_t respuesta;
  };
  // The later drawn vector map answers.
  for (Caso c : {Caso{0, 0}, Caso{1, 0}, Caso{2, 1}, Caso{3, 0}, Caso{4, 1}, Caso{5, 0}})
    EXPECT_EQ(set.Vector_Map_Capability(c.tipo), c.respuesta) << c.tipo;
  // A country's map needs a road network.
  EXPECT_EQ(set.Find_Map_By_Country(DString("ANDORRA")), ma);
  EXPECT_EQ(set.Find_Map_By_Country(DString("SPAIN")), nullptr);
  EXPECT_EQ(set.Find_Map_With_Capability(4), mb);
  EXPECT_EQ(set.Get_Routing_Vector_Map(), a);
  // "DefaultCountry" wins whatever the kind asked.
  TConfig::Global().DefaultCountry = "ANDORRA";
  EXPECT_EQ(set.Find_Map_With_Capability(4), ma);
  EXPECT_EQ(set.Find_Map_By_Name("andorra.vmap"), ma);
  EXPECT_EQ(set.Find_Map_By_Name("/routingmap"), ma);
  EXPECT_EQ(set.Find_Map_By_Name("andorra"), nullptr);
  EXPECT_EQ(set.Find_Loaded_By_File_Name(TStringNomFitx("/maps/Andorra.VMAP")), ma);
  EXPECT_EQ(set.Find_Loaded_By_File_Name(TStringNomFitx("/maps/andorra.vmap")), nullptr);
  EXPECT_FALSE(set.Has_Geocode_Maps());
  set.Clear_Geocode_Cache();
  set.Select_Map_Languages();
  EXPECT_TRUE(a->Llamado("Close_Search_Index") && b->Llamado("Close_Search_Index"));
  EXPECT_TRUE(a->Llamado("Select_Language") && b->Llamado("Select_Language"));
}

TEST_F(ConsultasConjunto, AddressesFromTheMapsAtAPointAndBySearch) {
  TConfig::Global().MapsMaxNumber = 0;
  TMapaVectorialDoble* a = nullptr;
  TMapaVectorialDoble* b = nullptr;
  TMapa* ma = Vectorial("a", a, 0.5);
  TMapa* mb = Vectorial("b", b, 1.0);
  ASSERT_TRUE(ma && mb);
  DString texto("stale");
  EXPECT_FALSE(set.Coords_To_Address(kDentro, 0.0f, texto));
  EXPECT_TRUE(texto.IsEmpty());
  b->direccion = "Carrer Major 1";
  EXPECT_TRUE(set.Coords_To_Address(kDentro, 0.0f, texto));
  EXPECT_EQ(std::string(texto.c_str()), "Carrer Major 1");
  EXPECT_FALSE(set.Coords_To_Address(kFuera, 0.0f, texto));

  a->red = true;
  {
    DString n("ANDORRA");
    a->nombres.Add(&n);
  }
  struct Caso {
    char const* mapa;
    char const* pais;
    int32_t en_a, en_b;
    int32_t cuenta;
    char const* buscado_primero;  // the double asked first
  };
  Caso const casos[] = {
      {"b.map", "", 2, 3, 3, "b"},    // the named map
      {"", "ANDORRA", 2, 3, 2, "a"},  // the country's map
      {"", "", 0, 3, 3, "a"},         // every drawn map in turn
      {"z.map", "", 0, 0, -1, "a"},   // nothing anywhere
  };
  for (Caso const& c : casos) {
    a->encontradas = c.en_a;
    b->encontradas = c.en_b;
    a->llamadas.clear();
    b->llamadas.clear();
    TGeoCode p;
    p.calle = "Major";
    p.mapa_origen = c.mapa;
    p.pais = c.pais;
    VectorP<TGeoCode> res(4, 4, true);
    DString siguientes;
    EXPECT_EQ(set.Search_Address(p, res, 0, 10, siguientes, TPuntoCoord()), c.cuenta) << c.mapa << c.pais;
    EXPECT_EQ(res.Count(), c.cuenta < 0 ? 0 : c.cuenta);
    TMapaVectorialDoble* primero = c.buscado_primero[0] == 'a' ? a : b;
    EXPECT_TRUE(primero->Llamado("Search_Address Major")) << c.mapa << c.pais;
  }
  // A request without country takes "DefaultCountry".
  TConfig::Global().DefaultCountry = "ANDORRA";
  TGeoCode p;
  p.calle = "x";
  VectorP<TGeoCode> res(4, 4, true);
  DString siguientes;
  a->encontradas = 1;
  EXPECT_EQ(set.Search_Address(p, res, 0, 10, siguientes, TPuntoCoord()), 1);
  EXPECT_EQ(std::string(p.pais.c_str()), "ANDORRA");
}

TEST_F(ConsultasConjunto, PointsOfInterestAndTheirLayers) {
  TConfig::Global().MapsMaxNumber = 0;
  TMapaVectorialDoble* a = nullptr;
  TMapaVectorialDoble* b = nullptr;
  TMapa* ma = Vectorial("a", a, 0.5);
  TMapa* mb = Vectorial("b", b, 1.0);
  ASSERT_TRUE(ma && mb);
  {
    VectorP<TElementoGPS> res(4, 4, true);
    set.Search_POI_At(kDentro, 100.0f, "b.map", "bar", res);
    EXPECT_EQ(res.Count(), 1);
    EXPECT_FALSE(a->Llamado("Search_POI bar"));
    // A named map that is not open: no other map is searched.
    set.Search_POI_At(kDentro, 100.0f, "z.map", "bar", res);
    EXPECT_EQ(res.Count(), 1);
    set.Search_POI_At(kDentro, 100.0f, "/routingmap", "bar", res);
    EXPECT_EQ(res.Count(), 3);
    set.Search_POI_At(kFuera, 100.0f, nullptr, "bar", res);
    EXPECT_EQ(res.Count(), 3);
  }
  // Layer styles: each map a "POIs" layer and another one.
  TCapasPolilineas estilos_a(nullptr, 0), estilos_b(nullptr, 0);
  auto capa = [](TCapasPolilineas& estilos, char const* nombre) {
    auto* c = new TCapaPolilineas(&estilos, 0);
    c->nom = nombre;
    estilos.capas.Insert(c);
  };
  capa(estilos_a, "POIs");
  capa(estilos_b, "POIs");
  a->estilos = &estilos_a;
  b->estilos = &estilos_b;
  auto nombres = [](VectorP<TCapaPolilineas> const& l) {
    std::string s;
    for (int32_t i = 0; i < l.Count(); ++i) s += std::string(l[i].nom.c_str()) + ",";
    return s;
  };
  VectorP<TCapaPolilineas> capas(4, 4, false);
  set.Collect_POI_Layers(16, kDentro, "b.map", capas);
  EXPECT_EQ(capas.Count(), 1);
  capas.Clear(false);
  set.Collect_POI_Layers(16, kDentro, nullptr, capas);
  EXPECT_EQ(capas.Count(), 2);
  EXPECT_EQ(nombres(capas), "POIs,POIs,");
  capas.Clear(false);
  // Outside every map: the routing map's.
  b->red = true;
  set.Collect_POI_Layers(16, kFuera, nullptr, capas);
  ASSERT_EQ(capas.Count(), 1);
  EXPECT_EQ(capas[0].padre, &estilos_b);
}

// The loader of a test: what it saw of the set while it ran.
struct Cargador {
  TCjtoCharts* set = nullptr;
  bool lanza = false;
  bool abre = true;
  int llamadas = 0;
  uint8_t bandera_vista = 0;
  int32_t cargados_tras_hacer_sitio = -1;
  std::string nombre;

  static bool Carga(void* contexto, TStringNomFitx const& nombre, DString& error) {
    auto* c = static_cast<Cargador*>(contexto);
    ++c->llamadas;
    c->nombre = nombre.c_str();
    c->bandera_vista = c->set->Loading;
    c->set->Make_Room(1000000000, 0xFFFFFFFFu);
    c->cargados_tras_hacer_sitio = c->set->Loaded_Maps.Count();
    if (c->lanza) throw std::runtime_error("loader failed");
    if (!c->abre) error = "no such map";
    return c->abre;
  }
};

TEST_F(ConsultasConjunto, TheLoaderRunsWithTheLoadingFlagSetAndClearsItOnEveryPath) {
  TConfig::Global().MapsMaxNumber = 1;
  ASSERT_NE(Raster("a"), nullptr);
  Cargador c;
  c.set = &set;
  EXPECT_EQ(set.Load_Map_By_Name(TStringNomFitx("/maps/x.vmap")), 0);
  EXPECT_EQ(c.llamadas, 0);
  set.Loader = &Cargador::Carga;
  set.Loader_Context = &c;
  EXPECT_EQ(set.Load_Map_By_Name(TStringNomFitx("/maps/x.vmap")), 1);
  EXPECT_EQ(c.nombre, "/maps/x.vmap");
  EXPECT_EQ(c.bandera_vista, 1);
  // Make_Room removed nothing while the loader ran.
  EXPECT_EQ(c.cargados_tras_hacer_sitio, 1);
  EXPECT_EQ(set.Loading, 0);
  c.abre = false;
  EXPECT_EQ(set.Load_Map_By_Name(TStringNomFitx("/maps/x.vmap")), 0);
  EXPECT_EQ(set.Loading, 0);
  c.lanza = true;
  EXPECT_THROW(set.Load_Map_By_Name(TStringNomFitx("/maps/x.vmap")), std::runtime_error);
  EXPECT_EQ(set.Loading, 0);
  // Without the catalogue's identifiers nothing is opened.
  c.lanza = false;
  int const antes = c.llamadas;
  EXPECT_EQ(set.Load_Map_By_Id(1, 2), 0);
  EXPECT_EQ(c.llamadas, antes);
}

// A loader that opens the map the test prepared, under the name asked.
struct CargadorPreparado {
  TCjtoCharts* set = nullptr;
  TMapa* mapa = nullptr;
  std::string nombre;
  static bool Carga(void* contexto, TStringNomFitx const& nombre, DString& error) {
    auto* c = static_cast<CargadorPreparado*>(contexto);
    c->nombre = nombre.c_str();
    if (c->mapa == nullptr) return false;
    c->mapa->nom = nombre;
    bool const ok = c->set->Add_Map(c->mapa, 0, error, nullptr, nullptr, nullptr);
    if (ok) c->mapa = nullptr;
    return ok;
  }
};

TEST_F(ConsultasConjunto, CatalogueMapsAreOpenedByIdentifiersAndForACountry) {
  TConfig::Global().MapsMaxNumber = 0;
  TIndiceMapas catalogo(nullptr);
  TPaisIndice pais;
  pais.Name = "ANDORRA";
  pais.File = "/maps/andorra.vmap";
  pais.Id_A = 1;
  pais.Id_B = 2;
  catalogo.Countries.Add(&pais);
  set.Catalogue = &catalogo;
  CargadorPreparado c;
  c.set = &set;
  set.Loader = &CargadorPreparado::Carga;
  set.Loader_Context = &c;
  EXPECT_EQ(set.Load_Map_By_Id(3, 4), 0);
  EXPECT_TRUE(c.nombre.empty());
  EXPECT_EQ(set.Load_Map_By_Id(1, 2), 0);  // the loader has no map to open
  EXPECT_EQ(c.nombre, "/maps/andorra.vmap");

  // A country whose map is not open: opened through the loader, then searched.
  auto* m = new TMapa(&set);
  auto* v = new TMapaVectorialDoble(m);
  m->Vector_Map = v;
  v->red = true;
  v->encontradas = 2;
  {
    DString n("ANDORRA");
    v->nombres.Add(&n);
  }
  c.mapa = m;
  c.nombre.clear();
  TGeoCode p;
  p.calle = "Major";
  p.pais = "ANDORRA";
  VectorP<TGeoCode> res(4, 4, true);
  DString siguientes;
  EXPECT_EQ(set.Search_Address(p, res, 0, 10, siguientes, TPuntoCoord()), 2);
  EXPECT_EQ(c.nombre, "/maps/andorra.vmap");
  EXPECT_EQ(set.Find_Loaded_By_File_Name(TStringNomFitx("/maps/andorra.vmap")), m);
  // Open now: no second opening.
  c.nombre.clear();
  EXPECT_EQ(set.Search_Address(p, res, 0, 10, siguientes, TPuntoCoord()), 2);
  EXPECT_TRUE(c.nombre.empty());
  set.Catalogue = nullptr;
}

}  // namespace
