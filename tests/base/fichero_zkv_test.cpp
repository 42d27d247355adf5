/*
 * Exercises TFicheroZKV on real temporary files: opening modes, binary values, monitored blocks,
 * byte moves, the read cache and members inside archives. The FicheroModos cases run on both back
 * ends by adding the test parameter to the mode bits, while the later cases choose their back end
 * themselves. Written results are mostly checked against the bytes on disk, cached reads against
 * plain handle reads of the same file. The archive cases go through a provider installed
 * statically for the whole class, so it has to be removed again before the fixture that owns it
 * dies.
 */
#include "engine/base/fichero_zkv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/base/error_texto.h"
#include "engine/base/monitor_proc.h"
#include "platform/file_system.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"

namespace {

using quorv_test::ReadFileBytes;
using quorv_test::WriteFileBytes;

using quorv_test::Nombre;

// Takes ints so that bytes above 127 and zeros can be listed directly; a string built from a plain
// literal would end at its first zero.
std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int c : b) s.push_back(static_cast<char>(c));
  return s;
}

// Both back ends run every case: the stream (no bit) and the handle (0x400).
class FicheroModos : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    dir_ = quorv_test::NewTempSubdir(std::string("modos") + std::to_string(GetParam()));
  }
  std::string Ruta(const char* nombre) const { return dir_ + "/" + nombre; }
  // An opening that bypasses this runs on the stream for both parameters, because a mode without
  // the handle bit means the stream.
  int Modo(int bits) const { return bits | GetParam(); }
  std::string dir_;
};

TEST_P(FicheroModos, WriteBinaryStoresLittleEndianValuesAndTruncates) {
  std::string ruta = Ruta("valores.bin");
  // The old content is longer than the 33 bytes written below, so a missing truncation would show
  // as a tail of 'x'.
  ASSERT_TRUE(WriteFileBytes(ruta, std::string(100, 'x')));
  TFicheroZKV f;
  ASSERT_TRUE(f.Abre(Nombre(ruta), Modo(FZKV_WRITE | FZKV_BINARY)));
  f << static_cast<int>(0x01020304) << static_cast<short int>(-2) << 'A' << true << static_cast<long long>(-1)
    << 1.5f << 0.25 << "ab";
  ASSERT_TRUE(f.Cierra());
  // Values are stored back to back with no type marks: 0x01020304 as 4 3 2 1, -2 as FE FF, 1.5f as
  // 0 0 C0 3F. Text is a two-byte length, the characters and a closing zero, so "ab" takes five
  // bytes.
  std::string esperado = Bytes({4, 3, 2, 1, 0xFE, 0xFF, 'A', 1}) + std::string(8, '\xFF') +
                         Bytes({0, 0, 0xC0, 0x3F, 0, 0, 0, 0, 0, 0, 0xD0, 0x3F, 2, 0, 'a', 'b', 0});
  EXPECT_EQ(ReadFileBytes(ruta), esperado);

  ASSERT_TRUE(f.Abre(Nombre(ruta), Modo(FZKV_READ | FZKV_BINARY)));
  int i = 0;
  short int s = 0;
  char c = 0;
  bool b = false;
  long long ll = 0;
  float fl = 0;
  double d = 0;
  DString texto;
  // With no type marks in the file, the values must be read in the same order and with the same
  // types as they were written.
  f >> i >> s >> c >> b >> ll >> fl >> d >> texto;
  EXPECT_EQ(i, 0x01020304);
  EXPECT_EQ(s, -2);
  EXPECT_EQ(c, 'A');
  EXPECT_TRUE(b);
  EXPECT_EQ(ll, -1);
  EXPECT_EQ(fl, 1.5f);
  EXPECT_EQ(d, 0.25);
  EXPECT_STREQ(texto.c_str(), "ab");
  EXPECT_EQ(f.FileSize64(), static_cast<int64_t>(esperado.size()));
  EXPECT_EQ(f.PosActual64(), static_cast<int64_t>(esperado.size()));
}

