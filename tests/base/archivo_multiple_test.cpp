/*
 * Checks reading members out of packet archives, where a path such as skin.qskin/a.xml names a
 * member inside a file. A test describes the archive in a Paquete, has its bytes written to a
 * temporary folder and opens members through TFicheroZKV, which needs the provider made by
 * TArchivoMultipleReadR::CreateGlobals first. The provider keeps opened archives and their indexes
 * in a cache shared by the open members, so several tests count archives and file descriptors as
 * well as comparing bytes. Damage, shutdown with a member still open, offsets past 2 GiB and
 * concurrent readers are covered too.
 */
#include "engine/base/archivo_multiple.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/base/fichero_zkv.h"
#include "platform/file_system.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/paquete.h"
#include "tests/support/test_env.h"

namespace {

using quorv_test::ReadFileBytes;
using quorv_test::WriteFileBytes;

using quorv_test::Nombre;
using quorv_test::Paquete;
using quorv_test::Pon;

// Repeatable test bytes that show where they came from. Since 131 is odd, i * 131 alone would
// repeat every 256 bytes; the added i >> 7 makes bytes 256 apart differ by 2, so a read from a
// wrong block offset does not match by chance. With seed 1, byte 0 is 7 and byte 1 is 138.
std::string Datos(size_t n, unsigned semilla) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + semilla * 7 + (i >> 7)) & 0xFF);
  return s;
}

// Three members that differ in what they exercise: short text with line ends, 70000 bytes of
// binary data (more than 64 KiB), and an empty member that is at its end as soon as it is opened.
Paquete Normal() {
  Paquete p;
  p.miembros.push_back({"a.xml", "<page>\n<a/>\n</page>\n"});
  p.miembros.push_back({"B.png", Datos(70000, 1)});
  p.miembros.push_back({"vacio.txt", ""});
  return p;
}

// Reads FileSize64() bytes from the current position, so the file must stand at its start. The
// length passes through an int, which limits this helper to members below 2 GiB. An empty member
// is not read at all.
std::string LeeTodo(TFicheroZKV& f) {
  std::string s(static_cast<size_t>(f.FileSize64()), '\0');
  if (!s.empty()) {
    EXPECT_TRUE(f.LeeBytes(s.data(), static_cast<int>(s.size())));
  }
  return s;
}

// Every line of a text file to its end.
std::vector<std::string> Lineas(TFicheroZKV& f) {
  std::vector<std::string> lineas;
  DString linea;
  // An empty line ends the loop only together with eof, so blank lines inside the text are kept. A
  // last line without a line end is kept as well, because it is not empty even though eof is
  // already true.
  for (f.get_linea(linea); !(linea.IsEmpty() && f.eof()); f.get_linea(linea)) lineas.push_back(linea.c_str());
  return lineas;
}

// Descriptors of this process open on the file.
int Descriptores(const std::string& ruta) {
  int n = 0;
  // The links in /proc/self/fd hold resolved paths, so the name is resolved the same way before
  // comparing. canonical throws if the file does not exist.
  std::string real = std::filesystem::canonical(ruta).string();
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
    // The error_code form keeps an entry that cannot be read as a link from throwing and ending
    // the count.
    std::error_code ec;
    auto destino = std::filesystem::read_symlink(e.path(), ec);
    if (!ec && destino.string() == real) ++n;
  }
  return n;
}

// Gives each test its own folder and a new provider. Tests that call DeleteGlobals themselves have
// it called a second time by TearDown.
class ArchivoMultiple : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = quorv_test::NewTempSubdir("paquetes");
    TArchivoMultipleReadR::CreateGlobals();
  }
  void TearDown() override { TArchivoMultipleReadR::DeleteGlobals(); }

  // Writes the archive and returns its path. As many bytes as the members' cortar values add up to
  // are dropped from the end of the whole file, not from each member. EXPECT is used because
  // ASSERT cannot stand in a function that returns a value.
  std::string Escribe(const std::string& nombre, const Paquete& p) {
    std::string ruta = dir_ + "/" + nombre;
    std::string bytes = p.Bytes();
    size_t cortar = 0;
    for (const auto& m : p.miembros) cortar += static_cast<size_t>(m.cortar);
    bytes.resize(bytes.size() - cortar);
    EXPECT_TRUE(WriteFileBytes(ruta, bytes));
    return ruta;
  }

  std::string dir_;
};

