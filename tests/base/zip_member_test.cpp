/*
 * Checks reading members out of zip files against archives built on the spot by zip and python,
 * with the source bytes and unzip's output as the reference. ZipMember writes a fixed set of
 * files, packs them stored and deflated, and its tests extract, list, walk and damage those
 * archives. ZipMetodos does the same for other compression methods and false headers, with a
 * shared log whose text is checked. Recoge gathers what the memory walk hands over, so a whole
 * walk can be compared at once. The last test inflates plain memory blocks, with no archive
 * involved.
 */
#include "engine/base/zip_member_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/dustring.h"
#include "engine/base/registra.h"
#include "platform/file_system.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"

namespace {

using quorv_test::ReadFileBytes;
using quorv_test::RunCommand;
using quorv_test::WriteFileBytes;

using quorv_test::Nombre;

// The same n and semilla give the same bytes in each run, since x is 32 bits wide and wraps.
// Blocks of 4096 alternate: with n = 5000, bytes 0 to 4095 repeat the alphabet and the last 904
// are noise. The noise takes the top byte of x, as the low bits of such a generator repeat after
// short periods.
std::string Datos(size_t n, unsigned semilla) {
  std::string s(n, '\0');
  uint32_t x = semilla * 2654435761u + 1;
  for (size_t i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    // Half text, half noise, so that deflate has work and the output is not trivial.
    s[i] = (i / 4096) % 2 ? static_cast<char>(x >> 24) : static_cast<char>('a' + (i % 26));
  }
  return s;
}

// A global because Lee_Temporal is handed over as a plain function, which can capture nothing. A
// test must fill it before the first TZipMemberFile is built.
std::string g_temporal;
DString Lee_Temporal() { return DString(plat::InternalName(g_temporal.c_str()).c_str()); }

// Zips made by Info-ZIP: stored (-0) and deflated, with an upper-case name, a UTF-8 name and a member
// over 1 MB.
class ZipMember : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!quorv_test::HavePeer("zip") || !quorv_test::HavePeer("unzip")) GTEST_SKIP() << "a peer is missing (failed above)";
    // The code page is shared by the whole program, so the earlier value is kept for TearDown. It
    // is set to UTF-8 before any name is converted, because the names below are UTF-8 bytes.
    codepage_ = DUString::default_codepage;
    DUString::default_codepage = 65001;
    dir_ = quorv_test::NewTempSubdir("zip");
    std::string fuentes = dir_ + "/fuentes";
    std::filesystem::create_directory(fuentes);
    ficheros_ = {{"README.TXT", "Read me.\r\nSecond line.\n"},
                 {"caf\xC3\xA9.txt", "caf\xC3\xA9 con leche"},
                 {"big.bin", Datos(1500000, 7)},
                 {"small.bin", Datos(5000, 3)}};
    // The loop follows orden_ and not the map, whose keys come sorted by byte (README.TXT,
    // big.bin, café.txt, small.bin). The order of the members in the zips matters to the tests of
    // listing and of the first member.
    for (const auto& f : orden_) ASSERT_TRUE(WriteFileBytes(fuentes + "/" + f, ficheros_[f]));
    std::string lista;
    for (const auto& f : orden_) lista += " '" + f + "'";
    // With -X no extra fields are written, so in the local header a member's data starts right
    // after its name. The damage test counts on that when it picks the bytes to change.
    ASSERT_EQ(RunCommand("cd '" + fuentes + "' && zip -q -X -0 ../stored.zip" + lista), 0);
    ASSERT_EQ(RunCommand("cd '" + fuentes + "' && zip -q -X -9 ../deflated.zip" + lista), 0);
  }
  void TearDown() override { DUString::default_codepage = codepage_; }

  // What unzip gives for a member.
  std::string Unzip(const std::string& zip, const std::string& miembro) {
    // Each call overwrites the same file, so the result is read back before the next one. The
    // check is an EXPECT because ASSERT can't be used in a function that returns a value.
    std::string salida = dir_ + "/unzip.out";
    EXPECT_EQ(RunCommand("unzip -p '" + zip + "' '" + miembro + "' > '" + salida + "'"), 0);
    return ReadFileBytes(salida);
  }

  std::string dir_;
  int codepage_ = 0;
  std::vector<std::string> orden_ = {"README.TXT", "caf\xC3\xA9.txt", "big.bin", "small.bin"};
  std::map<std::string, std::string> ficheros_;
};

