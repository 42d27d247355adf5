/*
 * Checks TarGz_Extract_All by comparing the files it writes with those the system's tar writes
 * from the same archive. Extraction is flattened: files land directly in the destination under
 * their last name part, so both sides are read into maps keyed by file name. Archives that tar
 * would not produce are assembled from Cabecera, Octal and Relleno, one 512-byte header and its
 * padded data at a time. Other tests damage good archives, or store sparse files, and check what
 * is reported and what is left on disk. The tests run external programs, so these must be
 * installed.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "engine/base/registra.h"
#include "engine/base/zip_member_file.h"
#include "platform/file_system.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;
using quorv_test::ReadFileBytes;
using quorv_test::RunCommand;
using quorv_test::WriteFileBytes;

using quorv_test::Nombre;

// Repeatable noise: a linear congruential generator wrapping at 32 bits, of which the top byte is
// used. The same size and seed give the same bytes, so a failure can be reproduced.
std::string Datos(size_t n, unsigned semilla) {
  std::string s(n, '\0');
  uint32_t x = semilla + 1;
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
  return s;
}

// Every regular file under the folder by its file name (the flattened view).
std::map<std::string, std::string> Ficheros(const std::string& carpeta) {
  std::map<std::string, std::string> r;
  for (const auto& e : fs::recursive_directory_iterator(carpeta)) {
    // The link test is separate because is_regular_file follows links. Two files with the same
    // name in different folders would overwrite each other in the map, so the test data uses
    // distinct names.
    if (e.is_regular_file() && !e.is_symlink()) r[e.path().filename().string()] = ReadFileBytes(e.path().string());
  }
  return r;
}

// One tar header of the ustar layout, its checksum right.
std::string Cabecera(const std::string& nombre, char tipo, const std::string& campo_tam) {
  std::string h(512, '\0');
  // A name of exactly 100 bytes fills its field and leaves no NUL; a shorter one is ended by the
  // zeros already there.
  std::memcpy(h.data(), nombre.data(), std::min<size_t>(nombre.size(), 100));
  // Seven digits and the literal's own NUL make up the eight bytes of the field.
  std::memcpy(h.data() + 100, "0000644", 8);
  std::memcpy(h.data() + 108, "0001750", 8);
  std::memcpy(h.data() + 116, "0001750", 8);
  std::memcpy(h.data() + 124, campo_tam.data(), std::min<size_t>(campo_tam.size(), 12));
  std::memcpy(h.data() + 136, "14712345670", 12);
  h[156] = tipo;
  std::memcpy(h.data() + 257, "ustar", 6);
  std::memcpy(h.data() + 263, "00", 2);
  // The checksum is defined with its own eight bytes read as spaces, so they are filled before the
  // sum and overwritten after it.
  std::memset(h.data() + 148, ' ', 8);
  unsigned suma = 0;
  // Unsigned on purpose: a byte such as 0x80 in a binary size must add 128, not subtract it.
  for (unsigned char c : h) suma += c;
  char texto[8];
  // Six octal digits are enough, as 512 bytes of 255 sum to 130560, or 377000 in octal. Seven
  // bytes are copied, digits and NUL, and the eighth keeps its space.
  std::snprintf(texto, sizeof(texto), "%06o", suma);
  std::memcpy(h.data() + 148, texto, 7);
  return h;
}

std::string Octal(size_t n) {
  char texto[13];
  // Eleven digits and a NUL fill the 12-byte size field: 5 becomes 00000000005.
  std::snprintf(texto, sizeof(texto), "%011zo", n);
  return std::string(texto, 12);
}

std::string Relleno(const std::string& datos) {
  // Pads to whole 512-byte blocks: 5 bytes get 507 zeros, 600 get 424. The outer remainder keeps
  // data of exactly 512 bytes from gaining an empty block.
  return datos + std::string((512 - datos.size() % 512) % 512, '\0');
}

// Extracts the archive with the system into `dir`/nuestro and with tar into `dir`/suyo (both made
// afresh), and answers whether the system's extraction succeeded; the files of each side by name.
bool Extrae_Ambos(const std::string& archivo, const std::string& dir, const std::string& opcion_tar,
                  std::map<std::string, std::string>& nuestros, std::map<std::string, std::string>& suyos,
                  DString& error) {
  std::string nuestro = dir + "/nuestro";
  std::string suyo = dir + "/suyo";
  fs::remove_all(nuestro);
  fs::remove_all(suyo);
  fs::create_directory(nuestro);
  fs::create_directory(suyo);
  bool ok = TarGz_Extract_All(Nombre(archivo), Nombre(nuestro), &error);
  // The option lands between x and f, giving -xzf for gzip and -xf for a plain archive.
  EXPECT_EQ(RunCommand("tar -x" + opcion_tar + "f '" + archivo + "' -C '" + suyo + "'"), 0);
  for (const auto& e : fs::directory_iterator(nuestro)) {
    EXPECT_TRUE(e.is_regular_file()) << e.path() << ": folders are not recreated";
  }
  nuestros = Ficheros(nuestro);
  suyos = Ficheros(suyo);
  // Handed back instead of asserted here, so the caller can add the error text to its own failure.
  return ok;
}

// Builds a source tree whose files each stress one part of the format, and compares both
// extractions of it. A fresh tree is made for each test, since the tests write their archives next
// to it.
class TarGz : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, so nothing is compared against a
    // program that is not there.
    if (!quorv_test::HavePeer("tar") || !quorv_test::HavePeer("gzip")) GTEST_SKIP() << "a peer is missing (failed above)";
    dir_ = quorv_test::NewTempSubdir("tar");
    std::string top = dir_ + "/src/top";
    fs::create_directories(top + "/sub/deeper");
    fs::create_directories(top + "/vacia");
    fs::create_directories(top + "/" + largo_carpeta_);
    ASSERT_TRUE(WriteFileBytes(top + "/sub/a.txt", "alpha\n"));
    // 200000 bytes are 390 full blocks and 320 bytes more, so the data spans many reads and ends
    // in a partly used block.
    ASSERT_TRUE(WriteFileBytes(top + "/sub/deeper/b.bin", Datos(200000, 1)));
    // Exactly one block: no padding follows, and a reader that skipped a further block would lose
    // the next header.
    ASSERT_TRUE(WriteFileBytes(top + "/c.txt", std::string(512, 'c')));
    ASSERT_TRUE(WriteFileBytes(top + "/caf\xC3\xA9.txt", "utf-8 name"));
    ASSERT_TRUE(WriteFileBytes(top + "/vacio.txt", ""));
    // Both the folder (120 characters) and the file name (114) exceed the 100 bytes of the
    // header's name field, so the archive has to carry the name in extra records.
    ASSERT_TRUE(WriteFileBytes(top + "/" + largo_carpeta_ + "/" + largo_fichero_, Datos(777, 2)));
    // Ficheros leaves links out on both sides, but a regular file written under this name by the
    // extraction would show up as an extra entry.
    fs::create_symlink("c.txt", top + "/enlace");
  }

  // Extracts with the system and with tar, and compares file by file.
  void Compara(const std::string& archivo, const std::string& opcion_tar) {
    std::map<std::string, std::string> nuestros, esperado;
    DString error;
    // This ASSERT leaves Compara alone; the calling test goes on with its next format.
    ASSERT_TRUE(Extrae_Ambos(archivo, dir_, opcion_tar, nuestros, esperado, error)) << error.c_str();
    esperado.erase("vacio.txt");  // empty files are not written
    EXPECT_EQ(nuestros, esperado);
    // Guards against two empty maps agreeing: a.txt, b.bin, c.txt, the accented name and the long
    // one remain once the empty file is taken out.
    EXPECT_EQ(esperado.size(), 5u);
    EXPECT_EQ(esperado.count(largo_fichero_), 1u);
  }

  std::string dir_;
  std::string largo_carpeta_ = std::string(120, 'd');
  std::string largo_fichero_ = std::string(110, 'f') + ".dat";
};

TEST_F(TarGz, ArchivesOfGnuTarExtractFlattenedAsTarGivesThem) {
  struct Caso {
    const char* formato;
    const char* crear;
    const char* leer;
  };
  // The two compressed formats differ in how they carry long names: GNU uses entries of its own,
  // pax uses extended headers. The last row is not compressed although the file is called
  // a.tar.gz, so extraction cannot rely on the name.
  const Caso casos[] = {
      {"gnu", "--format=gnu -czf", "z"},
      {"pax", "--format=pax -czf", "z"},
      {"plain gnu tar", "--format=gnu -cf", ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.formato);
    std::string archivo = dir_ + "/a.tar.gz";
    ASSERT_EQ(RunCommand(std::string("tar ") + c.crear + " '" + archivo + "' -C '" + dir_ + "/src' top"), 0);
    Compara(archivo, c.leer);
  }
}

TEST_F(TarGz, HandMadeHeadersKeepNamesInsideTheDestination) {
  // Entries are appended in order, and those meant to be skipped stand before ordinary ones: a
  // wrong skip would lose the files that follow and show in the final comparison.
  std::string tar;
  // A name filling its 100 bytes, with no NUL before the mode field.
  std::string cien = std::string(96, 'n') + ".txt";
  tar += Cabecera(cien, '0', Octal(5)) + Relleno("cien!");
  // A base-256 size.
  std::string base256(12, '\0');
  // The high bit of the first byte marks a binary size, stored big-endian in the rest of the
  // field; the last byte makes it 3.
  base256[0] = static_cast<char>(0x80);
  base256[11] = 3;
  tar += Cabecera("b256.txt", '0', base256) + Relleno("abc");
  // Names that try to leave the folder: only their file part is used, or nothing.
  tar += Cabecera("../../fuera.txt", '0', Octal(4)) + Relleno("out!");
  // The backslash separates folders in engine names, so it has to be cut like the slash, although
  // tar on Linux treats it as an ordinary character.
  tar += Cabecera("..\\..\\atras.txt", '0', Octal(4)) + Relleno("back");
  // The last part is .. itself, which names no file, so the entry is passed over and its data does
  // not appear in the expected map.
  tar += Cabecera("sub/..", '0', Octal(4)) + Relleno("dots");
  // A symbolic link, a folder and a FIFO with data blocks that must not be read as headers.
  tar += Cabecera("enlace", '2', Octal(0));
  tar += Cabecera("carpeta/", '5', Octal(0));
  // 600 bytes take two blocks. The type is not extracted, but its size still says how far to move
  // to reach the next header.
  tar += Cabecera("raro", '6', Octal(600)) + Relleno(std::string(600, '\xAB'));
  // A GNU long name for the file after it.
  std::string largo = std::string(150, 'L') + "/largo.txt";
  // The size counts the closing NUL: 160 characters of name give 161. The name then replaces corto
  // in the next header, and its last part, largo.txt, is used.
  tar += Cabecera("././@LongLink", 'L', Octal(largo.size() + 1)) + Relleno(largo + '\0');
  tar += Cabecera("corto", '0', Octal(6)) + Relleno("largo!");
  // A pax path.
  std::string registro = "path=pax/ruta.txt\n";
  // A pax record starts with its own length, counting the digits and the space: 18 characters of
  // text plus 3 make 21.
  std::string pax = std::to_string(registro.size() + 3) + " " + registro;
  tar += Cabecera("PaxHeaders/x", 'x', Octal(pax.size())) + Relleno(pax);
  tar += Cabecera("otro", '0', Octal(3)) + Relleno("pax");
  // A pax size stands for a header size field that holds none.
  std::string registros = "9 size=4\n" "19 path=grande.bin\n";
  tar += Cabecera("PaxHeaders/y", 'x', Octal(registros.size())) + Relleno(registros);
  // The size field holds letters, not octal digits, so the 4 from the pax record is the one usable
  // length; the short name g is replaced in the same way.
  tar += Cabecera("g", '0', std::string(12, 'z')) + Relleno("gran");
  // Two zero blocks mark the end of a tar archive.
  tar += std::string(1024, '\0');

  std::string archivo = dir_ + "/hecho.tar";
  ASSERT_TRUE(WriteFileBytes(archivo, tar));
  ASSERT_EQ(RunCommand("gzip -k '" + archivo + "'"), 0);
  std::string destino = dir_ + "/destino/dentro";
  fs::create_directories(destino);
  DString error;
  ASSERT_TRUE(TarGz_Extract_All(Nombre(archivo + ".gz"), Nombre(destino), &error)) << error.c_str();
  // The link, the folder, the FIFO and the .. entry are missing here on purpose: the comparison
  // also fails if one of them leaves a file.
  std::map<std::string, std::string> esperado = {{cien, "cien!"},      {"b256.txt", "abc"}, {"fuera.txt", "out!"},
                                                 {"atras.txt", "back"}, {"largo.txt", "largo!"}, {"ruta.txt", "pax"},
                                                 {"grande.bin", "gran"}};
  EXPECT_EQ(Ficheros(destino), esperado);
  // Walks from one level higher, with dentro included, so an equal count means no further file
  // name turned up beside it.
  EXPECT_EQ(Ficheros(dir_ + "/destino").size(), esperado.size()) << "nothing was written outside";
}

TEST_F(TarGz, DamagedArchivesEndTheExtractionWithAnError) {
  std::string tar = dir_ + "/bien.tar";
  ASSERT_EQ(RunCommand("tar --format=gnu -cf '" + tar + "' -C '" + dir_ + "/src' top"), 0);
  std::string bytes = ReadFileBytes(tar);

  struct Caso {
    const char* que;
    std::string archivo;
    const char* en_error;
  };
  // A header byte changed: its checksum fails.
  std::string cabecera_mala = bytes;
  size_t pos = cabecera_mala.find("top/c.txt");
  ASSERT_NE(pos, std::string::npos);
  // Changes the c of c.txt to k inside the header. The stored checksum stays as it was, so the sum
  // no longer fits by 8.
  cabecera_mala[pos + 4] = 'k';
  ASSERT_TRUE(WriteFileBytes(dir_ + "/malo.tar", cabecera_mala));
  ASSERT_EQ(RunCommand("gzip -f '" + dir_ + "/malo.tar'"), 0);
  // gzip data damaged in the middle, cut short, and its trailer (CRC) changed.
  ASSERT_TRUE(WriteFileBytes(dir_ + "/bien2.tar", bytes));
  ASSERT_EQ(RunCommand("gzip -f '" + dir_ + "/bien2.tar'"), 0);
  std::string gz = ReadFileBytes(dir_ + "/bien2.tar.gz");
  std::string medio = gz;
  // XOR with a nonzero value changes each of the 40 bytes, whatever they held.
  for (size_t i = gz.size() / 2; i < gz.size() / 2 + 40; ++i) medio[i] = static_cast<char>(medio[i] ^ 0x55);
  ASSERT_TRUE(WriteFileBytes(dir_ + "/medio.tar.gz", medio));
  ASSERT_TRUE(WriteFileBytes(dir_ + "/corto.tar.gz", gz.substr(0, gz.size() / 2)));
  std::string cola = gz;
  // The last eight bytes of a gzip file are the CRC and then the length, so six from the end falls
  // inside the CRC. The data still unpacks in full, and the error can come just from the final
  // check.
  cola[cola.size() - 6] = static_cast<char>(cola[cola.size() - 6] ^ 1);
  ASSERT_TRUE(WriteFileBytes(dir_ + "/cola.tar.gz", cola));
  fs::create_directory(dir_ + "/carpeta.tar.gz");

  // The third field is text the error must contain: the word checksum for a bad header, and the
  // archive's name for the others, so a user can tell which file failed.
  const Caso casos[] = {
      {"header checksum", dir_ + "/malo.tar.gz", "checksum"},
      {"damaged gzip", dir_ + "/medio.tar.gz", "medio.tar.gz"},
      {"cut gzip", dir_ + "/corto.tar.gz", "corto.tar.gz"},
      {"gzip trailer", dir_ + "/cola.tar.gz", "cola.tar.gz"},
      {"a folder", dir_ + "/carpeta.tar.gz", "carpeta.tar.gz"},
      {"missing", dir_ + "/falta.tar.gz", "falta.tar.gz"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    std::string destino = dir_ + "/d";
    // Emptied for every case, so a leftover from one archive is not blamed on the next.
    fs::remove_all(destino);
    fs::create_directory(destino);
    DString error;
    EXPECT_FALSE(TarGz_Extract_All(Nombre(c.archivo), Nombre(destino), &error));
    EXPECT_NE(std::string(error.c_str()).find(c.en_error), std::string::npos) << error.c_str();
    for (const auto& e : fs::directory_iterator(destino)) {
      // Files are written under a temporary name ending in .$$$; after a failure, files completed
      // earlier may remain, but no partial one.
      EXPECT_NE(e.path().extension(), ".$$$") << "no half-written file stays";
    }
  }
}


// Sparse files are stored by GNU tar in forms that are not plain data: the old GNU entry with its
// extension headers, and three pax encodings. Each is passed over whole, and what follows extracts as
// tar gives it.
TEST(TarGzSparse, SparseEntriesArePassedOverWholeAndLaterFilesStillExtract) {
  for (const char* programa : {"tar", "/usr/bin/python3"}) {
    ASSERT_TRUE(quorv_test::HaveProgram(programa)) << programa << " is not installed";
  }
  std::string dir = quorv_test::NewTempSubdir("tar_sparse");
  std::string src = dir + "/src";
  fs::create_directories(src);
  // 30 runs of data between holes: more than the four of a GNU header, so extension headers follow.
  ASSERT_TRUE(WriteFileBytes(dir + "/hace.py",
                             "with open('src/sparse.bin', 'wb') as f:\n"
                             "    for k in range(30):\n"
                             "        f.seek(k * 65536)\n"
                             "        f.write(bytes([65 + k % 26]) * 4096)\n"
                             "    f.truncate(30 * 65536 + 100000)\n"));
  // The script opens src/sparse.bin by a relative path, so the command changes into the folder
  // first. It writes 4096 bytes every 65536 and ends with a hole.
  ASSERT_EQ(RunCommand("cd '" + dir + "' && /usr/bin/python3 hace.py"), 0);
  ASSERT_TRUE(WriteFileBytes(src + "/after1.txt", "first after\n"));
  ASSERT_TRUE(WriteFileBytes(src + "/after2.bin", Datos(3000, 9)));
  std::string log = dir + "/comun.log";
  TRegistra registro(plat::InternalName(log.c_str()).c_str(), true, true, true, true);
  // Makes this the shared log, so that messages from the extraction end up in a file the test can
  // read.
  TRegistra::Set_Comun(&registro);
  const char* formatos[] = {"--format=gnu", "--format=pax --sparse-version=0.0", "--format=pax --sparse-version=0.1",
                            "--format=pax --sparse-version=1.0"};
  for (const char* formato : formatos) {
    SCOPED_TRACE(formato);
    std::string archivo = dir + "/s.tar.gz";
    fs::remove(archivo);
    // The -S option makes tar look for holes; without it the file would be stored as plain data
    // and none of these forms would be tested.
    ASSERT_EQ(RunCommand(std::string("tar ") + formato + " -S -czf '" + archivo + "' -C '" + src +
                         "' sparse.bin after1.txt after2.bin"), 0);
    // Removed before each format, so a message left by the previous one cannot satisfy the check
    // on the log.
    fs::remove(log);
    std::map<std::string, std::string> nuestros, esperado;
    DString error;
    EXPECT_TRUE(Extrae_Ambos(archivo, dir, "z", nuestros, esperado, error)) << error.c_str();
    // Confirms that the archive holds the sparse file and tar can restore it, before it is taken
    // out of what the engine should write.
    ASSERT_EQ(esperado.count("sparse.bin"), 1u);
    esperado.erase("sparse.bin");
    EXPECT_EQ(nuestros, esperado);
    EXPECT_EQ(esperado.size(), 2u);
    // The skip must not be silent: the log has to name the file that was left out.
    EXPECT_NE(ReadFileBytes(log).find("sparse.bin"), std::string::npos) << ReadFileBytes(log);
  }
  // The log object is local to the test, so the shared pointer is cleared before it is destroyed.
  TRegistra::Set_Comun(nullptr);
}

TEST(TarGzEntries, ContiguousFilesAreRegularAndStalePartialFilesAreNeverFollowed) {
  ASSERT_TRUE(quorv_test::HaveProgram("gzip")) << "gzip is not installed";
  std::string dir = quorv_test::NewTempSubdir("tar_tipos");
  // Type 7 marks a contiguous file, which is to be written like type 0; the second entry shows
  // that reading goes on correctly after it.
  std::string tar = Cabecera("contiguo.dat", '7', Octal(5)) + Relleno("seven") +
                    Cabecera("normal.txt", '0', Octal(6)) + Relleno("normal") + std::string(1024, '\0');
  std::string archivo = dir + "/t.tar";
  ASSERT_TRUE(WriteFileBytes(archivo, tar));
  ASSERT_EQ(RunCommand("gzip '" + archivo + "'"), 0);
  std::string destino = dir + "/destino";
  fs::create_directories(destino);
  // A leftover partial file that links elsewhere: the file it points at is never written.
  ASSERT_TRUE(WriteFileBytes(dir + "/victima", "untouched"));
  // The link target is relative to the folder of the link, so it leads to victima one level up.
  // The link has the name used for the partial file of normal.txt, so opening that name without
  // removing it first would write through the link.
  fs::create_symlink("../victima", destino + "/normal.txt.$$$");
  DString error;
  ASSERT_TRUE(TarGz_Extract_All(Nombre(archivo + ".gz"), Nombre(destino), &error)) << error.c_str();
  EXPECT_EQ(Ficheros(destino), (std::map<std::string, std::string>{{"contiguo.dat", "seven"}, {"normal.txt", "normal"}}));
  EXPECT_EQ(ReadFileBytes(dir + "/victima"), "untouched");
  // symlink_status looks at the link itself. A plain exists would follow it and could not tell a
  // removed link from one whose target is gone.
  EXPECT_FALSE(fs::exists(fs::symlink_status(destino + "/normal.txt.$$$")));
}

}  // namespace