// The same archive is read under four extensions. Each member must report its own size, stop at
// its own end and still allow seeking back after that end was reached.
TEST_F(ArchivoMultiple, MembersReadExactlyTheirBytesWithTheirOwnSizeAndEnd) {
  Paquete p = Normal();
  for (const char* ext : {"qskin", "hmap", "btrk", "bwpt"}) {
    SCOPED_TRACE(ext);
    std::string ruta = Escribe(std::string("pack.") + ext, p);
    for (const auto& m : p.miembros) {
      SCOPED_TRACE(m.nombre);
      TFicheroZKV f;
      DString error;
      ASSERT_TRUE(f.Abre(Nombre(ruta + "/" + m.nombre), FZKV_READ | FZKV_BINARY, &error)) << error.c_str();
      EXPECT_EQ(f.FileSize64(), static_cast<int64_t>(m.datos.size()));
      // Only the empty member may be at its end before anything is read.
      EXPECT_EQ(f.eof(), m.datos.empty());
      EXPECT_EQ(LeeTodo(f), m.datos);
      EXPECT_TRUE(f.eof());
      char c;
      EXPECT_FALSE(f.LeeBytes(&c, 1)) << "a read past the member's end reaches the next record";
      // Positions count from the member's start, not the archive's: in a.xml position 3 is the 'g'
      // of "<page>".
      f.Posicionate64(3);
      if (m.datos.size() > 3) {
        ASSERT_TRUE(f.LeeBytes(&c, 1));
        EXPECT_EQ(c, m.datos[3]);
      }
      EXPECT_TRUE(f.Cierra());
    }
  }
}

TEST_F(ArchivoMultiple, TextMembersReadLineByLineThroughTheCache) {
  std::string ruta = Escribe("skin.qskin", Normal());
  TFicheroZKV f;
  ASSERT_TRUE(f.Abre(Nombre(ruta + "/a.xml"), FZKV_READ | FZKV_TEXT | FZKV_HANDLE_CACHE));
  EXPECT_EQ(Lineas(f), (std::vector<std::string>{"<page>", "<a/>", "</page>"}));
}

// Lines of a member end at the member's end on every back end, even where the archive's next record
// follows without a line end in between and the back end holds those bytes in its buffer already.
TEST_F(ArchivoMultiple, TextMembersEndTheirLastLineAtTheMembersEnd) {
  Paquete p;
  // "tres" has no line end, so the following record's bytes come straight after it in the file.
  // "dos ;c" is expected back as "dos": the line reader drops the part from the semicolon on and
  // the space before it.
  p.miembros.push_back({"t.txt", "uno\r\ndos ;c\ntres"});
  p.miembros.push_back({"otro.txt", "ZZZZ\nmore"});
  std::string ruta = Escribe("lineas.qskin", p);
  // 0 stands for the back end chosen when neither handle flag is given.
  for (int back_end : {0, FZKV_HANDLE, FZKV_HANDLE_CACHE}) {
    SCOPED_TRACE(back_end);
    TFicheroZKV otro;  // the first member borrows the cached file; the second opens its own
    ASSERT_TRUE(otro.Abre(Nombre(ruta + "/otro.txt"), FZKV_READ | FZKV_BINARY));
    TFicheroZKV f;
    ASSERT_TRUE(f.Abre(Nombre(ruta + "/t.txt"), FZKV_READ | FZKV_TEXT | back_end));
    EXPECT_EQ(Lineas(f), (std::vector<std::string>{"uno", "dos", "tres"}));
  }
}