TEST_F(ZipMember, MembersAreExtractedAsUnzipGivesThem) {
  for (const char* zip : {"stored.zip", "deflated.zip"}) {
    for (const auto& miembro : orden_) {
      SCOPED_TRACE(std::string(zip) + " " + miembro);
      std::string salida = dir_ + "/salida.bin";
      DString error;
      // The member is asked for under a folder "x" that the zip doesn't hold, so just the last
      // part of the path may count in the lookup.
      ASSERT_TRUE(Zip_Extract_To_File(Nombre(dir_ + "/" + zip), Nombre(dir_ + "/x/" + miembro), Nombre(salida),
                                      false, &error))
          << error.c_str();
      std::string leido = ReadFileBytes(salida);
      EXPECT_EQ(leido, Unzip(dir_ + "/" + zip, miembro));
      // Comparing with the source as well catches a fault that unzip and the code under test would
      // share.
      EXPECT_EQ(leido, ficheros_[miembro]);
      EXPECT_FALSE(std::filesystem::exists(salida + ".$$$"));
    }
  }
}

TEST_F(ZipMember, LookupIgnoresCaseAndTheFirstMemberStandsInWhenAsked) {
  TStringNomFitx zip = Nombre(dir_ + "/deflated.zip");
  std::string salida = dir_ + "/leeme.txt";
  // README.TXT is stored in upper case and asked for in lower case; the next request is the
  // reverse, except for the é, which is already in its stored form.
  ASSERT_TRUE(Zip_Extract_To_File(zip, Nombre("readme.txt"), Nombre(salida), false));
  EXPECT_EQ(ReadFileBytes(salida), ficheros_["README.TXT"]);
  ASSERT_TRUE(Zip_Extract_To_File(zip, Nombre("CAF\xC3\xA9.TXT"), Nombre(salida), false))
      << "the lower-cased name is tried too";
  EXPECT_EQ(ReadFileBytes(salida), ficheros_["caf\xC3\xA9.txt"]);

  DString error;
  std::string otra = dir_ + "/otra.bin";
  // With false as the fourth argument an unknown name is an error that names the member, and no
  // output file may appear. With true, below, the same request succeeds and gives README.TXT, the
  // first of orden_.
  EXPECT_FALSE(Zip_Extract_To_File(zip, Nombre("nada.bin"), Nombre(otra), false, &error));
  EXPECT_NE(std::string(error.c_str()).find("nada.bin"), std::string::npos) << error.c_str();
  EXPECT_FALSE(std::filesystem::exists(otra));
  ASSERT_TRUE(Zip_Extract_To_File(zip, Nombre("nada.bin"), Nombre(otra), true));
  EXPECT_EQ(ReadFileBytes(otra), ficheros_["README.TXT"]);
}

