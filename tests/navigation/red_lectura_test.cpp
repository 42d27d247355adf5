// Reading the network stream and its network records.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "engine/base/idioma_def_gps.h"
#include "tests/navigation/red_prueba.h"
#include "tests/support/idioma_global.h"

using namespace red_prueba;

namespace {

// Both kinds of refusal are told apart by text: this one is expected for every bad stream in the
// table below except version 54.
constexpr char kErrorRed[] = "Error reading routing info";

// Offsets inside the first network record of a stream (after the 12-byte stream header).
constexpr size_t kVersion = 12;
// The fields follow each other without padding. The record's version byte is at 12, the node count
// at 13, the block count at 21 and the 8-byte tolerance at 26.
constexpr size_t kTolerancia = 12 + 1 + 4 + 4 + 4 + 1;
// Comes to 46, where the record keeps the size of one crossing. The crossing count sits in the 4
// bytes before it, at 42.
constexpr size_t kTamCruce = kTolerancia + 8 + 4 + 4 + 4;
// The first block header: after the one crossing record and the empty extra table.
constexpr size_t kCabeceras = kTamCruce + 4 + 12 + 8;

// Overwrites sizeof(T) bytes at `lugar`, in the byte order of the machine. memcpy is needed
// because the offsets are often odd, such as 13 or 21. There is no bounds check: `lugar` +
// sizeof(T) must lie within the stream.
template <class T>
void Pon(TRedStream& s, size_t lugar, T v) {
  std::memcpy(&s.bytes[lugar], &v, sizeof(T));
}

TEST(RedLectura, StreamsOfOneToThreeNetworks) {
  struct Caso {
    int32_t redes;
    int32_t bloques_segunda;
  };
  // With one network the second one must stay at 0 blocks. With three, the second gets its 3
  // blocks and the last one is read over.
  for (Caso c : {Caso{1, 0}, Caso{2, 3}, Caso{3, 3}}) {
    SCOPED_TRACE(c.redes);
    std::vector<TRedW> redes;
    for (int32_t i = 0; i < c.redes; ++i) {
      redes.push_back(Red_Ejemplo(59, 8));
      // Only the first network is primary; the others fill the second place or are skipped.
      redes.back().primaria = i == 0;
    }
    TRedStream s = Flujo(redes);
    size_t const largo = s.bytes.size();
    std::string ruta = Escribe(s, "redes.bin");
    TFicheroZKV f;
    ASSERT_TRUE(Abre(f, ruta));
    TRedesMapa r;
    DString error;
    // The first flag leaves the blocks in the file to be decoded when asked for, so `f` has to
    // stay open while `r` is used. The 7 is the datum expected back in `datum_mapa`.
    ASSERT_TRUE(r.Read_Networks(f, true, 7, nullptr, error)) << error.c_str();
    // The third network's block data was skipped: the reading ends where the stream does.
    EXPECT_EQ(f.PosActual64(), static_cast<int64_t>(16 + largo));
    EXPECT_EQ(r.primera->num_bloques, 3);
    EXPECT_EQ(r.primera->num_nodos, 10);
    EXPECT_TRUE(r.primera->Is_Loaded());
    EXPECT_EQ(r.segunda->num_bloques, c.bloques_segunda);
    // Asking for the second network falls back to the first when the stream held only one. The
    // order matters: the call with false comes last, so the active network is the first again.
    EXPECT_EQ(r.Select_Network(true), c.redes > 1 ? r.segunda : r.primera);
    EXPECT_EQ(r.Select_Network(false), r.primera);
    EXPECT_EQ(r.Active_Network(), r.primera);
    EXPECT_EQ(r.primera->datum_mapa, 7);
    ASSERT_EQ(r.primera->cruces.size(), 1u);
    EXPECT_EQ(r.primera->cruces[0].nodo_otra, 42u);
    if (c.redes > 1) {
      EXPECT_EQ(r.segunda->tolerancia2, 1e-5);
    }
  }
}

TEST(RedLectura, VersionsAndTheirHeaders) {
  for (int32_t v = 55; v <= 59; ++v)
    for (int32_t cod : {8, 1}) {
      // Packs both loop values into one number: version 59 with coding 8 shows as 598, with coding
      // 1 as 591.
      SCOPED_TRACE(v * 10 + cod);
      TRedStream s = Flujo({Red_Ejemplo(v, cod)});
      TFicheroZKV f;
      ASSERT_TRUE(Abre(f, Escribe(s, "v.bin")));
      TRedesMapa r;
      DString error;
      ASSERT_TRUE(r.Read_Networks(f, true, 0, nullptr, error)) << error.c_str();
      EXPECT_EQ(r.primera->version_formato, v);
      EXPECT_EQ(r.primera->codificacion_bloques, cod);
      // The example network always carries one crossing, but it reaches the reader only from
      // version 56 on.
      EXPECT_EQ(r.primera->cruces.size(), v >= 56 ? 1u : 0u);
      // The headers' size is what the block positions were found by.
      int32_t x, y;
      // Node 9 is the last node of the third block, so a wrong header size for this version would
      // put its block in the wrong place.
      EXPECT_TRUE(r.primera->Node_Units(9, x, y));
      EXPECT_EQ(x, s.cuantizadas[0][9][0]);
    }
}

TEST(RedLectura, BadStreamsFailAndLeaveBothNetworksEmpty) {
  // The test edits the language table shared by the whole program, so this object is created
  // before the first change.
  quorv_test::IdiomaGlobal guarda;
  TIdiomaDefGPS& def = TIdiomaDefGPS::Global();
  // Registers only the sections still absent, each under its own letter, so the loop also works on
  // a table that is already filled in part.
  for (int s = 0; s < TIdiomaDefGPS::kNumSecciones; ++s)
    if (s >= def.Numero_Secciones()) def.Registra_Seccion(def.Seccion_Letra(static_cast<char>('A' + s)));
  if (def.Mapas.Count() < 231) def.Mapas.Ajusta_Lineas(231);
  def.Mapas.Modifica_Linea(230, "too old");
  struct Caso {
    char const* nombre;
    std::function<void(TRedStream&)> cambia;
    int32_t version_stream;
    char const* texto;
  };
  // Each case damages one field, so the failure can be put down to it. The counts are far too
  // large for the file: 1 << 22 crossings of 12 bytes would take about 50 million bytes.
  Caso const casos[] = {
      {"version 54", [](TRedStream& s) { s.bytes[kVersion] = 54; }, 1, "too old"},
      {"version 60", [](TRedStream& s) { s.bytes[kVersion] = 60; }, 1, kErrorRed},
      {"crossing size 13", [](TRedStream& s) { Pon<int32_t>(s, kTamCruce, 13); }, 1, kErrorRed},
      {"bad magic", [](TRedStream& s) { Pon<uint32_t>(s, 0, 0x12345678u); }, 1, kErrorRed},
      {"stream version 2", [](TRedStream&) {}, 2, kErrorRed},
      {"no network", [](TRedStream& s) { Pon<int32_t>(s, 8, 0); }, 1, kErrorRed},
      {"negative count", [](TRedStream& s) { Pon<int32_t>(s, 8, -1); }, 1, kErrorRed},
      {"no block", [](TRedStream& s) { Pon<int32_t>(s, 12 + 1 + 8, 0); }, 1, kErrorRed},
      {"blocks beyond the file", [](TRedStream& s) { Pon<int32_t>(s, 12 + 1 + 8, 1 << 20); }, 1, kErrorRed},
      {"crossings beyond the file", [](TRedStream& s) { Pon<int32_t>(s, kTamCruce - 4, 1 << 22); }, 1, kErrorRed},
      {"extra table beyond the file", [](TRedStream& s) { Pon<int32_t>(s, kTamCruce + 4 + 12, 1 << 30); }, 1,
       kErrorRed},
      {"truncated", [](TRedStream& s) { s.bytes.resize(s.bytes.size() - 40); }, 1, kErrorRed},
      {"an extent beyond 360 degrees", [](TRedStream& s) { Pon<float>(s, kCabeceras, 400.0f); }, 1, kErrorRed},
      {"an extent upside down", [](TRedStream& s) { Pon<float>(s, kCabeceras + 8, -1.0f); }, 1, kErrorRed},
      {"node count below the blocks", [](TRedStream& s) { Pon<int32_t>(s, 12 + 1, 5); }, 1, kErrorRed},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.nombre);
    TRedStream s;
    std::string e;
    // Flujo isn't used because it has no parameter for the stream version. Two networks are
    // written so that the checks below cover the second place too, although the damage is in the
    // first.
    ASSERT_TRUE(Write_Network_Stream({Red_Ejemplo(59, 8), Red_Ejemplo(59, 8)}, s, e, c.version_stream)) << e;
    c.cambia(s);
    TFicheroZKV f;
    // No bytes follow the stream here. With the usual 8 of padding, the truncated case would have
    // other bytes to read where its own are gone.
    ASSERT_TRUE(Abre(f, Escribe(s, "malo.bin", 16, 0)));
    TRedesMapa r;
    DString error;
    EXPECT_FALSE(r.Read_Networks(f, true, 0, nullptr, error));
    EXPECT_STREQ(error.c_str(), c.texto);
    EXPECT_EQ(r.primera->num_bloques, 0);
    EXPECT_EQ(r.segunda->num_bloques, 0);
    EXPECT_FALSE(r.primera->Is_Loaded());
  }
}