// Two checks meet here. A.XML is found in the index, which ignores case, and then fails against
// the name stored in the record; nada.xml fails in the index already, hence the different message.
TEST_F(ArchivoMultiple, TheIndexIgnoresCaseButTheRecordWantsTheStoredName) {
  std::string ruta = Escribe("skin.qskin", Normal());
  TFicheroZKV f;
  DString error;
  EXPECT_FALSE(f.Abre(Nombre(ruta + "/A.XML"), FZKV_READ | FZKV_BINARY, &error));
  EXPECT_STREQ(error.c_str(), "File name error in MultipleFile");
  // Emptied between opens, so that the text compared next comes from that open alone.
  error.Vacia();
  EXPECT_FALSE(f.Abre(Nombre(ruta + "/nada.xml"), FZKV_READ | FZKV_BINARY, &error));
  EXPECT_STREQ(error.c_str(), "File Not found in MultipleFile");
  // The file object tries the archive itself for "hmap"; the provider's note stays before the reason.
  std::string mapa = Escribe("m.hmap", Normal());
  error.Vacia();
  EXPECT_FALSE(f.Abre(Nombre(mapa + "/b.PNG"), FZKV_READ | FZKV_BINARY, &error));
  EXPECT_STREQ(error.c_str(), "File name error in MultipleFile");
}

// Each case starts from a good archive and spoils one thing. Damage to the header or index refuses
// the whole archive; damage to a record shows only when that member is opened.
TEST_F(ArchivoMultiple, DamagedArchivesAreRefusedWithTheirReason) {
  struct Caso {
    const char* que;
    void (*estropea)(Paquete&);
    const char* error;  // for a.xml opened from a "qskin"
  };
  // The first nine cases expect the archive-level message, whose leading space is part of the
  // text. In the record cases the index stays right: a record size of 3 against the 20 bytes of
  // a.xml gives size error 1, the six-letter "a.xmlx" gives size error 2, and "a.xmL", equal in
  // length, gives the name error.
  const Caso casos[] = {
      {"version 2", [](Paquete& p) { p.version = 2; }, " Error adding file to openedMultipleFiles"},
      {"signature", [](Paquete& p) { p.firma = "QuorvGPS File Packet fila"; }, " Error adding file to openedMultipleFiles"},
      {"index offset below 10", [](Paquete& p) { p.offset_indice = 9; }, " Error adding file to openedMultipleFiles"},
      {"index offset past the end", [](Paquete& p) { p.offset_indice = 1 << 30; }, " Error adding file to openedMultipleFiles"},
      {"index magic", [](Paquete& p) { p.magic = 0x5234AABC; }, " Error adding file to openedMultipleFiles"},
      {"count beyond the file", [](Paquete& p) { p.count = 0x7FFFFFFF; }, " Error adding file to openedMultipleFiles"},
      {"negative count", [](Paquete& p) { p.count = -1 - 0x10; }, " Error adding file to openedMultipleFiles"},
      {"member beyond the file", [](Paquete& p) { p.miembros[1].offset = int64_t{1} << 40; }, " Error adding file to openedMultipleFiles"},
      {"size beyond the file", [](Paquete& p) { p.miembros[0].tam_indice = int64_t{1} << 40; }, " Error adding file to openedMultipleFiles"},
      {"record size", [](Paquete& p) { p.miembros[0].tam_registro = 3; }, "File size error 1 in MultipleFile"},
      {"record name length", [](Paquete& p) { p.miembros[0].nombre_registro = "a.xmlx"; }, "File size error 2 in MultipleFile"},
      {"record name", [](Paquete& p) { p.miembros[0].nombre_registro = "a.xmL"; }, "File name error in MultipleFile"},
      {"missing member", [](Paquete& p) { p.miembros[0].nombre = "z.xml"; p.miembros[0].nombre_registro = "z.xml"; }, "File Not found in MultipleFile"},
  };
  int n = 0;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    Paquete p = Normal();
    c.estropea(p);
    // A new file name for each case: the provider remembers archives by name, so a reused name
    // could be answered from an earlier case's index.
    std::string ruta = Escribe("roto" + std::to_string(n++) + ".qskin", p);
    TFicheroZKV f;
    DString error;
    EXPECT_FALSE(f.Abre(Nombre(ruta + "/a.xml"), FZKV_READ | FZKV_BINARY, &error));
    EXPECT_STREQ(error.c_str(), c.error);
    EXPECT_FALSE(f.Abierto());
  }
}