TEST_P(FicheroModos, ReadWriteWritesAtThePositionAndCreatesWhenMissing) {
  std::string ruta = Ruta("rw.bin");
  TFicheroZKV f;
  ASSERT_TRUE(f.Abre(Nombre(ruta), Modo(FZKV_READWRITE | FZKV_BINARY)));
  ASSERT_TRUE(f.GuardaBytes("0123456789", 10));
  ASSERT_TRUE(f.Cierra());

  // The second opening must keep the ten bytes already there; FZKV_READWRITE creates a missing
  // file but does not empty an existing one.
  ASSERT_TRUE(f.Abre(Nombre(ruta), Modo(FZKV_READWRITE | FZKV_BINARY)));
  char buf[4] = {};
  ASSERT_TRUE(f.LeeBytes(buf, 3));
  EXPECT_EQ(std::string(buf, 3), "012");
  f.Posicionate64(4);
  ASSERT_TRUE(f.GuardaBytes("ab", 2));
  // Reads straight after a write with no positioning between them: the write of "ab" at 4 leaves
  // the position at 6, so the next two bytes are "67".
  ASSERT_TRUE(f.LeeBytes(buf, 2));
  EXPECT_EQ(std::string(buf, 2), "67");
  ASSERT_TRUE(f.Cierra());
  EXPECT_EQ(ReadFileBytes(ruta), "0123ab6789");
}

TEST_P(FicheroModos, UpdateAddsReadingToWritesAndWritingToReads) {
  std::string ruta = Ruta("upd.bin");
  TFicheroZKV f;
  ASSERT_TRUE(f.Abre(Nombre(ruta), Modo(FZKV_WRITE | FZKV_UPDATE | FZKV_BINARY)));
  f << 7 << 8;
  f.Posicionate64(0);
  int a = 0;
  f >> a;
  EXPECT_EQ(a, 7);
  ASSERT_TRUE(f.Cierra());

  // With FZKV_UPDATE a read opening also accepts writes and still keeps the content. Writing at 4
  // replaces the second int, 8, with 9 and leaves the 7 before it.
  ASSERT_TRUE(f.Abre(Nombre(ruta), Modo(FZKV_READ | FZKV_UPDATE | FZKV_BINARY)));
  f.Posicionate64(4);
  f << 9;
  f.Posicionate64(0);
  int b = 0;
  f >> a >> b;
  EXPECT_EQ(a, 7);
  EXPECT_EQ(b, 9);
  ASSERT_TRUE(f.Cierra());
}

TEST_P(FicheroModos, UnopenableFilesFailWithTheBackEndsText) {
  std::filesystem::create_directories(Ruta("carpeta"));
  struct Caso {
    const char* nombre;
    int bits;
  } casos[] = {
      {"no_existe.bin", FZKV_READ | FZKV_BINARY},
      {"carpeta", FZKV_READ | FZKV_BINARY},
      {"carpeta", FZKV_WRITE | FZKV_BINARY},
      {"falta/dentro.bin", FZKV_WRITE | FZKV_BINARY},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    TFicheroZKV f;
    // The earlier text shows that a failed opening replaces the caller's message and does not
    // append to it.
    DString error("previo");
    EXPECT_FALSE(f.Abre(Nombre(Ruta(caso.nombre)), Modo(caso.bits), &error));
    EXPECT_STREQ(error.c_str(), "Error Opening File.");
    EXPECT_FALSE(f.Abierto());
    // An object with no open file reports eof, so a loop that reads until eof ends at once.
    EXPECT_TRUE(f.eof());
    // The name is kept even though the opening failed.
    EXPECT_STREQ(f.NomOriginal().c_str(), Nombre(Ruta(caso.nombre)).c_str());
  }
}

TEST_P(FicheroModos, OpeningAnOpenObjectIsRefused) {
  std::string ruta = Ruta("abierto.bin");
  ASSERT_TRUE(WriteFileBytes(ruta, "x"));
  TFicheroZKV f;
  ASSERT_TRUE(f.Abre(Nombre(ruta), Modo(FZKV_READ | FZKV_BINARY)));
  DString error("A");
  // The refusal must not disturb the opening already in place, which still has to be closed
  // normally.
  EXPECT_FALSE(f.Abre(Nombre(ruta), Modo(FZKV_READ | FZKV_BINARY), &error));
  EXPECT_STREQ(error.c_str(), "A file already oppened.");
  EXPECT_TRUE(f.Abierto());
  EXPECT_TRUE(f.Cierra());
  EXPECT_TRUE(f.Cierra());  // a second close of a plain opening does nothing
  EXPECT_TRUE(f.Abre(Nombre(ruta), Modo(FZKV_READ | FZKV_BINARY)));
}