TEST(RedLectura, ToleranceExtraTableAndDecodingAtOnce) {
  TRedW red = Red_Ejemplo(59, 1);
  red.tolerancia = 1e-6;
  // Records of 6 bytes over 12 bytes of data give the 2 records expected from the reader.
  red.tam_extra = 6;
  red.extra = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  TRedW segunda = Red_Ejemplo(58, 8);
  segunda.primaria = false;
  TRedStream s = Flujo({red, segunda});
  std::string ruta = Escribe(s, "extra.bin");
  TFicheroZKV f;
  ASSERT_TRUE(Abre(f, ruta));
  TRedesMapa r;
  DString error;
  // With false, each block is decoded during the reading, unlike in the tests above.
  ASSERT_TRUE(r.Read_Networks(f, false, 0, nullptr, error)) << error.c_str();
  EXPECT_DOUBLE_EQ(r.primera->tolerancia2, 9e-11);
  EXPECT_EQ(r.segunda->tolerancia2, 1e-5);
  EXPECT_EQ(r.lector_extra.registros, 2);
  EXPECT_EQ(r.lector_extra.tam_registro, 6);
  // The extra table is still read from the file on demand, so `f` may be closed only after the
  // bytes have been compared.
  EXPECT_EQ(r.lector_extra.fichero, &f);
  uint8_t leido[12];
  ASSERT_TRUE(f.LeeBytesPos(r.lector_extra.posicion, leido, 12));
  EXPECT_EQ(std::vector<uint8_t>(leido, leido + 12), red.extra);
  // Every block decoded while reading, the file forgotten.
  for (TRedMapa* n : {r.primera, r.segunda}) {
    EXPECT_EQ(n->fichero, nullptr);
    for (TEntradaBloque const& b : n->bloques) EXPECT_NE(b.datos, nullptr);
  }
  // Blocks decoded at once don't enter the shared cache, so nothing can evict them.
  EXPECT_EQ(Estado_Cache_Bloques().registros, 0);
  f.Cierra();
  int32_t x, y;
  // The file is closed by now, so this answer can only come from memory. Node 6 lies in block 1,
  // the one with fine positions.
  EXPECT_TRUE(r.primera->Node_Units(6, x, y));
  EXPECT_EQ(y, s.cuantizadas[0][6][1]);
  EXPECT_GT(r.Memory_Size(true), r.primera->Memory_Size(true));
}

}  // namespace
