/*
 * Builds geocode indexes from small in-memory descriptions, opens them through TIndiceGeoCodesMPVF
 * and compares the answers with the description. A TIdxIndice goes through Encode_Index into
 * bytes, a temporary file and Read_Header, either alone (TAbierto) or embedded in a map file
 * (Abre_Mapa). Damage tests take the bytes of a good index, change a few and open the result
 * again. Later tests take their index from a text description, a generator and an OpenStreetMap
 * extract, and there a Python script supplies the expected entries. Expected numbers rest on the
 * shared sample Andorra(), so a change to its areas, streets or prefixes alters sizes and
 * positions in many tests.
 */
#include "engine/vectormaps/indice_geocodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/error_texto.h"
#include "engine/base/idioma_def_gps.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/vectormaps/dib_vect.h"
#include "engine/vectormaps/geo_code.h"
#include "engine/vectormaps/mapa_vectorial.h"
#include "tests/support/datums_programa.h"
#include "tests/support/test_env.h"
#include "tools/writer/indice_osm.h"
#include "tools/writer/indice_texto.h"
#include "tools/writer/indice_writer.h"
#include "tools/writer/vmap_writer.h"

namespace {

// The stream is a temporary that is destroyed at the end of its statement, so the bytes are
// flushed and the file closed before the path is returned for opening. An existing file of the
// same name is replaced, which lets loops reuse one name.
std::string Guarda(std::vector<uint8_t> const& b, std::string const& nombre) {
  std::string ruta = quorv_test::TempDir() + "/" + nombre;
  std::ofstream(ruta, std::ios::binary).write(reinterpret_cast<char const*>(b.data()), static_cast<std::streamsize>(b.size()));
  return ruta;
}

// A standalone index file opened the way the map opens its own.
struct TAbierto {
  // Declared before the index so that it is destroyed after it: the index goes on reading from
  // this file after Read_Header, whenever a part is first needed.
  TFicheroThreaded fichero;
  std::unique_ptr<TIndiceGeoCodesMPVF> indice;
  DString error;
  bool ok = false;
  std::vector<uint8_t> bytes;
  // Filled only by the constructor that encodes a description. Tests take tree positions from it;
  // an object built from raw bytes leaves it at its defaults, so such tests use the positions of
  // the good index they copied.
  TIdxResultado r;

