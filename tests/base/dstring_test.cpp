/*
 * Pins down how DString manages its buffer, its code page and its float precision, how the
 * non-owning CDString view differs from it, and how a string is written to and read from a stream.
 * Many checks compare exact capacities, so a change to a growth rule shows up here first. The
 * difference between a string without a buffer and an empty string that has one runs through most
 * tests. Tests whose result depends on the process-wide default code page set it through a
 * DefaultCodepage object.
 */
#include "engine/base/dstring.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/base/dustring.h"
#include "engine/base/error_texto.h"
#include "tests/support/test_env.h"
#include "tests/support/default_codepage.h"

using quorv_test::DefaultCodepage;

namespace {

std::string quorv_test_path(char const* name) { return quorv_test::TempDir() + "/" + name; }

}  // namespace

TEST(DString, WithoutBufferReadsAsTheSharedEmptyText) {
  DString s;
  EXPECT_EQ(s.c_ptr(), nullptr);
  EXPECT_NE(s.c_str(), nullptr);
  EXPECT_STREQ(s.c_str(), "");
  EXPECT_EQ(s.c_str(), CDString::Get_str_null());
  EXPECT_EQ(s.strlen(), 0);
  EXPECT_TRUE(s.IsEmpty());
  EXPECT_TRUE(s.is_null());
  EXPECT_EQ(s.clentot(), 0);
  EXPECT_EQ(s.memsize(), 0);
  EXPECT_EQ(s.Ultimo_Caracter(), 0);
  // The object is as wide as one pointer, so capacity, code page and precision have no room in it
  // and must be kept with the buffer.
  EXPECT_EQ(sizeof(DString), sizeof(char*));
}

TEST(DString, GrowthRuleOfTheCapacity) {
  DString s("abc");
  EXPECT_EQ(s.clentot(), 18);  // 3 + 2 + 13
  EXPECT_EQ(s.memsize(), 18 + 8);
  char const* bloque = s.c_ptr();
  while (s.strlen() < 16) s += 'x';
  // Appending asks for two bytes more than the text: 16 + 2 = 18 still fits, while the 17th
  // character needs 19 and forces a new block.
  EXPECT_EQ(s.c_ptr(), bloque) << "the first block holds 16 characters";
  EXPECT_EQ(s.clentot(), 18);
  s += 'y';
  EXPECT_EQ(s.clentot(), (17 + 2) * 3 / 2 + 11);  // 39
  EXPECT_STREQ(s.c_str(), "abcxxxxxxxxxxxxxy");
}

TEST(DString, AssignmentAllocatesExactlyAndKeepsBuffers) {
  DString s;
  s = "";
  EXPECT_EQ(s.c_ptr(), nullptr) << "an empty text creates no buffer";
  s = "hello";
  // A first assignment takes the text and its terminator, 5 + 1, without the slack that the
  // constructor adds.
  EXPECT_EQ(s.clentot(), 6);
  s = "";
  EXPECT_EQ(s.clentot(), 6) << "emptying keeps the buffer";
  EXPECT_TRUE(s.IsEmpty());
  s = "hello world";  // grows by the growth rule: 12 > 6
  // The request is 11 characters plus the terminator, giving 18 + 11 = 29; appending would have
  // counted two extra bytes instead of one.
  EXPECT_EQ(s.clentot(), 12 * 3 / 2 + 11);
  // A null pointer empties the string just as "" does, and the buffer stays.
  s = static_cast<char const*>(nullptr);
  EXPECT_TRUE(s.IsEmpty());
  EXPECT_NE(s.c_ptr(), nullptr);
}