TEST_F(ArchivoMultiple, AMemberCutShortIsASizeErrorNotAShortRead) {
  Paquete p;
  p.miembros.push_back({"a.xml", "0123456789"});
  // The record is the last thing in the file: moving the index before it lets the data be cut.
  std::string bytes = p.Bytes();
  // Re-lay: header, index, record (without its last 4 bytes).
  std::string registro = bytes.substr(38, 12 + 5 + 10);
  // The record takes 12 + 5 + 10 = 27 bytes from offset 38, so the index is what follows from
  // offset 65.
  std::string indice = bytes.substr(38 + registro.size());
  std::string s = bytes.substr(0, 38);
  int64_t offset_indice = 38;
  // With one five-letter name the index has 4 + 4 + 2 + 5 + 1 + 8 + 8 = 32 bytes, which puts the
  // record at 70.
  int64_t offset_registro = 38 + static_cast<int64_t>(indice.size());
  // Bytes 30 to 37 of the header hold the index offset, low byte first.
  for (int i = 0; i < 8; ++i) s[30 + i] = static_cast<char>((offset_indice >> (8 * i)) & 0xFF);
  // The entry's record offset is the 8 bytes before its size at the end of the index.
  size_t pos_offset = indice.size() - 16;
  for (int i = 0; i < 8; ++i) indice[pos_offset + i] = static_cast<char>((offset_registro >> (8 * i)) & 0xFF);
  std::string entero = s + indice + registro;
  std::string ruta = dir_ + "/corto.qskin";
  ASSERT_TRUE(WriteFileBytes(ruta, entero));
  {
    TFicheroZKV f;
    // The re-laid file is opened whole first, which shows that the new layout is valid and leaves
    // the missing bytes as the only cause of the refusal below.
    ASSERT_TRUE(f.Abre(Nombre(ruta + "/a.xml"), FZKV_READ | FZKV_BINARY));
    EXPECT_EQ(LeeTodo(f), "0123456789");
  }
  // The record still announces 10 bytes but only 6 are left. The cut copy gets another name, so
  // the cached archive cannot answer for it.
  ASSERT_TRUE(WriteFileBytes(ruta + "2.qskin", entero.substr(0, entero.size() - 4)));
  TFicheroZKV f;
  DString error;
  EXPECT_FALSE(f.Abre(Nombre(ruta + "2.qskin/a.xml"), FZKV_READ | FZKV_BINARY, &error));
  EXPECT_STREQ(error.c_str(), "File size error 1 in MultipleFile");
}