  // An encoding failure is recorded without stopping, as googletest's fatal assertions return from
  // the function and cannot stand in a constructor. Callers therefore test ok before using the
  // index.
  explicit TAbierto(TIdxIndice const& x, std::string const& nombre = "indice.idx") {
    std::string e;
    EXPECT_TRUE(Encode_Index(x, 0, r, e)) << e;
    bytes = r.bytes;
    Abre(nombre);
  }
  TAbierto(std::vector<uint8_t> const& b, std::string const& nombre) : bytes(b) { Abre(nombre); }
  void Abre(std::string const& nombre) {
    std::string ruta = Guarda(bytes, nombre);
    EXPECT_TRUE(fichero.Abre(TStringNomFitx(ruta.c_str()), FZKV_READ | FZKV_BINARY | FZKV_HANDLE));
    indice = std::make_unique<TIndiceGeoCodesMPVF>(nullptr, 1252, DString("indice.idx"), nullptr);
    // The result is stored instead of asserted because several tests expect the header to be
    // refused; error then holds the reason.
    ok = indice->Read_Header(fichero, error);
  }
};

// A map file carrying the index in its row 20, opened.
bool Abre_Mapa(TVmapFichero m, TIdxIndice const& x, char const* nombre, TMapaVectorialFast& mapa, DString& error) {
  // The map description was passed by value, so embedding the index changes this copy and the
  // caller's m can be used again.
  std::string e;
  EXPECT_TRUE(Embed_Index(m, x, e)) << e;
  std::string ruta = quorv_test::TempDir() + "/" + nombre;
  EXPECT_TRUE(Write_Vmap(m, ruta, e)) << e;
  // Returned unasserted, like ok above: one test expects the map to refuse and reads the text left
  // in error.
  return mapa.Open_Map_File(TStringNomFitx(ruta.c_str()), error, nullptr, nullptr, false);
}

// padre is the parent's position in the areas vector, with -1 for none. The rectangle goes west,
// south, east, north in degrees; the default box serves the tests that never look at it.
TIdxArea Area(char const* nombre, int nivel, int padre, float x0 = 1, float y0 = 42, float x1 = 2, float y1 = 43) {
  TIdxArea a;
  a.nombre = nombre;
  a.nivel = nivel;
  a.padre = padre;
  a.rect[0] = x0;
  a.rect[1] = y0;
  a.rect[2] = x1;
  a.rect[3] = y1;
  return a;
}

// ciudad is the area position that later comes back both as the street's area and as the key of
// its block. Segments are numbered from their position, so the third has id_enlace 1002 and
// ref_red 2002, and a test can tell which one it was given. The a side runs 1 to 21 and the b side
// 2 to 30, so swapped sides would show.
TIdxCalle Calle(uint16_t ciudad, char const* nombre, int segmentos = 1, uint16_t prefijo = 0) {
  TIdxCalle c;
  c.areas[0] = 1;
  c.areas[1] = ciudad;
  c.prefijo = prefijo;
  c.nombre = nombre;
  for (int k = 0; k < segmentos; ++k) {
    TIdxSegmento s;
    s.id_enlace = 1000 + k;
    s.ref_red = 2000u + static_cast<uint32_t>(k);
    s.a_primero = 1;
    s.a_ultimo = 21;
    s.b_primero = 2;
    s.b_ultimo = 30;
    c.segmentos.push_back(s);
  }
  return c;
}

// Country 0 > region 1 > cities 2, 3 > district 4 of city 2.
TIdxIndice Andorra(int version) {
  // Positions matter throughout: streets, postcodes and the word tree refer to areas by their
  // place in x.areas. Encamp's parent is 0, the country, while Andorra la Vella hangs from region
  // 1, so both a long and a short chain of parents are present.
  TIdxIndice x;
  x.version = version;
  x.areas = {Area("Andorra", 0, -1, 1.40f, 42.42f, 1.79f, 42.66f), Area("Sud", 3, 0, 1.40f, 42.42f, 1.60f, 42.55f),
             Area("Andorra la Vella", 8, 1, 1.50f, 42.49f, 1.54f, 42.52f),
             Area("Encamp", 8, 0, 1.57f, 42.52f, 1.60f, 42.55f), Area("Santa Coloma", 9, 2, 1.49f, 42.49f, 1.50f, 42.50f)};
  // Entry 0 of both dictionaries is the empty text, so a street with prefix 0 has none, and the
  // first real entry answers 1.
  x.prefijos = {"", "CARRER DE", "AVINGUDA"};
  x.sufijos = {"", "NORD"};
  // Two cities give two street blocks: block 0 for area 2 with two streets, block 1 for area 3
  // with one. Segment counts of 2, 1 and 3 keep the records of different lengths.
  x.calles = {Calle(2, "MERITXELL", 2, 2), Calle(2, "ESTANY", 1, 1), Calle(3, "ENGOLASTERS", 3, 1)};
  // Santa Coloma (4) gets no postcode on purpose of the samples below: its own answer is empty,
  // and a filled geocode takes the one of its parent, area 2.
  x.postales = {{"AD500", 2}, {"AD200", 3}};
  x.arbol_areas = {{"ANDORRA#ANDORRA LA VELLA", {2}}, {"ANDORRA#ENCAMP", {3}}, {"ANDORRA#SANTA COLOMA", {4}}};
  x.teclado = Keyboard_Code("ES");
  return x;
}

class IndiceGeoCodesTest : public ::testing::Test {
 protected:
  // Runs before each test. The alias declared after the class gives the threaded test a suite name
  // of its own, so it can be selected by filter while keeping this set-up.
  void SetUp() override { quorv_test::Carga_Datums_Del_Programa(); }
};
using IndiceGeoCodesThreads = IndiceGeoCodesTest;

// Covers what each format version carries: the method from version 2, suffixes from 3, postcodes
// and 16-byte area records from 4. For older versions the reader must answer with a fixed value
// (1, -1, 100 or an empty text) instead of reading a field that is not there.
TEST_F(IndiceGeoCodesTest, EveryVersionOpensAndStopsAtTheIndexEnd) {
  for (int v = 0; v <= 8; ++v) {
    SCOPED_TRACE(v);
    TIdxIndice x = Andorra(v);
    // 7 differs from the 1 that versions 0 and 1 report, so a method really read from the file can
    // be told from the default.
    x.metodo = 7;
    TAbierto a(x);
    ASSERT_TRUE(a.ok) << a.error.c_str();
    EXPECT_EQ(a.indice->version, v);
    EXPECT_EQ(a.indice->metodo, v >= 2 ? 7 : 1);
    EXPECT_EQ(a.indice->tam_registro_area, v >= 4 ? 16 : 100);
    // Reading the header must leave the file just past the index, even though much of it is loaded
    // later. A map goes on reading its next row from that position.
    EXPECT_EQ(a.fichero.PosActual64(), static_cast<int64_t>(a.bytes.size()));
    EXPECT_EQ(a.indice->Block_Count(), 2);
    EXPECT_EQ(a.indice->Area_Count(), 5);
    EXPECT_STREQ(a.indice->Area_Name(3).c_str(), "Encamp");
    EXPECT_EQ(a.indice->Prefix_Index("AVINGUDA"), 2);
    EXPECT_EQ(a.indice->Suffix_Index("NORD"), v >= 3 ? 1 : -1);
    EXPECT_STREQ(a.indice->Area_Postcode(3).c_str(), v >= 4 ? "AD200" : "");
  }
}

// Each case changes one header value of the sample and expects its own text: version 9 where 8 is
// the highest, a block record of 35 bytes, a mark of 5. The version text carries both numbers, the
// one found and the highest accepted.
TEST_F(IndiceGeoCodesTest, RefusedHeadersNameTheirFault) {
  struct {
    int version, registro, marca;
    char const* texto;
  } const casos[] = {{9, 0, 4, "err2 9,8"}, {8, 35, 4, "err3"}, {8, 0, 5, "err5"}};
  for (auto const& c : casos) {
    SCOPED_TRACE(c.texto);
    TIdxIndice x = Andorra(c.version);
    x.tam_registro_bloque = c.registro;
    x.marca = c.marca;
    TAbierto a(x);
    EXPECT_FALSE(a.ok);
    EXPECT_STREQ(a.error.c_str(), c.texto);
    // The map refuses to open with the same text.
    TVmapFichero m;
    m.niveles.push_back(TVmapNivel());
    TMapaVectorialFast mapa(nullptr);
    DString error;
    EXPECT_FALSE(Abre_Mapa(m, x, "rechazado.vmap", mapa, error));
    // The map puts its own sentence directly before the index's text with no separator, so the
    // second case reads "Error Reading the geocodes indexerr3".
    EXPECT_EQ(std::string(error.c_str()), std::string("Error Reading the geocodes index") + c.texto);
  }
}

// A count must be checked against the size of the index before it is used, or a damaged header
// would lead to huge allocations or reads past the end.
TEST_F(IndiceGeoCodesTest, CountsBeyondTheIndexFailTheHeader) {
  TAbierto bueno(Andorra(8));
  ASSERT_TRUE(bueno.ok);
  // Area count at byte 33 of a version 8 header, block count at 41.
  for (size_t campo : {33u, 41u, 45u}) {
    std::vector<uint8_t> b = bueno.bytes;
    // The fields are stored low byte first, so this is the high byte. 0x7F there makes the count
    // at least 2 130 706 432, still positive as a signed number, so a test for negative counts
    // alone would not catch it.
    b[campo + 3] = 0x7F;
    TAbierto a(b, "cuenta.idx");
    EXPECT_FALSE(a.ok) << campo;
    EXPECT_FALSE(a.error.IsEmpty());
  }
  // A truncated file.
  std::vector<uint8_t> b(bueno.bytes.begin(), bueno.bytes.end() - 3);
  TAbierto a(b, "corto.idx");
  EXPECT_FALSE(a.ok);
}

TEST_F(IndiceGeoCodesTest, MapOpensWithItsIndexAndAnswersItsSlots) {
  // The three map versions lie around two thresholds checked below: a map date from version 15 and
  // a point-of-interest index from version 24. The embedded index is of version 8 in all three.
  for (int v : {10, 23, 26}) {
    SCOPED_TRACE(v);
    TVmapFichero m;
    m.version = v;
    m.codepage = 1252;
    m.niveles.push_back(TVmapNivel());
    TIdxIndice x = Andorra(8);
    x.pois = {{"2A01PIZZA", "Pizza", {{1000, 2000}}}};
    TMapaVectorialFast mapa(nullptr);
    DString error;
    ASSERT_TRUE(Abre_Mapa(m, x, "con_indice.vmap", mapa, error)) << error.c_str();
    // The map's memory counts its index: two block records, the area names and their zeros, 4.
    EXPECT_EQ(mapa.Memory_Size(false), 584 + 160 + (2 * 36 + (8 + 4 + 17 + 7 + 13) + 4));
    // Row 21 and the levels were read after the index.
    EXPECT_EQ(mapa.niveles.Count(), 1);
    EXPECT_EQ(mapa.fecha_mapa.year, v >= 15 ? 2024 : 0);
    EXPECT_TRUE(mapa.Has_Address_Index());
    EXPECT_EQ(mapa.Has_POI_Index(), v >= 24);
    EXPECT_TRUE(mapa.Has_Postcodes());
    EXPECT_EQ(std::u16string(mapa.Get_Search_Keyboard()), std::u16string(TIndiceGeoCodesMPVF::Keyboard_Layout("ES")));
    ASSERT_NE(mapa.indice_busqueda, nullptr);
    EXPECT_STREQ(mapa.indice_busqueda->Area_Name(2).c_str(), "Andorra la Vella");
    TContextoBusqueda<AreaIdx> ctx(10);
    // The trailing asterisk asks for the word itself and for the words that continue it; the whole
    // word lands in exactos, the longer ones in prefijos.
    ASSERT_TRUE(mapa.indice_busqueda->Search_Areas("ANDORRA#ENCAMP*", ctx));
    ASSERT_EQ(ctx.exactos.Count(), 1);
    EXPECT_EQ(ctx.exactos[0].items[0].valor, 3);
    // And what the index has loaded since: the area table.
    EXPECT_EQ(mapa.Memory_Size(false), 584 + 160 + (2 * 36 + (8 + 4 + 17 + 7 + 13) + 4) + 5 * 16);
  }
  // A map that was never opened has no index, and each question about it must still answer. The
  // keyboard is then the language's own, compared here by address.
  TMapaVectorialFast sin(nullptr);
  EXPECT_FALSE(sin.Has_Address_Index());
  EXPECT_FALSE(sin.Has_POI_Index());
  EXPECT_FALSE(sin.Has_Postcodes());
  EXPECT_EQ(sin.Get_Search_Keyboard(), TIdiomaDefGPS::Global().GetKeyboard());
}

TEST_F(IndiceGeoCodesTest, LazyPartsLoadOnNeedAndCloseReturnsToTheOpenState) {
  TAbierto a(Andorra(8));
  ASSERT_TRUE(a.ok);
  TIndiceGeoCodesMPVF& i = *a.indice;
  // Taken before any question is asked, since the first question already loads parts and changes
  // the size.
  int64_t abierto = i.Memory_Size();
  int64_t nombres = 8 + 4 + 17 + 7 + 13;  // the names and their zeros
  EXPECT_EQ(abierto, 2 * 36 + nombres + 4);
  EXPECT_EQ(i.Prefix_Index("CARRER DE"), 1);
  EXPECT_EQ(i.Area_Level(1), 3);
  int64_t cargado = i.Memory_Size();
  // The prefixes take 1 + 10 + 9 bytes with their zeros, the suffixes 1 + 5 and the area table 80,
  // so the size goes from 125 to 231. The suffixes count although no suffix was asked for: the two
  // questions above bring in both dictionaries and the table.
  EXPECT_EQ(cargado, abierto + (1 + 10 + 9) + (1 + 5) + 5 * 16);
  // Close drops what was loaded on need but keeps what the header gave, so the index needs no new
  // Read_Header. The two questions that follow load the same parts again and reach the same size.
  i.Close();
  EXPECT_EQ(i.Memory_Size(), abierto);
  EXPECT_EQ(i.Prefix_Index("CARRER DE"), 1);
  EXPECT_STREQ(i.Area_Name(4).c_str(), "Santa Coloma");
  EXPECT_EQ(i.Memory_Size(), cargado);
}

// Damage in the area names must not stop the index from opening, because they are unpacked only
// when needed. Questions about areas then answer -1, while the prefixes, packed separately, still
// work.
TEST_F(IndiceGeoCodesTest, DamagedAreaNamesOpenAndAnswerMinusOne) {
  TAbierto bueno(Andorra(8));
  ASSERT_TRUE(bueno.ok);
  // The packed names follow the area table; damage their zlib header.
  std::vector<uint8_t> b = bueno.bytes;
  TIdxIndice x = Andorra(8);
  // Locate the names by their packed bytes.
  std::vector<uint8_t> nombres;
  for (auto const& a : x.areas) {
    nombres.insert(nombres.end(), a.nombre.begin(), a.nombre.end());
    nombres.push_back(0);
  }
  // Packing the same text again at level 6 gives the bytes the writer stored, and searching for
  // them finds the names without knowing the header's layout. The check on the search result
  // catches a change of packing level or name format.
  std::vector<uint8_t> p = Zlib_Pack(nombres, 6);
  auto it = std::search(b.begin(), b.end(), p.begin(), p.end());
  ASSERT_NE(it, b.end());
  size_t pos = static_cast<size_t>(it - b.begin());
  // Positions 4 and 5 lie past the two-byte header of a zlib stream, in its compressed data.
  b[pos + 4] ^= 0xFF;
  b[pos + 5] ^= 0xFF;
  TAbierto a(b, "nombres_rotos.idx");
  ASSERT_TRUE(a.ok) << a.error.c_str();
  EXPECT_EQ(a.indice->Area_Count(), -1);
  EXPECT_EQ(a.indice->Area_Level(2), -1);
  EXPECT_EQ(a.indice->Prefix_Index("AVINGUDA"), 2);
}

// A lookup matches the whole entry or nothing: "CARRER" is only the beginning of "CARRER DE" and
// gives -1, as does the same text in lower case. In the other direction, position 3, one past the
// last prefix, gives an empty text.
TEST_F(IndiceGeoCodesTest, DictionariesAnswerExactCaseSensitiveLookups) {
  for (int v : {5, 6}) {
    TAbierto a(Andorra(v));
    ASSERT_TRUE(a.ok);
    EXPECT_EQ(a.indice->Prefix_Index("CARRER DE"), 1);
    EXPECT_EQ(a.indice->Prefix_Index("carrer de"), -1);
    EXPECT_EQ(a.indice->Prefix_Index("CARRER"), -1);
    EXPECT_EQ(a.indice->Suffix_Index("NORD"), 1);
    EXPECT_STREQ(a.indice->Prefix_Text(2).c_str(), "AVINGUDA");
    EXPECT_STREQ(a.indice->Prefix_Text(3).c_str(), "");
  }
}

TEST_F(IndiceGeoCodesTest, PostcodesOwnInheritedAndFullWidth) {
  for (int v : {5, 8}) {
    SCOPED_TRACE(v);
    TIdxIndice x = Andorra(v);
    // Full-width texts: the first runs straight into the second.
    x.ancho_postal = 5;
    x.postales = {{"AD500", 2}, {"AD200", 3}};
    TAbierto a(x);
    ASSERT_TRUE(a.ok);
    EXPECT_STREQ(a.indice->Area_Postcode(2).c_str(), "AD500");
    EXPECT_STREQ(a.indice->Area_Postcode(3).c_str(), "AD200");
    EXPECT_STREQ(a.indice->Area_Postcode(4).c_str(), "");
    TGeoCode g;
    ASSERT_TRUE(a.indice->Fill_From_Area(g, 4, false));
    // Area 4 has no postcode of its own, as the line before the geocode shows, so this one was
    // found by going up to its parent, area 2.
    EXPECT_STREQ(g.codigo_postal.c_str(), "AD500");
  }
}

// From version 4 on, an area stored with level 3 but without children is reported as level 8; with
// a child it stays 3. Version 3 reports the stored level, and stored levels 8 and 9 do not change.
TEST_F(IndiceGeoCodesTest, EffectiveLevels) {
  struct {
    int version, nivel;
    bool hijos;
    int efectivo;
  } const casos[] = {{3, 3, false, 3}, {4, 3, false, 8}, {4, 3, true, 3}, {8, 9, false, 9}, {8, 8, true, 8}};
  for (auto const& c : casos) {
    TIdxIndice x;
    x.version = c.version;
    x.areas = {Area("Root", 0, -1), Area("R", c.nivel, 0)};
    // The new area sits at position 2 and names area 1 as its parent, which is all that makes area
    // 1 count as having children.
    if (c.hijos) x.areas.push_back(Area("C", 9, 1));
    TAbierto a(x);
    ASSERT_TRUE(a.ok);
    EXPECT_EQ(a.indice->Area_Level(1), c.efectivo) << c.version << " " << c.nivel << " " << c.hijos;
  }
}

// Parents beyond 65535 do not fit in 16 bits, so their high bits must be stored and put back.
// Parent 65999 cut to 16 bits would be 65999 - 65536 = 463, and the areas are arranged so that
// such a cut changes the answers.
TEST_F(IndiceGeoCodesTest, SeventyThousandAreasUseTheHighParentBits) {
  TIdxIndice x;
  x.version = 8;
  x.areas.push_back(Area("Pais", 0, -1));
  for (int i = 1; i < 70000; ++i) x.areas.push_back(Area("", 8, i >= 66000 ? 65999 : 0));
  x.areas[65999] = Area("Grande", 3, 0);
  // 463 is what the parent's low 16 bits alone would name.
  x.areas[463].nivel = 3;
  // A missing parent must also survive the split into low and high bits and come back as -1, not
  // as some large position.
  x.areas[69999].padre = -1;
  TAbierto a(x);
  ASSERT_TRUE(a.ok);
  EXPECT_EQ(a.indice->Area_Parent(66001), 65999);
  EXPECT_EQ(a.indice->Area_Parent(69999), -1);
  // The full parent marks the area with children; the area its low 16 bits name has none.
  EXPECT_EQ(a.indice->Area_Level(65999), 3);
  EXPECT_EQ(a.indice->Area_Level(463), 8);
  // The climb goes from 66001 to 65999 and then to 0, so it passes through a parent that needs the
  // high bits.
  EXPECT_STREQ(a.indice->Area_Country(66001).c_str(), "Pais");
}

TEST_F(IndiceGeoCodesTest, CountryPathTopAndRectangles) {
  TAbierto a(Andorra(8));
  ASSERT_TRUE(a.ok);
  TIndiceGeoCodesMPVF& i = *a.indice;
  EXPECT_STREQ(i.Area_Country(4).c_str(), "Andorra");
  // The path starts below the country and ends with the parent: area 4 climbs through 2, 1 and 0,
  // and neither "Andorra" nor "Santa Coloma" itself appears. Area_Top gives the first step of that
  // path, and is empty for the country.
  EXPECT_STREQ(i.Area_Path(4).c_str(), "Sud > Andorra la Vella");
  EXPECT_EQ(i.Area_Path(4).GetCodepage(), 1252);
  EXPECT_STREQ(i.Area_Top(4).c_str(), "Sud");
  EXPECT_STREQ(i.Area_Top(0).c_str(), "");
  EXPECT_EQ(i.Area_Parent(0), -1);
  // The country's box is the bounding box: its corners are stored as 0 and 65526 or beyond.
  TRectGrados r;
  ASSERT_TRUE(i.Area_Rect(0, r));
  EXPECT_FLOAT_EQ(r.lon_min, 1.40f);
  EXPECT_FLOAT_EQ(r.lat_min, 42.42f);
  // Corners are kept as steps across the country's box, so they come back rounded. Here 0.39
  // degrees over about 65 500 steps is roughly 0.000006 degrees a step, hence a tolerance instead
  // of equality.
  EXPECT_NEAR(r.lon_max, 1.79f, 1e-4);
  EXPECT_NEAR(r.lat_max, 42.66f, 1e-4);
  ASSERT_TRUE(i.Area_Rect(3, r));
  EXPECT_NEAR(r.lon_min, 1.57f, 1e-5);
  // The sample's areas are 0 to 4, so position 5 is the first one out of range and must be
  // refused.
  EXPECT_FALSE(i.Area_Rect(5, r));
}

TEST_F(IndiceGeoCodesTest, FillFromAreaForCityAndDistrict) {
  TAbierto a(Andorra(8));
  ASSERT_TRUE(a.ok);
  TIndiceGeoCodesMPVF& i = *a.indice;
  TGeoCode g;
  ASSERT_TRUE(i.Fill_From_Area(g, 3, true));
  EXPECT_STREQ(g.ciudad.c_str(), "Encamp");
  EXPECT_STREQ(g.pais.c_str(), "Andorra");
  EXPECT_STREQ(g.codigo_postal.c_str(), "AD200");
  EXPECT_EQ(g.indice_area, 3);
  TPuntoGrados p;
  ASSERT_TRUE(g.posicion.Get_Grados(p));
  // Without a finder the position is the centre of the area's rectangle: (1.57 + 1.60) / 2 = 1.585
  // and (42.52 + 42.55) / 2 = 42.535.
  EXPECT_NEAR(p.lon, 1.585, 1e-4);
  EXPECT_NEAR(p.lat, 42.535, 1e-4);

  // The same g is filled again. A district goes to barrio and its parent to ciudad, so the
  // "Encamp" left by the previous call must be replaced.
  ASSERT_TRUE(i.Fill_From_Area(g, 4, true));
  EXPECT_STREQ(g.barrio.c_str(), "Santa Coloma");
  EXPECT_STREQ(g.ciudad.c_str(), "Andorra la Vella");
  EXPECT_STREQ(g.ruta_area.c_str(), "Sud > Andorra la Vella");
  // A finder that places only the district.
  i.localizador = [](void* datos, TRectCoordInt const&, char const* nombre, TPuntoCoord& pos) {
    // Returning 0 means that the place was not found, and the index then falls back to the
    // rectangle's centre.
    if (std::string(nombre) != "Santa Coloma") return 0;
    // The counter arrives through the data pointer because the function captures nothing. It is
    // raised only when the district is placed, so requests for other names leave it alone.
    ++*static_cast<int*>(datos);
    pos.Set_Grados(TPuntoGrados(1.495, 42.495));
    return 1;
  };
  int llamadas = 0;
  i.datos_localizador = &llamadas;
  ASSERT_TRUE(i.Fill_From_Area(g, 4, true));
  ASSERT_TRUE(g.posicion.Get_Grados(p));
  EXPECT_NEAR(p.lon, 1.495, 1e-6);
  // The finder's point is also the centre of area 4's rectangle, so the position alone would not
  // tell the two apart; the count shows that the finder was used.
  EXPECT_EQ(llamadas, 1);
  ASSERT_TRUE(i.Fill_From_Area(g, 2, true));
  ASSERT_TRUE(g.posicion.Get_Grados(p));
  // The finder does not know area 2, so its centre is used: (1.50 + 1.54) / 2 = 1.52. It also
  // shows that the 1.495 of the previous call did not stay in g.
  EXPECT_NEAR(p.lon, 1.52, 1e-4);
  EXPECT_FALSE(i.Fill_From_Area(g, 99, true));
}

// The index stores either a short code, which stands for a built-in layout, or the layout's own
// text. The first table goes through codes and compares the whole layout, order of letters
// included, since the order is what the user sees.
TEST_F(IndiceGeoCodesTest, KeyboardCodesAndLayouts) {
  std::u16string const comun = u"#0123456789|!0123456789-.,;=?\u00BF!()\\/%$#@_|@";
  std::u16string const latino = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::u16string const cabeza = u"@" + latino + u"|" + comun;
  auto desde = [](std::vector<char16_t> const& c) { return std::u16string(c.begin(), c.end()); };
  struct {
    char const* codigo;
    std::u16string teclado;
  } const casos[] = {
      {"AR", cabeza + desde({0xFE83, 0xFE8F, 0xFE9D, 0xFEA9, 0xFEEB, 0xFEED, 0xFEA1, 0xFEC1, 0xFEF1, 0xFED9, 0xFEDD,
                             0xFEE1, 0xFEE5, 0xFEB9, 0xFEC9, 0xFED1, 0xFEBD, 0xFED5, 0xFEAD, 0xFEB1, 0xFE95, 0xFE99,
                             0xFEA5, 0xFEAB, 0xFEC5, 0xFECD})},
      {"ES", comun + desde({'A', 'B', 'C', 0xC7}) + u"DEFGHIJKLMN" + desde({0xD1}) + u"OPQRSTUVWXYZ"},
      {"FR", comun + desde({'A', 'B', 'C', 0xC7}) + u"DEFGHIJKLMNOPQRSTUVWXYZ"},
      {"GR", cabeza + desde({0x391, 0x392, 0x393, 0x394, 0x395, 0x3DC, 0x396, 0x397, 0x398, 0x399, 0x39A, 0x39B,
                             0x39C, 0x39D, 0x39E, 0x39F, 0x3A0, 0x3FA, 0x3D8, 0x3A1, 0x3A3, 0x3A4, 0x3A5, 0x3A6,
                             0x3A7, 0x3A8, 0x3A9, 0x3E0, 0x3E1})},
      {"GE", comun + latino + desde({0xDF})},
      {"HE", cabeza + desde({0x5DB, 0x5DA, 0x5DC, 0x5DE, 0x5E0, 0x5E1, 0x5E2, 0x5E4, 0x5E6, 0x5E5, 0x5E7, 0x5E3, 0x5E8,
                             0x5E9, 0x5EA, 0x5D0, 0x5D2, 0x5D3, 0x5D4, 0x5D5, 0x5DF, 0x5D6, 0x5D7, 0x5D8, 0x5DD, 0x5D9})},
      {"TU", comun + u"ABCDEFGHIJKLMNOPRSTUVYZ"},
  };
  for (auto const& c : casos) {
    SCOPED_TRACE(c.codigo);
    TIdxIndice x = Andorra(8);
    x.teclado = Keyboard_Code(c.codigo);
    TAbierto a(x);
    ASSERT_TRUE(a.ok);
    EXPECT_EQ(std::u16string(a.indice->Get_Search_Keyboard()), c.teclado);
  }
  // Null: the language's layout, which the map then offers.
  char16_t const* idioma = TIdiomaDefGPS::Global().GetKeyboard();
  // con says whether the index carries a keyboard at all. An unknown code, an empty text and no
  // keyboard lead to the language's layout, while a text that is no code is handed back as it
  // stands.
  struct {
    bool con;
    std::u16string texto;
    std::u16string esperado;
  } const otros[] = {{true, u"**XX", idioma}, {true, u"", idioma}, {false, u"", idioma}, {true, u"@ABC|#01", u"@ABC|#01"}};
  for (auto const& o : otros) {
    TIdxIndice x = Andorra(8);
    x.con_teclado = o.con;
    x.teclado = o.texto;
    TVmapFichero m;
    m.niveles.push_back(TVmapNivel());
    TMapaVectorialFast mapa(nullptr);
    DString error;
    ASSERT_TRUE(Abre_Mapa(m, x, "teclado.vmap", mapa, error)) << error.c_str();
    EXPECT_EQ(std::u16string(mapa.Get_Search_Keyboard()), o.esperado);
    // The fallback belongs to the map, not to the index: the index answers null exactly where the
    // language's layout is expected, and callers that ask it directly must allow for that.
    EXPECT_EQ(mapa.indice_busqueda->Get_Search_Keyboard() == nullptr, o.esperado == idioma);
  }
}

// Streets of a block as the walker gives them.
std::vector<std::string> Calles(TIndiceGeoCodesMPVF& i, int32_t bloque) {
  std::vector<std::string> nombres;
  int32_t tam = 0;
  // The returned pointer leads into memory held by the index, so the block is walked at once and
  // the names are copied into strings that outlive it.
  uint8_t const* d = i.Read_Block(bloque, i.Block_Key(bloque), &tam);
  // A block that cannot be read gives one marker name, so a comparison fails with a readable text
  // and an unreadable block is not mistaken for an empty one.
  if (d == nullptr) return {"<null>"};
  TIndiceGeoCodesMPVF::TRecorrido r(i, d, tam, i.Block_Records(bloque));
  TCalleIndice c;
  while (r.Next(c)) nombres.push_back(c.nombre);
  return nombres;
}

TEST_F(IndiceGeoCodesTest, BlocksKeysRecordsAndTrailingEmptyRecords) {
  for (int v : {3, 8}) {
    TIdxIndice x = Andorra(v);
    // Empty records after the real blocks must not be counted: Block_Count stays at 2 and the keys
    // remain those of the two cities.
    x.bloques_vacios = 3;
    TAbierto a(x);
    ASSERT_TRUE(a.ok);
    TIndiceGeoCodesMPVF& i = *a.indice;
    ASSERT_EQ(i.Block_Count(), 2);
    EXPECT_EQ(i.Block_Key(0), 2);
    EXPECT_EQ(i.Block_Key(1), 3);
    EXPECT_EQ(Calles(i, 0), (std::vector<std::string>{"MERITXELL", "ESTANY"}));
    int32_t tam = 0;
    uint8_t const* d = i.Read_Block(1, 3, &tam);
    ASSERT_NE(d, nullptr);
    TIndiceGeoCodesMPVF::TRecorrido r(i, d, tam, i.Block_Records(1));
    TCalleIndice c;
    ASSERT_TRUE(r.Next(c));
    EXPECT_STREQ(c.nombre, "ENGOLASTERS");
    EXPECT_EQ(c.area, 3);
    EXPECT_EQ(c.prefijo, 1);
    ASSERT_EQ(c.n_segmentos, 3);
    // The third segment shows that the walker steps by the right segment size, as its values are
    // 1000 + 2 and 2000 + 2. The last number of side b is read from version 4 on; version 3 gives
    // 0.
    TSegmentoCalle s = c.Segmento(2);
    EXPECT_EQ(s.id_enlace, 1002);
    EXPECT_EQ(s.ref_red, 2002u);
    EXPECT_EQ(s.a_ultimo, 21);
    EXPECT_EQ(s.b_ultimo, v >= 4 ? 30 : 0);
    EXPECT_FALSE(r.Next(c));
  }
}

// Reading one block also brings in the following blocks of the same city, in one stretch of
// memory, until the total reaches a million bytes. Pointer arithmetic is used as proof: a block
// served from memory lies exactly behind the one before it.
TEST_F(IndiceGeoCodesTest, BlockRangesStopAtAMillionBytesAndServeFromTheCache) {
  TIdxIndice x = Andorra(8);
  x.calles.clear();
  // Six blocks of about 300 000 bytes for one city, then one for another.
  x.tam_bloque = 300000;
  // Ninety segments a street make the blocks fill quickly: 1200 streets give the city at least the
  // five blocks that the test walks through.
  for (int k = 0; k < 6 * 200; ++k) x.calles.push_back(Calle(2, ("CALLE " + std::to_string(k)).c_str(), 90));
  x.calles.push_back(Calle(3, "OTRA"));
  TAbierto a(x);
  ASSERT_TRUE(a.ok);
  TIndiceGeoCodesMPVF& i = *a.indice;
  ASSERT_GE(i.Block_Count(), 5);
  int32_t tam0 = 0, tam1 = 0;
  uint8_t const* d0 = i.Read_Block(0, 2, &tam0);
  ASSERT_NE(d0, nullptr);
  // Blocks 1 to 3 came with block 0 (the running total stayed below 1 000 000 until block 3 joined).
  uint8_t const* d1 = i.Read_Block(1, 2, &tam1);
  EXPECT_EQ(d1, d0 + tam0);
  int64_t hasta = 0;
  for (int k = 0; k < 4; ++k) hasta += i.Block_Unpacked_Size(k);
  // The sum over blocks 0 to 3 has to pass the limit, or the range would not end at block 3. With
  // blocks near 300 000 bytes, three give about 900 000 and the fourth brings it to about 1 200
  // 000.
  ASSERT_GE(hasta, 1000000);
  uint8_t const* d3 = i.Read_Block(3, 2);
  EXPECT_EQ(d3, d0 + hasta - i.Block_Unpacked_Size(3));
  // Block 4 is beyond the range: a new read.
  uint8_t const* d4 = i.Read_Block(4, 2);
  // The pointers from the first range are not used from here on, as a new read may replace the
  // memory they lead into.
  ASSERT_NE(d4, nullptr);
  EXPECT_EQ(Calles(i, 4).size(), i.Block_Records(4));
}

TEST_F(IndiceGeoCodesTest, DamagedBlockGivesNullAndTheNextStillReads) {
  TAbierto bueno(Andorra(8));
  ASSERT_TRUE(bueno.ok);
  std::vector<uint8_t> b = bueno.bytes;
  std::vector<uint8_t> primero;
  {
    // The unpacked block is copied out and packed again below, which gives the exact bytes to look
    // for in the file.
    int32_t t = 0;
    uint8_t const* d = bueno.indice->Read_Block(0, 2, &t);
    ASSERT_NE(d, nullptr);
    primero.assign(d, d + t);
  }
  std::vector<uint8_t> p = Zlib_Pack(primero, 6);
  auto it = std::search(b.begin(), b.end(), p.begin(), p.end());
  ASSERT_NE(it, b.end());
  // A zlib stream ends in a four-byte Adler-32 checksum, so only the check fails: the data still
  // unpacks to the right length, and a reader that ignored the checksum would accept it.
  it[p.size() - 2] ^= 0x55;  // the checksum
  TAbierto a(b, "bloque_roto.idx");
  ASSERT_TRUE(a.ok);
  EXPECT_EQ(a.indice->Read_Block(0, 2), nullptr);
  EXPECT_EQ(Calles(*a.indice, 1), (std::vector<std::string>{"ENGOLASTERS"}));
}

TEST_F(IndiceGeoCodesTest, BadStreetRecordsEndTheirBlockOnly) {
  TAbierto a(Andorra(8));
  ASSERT_TRUE(a.ok);
  int32_t tam = 0;
  uint8_t const* d = a.indice->Read_Block(0, 2, &tam);
  ASSERT_NE(d, nullptr);
  // The walk runs over a copy because the index's own memory is read-only to callers and stays
  // valid for its other users.
  std::vector<uint8_t> copia(d, d + tam);
  // The second record claims more segments than it holds.
  size_t segundo = copia[0] | (copia[1] << 8);
  copia[segundo + 2] = 50;
  TIndiceGeoCodesMPVF::TRecorrido r(*a.indice, copia.data(), tam, 2);
  TCalleIndice c;
  EXPECT_TRUE(r.Next(c));
  EXPECT_FALSE(r.Next(c));
  // A block of packed size 0 walks nothing.
  TIndiceGeoCodesMPVF::TRecorrido vacio(*a.indice, copia.data(), 0, 5);
  EXPECT_FALSE(vacio.Next(c));
}

// The reader must accept streams from another packer, not just its own writer's. Each part is
// found by packing it the way the writer does, then overwritten with Python's result.
TEST_F(IndiceGeoCodesTest, PartsPackedByPythonZlibReadTheSame) {
  // python3's zlib packs the names, the prefix dictionary and a street block at levels 1 and 9; its
  // streams stand in the index where the writer's were, and the index reads them.
  TAbierto base(Andorra(8));
  ASSERT_TRUE(base.ok);
  int32_t tam = 0;
  uint8_t const* d = base.indice->Read_Block(0, 2, &tam);
  ASSERT_NE(d, nullptr);
  TIdxIndice x = Andorra(8);
  std::vector<uint8_t> nombres, prefijos, bloque(d, d + tam);
  for (auto const& a : x.areas) {
    nombres.insert(nombres.end(), a.nombre.begin(), a.nombre.end());
    nombres.push_back(0);
  }
  for (auto const& p : x.prefijos) {
    prefijos.insert(prefijos.end(), p.begin(), p.end());
    prefijos.push_back(0);
  }
  for (int nivel : {1, 9}) {
    SCOPED_TRACE(nivel);
    // The writer has to pack at the level used for the search below, otherwise the part would not
    // be found in its output.
    x.nivel_zlib = nivel;
    TIdxResultado r;
    std::string e;
    ASSERT_TRUE(Encode_Index(x, 0, r, e));
    std::vector<uint8_t> b = r.bytes;
    for (auto const* parte : {&nombres, &prefijos, &bloque}) {
      std::string entrada = Guarda(*parte, "parte.bin");
      std::string salida = quorv_test::TempDir() + "/parte.z";
      ASSERT_EQ(quorv_test::RunCommand("/usr/bin/python3 -c \"import zlib,sys; open(sys.argv[2],'wb').write("
                                       "zlib.compress(open(sys.argv[1],'rb').read()," + std::to_string(nivel) + "))\" " +
                                       entrada + " " + salida),
                0)
          << "/usr/bin/python3 is needed";
      std::string py = quorv_test::ReadFileBytes(salida);
      std::vector<uint8_t> nuestro = Zlib_Pack(*parte, nivel);
      auto it = std::search(b.begin(), b.end(), nuestro.begin(), nuestro.end());
      ASSERT_NE(it, b.end());
      // The stream is replaced in place, so its length must be the same; a longer or shorter one
      // would shift or overwrite what follows and make the stored positions wrong.
      ASSERT_EQ(py.size(), nuestro.size());
      std::copy(py.begin(), py.end(), it);
    }
    TAbierto a(b, "python.idx");
    ASSERT_TRUE(a.ok);
    EXPECT_STREQ(a.indice->Area_Name(4).c_str(), "Santa Coloma");
    EXPECT_EQ(a.indice->Prefix_Index("AVINGUDA"), 2);
    EXPECT_EQ(Calles(*a.indice, 0), (std::vector<std::string>{"MERITXELL", "ESTANY"}));
  }
}

// ---- Word trees ----

TIdxIndice Palabras(int version, bool serie) {
  TIdxIndice x = Andorra(version);
  x.valores_serie = serie;
  // The words share beginnings so that the tree branches inside them, and one word, MAD, ends
  // where others go on. Values reach 9 although the sample has five areas, which does no harm as
  // the searches return the values without looking the areas up. The split literals keep the
  // letter A out of the hexadecimal escape before it.
  x.arbol_areas = {{"MAD", {1}}, {"MADRID", {2}}, {"MADRIGAL", {3, 4}}, {"MALAGA", {5}}, {"LEON", {6}},
                   {"\xC7" "ANA", {7}}, {"\xD1" "AME", {8}}, {"ZARA", {9}}};
  return x;
}

// The order in which the tree yields words is not part of the check, so they are sorted.
// std::string compares bytes as unsigned, which puts words starting with 0xC7 or 0xD1 after ZARA
// in the expected lists.
std::vector<std::string> Palabras_De(Vector<TstItem<AreaIdx>> const& v) {
  std::vector<std::string> s;
  for (int32_t k = 0; k < v.Count(); ++k) s.push_back(v[k].palabra.c_str());
  std::sort(s.begin(), s.end());
  return s;
}

TEST_F(IndiceGeoCodesTest, WordTreeExactPrefixAndNextLetters) {
  for (auto [v, serie] : {std::pair{6, false}, std::pair{7, false}, std::pair{8, true}}) {
    SCOPED_TRACE(v);
    TAbierto a(Palabras(v, serie));
    ASSERT_TRUE(a.ok);
    TIndiceGeoCodesMPVF& i = *a.indice;
    TContextoBusqueda<AreaIdx> ctx(10);
    ASSERT_TRUE(i.Search_Areas("MAD*", ctx));
    EXPECT_EQ(Palabras_De(ctx.exactos), std::vector<std::string>{"MAD"});
    EXPECT_EQ(Palabras_De(ctx.prefijos), (std::vector<std::string>{"MADRID", "MADRIGAL"}));
    // total counts values, not words: one for MAD, one for MADRID and two for MADRIGAL make 4,
    // while n_exactos counts just the value of MAD.
    EXPECT_EQ(ctx.total, 4);
    EXPECT_EQ(ctx.n_exactos, 1);
    // Only two words are expected here, so if the first is not MADRIGAL the second is.
    int32_t k = std::string(ctx.prefijos[0].palabra.c_str()) == "MADRIGAL" ? 0 : 1;
    ASSERT_EQ(ctx.prefijos[k].items.Count(), 2);
    EXPECT_EQ(ctx.prefijos[k].items[1].valor, 4);
    // siguientes marks the letters that can follow what was typed. MADRID and MADRIGAL both go on
    // with R, and the mark is still 1, not a count.
    for (int c = 0; c < 256; ++c) EXPECT_EQ(ctx.siguientes[c], c == 'R' ? 1 : 0) << c;

    TContextoBusqueda<AreaIdx> q(10);
    // A question mark stands for exactly one character: "MA?*" takes MAD as an exact match, and
    // "?A*" finds no exact one because no word has just two letters. LEON fails on its second
    // letter.
    i.Search_Areas("MA?*", q);
    EXPECT_EQ(Palabras_De(q.exactos), std::vector<std::string>{"MAD"});
    EXPECT_EQ(Palabras_De(q.prefijos), (std::vector<std::string>{"MADRID", "MADRIGAL", "MALAGA"}));
    TContextoBusqueda<AreaIdx> e(10);
    i.Search_Areas("?A*", e);
    EXPECT_EQ(Palabras_De(e.prefijos),
              (std::vector<std::string>{"MAD", "MADRID", "MADRIGAL", "MALAGA", "ZARA", "\xC7" "ANA", "\xD1" "AME"}));
    EXPECT_EQ(e.exactos.Count(), 0);
    // Keys of 0x80 and above lie in signed order.
    for (char const* k : {"\xC7" "ANA*", "\xD1" "AME*"}) {
      TContextoBusqueda<AreaIdx> s(10);
      i.Search_Areas(k, s);
      EXPECT_EQ(s.exactos.Count(), 1) << k;
    }
  }
}

TEST_F(IndiceGeoCodesTest, WordTreeLimitAndHundredItemValues) {
  TIdxIndice x = Andorra(8);
  for (int k = 0; k < 30; ++k) x.arbol_areas.push_back({"CALLE" + std::to_string(100 + k), {k}});
  std::vector<int32_t> muchos;
  // Multiples of 3 make a value differ from its position: the hundredth item must be 99 * 3 = 297.
  for (int k = 0; k < 150; ++k) muchos.push_back(k * 3);
  x.arbol_areas.push_back({"GRANDE", muchos});
  for (bool serie : {false, true}) {
    x.valores_serie = serie;
    TAbierto a(x);
    ASSERT_TRUE(a.ok);
    TContextoBusqueda<AreaIdx> ctx(5);
    a.indice->Search_Areas("CALLE*", ctx);
    // The limit of 5 applies to the words returned, out of the 30 that match.
    EXPECT_EQ(ctx.prefijos.Count(), 5);
    EXPECT_GE(ctx.total, 5);
    TContextoBusqueda<AreaIdx> g(5);
    a.indice->Search_Areas("GRANDE*", g);
    ASSERT_EQ(g.exactos.Count(), 1);
    EXPECT_EQ(g.exactos[0].cuenta, 150);
    // At most 100 values of a word are loaded, while cuenta and total still report all 150, so
    // callers must not use cuenta as the length of items.
    EXPECT_EQ(g.exactos[0].items.Count(), 100);
    EXPECT_EQ(g.exactos[0].items[99].valor, 297);
    EXPECT_EQ(g.total, 150);
  }
}

// A key is one node per character: a key of 100 000 characters among short ones is written and found
// whole, and so is each neighbour that branches off it.
TEST_F(IndiceGeoCodesTest, WordTreeHoldsAKeyOfAHundredThousandCharacters) {
  TIdxIndice x = Andorra(8);
  std::string const larga = "ANDORRA#" + std::string(100000, 'X');
  // The neighbours leave the long key at different depths: right after '#', after one X and after
  // 5000, so the search has to branch off near the root and far down.
  x.arbol_areas = {{larga, {1}}, {"ANDORRA#XA", {2}}, {"ANDORRA#" + std::string(5000, 'X') + "B", {3}}, {"ANDORRA#A", {4}}};
  TAbierto a(x);
  ASSERT_TRUE(a.ok);
  struct Caso {
    std::string patron;
    int32_t valor;
  };
  Caso const casos[] = {{larga, 1}, {"ANDORRA#XA", 2}, {"ANDORRA#" + std::string(5000, 'X') + "B", 3}, {"ANDORRA#A", 4}};
  for (Caso const& c : casos) {
    TContextoBusqueda<AreaIdx> ctx(10);
    ASSERT_TRUE(a.indice->Search_Areas((c.patron + "*").c_str(), ctx));
    ASSERT_EQ(ctx.exactos.Count(), 1) << c.patron.size();
    EXPECT_EQ(ctx.exactos[0].items[0].valor, c.valor);
    // The word is put together again from the path through the tree, so the comparison covers all
    // of its more than 100 000 characters.
    EXPECT_EQ(std::string(ctx.exactos[0].palabra.c_str()), c.patron);
    EXPECT_FALSE(ctx.truncado);
  }
}

// What a point-of-interest record cannot hold (a 16-bit name length, a 16-bit point count) is refused
// with its reason, never written wrapped.
TEST_F(IndiceGeoCodesTest, PointOfInterestRecordsBeyondTheirCountsAreRefused) {
  // A 16-bit length ends at 65535, so 65536 would wrap to 0. The second case has 32768 points, one
  // more than a signed 16-bit number can hold.
  TIdxIndice nombre = Andorra(8);
  nombre.pois = {{"2A01X", std::string(65536, 'x'), {{10, 20}}}};
  TIdxIndice puntos = Andorra(8);
  puntos.pois = {{"2A01PIZZA", "Pizza", std::vector<std::pair<int32_t, int32_t>>(32768, {10, 20})}};
  for (TIdxIndice const* x : {&nombre, &puntos}) {
    TIdxResultado r;
    std::string e;
    EXPECT_FALSE(Encode_Index(*x, 0, r, e));
    EXPECT_NE(e.find("point-of-interest record too long"), std::string::npos) << e;
  }
  // The longest name that fits is accepted, which places the limit exactly between 65535 and
  // 65536.
  nombre.pois[0].nombre.resize(65535);
  TIdxResultado r;
  std::string e;
  EXPECT_TRUE(Encode_Index(nombre, 0, r, e)) << e;
}

TEST_F(IndiceGeoCodesTest, PointOfInterestTreeWithCategories) {
  TIdxIndice x = Andorra(8);
  x.pois = {{"2A01PIZZA", "Pizza", {{10, 20}}}, {"2AFFBAR", "Bar", {{30, 40}, {50, 60}}},
            {"2B00MUSEU", "Museu", {{70, 80}}}, {"2A00BANC", "Banc", {{5, 5}}}};
  TAbierto a(x);
  ASSERT_TRUE(a.ok);
  TIndiceGeoCodesMPVF& i = *a.indice;
  // The tree's extent is set by hand because the index was opened by itself, without a map. The
  // writer's result gives the start, and the end of the file serves as the upper bound.
  i.arbol_pois.inicio = a.r.pos_arbol_pois;
  i.arbol_pois.fin = static_cast<int64_t>(a.bytes.size());
  TContextoBusqueda<POIIdx> ctx(20);
  // Keys begin with a four-character category followed by the name. Two question marks take in
  // every category under 2A, so 2B00 stays out, and all hits are prefix matches because the names
  // continue the pattern.
  i.Search_Tree(i.arbol_pois, "2A??*", ctx, true);
  std::vector<std::string> s;
  for (int32_t k = 0; k < ctx.prefijos.Count(); ++k) s.push_back(ctx.prefijos[k].palabra.c_str());
  std::sort(s.begin(), s.end());
  EXPECT_EQ(s, (std::vector<std::string>{"2A00BANC", "2A01PIZZA", "2AFFBAR"}));
  EXPECT_FALSE(ctx.truncado);
}

TEST_F(IndiceGeoCodesTest, ReadValueModes) {
  // Through an opened index, whose extent holds the tree.
  TAbierto a(Palabras(8, false));
  ASSERT_TRUE(a.ok);
  TIndiceGeoCodesMPVF& i = *a.indice;
  TContextoBusqueda<AreaIdx> ctx(10);
  i.Search_Areas("MADRIGAL*", ctx);
  ASSERT_EQ(ctx.exactos.Count(), 1);
  TstItem<AreaIdx> v = ctx.exactos[0];
  int64_t pos = v.posicion;
  ASSERT_GT(pos, 0);
  // Read_Value normally starts at the file's current position, so the file is placed on the value
  // first.
  a.fichero.Posicionate64(pos);
  TstItem<AreaIdx> h;
  // This mode reads the count and the position without filling the items, yet returns the full
  // size and leaves the file behind the whole value, so the value can be skipped.
  int32_t tam = i.Read_Value(h, a.fichero, DString("MADRIGAL"), true, true, false, 100);
  EXPECT_EQ(h.cuenta, 2);
  EXPECT_EQ(h.items.Count(), 0);
  EXPECT_EQ(h.posicion, pos);
  EXPECT_EQ(a.fichero.PosActual64(), pos + tam);
  a.fichero.Posicionate64(3);
  // Here the value is found through the position stored in h by the previous call, not through the
  // file's, which stands at 3 and must be there again afterwards. The last argument limits the
  // items to 1 of the 2.
  ASSERT_EQ(i.Read_Value(h, a.fichero, DString("MADRIGAL"), true, false, true, 1), tam);
  EXPECT_EQ(h.items.Count(), 1);
  EXPECT_EQ(a.fichero.PosActual64(), 3);
  a.fichero.Posicionate64(pos);
  TstItem<AreaIdx> w;
  i.Read_Value(w, a.fichero, DString("MADRIGAL"), true, false, false, 100);
  EXPECT_EQ(w.items.Count(), 2);
  EXPECT_EQ(a.fichero.PosActual64(), pos + tam);
  // Asking for the count alone and for the items from a stored position at once is contradictory,
  // and is answered with an exception.
  EXPECT_THROW(i.Read_Value(w, a.fichero, DString("MADRIGAL"), true, true, true, 100), TErrorTexto);
}

// The links inside a tree come from the file, so a search must neither follow them in circles nor
// leave the tree. It stops and reports it through truncado instead of throwing or running on.
TEST_F(IndiceGeoCodesTest, CyclicOrOutsideTreesStopAsTruncated) {
  TAbierto bueno(Palabras(8, true));
  ASSERT_TRUE(bueno.ok);
  std::vector<uint8_t> b = bueno.bytes;
  int64_t raiz = bueno.r.pos_arbol_areas;
  // Point the root at itself through a lower child of relative position 0: 'M' with flags 2.
  size_t r = static_cast<size_t>(raiz + 4);
  uint32_t nodo = static_cast<uint32_t>('M') | (2u << 8);
  b[r] = static_cast<uint8_t>(nodo);
  b[r + 1] = static_cast<uint8_t>(nodo >> 8);
  b[r + 2] = b[r + 3] = b[r + 4] = 0;
  TAbierto a(b, "ciclo.idx");
  ASSERT_TRUE(a.ok);
  TContextoBusqueda<AreaIdx> ctx(10);
  // 'A' comes before 'M', so the search takes the lower child, which is the root again; without a
  // bound on its steps it would never end.
  a.indice->Search_Areas("A*", ctx);
  EXPECT_TRUE(ctx.truncado);
  // A root outside the tree.
  b = bueno.bytes;
  // This is the high byte of the root's position, which becomes at least 0x40000000, over a
  // thousand million and far beyond this small file.
  b[static_cast<size_t>(raiz) + 3] = 0x40;
  TAbierto fuera(b, "fuera.idx");
  ASSERT_TRUE(fuera.ok);
  TContextoBusqueda<AreaIdx> f(10);
  fuera.indice->Search_Areas("MAD*", f);
  EXPECT_TRUE(f.truncado);
  EXPECT_EQ(f.exactos.Count(), 0);
}

// Two searching threads and one cell reader work on one open map, so they share one file and its
// position. Failures are counted in an atomic and checked after the threads have ended.
TEST_F(IndiceGeoCodesThreads, TwoSearchesAndTheCellReaderShareTheFile) {
  TVmapFichero m;
  m.codepage = 1252;
  TVmapNivel n;
  n.columnas = 2;
  n.filas = 2;
  for (int k = 0; k < 4; ++k) {
    TCeldaDescripcion c;
    TCeldaFeature f;
    f.capa = 100 + k;
    f.tipo = 0;
    f.puntos = {{k, 10}, {k + 100, 200}};
    f.nombre = "Rue";
    c.features.push_back(f);
    n.celdas.push_back(c);
  }
  m.niveles.push_back(n);
  TMapaVectorialFast mapa(nullptr);
  DString error;
  ASSERT_TRUE(Abre_Mapa(m, Palabras(8, true), "hilos.vmap", mapa, error)) << error.c_str();
  TIndiceGeoCodesMPVF* i = mapa.indice_busqueda;
  ASSERT_NE(i, nullptr);
  std::atomic<int> fallos{0};
  // The lock covers the search, the walk over the block and the closing, as the walk uses memory
  // owned by the index that the other thread could replace or drop.
  auto busca = [&] {
    for (int k = 0; k < 50; ++k) {
      // A street search holds the index for its whole run, the block it walks included.
      TCriticalSectionLock bloqueo(&i->seccion, true);
      TContextoBusqueda<AreaIdx> ctx(10);
      i->Search_Areas("MAD*", ctx);
      if (ctx.prefijos.Count() != 2 || Calles(*i, k % 2) .empty()) ++fallos;
      // Closing on every tenth turn makes later searches load the parts again while the other
      // threads are reading, which mixes loading with cell reads.
      if (k % 10 == 0) mapa.Close_Search_Index();
    }
  };
  auto celdas = [&] {
    for (int k = 0; k < 100; ++k) {
      TDibVect d;
      // The reader takes the file's own lock, since moving to a cell and reading it must not be
      // split by another thread moving the file.
      mapa.fichero.seccion.Enter();
      // k % 2 with (k / 2) % 2 gives (0,0), (1,0), (0,1), (1,1) and starts again, so all four
      // cells are read 25 times.
      bool ok = mapa.Read_Cell(d, mapa.niveles[0], k % 2, (k / 2) % 2);
      mapa.fichero.seccion.Leave();
      if (!ok) ++fallos;
    }
  };
  std::thread a(busca), b(busca), c(celdas);
  a.join();
  b.join();
  c.join();
  EXPECT_EQ(fallos.load(), 0);
}

}  // namespace

