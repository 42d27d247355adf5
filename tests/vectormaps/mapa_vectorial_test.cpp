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
#include "engine/elements/campos.h"
#include "engine/vectormaps/dib_vect.h"
#include "engine/vectormaps/mapa_vectorial.h"
#include "tests/support/cell_dump.h"
#include "tests/support/datums_programa.h"
#include "tests/support/test_env.h"
#include "tools/writer/indice_writer.h"
#include "tools/writer/vmap_writer.h"

namespace {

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

TVmapNivel Nivel(int columnas, int filas, double escala) {
  TVmapNivel n;
  n.columnas = columnas;
  n.filas = filas;
  n.escala = escala;
  for (int i = 0; i < columnas * filas; ++i) n.celdas.push_back(Celda(100 + i, 5 * i));
  return n;
}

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

std::string Escribe(TVmapFichero const& m, std::string const& nombre = "mapa.vmap") {
  std::string ruta = quorv_test::TempDir() + "/" + nombre;
  std::string error;
  EXPECT_TRUE(Write_Vmap(m, ruta, error)) << error;
  return ruta;
}

std::string Escribe_Bytes(std::vector<uint8_t> const& b, std::string const& nombre = "roto.vmap") {
  std::string ruta = quorv_test::TempDir() + "/" + nombre;
  std::ofstream(ruta, std::ios::binary).write(reinterpret_cast<char const*>(b.data()), static_cast<std::streamsize>(b.size()));
  return ruta;
}

bool Abre(TMapaVectorialFast& mapa, std::string const& ruta, DString& error, bool catalogo = false) {
  return mapa.Open_Map_File(TStringNomFitx(ruta.c_str()), error, nullptr, nullptr, catalogo);
}

class MapaVectorialTest : public ::testing::Test {
 protected:
  void SetUp() override { quorv_test::Carga_Datums_Del_Programa(); }
};
using MapaVectorialThreads = MapaVectorialTest;

TEST_F(MapaVectorialTest, EachVersionReadsItsRowsAndStopsWhereTheWriterDid) {
  for (int v : {4, 5, 6, 7, 9, 10, 11, 14, 15, 19, 20, 22, 23, 24, 25, 26}) {
    SCOPED_TRACE(v);
    TVmapFichero m = Mapa(v);
    m.niveles.clear();
    TMapaVectorialFast mapa(nullptr);
    DString error;
    ASSERT_TRUE(Abre(mapa, Escribe(m), error)) << error.c_str();
    EXPECT_EQ(mapa.version, v);
    EXPECT_EQ(mapa.fichero.PosActual64(), Vmap_Header_End(m));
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

TEST_F(MapaVectorialTest, RoadAndIndexBlocksArePassedByTheirLengths) {
  TVmapFichero m = Mapa(24);
  m.con_red = true;
  m.red = {1, 2, 3, 4, 5};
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
  EXPECT_EQ(mapa.niveles[0].escala_limite, 10.0f);
  // Coding level 0: no cell of it can be decoded.
  TDibVect d;
  EXPECT_FALSE(mapa.Read_Cell(d, mapa.niveles[0], 0, 0));
}

TEST_F(MapaVectorialTest, NetworkIdLevelsDetailAndMinScale) {
  TVmapFichero m = Mapa(23);
  m.id_red = 70;
  m.factor_detalle = 0.3;
  m.niveles = {Nivel(1, 1, 5), Nivel(1, 1, 50), Nivel(1, 1, 950)};
  m.niveles[1].presente = false;
  TCapasPolilineasMain capas;
  capas.Add_Layer("Roads", true, -1.0f, nullptr, nullptr, 1.0f, 5);
  m.capas = &capas;
  TMapaVectorialFast mapa(nullptr);
  DString error;
  ASSERT_TRUE(Abre(mapa, Escribe(m), error)) << error.c_str();
  EXPECT_EQ(mapa.id_red, 1);
  ASSERT_EQ(mapa.niveles.Count(), 2);
  EXPECT_EQ(mapa.niveles[0].indice, 0);
  EXPECT_EQ(mapa.niveles[1].indice, 2);
  EXPECT_EQ(mapa.Get_Detail_Factor(), 0.45f);
  EXPECT_EQ(mapa.Get_Min_Scale(), 950.0f);
  EXPECT_EQ(mapa.Memory_Size(false), 584 + 2 * 160);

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

TEST_F(MapaVectorialTest, NameTablesOfBothForms) {
  TVmapFichero m = Mapa(26);
  m.idiomas = {"en", "fr"};
  m.con_tablas = true;
  m.tablas = {{{"Monaco", 0}, {"Monaco FR", 1}}, {{"", 0}}, {{"France", 0}}};
  TMapaVectorialFast mapa(nullptr);
  DString error;
  ASSERT_TRUE(Abre(mapa, Escribe(m), error)) << error.c_str();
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

TEST_F(MapaVectorialTest, CatalogueReadingReadsNoLevelAndNoStyles) {
  for (int v : {8, 9, 26}) {
    TVmapFichero m = Mapa(v);
    m.niveles[0].celdas.clear();
    TMapaVectorialFast mapa(nullptr);
    DString error;
    ASSERT_TRUE(Abre(mapa, Escribe(m), error, true)) << v << error.c_str();
    EXPECT_EQ(mapa.niveles.Count(), 0);
    EXPECT_EQ(mapa.codificacion_celdas, v >= 9 ? 1 : 0);
  }
}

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
    m.este = m.oeste;
    TMapaVectorialFast mapa(nullptr);
    DString error;
    EXPECT_FALSE(Abre(mapa, Escribe(m), error));
    EXPECT_STREQ(error.c_str(), "Wrong File Header, the file is corrupted. ");
  }
}

TEST_F(MapaVectorialTest, EveryTruncationFailsCleanly) {
  TVmapFichero m = Mapa(26);
  m.con_tablas = true;
  m.tablas = {{{"Monaco", 0}}};
  std::vector<uint8_t> b;
  std::string e;
  ASSERT_TRUE(Encode_Vmap(m, b, e)) << e;
  int64_t fin = Vmap_Header_End(m);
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
  EXPECT_FALSE(n.Cell_Of_Point_XY(5000, 3000, c, f));
  EXPECT_FALSE(n.Cell_Of_Point_XY(1e300, 3000, c, f));
  ASSERT_TRUE(n.Cell_Of_Point_XY(4999, 2001, c, f));
  EXPECT_EQ(c, 2);
  EXPECT_EQ(f, 1);
  // Cell (row 1, column 2) is the sixth table entry: its cell is the sixth written.
  TDibVect d;
  mapa.fichero.seccion.Enter();
  ASSERT_TRUE(mapa.Read_Cell(d, n, 1, 2));
  mapa.fichero.seccion.Leave();
  ASSERT_EQ(d.num_features, 1);
  EXPECT_EQ(d.features[0].Layer_Id(), 105);
  struct Par {
    int v, nivel;
  };
  for (Par p : {Par{26, 15}, Par{25, 14}, Par{24, 13}, Par{23, 13}, Par{22, 12}, Par{21, 11}, Par{20, 11},
                Par{15, 10}, Par{14, 9}, Par{13, 9}, Par{12, 0}, Par{4, 0}})
    EXPECT_EQ(Coding_Level(p.v), p.nivel) << p.v;
}

TEST_F(MapaVectorialTest, ReadCellGivesWhatTheEncoderWasGiven) {
  TVmapFichero m = Mapa(26);
  m.niveles = {Nivel(2, 2, 10)};
  m.niveles[0].ancho = 14;
  TMapaVectorialFast mapa(nullptr);
  DString error;
  ASSERT_TRUE(Abre(mapa, Escribe(m), error)) << error.c_str();
  TCeldaOpciones o;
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
  int64_t lejos = static_cast<int64_t>(b.size()) + 100;
  std::memcpy(b.data() + tabla, &lejos, 8);
  TMapaVectorialFast mapa(nullptr);
  DString error;
  ASSERT_TRUE(Abre(mapa, Escribe_Bytes(b), error)) << error.c_str();
  int32_t antes = TMapaVectorialFast::Cell_Failures();
  TDibVect d;
  EXPECT_FALSE(mapa.Read_Cell(d, mapa.niveles[0], 0, 0));
  EXPECT_EQ(TMapaVectorialFast::Cell_Failures(), antes + 1);
  EXPECT_TRUE(mapa.Read_Cell(d, mapa.niveles[0], 0, 1));
}

TEST_F(MapaVectorialThreads, TwoReadersUnderTheLockGetWhatOneGets) {
  TVmapFichero m = Mapa(26);
  m.idiomas = {"en", "fr"};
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
  auto lector = [&](std::vector<std::string>& salida) {
    for (int vuelta = 0; vuelta < 20; ++vuelta)
      for (int i = 0; i < 16; ++i) {
        TDibVect d;
        mapa.fichero.seccion.Enter();
        mapa.Read_Cell(d, mapa.niveles[0], i / 4, i % 4);
        mapa.fichero.seccion.Leave();
        salida[static_cast<size_t>(i)] = quorv_test::Cell_Dump(d);
      }
  };
  std::thread t1(lector, std::ref(a)), t2(lector, std::ref(b));
  std::thread t3([&] {
    for (int i = 0; i < 50; ++i) mapa.Select_Language();
  });
  t1.join();
  t2.join();
  t3.join();
  EXPECT_EQ(a, solo);
  EXPECT_EQ(b, solo);
}

TEST_F(MapaVectorialTest, IconBlockIsWrittenOnceAndNamesAreChecked) {
  std::string const carpeta = quorv_test::TempDir() + "/symbols";
  std::filesystem::remove_all(carpeta);
  std::filesystem::create_directories(carpeta);
  struct Caso {
    char const* nombre;
    char const* fichero;  // empty: nothing written
  };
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
  EXPECT_EQ(quorv_test::ReadFileBytes(carpeta + "/iconos.qbmp"), std::string(400, 1));
  // A size beyond the file is corrupt.
  std::vector<uint8_t> b;
  std::string e;
  ASSERT_TRUE(Encode_Vmap(m, b, e));
  std::vector<uint8_t> busca = {'i', 'c', 'o', 'n', 'o', 's', '.', 'q', 'b', 'm', 'p', 0};
  auto it = std::search(b.begin(), b.end(), busca.begin(), busca.end());
  ASSERT_NE(it, b.end());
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
  for (int campo : {820, 823, 900}) {
    EXPECT_FALSE(mapa.Retorna_Val_Campo_Global(campo, v, false, false));
    EXPECT_STREQ(v.texto.c_str(), "Internal Error");
  }
}

TEST_F(MapaVectorialTest, LayerStylesFileWithAnIdAboveFourteenBits) {
  std::string ruta = quorv_test::TempDir() + "/estilos.qlay";
  quorv_test::WriteFileBytes(ruta, "<Layers>\nL=16384,Roads\n</Layers>\n");
  TMapaVectorialFast mapa(nullptr);
  DString error;
  EXPECT_FALSE(mapa.Load_Layer_Styles(TStringNomFitx(ruta.c_str()), error));
  EXPECT_STREQ(error.c_str(), "Wrong QLAY file: some layer ids are bigger than 14 bits");
  // The styles stay loaded.
  EXPECT_FALSE(mapa.capas->All_Ids_In_Range(0, 16383));
}

}  // namespace