// Members of one archive may share an open file, so each must restore its own position before
// reading. The first part interrupts one member with a complete read of another; the second
// alternates byte by byte.
TEST_F(ArchivoMultiple, MembersOfOneArchiveKeepTheirOwnPositions) {
  Paquete p = Normal();
  std::string ruta = Escribe("skin.qskin", p);
  const std::string& a = p.miembros[0].datos;
  const std::string& b = p.miembros[1].datos;
  TFicheroZKV fa;
  ASSERT_TRUE(fa.Abre(Nombre(ruta + "/a.xml"), FZKV_READ | FZKV_BINARY));
  char parte[5];
  ASSERT_TRUE(fa.LeeBytes(parte, 5));
  {
    // Nested: the other member is read whole and closed.
    TFicheroZKV fb;
    ASSERT_TRUE(fb.Abre(Nombre(ruta + "/B.png"), FZKV_READ | FZKV_BINARY));
    EXPECT_EQ(LeeTodo(fb), b);
  }
  std::string resto(a.size() - 5, '\0');
  ASSERT_TRUE(fa.LeeBytes(resto.data(), static_cast<int>(resto.size())));
  EXPECT_EQ(std::string(parte, 5) + resto, a);

  // Alternately, both open.
  fa.Posicionate64(0);
  TFicheroZKV fb;
  ASSERT_TRUE(fb.Abre(Nombre(ruta + "/B.png"), FZKV_READ | FZKV_BINARY));
  std::string leido_a, leido_b;
  for (size_t i = 0; i < a.size(); ++i) {
    char ca, cb;
    ASSERT_TRUE(fa.LeeBytes(&ca, 1));
    ASSERT_TRUE(fb.LeeBytes(&cb, 1));
    leido_a += ca;
    leido_b += cb;
  }
  EXPECT_EQ(leido_a, a);
  // B.png is longer, so only as many bytes as a.xml has were read from it.
  EXPECT_EQ(leido_b, b.substr(0, a.size()));
}

