/*
 * Checks the OpenStreetMap extract reader, from memory and from files, and the table that turns
 * tags into point-of-interest categories. The reader tests pass XML through a small helper or
 * through files in a temporary directory, then inspect the filled extract or the error text. A
 * refusal has to explain itself, so the tests look for a fragment of the message and not for its
 * full wording. The category tests need no extract: they walk the table itself and classify short
 * tag lists.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "engine/base/dustring.h"
#include "tests/support/test_env.h"
#include "tools/writer/osm_reader.h"
#include "tools/writer/poi_categories.h"

using quorv_test::RunCommand;
using quorv_test::TempDir;
using quorv_test::WriteFileBytes;

namespace {

// Way 10 refers to node 99, which no element defines, and node 2 lies south of the declared
// bounds; the extract has to be accepted all the same. The gzip test writes this same text to
// disk, so its node and way counts depend on it too.
constexpr char kExtracto[] =
    "<?xml version='1.0' encoding='UTF-8'?>\n"
    "<osm version=\"0.6\" generator=\"test\">\n"
    " <bounds minlat=\"43.72\" minlon=\"7.40\" maxlat=\"43.75\" maxlon=\"7.44\"/>\n"
    " <node id=\"1\" lat=\"43.7301\" lon=\"7.4201\"/>\n"
    " <node id=\"2\" lat=\"-43.5\" lon=\"7.5\">\n"
    "  <tag k=\"name\" v=\"Caf&#233; de Paris &amp; Co\"/>\n"
    "  <tag k=\"amenity\" v=\"cafe\"/>\n"
    " </node>\n"
    " <way id=\"10\"><nd ref=\"1\"/><nd ref=\"2\"/><nd ref=\"99\"/><tag k=\"highway\" v=\"primary\"/></way>\n"
    " <relation id=\"20\">\n"
    "  <member type=\"way\" ref=\"10\" role=\"outer\"/><member type=\"node\" ref=\"1\" role=\"\"/>\n"
    "  <tag k=\"type\" v=\"multipolygon\"/>\n"
    " </relation>\n"
    "</osm>\n";

bool Lee(std::string const& texto, TOsmExtracto& e, std::string& error) {
  return e.Read_Text(texto.data(), texto.size(), error);
}

}  // namespace

TEST(OsmReader, KeepsNodesWaysRelationsAndBoundsInUtf8) {
  // default_codepage is static state of DUString, so a change left behind by the reader would
  // reach code that runs later. The value is noted before the read and compared after it.
  int antes = DUString::default_codepage;
  TOsmExtracto e;
  std::string error;
  ASSERT_TRUE(Lee(kExtracto, e, error)) << error;
  EXPECT_EQ(DUString::default_codepage, antes);
  ASSERT_EQ(e.nodos.size(), 2u);
  EXPECT_DOUBLE_EQ(e.nodos[1].lat, -43.5);
  EXPECT_DOUBLE_EQ(e.nodos[0].lon, 7.4201);
  ASSERT_NE(Osm_Tag(e.nodos[1].tags, "name"), nullptr);
  // The reference &#233; is code point U+00E9, which UTF-8 writes as the two bytes C3 A9.
  EXPECT_EQ(*Osm_Tag(e.nodos[1].tags, "name"), "Caf\xC3\xA9 de Paris & Co");
  EXPECT_TRUE(Osm_Tag_Es(e.nodos[1].tags, "amenity", "cafe"));
  ASSERT_EQ(e.vias.size(), 1u);
  // The reference to the undefined node 99 stays in the list, and looking it up gives null, so
  // whoever walks a way's nodes has to test each lookup.
  EXPECT_EQ(e.vias[0].nodos, (std::vector<int64_t>{1, 2, 99}));
  EXPECT_EQ(e.Nodo(99), nullptr);
  // Comparing addresses shows that a lookup by id returns the element held in the vector, not a
  // copy.
  EXPECT_EQ(e.Nodo(2), &e.nodos[1]);
  EXPECT_EQ(e.Via(10), &e.vias[0]);
  ASSERT_EQ(e.relaciones.size(), 1u);
  ASSERT_EQ(e.relaciones[0].miembros.size(), 2u);
  EXPECT_EQ(e.relaciones[0].miembros[0].tipo, 'w');
  EXPECT_EQ(e.relaciones[0].miembros[0].rol, "outer");
  EXPECT_EQ(e.relaciones[0].miembros[1].tipo, 'n');
  EXPECT_EQ(e.Relacion(20), &e.relaciones[0]);
  EXPECT_TRUE(e.con_limites);
  EXPECT_DOUBLE_EQ(e.max_lon, 7.44);
}

TEST(OsmReader, RefusesBadInputWithItsReason) {
  struct Caso {
    std::string texto;
    char const* motivo;
  };
  std::string const ini = "<osm>";
  std::string const fin = "</osm>";
  Caso const casos[] = {
      {"<gpx></gpx>", "root is <gpx>"},
      {ini + "<node lat=\"1\" lon=\"2\"/>" + fin, "without an id"},
      {ini + "<node id=\"x1\" lat=\"1\" lon=\"2\"/>" + fin, "not a whole number"},
      {ini + "<node id=\"1\" lat=\"91\" lon=\"2\"/>" + fin, "latitude"},
      {ini + "<node id=\"1\" lat=\"1\" lon=\"nan\"/>" + fin, "longitude"},
      {ini + "<node id=\"1\" lat=\"1\"/>" + fin, "no position"},
      {ini + "<node id=\"1\" lat=\"1\" lon=\"2\"/><node id=\"1\" lat=\"1\" lon=\"2\"/>" + fin, "used twice"},
      {ini + "<way id=\"1\"><nd/></way>" + fin, "node reference"},
      {ini + "<relation id=\"1\"><member type=\"area\" ref=\"1\"/></relation>" + fin, "type \"area\""},
      {ini + "<relation id=\"1\"><member type=\"way\"/></relation>" + fin, "valid ref"},
      {ini + "<bounds minlat=\"2\" minlon=\"0\" maxlat=\"1\" maxlon=\"1\"/>" + fin, "bounds"},
      {ini + "<node id=\"1\" lat=\"1\" lon=\"2\">", "EOF"},
  };
  for (Caso const& c : casos) {
    TOsmExtracto e;
    std::string error;
    EXPECT_FALSE(Lee(c.texto, e, error)) << c.texto;
    EXPECT_NE(error.find(c.motivo), std::string::npos) << c.texto << " -> " << error;
    // The row with the repeated id starts with a good node, so this also proves that elements read
    // before the error are dropped.
    EXPECT_TRUE(e.nodos.empty() && e.vias.empty());
  }
}

// The gzip side: gzip(1) compresses, we inflate; a cut stream or a damaged CRC is refused.
TEST(OsmReader, ReadsGzipFromGzipAndRefusesDamagedStreams) {
  ASSERT_TRUE(quorv_test::HavePeer("gzip"));
  std::string const plano = TempDir() + "/e.osm";
  ASSERT_TRUE(WriteFileBytes(plano, kExtracto));
  // -k keeps the plain file, which is read again below, and -f overwrites an existing .gz without
  // asking.
  ASSERT_EQ(RunCommand("gzip -kf '" + plano + "'"), 0);
  TOsmExtracto e;
  std::string error;
  ASSERT_TRUE(e.Read_File(plano + ".gz", error)) << error;
  EXPECT_EQ(e.nodos.size(), 2u);
  // A plain file reads as it stands.
  ASSERT_TRUE(e.Read_File(plano, error)) << error;
  EXPECT_EQ(e.vias.size(), 1u);

  std::string gz = quorv_test::ReadFileBytes(plano + ".gz");
  std::string const cortado = TempDir() + "/cortado.osm.gz";
  // A gzip stream ends in eight bytes, the CRC-32 and then the length. Dropping six leaves two
  // bytes of the CRC, so the compressed data is whole and just the trailer is short.
  ASSERT_TRUE(WriteFileBytes(cortado, gz.substr(0, gz.size() - 6)));
  EXPECT_FALSE(e.Read_File(cortado, error));
  EXPECT_NE(error.find("cortado.osm.gz"), std::string::npos) << error;
  std::string crc = gz;
  // The trailer starts at size - 8, so size - 7 is the second byte of the CRC. XOR with a nonzero
  // value changes it whatever it was.
  crc[crc.size() - 7] = static_cast<char>(crc[crc.size() - 7] ^ 0x55);
  std::string const mal_crc = TempDir() + "/crc.osm.gz";
  ASSERT_TRUE(WriteFileBytes(mal_crc, crc));
  EXPECT_FALSE(e.Read_File(mal_crc, error));
  EXPECT_NE(error.find("gzip"), std::string::npos) << error;
  // The plain read above had filled e, so finding it empty shows that a failed read does not keep
  // the old contents.
  EXPECT_TRUE(e.nodos.empty());

  EXPECT_FALSE(e.Read_File(TempDir() + "/ninguno.osm.gz", error));
  EXPECT_NE(error.find("does not open"), std::string::npos);
  // POSIX systems can let a directory be opened for reading and fail at the first read, so it gets
  // its own case, with the same message as a missing file.
  std::filesystem::create_directory(TempDir() + "/carpeta.osm.gz");
  EXPECT_FALSE(e.Read_File(TempDir() + "/carpeta.osm.gz", error));
  EXPECT_NE(error.find("does not open"), std::string::npos);
}

TEST(PoiCategories, IdsFormMainAndSubCategoriesWithin14Bits) {
  std::set<int> ids;
  std::set<int> principales;
  for (TPoiCategoria const& c : Poi_Categories()) {
    EXPECT_TRUE(ids.insert(c.id).second) << c.id;
    // 16383 is 0x3FFF, the largest value that fits in 14 bits.
    EXPECT_LE(c.id, 16383);
    EXPECT_GT(c.id, 0xFF);
    EXPECT_NE(Poi_Main_Category_Of(c.id), 0x2C00) << "the place-name layer's high byte";
    ASSERT_NE(c.nombre, nullptr);
    if (Poi_Is_Main_Category(c.id)) {
      EXPECT_EQ(c.clave, nullptr);
      principales.insert(c.id);
    } else {
      // The set holds just the main ids met so far, so this checks the order of the table as well:
      // a main category has to come before its sub-categories.
      EXPECT_TRUE(principales.count(Poi_Main_Category_Of(c.id))) << "sub-category before or without its main one: " << c.id;
    }
  }
  EXPECT_EQ(Poi_Main_Categories().size(), principales.size());
  for (TPoiCategoria const& c : Poi_Sub_Categories(0x0100)) EXPECT_EQ(Poi_Main_Category_Of(c.id), 0x0100);
}

TEST(PoiCategories, TagsGiveTheirCategory) {
  struct Caso {
    std::vector<TOsmTag> tags;
    int id;
  };
  // An unknown shop falls back to the main category 0x0300, while shop=no counts as no shop at
  // all. The museum and cafe row lists tourism first and still gives 0x0102, so the rank of the
  // key decides, not the position of the tag.
  Caso const casos[] = {
      {{{"amenity", "restaurant"}}, 0x0101},
      {{{"tourism", "hotel"}}, 0x0201},
      {{{"shop", "bakery"}}, 0x0303},
      {{{"shop", "unheard_of"}}, 0x0300},
      {{{"shop", "no"}}, -1},
      {{{"historic", "boundary_stone"}}, 0x0C00},
      {{{"amenity", "bench"}}, -1},
      // An unlisted amenity leaves the next key its say; a listed one wins over later keys.
      {{{"amenity", "bench"}, {"tourism", "viewpoint"}}, 0x0A02},
      {{{"tourism", "museum"}, {"amenity", "cafe"}}, 0x0102},
      {{{"name", "Nothing"}}, -1},
  };
  for (Caso const& c : casos) EXPECT_EQ(Poi_Category_Of_Tags(c.tags), c.id) << c.tags[0].valor;
  EXPECT_STREQ(Poi_Category_Name(0x0605), "Pharmacy");
  EXPECT_STREQ(Poi_Category_Name(0x0600), "Health");
  EXPECT_EQ(Poi_Category_Name(0x7777), nullptr);
}