TEST_P(FicheroModos, BackupsCopyTheOldFileBeforeAWrite) {
  std::string ruta = Ruta("datos.txt");
  ASSERT_TRUE(WriteFileBytes(ruta, "viejo"));
  {
    TFicheroZKV f;
    // FZKV_BAK_EXT replaces the extension, giving datos.BAK, while FZKV_BAK_ADD further down
    // appends to the whole name, giving datos.txt.BAK. Each backup holds what the file contained
    // just before that opening.
    ASSERT_TRUE(f.Abre(Nombre(ruta), Modo(FZKV_WRITE | FZKV_BINARY | FZKV_BAK_EXT)));
    f.GuardaBytes("nuevo", 5);
  }
  EXPECT_EQ(ReadFileBytes(Ruta("datos.BAK")), "viejo");
  {
    TFicheroZKV f;
    ASSERT_TRUE(f.Abre(Nombre(ruta), Modo(FZKV_WRITE | FZKV_BINARY | FZKV_BAK_ADD)));
    f.GuardaBytes("otro", 4);
  }
  EXPECT_EQ(ReadFileBytes(Ruta("datos.txt.BAK")), "nuevo");
  EXPECT_EQ(ReadFileBytes(ruta), "otro");
  // A missing file makes no backup and the opening still succeeds.
  TFicheroZKV f;
  EXPECT_TRUE(f.Abre(Nombre(Ruta("nuevo.txt")), Modo(FZKV_WRITE | FZKV_BINARY | FZKV_BAK_ADD)));
  f.Cierra();
  EXPECT_FALSE(std::filesystem::exists(Ruta("nuevo.txt.BAK")));
}

TEST_P(FicheroModos, MonitoredBlocksGoInPiecesAndStopOnCancel) {
  // Records the steps the file object reports.
  class Monitor : public TMonitorProc {
   public:
    void SetNpasos(int pasos) override {
      TMonitorProc::SetNpasos(pasos);
      pasos_.push_back(pasos);
      // Cancelling from inside the report, after the step has been recorded, makes the cancelling
      // step the last one in the list.
      if (cancela_en_ > 0 && pasos >= cancela_en_) Cancelar();
    }
    std::vector<int> pasos_;
    int cancela_en_ = 0;
  };
  std::string ruta = Ruta("bloques.bin");
  std::vector<char> datos(70000);
  for (size_t i = 0; i < datos.size(); ++i) datos[i] = static_cast<char>(i * 7);
  TFicheroZKV f;
  ASSERT_TRUE(f.Abre(Nombre(ruta), Modo(FZKV_WRITE | FZKV_BINARY)));
  Monitor escritura;
  // A step of -1 uses pieces of 32000 bytes, so 70000 bytes are reported as 32000, 64000 and,
  // after a last piece of 6000, 70000. The 0 in the read below gives the same pieces.
  ASSERT_TRUE(f.PonTokenBin(datos.data(), 70000, &escritura, -1));
  EXPECT_EQ(escritura.pasos_, (std::vector<int>{32000, 64000, 70000}));
  EXPECT_EQ(escritura.GetTotal(), 70000);
  ASSERT_TRUE(f.Cierra());

  ASSERT_TRUE(f.Abre(Nombre(ruta), Modo(FZKV_READ | FZKV_BINARY)));
  std::vector<char> leido(70000);
  Monitor lectura;
  ASSERT_TRUE(f.LeeTokenBin(leido.data(), 70000, &lectura, 0));
  EXPECT_EQ(lectura.pasos_, (std::vector<int>{32000, 64000, 70000}));
  EXPECT_EQ(leido, datos);
  f.Posicionate64(0);
  Monitor cancelado;
  cancelado.cancela_en_ = 20000;
  // Pieces of 10000 cancel at the second report. The 20000 bytes already read stay consumed, so
  // the call fails with the position there and not back at the start.
  EXPECT_FALSE(f.LeeTokenBin(leido.data(), 70000, &cancelado, 10000));
  EXPECT_EQ(cancelado.pasos_, (std::vector<int>{10000, 20000}));
  EXPECT_EQ(f.PosActual64(), 20000);
}

