/*
 * Writes small files with known bytes and checks what TFicheroZKV reads from them or leaves in
 * them as text and as binary. The FicheroTexto tests run once per back end: SetUp makes a folder,
 * Abre stores the bytes on disk and reopens them with the back end's flag, and the test then reads
 * through f_. The FicheroTextoEscritura tests share the path ruta_ and mostly write through one
 * object, let it go out of scope, and then compare the raw bytes or read them back with another.
 * Those that change DUString::default_codepage change state of the whole process, which TearDown
 * sets back to 0.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/base/dstring.h"
#include "engine/base/dustring.h"
#include "engine/base/error_texto.h"
#include "engine/base/fichero_zkv.h"
#include "engine/base/fichero_zkv_datos.h"
#include "engine/base/temps.h"
#include "platform/file_system.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"

namespace {

using quorv_test::ReadFileBytes;
using quorv_test::WriteFileBytes;

using quorv_test::Nombre;

// Text files are read on every way the bytes can arrive: stream, handle and handle with cache.
class FicheroTexto : public ::testing::TestWithParam<int> {
 protected:
  // The parameter goes into the folder name, so the back ends do not work on the same f.txt.
  void SetUp() override { dir_ = quorv_test::NewTempSubdir("texto" + std::to_string(GetParam())); }
  // Writes the bytes and opens them for text reading.
  void Abre(const std::string& bytes, int extra = 0) {
    std::string ruta = dir_ + "/f.txt";
    ASSERT_TRUE(WriteFileBytes(ruta, bytes));
    // GetParam() is a mode flag here, and 0 adds nothing, which leaves the stream back end. A
    // failed ASSERT returns from this helper but not from the test that called it.
    ASSERT_TRUE(f_.Abre(Nombre(ruta), FZKV_READ | FZKV_TEXT | GetParam() | extra));
  }
  std::string dir_;
  TFicheroZKV f_;
};

TEST_P(FicheroTexto, GetLineaSkipsCommentsAndEmptyLinesAndCountsLines) {
  Abre("; comment\n\nuno dos   \r\n\r\n  tres\t;x\rVOID\nab ;c");
  DString linea;
  EXPECT_EQ(f_.get_linea(linea), 2);
  EXPECT_STREQ(linea.c_str(), "uno dos");
  EXPECT_EQ(f_.get_linea(linea), 4);  // a CR LF pair is one line end
  EXPECT_STREQ(linea.c_str(), "tres");
  EXPECT_EQ(f_.get_linea(linea), 5);
  EXPECT_STREQ(linea.c_str(), "");  // VOID is an empty line, not a skipped one
  EXPECT_FALSE(f_.eof());
  EXPECT_EQ(f_.get_linea(linea), 6);
  EXPECT_STREQ(linea.c_str(), "ab");
  EXPECT_TRUE(f_.eof());
  EXPECT_EQ(f_.get_linea(linea), 6);
  EXPECT_STREQ(linea.c_str(), "");
}

TEST_P(FicheroTexto, ANulByteNeverHidesTheRestOfALineFromTheTokens) {
  // The explicit length 13 is needed because the literal holds a NUL, where a plain char*
  // constructor would stop after "1 2". The NUL ends the token 2 just as a blank would, and 3 and
  // 4 still follow.
  Abre(std::string("1 2\0 3 4\n5 6\n", 13));
  int v[6] = {0, 0, 0, 0, 0, 0};
  for (int& x : v) f_ >> x;
  EXPECT_EQ(std::vector<int>(v, v + 6), (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

// Lines are read in runs of the back end's buffer or the cache's window; whatever falls on a run's
// edge (a CR LF pair, a comment, blanks, a line longer than the maximum, NUL and 0xFF bytes), the lines,
// their numbers and the end are those of the byte-wise reading of the memory file.
TEST_P(FicheroTexto, LinesAcrossBufferEdgesReadAsByteWise) {
  std::string bytes;
  uint32_t x = 99;
  // A linear congruential generator with the fixed seed 99 gives the same bytes on every run, so a
  // failure can be repeated. The upper 16 bits are used because the low bits of such a generator
  // have short periods.
  auto azar = [&x](uint32_t n) { return ((x = x * 1103515245u + 12345u) >> 16) % n; };
  const char* trozos[] = {"\r\n", "\n", "\r", " ", "\t", ";comment", "VOID", "\xFF", "word", "12 34", "  x  ", "\n\n"};
  while (bytes.size() < 300000) {
    // Of 1000 values, 0 to 2 give a line of 20000 to 22999 characters, 3 to 9 give a NUL byte, and
    // the rest pick one of the twelve pieces.
    uint32_t r = azar(1000);
    if (r < 3) bytes += std::string(20000 + azar(3000), 'L');  // past the line maximum
    else if (r < 10) bytes += std::string(1, '\0');
    else bytes += trozos[r % 12];
  }
  // The last line has to hold text. A final VOID would give an empty text at the end of the file,
  // which the loop below takes as its stop.
  bytes += "\nend\n";
  TFicheroZKVdatos memoria(FZKV_READ | FZKV_TEXT, bytes.data(), static_cast<int>(bytes.size()));
  Abre(bytes);
  DString a, b;
  int lineas = 0;
  for (;;) {
    int na = memoria.get_linea(a);
    int nb = f_.get_linea(b);
    ASSERT_EQ(std::string(b.c_str()), std::string(a.c_str())) << "line " << lineas;
    ASSERT_EQ(nb, na) << "line " << lineas;
    // An empty text alone does not mean the end, since VOID also gives one; it has to come
    // together with eof().
    if (a.IsEmpty() && memoria.eof()) break;
    // The memory file has not ended at this point, so an empty text with eof() on f_ would mean
    // that the back end stopped early.
    ASSERT_FALSE(b.IsEmpty() && f_.eof()) << "line " << lineas;
    ++lineas;
  }
  EXPECT_TRUE(f_.eof());
  EXPECT_EQ(f_.GetLineas(), memoria.GetLineas());
  // Guards against a loop that ends after a few lines and so compares almost nothing.
  EXPECT_GT(lineas, 500);
}

TEST_P(FicheroTexto, GetLineaKeepsAtMostMaxMinusOneCharacters) {
  Abre("abcdefghij\nsiguiente\n");
  DString linea;
  // The maximum counts the terminating NUL, so 5 leaves room for "abcd". The rest of the line is
  // dropped and not handed to the next call, which starts at "siguiente".
  f_.get_linea(linea, 5);
  EXPECT_STREQ(linea.c_str(), "abcd");
  f_.get_linea(linea, 5);
  EXPECT_STREQ(linea.c_str(), "sigu");
}

TEST_P(FicheroTexto, ByteFFAndNulAreCharactersOfTheLine) {
  // The literals are split because a hex escape takes every hex digit after it: "\xFFb" would be
  // one escape, not 0xFF and 'b'. The pieces add up to 4 + 4 + 4 + 1 + 2 = 15 bytes.
  Abre(std::string("a\xFF" "b\n" "c\0d\n" "e\xFF\r\n" "\n" "\0" "f", 15));
  DString linea;
  EXPECT_EQ(f_.get_linea(linea), 0);
  EXPECT_STREQ(linea.c_str(), "a\xFF" "b");
  EXPECT_EQ(f_.get_linea(linea), 1);
  // The length is given so that the comparison goes past the NUL inside the line; EXPECT_STREQ
  // would stop after "c".
  EXPECT_EQ(std::string(linea.c_str(), 3), std::string("c\0d", 3));
  EXPECT_EQ(f_.get_linea(linea), 2);
  EXPECT_STREQ(linea.c_str(), "e\xFF");

  // The second pass reads the same bytes with get_linea_CR, which also delivers the empty fourth
  // line that get_linea would skip.
  f_.Posicionate64(0);
  struct {
    std::string linea;
  } esperadas[] = {{"a\xFF" "b"}, {std::string("c\0d", 3)}, {"e\xFF"}, {""}, {std::string("\0f", 2)}};
  for (const auto& e : esperadas) {
    ASSERT_TRUE(f_.get_linea_CR(linea));
    EXPECT_EQ(std::string(linea.c_str(), e.linea.size()), e.linea);
    // The terminator must come right after the expected length, which shows that nothing extra was
    // kept, such as the CR of "e\xFF\r\n".
    EXPECT_EQ(linea.c_str()[e.linea.size()], 0);
  }
  EXPECT_FALSE(f_.get_linea_CR(linea));
  EXPECT_TRUE(f_.eof());
}

// LF, CR LF and a lone CR each end one line, so "b\r\n\r\n" is "b" and one empty line, not three.
// The last line needs no line end. The end of the file shows in the false result, because an empty
// text is a valid line here.
TEST_P(FicheroTexto, GetLineaCRKeepsEmptyLinesOfEveryLineEnd) {
  Abre("a\n\nb\r\n\r\nc\rd");
  const char* esperadas[] = {"a", "", "b", "", "c", "d"};
  DString linea;
  for (const char* e : esperadas) {
    ASSERT_TRUE(f_.get_linea_CR(linea));
    EXPECT_STREQ(linea.c_str(), e);
  }
  EXPECT_FALSE(f_.get_linea_CR(linea));
}

// Line ends separate tokens like blanks do, and they are counted on the way: after the third line
// GetLineas() is 3. Integers may have a sign or a 0x prefix, so 0x1f gives 16 + 15 = 31.
TEST_P(FicheroTexto, TokensOfOneLineAndOfForeignTextStayApart) {
  Abre("1 2\n3 4\n  -5\t0x1f\n");
  int v[6] = {};
  for (int& x : v) f_ >> x;
  EXPECT_EQ(v[0], 1);
  EXPECT_EQ(v[1], 2);
  EXPECT_EQ(v[2], 3);
  EXPECT_EQ(v[3], 4);
  EXPECT_EQ(v[4], -5);
  EXPECT_EQ(v[5], 31);
  EXPECT_EQ(f_.GetLineas(), 3);
}

// The UTF-8 mark gives 65001, either two-byte mark gives 0 and a file without mark gives 1, also
// when it is empty. A recognised mark is not part of the first line. An 0xEF that does not start a
// full mark is ordinary text, so it must still be there when the line is read.
TEST_P(FicheroTexto, BytesOrderMarksChooseTheCodePage) {
  struct Caso {
    std::string bytes;
    int codepage;
    const char* linea;
  } casos[] = {
      {"\xEF\xBB\xBFuno", 65001, "uno"},
      {"\xEF" "Auno", 1, "\xEF" "Auno"},
      {"\xFF\xFEuno", 0, "uno"},
      {"\xFE\xFFuno", 0, "uno"},
      {"uno", 1, "uno"},
      {"", 1, ""},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.linea);
    // The fixture's object is used again for the next case, so the previous file is closed first.
    // On the first pass nothing is open yet.
    f_.Cierra();
    Abre(caso.bytes);
    EXPECT_EQ(f_.GetCodepageFichero(), caso.codepage);
    DString linea;
    f_.get_linea(linea);
    EXPECT_STREQ(linea.c_str(), caso.linea);
  }
}

// The lambda gives the instances readable names in the test output in place of their index.
INSTANTIATE_TEST_SUITE_P(BackEnds, FicheroTexto, ::testing::Values(0, FZKV_HANDLE, FZKV_HANDLE_CACHE),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return info.param == 0 ? std::string("Stream")
                                  : info.param == FZKV_HANDLE ? std::string("Handle")
                                                              : std::string("Cache");
                         });

class FicheroTextoEscritura : public ::testing::Test {
 protected:
  void SetUp() override { ruta_ = quorv_test::NewTempSubdir("escritura") + "/t.txt"; }
  // The default code page is static and outlives the test, so it is put back here even when an
  // ASSERT leaves the test early.
  void TearDown() override { DUString::default_codepage = 0; }
  std::string ruta_;
};

TEST_F(FicheroTextoEscritura, TokensWrittenReadBackWithTheirSeparators) {
  {
    TFicheroZKV f;
    ASSERT_TRUE(f.Abre(Nombre(ruta_), FZKV_WRITE | FZKV_TEXT));
    f.SetVersion(3);
    f << 12 << static_cast<short int>(-7) << true << 2.5 << 1.75f << static_cast<long long>(-123456789012LL)
      << 'x' << "palabra";
    // The result counts the formatted characters "5-z\n", which are 4. The separator that follows
    // them in the file is not included.
    EXPECT_EQ(f.fprintf("%d-%s\n", 5, "z"), 4);
    f << 99u;
  }
  // The version is the first token of the file, and 1.75f is stored as 1.7, which is why the float
  // is compared with 1.7 further down.
  EXPECT_EQ(ReadFileBytes(ruta_), "3 12 -7 1 2.5 1.7 -123456789012 x palabra 5-z\n 99 ");
  TFicheroZKV f;
  // FZKV_VERSION makes the open take the leading 3 as the version. The first value read after it
  // is therefore 12.
  ASSERT_TRUE(f.Abre(Nombre(ruta_), FZKV_READ | FZKV_TEXT | FZKV_VERSION));
  EXPECT_EQ(f.GetVersion(), 3);
  int i = 0;
  short int s = 0;
  bool b = false;
  double d = 0;
  float fl = 0;
  long long ll = 0;
  char c = 0;
  DString palabra;
  DString formato;
  unsigned int u = 0;
  // The order has to match the writes, as the text carries no types. The char works because
  // reading the number before it also uses up the separator; otherwise it would get the blank and
  // not 'x'.
  f >> i >> s >> b >> d >> fl >> ll >> c >> palabra >> formato >> u;
  EXPECT_EQ(i, 12);
  EXPECT_EQ(s, -7);
  EXPECT_TRUE(b);
  EXPECT_EQ(d, 2.5);
  EXPECT_FLOAT_EQ(fl, 1.7f);
  EXPECT_EQ(ll, -123456789012LL);
  EXPECT_EQ(c, 'x');  // a character is the next byte, not a token
  EXPECT_STREQ(palabra.c_str(), "palabra ");  // the separator after a word that is not last stays
  EXPECT_STREQ(formato.c_str(), "5-z");
  EXPECT_EQ(u, 99u);
}

TEST_F(FicheroTextoEscritura, FprintfCutsAt2047CharactersAndUsesThePoint) {
  std::string largo(3000, 'q');
  {
    TFicheroZKV f;
    ASSERT_TRUE(f.Abre(Nombre(ruta_), FZKV_WRITE | FZKV_TEXT));
    // With separator 0 nothing is put between two outputs, so the file holds exactly the formatted
    // characters.
    f.SetSeparadorToken(0);
    EXPECT_EQ(f.fprintf("%.2f|", 1.5), 5);
    // The result is the number of characters written, 2047, not the 3000 the full text would need
    // as with C's snprintf.
    EXPECT_EQ(f.fprintf("%s", largo.c_str()), 2047);
  }
  EXPECT_EQ(ReadFileBytes(ruta_), "1.50|" + largo.substr(0, 2047));
}

TEST_F(FicheroTextoEscritura, TheUtf8MarkIsWrittenOnlyForTheUtf8DefaultCodePage) {
  struct Caso {
    int codepage_defecto;
    int modo;
    bool marca;
  } casos[] = {
      {65001, FZKV_WRITE | FZKV_TEXT, true},
      {65001, FZKV_WRITE | FZKV_TEXT | FZKV_NO_BOM, false},
      {65001, FZKV_WRITE | FZKV_BINARY, false},
      {1252, FZKV_WRITE | FZKV_TEXT, false},
      {65001, FZKV_READWRITE | FZKV_TEXT, false},
  };
  for (const Caso& caso : casos) {
    DUString::default_codepage = caso.codepage_defecto;
    {
      TFicheroZKV f;
      ASSERT_TRUE(f.Abre(Nombre(ruta_), caso.modo));
      f.GuardaBytes("a", 1);
      // One byte is already in the file, so this call must add nothing. A mark can only stand at
      // the very start.
      f.Guarda_BOM(65001);  // not at the start any more
    }
    EXPECT_EQ(ReadFileBytes(ruta_), caso.marca ? "\xEF\xBB\xBF" "a" : "a");
  }
}

// Opening succeeds in both modes, and the refusal comes as a TErrorTexto when a token is asked
// for. Read-write access does not count as text reading, even with FZKV_TEXT.
TEST_F(FicheroTextoEscritura, TextReadingNeedsTheTextAndReadBits) {
  ASSERT_TRUE(WriteFileBytes(ruta_, "12 13"));
  for (int modo : {FZKV_READ | FZKV_BINARY, FZKV_READWRITE | FZKV_TEXT}) {
    TFicheroZKV f;
    ASSERT_TRUE(f.Abre(Nombre(ruta_), modo));
    DString token;
    try {
      f.get_dato_texto(token);
      ADD_FAILURE() << "mode " << modo;
    } catch (TErrorTexto const& e) {
      EXPECT_STREQ(e.Texto(), "Error en get_dato_texto");
    }
  }
}

TEST_F(FicheroTextoEscritura, PushBackSkipAndReadingUpToStops) {
  ASSERT_TRUE(WriteFileBytes(ruta_, "  \t key=value;rest\nlast"));
  TFicheroZKV f;
  ASSERT_TRUE(f.Abre(Nombre(ruta_), FZKV_READ | FZKV_TEXT));
  // Skips the four leading bytes, two blanks, a tab and a blank, and stops before 'k'.
  f.Skip(" \t");
  DString clave;
  // The stop character is consumed but not stored, so the next read starts at "value" and not at
  // '='.
  EXPECT_TRUE(f.Lee_Str_Hasta(clave, '='));
  EXPECT_STREQ(clave.c_str(), "key");
  DString valor;
  char parada = 0;
  EXPECT_TRUE(f.Lee_Str_Hasta_alguno(valor, ";\n", parada));
  EXPECT_STREQ(valor.c_str(), "value");
  EXPECT_EQ(parada, ';');
  // What is pushed back last is read first, while a string keeps its own order: '>' comes before
  // "re", and then the unread "rest" follows.
  f.Unget("re");
  f.Unget('>');
  DString todo;
  // No '#' exists, so the result is false, but the text up to the end of the file is still
  // delivered.
  EXPECT_FALSE(f.Lee_Str_Hasta(todo, '#'));
  EXPECT_STREQ(todo.c_str(), ">rerest\nlast");
  EXPECT_TRUE(f.eof());

  f.Posicionate64(4);
  DString resto;
  EXPECT_TRUE(f.Lee_Todo_Str(resto));
  EXPECT_STREQ(resto.c_str(), "key=value;rest\nlast");
}

// In text the date contains a blank and a two-digit year, yet it reads back as one value with the
// year 2024. In binary it is a row of 4-byte little-endian integers.
TEST_F(FicheroTextoEscritura, DatesAndTimeDifferencesInTextAndBinary) {
  TTemps fecha(2024, 3, 5, 14, 7, 9);
  {
    TFicheroZKV f;
    ASSERT_TRUE(f.Abre(Nombre(ruta_), FZKV_WRITE | FZKV_TEXT));
    f << fecha << TDifTemps(90.5) << 7;
  }
  EXPECT_EQ(ReadFileBytes(ruta_), "05-MAR-24 14:07:09 90.5 7 ");
  {
    TFicheroZKV f;
    ASSERT_TRUE(f.Abre(Nombre(ruta_), FZKV_READ | FZKV_TEXT));
    TTemps leida;
    TDifTemps dif;
    int siete = 0;
    f >> leida >> dif >> siete;
    EXPECT_TRUE(leida == fecha);
    EXPECT_EQ(dif.segundos, 90.5);
    EXPECT_EQ(siete, 7);
  }
  {
    TFicheroZKV f;
    ASSERT_TRUE(f.Abre(Nombre(ruta_), FZKV_WRITE | FZKV_BINARY));
    f << fecha << TDifTemps(-2.0);
  }
  std::string bytes = ReadFileBytes(ruta_);
  ASSERT_EQ(bytes.size(), 36u);
  // After the first integer come day 5, month 3, year 0xE8 + 7 * 256 = 2024, hour octal 16 = 14
  // and minute 7. The length 24 is needed because of the NULs.
  EXPECT_EQ(bytes.substr(0, 24), std::string("\0\0\0\0\5\0\0\0\3\0\0\0\xE8\7\0\0\16\0\0\0\7\0\0\0", 24));
  TFicheroZKV f;
  ASSERT_TRUE(f.Abre(Nombre(ruta_), FZKV_READ | FZKV_BINARY));
  TTemps leida;
  TDifTemps dif;
  f >> leida >> dif;
  EXPECT_TRUE(leida == fecha);
  EXPECT_EQ(dif.segundos, -2.0);
}

TEST_F(FicheroTextoEscritura, TheNullDateReadsBackAsTheNullDate) {
  {
    TFicheroZKV f;
    ASSERT_TRUE(f.Abre(Nombre(ruta_), FZKV_WRITE | FZKV_TEXT));
    f << TTemps() << 7;
  }
  TFicheroZKV f;
  ASSERT_TRUE(f.Abre(Nombre(ruta_), FZKV_READ | FZKV_TEXT));
  // Starts as a real date, so a null result can only come from the read. The 7 after it shows that
  // the null date takes up no more than its own text.
  TTemps leida(2001, 2, 3, 4, 5, 6);
  int siete = 0;
  f >> leida >> siete;
  EXPECT_TRUE(leida.Is_Null()) << ReadFileBytes(ruta_);
  EXPECT_EQ(siete, 7);
}

// Read text arrives in the program's code page: from UTF-8 after its mark, from 1252 otherwise. iconv
// makes the UTF-8 side.
TEST_F(FicheroTextoEscritura, ReadTextIsConvertedOnceIntoTheDefaultCodePage) {
  // Without iconv there is no independent UTF-8 text to compare with, so the test ends here.
  if (!quorv_test::HavePeer("iconv")) return;
  std::string ansi = "ca\xF1\xF3n \xE9t\xE9\n";
  std::string ansi_ruta = ruta_ + ".1252";
  ASSERT_TRUE(WriteFileBytes(ansi_ruta, ansi));
  ASSERT_EQ(quorv_test::RunCommand("iconv -f CP1252 -t UTF-8 '" + ansi_ruta + "' > '" + ruta_ + ".utf8'"), 0);
  std::string utf8 = ReadFileBytes(ruta_ + ".utf8");
  ASSERT_TRUE(WriteFileBytes(ruta_, "\xEF\xBB\xBF" + utf8));

  // A UTF-8 file read by a 1252 program: lines, tokens (whose rest is read later) and the whole text.
  TFicheroZKV f;
  ASSERT_TRUE(f.Abre(Nombre(ruta_), FZKV_READ | FZKV_TEXT));
  EXPECT_EQ(f.GetCodepageFichero(), 65001);
  DString primero;
  DString segundo;
  f >> primero >> segundo;
  EXPECT_STREQ(primero.c_str(), "ca\xF1\xF3n ");
  EXPECT_STREQ(segundo.c_str(), "\xE9t\xE9");
  // Offset 3 is the first byte after the mark. Moving there must not lose the file's code page, as
  // the text is still converted.
  f.Posicionate64(3);
  DString todo;
  ASSERT_TRUE(f.Lee_Todo_Str(todo));
  EXPECT_STREQ(todo.c_str(), ansi.c_str());
  f.Cierra();

  // A file without mark read by a UTF-8 program.
  DUString::default_codepage = 65001;
  ASSERT_TRUE(f.Abre(Nombre(ansi_ruta), FZKV_READ | FZKV_TEXT));
  EXPECT_EQ(f.GetCodepageFichero(), 1);
  DString linea;
  f.get_linea(linea);
  // get_linea drops the line end, so it is added again before comparing with the whole file.
  EXPECT_EQ(std::string(linea.c_str()) + "\n", utf8);
  f.Cierra();

  // Binary strings follow the code page a reader sets.
  DUString::default_codepage = 0;
  {
    TFicheroZKV w;
    ASSERT_TRUE(w.Abre(Nombre(ruta_), FZKV_WRITE | FZKV_BINARY));
    // Six bytes are two letters and two characters of two bytes each, so no character is cut in
    // half. They read back as four bytes in 1252.
    w << utf8.substr(0, 6).c_str();
  }
  ASSERT_TRUE(f.Abre(Nombre(ruta_), FZKV_READ | FZKV_BINARY));
  f.SetCodepageFichero(65001);
  DString binario;
  f >> binario;
  EXPECT_STREQ(binario.c_str(), "ca\xF1\xF3");
}

// ---- Binary strings ----

TEST_F(FicheroTextoEscritura, BinaryStringsUseTheLengthWidthAndRefuseBadLengths) {
  {
    TFicheroZKV f;
    ASSERT_TRUE(f.Abre(Nombre(ruta_), FZKV_WRITE | FZKV_BINARY));
    f << "" << "abc";
    DString largo;
    largo.rellena('x', 65536);
    try {
      f << largo;
      ADD_FAILURE() << "a 65536-byte text was written";
    } catch (TErrorTexto const& e) {
      EXPECT_NE(std::strstr(e.Texto(), "65535"), nullptr);
    }
  }
  EXPECT_EQ(ReadFileBytes(ruta_), std::string("\0\0\0\3\0abc\0", 9));

  struct Caso {
    int ancho;
    std::string bytes;
    const char* texto;
  } casos[] = {
      {1, std::string("\3abc\0", 5), "abc"},
      {4, std::string("\2\0\0\0ab\0", 7), "ab"},
      {2, std::string("\0\0", 2), ""},  // the NUL of an empty text is missing
      {2, std::string("\xFF\xFF" "abc\0", 6), ""},
      {4, std::string("\xFF\xFF\xFF\xFF", 4), ""},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.ancho);
    ASSERT_TRUE(WriteFileBytes(ruta_, caso.bytes));
    TFicheroZKV f;
    ASSERT_TRUE(f.Abre(Nombre(ruta_), FZKV_READ | FZKV_BINARY | FZKV_HANDLE));
    f.SetLongitudStr(caso.ancho);
    // The old content makes sure that a refused length empties the text and does not just leave it
    // alone.
    DString texto("previo");
    f >> texto;
    EXPECT_STREQ(texto.c_str(), caso.texto);
    EXPECT_TRUE(f.eof());
  }
}

// Serialize writes or reads depending on how the file was opened, and returns the offset where the
// string starts. The second string starts at 4 in text, after "uno" and its separator, and at 6 in
// binary, after 2 length bytes, 3 characters and a NUL.
TEST_F(FicheroTextoEscritura, DStringReadAndSerializeFollowTheFileMode) {
  for (int tipo : {FZKV_TEXT, FZKV_BINARY}) {
    SCOPED_TRACE(tipo);
    {
      TFicheroZKV f;
      ASSERT_TRUE(f.Abre(Nombre(ruta_), FZKV_WRITE | tipo | FZKV_NO_BOM));
      DString a("uno");
      DString vacio;
      EXPECT_EQ(a.Serialize(f), 0);
      EXPECT_EQ(vacio.Serialize(f), tipo == FZKV_TEXT ? 4 : 6);
    }
    TFicheroZKV f;
    ASSERT_TRUE(f.Abre(Nombre(ruta_), FZKV_READ | tipo));
    DString a;
    EXPECT_EQ(a.Serialize(f), 0);
    EXPECT_STREQ(a.c_str(), "uno");
    if (tipo == FZKV_BINARY) {
      DString b("x");
      EXPECT_EQ(b.Read(f), 6);
      EXPECT_STREQ(b.c_str(), "");
    }
  }
}

}  // namespace
