/*
 * Checks the vector map reader by writing small maps with the writer, opening them and comparing
 * what comes back with what was put in. The helpers fill a map description, save it in the
 * temporary directory and open it. Tests of damage encode the map to bytes first, patch or cut
 * them at a computed offset, and save the result. The current language, the list of shared styles,
 * the log and the count of failed cells belong to the whole process, so tests that touch them
 * compare with a value taken beforehand or reset them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/fichero_zkv_datos.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/maps/layers/capas_polilineas_main.h"
#include "engine/base/monitor_proc.h"
#include "engine/base/registra.h"
#include "engine/elements/campos.h"
#include "engine/geo/polilinea_coords.h"
#include "engine/graphics/images/dib_ig_format.h"
#include "engine/navigation/red_mapa.h"
#include "engine/vectormaps/dib_vect.h"
#include "engine/vectormaps/mapa_vectorial.h"
#include "tests/support/cell_dump.h"
#include "tests/support/datums_programa.h"
#include "platform/file_system.h"
#include "tests/support/idioma_global.h"
#include "tests/support/test_env.h"
#include "tools/writer/rmap_writer.h"
#include "tools/writer/indice_writer.h"
#include "tools/writer/red_writer.h"
#include "tools/writer/vmap_writer.h"

namespace {

// A cell with a single three-point feature. The layer id is repeated in the name and `x` shifts
// the shape, so two cells built with different arguments differ in layer, name and geometry, and a
// read of the wrong cell shows.
TCeldaDescripcion Celda(int capa, int x) {
  TCeldaDescripcion c;
  TCeldaFeature f;
  f.capa = capa;
  f.tipo = 0;
  f.puntos = {{x, 10}, {x + 100, 200}, {x + 300, 50}};
  f.nombre = "Rue " + std::to_string(capa);
  c.features.push_back(f);
  return c;
}

// The cells are stored row after row, so the cell at (row, column) is entry row * columns + column
// and its layer id is 100 plus that. In a grid of 3 columns, row 1, column 2 is entry 5, layer
// 105.
TVmapNivel Nivel(int columnas, int filas, double escala) {
  TVmapNivel n;
  n.columnas = columnas;
  n.filas = filas;
  n.escala = escala;
  for (int i = 0; i < columnas * filas; ++i) n.celdas.push_back(Celda(100 + i, 5 * i));
  return n;
}

// The base map the tests start from and then alter. Its frame is 4000 wide and 2000 high, so the
// one level of 2 x 1 cells has square cells of side 2000. Fields that `version` does not carry are
// filled in all the same; the reader must then come back with its defaults for them.
TVmapFichero Mapa(int version) {
  TVmapFichero m;
  m.version = version;
  m.lista_nombres = "mc|Monaco";
  m.esquina1[0] = 7.40;
  m.esquina1[1] = 43.72;
  m.esquina2[0] = 7.44;
  m.esquina2[1] = 43.75;
  m.oeste = 1000;
  m.este = 5000;
  m.sur = 2000;
  m.norte = 4000;
  m.factor_detalle = 0.6;
  m.tipo = 5;
  m.codepage = 1252;
  m.fichero_iconos = "iconos.qbmp";
  m.texto = "(c) OpenStreetMap contributors";
  m.anyo = 2025;
  m.mes = 3;
  m.dia = 9;
  m.niveles.push_back(Nivel(2, 1, 10));
  return m;
}

// Returns the path of the written file. Calls that leave out the name write to the same path, so a
// test that goes on to a different map while the first is still open passes a name of its own. A
// failed write is an EXPECT, since ASSERT cannot be used in a function that returns a value.
std::string Escribe(TVmapFichero const& m, std::string const& nombre = "mapa.vmap") {
  std::string ruta = quorv_test::TempDir() + "/" + nombre;
  std::string error;
  EXPECT_TRUE(Write_Vmap(m, ruta, error)) << error;
  return ruta;
}

// Saves the bytes as they are, which lets a test store a damaged map that the writer would not
// produce. The stream is a temporary, so it is flushed and closed at the end of that statement,
// before the path is returned.
std::string Escribe_Bytes(std::vector<uint8_t> const& b, std::string const& nombre = "roto.vmap") {
  std::string ruta = quorv_test::TempDir() + "/" + nombre;
  std::ofstream(ruta, std::ios::binary).write(reinterpret_cast<char const*>(b.data()), static_cast<std::streamsize>(b.size()));
  return ruta;
}

// A network stream header (magic, stream version, network count), then as many networks of one node
// (not loaded: routing needs two) and `resto` bytes the reader does not take.
std::vector<uint8_t> Flujo_Red(uint32_t magia = 0xFF894512u, int32_t version = 1, int32_t redes = 1,
                               size_t resto = 20) {
  // The 12 header bytes are laid down first: magic at 0, stream version at 4, network count at 8.
  // The networks are then written behind them into the same vector.
  std::vector<uint8_t> b(12, 0);
  std::memcpy(b.data(), &magia, 4);
  std::memcpy(b.data() + 4, &version, 4);
  std::memcpy(b.data() + 8, &redes, 4);
  // The first network is the primary one. With `redes` at 0 the loop adds nothing and the stream
  // is just its header and the tail, which one test uses as a bad block.
  for (int32_t i = 0; i < redes; ++i) {
    TRedW red;
    red.primaria = i == 0;
    red.nodos.resize(1);
    red.bloques.resize(1);
    std::vector<size_t> posiciones;
    std::vector<std::array<int32_t, 2>> cuantizadas;
    std::string error;
    EXPECT_TRUE(Write_Network(red, b, posiciones, cuantizadas, error)) << error;
  }
  // The tail makes the block longer than what the reader consumes, so a reader that went on from
  // where it stopped, and not from the block's length, would take these bytes for the next header
  // field.
  b.insert(b.end(), resto, 0xAB);
  return b;
}

// The engine's sections registered, for tests that read language lines.
void Registra_Secciones() {
  // Sections below the count already registered are skipped, so a section that another test of the
  // same process has registered is not registered again.
  TIdiomaDefGPS& def = TIdiomaDefGPS::Global();
  for (int s = 0; s < TIdiomaDefGPS::kNumSecciones; ++s)
    if (s >= def.Numero_Secciones()) def.Registra_Seccion(def.Seccion_Letra(static_cast<char>('A' + s)));
}

// Opens without a progress monitor and without asking for the border; tests that need either call
// `Open_Map_File` themselves. `error` goes in as well as out: a text already in it can survive a
// failed open.
bool Abre(TMapaVectorialFast& mapa, std::string const& ruta, DString& error, bool catalogo = false) {
  return mapa.Open_Map_File(TStringNomFitx(ruta.c_str()), error, nullptr, nullptr, catalogo);
}

class MapaVectorialTest : public ::testing::Test {
 protected:
  // The header names its datum, and a name that is not known fails the open, so the datums have to
  // be loaded before a test opens its first map.
  void SetUp() override { quorv_test::Carga_Datums_Del_Programa(); }
};
using MapaVectorialThreads = MapaVectorialTest;

// Walks through the versions on both sides of each change in the header and checks two things:
// that fields a version lacks come back as defaults, and that the reader ends at the very byte
// where the writer ended.
TEST_F(MapaVectorialTest, EachVersionReadsItsRowsAndStopsWhereTheWriterDid) {
  for (int v : {4, 5, 6, 7, 9, 10, 11, 14, 15, 19, 20, 22, 23, 24, 25, 26}) {
    SCOPED_TRACE(v);
    TVmapFichero m = Mapa(v);
    // Without levels the reader has nothing to take after the header, so its final position can be
    // compared with the header's end.
    m.niveles.clear();
    TMapaVectorialFast mapa(nullptr);
    DString error;
    ASSERT_TRUE(Abre(mapa, Escribe(m), error)) << error.c_str();
    EXPECT_EQ(mapa.version, v);
    EXPECT_EQ(mapa.fichero.PosActual64(), Vmap_Header_End(m));
    // The fields arrive one after another as versions grow. Version 15, for example, gives detail
    // 0.6, type 5, the date and the header text, but code page 0, an empty map name and the
    // default icon file, because those start at 19, 24 and 19.
    EXPECT_EQ(mapa.factor_detalle, v >= 11 ? 0.6 : 0.0);
    EXPECT_EQ(mapa.tipo_mapa, v >= 14 ? 5u : 1u);
    EXPECT_EQ(mapa.codepage, v >= 19 ? 1252 : 0);
    EXPECT_EQ(mapa.codificacion_celdas, v >= 7 ? 1 : 0);
    EXPECT_STREQ(mapa.nombre_mapa.c_str(), v >= 24 ? "Monaco" : "");
    EXPECT_STREQ(mapa.fichero_iconos.c_str(), v >= 19 ? "iconos.qbmp" : (v >= 6 ? "poi_icons.qbmp" : ""));
    EXPECT_EQ(mapa.fecha_mapa.year, v >= 15 ? 2025 : 0);
    EXPECT_STREQ(mapa.texto_cabecera.c_str(), v >= 15 ? "(c) OpenStreetMap contributors" : "");
    EXPECT_EQ(mapa.marco_oeste, 1000);
    EXPECT_EQ(mapa.marco_norte, 4000);
    EXPECT_TRUE(mapa.extension.Is_Valid());
    EXPECT_FALSE(mapa.Has_Road_Network());
    EXPECT_FALSE(mapa.Has_POI_Index());
  }
}

// The level comes after both blocks in the file, so finding exactly one level shows that the
// reader landed in the right place behind them, in spite of the 20 extra bytes in the network
// stream.
TEST_F(MapaVectorialTest, RoadAndIndexBlocksArePassedByTheirLengths) {
  TVmapFichero m = Mapa(24);
  m.con_red = true;
  m.red = Flujo_Red();
  TIdxIndice indice;
  indice.pois = {{"2A01PIZZA", "Pizza", {{1000, 2000}}}};
  std::string e;
  ASSERT_TRUE(Embed_Index(m, indice, e)) << e;
  EXPECT_EQ(m.indice, 2);
  m.id_red = 0;
  TMapaVectorialFast mapa(nullptr);
  DString error;
  ASSERT_TRUE(Abre(mapa, Escribe(m), error)) << error.c_str();
  EXPECT_EQ(mapa.niveles.Count(), 1);
  EXPECT_EQ(mapa.fecha_mapa.day, 9);
}

TEST_F(MapaVectorialTest, AVersionFourFileReadsItsLevels) {
  TVmapFichero m = Mapa(4);
  m.niveles[0].celdas.clear();
  m.niveles[0].columnas = 3;
  TMapaVectorialFast mapa(nullptr);
  DString error;
  ASSERT_TRUE(Abre(mapa, Escribe(m), error)) << error.c_str();
  ASSERT_EQ(mapa.niveles.Count(), 1);
  EXPECT_EQ(mapa.niveles[0].columnas, 3);
  EXPECT_EQ(mapa.niveles[0].ancho_coordenadas, 12);
  // The scale limit is the `escala` that `Nivel` was given, 10. The coordinate width is one the
  // test does not set.
  EXPECT_EQ(mapa.niveles[0].escala_limite, 10.0f);
  // Coding level 0: no cell of it can be decoded.
  TDibVect d;
  EXPECT_FALSE(mapa.Read_Cell(d, mapa.niveles[0], 0, 0));
}

// One map checks several adjustments made while opening: a network id of 70 comes back as 1, a
// detail factor of 0.3 is reported as 0.45, and a level marked absent is left out.
TEST_F(MapaVectorialTest, NetworkIdLevelsDetailAndMinScale) {
  TVmapFichero m = Mapa(23);
  m.id_red = 70;
  m.factor_detalle = 0.3;
  m.niveles = {Nivel(1, 1, 5), Nivel(1, 1, 50), Nivel(1, 1, 950)};
  m.niveles[1].presente = false;
  TCapasPolilineasMain capas;
  capas.Add_Layer("Roads", true, -1.0f, nullptr, nullptr, 1.0f, 5);
  // The map description keeps just the address of the styles, so they must still exist at each
  // later write of `m`, including the two further down.
  m.capas = &capas;
  TMapaVectorialFast mapa(nullptr);
  DString error;
  ASSERT_TRUE(Abre(mapa, Escribe(m), error)) << error.c_str();
  EXPECT_EQ(mapa.id_red, 1);
  ASSERT_EQ(mapa.niveles.Count(), 2);
  // `indice` is the level's place in the file, not in the list: with the middle level absent the
  // two that are held have 0 and 2. It must not be used to index `niveles`.
  EXPECT_EQ(mapa.niveles[0].indice, 0);
  EXPECT_EQ(mapa.niveles[1].indice, 2);
  EXPECT_EQ(mapa.Get_Detail_Factor(), 0.45f);
  EXPECT_EQ(mapa.Get_Min_Scale(), 950.0f);
  // 584 bytes for the map and 160 for each level held, here 584 + 320 = 904. The absent level
  // costs nothing. These figures change if the way the size is counted changes.
  EXPECT_EQ(mapa.Memory_Size(false), 584 + 2 * 160);

  // With four levels the minimum scale is -1, although the last level has the same 950 that was
  // reported with three. The factor 0.6 comes back unaltered, unlike 0.3 above.
  m.niveles = {Nivel(1, 1, 5), Nivel(1, 1, 50), Nivel(1, 1, 500), Nivel(1, 1, 950)};
  m.factor_detalle = 0.6;
  TMapaVectorialFast cuatro(nullptr);
  ASSERT_TRUE(Abre(cuatro, Escribe(m, "cuatro.vmap"), error)) << error.c_str();
  EXPECT_EQ(cuatro.Get_Min_Scale(), -1.0f);
  EXPECT_EQ(cuatro.Get_Detail_Factor(), 0.6f);

  m.niveles.clear();
  TMapaVectorialFast sin(nullptr);
  ASSERT_TRUE(Abre(sin, Escribe(m, "sin.vmap"), error)) << error.c_str();
  EXPECT_EQ(sin.Get_Min_Scale(), -1.0f);
}

// Each table lists the variants of one name as text and language index. The same tables are
// written in the form of version 26 and then in that of version 23, and both must give the same
// names.
TEST_F(MapaVectorialTest, NameTablesOfBothForms) {
  TVmapFichero m = Mapa(26);
  m.idiomas = {"en", "fr"};
  m.con_tablas = true;
  m.tablas = {{{"Monaco", 0}, {"Monaco FR", 1}}, {{"", 0}}, {{"France", 0}}};
  TMapaVectorialFast mapa(nullptr);
  DString error;
  ASSERT_TRUE(Abre(mapa, Escribe(m), error)) << error.c_str();
  // Three tables were written but two names come back: the second table has nothing but an empty
  // text and yields no entry. `nombres` and `nombres_localizados` keep equal lengths, so the same
  // index refers to the same name in both.
  ASSERT_EQ(mapa.nombres.Count(), 2);
  EXPECT_STREQ(mapa.nombres[0].c_str(), "Monaco");
  EXPECT_STREQ(mapa.nombres[1].c_str(), "France");
  ASSERT_EQ(mapa.nombres_localizados.Count(), 2);
  EXPECT_EQ(mapa.nombres_idiomas.Count(), 2);

  m.version = 23;
  TMapaVectorialFast viejo(nullptr);
  ASSERT_TRUE(Abre(viejo, Escribe(m, "v23.vmap"), error)) << error.c_str();
  ASSERT_EQ(viejo.nombres.Count(), 2);
  EXPECT_STREQ(viejo.nombres_localizados[1].c_str(), "France");
}

// The last argument of `Abre` asks for the catalogue reading, which stops short of the levels: the
// count is 0 although the file has one.
TEST_F(MapaVectorialTest, CatalogueReadingReadsNoLevelAndNoStyles) {
  for (int v : {8, 9, 26}) {
    TVmapFichero m = Mapa(v);
    m.niveles[0].celdas.clear();
    TMapaVectorialFast mapa(nullptr);
    DString error;
    ASSERT_TRUE(Abre(mapa, Escribe(m), error, true)) << v << error.c_str();
    EXPECT_EQ(mapa.niveles.Count(), 0);
    // The threshold differs from that of a full open. Here version 8 reports 0 and the coding
    // shows from 9 on, while a full open reports 1 from version 7.
    EXPECT_EQ(mapa.codificacion_celdas, v >= 9 ? 1 : 0);
  }
}

// Covers versions too old, absurdly high and one too new, an unknown datum and a frame without
// width. The text matters as much as the failure, since it is what tells the cases apart.
TEST_F(MapaVectorialTest, BadHeadersFailWithTheirTexts) {
  struct Caso {
    int version;
    char const* datum;
    char const* texto;
  };
  for (Caso const& c : {Caso{3, "WGS 84", "Old version mpvf file (3)"},
                        Caso{2000, "WGS 84", "Wrong File Header, the file is corrupted. "}}) {
    TVmapFichero m = Mapa(26);
    std::vector<uint8_t> b;
    std::string e;
    ASSERT_TRUE(Encode_Vmap(m, b, e));
    // The version is the first four bytes of the file, so overwriting them changes what the reader
    // believes without touching the rest, which stays a well-formed version 26.
    std::memcpy(b.data(), &c.version, 4);
    TMapaVectorialFast mapa(nullptr);
    DString error;
    EXPECT_FALSE(Abre(mapa, Escribe_Bytes(b), error));
    EXPECT_STREQ(error.c_str(), c.texto);
  }
  {
    TVmapFichero m = Mapa(26);
    std::vector<uint8_t> b;
    std::string e;
    ASSERT_TRUE(Encode_Vmap(m, b, e));
    // One above the newest version that is read. Unlike 2000 this is not reported as corruption:
    // the text ends with the file's version and the newest known one.
    int32_t v = 27;
    std::memcpy(b.data(), &v, 4);
    TMapaVectorialFast mapa(nullptr);
    DString error;
    EXPECT_FALSE(Abre(mapa, Escribe_Bytes(b), error));
    EXPECT_NE(std::string(error.c_str()).find(" (27,26)"), std::string::npos) << error.c_str();
  }
  {
    TVmapFichero m = Mapa(26);
    m.datum = "No Such Datum";
    TMapaVectorialFast mapa(nullptr);
    DString error;
    EXPECT_FALSE(Abre(mapa, Escribe(m), error));
    EXPECT_NE(std::string(error.c_str()).find("No Such Datum"), std::string::npos) << error.c_str();
  }
  {
    TVmapFichero m = Mapa(26);
    // A frame with equal west and east edges has no width to divide into columns, so it is refused
    // as a corrupt header.
    m.este = m.oeste;
    TMapaVectorialFast mapa(nullptr);
    DString error;
    EXPECT_FALSE(Abre(mapa, Escribe(m), error));
    EXPECT_STREQ(error.c_str(), "Wrong File Header, the file is corrupted. ");
  }
}

// Cuts the same file at each length from 0 bytes to 23 past the header's end. Each cut must make
// the open fail and must leave a text, with `error` new in each turn so that an old text cannot
// pass for a new one.
TEST_F(MapaVectorialTest, EveryTruncationFailsCleanly) {
  TVmapFichero m = Mapa(26);
  m.con_tablas = true;
  m.tablas = {{{"Monaco", 0}}};
  std::vector<uint8_t> b;
  std::string e;
  ASSERT_TRUE(Encode_Vmap(m, b, e)) << e;
  int64_t fin = Vmap_Header_End(m);
  // 17 bytes come between the header's end and the first 8-byte entry of the cell table. The
  // longest cut, 23 bytes past the end, therefore still stops inside that entry, and no cut holds
  // a complete level.
  for (int64_t n = 0; n < fin + 24; ++n) {
    std::vector<uint8_t> corto(b.begin(), b.begin() + n);
    TMapaVectorialFast mapa(nullptr);
    DString error;
    EXPECT_FALSE(Abre(mapa, Escribe_Bytes(corto), error)) << n;
    EXPECT_FALSE(error.IsEmpty()) << n;
  }
}

TEST_F(MapaVectorialTest, LevelGridAndCodingLevels) {
  TVmapFichero m = Mapa(19);
  m.niveles = {Nivel(3, 2, 10)};
  TMapaVectorialFast mapa(nullptr);
  DString error;
  ASSERT_TRUE(Abre(mapa, Escribe(m), error)) << error.c_str();
  TLevelVectorialFast& n = mapa.niveles[0];
  EXPECT_EQ(n.ancho_coordenadas, 12);
  EXPECT_EQ(Coding_Level(19), 10);
  int32_t c = -1, f = -1;
  // The east edge does not belong to the grid: x = 5000 gives column 3.0, one past the last. The
  // value 1e300 has to be refused while it is still a double, because converting a number out of
  // range to an integer is undefined.
  EXPECT_FALSE(n.Cell_Of_Point_XY(5000, 3000, c, f));
  EXPECT_FALSE(n.Cell_Of_Point_XY(1e300, 3000, c, f));
  // (4999 - 1000) * 3 / 4000 is 2.999, column 2, and (4000 - 2001) / 1000 is 1.999, row 1. Rows
  // are counted from the north edge down.
  ASSERT_TRUE(n.Cell_Of_Point_XY(4999, 2001, c, f));
  EXPECT_EQ(c, 2);
  EXPECT_EQ(f, 1);
  // The grid transform: west and north edges at grid 0, east and south at the grid's size.
  EXPECT_DOUBLE_EQ(n.pendiente_x * 5000 + n.origen_x, 3.0);
  EXPECT_DOUBLE_EQ(n.pendiente_x * 1000 + n.origen_x, 0.0);
  EXPECT_DOUBLE_EQ(n.pendiente_y * 4000 + n.origen_y, 0.0);
  EXPECT_DOUBLE_EQ(n.pendiente_y * 2000 + n.origen_y, 2.0);
  // Cell (row 1, column 2) is the sixth table entry: its cell is the sixth written.
  TDibVect d;
  // The caller takes the file's lock around the read, as several readers of one map must, because
  // they share a single file position. Tests that run one thread also call `Read_Cell` without it.
  mapa.fichero.seccion.Enter();
  ASSERT_TRUE(mapa.Read_Cell(d, n, 1, 2));
  mapa.fichero.seccion.Leave();
  ASSERT_EQ(d.num_features, 1);
  EXPECT_EQ(d.features[0].Layer_Id(), 105);
  struct Par {
    int v, nivel;
  };
  // Some neighbouring versions share a coding level: 23 and 24 have 13, 20 and 21 have 11, 15 and
  // 19 have 10. Version 12 gives 0, the level whose cells cannot be decoded, and 13 is the first
  // listed above it.
  for (Par p : {Par{26, 15}, Par{25, 14}, Par{24, 13}, Par{23, 13}, Par{22, 12}, Par{21, 11}, Par{20, 11},
                Par{15, 10}, Par{14, 9}, Par{13, 9}, Par{12, 0}, Par{4, 0}})
    EXPECT_EQ(Coding_Level(p.v), p.nivel) << p.v;
}

// Decodes each cell twice, once from bytes encoded on their own in memory and once through the
// map's table and file, and compares the two dumps. Differences then come from how the map finds
// or decodes the cell, not from rounding in the encoder.
TEST_F(MapaVectorialTest, ReadCellGivesWhatTheEncoderWasGiven) {
  TVmapFichero m = Mapa(26);
  m.niveles = {Nivel(2, 2, 10)};
  // Not the 12 that other tests read back, so the width really has to travel through the file for
  // the cells to decode alike.
  m.niveles[0].ancho = 14;
  TMapaVectorialFast mapa(nullptr);
  DString error;
  ASSERT_TRUE(Abre(mapa, Escribe(m), error)) << error.c_str();
  TCeldaOpciones o;
  // These options must agree with what the writer uses for the map: 15 is the coding level of
  // version 26, and the width is the one set on the level above. The same 15 and 14 are passed
  // again to `Read_Cell_Data`.
  o.nivel = 15;
  o.codificacion = 1;
  o.ancho = 14;
  for (int i = 0; i < 4; ++i) {
    std::vector<uint8_t> bytes;
    std::string e;
    ASSERT_TRUE(Encode_Cell(m.niveles[0].celdas[static_cast<size_t>(i)], o, bytes, e));
    TFicheroZKVdatos f(FZKV_READ | FZKV_BINARY, bytes.data(), static_cast<int>(bytes.size()));
    TDibVect esperada, leida;
    ASSERT_TRUE(Read_Cell_Data(esperada, f, 1, nullptr, 15, 14));
    ASSERT_TRUE(mapa.Read_Cell(leida, mapa.niveles[0], i / 2, i % 2));
    EXPECT_EQ(quorv_test::Cell_Dump(leida), quorv_test::Cell_Dump(esperada));
  }
}

TEST_F(MapaVectorialTest, AFailedCellIsCountedAndLoggedOnlyNinetyNineTimes) {
  TVmapFichero m = Mapa(26);
  std::vector<uint8_t> b;
  std::string e;
  ASSERT_TRUE(Encode_Vmap(m, b, e));
  // The first cell's offset points past the end of the file.
  int64_t tabla = Vmap_Header_End(m) + 4 + 4 + 8 + 1;
  // 100 bytes past the end. The open does not look at where the cells lie, so the map still opens
  // and the fault shows up at the first read of that cell.
  int64_t lejos = static_cast<int64_t>(b.size()) + 100;
  std::memcpy(b.data() + tabla, &lejos, 8);
  TMapaVectorialFast mapa(nullptr);
  DString error;
  ASSERT_TRUE(Abre(mapa, Escribe_Bytes(b), error)) << error.c_str();
  std::string log = quorv_test::TempDir() + "/celdas.log";
  TRegistra registro(plat::InternalName(log.c_str()).c_str(), true, true, true, true);
  TRegistra::Set_Comun(&registro);
  // The count belongs to the process and may already include failures from earlier tests, so
  // everything below is relative to this value.
  int32_t antes = TMapaVectorialFast::Cell_Failures();
  TDibVect d;
  EXPECT_FALSE(mapa.Read_Cell(d, mapa.niveles[0], 0, 0));
  EXPECT_EQ(TMapaVectorialFast::Cell_Failures(), antes + 1);
  // One bad entry does not spoil the level: the neighbouring cell is still read.
  EXPECT_TRUE(mapa.Read_Cell(d, mapa.niveles[0], 0, 1));
  // The process's failures up to the 99th are logged, the 100th and later are not.
  while (TMapaVectorialFast::Cell_Failures() < 101) mapa.Read_Cell(d, mapa.niveles[0], 0, 0);
  // The log object is local to this test, so the global pointer to it is cleared before it goes
  // out of scope. The file is read after that.
  TRegistra::Set_Comun(nullptr);
  std::string texto = quorv_test::ReadFileBytes(log);
  int lineas = 0;
  for (size_t p = 0; (p = texto.find("Error reading vmap cell version 15 codifiks 1", p)) != std::string::npos; ++p)
    ++lineas;
  // Failures antes + 1 to 99 are logged. With antes = 0 that is 99 lines, with antes = 40 it is
  // 59, and from 99 on it is none. The loop runs on to 101, so at least two failures are there
  // that must not be logged.
  EXPECT_EQ(lineas, std::max(0, 99 - antes));
}

// Two threads read all 16 cells 20 times while a third keeps changing the language, which moves
// the same file position. The results must equal those of a single reader.
TEST_F(MapaVectorialThreads, TwoReadersUnderTheLockGetWhatOneGets) {
  TVmapFichero m = Mapa(26);
  quorv_test::IdiomaGlobal guarda;
  m.idiomas = {"eng", "fra"};
  m.con_tablas = true;
  m.tablas = {{{"Monaco", 0}, {"Monaco FR", 1}}};
  m.niveles = {Nivel(4, 4, 10)};
  TMapaVectorialFast mapa(nullptr);
  DString error;
  ASSERT_TRUE(Abre(mapa, Escribe(m), error)) << error.c_str();
  std::vector<std::string> solo(16);
  for (int i = 0; i < 16; ++i) {
    TDibVect d;
    ASSERT_TRUE(mapa.Read_Cell(d, mapa.niveles[0], i / 4, i % 4));
    solo[static_cast<size_t>(i)] = quorv_test::Cell_Dump(d);
  }
  std::vector<std::string> a(16), b(16);
  // Each thread fills a vector of its own that already has its 16 entries, so the output needs no
  // lock.
  auto lector = [&](std::vector<std::string>& salida) {
    for (int vuelta = 0; vuelta < 20; ++vuelta)
      for (int i = 0; i < 16; ++i) {
        TDibVect d;
        mapa.fichero.seccion.Enter();
        mapa.Read_Cell(d, mapa.niveles[0], i / 4, i % 4);
        mapa.fichero.seccion.Leave();
        // The dump is made after the lock is released: the cell is local to the thread and no
        // longer needs the file.
        salida[static_cast<size_t>(i)] = quorv_test::Cell_Dump(d);
      }
  };
  // A thread copies its arguments, so `std::ref` is needed to hand the lambda the real vectors and
  // not copies.
  std::thread t1(lector, std::ref(a)), t2(lector, std::ref(b));
  // Each change of language re-reads the name tables, moving the shared file position.
  std::thread t3([&] {
    // No lock is taken around `Select_Language` here, so it has to protect the file position
    // itself. The last turn, i = 49, is odd and selects "eng", which is why the names end as
    // "Monaco".
    for (int i = 0; i < 50; ++i) {
      TIdiomaDefGPS::Global().idiomas.corto = i % 2 ? "eng" : "fra";
      mapa.Select_Language();
    }
  });
  t1.join();
  t2.join();
  t3.join();
  EXPECT_EQ(a, solo);
  EXPECT_EQ(b, solo);
  ASSERT_EQ(mapa.nombres_localizados.Count(), 1);
  EXPECT_STREQ(mapa.nombres_localizados[0].c_str(), "Monaco");
}

TEST_F(MapaVectorialTest, IconBlockIsWrittenOnceAndNamesAreChecked) {
  std::string const carpeta = quorv_test::TempDir() + "/symbols";
  // Icon files left by an earlier run would be kept if they were long enough, so the folder has to
  // start empty for the first case to show a write.
  std::filesystem::remove_all(carpeta);
  std::filesystem::create_directories(carpeta);
  struct Caso {
    char const* nombre;
    char const* fichero;  // empty: nothing written
  };
  // A name without an extension gets ".zip". A name with a path and one ending in ".exe" are
  // refused: nothing is written and there is no icon path, but the map itself still opens.
  for (Caso const& c : {Caso{"iconos.qbmp", "iconos.qbmp"}, Caso{"sinpunto", "sinpunto.zip"},
                        Caso{"../fuera.qbmp", ""}, Caso{"iconos.exe", ""}}) {
    SCOPED_TRACE(c.nombre);
    TVmapFichero m = Mapa(26);
    m.fichero_iconos = c.nombre;
    m.iconos = std::vector<uint8_t>(300, 7);
    TMapaVectorialFast mapa(nullptr);
    DString error;
    ASSERT_TRUE(Abre(mapa, Escribe(m), error)) << error.c_str();
    EXPECT_EQ(mapa.niveles.Count(), 1);
    if (*c.fichero) {
      EXPECT_EQ(quorv_test::ReadFileBytes(carpeta + "/" + c.fichero), std::string(300, 7));
      EXPECT_NE(std::string(mapa.GetPathIcons()).find(c.fichero), std::string::npos);
    } else {
      EXPECT_EQ(mapa.GetPathIcons(), nullptr);
    }
  }
  EXPECT_FALSE(std::filesystem::exists(quorv_test::TempDir() + "/fuera.qbmp"));
  // An existing target at least as long is kept.
  quorv_test::WriteFileBytes(carpeta + "/iconos.qbmp", std::string(400, 1));
  TVmapFichero m = Mapa(26);
  m.fichero_iconos = "iconos.qbmp";
  m.iconos = std::vector<uint8_t>(300, 7);
  TMapaVectorialFast mapa(nullptr);
  DString error;
  ASSERT_TRUE(Abre(mapa, Escribe(m), error)) << error.c_str();
  // The map carries 300 bytes of 7, yet the 400 bytes of 1 remain: the length decides, not the
  // content.
  EXPECT_EQ(quorv_test::ReadFileBytes(carpeta + "/iconos.qbmp"), std::string(400, 1));
  // A size beyond the file is corrupt.
  std::vector<uint8_t> b;
  std::string e;
  ASSERT_TRUE(Encode_Vmap(m, b, e));
  // The search includes the closing zero of the name, since the four-byte size of the icon block
  // comes right after it.
  std::vector<uint8_t> busca = {'i', 'c', 'o', 'n', 'o', 's', '.', 'q', 'b', 'm', 'p', 0};
  auto it = std::search(b.begin(), b.end(), busca.begin(), busca.end());
  ASSERT_NE(it, b.end());
  // 1 GiB, far more than the file holds, so the size has to be checked against what is left of the
  // file.
  int32_t enorme = 1 << 30;
  std::memcpy(&*(it + static_cast<std::ptrdiff_t>(busca.size())), &enorme, 4);
  TMapaVectorialFast roto(nullptr);
  EXPECT_FALSE(Abre(roto, Escribe_Bytes(b), error));
  EXPECT_STREQ(error.c_str(), "Wrong File Header, the file is corrupted. ");
}

TEST_F(MapaVectorialTest, FieldValues) {
  TVmapFichero m = Mapa(25);
  TMapaVectorialFast mapa(nullptr);
  DString error;
  ASSERT_TRUE(Abre(mapa, Escribe(m), error)) << error.c_str();
  TValCampo v;
  ASSERT_TRUE(mapa.Retorna_Val_Campo_Global(854, v, false, false));
  EXPECT_EQ(v.AsInteger(), 25);
  EXPECT_STREQ(v.texto.c_str(), "25");
  ASSERT_TRUE(mapa.Retorna_Val_Campo_Global(851, v, false, false));
  EXPECT_STREQ(v.texto.c_str(), "0");
  ASSERT_TRUE(mapa.Retorna_Val_Campo_Global(835, v, false, false));
  EXPECT_EQ(v.AsInteger(), 0);
  ASSERT_TRUE(mapa.Retorna_Val_Campo_Global(819, v, false, false));
  EXPECT_EQ(v.AsInteger(), 0);
  // Fields the map does not answer return false and still leave a text in the value, replacing the
  // one from the call before.
  for (int campo : {820, 823, 900}) {
    EXPECT_FALSE(mapa.Retorna_Val_Campo_Global(campo, v, false, false));
    EXPECT_STREQ(v.texto.c_str(), "Internal Error");
  }
}

TEST_F(MapaVectorialTest, LayerStylesFileWithAnIdAboveFourteenBits) {
  std::string ruta = quorv_test::TempDir() + "/estilos.qlay";
  // 16384 is 2 to the 14th, one above the highest id that fits in 14 bits, 16383.
  quorv_test::WriteFileBytes(ruta, "<Layers>\nL=16384,Roads\n</Layers>\n");
  TMapaVectorialFast mapa(nullptr);
  DString error;
  // A false return does not mean that nothing happened. The set is in place afterwards, with the
  // id out of range in it, as the last check shows.
  EXPECT_FALSE(mapa.Load_Layer_Styles(TStringNomFitx(ruta.c_str()), error));
  EXPECT_STREQ(error.c_str(), "Wrong QLAY file: some layer ids are bigger than 14 bits");
  // The styles stay loaded.
  EXPECT_FALSE(mapa.capas->All_Ids_In_Range(0, 16383));
}


// Two networks are read from one block, and the header must go on at the right byte behind the 300
// spare bytes. Version 22 lies just before a change and 23 just after it.
TEST_F(MapaVectorialTest, RoadBlockReadsItsStreamAndKeepsTheHeaderInStep) {
  struct Caso {
    int version;
    uint8_t peajes;
  };
  for (Caso c : {Caso{22, 0}, Caso{23, 1}, Caso{26, 1}}) {
    SCOPED_TRACE(c.version);
    TVmapFichero m = Mapa(c.version);
    m.con_red = true;
    // Bytes beyond what this reader takes: the header goes on after the block's length.
    m.red = Flujo_Red(0xFF894512u, 1, 2, 300);
    m.id_red = 5;
    m.valor_red = 77;
    m.codepage = 1250;
    m.niveles.clear();
    TMapaVectorialFast mapa(nullptr);
    DString error;
    ASSERT_TRUE(Abre(mapa, Escribe(m), error)) << error.c_str();
    EXPECT_EQ(mapa.fichero.PosActual64(), Vmap_Header_End(m));
    TRedesMapa& r = *mapa.redes;
    EXPECT_EQ(r.primera->primaria, 1);
    EXPECT_EQ(r.segunda->primaria, 0);
    // Just the primary network depends on the version here: its flag is 0 in version 22 and 1 from
    // 23 on, while the second network has 1 in all three cases.
    EXPECT_EQ(r.primera->peajes_validos, c.peajes);
    EXPECT_EQ(r.segunda->peajes_validos, 1);
    for (TRedMapa* red : {r.primera, r.segunda}) {
      // Id and group value reach the networks from version 23 on; version 22 leaves both at 0
      // although the description sets them.
      EXPECT_EQ(red->id_red, c.version >= 23 ? 5 : 0);
      EXPECT_EQ(red->valor_grupo, c.version >= 23 ? 77 : 0);
      EXPECT_EQ(red->codepage, 1250);
      EXPECT_EQ(red->datum_mapa, mapa.datum);
      EXPECT_FALSE(red->Is_Loaded());
    }
    // Empty networks: no road network to offer.
    EXPECT_FALSE(mapa.Has_Road_Network());
    EXPECT_EQ(mapa.Get_Road_Network(TPuntoCoord(), 1.0f), nullptr);
    TValCampo v;
    ASSERT_TRUE(mapa.Retorna_Val_Campo_Global(835, v, false, false));
    EXPECT_EQ(v.AsInteger(), 0);
    // 20 bytes for the one block entry of each network.
    EXPECT_EQ(mapa.Memory_Size(true), 584 + 2 * 20);
    TPuntoCoord p;
    double d2 = 1;
    int32_t indice = 0;
    TPolilineaCoords forma;
    // These networks are not loaded, so index 3 points at nothing. Both calls must answer false
    // and not look it up.
    EXPECT_FALSE(r.primera->Get_Link_Geometry(3, p, p, forma, 0));
    EXPECT_FALSE(r.primera->Snap_To_Road(3, p, p, p, d2, indice, p));
  }
}

TEST_F(MapaVectorialTest, BadRoadBlocksFailTheOpen) {
  struct Caso {
    std::vector<uint8_t> red;
    char const* texto;
  };
  std::vector<uint8_t> corto = Flujo_Red();
  // Six bytes hold the magic and half of the stream version, so the stream ends in the middle of
  // its own header.
  corto.resize(6);
  for (Caso const& c : {Caso{Flujo_Red(0x12345678u), "Error reading routing info"},
                        Caso{Flujo_Red(0xFF894512u, 2), "Error reading routing info"},
                        Caso{Flujo_Red(0xFF894512u, 1, 0), "Error reading routing info"},
                        Caso{corto, "Error reading routing info"}}) {
    TVmapFichero m = Mapa(26);
    m.con_red = true;
    m.red = c.red;
    TMapaVectorialFast mapa(nullptr);
    DString error;
    EXPECT_FALSE(Abre(mapa, Escribe(m), error));
    EXPECT_STREQ(error.c_str(), c.texto);
    // The catalogue passes the block by its length.
    TMapaVectorialFast catalogo(nullptr);
    EXPECT_TRUE(Abre(catalogo, Escribe(m), error, true)) << error.c_str();
  }
  // A block length below its own 8 bytes is damage.
  TVmapFichero m = Mapa(26);
  m.con_red = true;
  m.red = Flujo_Red();
  std::vector<uint8_t> b;
  std::string e;
  ASSERT_TRUE(Encode_Vmap(m, b, e));
  // The stream's own bytes are used to find the block in the encoded file. The eight bytes just
  // before them are the block's length, which counts itself, so 7 is less than the smallest
  // possible value.
  auto it = std::search(b.begin(), b.end(), m.red.begin(), m.red.end());
  ASSERT_NE(it, b.end());
  int64_t siete = 7;
  std::memcpy(&*(it - 8), &siete, 8);
  TMapaVectorialFast mapa(nullptr);
  DString error;
  EXPECT_FALSE(Abre(mapa, Escribe_Bytes(b), error));
  EXPECT_STREQ(error.c_str(), "Wrong File Header, the file is corrupted. ");
}

TEST_F(MapaVectorialTest, BorderReachesTheCallerOnlyWhenValid) {
  TVmapFichero m = Mapa(26);
  // Four corners as longitude, latitude and a third value of 0, in order round the map. Point 2 is
  // the north-east corner, checked below.
  m.borde = {{{7.40, 43.72, 0}}, {{7.44, 43.72, 0}}, {{7.44, 43.75, 0}}, {{7.40, 43.75, 0}}};
  m.niveles.clear();
  {
    TMapaVectorialFast mapa(nullptr);
    TPolilineaCoords borde;
    DString error;
    ASSERT_TRUE(mapa.Open_Map_File(TStringNomFitx(Escribe(m).c_str()), error, nullptr, &borde, false))
        << error.c_str();
    EXPECT_EQ(mapa.fichero.PosActual64(), Vmap_Header_End(m));
    ASSERT_EQ(borde.puntos.Count(), 4);
    TPuntoGrados g;
    borde.puntos[2].Get_Grados(g, -1);
    EXPECT_NEAR(g.lon, 7.44, 1e-6);
    EXPECT_NEAR(g.lat, 43.75, 1e-6);
    // The catalogue reads the border too.
    TMapaVectorialFast catalogo(nullptr);
    TPolilineaCoords borde2;
    ASSERT_TRUE(catalogo.Open_Map_File(TStringNomFitx(Escribe(m).c_str()), error, nullptr, &borde2, true));
    EXPECT_EQ(borde2.puntos.Count(), 4);
  }
  {
    // Two points make no polygon: the map opens, the caller's border stays empty.
    TVmapFichero dos = m;
    dos.borde.resize(2);
    TMapaVectorialFast mapa(nullptr);
    TPolilineaCoords borde;
    DString error;
    ASSERT_TRUE(mapa.Open_Map_File(TStringNomFitx(Escribe(dos).c_str()), error, nullptr, &borde, false))
        << error.c_str();
    EXPECT_EQ(borde.puntos.Count(), 0);
    // The border is refused but its bytes have still been consumed; otherwise the fields after it
    // would be read from the wrong place.
    EXPECT_EQ(mapa.fichero.PosActual64(), Vmap_Header_End(dos));
  }
  std::vector<uint8_t> b;
  std::string e;
  ASSERT_TRUE(Encode_Vmap(m, b, e));
  std::vector<uint8_t> busca = {'i', 'c', 'o', 'n', 'o', 's', '.', 'q', 'b', 'm', 'p', 0};
  auto icono = std::search(b.begin(), b.end(), busca.begin(), busca.end()) - 2;
  // Goes back from two bytes before the icon name: 4 points of 24 bytes are 96, and 12 more bytes
  // of fields lie ahead of them. The border count is the first four of those 12 and the point
  // count the last four, hence the + 8 below. Another number of points in `m.borde` changes the
  // sum.
  int64_t pos_cuenta = (icono - b.begin()) - 4 - 8 - 4 * 24;
  struct Caso {
    int64_t pos;
    int32_t valor;
    char const* texto;
  };
  // The border count, then the point count.
  for (Caso c : {Caso{pos_cuenta, 2, "Map border inconsistent"}, Caso{pos_cuenta, -1, "Map border inconsistent"},
                 Caso{pos_cuenta + 8, 1 << 28, "Wrong File Header, the file is corrupted. "}}) {
    // Starts from the intact bytes in each case, so one patch does not carry over into the next.
    // The third case claims 2 to the 28th points, at 24 bytes each 6 GiB, a size that no longer
    // fits in 32 bits.
    std::vector<uint8_t> roto = b;
    std::memcpy(roto.data() + c.pos, &c.valor, 4);
    TMapaVectorialFast mapa(nullptr);
    TPolilineaCoords borde;
    DString error;
    EXPECT_FALSE(mapa.Open_Map_File(TStringNomFitx(Escribe_Bytes(roto).c_str()), error, nullptr, &borde, false));
    EXPECT_STREQ(error.c_str(), c.texto);
    // A failed open leaves the caller's border empty, not half filled.
    EXPECT_EQ(borde.puntos.Count(), 0);
  }
}

// The picture is found by its name alone: con3d.rmapf next to con3d.vmap. It is optional, so
// neither a missing nor a broken one stops the map from opening.
TEST_F(MapaVectorialTest, CompanionRasterBesideTheMap) {
  TVmapFichero m = Mapa(26);
  std::string ruta = Escribe(m, "con3d.vmap");
  TRmapOpciones o;
  TRmapFichero f;
  std::string e;
  ASSERT_TRUE(Build_Rmap(TRmapImagen::Vacia(13, 7, 24, false, {}), o, f, e)) << e;
  ASSERT_TRUE(Write_Rmap_File(f, quorv_test::TempDir() + "/con3d.rmapf", e)) << e;
  TValCampo v;
  {
    // This map is closed at the end of the block, before the picture it opened is overwritten.
    TMapaVectorialFast mapa(nullptr);
    DString error;
    ASSERT_TRUE(Abre(mapa, ruta, error)) << error.c_str();
    EXPECT_TRUE(error.IsEmpty()) << error.c_str();
    ASSERT_NE(mapa.raster_companero, nullptr);
    EXPECT_EQ(mapa.raster_companero->Width(), 13);
    ASSERT_TRUE(mapa.Retorna_Val_Campo_Global(819, v, false, false));
    EXPECT_EQ(v.AsInteger(), 1);
  }
  // A broken picture leaves its text and the map opens.
  quorv_test::WriteFileBytes(quorv_test::TempDir() + "/con3d.rmapf", "not a raster map");
  TMapaVectorialFast mapa(nullptr);
  DString error;
  ASSERT_TRUE(Abre(mapa, ruta, error));
  // A successful open can still return a text, so callers have to go by the return value and not
  // by whether `error` is empty.
  EXPECT_FALSE(error.IsEmpty());
  EXPECT_EQ(mapa.niveles.Count(), 1);
  ASSERT_TRUE(mapa.Retorna_Val_Campo_Global(819, v, false, false));
  // Field 819 is still 1 with a broken picture, so it does not show that the picture could be
  // read.
  EXPECT_EQ(v.AsInteger(), 1);
  // Without a picture beside it, none.
  TMapaVectorialFast sin(nullptr);
  ASSERT_TRUE(Abre(sin, Escribe(m, "sin3d.vmap"), error));
  EXPECT_EQ(sin.raster_companero, nullptr);
  ASSERT_TRUE(sin.Retorna_Val_Campo_Global(819, v, false, false));
  EXPECT_EQ(v.AsInteger(), 0);
}

// Records the monitor's text at each refresh.
class MonitorTextos : public TMonitorProc {
 public:
  void Actu() override { textos.emplace_back(Texto_Proceso(false).c_str()); }
  std::vector<std::string> textos;
};

TEST_F(MapaVectorialTest, MonitorShowsTheSteps) {
  quorv_test::IdiomaGlobal guarda;
  Registra_Secciones();
  TIdiomaDefGPS& def = TIdiomaDefGPS::Global();
  if (def.Mapas.Count() < 221) def.Mapas.Ajusta_Lineas(221);
  for (int i = 217; i <= 220; ++i) def.Mapas.Modifica_Linea(i, ("paso " + std::to_string(i)).c_str());
  TVmapFichero m = Mapa(26);
  m.con_red = true;
  m.red = Flujo_Red();
  TIdxIndice indice;
  indice.pois = {{"2A01PIZZA", "Pizza", {{1000, 2000}}}};
  std::string e_indice;
  ASSERT_TRUE(Embed_Index(m, indice, e_indice)) << e_indice;
  TMapaVectorialFast mapa(nullptr);
  MonitorTextos monitor;
  DString error;
  ASSERT_TRUE(mapa.Open_Map_File(TStringNomFitx(Escribe(m).c_str()), error, &monitor, nullptr, false))
      << error.c_str();
  // Just two of the four texts are seen at a refresh. Text 217 can still be set without one, which
  // is why the second half asks the monitor for its current text.
  EXPECT_EQ(monitor.textos, (std::vector<std::string>{"paso 218", "paso 220"}));
  // A style block that fails leaves the step it failed in.
  std::vector<uint8_t> b;
  std::string e;
  ASSERT_TRUE(Encode_Vmap(m, b, e));
  std::vector<uint8_t> busca = {'i', 'c', 'o', 'n', 'o', 's', '.', 'q', 'b', 'm', 'p', 0};
  auto it = std::search(b.begin(), b.end(), busca.begin(), busca.end());
  // Keeps the icon name, the four-byte size after it and two more bytes, so the file ends inside
  // the next field.
  std::vector<uint8_t> roto(b.begin(), it + static_cast<std::ptrdiff_t>(busca.size()) + 4 + 2);
  TMapaVectorialFast fallido(nullptr);
  MonitorTextos otro;
  EXPECT_FALSE(fallido.Open_Map_File(TStringNomFitx(Escribe_Bytes(roto).c_str()), error, &otro, nullptr, false));
  EXPECT_STREQ(otro.Texto_Proceso(false).c_str(), "paso 217");
}

// The languages are numbered by their place in the map's list, and the variants in the tables
// refer to those numbers: "fra" is 1 and picks "Monaco FR".
TEST_F(MapaVectorialTest, SelectLanguageRereadsTheNameTablesInPlace) {
  quorv_test::IdiomaGlobal guarda;
  TIdiomaDefGPS::Global().idiomas.corto = "fra";
  TVmapFichero m = Mapa(26);
  m.idiomas = {"eng", "fra", "deu"};
  m.con_tablas = true;
  m.tablas = {{{"Monaco", 0}, {"Monaco FR", 1}}, {{"Nice", 0}, {"", 1}}};
  TMapaVectorialFast mapa(nullptr);
  DString error;
  ASSERT_TRUE(Abre(mapa, Escribe(m), error)) << error.c_str();
  EXPECT_EQ(mapa.idioma_seleccionado, 1);
  ASSERT_EQ(mapa.nombres_localizados.Count(), 2);
  EXPECT_STREQ(mapa.nombres_localizados[0].c_str(), "Monaco FR");
  // An empty variant keeps the default name.
  EXPECT_STREQ(mapa.nombres_localizados[1].c_str(), "Nice");
  // The position is put back after the tables have been read again, so changing the language does
  // not disturb whoever is using the file.
  int64_t antes = mapa.fichero.PosActual64();
  TIdiomaDefGPS::Global().idiomas.corto = "eng";
  EXPECT_TRUE(mapa.Select_Language());
  EXPECT_EQ(mapa.idioma_seleccionado, 0);
  ASSERT_EQ(mapa.nombres_localizados.Count(), 2);
  EXPECT_STREQ(mapa.nombres_localizados[0].c_str(), "Monaco");
  // Still two: the tables are replaced and not appended to the earlier ones.
  EXPECT_EQ(mapa.nombres.Count(), 2);
  EXPECT_EQ(mapa.fichero.PosActual64(), antes);
  // A language the map does not name selects the first.
  TIdiomaDefGPS::Global().idiomas.corto = "ita";
  EXPECT_FALSE(mapa.Select_Language());
  EXPECT_EQ(mapa.idioma_seleccionado, 0);
}

TEST_F(MapaVectorialTest, SearchKeyboardIsTheLanguagesWithoutAnIndex) {
  quorv_test::IdiomaGlobal guarda;
  TIdiomaIdiomas& idiomas = TIdiomaDefGPS::Global().idiomas;
  idiomas.teclado = "@ÄBC|#0123456789";
  // Must come after the new text is set, so that the UTF-16 form is made from it and not kept from
  // before.
  idiomas.Olvida_Teclado_UTF16();
  TMapaVectorialFast mapa(nullptr);
  DString error;
  ASSERT_TRUE(Abre(mapa, Escribe(Mapa(26)), error)) << error.c_str();
  EXPECT_EQ(std::u16string(mapa.Get_Search_Keyboard()), u"@ÄBC|#0123456789");
  EXPECT_FALSE(mapa.Has_Address_Index());
  EXPECT_FALSE(mapa.Has_Postcodes());
}

// Counts the calls to the virtual method that tells a map its styles have been loaded.
class MapaContandoEstilos : public TMapaVectorialFast {
 public:
  MapaContandoEstilos() : TMapaVectorialFast(nullptr) {}
  void Slot_116() override { ++avisos; }
  int avisos = 0;
};

TEST_F(MapaVectorialTest, LoadedStylesAreToldToSlot116) {
  std::string ruta = quorv_test::TempDir() + "/bien.qlay";
  quorv_test::WriteFileBytes(ruta, "<Layers>\nL=200,Roads\n</Layers>\n");
  MapaContandoEstilos mapa;
  DString error;
  EXPECT_TRUE(mapa.Load_Layer_Styles(TStringNomFitx(ruta.c_str()), error)) << error.c_str();
  // Exactly one notice for one load; a derived class that does costly work there depends on not
  // being called twice.
  EXPECT_EQ(mapa.avisos, 1);
}


// With 0 the list holds the sublayers of the points of interest, with 16 the layer above them.
// Layer 1, the roads, appears in neither.
TEST_F(MapaVectorialTest, PointOfInterestLayersOfTheStyleSet) {
  TMapaVectorialFast mapa(nullptr);
  TCapasPolilineasMain& capas = *mapa.capas;
  capas.Add_Layer("Roads", true, -1.0f, nullptr, nullptr, 1.0f, 1);
  capas.Add_Layer("POIs", true, -1.0f, nullptr, nullptr, 1.0f, 2);
  TCapaPolilineas* pois = capas.Find_Layer_By_Id(2);
  pois->subcapas = new TCapasPolilineas(pois, 0);
  pois->subcapas->Add_Layer("Shops", true, -1.0f, nullptr, nullptr, 1.0f, 512);
  pois->subcapas->Add_Layer("Banks", true, -1.0f, nullptr, nullptr, 1.0f, 768);
  VectorP<TElementoGPS> lista(4, 4, false);
  mapa.List_POI_Layers(0, lista);
  ASSERT_EQ(lista.Count(), 2);
  // The entries are the layers of the style set themselves, compared by address, not copies. Their
  // order is not that of insertion: 768 was added second and comes first.
  EXPECT_EQ(&lista[0], capas.Find_Layer_By_Id(768));
  EXPECT_EQ(&lista[1], capas.Find_Layer_By_Id(512));
  VectorP<TElementoGPS> arriba(4, 4, false);
  mapa.List_POI_Layers(16, arriba);
  ASSERT_EQ(arriba.Count(), 1);
  EXPECT_EQ(&arriba[0], pois);
  // This name on the set of sublayers hides all of them from the list.
  pois->subcapas->nom = "POI no seleccionable";
  VectorP<TElementoGPS> ninguna(4, 4, false);
  mapa.List_POI_Layers(0, ninguna);
  EXPECT_EQ(ninguna.Count(), 0);
}

TEST_F(MapaVectorialTest, TwoMapsShareOneStyleFile) {
  TListaCapasCompartidas& lista = TListaCapasCompartidas::Global();
  // The list belongs to the process and other tests may have left entries in it, so the count at
  // the end is compared with this one and not with 0.
  int32_t listados = lista.Count();
  TCapasPolilineasMain comun;
  comun.Add_Layer("Roads", true, -1.0f, nullptr, nullptr, 1.0f, 7);
  DString error;
  ASSERT_TRUE(comun.GravateComo(TStringNomFitx((quorv_test::TempDir() + "/comun.qlayb").c_str()), error))
      << error.c_str();
  TVmapFichero m = Mapa(24);
  m.id_red = 1;
  m.nombre_compartido = "comun.qlayb";
  {
    TMapaVectorialFast a(nullptr), b(nullptr);
    ASSERT_TRUE(Abre(a, Escribe(m, "a.vmap"), error)) << error.c_str();
    ASSERT_TRUE(Abre(b, Escribe(m, "b.vmap"), error)) << error.c_str();
    // Both maps point to one set, with two uses counted, so a change of style made through one map
    // is seen by the other.
    EXPECT_EQ(a.capas, b.capas);
    EXPECT_EQ(a.capas->usos, 2);
    EXPECT_NE(a.capas->Find_Layer_By_Id(7), nullptr);
    EXPECT_TRUE(lista.Contains(a.capas));
    // Network id 0 keeps the map's own set.
    TVmapFichero propio = m;
    propio.id_red = 0;
    TMapaVectorialFast c(nullptr);
    std::string ruta_c = Escribe(propio, "c.vmap");
    ASSERT_TRUE(Abre(c, ruta_c, error)) << error.c_str();
    EXPECT_NE(c.capas, a.capas);
    // A set of the map's own is named after the map's path and does not enter the shared list.
    EXPECT_STREQ(c.capas->nom.c_str(), TStringNomFitx(ruta_c.c_str()).c_str());
    EXPECT_FALSE(lista.Contains(c.capas));
  }
  // Comes after the block that closes the maps, since a set still in use could not be expected to
  // leave the list.
  Prune_Shared_Layers(lista);
  EXPECT_EQ(lista.Count(), listados);
}

TEST_F(MapaVectorialTest, TextsCarryTheMapsCodePage) {
  struct Caso {
    int version;
    int32_t codepage;
    int esperado;
  };
  for (Caso c : {Caso{26, 1250, 1250}, Caso{26, 0, 1252}}) {
    TVmapFichero m = Mapa(c.version);
    m.codepage = c.codepage;
    m.con_tablas = true;
    m.tablas = {{{"Monaco", 0}}};
    TMapaVectorialFast mapa(nullptr);
    DString error;
    ASSERT_TRUE(Abre(mapa, Escribe(m), error)) << error.c_str();
    EXPECT_EQ(mapa.nombre_mapa.GetCodepage(), c.esperado);
    ASSERT_EQ(mapa.nombres.Count(), 1);
    EXPECT_EQ(mapa.nombres[0].GetCodepage(), c.esperado);
    // The networks keep the code page as the file gives it, 0 included, while the texts turn 0
    // into 1252.
    EXPECT_EQ(mapa.redes->primera->codepage, c.codepage);
  }
}


TEST_F(MapaVectorialTest, AFileThatDoesNotOpenIsNamed) {
  std::string ruta = quorv_test::TempDir() + "/carpeta.vmap";
  // A directory with the map's name exists but cannot be read as a file, so the failure is that of
  // opening and not of a missing path.
  std::filesystem::create_directories(ruta);
  TMapaVectorialFast mapa(nullptr);
  DString error;
  EXPECT_FALSE(Abre(mapa, ruta, error));
  EXPECT_NE(std::string(error.c_str()).find("carpeta.vmap"), std::string::npos) << error.c_str();
  // A text already given stays.
  DString previo("ya dicho");
  // The second map gets an `error` that is already filled, and the failed open must not write over
  // it.
  TMapaVectorialFast otro(nullptr);
  EXPECT_FALSE(Abre(otro, ruta, previo));
  EXPECT_STREQ(previo.c_str(), "ya dicho");
}

}  // namespace