TEST_P(FicheroModos, CopyFileDataAndMoveBytesEndReportFailures) {
  std::string origen = Ruta("origen.bin");
  ASSERT_TRUE(WriteFileBytes(origen, "abcdefghij"));
  TFicheroZKV in;
  TFicheroZKV out;
  ASSERT_TRUE(in.Abre(Nombre(origen), Modo(FZKV_READ | FZKV_BINARY)));
  EXPECT_FALSE(in.CopyFileData(out, 4));  // destination closed
  ASSERT_TRUE(out.Abre(Nombre(Ruta("copia.bin")), Modo(FZKV_READWRITE | FZKV_BINARY)));
  in.Posicionate64(2);
  // Copies from the current position of one file to that of the other: starting at 2, five bytes
  // are "cdefg", and "hij" is what remains for the next call.
  EXPECT_TRUE(in.CopyFileData(out, 5));
  EXPECT_FALSE(in.CopyFileData(out, 5));  // only 3 bytes remain
  in.Cierra();

  out.Posicionate64(0);
  // The first argument is where the moved bytes start, the second how far they go and the last the
  // end of the data. Source 1..4 and destination 4..7 overlap at byte 4, so the 'g' there has to
  // be read before it is overwritten. Bytes 0..3 keep their values.
  ASSERT_TRUE(out.MoveBytesEnd(1, 3, 2, 5));  // "cdefg" -> bytes 1..4 move 3 on
  out.Flush();
  out.Posicionate64(0);
  char buf[16] = {};
  ASSERT_TRUE(out.LeeBytes(buf, 8));
  EXPECT_EQ(std::string(buf, 8), "cdefdefg");
  // Moving down keeps the length at 8: "defg" goes from 4..7 to 2..5 and the two vacated bytes at
  // the end become zero.
  ASSERT_TRUE(out.MoveBytesEnd(4, -2, 3, 8));  // "defg" moves to 2, the last 2 bytes are zeroed
  out.Posicionate64(0);
  ASSERT_TRUE(out.LeeBytes(buf, 8));
  EXPECT_EQ(std::string(buf, 8), std::string("cddefg\0\0", 8));
  // Refused because byte 1 would land at -1.
  EXPECT_FALSE(out.MoveBytesEnd(1, -2, 3, 8));  // would move before the start
  plat::ArmFileFault(plat::FileFault::kWrite, 1);
  EXPECT_FALSE(out.MoveBytesEnd(0, 1, 4, 8));
  // This fixture has no TearDown that disarms faults, so it is done here, before another case
  // could run into it.
  plat::ArmFileFault(plat::FileFault::kWrite, 0);
}

INSTANTIATE_TEST_SUITE_P(BackEnds, FicheroModos, ::testing::Values(0, FZKV_HANDLE),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return info.param == 0 ? std::string("Stream") : std::string("Handle");
                         });

TEST(FicheroZKV, InvalidReadWriteBitsThrowOnTheStreamAndFailOnTheHandle) {
  std::string ruta = quorv_test::NewTempSubdir("invalido") + "/f.bin";
  ASSERT_TRUE(WriteFileBytes(ruta, "x"));
  // Each of these asks for two of the read, write and read-write bits at once, or for none.
  // Reading and writing together is requested with FZKV_READWRITE or FZKV_UPDATE.
  for (int bits : {FZKV_READ | FZKV_WRITE, FZKV_WRITE | FZKV_READWRITE, 0}) {
    TFicheroZKV f;
    try {
      f.Abre(Nombre(ruta), bits | FZKV_BINARY);
      ADD_FAILURE() << "no exception for bits " << bits;
    } catch (TErrorTexto const& e) {
      EXPECT_STREQ(e.Texto(), "Error en TFicheroZKV::Abre");
    }
    // The exception leaves the object closed and usable: the same f goes on to the handle opening
    // below.
    EXPECT_FALSE(f.Abierto());
    DString error;
    EXPECT_FALSE(f.Abre(Nombre(ruta), bits | FZKV_BINARY | FZKV_HANDLE, &error));
    EXPECT_STREQ(error.c_str(), "Error Opening File.");
  }
  try {
    // A constructor has no result to return, so any failed opening throws, here for a file that
    // does not exist.
    TFicheroZKV f(Nombre(ruta + ".falta"), FZKV_READ | FZKV_BINARY);
    ADD_FAILURE() << "the opening constructor did not throw";
  } catch (TErrorTexto const& e) {
    EXPECT_STREQ(e.Texto(), "Error al abrir archivo");
  }
}

TEST(FicheroZKV, HandleWritersShareWithNobody) {
  std::string ruta = quorv_test::NewTempSubdir("compartir") + "/f.bin";
  ASSERT_TRUE(WriteFileBytes(ruta, "contenido"));
  TFicheroZKV lector1;
  TFicheroZKV lector2;
  TFicheroZKV escritor;
  ASSERT_TRUE(lector1.Abre(Nombre(ruta), FZKV_READ | FZKV_BINARY | FZKV_HANDLE));
  EXPECT_TRUE(lector2.Abre(Nombre(ruta), FZKV_READ | FZKV_BINARY | FZKV_HANDLE));
  EXPECT_FALSE(escritor.Abre(Nombre(ruta), FZKV_WRITE | FZKV_BINARY | FZKV_HANDLE));
  // The refused writer has not emptied the file under its readers.
  EXPECT_EQ(ReadFileBytes(ruta), "contenido");
  lector1.Cierra();
  lector2.Cierra();
  // The writer gets in only once both readers have closed, and it then shuts out a new reader in
  // the same way.
  EXPECT_TRUE(escritor.Abre(Nombre(ruta), FZKV_WRITE | FZKV_BINARY | FZKV_HANDLE));
  EXPECT_FALSE(lector1.Abre(Nombre(ruta), FZKV_READ | FZKV_BINARY | FZKV_HANDLE));
}