TEST(DString, CopyAndAssignmentOfEmptyStringsDiffer) {
  DefaultCodepage cp(1252);
  DString vacia;
  DString copia(vacia);
  EXPECT_EQ(copia.c_ptr(), nullptr);

  DString con_buffer;
  // Empty creates a buffer without text, which gives the code page set next a place to be stored.
  con_buffer.Empty();
  con_buffer.SetCodepage(65001);
  DString copia2(con_buffer);
  EXPECT_EQ(copia2.c_ptr(), nullptr) << "an empty source copies nothing";

  // Assignment, unlike the copy constructor, creates a 16-byte buffer even for an empty source,
  // and so it can record a code page. A source that has no buffer supplies the process default,
  // 1252 here.
  DString asignada;
  asignada = con_buffer;
  EXPECT_EQ(asignada.clentot(), 16);
  EXPECT_EQ(asignada.GetCodepage(), 65001);

  DString asignada_sin;
  asignada_sin = vacia;
  EXPECT_EQ(asignada_sin.clentot(), 16);
  EXPECT_EQ(asignada_sin.GetCodepage(), 1252);
}

TEST(DString, CodePageTravelsWithCopiesButNotWithViews) {
  DefaultCodepage cp(1252);
  DString utf8("x");
  utf8.SetCodepage(65001);
  utf8.SetPrecision_Floats(4);
  DString copia(utf8);
  EXPECT_EQ(copia.GetCodepage(), 65001);
  EXPECT_EQ(copia.GetPrecision_Floats(), 1) << "precision is not copied";
  // The cast selects the constructor that sees a plain view. A view carries no code page, so the
  // new string gets the default.
  DString desde_vista(static_cast<CDString const&>(utf8));
  EXPECT_EQ(desde_vista.GetCodepage(), 1252);
  // Growth carries the header.
  for (int i = 0; i < 100; ++i) utf8 += 'y';
  // The text is now 101 characters long, far past the 18 bytes of the first block, so both
  // settings must have been carried into a new one.
  EXPECT_EQ(utf8.GetCodepage(), 65001);
  EXPECT_EQ(utf8.GetPrecision_Floats(), 4);
}

TEST(DString, HeaderCodePageZeroFollowsTheProcessDefault) {
  DefaultCodepage cp(0);
  DString s("a");
  EXPECT_EQ(s.GetCodepage(), 0);
  // The stored zero is resolved when the code page is read, so a string built earlier follows the
  // new default without being touched.
  DUString::default_codepage = 1253;
  EXPECT_EQ(s.GetCodepage(), 1253);
}

TEST(DString, AppendingTakesTheCodePageOnlyWhenEmpty) {
  DefaultCodepage cp(1252);
  DString utf8("\xC3\xA9");
  utf8.SetCodepage(65001);

  DString vacia;
  vacia += utf8;
  EXPECT_EQ(vacia.GetCodepage(), 65001);

  DString latin("caf");
  latin.SetCodepage(1252);
  latin += utf8;
  // A string that already has text keeps its code page, so its bytes can end up in two encodings;
  // a caller who needs one encoding must convert before appending.
  EXPECT_EQ(latin.GetCodepage(), 1252);
  EXPECT_STREQ(latin.c_str(), "caf\xC3\xA9") << "bytes are appended unconverted";

  DString sin_buffer;
  DString destino;
  destino += sin_buffer;
  EXPECT_EQ(destino.c_ptr(), nullptr) << "+= of a string without buffer does nothing";
  destino << sin_buffer;
  EXPECT_NE(destino.c_ptr(), nullptr) << "<< still applies the code-page rule";
}

TEST(DString, AppendingPiecesAndOperators) {
  DString s;
  s << "ab" << 'c' << static_cast<unsigned char>('d');
  // A zero character and a null pointer both append nothing, so the text stays "abcd".
  s += static_cast<char>(0);
  s += static_cast<char const*>(nullptr);
  EXPECT_STREQ(s.c_str(), "abcd");
  DString t = s + "ef" + 'g';
  EXPECT_STREQ(t.c_str(), "abcdefg");
  EXPECT_STREQ((t + s).c_str(), "abcdefgabcd");
  EXPECT_STREQ(s.c_str(), "abcd");
}

