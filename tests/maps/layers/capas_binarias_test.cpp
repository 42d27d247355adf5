/*
 * Checks how layer sets are written to and read from binary blocks, alone in ".qlayb" files and
 * embedded in map files. A Python script builds the expected bytes independently of the engine, so
 * one test compares the engine's output byte for byte and others feed it older versions. Further
 * tests damage counts and lengths, make saving fail and follow the selection and language list
 * through a round trip. The shared-layer tests write maps that carry both an embedded set and the
 * name of a shared file, open them through one list, and follow the use count until the set can be
 * pruned.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "engine/base/fichero_zkv.h"
#include "engine/base/idioma_def_gps.h"
#include "engine/base/var_config.h"
#include "engine/maps/layers/capa_polilineas.h"
#include "engine/maps/layers/capas_polilineas.h"
#include "engine/maps/layers/capas_polilineas_main.h"
#include "platform/file_system.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"

namespace {

using quorv_test::Nombre;
using quorv_test::ReadFileBytes;
using quorv_test::TempDir;
using quorv_test::WriteFileBytes;

// Assembles a layer block field by field from the file format's tables: argv version, output, and
// "block" (with the header of its version) or "set" (the set record alone), then the header version
// when it differs from the set's.
constexpr char const* kEnsamblador = R"PY(
import struct, sys
V = int(sys.argv[1]); out = sys.argv[2]; forma = sys.argv[3]
H = int(sys.argv[4]) if len(sys.argv) > 4 else V
def s(t):
    b = t.encode('latin-1'); return struct.pack('<H', len(b)) + b + b'\0'
def capa(v, L):
    r = struct.pack('<iIIBd', L['id'], L['pen'], L['brush'], L['vis'], L['max'])
    if v >= 2: r += s(L['name'])
    if v >= 3: r += struct.pack('<d', L['alpha'] * (1.0 / 255.0))
    if v >= 4: r += struct.pack('<b', L['bs'])
    if v >= 5: r += struct.pack('<bd', L['pw'], L['w'])
    if v >= 6: r += struct.pack('<H', L['ls'])
    if v >= 7: r += struct.pack('<d', L['min']) + s(L['icon'])
    if v >= 8: r += struct.pack('<b', L['rc'])
    if v >= 9: r += struct.pack('<f', L['fv'])
    if v >= 11: r += struct.pack('<i', L['gt'])
    if v >= 12:
        sub = L.get('sub')
        r += struct.pack('<B', 1 if sub else 0)
        if sub: r += conjunto(v, sub, -1)
    if v >= 13: r += struct.pack('<b', L['dv'])
    if v >= 14: r += struct.pack('<B', L['ss'])
    if v >= 15: r += struct.pack('<b', L['fill'])
    if v >= 17: r += struct.pack('<i', L['items'])
    if v >= 18: r += struct.pack('<fII', L['f2'], L['npen'], L['nbrush'])
    return r
def conjunto(v, capas, sel):
    r = struct.pack('<ii', v, len(capas)) + b''.join(capa(v, L) for L in capas)
    if v >= 10: r += struct.pack('<i', sel)
    return r
base = dict(pen=0x112233, brush=0xFFFFFFFF, vis=1, max=5000.0, alpha=128, bs=2, pw=3, w=0.5, ls=1,
            min=10.0, icon='', rc=1, fv=1.5, gt=7, dv=0, ss=1, fill=5, items=42, f2=12.5,
            npen=0x00FF00, nbrush=0x0000FF)
sub = dict(base, id=4001, name='Sub', vis=0)
capas = [dict(base, id=3000, name='Road|Carretera'), dict(base, id=4000, name='Rail', sub=[sub])]
cuerpo = conjunto(V, capas, 4000)
if forma == 'block' and H >= 16:
    resto = (s('') if H >= 18 else b'') + s('EN,ES') + cuerpo
    cabecera = struct.pack('<i', H) + (struct.pack('<i', len(resto)) if H >= 18 else b'')
    cuerpo = cabecera + resto
open(out, 'wb').write(cuerpo)
)PY";

// The assembled file for a version; empty when python failed (the test then fails naming it).
std::string Ensambla(int version, char const* forma, int cabecera = 0) {
  // An empty result is not a skip: every caller asserts that the path is not empty before using
  // it.
  if (!quorv_test::HavePeer("/usr/bin/python3")) return "";
  std::string const script = TempDir() + "/ensambla.py";
  WriteFileBytes(script, kEnsamblador);
  // Version, form and header version are all part of the name, so files built in one test do not
  // overwrite each other.
  std::string const salida = TempDir() + "/v" + std::to_string(version) + forma + std::to_string(cabecera) + ".qlayb";
  std::string linea = "/usr/bin/python3 " + script + " " + std::to_string(version) + " " + salida + " " + forma;
  // 0 means that the header carries the same version as the set, which is what the script assumes
  // when the argument is absent.
  if (cabecera != 0) linea += " " + std::to_string(cabecera);
  if (quorv_test::RunCommand(linea) != 0) {
    ADD_FAILURE() << "python3 failed: " << linea;
    return "";
  }
  return salida;
}

// The same set as the assembler's, built in memory.
void Llena(TCapasPolilineasMain& set) {
  // Adds one layer with the script's base values and returns it, so that the caller can still
  // change it after insertion. Fields not assigned here, such as subcapas_visibles and the day
  // brush colour, rely on the constructor's defaults matching the script's 1 and 0xFFFFFFFF;
  // changing a default breaks the byte comparison.
  auto capa = [](TCapasPolilineas& s, int32_t id, char const* nombre) {
    auto* c = new TCapaPolilineas(&s, 0);
    c->id = id;
    c->nombre_fuente = nombre;
    c->nom = nombre;
    c->estilo_dia.color_pluma = 0x112233;
    c->estilo_dia.alfa = 128;
    c->estilo_dia.estilo_brocha = 2;
    c->estilo_dia.ancho_pluma = 3;
    c->estilo_dia.ancho = 0.5f;
    c->estilo_dia.estilo_linea = 1;
    c->escala_maxima = 5000;
    c->escala_minima = 10;
    c->clase_ruta = 1;
    c->valor_float = 1.5f;
    c->tipo_global = 7;
    c->valor_dibujo = 0;
    c->opciones_relleno = 5;
    c->cuenta_items = 42;
    c->segundo_valor_float = 12.5f;
    // The night style is copied only after the day style is complete, and then its two colours are
    // replaced. Those colours are all that version 18 stores for the night, so the order keeps the
    // rest equal.
    c->estilo_noche = c->estilo_dia;
    c->estilo_noche.color_pluma = 0x00FF00;
    c->estilo_noche.color_brocha = 0x0000FF;
    s.capas.Insert(c);
    return c;
  };
  // The list chosen here is what the block header writes as "EN,ES".
  Select_Layer_Language(set.seleccion, "EN,ES");
  capa(set, 3000, "Road|Carretera");
  TCapaPolilineas* rail = capa(set, 4000, "Rail");
  rail->subcapas = new TCapasPolilineas(rail, 0);
  capa(*rail->subcapas, 4001, "Sub")->flags &= ~TElementoGPS::kFlagVisible;
  // The outer set then ends with the selected id 4000, while the nested set, where nothing is
  // selected, ends with -1.
  set.Select_Layer(rail);
}

TEST(CapasQlaybTest, WrittenBlockEqualsTheAssembledOneByteForByte) {
  std::string const esperado = Ensambla(18, "block");
  ASSERT_FALSE(esperado.empty());
  TCapasPolilineasMain set;
  Llena(set);
  std::string const nuestro = TempDir() + "/nuestro.qlayb";
  DString error;
  ASSERT_TRUE(set.GravateComo(Nombre(nuestro), error)) << error.c_str();
  std::string const bytes = ReadFileBytes(nuestro);
  // Any change in field order, width or default value shows up here, even one that the engine's
  // own reader would accept.
  EXPECT_EQ(bytes, ReadFileBytes(esperado));
  // 18, the block size, the empty shared name, then the languages.
  ASSERT_GT(bytes.size(), 11u);
  int32_t h = 0;
  int32_t tam = 0;
  std::memcpy(&h, bytes.data(), 4);
  std::memcpy(&tam, bytes.data() + 4, 4);
  EXPECT_EQ(h, 18);
  // The stored size leaves out the version and the size field itself, 4 bytes each.
  EXPECT_EQ(tam, static_cast<int32_t>(bytes.size()) - 8);
  // An empty string takes three bytes: a two-byte length of 0 and the closing zero.
  EXPECT_EQ(bytes.substr(8, 3), std::string("\0\0\0", 3));

  TCapasPolilineasMain leido;
  ASSERT_TRUE(leido.Lee(Nombre(nuestro), error, nullptr)) << error.c_str();
  ASSERT_EQ(leido.capas.Count(), 2);
  EXPECT_EQ(leido.Selected_Layer_Id(false, false), 4000);
  ASSERT_NE(leido.capas[1].subcapas, nullptr);
  EXPECT_EQ(leido.capas[1].subcapas->capas[0].id, 4001);
  EXPECT_EQ(leido.capas[1].subcapas->capas[0].flags & TElementoGPS::kFlagVisible, 0u);
}

TEST(CapasQlaybTest, OlderVersionsReadTheirFieldsOnly) {
  // Each flag tells whether a version carries that group of fields: names from 2, the global type
  // from 11, sub-layers from 12, item counts from 17 and night colours from 18. A new version
  // needs a row here and a branch in the script.
  struct Caso {
    int version;
    bool nombre;
    bool global;
    bool subcapas;
    bool items;
    bool noche;
  } const casos[] = {
      {1, false, false, false, false, false}, {9, true, false, false, false, false},
      {12, true, true, true, false, false},   {16, true, true, true, false, false},
      {17, true, true, true, true, false},    {18, true, true, true, true, true},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.version);
    // Below version 16 the script writes no header, so the file starts directly with the set
    // record and the reader has to tell the two layouts apart.
    std::string const fichero = Ensambla(c.version, "block");
    ASSERT_FALSE(fichero.empty());
    TCapasPolilineasMain set;
    DString error;
    ASSERT_TRUE(set.Lee(Nombre(fichero), error, nullptr)) << error.c_str();
    ASSERT_EQ(set.capas.Count(), 2);
    TCapaPolilineas& r = set.capas[0];
    EXPECT_EQ(r.id, 3000);
    EXPECT_EQ(r.estilo_dia.color_pluma, 0x112233u);
    EXPECT_FLOAT_EQ(r.escala_maxima, 5000);
    EXPECT_EQ(r.hay_maximo, 1);
    EXPECT_EQ(r.nombre_fuente, c.nombre ? "Road|Carretera" : "");
    // These fields arrived one by one between versions 3 and 9, so of the versions listed only 1
    // lacks them.
    if (c.version >= 9) {
      EXPECT_EQ(r.estilo_dia.alfa, 128);
      EXPECT_EQ(r.estilo_dia.ancho_pluma, 3);
      EXPECT_EQ(r.estilo_dia.estilo_linea, 1);
      EXPECT_FLOAT_EQ(r.escala_minima, 10);
      EXPECT_EQ(r.clase_ruta, 1);
      EXPECT_FLOAT_EQ(r.valor_float, 1.5f);
    }
    // A field missing from the file must leave the layer's default: -1 here, and 0 for the item
    // count below.
    EXPECT_EQ(r.tipo_global, c.global ? 7 : -1);
    EXPECT_EQ(set.capas[1].subcapas != nullptr, c.subcapas);
    EXPECT_EQ(r.cuenta_items, c.items ? 42 : 0);
    // Before version 18 the night pen takes the day colour instead of a default, so old files look
    // the same by night.
    EXPECT_EQ(r.estilo_noche.color_pluma, c.noche ? 0x00FF00u : 0x112233u);
    EXPECT_FLOAT_EQ(r.segundo_valor_float, c.noche ? 12.5f : 0.0f);
    // The selected id from version 10 on.
    EXPECT_EQ(set.Selected_Layer_Id(false, false), c.version >= 10 ? 4000 : -1);
  }
}

TEST(CapasQlaybTest, LanguageListOfTheHeaderChoosesTheName) {
  std::string const fichero = Ensambla(18, "block");
  ASSERT_FALSE(fichero.empty());
  // The setting 1 picks the second language of "EN,ES", and with it the second part of
  // "Road|Carretera".
  TintConfig espanyol(1);
  Bind_Idioma_Settings(&espanyol, nullptr);
  TCapasPolilineasMain set;
  DString error;
  bool const ok = set.Lee(Nombre(fichero), error, nullptr);
  // The binding points at a local object, so it is undone before the first assertion after the
  // read; a failing ASSERT returns at once and would leave later tests with a dangling pointer.
  Bind_Idioma_Settings(nullptr, nullptr);
  ASSERT_TRUE(ok) << error.c_str();
  EXPECT_EQ(set.capas[0].nom, "Carretera");
  EXPECT_EQ(set.seleccion.indice, 1);
}

TEST(CapasQlaybTest, BadVersionsCountsAndNames) {
  DString error;
  // A set version above the newest appends the newer-version text.
  std::string const v19 = Ensambla(19, "block", 18);
  ASSERT_FALSE(v19.empty());
  TCapasPolilineasMain set;
  // The prefix shows that this message is appended to what the caller already had. The
  // corrupt-file message further down replaces the text instead.
  error = "x: ";
  EXPECT_FALSE(set.Lee(Nombre(v19), error, nullptr));
  EXPECT_EQ(error, DString("x: ") + TIdiomaDefGPS::Texto('E', 49));

  // Version 0 and count 0. The length is given explicitly because the string would otherwise end
  // at its first zero byte.
  std::string cero("\0\0\0\0\0\0\0\0", 8);
  WriteFileBytes(TempDir() + "/cero.qlayb", cero);
  EXPECT_FALSE(set.Lee(Nombre(TempDir() + "/cero.qlayb"), error, nullptr));
  EXPECT_EQ(error, TCapasPolilineas::kErrorCorrupto);

  // Wrong extension, a file that cannot be opened, one that cannot be created.
  EXPECT_FALSE(set.Lee(Nombre(TempDir() + "/capas.qlay"), error, nullptr));
  EXPECT_EQ(error, TIdiomaDefGPS::Texto('K', 24) + " " + Nombre(TempDir() + "/capas.qlay").c_str());
  std::string const carpeta = TempDir() + "/carpeta.qlayb";
  // A folder with the right extension passes the name check and then fails to open or to be
  // created, whatever rights the user running the test has.
  ASSERT_EQ(::mkdir(carpeta.c_str(), 0700), 0);
  EXPECT_FALSE(set.Lee(Nombre(carpeta), error, nullptr));
  EXPECT_NE(error.strstr(Nombre(carpeta).c_str()), -1) << error.c_str();
  EXPECT_NE(error.strstr("open"), -1) << error.c_str();
  EXPECT_FALSE(set.GravateComo(Nombre(carpeta), error));
  EXPECT_NE(error.strstr("create"), -1) << error.c_str();
  EXPECT_FALSE(set.GravateComo(Nombre(TempDir() + "/capas.map"), error));
}

// A version-1 file of n layers of 21 bytes each.
std::string Muchas(int32_t n) {
  // 21 bytes are id, two colours, the visible byte and the maximum as a double: 4 + 4 + 4 + 1 + 8.
  // The first 8 bytes hold version and count, and everything but the ids stays zero.
  std::string b(8 + static_cast<size_t>(n) * 21, '\0');
  int32_t const v = 1;
  std::memcpy(&b[0], &v, 4);
  std::memcpy(&b[4], &n, 4);
  for (int32_t i = 0; i < n; ++i) std::memcpy(&b[8 + static_cast<size_t>(i) * 21], &i, 4);
  return b;
}

TEST(CapasQlaybTest, LayerCountBounds) {
  DString error;
  TCapasPolilineasMain set;
  std::string const f = TempDir() + "/muchas.qlayb";
  WriteFileBytes(f, Muchas(100000));
  ASSERT_TRUE(set.Lee(Nombre(f), error, nullptr)) << error.c_str();
  EXPECT_EQ(set.capas.Count(), 100000);
  // This file does hold all 100001 records, so it is the limit on the count that refuses it, not a
  // lack of bytes.
  WriteFileBytes(f, Muchas(100001));
  EXPECT_FALSE(set.Lee(Nombre(f), error, nullptr));
  EXPECT_EQ(error, TCapasPolilineas::kErrorCorrupto);
  // A count the bytes cannot hold is refused before anything is made; a cut record keeps the rest.
  std::string corta = Muchas(3);
  // 50000 is below the limit, but only 3 * 21 = 63 bytes of records follow, so the count has to be
  // checked against the remaining size as well.
  int32_t const mucho = 50000;
  std::memcpy(&corta[4], &mucho, 4);
  WriteFileBytes(f, corta);
  EXPECT_FALSE(set.Lee(Nombre(f), error, nullptr));
  EXPECT_EQ(set.capas.Count(), 0);
  std::string const v12 = Ensambla(12, "block");
  ASSERT_FALSE(v12.empty());
  std::string cortada = ReadFileBytes(v12);
  // The last 10 bytes are the outer selection (4), the nested selection (4) and the end of the
  // sub-layer's record (2). The cut therefore falls inside layer 4000, which is dropped whole,
  // while 3000 before it is kept.
  cortada.resize(cortada.size() - 10);
  WriteFileBytes(f, cortada);
  EXPECT_FALSE(set.Lee(Nombre(f), error, nullptr));
  ASSERT_EQ(set.capas.Count(), 1);
  EXPECT_EQ(set.capas[0].id, 3000);
  EXPECT_EQ(error, TCapasPolilineas::kErrorCorrupto);
}

TEST(CapasQlaybTest, EveryAlphaAndWidePensRoundTrip) {
  TCapasPolilineasMain set;
  // From -1 to 255 makes 257 layers, and the layer for alpha a ends up at index a + 1.
  for (int a = -1; a <= 255; ++a) {
    auto* c = new TCapaPolilineas(&set, 0);
    c->id = a + 2;
    // The file holds alpha as a fraction, alpha / 255 in a double. Reading has to round back to
    // the same whole number; cutting off the decimals could lose 1 for some values.
    c->estilo_dia.alfa = static_cast<int16_t>(a);
    // The pen width is stored in one signed byte, so 300 and -300 are clamped to 127 and -128 and
    // keep their sign.
    c->estilo_dia.ancho_pluma = a == 0 ? 300 : (a == 1 ? -300 : 2);
    c->opciones_relleno = 0x1234;
    set.capas.Insert(c);
  }
  std::string const f = TempDir() + "/alfas.qlayb";
  DString error;
  ASSERT_TRUE(set.GravateComo(Nombre(f), error)) << error.c_str();
  TCapasPolilineasMain leido;
  ASSERT_TRUE(leido.Lee(Nombre(f), error, nullptr)) << error.c_str();
  ASSERT_EQ(leido.capas.Count(), 257);
  for (int a = -1; a <= 255; ++a) EXPECT_EQ(leido.capas[a + 1].estilo_dia.alfa, a);
  EXPECT_EQ(leido.capas[1].estilo_dia.ancho_pluma, 127);
  EXPECT_EQ(leido.capas[2].estilo_dia.ancho_pluma, -128);
  // Unlike the pen width, the fill options are not clamped: only the low byte of 0x1234 survives.
  EXPECT_EQ(leido.capas[3].opciones_relleno, 0x34);
}

TEST(CapasQlaybTest, NoSelectionIsNotTheLayerWithIdMinusOne) {
  TCapasPolilineasMain set;
  auto* c = new TCapaPolilineas(&set, 0);
  // A set without a selection stores -1 in the same field that otherwise holds an id. A reader
  // that simply looked up that id would select this layer.
  c->id = -1;
  c->flags &= ~TElementoGPS::kFlagVisible;
  set.capas.Insert(c);
  std::string const f = TempDir() + "/menos_uno.qlayb";
  DString error;
  ASSERT_TRUE(set.GravateComo(Nombre(f), error)) << error.c_str();
  TCapasPolilineasMain leido;
  ASSERT_TRUE(leido.Lee(Nombre(f), error, nullptr)) << error.c_str();
  ASSERT_EQ(leido.capas.Count(), 1);
  EXPECT_EQ(leido.capas[0].seleccionada, 0);
  EXPECT_EQ(leido.capas[0].flags & TElementoGPS::kFlagVisible, 0u);
}

TEST(CapasQlaybTest, SkipAndPeekBlocks) {
  // Version 18 states its size up front. Version 12 has neither header nor size, so its end can
  // only be found by going through the records.
  for (int version : {18, 12}) {
    SCOPED_TRACE(version);
    std::string const bloque = Ensambla(version, "block");
    ASSERT_FALSE(bloque.empty());
    std::string contenido = ReadFileBytes(bloque);
    // Four bytes after the block stand for the rest of a map file, and skipping must stop exactly
    // before them.
    contenido += std::string("\x2a\0\0\0", 4);
    std::string const f = TempDir() + "/mapa.bin";
    WriteFileBytes(f, contenido);
    TFicheroZKV fichero;
    ASSERT_TRUE(fichero.Abre(Nombre(f), FZKV_READ | FZKV_BINARY));
    // The starting text shows that Peek_Block_Name clears the name, both when the stored name is
    // empty (18) and when the format has none (12). The file position must also return to 0, since
    // the block is still to be read.
    DString nombre = "x";
    Peek_Block_Name(fichero, nombre);
    EXPECT_EQ(fichero.PosActual64(), 0);
    EXPECT_TRUE(nombre.IsEmpty());
    TCapasPolilineasMain set;
    DString error;
    ASSERT_TRUE(set.Skip_Block(fichero, error)) << error.c_str();
    EXPECT_EQ(set.capas.Count(), 0);
    EXPECT_EQ(fichero.PosActual64(), static_cast<int64_t>(contenido.size()) - 4);
  }
}

TEST(CapasQlaybTest, SavingGoesThroughSafeSave) {
  std::string const f = TempDir() + "/guardado.qlayb";
  TCapasPolilineasMain set;
  set.Add_Layer("Old", true, 0, nullptr, nullptr, 1.0f, -1);
  DString error;
  ASSERT_TRUE(set.GravateComo(Nombre(f), error));
  std::string const viejo = ReadFileBytes(f);
  set.Add_Layer("New", true, 0, nullptr, nullptr, 1.0f, -1);
  // One fault strikes while the data is written, the other when the finished file takes its final
  // name. After both, the old file must still be there byte for byte.
  for (plat::FileFault fallo : {plat::FileFault::kWrite, plat::FileFault::kRename}) {
    plat::ArmFileFault(fallo, 1);
    // Cleared so that the message checked below has to come from this attempt.
    error = "";
    EXPECT_FALSE(set.GravateComo(Nombre(f), error));
    // The fault is disarmed before the results are checked, so it cannot strike a later file
    // operation.
    plat::ArmFileFault(fallo, 0);
    EXPECT_FALSE(error.IsEmpty());
    EXPECT_EQ(ReadFileBytes(f), viejo);
  }
}

// Map files holding a layer block that names a shared file.
class CapasCompartidasTest : public testing::Test {
 protected:
  // Writes a map whose block holds an embedded layer with id 77 and the name of a shared file,
  // followed by the number 42. Finding id 77 later tells that the embedded copy was used. The
  // checks are EXPECT because ASSERT cannot be used in a function that returns a value.
  std::string Mapa(char const* nombre, char const* compartido) {
    TCapasPolilineasMain propio;
    propio.Add_Layer("Embedded", true, 0, nullptr, nullptr, 1.0f, 77);
    std::string const f = TempDir() + "/" + nombre;
    TFicheroZKV fichero;
    EXPECT_TRUE(fichero.Abre(Nombre(f), FZKV_WRITE | FZKV_BINARY));
    propio.Write_Block(fichero, 0, compartido);
    fichero << 42;
    EXPECT_TRUE(fichero.Cierra());
    return f;
  }
  // Opens a map through the fixture's list and hands back the set in use. The set's address is
  // passed on because a shared set may take the place of the one made here, so callers must use
  // the pointer they get back. Reading 42 afterwards proves that the block was consumed to its
  // end, whichever set was chosen.
  bool Abre(std::string const& mapa, TCapasPolilineasMain*& set) {
    TFicheroZKV fichero;
    EXPECT_TRUE(fichero.Abre(Nombre(mapa), FZKV_READ | FZKV_BINARY));
    set = new TCapasPolilineasMain;
    DString error;
    bool const ok = Read_Shared_Layer_Block(lista, fichero, Nombre(mapa), &set, error, nullptr);
    int detras = 0;
    fichero >> detras;
    EXPECT_EQ(detras, 42) << "the block is passed whole";
    return ok;
  }
  // Shared by every map opened within one test; each test starts with a fresh list.
  TListaCapasCompartidas lista;
};

TEST_F(CapasCompartidasTest, TwoMapsShareOneSetUntilBothReleaseIt) {
  TCapasPolilineasMain compartido;
  compartido.Add_Layer("Shared", true, 0, nullptr, nullptr, 1.0f, 5);
  DString error;
  ASSERT_TRUE(compartido.GravateComo(Nombre(TempDir() + "/comun.qlayb"), error));
  // The block stores only the bare file name, which is looked up in the folder of the map.
  std::string const a = Mapa("a.map", "comun.qlayb");
  std::string const b = Mapa("b.map", "comun.qlayb");
  TCapasPolilineasMain* sa = nullptr;
  TCapasPolilineasMain* sb = nullptr;
  ASSERT_TRUE(Abre(a, sa));
  ASSERT_TRUE(Abre(b, sb));
  EXPECT_EQ(sa, sb);
  EXPECT_EQ(sa->usos, 2);
  EXPECT_EQ(lista.Count(), 1);
  // Id 5 exists only in the shared file and 77 only in the maps, so together the two checks show
  // which source was read.
  ASSERT_NE(sa->Find_Layer_By_Id(5), nullptr);
  EXPECT_EQ(sa->Find_Layer_By_Id(77), nullptr);
  EXPECT_TRUE(sa->nombre_compartido == Nombre(TempDir() + "/comun.qlayb"));
  // Saving a listed set writes it and lists it no second time.
  ASSERT_TRUE(Save_Layer_Set(lista, *sa, error)) << error.c_str();
  EXPECT_EQ(lista.Count(), 1);
  EXPECT_TRUE(Release_Shared_Layer(lista, sa));
  // Releasing lowers the use count and pruning removes sets that nobody uses. One map still holds
  // the set here, so it stays listed until the second release.
  Prune_Shared_Layers(lista);
  EXPECT_EQ(lista.Count(), 1);
  EXPECT_TRUE(Release_Shared_Layer(lista, sb));
  Prune_Shared_Layers(lista);
  EXPECT_EQ(lista.Count(), 0);
}

TEST_F(CapasCompartidasTest, UnreadableOrUnsafeSharedNamesKeepTheEmbeddedCopy) {
  struct Caso {
    char const* mapa;
    char const* nombre;
    // Tells whether the set keeps the shared name. A plain ".qlayb" name is kept even when its
    // file is missing; names with a folder part or another extension are dropped.
    bool compartido;
  } const casos[] = {{"c.map", "missing.qlayb", true},
                     {"d.map", "..\\up.qlayb", false},
                     {"e.map", "sub\\x.qlayb", false},
                     {"f.map", "plain.txt", false}};
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.nombre);
    TCapasPolilineasMain* set = nullptr;
    ASSERT_TRUE(Abre(Mapa(c.mapa, c.nombre), set));
    EXPECT_NE(set->Find_Layer_By_Id(77), nullptr);
    EXPECT_EQ(lista.Count(), 0);
    EXPECT_EQ(set->nombre_compartido.IsEmpty(), !c.compartido);
    // False means that the list does not hold this set, so the caller still owns it and deletes
    // it.
    EXPECT_FALSE(Release_Shared_Layer(lista, set));
    delete set;
  }
}

TEST_F(CapasCompartidasTest, SaveLayerSetByWhereTheSetCameFrom) {
  DString error;
  TCapasPolilineasMain* set = new TCapasPolilineasMain;
  set->Add_Layer("Own", true, 0, nullptr, nullptr, 1.0f, 3);
  // Neither a file nor a shared name: nothing is written.
  EXPECT_TRUE(Save_Layer_Set(lista, *set, error));
  EXPECT_EQ(lista.Count(), 0);
  // Read from a ".qlayb" file: saved there.
  std::string const propio = TempDir() + "/propio.qlayb";
  // nom doubles as the path of the file the set was read from, and its extension decides that the
  // set is saved there.
  set->nom = Nombre(propio);
  EXPECT_TRUE(Save_Layer_Set(lista, *set, error));
  EXPECT_FALSE(ReadFileBytes(propio).empty());
  EXPECT_EQ(lista.Count(), 0);
  // With a shared name: written there and listed.
  set->nom = "";
  set->nombre_compartido = Nombre(TempDir() + "/nuevo.qlayb");
  EXPECT_TRUE(Save_Layer_Set(lista, *set, error));
  EXPECT_FALSE(ReadFileBytes(TempDir() + "/nuevo.qlayb").empty());
  EXPECT_EQ(lista.Count(), 1);
  // Listing a set on its first save counts as one use, so it takes one release before pruning
  // removes it.
  EXPECT_EQ(set->usos, 1);
  // The set is in the list this time, so the release returns true and the test does not delete it
  // itself.
  EXPECT_TRUE(Release_Shared_Layer(lista, set));
  Prune_Shared_Layers(lista);
  EXPECT_EQ(lista.Count(), 0);
}

}  // namespace