TEST(FicheroZKV, CaseVariantAndBackslashNamesOpenTheFile) {
  std::string dir = quorv_test::NewTempSubdir("Mayus");
  ASSERT_TRUE(WriteFileBytes(dir + "/Datos.BIN", "abc"));
  TFicheroZKV f;
  ASSERT_TRUE(f.Abre(Nombre(dir + "/datos.bin"), FZKV_READ | FZKV_BINARY | FZKV_HANDLE_CACHE));
  EXPECT_EQ(f.FileSize(), 3u);
  // A name in the program's code page (1252) reaches the disk as UTF-8.
  ASSERT_TRUE(WriteFileBytes(dir + "/a\xC3\xB1o.txt", "1234"));
  TFicheroZKV g;
  // Byte F1 in code page 1252 is the letter that UTF-8 writes as C3 B1, so this name and the one
  // created above mean the same file. Its four bytes tell it from the three of Datos.BIN.
  ASSERT_TRUE(g.Abre(Nombre(dir + "/a\xF1o.txt"), FZKV_READ | FZKV_BINARY));
  EXPECT_EQ(g.FileSize(), 4u);
}

// The write observer sees every block before it reaches the file, text tokens included.
TEST(FicheroZKV, TheWriteObserverSeesEveryBlockFirst) {
  class Observado : public TFicheroZKV {
   public:
    // The callback is static, so the object passes itself as the context and Observa casts it back
    // to reach visto_.
    Observado() { SetObservadorEscritura(&Observa, this); }
    static void Observa(void* contexto, void const* datos, int n) {
      static_cast<Observado*>(contexto)->visto_.append(static_cast<char const*>(datos), static_cast<size_t>(n));
    }
    std::string visto_;
  };
  std::string ruta = quorv_test::NewTempSubdir("observador") + "/f.txt";
  Observado f;
  ASSERT_TRUE(f.Abre(Nombre(ruta), FZKV_WRITE | FZKV_TEXT));
  // In text mode a space follows each token, giving "12 " and "ab ", whereas GuardaBytes adds
  // nothing.
  f << 12 << "ab";
  f.GuardaBytes("xyz", 3);
  EXPECT_EQ(f.visto_, "12 ab xyz");
  f.Cierra();
  EXPECT_EQ(ReadFileBytes(ruta), "12 ab xyz");
}

// ---- Read cache ----