TEST_F(ZipMember, NamesAreReadAsUtf8OrInCodePage1) {
  // A name of code page 1 (é is byte 0xE9), as older writers stored them.
  std::string fuentes = dir_ + "/ansi";
  std::filesystem::create_directory(fuentes);
  ASSERT_TRUE(WriteFileBytes(fuentes + "/caf\xE9.txt", "ansi"));
  ASSERT_EQ(RunCommand("cd '" + fuentes + "' && zip -q -X ../ansi.zip *"), 0);

  struct Caso {
    int codepage;
    const char* zip;
    std::vector<std::string> nombres;
  };
  // Each zip is read under both code pages, and the expected names are in the code page of the
  // program, not of the zip. So the é stored as C3 A9 in deflated.zip must come out as E9 under
  // 1252, and the E9 of ansi.zip as C3 A9 under 65001.
  const Caso casos[] = {
      {65001, "deflated.zip", {"README.TXT", "caf\xC3\xA9.txt", "big.bin", "small.bin"}},
      {1252, "deflated.zip", {"README.TXT", "caf\xE9.txt", "big.bin", "small.bin"}},
      {65001, "ansi.zip", {"caf\xC3\xA9.txt"}},
      {1252, "ansi.zip", {"caf\xE9.txt"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.zip) + " " + std::to_string(c.codepage));
    // This must come before the listing and before any name is built, as both depend on the code
    // page in force.
    DUString::default_codepage = c.codepage;
    Vector<DString> lista(10, 10);
    ASSERT_TRUE(Zip_List_Files(Nombre(dir_ + "/" + c.zip), lista));
    std::vector<std::string> nombres;
    for (int32_t i = 0; i < lista.Count(); ++i) nombres.push_back(lista[i].c_str());
    EXPECT_EQ(nombres, c.nombres);
    // Asked for in the program's code page, found in either form.
    TStringNomFitx buscado(c.nombres[c.nombres.size() > 1 ? 1 : 0].c_str());
    std::string salida = dir_ + "/n.txt";
    // The name sought is the accented one in each case: index 1 of the four in deflated.zip, index
    // 0 of the single one in ansi.zip.
    EXPECT_TRUE(Zip_Extract_To_File(Nombre(dir_ + "/" + c.zip), buscado, Nombre(salida), false));
  }
  // The last case leaves 1252 in force, so UTF-8 is put back before going on.
  DUString::default_codepage = 65001;
  Vector<DString> lista(10, 10);
  EXPECT_FALSE(Zip_List_Files(Nombre(dir_ + "/falta.zip"), lista));
}

struct Recogidos {
  std::map<std::string, std::string> miembros;
  std::string zip;
};

// The context is the Recogidos given to the walk. The string is built from pointer and length, so
// zero bytes inside a member are kept. A repeated member name would replace the earlier entry.
void Recoge(void* contexto, char const* zip, char const* miembro, int tam, void const* datos) {
  Recogidos* r = static_cast<Recogidos*>(contexto);
  r->zip = zip;
  r->miembros[miembro] = std::string(static_cast<char const*>(datos), static_cast<size_t>(tam));
}

TEST_F(ZipMember, TheMemoryWalkHandsOverEveryWholeMemberBelowOneMegabyte) {
  ASSERT_TRUE(WriteFileBytes(dir_ + "/fuentes/vacio.txt", ""));
  ASSERT_EQ(RunCommand("cd '" + dir_ + "/fuentes' && zip -q -X ../deflated.zip vacio.txt"), 0);
  Recogidos r;
  // Of the five members three are handed over: big.bin, with 1500000 bytes, is over the limit, and
  // the empty vacio.txt isn't passed on or counted either.
  EXPECT_EQ(Zip_For_Each_Member(Nombre(dir_ + "/deflated.zip"), &r, Recoge), 3);
  EXPECT_EQ(r.zip, std::string(Nombre(dir_ + "/deflated.zip").c_str()));
  std::map<std::string, std::string> esperado = {{"README.TXT", ficheros_["README.TXT"]},
                                                 {"caf\xC3\xA9.txt", ficheros_["caf\xC3\xA9.txt"]},
                                                 {"small.bin", ficheros_["small.bin"]}};
  EXPECT_EQ(r.miembros, esperado);
}