// A second member of an archive whose file is lent to a first one is found in the cached index: the
// archive's index is not read again (here it could not be: it was spoiled on disk after caching).
TEST_F(ArchivoMultiple, ASecondOpenMemberIsFoundInTheCachedIndex) {
  Paquete p = Normal();
  std::string ruta = Escribe("skin.qskin", p);
  TFicheroZKV fa;
  ASSERT_TRUE(fa.Abre(Nombre(ruta + "/a.xml"), FZKV_READ | FZKV_BINARY));
  std::string bytes = ReadFileBytes(ruta);
  int64_t indice = 0;
  // Rebuilds the index offset from its little-endian bytes, highest first.
  for (int i = 7; i >= 0; --i) indice = (indice << 8) | static_cast<unsigned char>(bytes[30 + i]);
  {
    // in together with out opens the file without truncating it. The inner block closes the
    // stream, so the change is on disk before the next member is opened.
    std::fstream f(ruta, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(indice);
    // Overwrites the index magic, which a fresh reading of the index would refuse.
    f.write("XXXX", 4);
  }
  TFicheroZKV fb;
  DString error;
  ASSERT_TRUE(fb.Abre(Nombre(ruta + "/B.png"), FZKV_READ | FZKV_BINARY, &error)) << error.c_str();
  EXPECT_EQ(LeeTodo(fb), p.miembros[1].datos);
  EXPECT_EQ(LeeTodo(fa), p.miembros[0].datos);
}

// Follows the cache through the number of archives it holds and the descriptors the process has
// open. Opening the same archive again adds nothing, and a third archive makes it drop both idle
// ones.
TEST_F(ArchivoMultiple, TheCacheKeepsTwoIdleArchivesOpen) {
  std::string r1 = Escribe("uno.qskin", Normal());
  std::string r2 = Escribe("dos.btrk", Normal());
  std::string r3 = Escribe("tres.bwpt", Normal());
  // Opens and closes one member, which leaves its archive idle in the cache. A failed ASSERT
  // leaves only this lambda, not the test.
  auto lee = [](const std::string& ruta) {
    TFicheroZKV f;
    ASSERT_TRUE(f.Abre(Nombre(ruta + "/a.xml"), FZKV_READ | FZKV_BINARY));
  };
  lee(r1);
  lee(r1);
  EXPECT_EQ(TArchivoMultipleReadR::Num_Opened(), 1);
  lee(r2);
  EXPECT_EQ(TArchivoMultipleReadR::Num_Opened(), 2);
  EXPECT_EQ(Descriptores(r1), 1);
  EXPECT_EQ(Descriptores(r2), 1);
  lee(r3);
  // The count falls from 2 to 1: uno.qskin and dos.btrk are both closed and only tres.bwpt
  // remains.
  EXPECT_EQ(TArchivoMultipleReadR::Num_Opened(), 1);
  EXPECT_TRUE(TArchivoMultipleReadR::Is_Opened(Nombre(r3)));
  EXPECT_EQ(Descriptores(r1), 0);
  EXPECT_EQ(Descriptores(r2), 0);
  EXPECT_EQ(Descriptores(r3), 1);

  // An archive a member is borrowing stays.
  TFicheroZKV abierto;
  ASSERT_TRUE(abierto.Abre(Nombre(r3 + "/a.xml"), FZKV_READ | FZKV_BINARY));
  lee(r1);
  lee(r2);
  EXPECT_TRUE(TArchivoMultipleReadR::Is_Opened(Nombre(r3)));
  EXPECT_EQ(LeeTodo(abierto), Normal().miembros[0].datos);

  // The provider goes while abierto still borrows the archive; the member is closed only
  // afterwards.
  TArchivoMultipleReadR::DeleteGlobals();
  EXPECT_EQ(TArchivoMultipleReadR::Num_Opened(), 0);
  EXPECT_EQ(TFicheroZKV::GetVirtualFat(), nullptr);
  abierto.Cierra();
}

TEST_F(ArchivoMultiple, AMemberOpenAtShutdownReadsOnAndClosesSafely) {
  Paquete p = Normal();
  const std::string& b = p.miembros[1].datos;
  std::string ruta = Escribe("skin.qskin", p);
  std::string otra = Escribe("otra.qskin", p);
  {
    // This member closes at the end of its block, so otra.qskin is idle at shutdown while
    // skin.qskin is still borrowed.
    TFicheroZKV idle;
    ASSERT_TRUE(idle.Abre(Nombre(otra + "/a.xml"), FZKV_READ | FZKV_BINARY));
  }
  TFicheroZKV abierto;
  ASSERT_TRUE(abierto.Abre(Nombre(ruta + "/B.png"), FZKV_READ | FZKV_BINARY));
  std::string leido(100, '\0');
  ASSERT_TRUE(abierto.LeeBytes(leido.data(), 100));

  TArchivoMultipleReadR::DeleteGlobals();
  EXPECT_EQ(TArchivoMultipleReadR::Num_Opened(), 0);
  // The idle archive is closed; the borrowed one stays open for its member.
  EXPECT_EQ(Descriptores(otra), 0);
  EXPECT_EQ(Descriptores(ruta), 1);
  // The remaining 69900 bytes are read after the provider is gone, and must join the first 100
  // without a gap.
  std::string resto(b.size() - 100, '\0');
  ASSERT_TRUE(abierto.LeeBytes(resto.data(), static_cast<int>(resto.size())));
  EXPECT_EQ(leido + resto, b);
  EXPECT_TRUE(abierto.eof());
  EXPECT_TRUE(abierto.Cierra());

  // A provider made again serves the archive afresh.
  TArchivoMultipleReadR::CreateGlobals();
  TFicheroZKV otra_vez;
  ASSERT_TRUE(otra_vez.Abre(Nombre(ruta + "/a.xml"), FZKV_READ | FZKV_BINARY));
  EXPECT_EQ(LeeTodo(otra_vez), p.miembros[0].datos);
}

TEST_F(ArchivoMultiple, ExistenceIsKnownOnlyForCachedArchives) {
  std::string ruta = Escribe("skin.qskin", Normal());
  TArchivoMultipleReadR* proveedor = TArchivoMultipleReadR::Provider();
  ASSERT_NE(proveedor, nullptr);
  // The archive is on disk and does hold a.xml, but the answer comes from cached indexes alone, so
  // it is false until some member has been opened.
  EXPECT_FALSE(proveedor->Verifica_Existencia_Archivo_2(Nombre(ruta + "/a.xml")));
  {
    TFicheroZKV f;
    ASSERT_TRUE(f.Abre(Nombre(ruta + "/B.png"), FZKV_READ | FZKV_BINARY));
  }
  EXPECT_TRUE(proveedor->Verifica_Existencia_Archivo_2(Nombre(ruta + "/a.xml")));
  EXPECT_TRUE(proveedor->Verifica_Existencia_Archivo_2(Nombre(ruta + "/A.XML")));
  EXPECT_FALSE(proveedor->Verifica_Existencia_Archivo_2(Nombre(ruta + "/c.xml")));
}

// For "qskin" and "hmap" the file must exist; for "btrk" and "bwpt", in either case of letters,
// the extension alone is enough.
TEST_F(ArchivoMultiple, SmellServesPacketsByExtension) {
  std::string skin = Escribe("s.qskin", Normal());
  TArchivoMultipleRead lector;
  EXPECT_TRUE(lector.Smell(Nombre(skin)));
  EXPECT_FALSE(lector.Smell(Nombre(dir_ + "/falta.qskin")));
  EXPECT_FALSE(lector.Smell(Nombre(dir_ + "/falta.hmap")));
  EXPECT_TRUE(lector.Smell(Nombre(dir_ + "/falta.btrk")));
  EXPECT_TRUE(lector.Smell(Nombre(dir_ + "/falta.BWPT")));
  EXPECT_FALSE(lector.Smell(Nombre(dir_ + "/carpeta")));
}

TEST_F(ArchivoMultiple, TheMemberListNamesEveryStoredMemberInIndexOrder) {
  std::string ruta = Escribe("lista.qskin", Normal());
  Vector<TStringNomFitx> lista(10, 10);
  ASSERT_TRUE(TFicheroZKV::GetMultipleFileList(Nombre(ruta), lista));
  std::vector<std::string> nombres;
  for (int32_t i = 0; i < lista.Count(); ++i) nombres.push_back(lista[i].c_str());
  // Taken from Nombre and not from ruta, so that the expected names carry the path in the form the
  // list uses.
  std::string base = Nombre(ruta).c_str();
  EXPECT_EQ(nombres, (std::vector<std::string>{base + "\\a.xml", base + "\\B.png", base + "\\vacio.txt"}));

  Paquete roto = Normal();
  roto.version = 3;
  EXPECT_FALSE(TFicheroZKV::GetMultipleFileList(Nombre(Escribe("rota.qskin", roto)), lista));
}

// The record starts at 3221225489, above the 2147483647 that a signed 32-bit offset can hold. The
// archive is laid out by hand here, so it also documents the format.
TEST_F(ArchivoMultiple, MembersBeyondTwoGibibytesReadRight) {
  // A sparse file: the record lies 3 GiB into it.
  const int64_t lejos = (int64_t{3} << 30) + 17;
  std::string datos = "lejos de todo";
  std::string s = "QuorvGPS File Packet file";
  // The signature has 25 characters, padded to 26 with a zero byte. Version (4 bytes) and index
  // offset (8) follow, which is why the index begins at 38.
  s.resize(26, '\0');
  Pon<int32_t>(s, 1);
  Pon<int64_t>(s, 38);
  Pon<int32_t>(s, 0x5234AABB);
  Pon<int32_t>(s, 1);
  // An index entry is the name length, the name with a closing zero, the record's offset and the
  // data size.
  Pon<uint16_t>(s, 5);
  s += "z.dat";
  s.push_back('\0');
  Pon<int64_t>(s, lejos);
  Pon<int64_t>(s, static_cast<int64_t>(datos.size()));
  std::string registro;
  // The record repeats size, name length and name before the data; these are compared with the
  // index when the member is opened.
  Pon<int64_t>(registro, static_cast<int64_t>(datos.size()));
  Pon<int32_t>(registro, 5);
  registro += "z.dat" + datos;
  std::string ruta = dir_ + "/grande.qskin";
  {
    std::ofstream o(ruta, std::ios::binary);
    o.write(s.data(), static_cast<std::streamsize>(s.size()));
    // Seeking past the end before writing leaves a hole that reads as zeros and, on file systems
    // with sparse files, takes no disk space.
    o.seekp(lejos);
    o.write(registro.data(), static_cast<std::streamsize>(registro.size()));
    ASSERT_TRUE(o.good());
  }
  for (const char* ext : {"qskin", "hmap"}) {
    SCOPED_TRACE(ext);
    std::string nombre = dir_ + "/grande." + ext;
    // The file is renamed rather than written again. The comma keeps both the rename and the
    // update of ruta under the if; on the first pass the names are equal and nothing happens.
    if (nombre != ruta) std::filesystem::rename(ruta, nombre), ruta = nombre;
    TFicheroZKV f;
    DString error;
    ASSERT_TRUE(f.Abre(Nombre(ruta + "/z.dat"), FZKV_READ | FZKV_BINARY, &error)) << error.c_str();
    EXPECT_EQ(LeeTodo(f), datos);
  }
}

// Four threads open, read and close members of three archives, more than the two idle ones the
// cache keeps, so archives come and go while others are being read. There is no fixture, so the
// provider is made and removed here.
TEST(ArchivoMultipleThreads, MembersReadFromSeveralThreadsAtOnce) {
  std::string dir = quorv_test::NewTempSubdir("hilos");
  TArchivoMultipleReadR::CreateGlobals();
  Paquete p;
  for (int i = 0; i < 8; ++i) {
    std::string nombre(1, 'm');
    nombre.push_back(static_cast<char>('0' + i));
    nombre += ".bin";
    // Sizes run from 5000 to 26000 bytes and each member has its own seed, so bytes from a wrong
    // member do not match.
    p.miembros.push_back({nombre, Datos(static_cast<size_t>(5000 + 3000 * i), static_cast<unsigned>(i))});
  }
  std::vector<std::string> rutas;
  for (const char* nombre : {"/h.qskin", "/h.hmap", "/h.btrk"}) {
    rutas.push_back(dir + nombre);
    ASSERT_TRUE(WriteFileBytes(rutas.back(), p.Bytes()));
  }
  std::atomic<int> fallos{0};
  std::vector<std::thread> hilos;
  for (int h = 0; h < 4; ++h) {
    hilos.emplace_back([&, h] {
      for (int vuelta = 0; vuelta < 40; ++vuelta) {
        // In the first round the threads take members 0, 3, 6 and 1 of the same archive.
        const auto& m = p.miembros[static_cast<size_t>((h * 3 + vuelta) % 8)];
        TFicheroZKV f;
        // Failures are counted in an atomic and checked once at the end, since a failed ASSERT
        // would only return from the lambda.
        if (!f.Abre(Nombre(rutas[static_cast<size_t>(vuelta % 3)] + "/" + m.nombre), FZKV_READ | FZKV_BINARY)) {
          ++fallos;
          continue;
        }
        // Small reads, so that the threads' reads interleave.
        std::string leido;
        char trozo[97];
        for (int64_t resto = f.FileSize64(); resto > 0;) {
          int n = resto < 97 ? static_cast<int>(resto) : 97;
          // A failed read leaves leido short, and the comparison below counts it as one failure.
          if (!f.LeeBytes(trozo, n)) break;
          leido.append(trozo, static_cast<size_t>(n));
          resto -= n;
        }
        if (leido != m.datos) ++fallos;
      }
    });
  }
  // The threads must finish before the count is read and before DeleteGlobals takes away the
  // provider they use.
  for (auto& t : hilos) t.join();
  EXPECT_EQ(fallos.load(), 0);
  TArchivoMultipleReadR::DeleteGlobals();
}

}  // namespace