// Reads through the cache give what plain handle reads give, wherever the window stands.
TEST(FicheroZKVCache, CachedReadsEqualPlainReadsEverywhere) {
  std::string dir = quorv_test::NewTempSubdir("cache");
  std::mt19937 rng(20261221);
  // The sizes cover an empty file, a single byte, less than one 65536-byte window, exactly one
  // window, and three windows with a remainder of 123.
  for (int64_t tam : {int64_t{0}, int64_t{1}, int64_t{1000}, int64_t{65536}, int64_t{3 * 65536 + 123}}) {
    SCOPED_TRACE(tam);
    std::string datos(static_cast<size_t>(tam), '\0');
    for (char& c : datos) c = static_cast<char>(rng());
    std::string ruta = dir + "/d" + std::to_string(tam);
    ASSERT_TRUE(WriteFileBytes(ruta, datos));
    TFicheroZKV cacheado;
    TFicheroZKV plano;
    ASSERT_TRUE(cacheado.Abre(Nombre(ruta), FZKV_READ | FZKV_BINARY | FZKV_HANDLE_CACHE));
    ASSERT_TRUE(plano.Abre(Nombre(ruta), FZKV_READ | FZKV_BINARY | FZKV_HANDLE));

    // Positions around every window boundary, the end and behind it, then random ones.
    std::vector<int64_t> posiciones;
    for (int64_t b = 0; b <= tam + 65536; b += 65536) {
      for (int64_t d : {-2, -1, 0, 1}) posiciones.push_back(b + d);
    }
    for (int64_t d : {-70000, -65536, -100, -1, 0, 1, 5}) posiciones.push_back(tam + d);
    // Adding 200 puts some positions behind the end and keeps the divisor above zero for the empty
    // file.
    for (int i = 0; i < 300; ++i) posiciones.push_back(static_cast<int64_t>(rng() % (tam + 200)));
    const int tamanos[] = {1, 2, 3, 7, 100, 4095, 65535, 65536, 70000, 200000};
    for (int ronda = 0; ronda < 2; ++ronda) {
      // The second round repeats all positions with a look-behind set, which may change what the
      // window holds but not what a read returns.
      if (ronda == 1) cacheado.SetCacheLookBehind(1000);
      for (int64_t p : posiciones) {
        if (p < 0) continue;
        // The second pass reads on without positioning, so it also checks where the first read
        // left the position, even when that read was cut short by the end of the file.
        for (int vez = 0; vez < 2; ++vez) {
          int n = vez == 0 ? tamanos[rng() % 10] : static_cast<int>(rng() % 300) + 1;
          // Both buffers start out alike and are compared whole even after a failed read, so the
          // two readers must also agree on how they fill the part they could not read.
          std::vector<char> a(static_cast<size_t>(n), 'A');
          std::vector<char> b(static_cast<size_t>(n), 'A');
          if (vez == 0) {
            cacheado.Posicionate64(p);
            plano.Posicionate64(p);
          }
          bool ra = cacheado.LeeBytes(a.data(), n);
          bool rb = plano.LeeBytes(b.data(), n);
          ASSERT_EQ(ra, rb) << "position " << p << " n " << n;
          ASSERT_EQ(a, b) << "position " << p << " n " << n;
          ASSERT_EQ(cacheado.PosActual64(), plano.PosActual64()) << "position " << p << " n " << n;
          ASSERT_EQ(cacheado.eof(), plano.eof()) << "position " << p << " n " << n;
        }
        char ca = cacheado.fgetc_dir();
        char cb = plano.fgetc_dir();
        ASSERT_EQ(ca, cb);
        ASSERT_EQ(cacheado.Fin_Lectura(), plano.Fin_Lectura());
      }
    }
    cacheado.Skip(-1);
    plano.Skip(-1);
    EXPECT_EQ(cacheado.PosActual64(), plano.PosActual64());
  }
}

TEST(FicheroZKVCache, SwitchingOffContinuesAtTheLogicalPosition) {
  std::string ruta = quorv_test::NewTempSubdir("cacheoff") + "/f.bin";
  ASSERT_TRUE(WriteFileBytes(ruta, "0123456789"));
  TFicheroZKV f;
  ASSERT_TRUE(f.Abre(Nombre(ruta), FZKV_READ | FZKV_BINARY | FZKV_HANDLE_CACHE));
  char buf[3] = {};
  ASSERT_TRUE(f.LeeBytes(buf, 3));
  // The cache may have read the handle far past the three bytes handed out. Switching it off has
  // to bring the handle back to 3, or the next read would skip data.
  f.SetCache(false);
  EXPECT_EQ(f.PosActual64(), 3);
  ASSERT_TRUE(f.LeeBytes(buf, 3));
  EXPECT_EQ(std::string(buf, 3), "345");
  f.SetCache(true);
  ASSERT_TRUE(f.LeeBytes(buf, 3));
  EXPECT_EQ(std::string(buf, 3), "678");
}

// ---- Archive members ----