TEST_F(ZipMember, DamagedZipsAreErrorsNamingTheMember) {
  for (const char* nombre : {"stored.zip", "deflated.zip"}) {
    SCOPED_TRACE(nombre);
    std::string bytes = ReadFileBytes(dir_ + "/" + nombre);
    // The data of small.bin follows its local header's name.
    size_t pos = bytes.find("small.bin");
    ASSERT_NE(pos, std::string::npos);
    // The name takes 9 bytes, so pos + 200 is byte 191 of the member's data and 60 bytes in a row
    // are changed. XOR with a value other than zero alters each of them for certain. The first
    // match of the name is the local header, since the central directory comes at the end.
    for (size_t i = pos + 200; i < pos + 260; ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
    std::string roto = dir_ + "/roto.zip";
    ASSERT_TRUE(WriteFileBytes(roto, bytes));
    std::string salida = dir_ + "/existente.bin";
    // The output exists beforehand, so the test can tell a failed extraction that leaves it alone
    // from one that truncates or deletes it.
    ASSERT_TRUE(WriteFileBytes(salida, "old content"));
    DString error;
    EXPECT_FALSE(Zip_Extract_To_File(Nombre(roto), Nombre("small.bin"), Nombre(salida), false, &error));
    EXPECT_NE(std::string(error.c_str()).find("small.bin"), std::string::npos) << error.c_str();
    EXPECT_EQ(ReadFileBytes(salida), "old content") << "a damaged member replaces nothing";
    EXPECT_FALSE(std::filesystem::exists(salida + ".$$$"));
    // The members around it are still whole.
    EXPECT_TRUE(Zip_Extract_To_File(Nombre(roto), Nombre("README.TXT"), Nombre(salida), false));
    Recogidos r;
    // The message from the extraction already names small.bin and would satisfy the check after
    // the walk by itself.
    error.Vacia();
    // README.TXT and café.txt remain: small.bin is damaged and big.bin is too large for the walk.
    // One bad member doesn't stop it.
    EXPECT_EQ(Zip_For_Each_Member(Nombre(roto), &r, Recoge, &error), 2);
    EXPECT_EQ(r.miembros.count("small.bin"), 0u);
    EXPECT_NE(std::string(error.c_str()).find("small.bin"), std::string::npos) << error.c_str();
  }
  // Not a zip, a cut zip, and a folder in the zip's place.
  std::string bytes = ReadFileBytes(dir_ + "/deflated.zip");
  ASSERT_TRUE(WriteFileBytes(dir_ + "/basura.zip", std::string(5000, 'x')));
  // The central directory is at the end of a zip, so the first half has lost it.
  ASSERT_TRUE(WriteFileBytes(dir_ + "/cortado.zip", bytes.substr(0, bytes.size() / 2)));
  std::filesystem::create_directory(dir_ + "/carpeta.zip");
  for (const char* zip : {"basura.zip", "cortado.zip", "carpeta.zip", "falta.zip"}) {
    SCOPED_TRACE(zip);
    DString error;
    // The first member is allowed to stand in here, and the call must still fail, as no member can
    // be found at all. The error names the zip this time.
    EXPECT_FALSE(Zip_Extract_To_File(Nombre(dir_ + "/" + zip), Nombre("README.TXT"), Nombre(dir_ + "/s"), true, &error));
    EXPECT_NE(std::string(error.c_str()).find(zip), std::string::npos) << error.c_str();
    Recogidos r;
    EXPECT_EQ(Zip_For_Each_Member(Nombre(dir_ + "/" + zip), &r, Recoge), 0);
  }
}

TEST_F(ZipMember, AMissingFileIsTakenFromTheZipNamedLikeItsFolder) {
  // The zip sits beside the place where a folder "pack" would be, and that folder is never
  // created. A request for pack/small.bin must therefore lead to pack.zip and its member
  // small.bin.
  ASSERT_EQ(RunCommand("cd '" + dir_ + "/fuentes' && zip -q -X ../pack.zip small.bin README.TXT"), 0);
  g_temporal = dir_ + "/temporal";
  std::filesystem::create_directory(g_temporal);
  TZipMemberFile::Set_Lee_Temporal(Lee_Temporal);
  std::string extraido;
  {
    TZipMemberFile a(Nombre(dir_ + "/pack/small.bin"));
    TZipMemberFile b(Nombre(dir_ + "/pack/readme.txt"));
    ASSERT_TRUE(a.extraido);
    ASSERT_TRUE(b.extraido);
    // The path is copied to a string outside the block, because it is needed after a and b are
    // gone.
    extraido = plat::SystemNameRaw(a.nom_extraido.c_str());
    EXPECT_EQ(ReadFileBytes(extraido), ficheros_["small.bin"]);
    EXPECT_EQ(ReadFileBytes(plat::SystemNameRaw(b.nom_extraido.c_str())), ficheros_["README.TXT"]);
    // Each in a private folder of its own inside the temporary folder, under its own name.
    std::filesystem::path pa(extraido);
    EXPECT_EQ(pa.filename(), "small.bin");
    EXPECT_EQ(pa.parent_path().parent_path(), std::filesystem::path(g_temporal));
    EXPECT_NE(pa.parent_path(), std::filesystem::path(plat::SystemNameRaw(b.nom_extraido.c_str())).parent_path());
    EXPECT_STREQ(a.nom_zip.c_str(), "pack.zip");
    // The name inside the zip is the zip's full name, a backslash and the member.
    EXPECT_EQ(std::string(a.nom_en_zip.c_str()), std::string(Nombre(dir_ + "/pack.zip").c_str()) + "\\small.bin");
  }
  EXPECT_FALSE(std::filesystem::exists(extraido));
  EXPECT_TRUE(std::filesystem::is_empty(g_temporal)) << "the private folders go with their files";

  {
    // Three ways to get nothing: the zip lacks the member, there is no otro.zip, and the second
    // argument is false for a path that was extracted above.
    TZipMemberFile falta(Nombre(dir_ + "/pack/nada.bmp"));
    EXPECT_FALSE(falta.extraido);
    TZipMemberFile sin_zip(Nombre(dir_ + "/otro/small.bin"));
    EXPECT_FALSE(sin_zip.extraido);
    TZipMemberFile sin_extension(Nombre(dir_ + "/pack/small.bin"), false);
    EXPECT_FALSE(sin_extension.extraido);
  }
  EXPECT_TRUE(std::filesystem::is_empty(g_temporal));
  // The function is shared by all TZipMemberFile objects, so it is removed before other tests run.
  TZipMemberFile::Set_Lee_Temporal(nullptr);
}

// ---- Methods other than stored and deflated ----

// A peer that is missing fails the test and names itself.
bool Tiene(const char* programa) {
  if (quorv_test::HaveProgram(programa)) return true;
  // ADD_FAILURE marks the test as failed but doesn't end it, so the caller has to return when this
  // gives false.
  ADD_FAILURE() << programa << " is not installed";
  return false;
}

class ZipMetodos : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = quorv_test::NewTempSubdir("zip_metodos");
    log_ = dir_ + "/comun.log";
    // registro_ owns the log and Set_Comun receives a bare pointer to it. TearDown takes that
    // pointer away first, since the log is destroyed with the fixture afterwards.
    registro_ = std::make_unique<TRegistra>(plat::InternalName(log_.c_str()).c_str(), true, true, true, true);
    TRegistra::Set_Comun(registro_.get());
  }
  void TearDown() override { TRegistra::Set_Comun(nullptr); }
  // Runs a python script on the zip folder.
  void Python(const std::string& script) {
    // A failed ASSERT leaves this helper alone; the calling test goes on.
    ASSERT_TRUE(WriteFileBytes(dir_ + "/hace.py", script));
    ASSERT_EQ(RunCommand("cd '" + dir_ + "' && /usr/bin/python3 hace.py"), 0) << script;
  }
  std::string dir_;
  std::string log_;
  std::unique_ptr<TRegistra> registro_;
};