namespace {

// Two other sources of descriptions must lead to working indexes: a text fixture equal in its main
// entries to the sample above, and a generator that makes an index too large to write by hand.
TEST_F(IndiceGeoCodesTest, TextDescriptionAndSyntheticIndexes) {
  std::string texto = quorv_test::ReadFileBytes(std::string(QUORV_SOURCE_DIR) + "/tests/fixtures/vectormaps/indice_andorra.txt");
  ASSERT_FALSE(texto.empty());
  TIdxIndice x;
  std::string e;
  ASSERT_TRUE(Parse_Index_Text(texto, x, e)) << e;
  ASSERT_EQ(x.pois.size(), 2u);
  EXPECT_EQ(x.pois[0].puntos.size(), 2u);
  TAbierto a(x);
  ASSERT_TRUE(a.ok) << a.error.c_str();
  TIndiceGeoCodesMPVF& i = *a.indice;
  TContextoBusqueda<AreaIdx> ctx(10);
  i.Search_Areas("ANDORRA#SANTA COLOMA*", ctx);
  ASSERT_EQ(ctx.exactos.Count(), 1);
  EXPECT_EQ(ctx.exactos[0].items[0].valor, 4);
  EXPECT_EQ(Calles(i, 0), (std::vector<std::string>{"MERITXELL", "ESTANY"}));
  EXPECT_STREQ(i.Prefix_Text(2).c_str(), "AVINGUDA");
  EXPECT_STREQ(i.Area_Postcode(3).c_str(), "AD200");
  i.arbol_pois.inicio = a.r.pos_arbol_pois;
  i.arbol_pois.fin = static_cast<int64_t>(a.bytes.size());
  TContextoBusqueda<POIIdx> p(10);
  i.Search_Tree(i.arbol_pois, "2A01PIZZERIA ROMA*", p, true);
  ASSERT_EQ(p.exactos.Count(), 1);
  EXPECT_EQ(p.exactos[0].cuenta, 1);

  std::string malo = "area 8 5 0 0 1 1 X\n";
  EXPECT_FALSE(Parse_Index_Text(malo, x, e));
  // The parser refuses a parent that has not appeared yet, here area 5 in a text whose first line
  // is this one, and names the line.
  EXPECT_EQ(e, "line 1: the parent must come before its area");

  TIdxIndice s = Synthetic_Index(70000, 500, 8);
  TAbierto g(s, "sintetico.idx");
  ASSERT_TRUE(g.ok);
  EXPECT_EQ(g.indice->Area_Count(), 70000);
  // 65536 is the first position that needs more than 16 bits. Its low 16 bits are 0, so a parent
  // cut short would point at the country instead.
  EXPECT_EQ(g.indice->Area_Parent(69999), 65536);
  EXPECT_EQ(g.indice->Area_Level(65536), 8);
  EXPECT_STREQ(g.indice->Area_Country(69999).c_str(), "PAIS");
  TContextoBusqueda<AreaIdx> c(10);
  g.indice->Search_Areas("PAIS#CIUDAD 69999*", c);
  ASSERT_EQ(c.exactos.Count(), 1);
  EXPECT_EQ(c.exactos[0].items[0].valor, 69999);
}

}  // namespace