// A provider that serves members of "*.pack" files: the member list is "name:start:size" lines in the
// pack file's last line-free bytes, which is all a test needs; the cached path lends the back end of
// one archive object.
class ProveedorPrueba : public TVirtualFatMultipleFiles {
 public:
  // Decides by extension alone, without looking at the disk, so a missing .pack file still counts
  // as an archive and fails only when it is opened.
  bool Smell(TStringNomFitx const& path) override { return path.es_extension("pack"); }
  bool Lee_Posiciones(TFicheroZKV& fichero, TStringNomFitx const&, DString const& miembro, int64_t& inicio,
                      int64_t& tam, bool& flag, DString* error) override {
    flag = false;
    // Kept so that a test can check which mode the file object used to open the archive.
    modo_visto = fichero.GetModo();
    for (const Miembro& m : miembros) {
      if (std::strcmp(m.nombre, miembro.c_str()) == 0) {
        inicio = m.inicio;
        tam = m.tam;
        return true;
      }
    }
    // Appends, so that the text of an earlier step survives; a failed opening can then show both
    // steps.
    if (error != nullptr) *error += " not a member";
    return false;
  }
  // Returning false with abortar unset lets the file object open the archive itself and ask
  // Lee_Posiciones; with abortar set the whole opening fails. Returning true means fichero is
  // ready to read the member.
  bool OpenCachedFile(TStringNomFitx const& archivo, DString const& miembro, TFicheroZKV& fichero, bool& abortar,
                      bool& flag, DString* error) override {
    flag = false;
    abortar = abortar_cache;
    if (!usar_cache) {
      if (error != nullptr) *error += " uncached";
      return false;
    }
    // The archive is opened on first use and stays open, so later members share it.
    if (!archivo_cache.Abierto() && !archivo_cache.Abre(archivo, FZKV_READ | FZKV_BINARY | FZKV_HANDLE)) return false;
    int64_t inicio = 0;
    int64_t tam = 0;
    if (!Lee_Posiciones(archivo_cache, archivo, miembro, inicio, tam, flag, error)) return false;
    if (!fichero.CreateDuplicate(archivo_cache, archivo)) return false;
    // The duplicate covers the whole archive until the offsets confine it to the member, so they
    // can be set only once it exists.
    fichero.SetOffsets(inicio, tam);
    // Counted only after everything succeeded; CloseDuplicate takes it back, so a total of 0 at
    // the end means each lent duplicate was returned.
    ++usos;
    return true;
  }
  void CloseDuplicate(TStringNomFitx const&) override { --usos; }
  bool Verifica_Existencia_Archivo_2(TStringNomFitx const&) override { return false; }
  bool GetFileList(TFicheroZKV& fichero, TStringNomFitx const& archivo, Vector<TStringNomFitx>& lista) override {
    if (!fichero.Abierto()) return false;
    for (const Miembro& m : miembros) {
      TStringNomFitx nombre(archivo);
      // The member is joined to the archive's path as if the archive were a folder.
      nombre << "\\" << m.nombre;
      lista.Add(&nombre);
    }
    return true;
  }

  struct Miembro {
    const char* nombre;
    int64_t inicio;
    int64_t tam;
  };
  std::vector<Miembro> miembros;
  bool usar_cache = false;
  bool abortar_cache = false;
  int usos = 0;
  int modo_visto = 0;
  TFicheroZKV archivo_cache;
};

class FicheroZKVArchivo : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = quorv_test::NewTempSubdir("archivo");
    // "HEAD" then member a (line text), member vacio (empty), member b, then trailing bytes.
    ASSERT_TRUE(WriteFileBytes(dir_ + "/skin.pack", "HEADuno\ndos\nBBBBtail"));
    // The archive has 20 bytes. Member a.txt covers 4..11, vacio and b.bin both start at 12, and
    // roto claims 18..117, far beyond the end.
    proveedor_.miembros = {{"a.txt", 4, 8}, {"vacio", 12, 0}, {"b.bin", 12, 4}, {"roto", 18, 100}};
    TFicheroZKV::SetVirtualFat(&proveedor_);
  }
  // The static pointer would outlive proveedor_, and a later opening in another test would then
  // call a destroyed object.
  void TearDown() override { TFicheroZKV::SetVirtualFat(nullptr); }
  TStringNomFitx Miembro(const char* nombre) const { return Nombre(dir_ + "/skin.pack/" + nombre); }
  std::string dir_;
  ProveedorPrueba proveedor_;
};

TEST_F(FicheroZKVArchivo, MembersReadOnlyTheirOwnBytes) {
  for (bool cache : {false, true}) {
    SCOPED_TRACE(cache ? "cached archive" : "archive opened for the member");
    proveedor_.usar_cache = cache;
    for (int back_end : {0, FZKV_HANDLE_CACHE}) {
      TFicheroZKV f;
      DString error;
      ASSERT_TRUE(f.Abre(Miembro("a.txt"), FZKV_READ | FZKV_TEXT | back_end, &error));
      EXPECT_EQ(f.FileSize64(), 8);
      DString linea;
      // get_linea returns the number of the line counted from 0, and the count goes on even for
      // the empty read at the end.
      EXPECT_EQ(f.get_linea(linea), 0);
      EXPECT_STREQ(linea.c_str(), "uno");
      EXPECT_FALSE(f.eof());
      EXPECT_EQ(f.get_linea(linea), 1);
      EXPECT_STREQ(linea.c_str(), "dos");
      // The end is reported as soon as the member's last byte has been consumed, although the
      // archive itself goes on.
      EXPECT_TRUE(f.eof());
      // The next member's bytes are not this member's.
      EXPECT_EQ(f.get_linea(linea), 2);
      EXPECT_STREQ(linea.c_str(), "");
      f.Posicionate64(6);
      char buf[8] = {};
      // Only two bytes remain from position 6. The read fails, delivers those two and leaves zeros
      // after them; the archive's next bytes, "BB", must not appear.
      EXPECT_FALSE(f.LeeBytes(buf, 4));
      EXPECT_EQ(std::string(buf, 2), "s\n");
      EXPECT_EQ(buf[2], 0);
      EXPECT_TRUE(f.Cierra());
    }
  }
  EXPECT_EQ(proveedor_.usos, 0);
}