TEST_F(ZipMetodos, MembersOfOtherMethodsAreRefusedAndPassedOverByTheWalk) {
  if (!Tiene("zip") || !Tiene("/usr/bin/python3")) return;
  const std::string texto = Datos(20000, 5);
  ASSERT_TRUE(WriteFileBytes(dir_ + "/comprimido.txt", texto));
  ASSERT_TRUE(WriteFileBytes(dir_ + "/plano.txt", "plain member"));
  // Two runs of zip, because -Z sets the method for the whole run. The second adds plano.txt to
  // the archive made by the first.
  ASSERT_EQ(RunCommand("cd '" + dir_ + "' && zip -q -X -Z bzip2 infozip.zip comprimido.txt && "
                       "zip -q -X -Z deflate infozip.zip plano.txt"), 0);
  Python("import zipfile\n"
         "for nombre, metodo in (('bz.zip', zipfile.ZIP_BZIP2), ('lzma.zip', zipfile.ZIP_LZMA)):\n"
         "    with zipfile.ZipFile(nombre, 'w') as z:\n"
         "        z.write('comprimido.txt', compress_type=metodo)\n"
         "        z.write('plano.txt', compress_type=zipfile.ZIP_DEFLATED)\n");
  for (const char* zip : {"infozip.zip", "bz.zip", "lzma.zip"}) {
    SCOPED_TRACE(zip);
    std::string salida = dir_ + "/salida.txt";
    // The previous pass ended by writing plano.txt here, which would break the check that a
    // refused member creates no file.
    std::filesystem::remove(salida);
    DString error;
    EXPECT_FALSE(Zip_Extract_To_File(Nombre(dir_ + "/" + zip), Nombre("comprimido.txt"), Nombre(salida), false, &error));
    EXPECT_NE(std::string(error.c_str()).find("comprimido.txt"), std::string::npos) << error.c_str();
    EXPECT_NE(std::string(error.c_str()).find(zip), std::string::npos) << error.c_str();
    EXPECT_FALSE(std::filesystem::exists(salida));
    EXPECT_FALSE(std::filesystem::exists(salida + ".$$$"));
    ASSERT_TRUE(Zip_Extract_To_File(Nombre(dir_ + "/" + zip), Nombre("plano.txt"), Nombre(salida), false));
    EXPECT_EQ(ReadFileBytes(salida), "plain member");

    Recogidos r;
    // The log is dropped so that its text comes from this walk alone, without what the extractions
    // above may have written. The walk must name the member it passes over and say nothing of the
    // good one.
    std::filesystem::remove(log_);
    EXPECT_EQ(Zip_For_Each_Member(Nombre(dir_ + "/" + zip), &r, Recoge), 1);
    EXPECT_EQ(r.miembros, (std::map<std::string, std::string>{{"plano.txt", "plain member"}}));
    std::string log = ReadFileBytes(log_);
    EXPECT_NE(log.find("comprimido.txt"), std::string::npos) << log;
    EXPECT_EQ(log.find("plano.txt"), std::string::npos) << log;
  }
}