TEST(DString, AppendingItsOwnTextSurvivesReallocation) {
  DString s("0123456789abcdef");
  // The argument points into the very buffer that += may replace, so the old bytes must stay
  // readable until they are copied. Four doublings turn 16 characters into 256, and the last 16
  // start at 240.
  for (int i = 0; i < 4; ++i) s += s.c_str();
  EXPECT_EQ(s.strlen(), 16 * 16);
  EXPECT_EQ(std::string(s.c_str()).substr(240), "0123456789abcdef");
  DString u("xyz");
  u += u;
  EXPECT_STREQ(u.c_str(), "xyzxyz");
  // Source and destination overlap in one buffer: the second "xyz" is moved down over the first.
  u = u.c_str() + 3;
  EXPECT_STREQ(u.c_str(), "xyz");
}

TEST(DString, TakingTextOut) {
  DString s("xyz");
  char c = 'q';
  // Taking one character out empties the whole string: "yz" is dropped, not kept for the next
  // read. Reading from an empty string stores 0 in c.
  s >> c;
  EXPECT_EQ(c, 'x');
  EXPECT_TRUE(s.IsEmpty());
  EXPECT_NE(s.c_ptr(), nullptr);
  s >> c;
  EXPECT_EQ(c, 0);

  DString origen("texto");
  origen.SetCodepage(65001);
  DString destino;
  // The text moves together with its code page, and the source is left empty.
  origen >> destino;
  EXPECT_STREQ(destino.c_str(), "texto");
  EXPECT_EQ(destino.GetCodepage(), 65001);
  EXPECT_TRUE(origen.IsEmpty());
}

TEST(DString, IndexedAccess) {
  DString s("abc");
  // The cast selects the read-only index, which yields 0 outside the text. The writable one
  // returns a reference, makes room when the index lies past the buffer, and throws on a negative
  // index.
  EXPECT_EQ(static_cast<DString const&>(s)[5], 0);
  EXPECT_EQ(static_cast<DString const&>(s)[-1], 0);
  EXPECT_EQ(static_cast<DString const&>(s)[1], 'b');
  char& r = s[5];
  (void)r;
  EXPECT_EQ(s.clentot(), 18);
  EXPECT_EQ(s.strlen(), 3) << "the writable index does not change the length";
  s[1] = 'B';
  EXPECT_STREQ(s.c_str(), "aBc");
  // Bytes left behind the terminator by a shorter text are not characters of it.
  DString largo("hello world");
  // Ends the text at "hello", while the 'o' of "world" is still in memory at index 7; the later
  // "ab" likewise leaves an old 'l' at index 3. Reads must be bounded by the length, not by the
  // capacity.
  largo[5] = 0;
  EXPECT_EQ(static_cast<DString const&>(largo)[7], 0);
  largo = "ab";
  EXPECT_EQ(static_cast<DString const&>(largo)[3], 0);
  EXPECT_EQ(static_cast<DString const&>(largo)[1], 'b');
  DString vacia;
  vacia[40] = 0;
  EXPECT_GE(vacia.clentot(), 41);
  try {
    s[-1] = 'x';
    FAIL() << "a negative index must throw";
  } catch (TErrorTexto const& e) {
    EXPECT_STREQ(e.Texto(), "Error DString n<0");
  }
  CDString vista("ab");
  EXPECT_EQ(vista[1], 'b');
  EXPECT_EQ(vista[2], 0);
  EXPECT_EQ(vista[9], 0);
}

TEST(DString, LastCharacter) {
  DString s("abc");
  EXPECT_EQ(static_cast<DString const&>(s).Ultimo_Caracter(), 'c');
  s.Ultimo_Caracter() = 'C';
  EXPECT_STREQ(s.c_str(), "abC");
  DString vacia;
  vacia.Ultimo_Caracter() = 'z';  // the first character of a fresh buffer
  EXPECT_STREQ(vacia.c_str(), "z");
}