namespace {

// The street's full name as the record gives it back: prefix, a blank unless it ends in an apostrophe.
std::string Completa(TIndiceGeoCodesMPVF& i, TCalleIndice const& c) {
  std::string p = i.Prefix_Text(c.prefijo).c_str();
  // A street without prefix is its bare name, and the early return also keeps back() from being
  // called on an empty string. With a prefix, "CARRER DE" gets a blank before the name and "CARRER
  // D'" does not.
  if (p.empty()) return c.nombre;
  return p + (p.back() == '\'' ? "" : " ") + c.nombre;
}

// A Python script reads the same extract on its own and lists the areas, points and streets it
// finds, one per line with tabs. Each must be found in the index built here, so a rule misread by
// the builder shows up as a missing entry.
TEST_F(IndiceGeoCodesTest, OpenStreetMapExtractHoldsWhatTheListerFinds) {
  std::string const fuente = QUORV_SOURCE_DIR;
  std::string const extracto = fuente + "/tests/fixtures/vectormaps/indice_osm.osm";
  TOsmExtracto osm;
  std::string e;
  ASSERT_TRUE(osm.Read_File(extracto, e)) << e;
  TIdxOsmOpciones o;
  o.pais = "Andorra";
  TIdxIndice x;
  std::vector<std::string> avisos;
  ASSERT_TRUE(Build_Index_From_Osm(osm, o, x, avisos, e)) << e;
  // The Cyrillic hamlet and restaurant are reported and left out.
  EXPECT_EQ(std::count_if(avisos.begin(), avisos.end(), [](std::string const& a) { return a.find("Ресторан") != std::string::npos; }), 2);
  TAbierto a(x, "osm.idx");
  ASSERT_TRUE(a.ok) << a.error.c_str();
  TIndiceGeoCodesMPVF& i = *a.indice;
  i.arbol_pois.inicio = a.r.pos_arbol_pois;
  i.arbol_pois.fin = static_cast<int64_t>(a.bytes.size());

  std::string lista = quorv_test::TempDir() + "/lista.txt";
  ASSERT_EQ(quorv_test::RunCommand("/usr/bin/python3 " + fuente + "/tests/vectormaps/osm_index_lister.py " + extracto +
                                   " " + fuente + "/tools/writer/poi_categories.cpp 1252 > " + lista),
            0)
      << "/usr/bin/python3 is needed";
  std::istringstream l(quorv_test::ReadFileBytes(lista));
  std::string linea;
  int areas = 0, pois = 0, calles = 0;
  // The script writes UTF-8 while the index holds texts in code page 1252, so each name is
  // converted before it is compared or turned into a key.
  auto cp = [](std::string const& utf8) {
    std::string s;
    EXPECT_TRUE(Utf8_To_Codepage(utf8, 1252, s)) << utf8;
    return s;
  };
  while (std::getline(l, linea)) {
    std::vector<std::string> c;
    std::istringstream campos(linea);
    for (std::string f; std::getline(campos, f, '\t');) c.push_back(f);
    SCOPED_TRACE(linea);
    if (c[0] == "area") {
      ++areas;
      TContextoBusqueda<AreaIdx> ctx(10);
      // The key is built as the tree stores it, country, '#', name, and goes through Index_Key
      // because a search compares keys as they are.
      i.Search_Areas((Index_Key("Andorra#" + cp(c[1]), 1252) + "*").c_str(), ctx);
      ASSERT_EQ(ctx.exactos.Count(), 1);
      EXPECT_STREQ(i.Area_Name(ctx.exactos[0].items[0].valor).c_str(), cp(c[1]).c_str());
    } else if (c[0] == "poi") {
      ++pois;
      TContextoBusqueda<POIIdx> ctx(10);
      i.Search_Tree(i.arbol_pois, (c[1] + Index_Key(cp(c[2]), 1252) + "*").c_str(), ctx, true);
      EXPECT_EQ(ctx.exactos.Count(), 1);
    } else if (c[0] == "street") {
      ++calles;
      int32_t ciudad = -1;
      for (int32_t k = 0; k < i.Area_Count(); ++k)
        if (std::string(i.Area_Name(k).c_str()) == cp(c[1])) ciudad = k;
      // -1 would mean that no area has the name, and 0 is the country, which cannot be the city of
      // a street.
      ASSERT_GT(ciudad, 0);
      bool hallada = false;
      for (int32_t b = 0; b < i.Block_Count(); ++b) {
        // A city can have several blocks, so all those with its key are walked instead of stopping
        // at the first.
        if (i.Block_Key(b) != ciudad) continue;
        int32_t tam = 0;
        uint8_t const* d = i.Read_Block(b, ciudad, &tam);
        TIndiceGeoCodesMPVF::TRecorrido r(i, d, tam, i.Block_Records(b));
        for (TCalleIndice s; r.Next(s);)
          hallada = hallada || (s.area == ciudad && Index_Key(Completa(i, s), 1252) == Index_Key(cp(c[2]), 1252));
      }
      EXPECT_TRUE(hallada);
    }
  }
  // Without these totals an empty list from the script would pass, as the loop would check
  // nothing.
  EXPECT_EQ(areas, 4);
  EXPECT_EQ(pois, 5);
  EXPECT_EQ(calles, 4);

  // The rules the lister does not recompute: regions, parents, house-number sides, postcodes.
  EXPECT_STREQ(i.Area_Name(1).c_str(), "Andorra la Vella parish");
  EXPECT_EQ(i.Area_Level(1), 7);
  EXPECT_EQ(i.Area_Parent(2), 1);
  EXPECT_EQ(i.Area_Parent(3), 0);
  EXPECT_STREQ(i.Area_Name(5).c_str(), "Santa Coloma");
  EXPECT_EQ(i.Area_Parent(5), 2);
  EXPECT_STREQ(i.Area_Postcode(2).c_str(), "AD500");
  EXPECT_EQ(i.Prefix_Index("CARRER DE"), 1);
  EXPECT_GE(i.Prefix_Index("CARRER D'"), 1);
  ASSERT_EQ(x.calles[0].nombre, "MERITXELL");
  // The street consists of two ways of the extract and so has two segments. Without id_carretera
  // they are numbered 1 and 2.
  ASSERT_EQ(x.calles[0].segmentos.size(), 2u);
  TIdxSegmento const& s = x.calles[0].segmentos[0];
  EXPECT_EQ(s.id_enlace, 1);
  EXPECT_EQ(x.calles[0].segmentos[1].id_enlace, 2);
  // Side a holds the odd number and side b the even ones. A side with a single house has the same
  // first and last number, 7 here.
  EXPECT_EQ(s.a_primero, 7);
  EXPECT_EQ(s.a_ultimo, 7);
  EXPECT_EQ(s.b_primero, 12);
  EXPECT_EQ(s.b_ultimo, 20);
  TContextoBusqueda<POIIdx> tienda(10);
  i.Search_Tree(i.arbol_pois, "0300BOTIGA RARA*", tienda, true);
  EXPECT_EQ(tienda.exactos.Count(), 1);

  // The map writer's road ids: its ways only, with its numbers.
  o.id_carretera = [](TOsmVia const& v) { return v.id == 201 || v.id == 205 ? static_cast<int32_t>(v.id) * 10 : 0; };
  ASSERT_TRUE(Build_Index_From_Osm(osm, o, x, avisos, e)) << e;
  // x still held the first build, so a count of 2 also shows that the builder replaces the streets
  // and does not add to them.
  ASSERT_EQ(x.calles.size(), 2u);
  EXPECT_EQ(x.calles[0].segmentos.size(), 1u);
  EXPECT_EQ(x.calles[0].segmentos[0].id_enlace, 2010);
  EXPECT_EQ(x.calles[1].segmentos[0].ref_red, 2050u);
}

}  // namespace