// A member whose headers announce more bytes than its data holds, with a CRC that does not match: a
// damaged member, however the data ends.
TEST_F(ZipMetodos, AMemberThatLiesAboutItsSizeIsDamaged) {
  if (!Tiene("/usr/bin/python3")) return;
  // The CRC is at byte 14 of a local header and byte 16 of a central one, and the uncompressed
  // size 8 bytes after it in both. That size becomes 5000 while the data holds 120 bytes (12
  // letters by 10); the compressed size isn't touched. find gives the first header of each kind,
  // which belongs to mentira.txt, so bien.txt stays whole.
  Python("import zipfile, struct\n"
         "for nombre, metodo in (('s.zip', zipfile.ZIP_STORED), ('d.zip', zipfile.ZIP_DEFLATED)):\n"
         "    with zipfile.ZipFile(nombre, 'w') as z:\n"
         "        z.writestr(zipfile.ZipInfo('mentira.txt'), 'hello world ' * 10, compress_type=metodo)\n"
         "        z.writestr('bien.txt', 'fine', compress_type=metodo)\n"
         "    b = bytearray(open(nombre, 'rb').read())\n"
         "    for firma, pos_crc in ((b'PK\\x03\\x04', 14), (b'PK\\x01\\x02', 16)):\n"
         "        i = b.find(firma)\n"
         "        crc, = struct.unpack_from('<I', b, i + pos_crc)\n"
         "        struct.pack_into('<I', b, i + pos_crc, crc ^ 0x1234)\n"
         "        struct.pack_into('<I', b, i + pos_crc + 8, 5000)\n"
         "    open(nombre, 'wb').write(b)\n");
  for (const char* zip : {"s.zip", "d.zip"}) {
    SCOPED_TRACE(zip);
    std::string salida = dir_ + "/salida.txt";
    ASSERT_TRUE(WriteFileBytes(salida, "old content"));
    DString error;
    EXPECT_FALSE(Zip_Extract_To_File(Nombre(dir_ + "/" + zip), Nombre("mentira.txt"), Nombre(salida), false, &error));
    EXPECT_NE(std::string(error.c_str()).find("mentira.txt"), std::string::npos) << error.c_str();
    EXPECT_EQ(ReadFileBytes(salida), "old content");
    EXPECT_FALSE(std::filesystem::exists(salida + ".$$$"));
    Recogidos r;
    // Just bien.txt is handed over; the walk goes on past the member with the false size.
    EXPECT_EQ(Zip_For_Each_Member(Nombre(dir_ + "/" + zip), &r, Recoge), 1);
    EXPECT_EQ(r.miembros.count("bien.txt"), 1u);
  }
}

