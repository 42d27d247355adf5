/*
 * Tests the binary and text storage of waypoint lists. The helpers at the top build BWPT bytes by
 * hand: a header, zlib-compressed blocks of records and a closing tag, so a test can feed the
 * reader lists that the writer would not produce. The Bwpt tests save through GravateComo or write
 * raw bytes into a directory of their own, then load them with Lee and compare fields, counts,
 * flags and error texts. The BalizaStream tests go one level lower and run a single waypoint
 * through in-memory streams, without a file.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/base/archivo_multiple.h"
#include "engine/base/fichero_zkv_datos.h"
#include "engine/elements/baliza.h"
#include "engine/elements/balizas.h"
#include "engine/elements/contenedor.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/paquete.h"
#include "tests/support/test_env.h"

namespace {

using quorv_test::Nombre;
using quorv_test::ReadFileBytes;
using quorv_test::WriteFileBytes;

// Appends the value low byte first, whatever the host's byte order. 300001 is 0x000493E1 and
// becomes E1 93 04 00.
void U32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void U16(std::string& s, uint16_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>(v >> 8);
}
// A string is a 16-bit byte count, the bytes, and a zero that the count leaves out: "a" becomes 01
// 00 61 00. The count limits a string to 65535 bytes.
void Str(std::string& s, std::string const& t) {
  U16(s, static_cast<uint16_t>(t.size()));
  s += t;
  s += '\0';
}

// The header takes 48 bytes with the default signature: 16 for the 13-character string with its
// count and zero, then eight 32-bit numbers. ALargeRecordIsABlockOfItsOwn starts its walk at that
// offset, so a change of layout here has to agree with the 48 there.
std::string Cabecera(uint32_t version, uint32_t cuenta, char const* firma = "QuorvGPS.BWPT") {
  std::string s;
  Str(s, firma);
  U32(s, version);
  for (int i = 0; i < 4; ++i) U32(s, 0);
  U32(s, cuenta);
  U32(s, 0);
  U32(s, 65535);
  return s;
}

// A block is a 24-byte header followed by the zlib data. The compressed size sits at offset 12,
// the plain size at 16 and the record count at 20. The count and the compressed size come from the
// caller, so they may disagree with the data.
std::string Bloque(std::string const& datos, uint32_t registros, int64_t comprimido_declarado = -1) {
  // compressBound gives the worst case, which the buffer must hold before compress runs. compress
  // then sets n to the real length, and the resize drops the unused tail.
  uLongf n = compressBound(datos.size());
  std::string z(n, '\0');
  compress(reinterpret_cast<Bytef*>(z.data()), &n, reinterpret_cast<Bytef const*>(datos.data()), datos.size());
  z.resize(n);
  std::string s;
  U32(s, 2);
  U32(s, 0);
  U32(s, 0);
  // A negative argument means the true compressed size; anything else is written as given, to
  // build a header that lies about its data.
  U32(s, comprimido_declarado < 0 ? static_cast<uint32_t>(z.size()) : static_cast<uint32_t>(comprimido_declarado));
  U32(s, static_cast<uint32_t>(datos.size()));
  U32(s, registros);
  return s + z;
}

// A version 2 waypoint record.
std::string Registro_V2(std::string const& nombre) {
  std::string s;
  U32(s, 1000);
  U32(s, 2000);
  Str(s, nombre);
  Str(s, "d");
  s += static_cast<char>(255);
  s += static_cast<char>(0);
  s += static_cast<char>(1);
  return s;
}

class Bwpt : public ::testing::Test {
 protected:
  // The directory is named after the running test, so files such as "c.bwpt" of one test do not
  // meet those of another.
  void SetUp() override {
    dir = quorv_test::NewTempSubdir(::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  std::string Path(char const* n) const { return dir + "/" + n; }
  std::string dir;
};

TEST_F(Bwpt, RoundTripOfTheFieldsEachVersionHolds) {
  // The three waypoints differ in altitude: a has a fractional one, b a negative one and c none.
  // Each takes its own path through the altitude field of the file.
  TBalizas lista;
  auto* a = new TBaliza;
  a->nom = "Ñandú";
  a->descripcion = "desc";
  a->posicion.Set_Grados(TPuntoGrados(2.5, 41.25, 321.6f));
  a->simbolo = "Flag";
  a->radio.Set(150);
  // The direction is one byte at bits 8 to 15 of pantalla. It is cleared first so that the old
  // bits do not mix with the 45, and the other bits stay as they were.
  a->pantalla = (a->pantalla & ~(0xFFu << 8)) | (45u << 8);
  a->CreateContenedor();
  a->contenedor->Add_File("/tmp/x/photo.jpg", 0, "a photo");
  lista.Insert_Waypoint(a, -1, false);
  auto* b = new TBaliza;
  b->nom = "low";
  b->posicion.Set_Grados(TPuntoGrados(-3, -20, -50));
  lista.Insert_Waypoint(b, -1, false);
  auto* c = new TBaliza;
  c->posicion.Set_Grados(TPuntoGrados(1, 1, TPuntoCoord::kSinAltitud));
  lista.Insert_Waypoint(c, -1, false);
  for (int version = 1; version <= 5; ++version) {
    std::string const p = Path(("v" + std::to_string(version) + ".bwpt").c_str());
    DString error;
    // The options string picks the version to write; the reader gets no such hint and has to find
    // it in the file.
    std::string const opciones = "/version=" + std::to_string(version);
    ASSERT_TRUE(lista.GravateComo(Nombre(p), error, nullptr, opciones.c_str())) << error.c_str();
    TBalizas leida;
    ASSERT_TRUE(leida.Lee(Nombre(p), error, nullptr)) << version << " " << error.c_str();
    ASSERT_EQ(leida.Numero(), 3);
    EXPECT_NE(leida.flags & TElementoGPS::kFlagBloqueado, 0u);
    TBaliza& x = leida.Waypoint(0);
    EXPECT_STREQ(x.nom.c_str(), "Ñandú") << version;
    EXPECT_STREQ(x.descripcion.c_str(), "desc");
    EXPECT_EQ(x.posicion.lon, a->posicion.lon);
    EXPECT_EQ(x.posicion.lat, a->posicion.lat);
    EXPECT_EQ(x.Direccion(), 45u);
    if (version >= 3) {
      // From version 3 the altitude comes back as a whole number: 321.6 returns as 322, -50
      // returns as 0, and the mark for no altitude survives. Versions 1 and 2 hold no altitude, so
      // there even the first waypoint returns without one.
      EXPECT_EQ(x.posicion.altitud, 322.0f);
      EXPECT_STREQ(x.simbolo.c_str(), "Flag");
      ASSERT_NE(x.contenedor, nullptr);
      EXPECT_STREQ(x.contenedor->ficheros[0].nom.nom_fitx_ext(), "photo.jpg");
      EXPECT_EQ(leida.Waypoint(1).posicion.altitud, 0.0f);
      EXPECT_EQ(leida.Waypoint(2).posicion.altitud, TPuntoCoord::kSinAltitud);
    } else {
      EXPECT_EQ(x.posicion.altitud, TPuntoCoord::kSinAltitud);
    }
    if (version >= 4) {
      // The radius is compared with a tolerance of 1 because the round trip need not return
      // exactly 150.
      EXPECT_NEAR(x.radio.Get(), 150, 1);
    }
    // A list read from this format is locked.
    EXPECT_FALSE(leida.GravateComo(Nombre(Path("again.bwpt")), error, nullptr, nullptr));
  }
  DString error;
  EXPECT_FALSE(lista.GravateComo(Nombre(Path("v9.bwpt")), error, nullptr, "/version=9"));
  EXPECT_FALSE(std::filesystem::exists(Path("v9.bwpt")));
  // A refused version must leave neither the target nor the temporary file that carries the ".$$$"
  // suffix.
  EXPECT_FALSE(std::filesystem::exists(Path("v9.bwpt.$$$")));
}

TEST_F(Bwpt, HeaderAndBlockErrors) {
  // registros is the number of waypoints in the list after Lee, also when Lee fails: records read
  // before the error stay. The closing tag is built with an explicit length of 4, since its zero
  // bytes would otherwise end the string after the first byte.
  struct Caso {
    std::string bytes;
    bool ok;
    int32_t registros;
    char const* error;
  } const casos[] = {
      {Cabecera(5, 0) + std::string("\x01\0\0\0", 4), true, 0, ""},
      {Cabecera(6, 0), false, 0, "QuorvGPS Binary file: version error."},
      {Cabecera(0, 0), false, 0, "QuorvGPS Binary file: version error."},
      {Cabecera(5, 0, "QuorvGPS.BWPX"), false, 0, "QuorvGPS Binary file: File is corrupted"},
      {Cabecera(2, 2) + Bloque(Registro_V2("a"), 1) + Bloque(Registro_V2("b"), 1, 300001), false, 1,
       "Error reading BWPT file"},
      {Cabecera(2, 2) + Bloque(Registro_V2("a") + Registro_V2("b"), 2), false, 2, "Error reading BWPT file"},
      {Cabecera(2, 1) + Bloque(Registro_V2("a") + Registro_V2("b"), 2) + std::string("\x01\0\0\0", 4), false, 1,
       "Error reading BWPT file"},
      {Cabecera(2, 2) + Bloque(Registro_V2("a"), 5) + std::string("\x01\0\0\0", 4), true, 1, ""},
  };
  // The last four rows vary the counts and sizes. A second block declaring 300001 compressed bytes
  // fails after one waypoint, and a list without the closing tag fails although both waypoints
  // were read. Two records under a header that announces one fail after the first. A block
  // claiming 5 records but holding 1 is accepted, even with 2 in the header.
  for (Caso const& c : casos) {
    std::string const p = Path("c.bwpt");
    WriteFileBytes(p, c.bytes);
    TBalizas lista;
    DString error;
    EXPECT_EQ(lista.Lee(Nombre(p), error, nullptr), c.ok) << c.error;
    EXPECT_STREQ(error.c_str(), c.error);
    // The pointer difference prints the index of the failing row.
    EXPECT_EQ(lista.Numero(), c.registros) << (&c - casos);
  }
  TBalizas vacia;
  DString error;
  WriteFileBytes(Path("e.bwpt"), Cabecera(5, 0) + std::string("\x01\0\0\0", 4));
  ASSERT_TRUE(vacia.Lee(Nombre(Path("e.bwpt")), error, nullptr));
  // A file without waypoints is valid, and its list is still marked read-only.
  EXPECT_NE(vacia.flags & TElementoGPS::kFlagSoloLectura, 0u);
  TBalizas v2;
  WriteFileBytes(Path("v2.bwpt"), Cabecera(2, 1) + Bloque(Registro_V2("a"), 1) + std::string("\x01\0\0\0", 4));
  ASSERT_TRUE(v2.Lee(Nombre(Path("v2.bwpt")), error, nullptr)) << error.c_str();
  EXPECT_EQ(v2.Waypoint(0).posicion.altitud, TPuntoCoord::kSinAltitud);
  // Version 2 has no symbol, so the waypoint keeps the one a newly built TBaliza has.
  EXPECT_STREQ(v2.Waypoint(0).simbolo.c_str(), TBaliza().simbolo.c_str());
}

// A binary waypoint file may be the member "main.data" of a packet archive; both read alike, packed
// in one allocation and locked.
TEST_F(Bwpt, APacketArchiveMemberReadsAsThePlainFile) {
  TBalizas lista;
  for (int i = 0; i < 3; ++i) {
    auto* b = new TBaliza;
    b->nom = ("p" + std::to_string(i)).c_str();
    // The altitudes 0, 100 and 200 are whole numbers, so they can be compared exactly after the
    // round trip.
    b->posicion.Set_Grados(TPuntoGrados(1.5 + i * 0.1, 42.5, 100.0f * i));
    lista.Insert_Waypoint(b, -1, false);
  }
  std::string const plano = Path("plain.bwpt");
  DString error;
  ASSERT_TRUE(lista.GravateComo(Nombre(plano), error, nullptr, nullptr)) << error.c_str();
  std::string const paquete = Path("pack.bwpt");
  // The wanted member comes second, so a reader that simply took the first one would fail.
  ASSERT_TRUE(WriteFileBytes(paquete, quorv_test::Paquete_Bytes({{"readme.txt", "other member"},
                                                          {"main.data", ReadFileBytes(plano)}})));
  TArchivoMultipleReadR::CreateGlobals();
  // The destructor releases the archive globals on every way out, including the early return of a
  // failed ASSERT.
  struct Fin {
    ~Fin() { TArchivoMultipleReadR::DeleteGlobals(); }
  } fin;
  for (std::string const& p : {plano, paquete}) {
    TBalizas leida;
    ASSERT_TRUE(leida.Lee(Nombre(p), error, nullptr)) << p << " " << error.c_str();
    ASSERT_EQ(leida.Numero(), 3) << p;
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(leida.Waypoint(i).nom, lista.Waypoint(i).nom) << p;
      EXPECT_TRUE(leida.Waypoint(i).posicion.Same_Position(lista.Waypoint(i).posicion)) << p;
      EXPECT_EQ(leida.Waypoint(i).posicion.altitud, 100.0f * i) << p;
      EXPECT_NE(leida.Waypoint(i).flags & TElementoGPS::kFlagBloqueado, 0u);
    }
    // Subtracting the addresses gives 2 only if the three waypoints lie side by side in one array.
    EXPECT_EQ(&leida.Waypoint(2) - &leida.Waypoint(0), 2) << "one packed block";
    // The list holds no block any more once the last reserved place has been handed out.
    EXPECT_EQ(leida.bloque, nullptr);
    EXPECT_TRUE(leida.extension.Contains(leida.Waypoint(2).posicion));
    EXPECT_FALSE(leida.Modificado());
  }
}

TEST_F(Bwpt, ALargeRecordIsABlockOfItsOwn) {
  TBalizas lista;
  for (int i = 0; i < 3; ++i) {
    auto* b = new TBaliza;
    b->nom = ("w" + std::to_string(i)).c_str();
    b->posicion.Set_Grados(TPuntoGrados(i, i));
    // 70000 bytes exceed what the 16-bit string count can express, and they also make this record
    // larger than its neighbours by far.
    if (i == 1) b->descripcion = std::string(70000, 'x').c_str();
    lista.Insert_Waypoint(b, -1, false);
  }
  std::string const p = Path("big.bwpt");
  DString error;
  ASSERT_TRUE(lista.GravateComo(Nombre(p), error, nullptr, nullptr)) << error.c_str();
  TBalizas leida;
  ASSERT_TRUE(leida.Lee(Nombre(p), error, nullptr)) << error.c_str();
  ASSERT_EQ(leida.Numero(), 3);
  EXPECT_STREQ(leida.Waypoint(2).nom.c_str(), "w2");
  // Strings are cut at 65535 bytes.
  EXPECT_EQ(leida.Waypoint(1).descripcion.strlen(), 65535);
  std::string const bytes = ReadFileBytes(p);
  // The blocks' record counts, walking the container after its 48-byte header.
  auto u32 = [&](size_t i) {
    uint32_t v = 0;
    std::memcpy(&v, bytes.data() + i, 4);
    return v;
  };
  std::string cuentas;
  size_t i = 48;
  // Tag 2 opens a block. Each step skips the 24-byte header and the compressed size found at
  // offset 12; the loop ends at another tag or when no full header is left.
  while (i + 24 <= bytes.size() && u32(i) == 2) {
    cuentas += std::to_string(u32(i + 20));
    i += 24 + u32(i + 12);
  }
  // One digit per block: the long record shares its block with neither the waypoint before it nor
  // the one after it.
  EXPECT_EQ(cuentas, "111");
  // The walk must stop exactly on the closing tag 1, which also shows that the compressed sizes
  // add up.
  EXPECT_EQ(u32(i), 1u);
}

}  // namespace

namespace {

// The waypoint's own binary record: what GravaStream writes, LeeStream reads back; a record cut short
// is refused.
TEST(BalizaStream, BinaryRecordReadsBackAndRefusesACutRecord) {
  TBaliza origen;
  // Raw coordinates avoid the conversion from degrees, so the copy can be compared for equality.
  origen.posicion.Set_Raw(123456, -654321);
  origen.posicion.altitud = 1500;
  origen.nom = "Refugi";
  origen.descripcion = "Coma Pedrosa";
  origen.simbolo = "Lodging";
  TFicheroZKVdatos escrito(FZKV_WRITE | FZKV_BINARY, 1024);
  TFicheroStreamElementoGPS salida(&escrito);
  salida.tipo = TFicheroStreamElementoGPS::kBinario;
  salida.version = 5;
  ASSERT_TRUE(origen.GravaStream(salida));
  int const n = static_cast<int>(escrito.Len());
  escrito.Rebobina();
  // The bytes are copied out so that the same record can be read again at several lengths.
  std::string bytes(escrito.cPtr(), static_cast<size_t>(n));

  TFicheroZKVdatos leido(FZKV_READ | FZKV_BINARY, bytes.data(), n);
  TFicheroStreamElementoGPS entrada(&leido);
  entrada.tipo = TFicheroStreamElementoGPS::kBinario;
  entrada.version = 5;
  TBaliza copia;
  ASSERT_TRUE(copia.LeeStream(entrada));
  EXPECT_EQ(copia.posicion.lon, 123456);
  EXPECT_EQ(copia.posicion.lat, -654321);
  EXPECT_EQ(copia.posicion.altitud, 1500.0f);
  EXPECT_EQ(copia.nom, "Refugi");
  EXPECT_EQ(copia.descripcion, "Coma Pedrosa");
  EXPECT_EQ(copia.simbolo, "Lodging");

  // The cuts run from no data at all to a record that lacks just its last byte; LeeStream must
  // report failure for each.
  for (int corte : {0, 4, 9, n - 1}) {
    TFicheroZKVdatos corto(FZKV_READ | FZKV_BINARY, bytes.data(), corte);
    TFicheroStreamElementoGPS e(&corto);
    e.tipo = TFicheroStreamElementoGPS::kBinario;
    e.version = 5;
    TBaliza b;
    EXPECT_FALSE(b.LeeStream(e)) << corte;
  }
}

// The text record of a waypoint: its lines up to the first empty one, in degrees of WGS 84.
TEST(BalizaStream, TextRecordReadsItsLinesUpToTheEmptyOne) {
  std::string const datos =
      "W  Refugi A 42.5000000N 1.5000000E 01-JAN-2020 10:00:00 2000.0 Coma Pedrosa\r\n"
      "w Lodging,0,0,16777215,255,1,39,,0,0,90,0\r\n"
      "a photo.jpg,0\r\n"
      "\r\n"
      "W  next A 42.0N 1.0E 01-JAN-2020 10:00:00 0 x\r\n";
  TFicheroZKVdatos f(FZKV_READ | FZKV_TEXT, datos.data(), static_cast<int>(datos.size()));
  TFicheroStreamElementoGPS stream(&f);
  stream.tipo = TFicheroStreamElementoGPS::kTexto;
  TBaliza b;
  ASSERT_TRUE(b.LeeStream(stream));
  EXPECT_EQ(b.nom, "Refugi");
  EXPECT_EQ(b.descripcion, "Coma Pedrosa");
  EXPECT_EQ(b.posicion.altitud, 2000.0f);
  EXPECT_EQ(b.simbolo, "Lodging");
  EXPECT_EQ(b.Direccion(), 45u);
  ASSERT_NE(b.contenedor, nullptr);
  EXPECT_EQ(b.contenedor->ficheros.Count(), 1);
  // The next record is left for the next reader.
  DString linea;
  // The empty line has been consumed with the first record, so the next line read is already the
  // following "W" line.
  ASSERT_TRUE(f.get_linea_CR(linea));
  EXPECT_EQ(std::string(linea.c_str()).rfind("W  next", 0), 0u);

  // A record without a good "W" line gives no waypoint.
  std::string const malo = "w Lodging\r\nW  short\r\n\r\n";
  TFicheroZKVdatos g(FZKV_READ | FZKV_TEXT, malo.data(), static_cast<int>(malo.size()));
  TFicheroStreamElementoGPS otro(&g);
  otro.tipo = TFicheroStreamElementoGPS::kTexto;
  TBaliza c;
  EXPECT_FALSE(c.LeeStream(otro));
  DString error;
  EXPECT_FALSE(c.Read_Text_Record("W  short", 0, error, 1));
  EXPECT_EQ(error, "Error in WPT file");
}

}  // namespace