// Sizes that an operation adds up (an index plus one, a position plus a count, a count plus its
// slack) may pass what the 32-bit capacity describes. Such a request can never be served: it ends the
// process as a failed allocation does, and never wraps round to a small buffer the caller would overrun.
TEST(DStringDeathTest, SizesPastTheCapacityRangeEndAsAFailedAllocation) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Each operation reaches the limit by its own sum; the writable index, for example, needs
  // INT32_MAX + 1 bytes, which a 32-bit int cannot hold.
  struct Caso {
    char const* nombre;
    void (*operacion)(DString&);
  } const casos[] = {
      {"pchar", [](DString& s) { s.pchar(INT32_MAX - 5); }},
      {"writable index", [](DString& s) { s[INT32_MAX] = 'x'; }},
      {"memcat", [](DString& s) { s.memcat(INT32_MAX - 1, "ab", 2); }},
      {"Incre_A with slack", [](DString& s) { s.Incre_A(INT32_MAX - 1, true); }},
  };
  // Each operation runs once on a string that must grow and once on one that has no buffer yet, so
  // both ways of getting memory are covered.
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.nombre);
    EXPECT_DEATH(
        {
          DString s("abc");
          c.operacion(s);
        },
        "cannot be held");
    EXPECT_DEATH(
        {
          DString s;
          c.operacion(s);
        },
        "cannot be held");
  }
}

TEST(DString, RawBufferOperations) {
  DString s;
  char* p = s.pchar(20);
  // The capacity exceeds the requested 20 by at least 10, and the bound of 30 passed to snprintf
  // relies on that slack. pcharF below gives the exact size.
  EXPECT_GE(s.clentot(), 30);
  std::snprintf(p, 30, "%s", "raw");
  EXPECT_STREQ(s.c_str(), "raw");

  DString f;
  f.pcharF(7);
  EXPECT_EQ(f.clentot(), 7);

  DString m;
  m.memcpy("abc", 4);
  EXPECT_STREQ(m.c_str(), "abc");
  // Overwrites 'b' and 'c' from position 1; the terminator that memcpy brought along as its fourth
  // byte still ends the text at index 3.
  m.memcat(1, "XY", 2);
  EXPECT_STREQ(m.c_str(), "aXY");
  m.memcat(0, "Q", 0);
  // Bytes of the string itself, copied to a place that makes the buffer grow.
  DString propio("0123456789abcdef");
  ASSERT_EQ(propio.clentot(), 31);
  // 32 characters do not fit in 31 bytes, so the buffer is replaced while the source still points
  // into the old one. The count leaves out the terminator, which is why it is written by hand at
  // index 32.
  propio.memcat(propio.strlen(), propio.c_str(), propio.strlen());
  propio[32] = 0;
  EXPECT_STREQ(propio.c_str(), "0123456789abcdef0123456789abcdef");
  DString corre("0123456789abcdefghijklmnopqrstu");
  ASSERT_EQ(corre.clentot(), 46);
  corre.memcpy(corre.c_str() + 1, 45);  // 45 + 2 bytes make it grow
  EXPECT_STREQ(corre.c_str(), "123456789abcdefghijklmnopqrstu");
  EXPECT_STREQ(m.c_str(), "aXY");

  DString r("old");
  r.rellena('-', 5);
  EXPECT_STREQ(r.c_str(), "-----");

  DString v;
  // Vacia leaves a string without a buffer as it is, whereas Empty, reset and SetPrecision_Floats
  // each create one of 16 bytes.
  v.Vacia();
  EXPECT_EQ(v.c_ptr(), nullptr);
  v.Empty();
  EXPECT_EQ(v.clentot(), 16);
  DString w;
  w.reset();
  EXPECT_EQ(w.clentot(), 16);
  DString pr;
  pr.SetPrecision_Floats(3);
  EXPECT_EQ(pr.clentot(), 16);
  EXPECT_EQ(pr.GetPrecision_Floats(), 3);
}

