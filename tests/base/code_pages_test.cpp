/*
 * Checks the code-page layer: conversion between bytes and UTF-16, folding and case mapping, the
 * loading of table files, and the DString functions built on it. TCodePages first looks for a
 * loaded table; without one it turns to the system's iconv, and for a code page unknown there it
 * maps bytes to units of equal value. UTF-8 has a decoder of its own. Results are compared with
 * glibc's iconv and with Python's codecs, two independent peers. Most tests build their own
 * TCodePages, because tables loaded into the global one stay for the life of the process.
 */
#include "engine/base/code_pages.h"

#include <gtest/gtest.h>
#include <iconv.h>
#include <sys/stat.h>

#include <map>
#include <sstream>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/dstring.h"
#include "engine/base/dustring.h"
#include "engine/base/registra.h"
#include "tests/support/test_env.h"
#include "tests/support/default_codepage.h"

using quorv_test::DefaultCodepage;

namespace {

constexpr char kPython[] = "/usr/bin/python3";

std::string const kTablas = std::string(QUORV_DATA_SOURCE_DIR) + "/symbols/codepages";

std::string TablaShipped(int codepage) { return kTablas + "/codepage" + std::to_string(codepage) + ".dat"; }

// glibc's own mapping of one byte, the peer of every conversion below; -1 when iconv leaves it undefined.
int IconvByte(int codepage, unsigned char byte) {
  std::string nombre = "CP" + std::to_string(codepage);
  // The byte order is named explicitly: plain "UTF-16" would make glibc write a byte order mark
  // before the character.
  iconv_t cd = iconv_open("UTF-16LE", nombre.c_str());
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << nombre;
  char in[1] = {static_cast<char>(byte)};
  unsigned char out[8];
  char* src = in;
  char* dst = reinterpret_cast<char*>(out);
  size_t left = 1;
  size_t room = sizeof out;
  size_t rc = iconv(cd, &src, &left, &dst, &room);
  // CP1255 gives a letter out only at the final call, once it knows no point follows.
  if (rc != static_cast<size_t>(-1)) rc = iconv(cd, nullptr, nullptr, &dst, &room);
  iconv_close(cd);
  // Exactly two bytes of output means one UTF-16 unit. An error, no output or more than one unit
  // all give -1.
  if (rc == static_cast<size_t>(-1) || sizeof out - room != 2) return -1;
  // Joined low byte first: byte 0x80 of CP1252 comes out as AC 20, which gives 0x20AC.
  return out[0] | (out[1] << 8);
}

// Python's own codec tables of the code pages, an implementation that shares nothing with glibc's:
// peer[cp][byte] is the character, or -1 where Python leaves the byte undefined.
std::map<int, std::vector<int>> PythonBytes(std::vector<int> const& codepages) {
  std::map<int, std::vector<int>> peer;
  if (!quorv_test::HavePeer(kPython)) return peer;
  std::string salida = quorv_test::TempDir() + "/python_codepages.txt";
  std::string lista;
  // The code pages become the script's arguments, so one Python run prints all the tables as lines
  // of code page, byte and character.
  for (int cp : codepages) lista += " " + std::to_string(cp);
  std::string script = quorv_test::TempDir() + "/python_codepages.py";
  quorv_test::WriteFileBytes(script,
                             "import sys\n"
                             "for cp in sys.argv[1:]:\n"
                             "    for b in range(256):\n"
                             "        try:\n"
                             "            c = ord(bytes([b]).decode('cp' + cp))\n"
                             "        except UnicodeDecodeError:\n"
                             "            c = -1\n"
                             "        print(cp, b, c)\n");
  EXPECT_EQ(quorv_test::RunCommand(std::string(kPython) + " " + script + lista + " > " + salida), 0);
  std::istringstream in(quorv_test::ReadFileBytes(salida));
  int cp, b, c;
  while (in >> cp >> b >> c) {
    std::vector<int>& v = peer[cp];
    // -2 marks a byte for which no line was read, distinct from the -1 the script prints for an
    // undefined byte.
    v.resize(256, -2);
    if (b >= 0 && b < 256) v[static_cast<size_t>(b)] = c;
  }
  for (int n : codepages) {
    EXPECT_EQ(peer[n].size(), 256u) << "python gave no table of cp" << n;
    // Keeps 256 entries for each requested code page even after a failure, so that callers can
    // index by byte.
    peer[n].resize(256, -2);
  }
  return peer;
}

// Converts in two steps, as a caller with an unknown length must: a null buffer of size 0 only
// measures, then a buffer one unit larger receives the text. The measured length leaves out the
// terminator.
std::u16string ToWide(TCodePages const& cps, int codepage, std::string const& bytes) {
  int n = cps.To_Wide(codepage, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  // Filled with a value that is not zero, so the check for the terminator passes only if the
  // conversion wrote it.
  std::u16string out(static_cast<size_t>(n) + 1, u'\xAAAA');
  int escritos = cps.To_Wide(codepage, bytes.data(), static_cast<int>(bytes.size()), out.data(), n + 1);
  EXPECT_EQ(escritos, n) << "measuring and converting agree";
  EXPECT_EQ(out[static_cast<size_t>(n)], 0) << "terminated when there is room";
  out.resize(static_cast<size_t>(n));
  return out;
}

// The counterpart of ToWide with the same two steps; a round trip through both must give the
// original bytes.
std::string FromWide(TCodePages const& cps, int codepage, std::u16string const& wide) {
  int n = cps.From_Wide(codepage, wide.data(), static_cast<int>(wide.size()), nullptr, 0);
  std::string out(static_cast<size_t>(n) + 1, '\xAA');
  int escritos = cps.From_Wide(codepage, wide.data(), static_cast<int>(wide.size()), out.data(), n + 1);
  EXPECT_EQ(escritos, n) << "measuring and converting agree";
  EXPECT_EQ(out[static_cast<size_t>(n)], 0);
  out.resize(static_cast<size_t>(n));
  return out;
}

std::string Bytes(DString const& s) { return std::string(s.c_str(), static_cast<size_t>(s.strlen())); }

// The text goes in through c_str(), so it ends at the first zero byte. SetCodepage with one
// argument only labels the string and leaves its bytes alone.
DString Texto(std::string const& bytes, int codepage) {
  DString s(bytes.c_str());
  s.SetCodepage(codepage);
  return s;
}

// The layout of a table file, with each field open to damage.
struct Tabla {
  // The defaults describe a valid version 2 file of 1333 bytes: 31 of header text with its length
  // and closing zero, 20 of numbers, 258 of entries and 1024 of mapping tables.
  std::string cabecera = "QuorvGPS-codepage table file";
  int32_t version = 2;
  int32_t codepage = 1252;
  int32_t primero = 128;
  int32_t por_bloque = 128;
  int32_t bloques = 1;
  int entradas = -1;  // -1: as many as the blocks need
  // The first entry, which is the character of byte 0x80. Tests change it to tell this table from
  // the system's conversion.
  uint16_t valor_80 = 0x20AC;
  bool tablas = true;

  std::string Bytes() const {
    std::string v;
    auto pon32 = [&v](int32_t x) {
      // The cast to unsigned keeps the shifts well defined for the negative values some tests
      // write.
      for (int k = 0; k < 4; ++k) v += static_cast<char>((static_cast<uint32_t>(x) >> (8 * k)) & 0xFF);
    };
    v += static_cast<char>(cabecera.size() & 0xFF);
    v += static_cast<char>(cabecera.size() >> 8);
    v += cabecera;
    v += '\0';
    pon32(version);
    pon32(codepage);
    pon32(primero);
    pon32(por_bloque);
    // Only version 2 stores a block count. For any other version the field is left out, and so are
    // the mapping tables further down.
    if (version == 2) pon32(bloques);
    // 128 entries per block and one more. A block count outside 1 to 5 is still written above, but
    // here it counts as 1, so 0x7FFFFFFF neither overflows nor builds a huge file.
    int n = entradas >= 0 ? entradas : (bloques >= 1 && bloques <= 5 ? bloques : 1) * 128 + 1;
    for (int i = 0; i < n; ++i) {
      // Entries 1 to 127 are 0x101 to 0x17F and the rest are zero, so byte 0x85, entry 5, becomes
      // U+0105.
      uint32_t e = i == 0 ? valor_80 : (i < 128 ? 0x100 + i : 0);
      // Version 1 stores each entry in 4 bytes, the others in 2.
      int ancho = version == 1 ? 4 : 2;
      for (int k = 0; k < ancho; ++k) v += static_cast<char>((e >> (8 * k)) & 0xFF);
    }
    if (tablas && version == 2) {
      for (int t = 0; t < 4; ++t) {
        // Four identity maps, except that the third turns 'q' into 'Z'. No real upper-case rule
        // does that, so the result shows whether the file's own map was used.
        for (int b = 0; b < 256; ++b) v += static_cast<char>(t == 2 && b == 'q' ? 'Z' : b);
      }
    }
    return v;
  }
};

std::string Escribe(std::string const& nombre, std::string const& bytes) {
  std::string ruta = quorv_test::TempDir() + "/" + nombre;
  EXPECT_TRUE(quorv_test::WriteFileBytes(ruta, bytes));
  return ruta;
}

}  // namespace

// ---- Tables shipped in the data folder against glibc iconv ----

class CodePagesShipped : public ::testing::TestWithParam<int> {};

TEST(CodePages, ShippedTablesAgreeWithPythonOnEveryByteItDefines) {
  std::vector<int> const codepages = {1252, 1254, 1255, 1256};
  std::map<int, std::vector<int>> peer = PythonBytes(codepages);
  for (int cp : codepages) {
    TCodePages cps;
    ASSERT_TRUE(cps.Add_Table_File(TablaShipped(cp).c_str()));
    TCodePageQuorv const& tabla = cps.Table(cps.Find_Table(cp));
    // Only the upper half is compared: the table's first 128 entries stand for bytes 0x80 to 0xFF,
    // hence the index b - 0x80.
    for (int b = 0x80; b < 0x100; ++b) {
      int suyo = peer[cp][static_cast<size_t>(b)];
      ASSERT_NE(suyo, -2) << "python said nothing of cp" << cp << " byte " << b;
      // A byte python leaves undefined keeps the table's own round-trip value.
      if (suyo < 0) continue;
      EXPECT_EQ(tabla.conversion[b - 0x80], suyo) << "cp " << cp << " byte 0x" << std::hex << b;
    }
  }
}

// In 1255 the letters start at byte 0xE0 with U+05D0, so 0xF9 is U+05E9. The units come out in the
// order of the bytes; nothing is reversed for right-to-left text.
TEST(CodePages, HebrewTextReadsAsHebrewAndSavesBack) {
  TCodePages cps;
  ASSERT_TRUE(cps.Add_Table_File(TablaShipped(1255).c_str()));
  std::string shalom = "\xF9\xEC\xE5\xED";
  EXPECT_EQ(ToWide(cps, 1255, shalom), u"\u05E9\u05DC\u05D5\u05DD");
  EXPECT_EQ(FromWide(cps, 1255, u"\u05E9\u05DC\u05D5\u05DD"), shalom);
}

TEST_P(CodePagesShipped, AgreesWithIconvAndRoundTripsEveryByte) {
  int const cp = GetParam();
  TCodePages cps;
  ASSERT_TRUE(cps.Add_Table_File(TablaShipped(cp).c_str()));
  TCodePageQuorv const& tabla = cps.Table(cps.Find_Table(cp));
  for (int b = 0; b < 256; ++b) {
    std::string byte(1, static_cast<char>(b));
    // Byte 0 is the terminator and is left out of the round trip.
    if (b == 0) continue;
    std::u16string wide = ToWide(cps, cp, byte);
    ASSERT_EQ(wide.size(), 1u);
    int iconv_valor = b < 0x80 ? b : IconvByte(cp, static_cast<unsigned char>(b));
    // Letters from U+0621 to U+064A, without the stretching mark U+0640, are converted to a shape
    // that depends on their neighbours. In the five-block table they therefore differ from iconv's
    // base letter and get their own check.
    bool arabe = tabla.bloques == 5 && iconv_valor >= 0x0621 && iconv_valor <= 0x064A && iconv_valor != 0x0640;
    if (iconv_valor >= 0 && !arabe) {
      EXPECT_EQ(wide[0], iconv_valor) << "cp " << cp << " byte " << std::hex << b;
    }
    if (arabe) {
      // U+FE70 is where the Unicode block of Arabic Presentation Forms-B begins.
      EXPECT_GE(wide[0], 0xFE70) << "an Arabic letter alone shows its isolated presentation form";
    }
    // Holds for bytes iconv leaves undefined as well: no byte may be lost between loading and
    // saving a text.
    EXPECT_EQ(FromWide(cps, cp, wide), byte) << "cp " << cp << " byte " << std::hex << b;
    // Text from elsewhere carries base letters rather than presentation forms, so both must lead
    // to the same byte.
    if (iconv_valor >= 0) {
      EXPECT_EQ(FromWide(cps, cp, std::u16string(1, static_cast<char16_t>(iconv_valor))), byte)
          << "the base letter maps back to its byte too";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Shipped, CodePagesShipped, ::testing::Values(1252, 1254, 1255, 1256));

// Runs the generator into an empty folder and compares byte for byte, so a change to the tool's
// rules without new data files fails here.
TEST(CodePages, CommittedTablesAreWhatTheToolMakesToday) {
  std::string carpeta = quorv_test::NewTempSubdir("regenerated");
  ASSERT_EQ(quorv_test::RunCommand(std::string(QUORV_BIN_DIR) + "/make_codepages " + carpeta + " > /dev/null"), 0);
  for (int cp : {1252, 1254, 1255, 1256}) {
    std::string nombre = "/codepage" + std::to_string(cp) + ".dat";
    EXPECT_EQ(quorv_test::ReadFileBytes(carpeta + nombre), quorv_test::ReadFileBytes(TablaShipped(cp)))
        << nombre << ": run make_codepages data/symbols/codepages and commit the result";
  }
}

TEST(CodePages, ArabicBlocksFollowUnicodePresentationForms) {
  TCodePages cps;
  ASSERT_TRUE(cps.Add_Table_File(TablaShipped(1256).c_str()));
  TCodePageQuorv const& t = cps.Table(cps.Find_Table(1256));
  // The blocks hold, in order, the base character and its isolated, initial, medial and final
  // forms, 128 entries each. A byte's form k is at k * 128 + byte - 0x80.
  ASSERT_EQ(t.bloques, 5);
  // Each Arabic letter's four forms, named by Python's Unicode database.
  std::string lista = quorv_test::TempDir() + "/formas.txt";
  std::FILE* f = std::fopen(lista.c_str(), "w");
  ASSERT_NE(f, nullptr);
  int letras = 0;
  for (int i = 0; i < 128; ++i) {
    int base = t.conversion[i];
    // Skips what has no joining forms to compare: Latin letters, signs and the stretching mark.
    if (base < 0x0621 || base > 0x064A || base == 0x0640) continue;
    std::fprintf(f, "%x %x %x %x %x\n", base, t.conversion[128 + i], t.conversion[256 + i], t.conversion[384 + i],
                 t.conversion[512 + i]);
    ++letras;
  }
  std::fclose(f);
  // 26 letters from U+0621 to U+063A and 10 from U+0641 to U+064A. Without this count a table with
  // no letters would leave the script nothing to refuse.
  EXPECT_EQ(letras, 36);
  std::string script = quorv_test::TempDir() + "/formas.py";
  // A letter without a form of its own shows the nearest one it has: initial falls back to isolated,
  // medial to final, final to isolated.
  quorv_test::WriteFileBytes(script,
                             "import sys, unicodedata as u\n"
                             "def form(name, kind):\n"
                             "    try:\n"
                             "        return ord(u.lookup(name + ' ' + kind + ' FORM'))\n"
                             "    except KeyError:\n"
                             "        return None\n"
                             "fallback = {'INITIAL': 'ISOLATED', 'MEDIAL': 'FINAL', 'FINAL': 'ISOLATED'}\n"
                             "bad = 0\n"
                             "for line in open(sys.argv[1]):\n"
                             "    base, *forms = [int(x, 16) for x in line.split()]\n"
                             "    name = u.name(chr(base))\n"
                             "    for got, kind in zip(forms, ['ISOLATED', 'INITIAL', 'MEDIAL', 'FINAL']):\n"
                             "        k = kind\n"
                             "        while form(name, k) is None and k in fallback:\n"
                             "            k = fallback[k]\n"
                             "        if got != form(name, k):\n"
                             "            print('bad', hex(base), kind, hex(got)); bad += 1\n"
                             "sys.exit(1 if bad else 0)\n");
  ASSERT_TRUE(quorv_test::HavePeer(kPython));
  // The script exits with 1 if any form differs, so the result of the command is the whole
  // comparison.
  EXPECT_EQ(quorv_test::RunCommand(std::string(kPython) + " " + script + " " + lista), 0)
      << "a letter without an initial or medial form of its own shows its isolated or final form";
}

TEST(CodePages, ArabicWordPicksInitialMedialAndIsolatedForms) {
  TCodePages cps;
  ASSERT_TRUE(cps.Add_Table_File(TablaShipped(1256).c_str()));
  TCodePageQuorv const& t = cps.Table(cps.Find_Table(1256));
  // BEH ALEF BEH: the first BEH joins forward, ALEF joins both ways, the last BEH follows a letter
  // that does not join forward.
  unsigned char const beh = 0xC8, alef = 0xC7;
  ASSERT_EQ(t.conversion[beh - 0x80], 0x0628);
  ASSERT_EQ(t.conversion[alef - 0x80], 0x0627);
  std::string palabra = {static_cast<char>(beh), static_cast<char>(alef), static_cast<char>(beh)};
  std::u16string wide = ToWide(cps, 1256, palabra);
  ASSERT_EQ(wide.size(), 3u);
  // 0xC8 - 0x80 is 72, so the initial form of BEH is entry 2 * 128 + 72 = 328.
  EXPECT_EQ(wide[0], t.conversion[2 * 128 + beh - 0x80]);
  // Block 3 is the medial one. Unicode has no medial ALEF, so the entry there is the final form,
  // U+FE8E.
  EXPECT_EQ(wide[1], t.conversion[3 * 128 + alef - 0x80]);
  EXPECT_EQ(wide[2], t.conversion[1 * 128 + beh - 0x80]);
  EXPECT_EQ(wide, (std::u16string{0xFE91, 0xFE8E, 0xFE8F}));
  EXPECT_EQ(FromWide(cps, 1256, wide), palabra) << "presentation forms map back to their base bytes";
  // Latin text beside it keeps iconv's characters.
  EXPECT_EQ(ToWide(cps, 1256, "a b"), u"a b");
}

// ---- The method chain ----

TEST(CodePages, TableComesBeforeTheSystemConversion) {
  TCodePages cps;
  EXPECT_EQ(ToWide(cps, 1252, "\x80"), u"\u20AC") << "without a table, iconv's euro sign";
  Tabla propia;
  propia.valor_80 = 0x1234;
  // 1252 was already converted without a table above, so this also shows that a table added later
  // takes effect.
  ASSERT_TRUE(cps.Add_Table_File(Escribe("codepage_propia.dat", propia.Bytes()).c_str()));
  EXPECT_EQ(ToWide(cps, 1252, "\x80"), u"\u1234") << "the table's own entry wins";
  EXPECT_EQ(ToWide(cps, 0, "\x80"), u"\u1234") << "code page 0 looks for the 1252 table";
  EXPECT_EQ(FromWide(cps, 1252, u"\u1234"), "\x80");
  // Once a table is found the search stops there, in this direction too: 0x1234 has replaced the
  // euro sign, and iconv is not asked for it.
  EXPECT_EQ(FromWide(cps, 1252, u"\u20AC"), "?") << "a unit the table lacks is '?', not iconv's byte";
  EXPECT_EQ(cps.Upper_Char(1252, 'q', false), 'Z') << "with a table every byte maps through it";
}

// Each refused sequence gives one U+FFFD, however many bytes it has. A cut sequence ends before
// the first byte that does not continue it, so the 'A' after it survives; stray bytes count one by
// one. Literals such as "\xC3" "A" are split because a hex escape would otherwise take in the
// letter.
TEST(CodePages, OwnUtf8DecoderRefusesMalformedOverlongAndSurrogates) {
  TCodePages cps;
  struct Caso {
    char const* bytes;
    std::u16string wide;
  } const casos[] = {
      {"A\xC3\xA9", u"A\u00E9"},
      {"\xC3" "A", u"\uFFFD" "A"},
      {"\xE9", u"\uFFFD"},
      {"\xE2\x82" "A", u"\uFFFD" "A"},
      {"\xE2\x82", u"\uFFFD"},
      {"\x80\xBF", u"\uFFFD\uFFFD"},
      {"\xF8\xFF", u"\uFFFD\uFFFD"},
      {"\xC0\xAF", u"\uFFFD"},          // overlong '/'
      {"\xE0\x80\xAF", u"\uFFFD"},      // overlong '/'
      {"\xF0\x80\x80\xAF", u"\uFFFD"},  // overlong '/'
      {"\xED\xA0\x80", u"\uFFFD"},      // encoded high surrogate
      {"\xED\xBF\xBF", u"\uFFFD"},      // encoded low surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD"},  // above U+10FFFF
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
      {"\xEF\xBF\xBF", u"\uFFFF"},
  };
  for (Caso const& c : casos) EXPECT_EQ(ToWide(cps, 65001, c.bytes), c.wide) << c.bytes;
  EXPECT_EQ(FromWide(cps, 65001, u"\U0001F600"), "\xF0\x9F\x98\x80");
  EXPECT_EQ(FromWide(cps, 65001, u"A\u00E9\u20AC"), "A\xC3\xA9\xE2\x82\xAC");
  // A high surrogate followed by 'x' and a low one with nothing before it: neither forms a pair.
  std::u16string solitarios = {0xD83D, u'x', 0xDE00};
  EXPECT_EQ(FromWide(cps, 65001, solitarios), "\xEF\xBF\xBDx\xEF\xBF\xBD")
      << "a lone surrogate is written as U+FFFD, which reads back the same";
}

// Compares encoder and decoder with iconv over 63487 characters, that is U+0001 to U+FFFF without
// the 2048 surrogates, which are not characters by themselves.
TEST(CodePages, Utf8AgreesWithIconvOnEveryCharacterOfTheBasicPlane) {
  TCodePages cps;
  std::u16string todos;
  for (char32_t c = 1; c < 0x10000; ++c) {
    if (c < 0xD800 || c > 0xDFFF) todos += static_cast<char16_t>(c);
  }
  std::string nuestro = FromWide(cps, 65001, todos);
  iconv_t cd = iconv_open("UTF-8", "UTF-16LE");
  // A character of the basic plane takes at most 3 bytes in UTF-8, so the buffer cannot run out.
  std::string suyo(todos.size() * 3, '\0');
  // The units are handed over as they lie in memory, which matches "UTF-16LE" on a little-endian
  // machine.
  char* src = reinterpret_cast<char*>(todos.data());
  size_t left = todos.size() * 2;
  char* dst = suyo.data();
  size_t room = suyo.size();
  ASSERT_NE(iconv(cd, &src, &left, &dst, &room), static_cast<size_t>(-1));
  iconv_close(cd);
  suyo.resize(suyo.size() - room);
  EXPECT_EQ(nuestro, suyo);
  EXPECT_EQ(ToWide(cps, 65001, suyo), todos);
}

// No table is loaded, so every result here comes from iconv and must match it byte by byte where
// it defines one.
TEST(CodePages, SystemConversionServesCodePagesWithoutTable) {
  TCodePages cps;
  for (int cp : {1250, 1251, 1253, 1257}) {
    for (int b = 0x80; b < 0x100; ++b) {
      int esperado = IconvByte(cp, static_cast<unsigned char>(b));
      if (esperado < 0) continue;
      std::string byte(1, static_cast<char>(b));
      std::u16string wide = ToWide(cps, cp, byte);
      ASSERT_EQ(wide, std::u16string(1, static_cast<char16_t>(esperado))) << cp << " " << b;
      EXPECT_EQ(FromWide(cps, cp, wide), byte);
    }
  }
  EXPECT_EQ(ToWide(cps, 28591, "\xE9"), u"\u00E9");
  EXPECT_EQ(FromWide(cps, 1252, u"a\u4E2Db"), "a?b") << "what the code page cannot hold is '?'";
  // A lone surrogate counts as one character the code page cannot hold, and the text after it is
  // still converted.
  EXPECT_EQ(FromWide(cps, 1252, std::u16string{u'a', 0xD800, u'b'}), "a?b");
  EXPECT_EQ(ToWide(cps, 1252, "\x81"), u"\uFFFD") << "a byte iconv leaves undefined";
  EXPECT_EQ(ToWide(cps, 936, "\xD6\xD0"), u"\u4E2D") << "multi-byte code pages too";
  EXPECT_EQ(FromWide(cps, 936, u"\u4E2D"), "\xD6\xD0");
  // A stateful encoding ends in its initial shift state.
  std::string jis = FromWide(cps, 50220, u"a\u65E5\u672Cb\u65E5");
  // ESC $ B switches to the two-byte Japanese set and ESC ( B back to ASCII. The last ESC ( B
  // follows the final character, so the conversion must be flushed after the input ends.
  EXPECT_EQ(jis, "a\x1B$BF|K\\\x1B(Bb\x1B$BF|\x1B(B");
  EXPECT_EQ(ToWide(cps, 50220, jis), u"a\u65E5\u672Cb\u65E5");
}

// 4242 is known neither to a table nor to iconv, so each byte becomes the unit of the same value,
// and back.
TEST(CodePages, LastResortMapsBytesToLatin1Units) {
  TCodePages cps;
  int const desconocido = 4242;
  EXPECT_EQ(ToWide(cps, desconocido, "a\x80\xFF"), u"a\u0080\u00FF");
  EXPECT_EQ(FromWide(cps, desconocido, u"a\u0080\u00FF"), "a\x80\xFF");
  // Keeping only the low byte would turn these units into '/', '\' and 'A'; a file name could gain
  // a separator that way.
  EXPECT_EQ(FromWide(cps, desconocido, u"\u012F\u015C\u0141"), "???")
      << "a unit beyond U+00FF never becomes an unrelated byte such as '/' or '\\'";
}

TEST(CodePages, ResultThatDoesNotFitIsReported) {
  TCodePages cps;
  ASSERT_TRUE(cps.Add_Table_File(TablaShipped(1252).c_str()));
  char16_t wide[4] = {9, 9, 9, 9};
  char bytes[4] = {9, 9, 9, 9};
  // One code page for each way of converting: table, UTF-8, iconv and the byte-for-unit fallback.
  for (int cp : {1252, 65001, 1251, 4242}) {
    // Six characters do not fit in four places, and the result is 0 rather than a shortened text.
    EXPECT_EQ(cps.To_Wide(cp, "abcdef", 6, wide, 4), 0) << cp;
    EXPECT_EQ(cps.From_Wide(cp, u"abcdef", 6, bytes, 4), 0) << cp;
    EXPECT_EQ(cps.To_Wide(cp, "abcd", 4, wide, 4), 4) << cp << ": an exact fit, without terminator";
  }
  // Empty input gives 1, which counts the terminator, while "abcd" above gives 4 without it. A
  // caller that adds up lengths has to treat the empty text apart.
  EXPECT_EQ(cps.To_Wide(1252, "", 0, wide, 4), 1);
  EXPECT_EQ(wide[0], 0);
  // A null source is taken as empty text, even with a length of 3.
  EXPECT_EQ(cps.From_Wide(1252, nullptr, 3, bytes, 4), 1);
  EXPECT_EQ(bytes[0], 0);
  // Two characters of 2 bytes each; the terminator is found but not counted.
  EXPECT_EQ(cps.From_Wide(65001, u"\u00E9\u00E9", -1, nullptr, 0), 4) << "-1 reads up to the terminator";
}

// ---- Table files ----

TEST(CodePages, BadTableFilesAreRefused) {
  struct Caso {
    char const* nombre;
    Tabla tabla;
  };
  std::vector<Caso> casos;
  // Adds a case made from a valid file with one field changed, so each refusal has a single cause.
  auto caso = [&casos](char const* nombre, auto cambia) {
    Tabla t;
    cambia(t);
    casos.push_back({nombre, t});
  };
  caso("cabecera", [](Tabla& t) { t.cabecera = "QuorvGPS-codepage table filX"; });
  caso("cabecera_corta", [](Tabla& t) { t.cabecera = "QuorvGPS"; });
  caso("version0", [](Tabla& t) { t.version = 0; });
  caso("version3", [](Tabla& t) { t.version = 3; });
  caso("primero", [](Tabla& t) { t.primero = 127; });
  // Of the block counts only 1 and 5 are valid; the cases try zero, a value between them, a
  // negative one and the largest int.
  caso("por_bloque", [](Tabla& t) { t.por_bloque = 256; });
  caso("bloques0", [](Tabla& t) { t.bloques = 0; });
  caso("bloques3", [](Tabla& t) { t.bloques = 3; });
  caso("bloques_negativos", [](Tabla& t) { t.bloques = -5; });
  caso("bloques_enormes", [](Tabla& t) { t.bloques = 0x7FFFFFFF; });
  // 100 entries instead of 129 leave the file 58 bytes short. The mapping tables still follow, so
  // a reader that goes on finds the end only in the last of them.
  caso("entradas_cortas", [](Tabla& t) { t.entradas = 100; });
  caso("sin_tablas", [](Tabla& t) { t.tablas = false; });
  // Code pages 0 and 1 stand for defaults and 65001 has its own decoder, so no table may claim
  // them; negative numbers and 70000 are refused as well.
  caso("codepage0", [](Tabla& t) { t.codepage = 0; });
  caso("codepage1", [](Tabla& t) { t.codepage = 1; });
  caso("utf8", [](Tabla& t) { t.codepage = 65001; });
  caso("codepage_negativo", [](Tabla& t) { t.codepage = -1252; });
  caso("codepage_enorme", [](Tabla& t) { t.codepage = 70000; });
  // One object takes every bad file, so a record left behind by any of them would show in the
  // count.
  TCodePages cps;
  for (Caso const& c : casos) {
    std::string ruta = Escribe(std::string("codepage_") + c.nombre + ".dat", c.tabla.Bytes());
    EXPECT_FALSE(cps.Add_Table_File(ruta.c_str())) << c.nombre;
    EXPECT_EQ(cps.Num_Tables(), 0) << c.nombre;
    // Every prefix of a good file is refused too.
    std::string entero = Tabla().Bytes();
    if (c.nombre == std::string("cabecera")) {
      // Cuts a good file at every seventh length, from 0 to 1330 of its 1333 bytes. This needs to
      // run only once, so it is tied to the first case.
      for (size_t n = 0; n < entero.size(); n += 7) {
        std::string corto = Escribe("codepage_corto.dat", entero.substr(0, n));
        EXPECT_FALSE(cps.Add_Table_File(corto.c_str())) << n;
      }
    }
  }
  EXPECT_EQ(cps.Find_Table(1252), -1) << "no refused file leaves a record";
  std::string carpeta = quorv_test::TempDir() + "/codepage_carpeta.dat";
  // On Linux a folder can be opened for reading and fails only at the first read, so opening it
  // successfully proves nothing.
  mkdir(carpeta.c_str(), 0700);
  DString error;
  TCodePageQuorv r;
  EXPECT_FALSE(cps.Load_Table(r, carpeta.c_str(), &error)) << "a folder in the file's place";
  EXPECT_FALSE(cps.Add_Table_File(carpeta.c_str()));
  EXPECT_FALSE(cps.Add_Table_File((quorv_test::TempDir() + "/codepage_missing.dat").c_str()));
  EXPECT_EQ(cps.Num_Tables(), 0);
  // A good file after all of them still loads, and is found.
  ASSERT_TRUE(cps.Add_Table_File(Escribe("codepage_bien.dat", Tabla().Bytes()).c_str()));
  // Index 0: none of the refused files took a place.
  EXPECT_EQ(cps.Find_Table(1252), 0);
}

// Load_Table fills a record the caller owns and gives the reason as text; the tests above mostly
// use Add_Table_File, which answers only true or false.
TEST(CodePages, RefusalGivesTheReason) {
  TCodePages cps;
  TCodePageQuorv r;
  Tabla t;
  t.bloques = 3;
  DString error;
  EXPECT_FALSE(cps.Load_Table(r, Escribe("codepage_b3.dat", t.Bytes()).c_str(), &error));
  EXPECT_STREQ(error.c_str(), "block count other than 1 or 5");
  // Cleared so that the second reason is not confused with the first.
  error = "";
  t = Tabla();
  t.version = 7;
  EXPECT_FALSE(cps.Load_Table(r, Escribe("codepage_v7.dat", t.Bytes()).c_str(), &error));
  EXPECT_STREQ(error.c_str(), "unknown version");
}

TEST(CodePages, RefusedFileIsNamedInTheCommonLog) {
  std::string log = quorv_test::TempDir() + "/codepages.log";
  std::string malo = Escribe("codepage_mala.dat", "not a table");
  {
    TRegistra registro(log.c_str(), true, true, true, true);
    TRegistra::Set_Comun(&registro);
    registro.Start();
    TCodePages cps;
    EXPECT_FALSE(cps.Add_Table_File(malo.c_str()));
    // The common log points at a local object, so it is withdrawn before that object goes. The
    // block also ends the log's life before its file is read.
    TRegistra::Set_Comun(nullptr);
  }
  std::string texto = quorv_test::ReadFileBytes(log);
  EXPECT_NE(texto.find("codepage_mala.dat"), std::string::npos) << texto;
  EXPECT_NE(texto.find("not a code-page table file"), std::string::npos) << texto;
}

// A version 1 file has neither a block count nor mapping tables. It loads as one block, and
// folding and case then follow the rules built in for its code page.
TEST(CodePages, VersionOneTableGetsTheBuiltInRules) {
  Tabla t;
  t.version = 1;
  t.codepage = 1254;
  TCodePages cps;
  ASSERT_TRUE(cps.Add_Table_File(Escribe("codepage_v1.dat", t.Bytes()).c_str()));
  TCodePageQuorv const& r = cps.Table(0);
  EXPECT_EQ(r.codepage, 1254);
  EXPECT_EQ(r.bloques, 1);
  EXPECT_EQ(r.conversion[0], 0x20AC) << "32-bit entries read as 16-bit values";
  // Entry 5 tests the width: read as 16-bit values, position 5 would be the upper half of entry 2,
  // which is 0.
  EXPECT_EQ(r.conversion[5], 0x105);
  EXPECT_EQ(cps.Fold_Char(1254, 0xDD, 0), 'I') << "Turkish folding for the file's code page";
  // Mapped although the accent flag is false: with a table loaded the map is used whole, while the
  // built-in rule leaves 0xFE alone for false.
  EXPECT_EQ(cps.Upper_Char(1254, 0xFE, false), 0xDE);
}

TEST(CodePages, LoadFolderLoadsEveryMatchingFileOfTheProgramFolder) {
  // Load_Folder is called below without a path, so the files have to lie in symbols/codepages
  // under this folder.
  std::string carpeta = quorv_test::TempDir() + "/symbols";
  mkdir(carpeta.c_str(), 0700);
  carpeta += "/codepages";
  mkdir(carpeta.c_str(), 0700);
  for (int cp : {1252, 1254, 1255, 1256}) {
    std::string nombre = "/codepage" + std::to_string(cp) + ".dat";
    quorv_test::WriteFileBytes(carpeta + nombre, quorv_test::ReadFileBytes(TablaShipped(cp)));
  }
  Tabla otra;
  otra.codepage = 1250;
  quorv_test::WriteFileBytes(carpeta + "/CodePage_Extra.DAT", otra.Bytes());
  quorv_test::WriteFileBytes(carpeta + "/other1251.dat", otra.Bytes());
  quorv_test::WriteFileBytes(carpeta + "/codepage_bad.dat", "junk");
  TCodePages cps;
  // The four shipped tables and CodePage_Extra.DAT, whose name matches whatever the case of its
  // letters. codepage_bad.dat matches too but is refused, and does not stop the rest from loading.
  EXPECT_EQ(cps.Load_Folder(), 5);
  for (int cp : {1250, 1252, 1254, 1255, 1256}) EXPECT_GE(cps.Find_Table(cp), 0) << cp;
  EXPECT_EQ(cps.Find_Table(1251), -1) << "only names matching codepage*.dat";
  TCodePages vacio;
  // The path is given with a backslash, and a missing folder counts as no tables, not as an error.
  EXPECT_EQ(vacio.Load_Folder((quorv_test::TempDir() + "\\missing").c_str()), 0);
}

// ---- Folding and case mapping ----

TEST(CodePages, BuiltInFoldingAndCaseOfSingleByteCodePages) {
  TCodePages cps;  // no tables: the built-in rules
  struct Caso {
    int cp;
    unsigned char c;
    // Expected results for one byte: folded for search (mode 0), folded strictly (mode 1), upper
    // case with and without accented letters, and lower case. Search folding turns the apostrophe,
    // hyphen and underscore into spaces and keeps signs it cannot simplify; strict folding keeps
    // those three and puts '-' for such signs, or '?' for a byte of a UTF-8 character.
    unsigned char busqueda, estricto, mayus_acentos, mayus, minus;
  } const casos[] = {
      {1252, 0xD6, 'O', 'O', 0xD6, 0xD6, 0xF6},    // Ö
      {1252, 0xE9, 'e', 'e', 0xC9, 0xE9, 0xE9},    // é
      {1252, '\'', ' ', '\'', '\'', '\'', '\''},
      {1252, '-', ' ', '-', '-', '-', '-'},
      {1252, '_', ' ', '_', '_', '_', '_'},
      {1252, 0x80, 0x80, '-', 0x80, 0x80, 0x80},   // €
      {1252, 0xD7, 0xD7, '-', 0xD7, 0xD7, 0xD7},   // ×
      {1252, 0xF7, 0xF7, '-', 0xF7, 0xF7, 0xF7},   // ÷
      {1252, 0xDE, 'Y', 'Y', 0xDE, 0xDE, 0xFE},    // Þ capital thorn
      {1252, 0xFE, 'y', 'y', 0xDE, 0xFE, 0xFE},    // þ small thorn
      {1252, 0xFF, 'y', 'y', 0x9F, 0xFF, 0xFF},    // ÿ
      {1252, 0x9F, 'Y', 'Y', 0x9F, 0x9F, 0xFF},    // Ÿ
      {1252, 0xDF, 's', 's', 0xDF, 0xDF, 0xDF},    // ß
      {1252, 'a', 'a', 'a', 'A', 'A', 'a'},
      {1250, 0xC0, 'A', 'A', 0xC0, 0xC0, 0xE0},    // code pages without rules of their own
      {1254, 0xDD, 'I', 'I', 0xDD, 0xDD, 'i'},     // İ
      {1254, 0xFD, 'i', 'i', 'I', 0xFD, 0xFD},     // ı
      {1254, 0xFE, 's', 's', 0xDE, 0xFE, 0xFE},    // ş
      {1254, 0xF0, 'g', 'g', 0xD0, 0xF0, 0xF0},    // ğ
      {1254, 0xE7, 'c', 'c', 0xC7, 0xE7, 0xE7},
      {1255, 0xE0, 0xE0, '-', 0xE0, 0xE0, 0xE0},   // alef
      {1255, 0xE9, 0xE9, '-', 0xE9, 0xE9, 0xE9},
      {1256, '-', ' ', '-', '-', '-', '-'},
      {1256, 'b', 'b', 'b', 'B', 'B', 'b'},
      {65001, 0xC3, 0xC3, '?', 0xC3, 0xC3, 0xC3},  // part of a UTF-8 character
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(testing::Message() << c.cp << " byte " << std::hex << int(c.c));
    EXPECT_EQ(cps.Fold_Char(c.cp, c.c, 0), c.busqueda);
    // For instance 0x80 in 1252, the euro sign, stays 0x80 in the search form and becomes '-'
    // here.
    EXPECT_EQ(cps.Fold_Char(c.cp, c.c, 1), c.estricto);
    EXPECT_EQ(cps.Upper_Char(c.cp, c.c, true), c.mayus_acentos);
    // With false only ASCII letters change: 0xE9 stays, while 'a' becomes 'A'.
    EXPECT_EQ(cps.Upper_Char(c.cp, c.c, false), c.mayus);
    EXPECT_EQ(cps.Lower_Char(c.cp, c.c, true), c.minus);
  }
}

// Loading a shipped table must not change how texts are folded or compared, so file and built-in
// rules are matched for all 256 bytes.
TEST(CodePages, ShippedTablesHoldTheBuiltInRules) {
  TCodePages sin_tablas;
  for (int cp : {1252, 1254, 1255, 1256}) {
    TCodePages cps;
    ASSERT_TRUE(cps.Add_Table_File(TablaShipped(cp).c_str()));
    for (int b = 0; b < 256; ++b) {
      unsigned char c = static_cast<unsigned char>(b);
      ASSERT_EQ(cps.Fold_Char(cp, c, 0), sin_tablas.Fold_Char(cp, c, 0)) << cp << " " << b;
      ASSERT_EQ(cps.Fold_Char(cp, c, 1), sin_tablas.Fold_Char(cp, c, 1)) << cp << " " << b;
      // false on the table side against true on the built-in side: the tables hold the accented
      // mapping, and the flag does not hold it back.
      ASSERT_EQ(cps.Upper_Char(cp, c, false), sin_tablas.Upper_Char(cp, c, true)) << cp << " " << b;
      ASSERT_EQ(cps.Lower_Char(cp, c, false), sin_tablas.Lower_Char(cp, c, true)) << cp << " " << b;
      // Checks the pairs by meaning too: 0xE9 goes to 0xC9, and their characters U+00E9 and U+00C9
      // must be a pair for Upper_Unicode. Only bytes that change are looked at.
      if (cp == 1252 && b >= 0x80 && sin_tablas.Upper_Char(cp, c, true) != c) {
        // Case pairs are pairs of the same letter: iconv's characters agree.
        char16_t de = static_cast<char16_t>(IconvByte(cp, c));
        char16_t a = static_cast<char16_t>(IconvByte(cp, sin_tablas.Upper_Char(cp, c, true)));
        EXPECT_EQ(std::u16string(1, a), std::u16string(1, static_cast<char16_t>(TCodePages::Upper_Unicode(de))))
            << std::hex << b;
      }
    }
  }
}

TEST(CodePages, TextsOfSingleByteCodePages) {
  TCodePages cps;
  DString s = Texto("caf\xE9 \xD6l", 1252);
  cps.Upper_String(s, false);
  EXPECT_EQ(Bytes(s), "CAF\xE9 \xD6L") << "without accents only ASCII letters";
  cps.Upper_String(s, true);
  EXPECT_EQ(Bytes(s), "CAF\xC9 \xD6L");
  // false exempts only the first character. Accented letters are lowered all the same, as 0xD6 to
  // 0xF6 shows.
  cps.Lower_String(s, false);
  EXPECT_EQ(Bytes(s), "Caf\xE9 \xF6l") << "the first character keeps its case";
  DString abc = Texto("ABC", 1252);
  cps.Lower_String(abc, false);
  EXPECT_EQ(Bytes(abc), "Abc");
  DString f = Texto("O'Brien-\xC1lvarez \x80", 1252);
  // The result is the number of characters changed: the apostrophe, the hyphen and the accented A.
  EXPECT_EQ(cps.Fold_String(f, 0), 3);
  EXPECT_EQ(Bytes(f), "O Brien Alvarez \x80");
  DString e = Texto("O'Brien-\xC1lvarez \x80", 1252);
  // Strict folding leaves the apostrophe and the hyphen, so only the accented A and the euro sign
  // count.
  EXPECT_EQ(cps.Fold_String(e, 1), 2);
  EXPECT_EQ(Bytes(e), "O'Brien-Alvarez -");
}

// A mapped character may need fewer bytes than before, so the text can change length. U+0131 (2
// bytes) becomes 'I' in upper case, and capital U+1E9E (3 bytes) becomes the 2-byte U+00DF in
// lower case. Characters without a single-character partner, such as U+00DF in upper case, stay.
TEST(CodePages, Utf8TextsAreMappedCharacterByCharacter) {
  TCodePages cps;
  struct Caso {
    char const* texto;
    char const* mayus;
    char const* minus;
    char const* plegado;
  } const casos[] = {
      {"caf\xC3\xA9", "CAF\xC3\x89", "caf\xC3\xA9", "cafe"},
      {"\xC3\x9F\xC4\xB1\xC5\xBF", "\xC3\x9FIS", "\xC3\x9F\xC4\xB1\xC5\xBF", "si\xC5\xBF"},  // ß ı ſ
      {"\xC4\xB0\xE1\xBA\x9E", "\xC4\xB0\xE1\xBA\x9E", "i\xC3\x9F", "IS"},               // İ ẞ
      {"\xC3\xBF\xC2\xB5", "\xC5\xB8\xC2\xB5", "\xC3\xBF\xC2\xB5", "y\xC2\xB5"},          // ÿ µ
      {"\xC3\x86r\xC3\xB8 \xC5\x81\xC3\x9E", "\xC3\x86R\xC3\x98 \xC5\x81\xC3\x9E", "\xC3\xA6r\xC3\xB8 \xC5\x82\xC3\xBE",
       "Aro LY"},
      {"a\xFF\xC3\xA9\xC3", "A\xFF\xC3\x89\xC3", "a\xFF\xC3\xA9\xC3", "a\xFF" "e\xC3"},  // undecodable bytes stay
      {"\xD0\x96\xD0\xB6", "\xD0\x96\xD0\xB6", "\xD0\x96\xD0\xB6", "\xD0\x96\xD0\xB6"},  // Cyrillic: outside
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.texto);
    DString m = Texto(c.texto, 65001);
    // Accented letters are mapped even with false; for UTF-8 the flag does not limit the change to
    // ASCII.
    cps.Upper_String(m, false);
    EXPECT_EQ(Bytes(m), c.mayus);
    DString n = Texto(c.texto, 65001);
    cps.Lower_String(n, true);
    EXPECT_EQ(Bytes(n), c.minus);
    DString p = Texto(c.texto, 65001);
    cps.Fold_String(p, 0);
    EXPECT_EQ(Bytes(p), c.plegado);
  }
  DString estricto = Texto("\xC3\xA9-\xD0\x96\xE2\x82\xAC", 65001);
  // Three characters change: the accented e, the Cyrillic letter and the euro sign. The last two
  // take 2 and 3 bytes but become one '?' each.
  EXPECT_EQ(cps.Fold_String(estricto, 1), 3);
  EXPECT_EQ(Bytes(estricto), "e-??") << "strict folding leaves plain ASCII, one '?' per character";
  // Malformed UTF-8 (a cut lead, a stray continuation byte, a Latin-1 byte) is no exception: what the
  // strict form promises is plain ASCII, one '?' for each sequence the decoder refuses.
  DString roto = Texto("a\xE9z\x80\xC3", 65001);
  // 0xE9 announces more bytes but 'z' follows, 0x80 stands alone and 0xC3 is cut by the end of the
  // text: three sequences, three changes.
  EXPECT_EQ(cps.Fold_String(roto, 1), 3);
  EXPECT_EQ(Bytes(roto), "a?z??");
  DString roto_busqueda = Texto("a\xE9z", 65001);
  EXPECT_EQ(cps.Fold_String(roto_busqueda, 0), 0) << "search folding leaves undecodable bytes as they are";
  EXPECT_EQ(Bytes(roto_busqueda), "a\xE9z");
  DString primera = Texto("\xC3\x89" "COLE", 65001);
  // The first character kept is the whole two-byte letter, not just its first byte.
  cps.Lower_String(primera, false);
  EXPECT_EQ(Bytes(primera), "\xC3\x89" "cole");
}

// ---- DString conversions ----

TEST(CodePagesDString, ChangeCodepageReEncodesAndRecords) {
  // The default is fixed at 1252 because the negative and zero code pages below resolve to it.
  DefaultCodepage defecto(1252);
  DString s = Texto("A\xF1o \x80", 1252);
  s.ChangeCodepage(65001);
  EXPECT_EQ(Bytes(s), "A\xC3\xB1o \xE2\x82\xAC");
  EXPECT_EQ(s.GetCodepage(), 65001);
  s.ChangeCodepage(-1);
  EXPECT_EQ(Bytes(s), "A\xF1o \x80") << "a negative code page is the process default";
  EXPECT_EQ(s.GetCodepage(), 1252);
  s.ChangeCodepage(1252);
  EXPECT_EQ(Bytes(s), "A\xF1o \x80") << "equal code pages change nothing";
  DString u = Texto("\xC3\xB1", 65001);
  u.ChangeCodepage(1);
  EXPECT_EQ(Bytes(u), "\xF1") << "code page 1 converts as the system code page";
  EXPECT_EQ(u.GetCodepage(), 1252) << "and is recorded as 0, the default";
  DString g = Texto("\xE1\xE2", 1253);
  // With two arguments SetCodepage converts from the first code page to the second: Greek 0xE1
  // 0xE2 become two characters of two bytes each. With one it only sets the label.
  g.SetCodepage(1253, 65001);
  EXPECT_EQ(Bytes(g), "\xCE\xB1\xCE\xB2");
  DString h("\xE9");
  h.SetCodepage(1252, 1252);
  EXPECT_EQ(Bytes(h), "\xE9");
  DString vacio;
  vacio.ChangeCodepage(65001);
  // An empty text has nothing to convert, but the new code page must still be recorded for what is
  // added later.
  EXPECT_EQ(vacio.GetCodepage(), 65001);
  EXPECT_TRUE(vacio.IsEmpty());
  std::string largo(5000, '\xE9');
  DString l = Texto(largo, 1252);
  l.ChangeCodepage(65001);
  EXPECT_EQ(l.strlen(), 10000) << "the string grows to what the conversion needs";
}

// Code page 0 is stored as 0 and looked up when needed, so a string marked that way changes its
// reading with the process default.
TEST(CodePagesDString, CodePageZeroFollowsTheProcessDefault) {
  DefaultCodepage defecto(1252);
  DString s("\xE1");
  s.SetCodepage(0);
  EXPECT_EQ(s.GetCodepage(), 1252);
  DString a(s);
  a.ChangeCodepage(65001);
  EXPECT_EQ(Bytes(a), "\xC3\xA1");
  // s was reported as 1252 a moment ago. The copy made after this line answers 1253, so the copy
  // carries the 0 and not the value it resolved to.
  DUString::default_codepage = 1253;
  DString b(s);
  EXPECT_EQ(b.GetCodepage(), 1253);
  b.ChangeCodepage(65001);
  EXPECT_EQ(Bytes(b), "\xCE\xB1") << "the same bytes read as Greek";
}

TEST(CodePagesDString, WideTextIntoTheStringsCodePage) {
  DefaultCodepage defecto(1252);
  DString nada(static_cast<char16_t const*>(nullptr));
  // A null wide pointer leaves the string without a buffer, which differs from an empty text.
  EXPECT_EQ(nada.c_ptr(), nullptr);
  DString s(u"Caf\u00E9 \u20AC");
  EXPECT_EQ(Bytes(s), "Caf\xE9 \x80");
  DString u8;
  // The code page is set first: assigning wide text encodes it in the code page the string already
  // has.
  u8.SetCodepage(65001);
  u8 = u"\u00E9\U0001F600";
  EXPECT_EQ(Bytes(u8), "\xC3\xA9\xF0\x9F\x98\x80");
  u8 += u"!";
  EXPECT_EQ(Bytes(u8), "\xC3\xA9\xF0\x9F\x98\x80!");
  DString t = Texto("x", 1252);
  t += u"\u00E9";
  EXPECT_EQ(Bytes(t), "x\xE9");
  t += static_cast<char16_t const*>(nullptr);
  EXPECT_EQ(Bytes(t), "x\xE9");
  // Lee_Unicode replaces the content instead of adding to it, and a length of 3 stops before the
  // end of the source.
  t.Lee_Unicode(u"abcdef", 3);
  EXPECT_EQ(Bytes(t), "abc");
  t.Lee_Unicode(u"", -1);
  EXPECT_TRUE(t.IsEmpty());
  // A null source empties the string whatever length is given.
  t.Lee_Unicode(nullptr, 5);
  EXPECT_TRUE(t.IsEmpty());
  DString chino = Texto("", 1252);
  chino.Lee_Unicode(u"\u4E2D", -1);
  EXPECT_EQ(Bytes(chino), "?");
}

// One complete multi-byte sequence is enough, even after a stray byte as in the last case. Plain
// ASCII gives false, since it proves nothing about the encoding, and so does a sequence cut by the
// end.
TEST(CodePagesDString, IsUtf8NeedsOneWholeSequence) {
  struct Caso {
    char const* bytes;
    bool utf8;
  } const casos[] = {
      {"", false},
      {"plain", false},
      {"caf\xE9", false},
      {"caf\xC3\xA9", true},
      {"\xC3", false},
      {"x\xE2\x82", false},
      {"\xE2\x82\xAC", true},
      {"\xF0\x9F\x98\x80", true},
      {"\xF0\x9F\x98", false},
      {"\xE9\xC3\xA9", true},
  };
  for (Caso const& c : casos) {
    DString s = Texto(c.bytes, 1252);
    EXPECT_EQ(s.IsUTF8(), c.utf8) << c.bytes;
    // The question has a side effect: on true the string is relabelled as 65001. On false the
    // label stays, and the bytes do not change in either case.
    EXPECT_EQ(s.GetCodepage(), c.utf8 ? 65001 : 1252) << c.bytes;
    EXPECT_EQ(Bytes(s), c.bytes);
  }
}

TEST(CodePagesDString, FoldingAndVariantsOfTexts) {
  DString s = Texto("Gr\xF6\xDF" "e", 1252);
  // The result tells whether anything was changed. The German sharp s becomes a single 's', so the
  // length stays the same.
  EXPECT_TRUE(s.SimplificaAcentosEnyesEtc());
  EXPECT_EQ(Bytes(s), "Grose");
  DString p = Texto("plain", 1252);
  EXPECT_FALSE(p.SimplificaAcentosEnyesEtc());
  DString nos = Texto("nos", 1252);
  EXPECT_TRUE(nos.ExpandeEnyesStrassenEtc());
  // The special letters that could stand for those present are added at the end: n brings 0xF1, o
  // brings 0x9C and 0xF8, and s brings 0xDF. The original text stays in front.
  EXPECT_EQ(Bytes(nos), "nos\xF1\x9C\xF8\xDF");
  DString y = Texto("Yyc", 1252);
  y.ExpandeEnyesStrassenEtc();
  EXPECT_EQ(Bytes(y), "Yyc\xDE\xFE" "c") << "capital Y gets the capital thorn";
  DString u = Texto("Sy", 65001);
  u.ExpandeEnyesStrassenEtc();
  // In UTF-8 the added letters are encoded as such: capital S brings U+1E9E in 3 bytes and y
  // brings U+00FE in 2.
  EXPECT_EQ(Bytes(u), "Sy\xE1\xBA\x9E\xC3\xBE");
  DString turco = Texto("nos", 1254);
  // For 1254 the text stays as it was while the result is still true; the empty string below gives
  // false.
  EXPECT_TRUE(turco.ExpandeEnyesStrassenEtc());
  EXPECT_EQ(Bytes(turco), "nos");
  DString vacio;
  EXPECT_FALSE(vacio.ExpandeEnyesStrassenEtc());
}

// The keys of a loaded 1252 table; the process's exit code is the number of wrong keys.
[[noreturn]] static void Claves_Con_Tabla_1252() {
  TCodePages& global = TCodePages::Global();
  // Loads the table only if the global layer does not have one for 1252 yet.
  if (global.Find_Table(1252) < 0 && !global.Add_Table_File(TablaShipped(1252).c_str())) {
    std::fprintf(stderr, "table not loaded\n");
    // 100 cannot be taken for a count of wrong keys, as there are only five cases. _Exit ends the
    // child without running the exit handlers and static destructors it shares with the parent
    // program.
    std::_Exit(100);
  }
  struct Caso {
    int key, codepage, esperado;
  } const casos[] = {
      {0x20AC, 1252, 0x80}, {0x00E9, 1252, 0xE9}, {0x4E2D, 1252, '?'}, {'a', 1252, 'a'},
      {0x4E2D, 1251, 0x4E2D},  // without a record, the key
  };
  int fallos = 0;
  for (Caso const& c : casos) {
    // With a table the key becomes the code page's byte, or '?' if there is none: 0x20AC gives
    // 0x80 and 0x4E2D gives '?'.
    int obtenido = DString::KeyFromUTFToCodepage(c.key, c.codepage);
    if (obtenido != c.esperado) {
      std::fprintf(stderr, "key %x in %d: %x, expected %x\n", c.key, c.codepage, obtenido, c.esperado);
      ++fallos;
    }
  }
  std::_Exit(fallos);
}

TEST(CodePagesDString, KeyFromUtfToCodepage) {
  // The engine-wide layer keeps every table it is given and has no way to drop one, and with a 1252
  // table every text of that code page maps through it. The table goes in in a child process, so the
  // rest of this program keeps the built-in rules.
  EXPECT_EXIT(Claves_Con_Tabla_1252(), ::testing::ExitedWithCode(0), "");
}

// Names are matched with their exact case, so "utf-8" is unknown. A code page without a name gives
// an empty text, and an unknown or null name gives -1. The right-to-left pages checked are the
// Hebrew and the Arabic one.
TEST(CodePages, NamesAndRightToLeft) {
  EXPECT_STREQ(TCodePages::CodePage_Name(65001).c_str(), "UTF-8");
  EXPECT_STREQ(TCodePages::CodePage_Name(1252).c_str(), "");
  EXPECT_EQ(TCodePages::CodePage_From_Name("UTF-8"), 65001);
  EXPECT_EQ(TCodePages::CodePage_From_Name("ISO-8859-1"), 28591);
  EXPECT_EQ(TCodePages::CodePage_From_Name("utf-8"), -1);
  EXPECT_EQ(TCodePages::CodePage_From_Name(nullptr), -1);
  EXPECT_TRUE(TCodePages::IsCodePage_RigtToLeft(1255));
  EXPECT_TRUE(TCodePages::IsCodePage_RigtToLeft(1256));
  EXPECT_FALSE(TCodePages::IsCodePage_RigtToLeft(1252));
}

// ---- Threads ----

TEST(CodePagesThreads, LookupCacheNeverPairsACodePageWithAnotherIndex) {
  TCodePages cps;
  for (int cp : {1252, 1254, 1255, 1256}) ASSERT_TRUE(cps.Add_Table_File(TablaShipped(cp).c_str()));
  std::atomic<int> errores{0};
  std::vector<std::thread> hilos;
  // 1251 has no table, so the threads mix lookups that fail with lookups that succeed.
  int const codepages[] = {1252, 1254, 1255, 1256, 1251};
  for (int h = 0; h < 4; ++h) {
    hilos.emplace_back([&, h] {
      for (int i = 0; i < 20000; ++i) {
        // The shift by h makes the threads ask for different code pages at about the same time; in
        // the first step they take 1252, 1254, 1255 and 1256.
        int cp = codepages[(i + h) % 5];
        int indice = cps.Find_Table(cp);
        // Checked against the record itself: an index belonging to another code page would still
        // be in range but would name the wrong table.
        bool bien = cp == 1251 ? indice == -1 : indice >= 0 && cps.Table(indice).codepage == cp;
        if (!bien) ++errores;
        char16_t wide[4];
        // One byte must give one unit in all five code pages, whether it goes through a table or,
        // for 1251, through iconv.
        if (cps.To_Wide(cp, "\xE9", 1, wide, 4) != 1) ++errores;
      }
    });
  }
  for (std::thread& t : hilos) t.join();
  EXPECT_EQ(errores.load(), 0);
}