TEST_F(FicheroZKVArchivo, EmptyMemberHasSizeZeroAndBrokenIndexIsRefused) {
  TFicheroZKV f;
  ASSERT_TRUE(f.Abre(Miembro("vacio"), FZKV_READ | FZKV_BINARY));
  EXPECT_EQ(f.FileSize64(), 0);
  // A member of size 0 is at its end from the start, yet reading all of it succeeds and empties
  // the string.
  EXPECT_TRUE(f.eof());
  DString todo("x");
  EXPECT_TRUE(f.Lee_Todo_Str(todo));
  EXPECT_STREQ(todo.c_str(), "");
  f.Cierra();
  // The opening asked for no handle, but the archive behind a member is read through one, and the
  // object's own mode then shows that bit too.
  EXPECT_EQ(proveedor_.modo_visto, FZKV_HANDLE | FZKV_BINARY | FZKV_READ);
  EXPECT_EQ(f.GetModo(), FZKV_READ | FZKV_BINARY | FZKV_HANDLE);

  // The provider finds this member and returns true, so the refusal comes from the file object
  // checking the range against the archive's size.
  EXPECT_FALSE(f.Abre(Miembro("roto"), FZKV_READ | FZKV_BINARY));  // 100 bytes past the archive's end
  EXPECT_FALSE(f.Abierto());
  DString error;
  EXPECT_FALSE(f.Abre(Miembro("otro"), FZKV_READ | FZKV_BINARY, &error));
  // The text shows the order of the calls: the cache is asked first, then the member list.
  EXPECT_STREQ(error.c_str(), " uncached not a member");
}

TEST_F(FicheroZKVArchivo, AbortFromTheCacheStopsAndWritesBypassTheProvider) {
  proveedor_.abortar_cache = true;
  TFicheroZKV f;
  // The same member opens normally in the other cases, so the failure here comes from the abort
  // alone.
  EXPECT_FALSE(f.Abre(Miembro("a.txt"), FZKV_READ | FZKV_BINARY));
  // A write names the file itself: here a folder "skin.pack" does not exist, so it fails.
  EXPECT_FALSE(f.Abre(Miembro("nuevo"), FZKV_WRITE | FZKV_BINARY));
}

TEST_F(FicheroZKVArchivo, GetMultipleFilePosGivesTheMemberRange) {
  TFicheroZKV f;
  TStringNomFitx nombre = Miembro("b.bin");
  int64_t tam = 0;
  // The name is both input and output: it goes in as the member's path and comes back as the
  // archive's. The result is the start, 12, the size arrives in tam, and f stays open on the
  // archive.
  EXPECT_EQ(f.GetMultipleFilePos(nombre, tam), 12);
  EXPECT_EQ(tam, 4);
  EXPECT_STREQ(nombre.c_str(), Nombre(dir_ + "/skin.pack").c_str());
  EXPECT_TRUE(f.Abierto());
  TFicheroZKV g;
  TStringNomFitx plano = Nombre(dir_ + "/skin.txt");
  // A name the provider does not recognise as an archive gives -1, which cannot be mistaken for a
  // start.
  EXPECT_EQ(g.GetMultipleFilePos(plano, tam), -1);

  Vector<TStringNomFitx> lista(4, 4);
  EXPECT_TRUE(TFicheroZKV::GetMultipleFileList(Nombre(dir_ + "/skin.pack"), lista));
  ASSERT_EQ(lista.Count(), 4);
  EXPECT_STREQ(lista[1].c_str(), Miembro("vacio").c_str());
  EXPECT_FALSE(TFicheroZKV::GetMultipleFileList(Nombre(dir_ + "/otro.pack"), lista));  // cannot be opened
  EXPECT_FALSE(TFicheroZKV::GetMultipleFileList(plano, lista));
  // The two failed calls added nothing to the list.
  EXPECT_EQ(lista.Count(), 4);
}

}  // namespace