TEST(DString, ViewsWalkWithoutOwning) {
  char texto[] = "walk";
  CDString v(texto);
  // Advancing moves the view's own pointer and leaves the array alone; a view without text stays
  // null instead of stepping to an invalid address.
  ++v;
  EXPECT_STREQ(v.c_str(), "alk");
  EXPECT_EQ(v.strlen(), 3);
  CDString copia(v);
  EXPECT_EQ(copia.c_ptr(), v.c_ptr());
  CDString nula;
  ++nula;
  EXPECT_EQ(nula.c_ptr(), nullptr);
}

TEST(DString, DeleteaFreesEarly) {
  DString s("abc");
  s.Deletea();
  EXPECT_EQ(s.c_ptr(), nullptr);
  s = "again";
  EXPECT_STREQ(s.c_str(), "again");
}

TEST(DString, StreamRecordBytesAndLimits) {
  std::string path = quorv_test_path("record.bin");
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  DString ab("ab");
  EXPECT_TRUE(ab.Grava(f));
  DString vacia;
  EXPECT_TRUE(vacia.Grava(f));
  std::fclose(f);
  std::string bytes;
  {
    FILE* r = std::fopen(path.c_str(), "rb");
    int c;
    while ((c = std::fgetc(r)) != EOF) bytes.push_back(static_cast<char>(c));
    std::fclose(r);
  }
  // A record is a two-byte length, low byte first, then the text and a line feed: 5 bytes for "ab"
  // and 3 for the empty string. The literal is split so that 'a' and 'b' are not read as hex
  // digits of \x00, and the explicit 8 is needed because of the embedded zeros.
  EXPECT_EQ(bytes, std::string("\x02\x00" "ab\n" "\x00\x00\n", 8));

  FILE* r = std::fopen(path.c_str(), "rb");
  DString s("keep");
  EXPECT_EQ(s.Lee(r, 1), 0);
  EXPECT_STREQ(s.c_str(), "keep") << "a refused record leaves the string as it was";
  EXPECT_EQ(std::ftell(r), 2) << "only the two length bytes are consumed";
  std::fseek(r, 0, SEEK_SET);
  EXPECT_EQ(s.Lee(r, 2), 1);
  EXPECT_STREQ(s.c_str(), "ab");
  // An empty record counts as a success, so the result 1 tells it apart from the end of the
  // stream.
  EXPECT_EQ(s.Lee(r, 2), 1);
  EXPECT_STREQ(s.c_str(), "");
  EXPECT_EQ(s.Lee(r, 2), 0) << "end of stream";
  std::fclose(r);
}

TEST(DString, StreamRecordStopsAtALineFeedAndRejectsTruncation) {
  std::string path = quorv_test_path("lf.bin");
  FILE* f = std::fopen(path.c_str(), "wb");
  // The first record announces 5 characters with a line feed among them, and the text ends there.
  // The second announces 9 but has two, and must leave the target unchanged.
  std::fwrite("\x05\x00" "ab\ncd\n" "\x09\x00" "xy", 1, 12, f);
  std::fclose(f);
  FILE* r = std::fopen(path.c_str(), "rb");
  DString s;
  EXPECT_EQ(s.Lee(r, 100), 1);
  EXPECT_STREQ(s.c_str(), "ab");
  DString t("unchanged");
  EXPECT_EQ(t.Lee(r, 100), 0) << "a record cut short by the end of the stream";
  EXPECT_STREQ(t.c_str(), "unchanged");
  std::fclose(r);

  DString largo;
  // 70000 exceeds 65535, the largest 16-bit length. The check must come before the first write,
  // because position 0 shows that no part of a record reached the stream.
  largo.rellena('a', 70000);
  FILE* w = std::fopen(path.c_str(), "wb");
  EXPECT_FALSE(largo.Grava(w)) << "a text the 16-bit length cannot hold is refused, not cut";
  EXPECT_EQ(std::ftell(w), 0);
  std::fclose(w);
}
