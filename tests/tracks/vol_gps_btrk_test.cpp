/*
 * Builds binary track files byte by byte and checks how TVolGPS reads and writes them. Small
 * helpers append values, strings, records, a compressed block and the end marker to a std::string,
 * which is written to a directory of the test's own and read with LeeEx. Comprueba_Tres_Puntos
 * then compares the track with the records made by Registros, so the two have to change together.
 * Further cases cover damaged files, a track written and read again, and saves that fail part way.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/archivo_multiple.h"
#include "engine/base/dustring.h"
#include "engine/elements/contenedor.h"
#include "engine/tracks/vol_gps.h"
#include "platform/file_system.h"
#include "tests/geo/entorno_geo.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/paquete.h"
#include "tests/support/test_env.h"

namespace {

using quorv_test::Nombre;
using quorv_test::ReadFileBytes;
using quorv_test::WriteFileBytes;

constexpr double kT0 = 1714558830.0;  // 2024-05-01 10:20:30 UTC

// Appends the value's bytes as they lie in memory, so the field's width is that of T. Callers name
// T explicitly; leaving it to deduction would turn a literal such as 1 into four bytes.
template <class T>
void Pon(std::string& s, T v) {
  char b[sizeof(T)];
  std::memcpy(b, &v, sizeof(T));
  s.append(b, sizeof(T));
}

// The length counts the characters without the closing zero that follows them: "a photo" is stored
// as 7, its 7 characters and a zero, 10 bytes in all.
void Str(std::string& s, std::string const& t) {
  Pon<uint16_t>(s, static_cast<uint16_t>(t.size()));
  s += t;
  s += '\0';
}

// The signature and version are parameters so that the reader cases can give wrong ones. cuenta
// counts all the records, the track record included.
std::string Cabecera(uint32_t version, uint32_t cuenta, char const* firma = "QuorvGPS.BWPT") {
  std::string s;
  Str(s, firma);
  Pon<uint32_t>(s, version);
  for (int i = 0; i < 4; ++i) Pon<float>(s, 0.0f);
  Pon<uint32_t>(s, cuenta);
  Pon<uint32_t>(s, 0);
  Pon<uint32_t>(s, 65535);
  return s;
}

// Packs the records with zlib behind a header of six 32-bit values, 24 bytes. A negative
// comprimido_declarado stores the true compressed length; any other value is stored as given, so a
// case can declare a false one.
std::string Bloque(std::string const& datos, uint32_t registros, int64_t comprimido_declarado = -1) {
  // compressBound gives the largest size the output may need. compress then sets n to the bytes it
  // really wrote, and the string is cut to that before its size goes into the header.
  uLongf n = compressBound(datos.size());
  std::string z(n, '\0');
  compress(reinterpret_cast<Bytef*>(z.data()), &n, reinterpret_cast<Bytef const*>(datos.data()), datos.size());
  z.resize(n);
  std::string s;
  Pon<uint32_t>(s, 2);
  Pon<uint32_t>(s, 0);
  Pon<uint32_t>(s, 0);
  Pon<uint32_t>(s, comprimido_declarado < 0 ? static_cast<uint32_t>(z.size()) : static_cast<uint32_t>(comprimido_declarado));
  Pon<uint32_t>(s, static_cast<uint32_t>(datos.size()));
  Pon<uint32_t>(s, registros);
  return s + z;
}

// A block starts with 2 and the end of the stream with 1, so the reader can tell from these four
// bytes whether more data follows.
std::string Fin() {
  std::string s;
  Pon<uint32_t>(s, 1);
  return s;
}

std::string Registro_Track(int32_t color, int8_t ancho) {
  std::string s;
  Pon<int32_t>(s, color);
  Pon<int8_t>(s, ancho);
  return s;
}

// The cast drops the fraction. The expected values go through this same function, which is why
// coordinates can be compared exactly.
int32_t Unidades(double grados) { return static_cast<int32_t>(grados * TPuntoCoord::kUnidadesPorGrado); }

// A point without a photo takes 21 bytes: three 4-byte values, the 8-byte time and the one-byte
// flag. With a photo, the attachment list follows the flag directly.
std::string Registro_Punto(double lon, double lat, float alt, double t, bool con_foto = false) {
  std::string s;
  Pon<int32_t>(s, Unidades(lon));
  Pon<int32_t>(s, Unidades(lat));
  Pon<float>(s, alt);
  Pon<double>(s, t);
  Pon<int8_t>(s, con_foto ? 1 : 0);
  if (con_foto) {
    Pon<int32_t>(s, 1);
    Str(s, "a photo");
    Str(s, "photo.jpg");
    s += static_cast<char>(0);
    s += static_cast<char>(0);
  }
  return s;
}

// The track record and three points, the second with an attachment list.
std::string Registros() {
  // Four records in all, hence the count of 4 that goes with them in the header and the block. The
  // altitude of -9999 on the last point has to come back as kSinAltitud.
  return Registro_Track(0x0000FF, 3) + Registro_Punto(8.5, 47.3, 400.0f, kT0) +
         Registro_Punto(8.6, 47.4, 410.5f, kT0 + 1, true) + Registro_Punto(8.7, 47.5, -9999.0f, kT0 + 2);
}

class Btrk : public geo_test::ConDatums {
 protected:
  void SetUp() override {
    ConDatums::SetUp();
    // A directory named after the running test keeps the cases from reading each other's files.
    dir = quorv_test::NewTempSubdir(::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  std::string Path(char const* n) const { return dir + "/" + n; }
  std::string dir;
};

void Comprueba_Tres_Puntos(TVolGPS& t, std::string const& que) {
  // A failed ASSERT only leaves this function; the calling test goes on. It still protects the
  // indexing of puntos below.
  ASSERT_EQ(t.Num_Points(), 3) << que;
  EXPECT_EQ(t.color.color, 0x0000FFu) << que;
  EXPECT_EQ(t.ancho, 3) << que;
  EXPECT_EQ(t.puntos[0].posicion.lon, Unidades(8.5)) << que;
  EXPECT_EQ(t.puntos[1].posicion.lat, Unidades(47.4)) << que;
  EXPECT_FLOAT_EQ(t.puntos[1].posicion.altitud, 410.5f) << que;
  EXPECT_EQ(t.puntos[2].posicion.altitud, TPuntoCoord::kSinAltitud) << que;
  EXPECT_DOUBLE_EQ(t.puntos[2].tiempo, kT0 + 2) << que;
  // Has to be an ASSERT, since the next check reads through the pointer.
  ASSERT_NE(t.puntos[1].adjuntos, nullptr) << que;
  EXPECT_STREQ(t.puntos[1].adjuntos->ficheros[0].nom.nom_fitx_ext(), "photo.jpg") << que;
  EXPECT_EQ(t.puntos[0].adjuntos, nullptr) << que;
  // A track read from a binary file is no locked waypoint list.
  EXPECT_EQ(t.flags & TElementoGPS::kFlagSoloLectura, 0u) << que;
}

// A stream made byte by byte reads alike as a plain file and as the member "main.data" of a packet
// archive.
TEST_F(Btrk, PlainFileAndArchiveMember) {
  std::string const bytes = Cabecera(5, 4) + Bloque(Registros(), 4) + Fin();
  std::string const plano = Path("plain.btrk");
  std::string const paquete = Path("pack.btrk");
  ASSERT_TRUE(WriteFileBytes(plano, bytes));
  // Another member comes first in the archive, so the reader must find main.data by its name and
  // not by its place.
  ASSERT_TRUE(WriteFileBytes(paquete, quorv_test::Paquete_Bytes({{"readme.txt", "other"}, {"main.data", bytes}})));
  TArchivoMultipleReadR::CreateGlobals();
  struct Globales {
    // Done in a destructor because a failed ASSERT returns from the test early, and the globals
    // must be deleted then too.
    ~Globales() { TArchivoMultipleReadR::DeleteGlobals(); }
  } globales;
  for (std::string const& p : {plano, paquete}) {
    TVolGPS t;
    DString error;
    ASSERT_TRUE(t.LeeEx(Nombre(p), error, nullptr, false, nullptr)) << p << " " << error.c_str();
    Comprueba_Tres_Puntos(t, p);
    EXPECT_STREQ(t.nom.c_str(), Nombre(p).c_str());
  }
}

// The container's cases: what the read answers, its text, and the points kept.
TEST_F(Btrk, ReaderCases) {
  std::string const registros = Registros();
  // The block declares three records but holds the track record, one whole point and 10 bytes,
  // where a point needs at least 21. The read fails, and the point read before the cut stays in
  // the track.
  std::string const corto = Registro_Track(1, 2) + Registro_Punto(8.5, 47.3, 400.0f, kT0) + std::string(10, '\0');
  std::string grande = Bloque(registros, 4);
  struct Caso {
    char const* por_que;
    std::string bytes;
    bool ok;
    char const* error;
    int puntos;
  };
  // A failed read does not empty the track: without the end marker all three points are there
  // although the answer is false. In the 300001 case the file is padded with as many zeros, so it
  // does not end before the declared length. The last case keeps 40 bytes of the block, the 24 of
  // its header and 16 of compressed data.
  std::vector<Caso> const casos = {
      {"version 0", Cabecera(0, 4) + Bloque(registros, 4) + Fin(), true, "", 3},
      {"version 6", Cabecera(6, 4) + Bloque(registros, 4) + Fin(), false, "QuorvGPS Binary file: version error.", 0},
      {"other header", Cabecera(5, 4, "QuorvGPS.BTRX") + Bloque(registros, 4) + Fin(), false,
       "QuorvGPS Binary file: File is corrupted", 0},
      {"track record only", Cabecera(5, 1) + Bloque(Registro_Track(1, 2), 1) + Fin(), true, "", 0},
      {"compressed length 300001", Cabecera(5, 4) + Bloque(registros, 4, 300001) + std::string(300001, '\0') + Fin(),
       false, "Error reading BWPT file", 0},
      {"a record cut short", Cabecera(5, 3) + Bloque(corto, 3) + Fin(), false, "Error reading BWPT file", 1},
      {"no end marker", Cabecera(5, 4) + Bloque(registros, 4), false, "Error reading BWPT file", 3},
      {"file cut inside a block", Cabecera(5, 4) + Bloque(registros, 4).substr(0, 40), false,
       "Error reading BWPT file", 0},
  };
  for (Caso const& c : casos) {
    std::string const p = Path("caso.btrk");
    ASSERT_TRUE(WriteFileBytes(p, c.bytes));
    // A new track and error text for each case, so points or messages left by one cannot pass for
    // the result of the next.
    TVolGPS t;
    DString error;
    EXPECT_EQ(t.LeeEx(Nombre(p), error, nullptr, false, nullptr), c.ok) << c.por_que;
    EXPECT_STREQ(error.c_str(), c.error) << c.por_que;
    EXPECT_EQ(t.Num_Points(), c.puntos) << c.por_que;
  }
}

TEST_F(Btrk, WrittenTrackReadsBack) {
  std::string const fuente = Path("source.btrk");
  ASSERT_TRUE(WriteFileBytes(fuente, Cabecera(5, 4) + Bloque(Registros(), 4) + Fin()));
  TVolGPS t;
  DString error;
  ASSERT_TRUE(t.LeeEx(Nombre(fuente), error, nullptr, false, nullptr)) << error.c_str();
  std::string const copia = Path("copy.btrk");
  ASSERT_TRUE(t.GravateComo(Nombre(copia), error, nullptr, nullptr)) << error.c_str();
  // An export: the track keeps its name.
  EXPECT_STREQ(t.nom.c_str(), Nombre(fuente).c_str());
  TVolGPS otra;
  ASSERT_TRUE(otra.LeeEx(Nombre(copia), error, nullptr, false, nullptr)) << error.c_str();
  Comprueba_Tres_Puntos(otra, "copy");
  EXPECT_STREQ(otra.puntos[1].adjuntos->ficheros[0].descripcion.c_str(), "a photo");
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(otra.puntos[i].posicion.Same_Position(t.puntos[i].posicion)) << i;
    // Exact equality holds because the format stores the time as a full 8-byte double.
    EXPECT_EQ(otra.puntos[i].tiempo, t.puntos[i].tiempo) << i;
  }
  // Widths outside a byte's positive range are clamped.
  for (auto [ancho, guardado] : {std::pair{0, 1}, std::pair{300, 127}, std::pair{5, 5}}) {
    // The width is stored in one signed byte: 300 becomes 127, the largest it holds, and 0 is
    // raised to 1.
    t.ancho = ancho;
    ASSERT_TRUE(t.GravateComo(Nombre(copia), error, nullptr, nullptr)) << error.c_str();
    TVolGPS w;
    ASSERT_TRUE(w.LeeEx(Nombre(copia), error, nullptr, false, nullptr));
    EXPECT_EQ(w.ancho, guardado) << ancho;
  }
}

// A save that fails while writing or at the rename leaves the old file as it was, with no temporary.
TEST_F(Btrk, AFailedSaveKeepsTheOldFile) {
  TVolGPS t;
  for (int i = 0; i < 3; ++i) {
    auto* p = new TPuntVol();
    p->posicion.Set_Grados(TPuntoGrados(8.5 + i * 0.01, 47.3, 400.0f));
    p->tiempo = kT0 + i;
    t.Add_Point(p, -1, false);
  }
  std::string const p = Path("old.btrk");
  ASSERT_TRUE(WriteFileBytes(p, "old bytes"));
  for (plat::FileFault fallo : {plat::FileFault::kWrite, plat::FileFault::kRename}) {
    // Armed just before the save and disarmed right after it, so the checks that read the
    // directory run without the fault.
    plat::ArmFileFault(fallo, 1);
    DString error;
    EXPECT_FALSE(t.GravateComo(Nombre(p), error, nullptr, nullptr));
    plat::ArmFileFault(fallo, 0);
    EXPECT_FALSE(error.IsEmpty());
    EXPECT_EQ(ReadFileBytes(p), "old bytes");
    // The save writes to the target's name plus .$$$ first and renames it afterwards; that
    // temporary must be gone after either fault.
    EXPECT_FALSE(std::filesystem::exists(p + ".$$$"));
  }
}

}  // namespace