TEST(ZlibBlocks, InflateToMemoryFailsOnDamageAndOnTooSmallBuffers) {
  std::string datos = Datos(100000, 9);
  uint32_t capacidad = Zlib_Compress_Bound(static_cast<uint32_t>(datos.size()));
  std::string empaquetado(capacidad, '\0');
  // n goes in as the room available and comes back as the packed length, to which the buffer is
  // then cut.
  uint32_t n = capacidad;
  ASSERT_EQ(Zlib_Compress(empaquetado.data(), &n, datos.data(), static_cast<uint32_t>(datos.size())), 0);
  empaquetado.resize(n);

  std::string salida(datos.size() + 10, '\0');
  // longitud works both ways too: it enters as 100010, the room, and returns as 100000, the bytes
  // written. It has to be set again before each call that needs the full room.
  uint32_t longitud = static_cast<uint32_t>(salida.size());
  ASSERT_TRUE(Desenzipa_MEM_MEM(empaquetado.data(), n, salida.data(), longitud));
  EXPECT_EQ(longitud, datos.size());
  EXPECT_EQ(salida.substr(0, longitud), datos);
  longitud = static_cast<uint32_t>(salida.size());
  EXPECT_TRUE(Unzip_Block(1, empaquetado.data(), n, salida.data(), longitud));
  EXPECT_EQ(longitud, datos.size());

  // One byte too few, 99999 for 100000, must be a failure and not a shortened result.
  longitud = static_cast<uint32_t>(datos.size() - 1);
  EXPECT_FALSE(Desenzipa_MEM_MEM(empaquetado.data(), n, salida.data(), longitud));
  EXPECT_EQ(longitud, datos.size() - 1) << "the length stays as it was";

  std::string roto = empaquetado;
  // Forty bytes well inside the stream are changed, past its header, so the fault shows up while
  // inflating or in the final checksum.
  for (size_t i = 100; i < 140; ++i) roto[i] = static_cast<char>(roto[i] ^ 0x33);
  longitud = static_cast<uint32_t>(salida.size());
  EXPECT_FALSE(Desenzipa_MEM_MEM(roto.data(), n, salida.data(), longitud));
  longitud = static_cast<uint32_t>(salida.size());
  EXPECT_FALSE(Desenzipa_MEM_MEM(empaquetado.data(), n / 2, salida.data(), longitud)) << "a cut stream";
  EXPECT_FALSE(Desenzipa_MEM_MEM(nullptr, 0, salida.data(), longitud));
}

}  // namespace
