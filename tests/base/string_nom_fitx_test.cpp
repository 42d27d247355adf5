/*
 * Pins down how TStringNomFitx splits, edits, compares and resolves backslash-separated names, and
 * how those names reach a Linux disk. The text operations run from tables of cases, one object
 * built per row, so a new rule usually means a new row. Tests that set the process-wide roots use
 * a fixture that clears them afterwards. The disk tests build real files in a temporary folder and
 * turn Linux paths into engine names with Nom before asking about them. Provider and environment
 * changes are undone inside the test that makes them, because later tests share the process.
 */
#include "engine/base/string_nom_fitx.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "engine/base/dustring.h"
#include "engine/base/fichero_zkv.h"
#include "engine/base/temps.h"
#include "platform/file_system.h"
#include "tests/support/default_codepage.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;
using quorv_test::NewTempSubdir;
using quorv_test::WriteFileBytes;

namespace {

// Copies the text up to its first NUL, so gtest compares contents and can print both sides when
// they differ.
std::string S(DString const& d) { return d.c_str(); }

// A Linux folder of a test as an engine name (ASCII folders: the bytes need no conversion).
TStringNomFitx Nom(std::string const& linux_path) { return TStringNomFitx(plat::InternalName(linux_path.c_str()).c_str()); }

// The roots are process-wide: every test that sets one leaves them unset again.
class StringNomFitxRoots : public ::testing::Test {
 protected:
  // gtest calls this after a failed ASSERT as well, so a test that stops halfway does not hand its
  // folders on to the next one.
  void TearDown() override { TStringNomFitx::DeleteGlobals(); }
};

}  // namespace

// Each row gives one name and the five parts expected from it. The path is what stands before the
// last backslash, without that backslash, and the extension is what follows the last dot of the
// file part.
TEST(StringNomFitx, SplitsNamesOnlyAtBackslashes) {
  struct Case {
    const char* name;
    const char* fitx_ext;
    const char* sinext;
    const char* path;
    const char* ext;
    // Extension of the folder that directly holds the file. For \a.b\c\d.e it is empty, because c
    // has no dot and a.b lies one level too high.
    const char* intermedia;
  };
  // The less obvious rows: a/b.txt gives the file part b.txt but an empty path, so a forward slash
  // does not produce a folder. In .profile the leading dot does not shorten the name without
  // extension, yet extension() still answers profile. A name ending in a backslash has a folder
  // and an empty file part.
  const Case cases[] = {
      {"\\a\\b.c\\d", "d", "d", "\\a\\b.c", "", "c"},
      {"a/b.txt", "b.txt", "b", "", "txt", ""},
      {"\\skins\\pack.qskin\\page.xml", "page.xml", "page", "\\skins\\pack.qskin", "xml", "qskin"},
      {"\\x\\archive.tar.gz", "archive.tar.gz", "archive.tar", "\\x", "gz", ""},
      {"\\a.b\\c\\d.e", "d.e", "d", "\\a.b\\c", "e", ""},
      {"\\maps/sub.d\\f", "f", "f", "\\maps/sub.d", "", "d"},
      {".profile", ".profile", ".profile", "", "profile", ""},
      {"\\dir\\", "", "", "\\dir", "", ""},
      {"plain", "plain", "plain", "", "", ""},
      {"", "", "", "", "", ""},
  };
  for (const Case& c : cases) {
    TStringNomFitx n(c.name);
    // Names the row in every failure message of this pass; without it the five checks would not
    // tell which name failed.
    SCOPED_TRACE(c.name);
    EXPECT_STREQ(n.nom_fitx_ext(), c.fitx_ext);
    EXPECT_EQ(S(n.nom_fitx_sinext()), c.sinext);
    EXPECT_EQ(S(n.npath()), c.path);
    EXPECT_STREQ(n.extension(), c.ext);
    EXPECT_EQ(S(n.extension_intermedia()), c.intermedia);
  }

  TStringNomFitx n("\\Skins\\Pack.QSKIN\\Page.XML");
  // Both extension tests ignore case, but they compare the whole extension: xm is a prefix of XML
  // and is refused below.
  EXPECT_TRUE(n.es_extension("xml"));
  EXPECT_TRUE(n.es_extension_intermedia("qskin"));
  EXPECT_FALSE(n.es_extension("xm"));
  // Unlike npath(), this form keeps the closing backslash, so a file name can be appended
  // directly. A name with no folder gives an empty text, not a lone backslash.
  EXPECT_EQ(S(n.Obten_Carpeta()), "\\Skins\\Pack.QSKIN\\");
  EXPECT_EQ(S(TStringNomFitx("file").Obten_Carpeta()), "");
  DString path, fitx;
  n.Separa_Path_Fitx(path, fitx);
  EXPECT_EQ(S(path), "\\Skins\\Pack.QSKIN");
  EXPECT_EQ(S(fitx), "Page.XML");
  EXPECT_EQ(TStringNomFitx::DirCarac(), '\\');
}

TEST(StringNomFitx, TellsAbsoluteNamesAndDrives) {
  struct Case {
    const char* name;
    bool absolute;
  };
  // A leading backslash makes a name absolute when something follows it; alone it does not. A
  // colon counts in the second position, so x: is absolute and ab:c is not.
  const Case cases[] = {{"", false},      {"\\", false},   {"a", false},     {"\\a", true}, {"C:\\x", true},
                        {"ab:c", false},  {"sub\\x", false}, {"..\\x", false}, {"x:", true}};
  for (const Case& c : cases) EXPECT_EQ(TStringNomFitx(c.name).Path_Absoluto(), c.absolute) << c.name;

  // For a rooted name without a letter the unit is the backslash itself. With neither, the text
  // form is empty and the character form is 0.
  EXPECT_EQ(S(TStringNomFitx("\\Storage\\f").Obten_Unidad()), "\\");
  EXPECT_EQ(TStringNomFitx("C:\\f").Obten_Unidad_c(), 'C');
  EXPECT_EQ(S(TStringNomFitx("f").Obten_Unidad()), "");
  EXPECT_EQ(TStringNomFitx("f").Obten_Unidad_c(), 0);
}

TEST(StringNomFitx, ComparesWholeNamesWithoutCase) {
  EXPECT_TRUE(TStringNomFitx("\\Maps\\A.MAP") == TStringNomFitx("\\maps\\a.map"));
  EXPECT_TRUE(TStringNomFitx("\\Maps\\A.MAP") == "\\MAPS\\a.Map");
  EXPECT_TRUE(TStringNomFitx("\\maps\\a") != TStringNomFitx("\\maps\\a.map"));
  // The order needs case folding: by plain bytes B (66) comes before a (97), which would put
  // Banana first.
  EXPECT_TRUE(TStringNomFitx("apple") < TStringNomFitx("Banana"));
  EXPECT_FALSE(TStringNomFitx("Banana") < TStringNomFitx("apple"));
  // Names that differ just in case must not sort before one another, or a sorted list would
  // disagree with operator==. By bytes X (88) would be less than x (120).
  EXPECT_FALSE(TStringNomFitx("X") < TStringNomFitx("x"));
  EXPECT_TRUE(TStringNomFitx("") == TStringNomFitx());

  // Starts at a value no match can give, so the checks below show that the call really wrote it.
  int len = -1;
  EXPECT_TRUE(TStringNomFitx("\\A\\").Es_Archivo_Hijo("\\a\\b", len));
  EXPECT_EQ(len, 2);
  // The shared text \a is not enough; the longer name must have a backslash right after it.
  EXPECT_FALSE(TStringNomFitx("\\A\\").Es_Archivo_Hijo("\\ab", len));
  EXPECT_TRUE(TStringNomFitx("\\A").Es_Archivo_Hijo("\\a\\b\\c", len));
  EXPECT_EQ(len, 2);
  EXPECT_FALSE(TStringNomFitx("\\a\\b").Es_Archivo_Hijo("\\a", len));
  // A lone backslash is not taken as the parent of everything: the answer is false and the length
  // comes back as 0.
  EXPECT_FALSE(TStringNomFitx("\\").Es_Archivo_Hijo("\\a", len));
  EXPECT_EQ(len, 0);
}

TEST(StringNomFitx, ChangesExtensionsAndFileNames) {
  struct Ext {
    const char* name;
    const char* ext;
    const char* cambia;     // Cambia_Ext
    const char* anyade;     // Anyade_Ext_sinohay
  };
  // Dots in a folder name do not count as an extension, so x.d\y gains .bak at its end. The new
  // extension may come with or without its dot, and an empty one removes the old one together with
  // the dot. A name ending in a bare dot counts as having no extension, which is why both calls
  // turn x\y. into x\y.gpx.
  const Ext cases[] = {
      {"x\\y", "bak", "x\\y.bak", "x\\y.bak"},
      {"x.d\\y", "bak", "x.d\\y.bak", "x.d\\y.bak"},
      {"x\\y.txt", ".bak", "x\\y.bak", "x\\y.txt"},
      {"x\\y.txt", "", "x\\y", "x\\y.txt"},
      {"x\\y.", "gpx", "x\\y.gpx", "x\\y.gpx"},
      {"a.b.c", "d", "a.b.d", "a.b.c"},
  };
  for (const Ext& c : cases) {
    TStringNomFitx n(c.name);
    n.Cambia_Ext(c.ext);
    EXPECT_EQ(S(n), c.cambia) << c.name << " " << c.ext;
    TStringNomFitx m(c.name);
    m.Anyade_Ext_sinohay(c.ext);
    EXPECT_EQ(S(m), c.anyade) << c.name << " " << c.ext;
  }

  using Edicion = void (*)(TStringNomFitx&);
  struct Edit {
    const char* name;
    // Lambdas without captures convert to a plain function pointer, so one table can hold edits
    // that call different methods.
    Edicion edit;
    const char* result;
  };
  // Rows worth knowing before changing these methods: Set_nom_fitx_sinext writes the dot even when
  // the name had no extension, so \f\old becomes \f\n. with its dot. Set_Path accepts a closing
  // backslash without doubling it. An empty path in Set_Path_y_Fitx leaves the bare file name with
  // no leading backslash. Anyade_dir_sinotiene leaves a name that already has a folder as it was.
  const Edit edits[] = {
      {"x.d\\y.tar.gz", [](TStringNomFitx& n) { n.Elimina_Ultima_Extension(); }, "x.d\\y.tar"},
      {"x.d\\y", [](TStringNomFitx& n) { n.Elimina_Ultima_Extension(); }, "x.d\\y"},
      {"\\f\\old", [](TStringNomFitx& n) { n.Set_nom_fitx_sinext("n"); }, "\\f\\n."},
      {"\\f\\old.gpx", [](TStringNomFitx& n) { n.Set_nom_fitx_sinext("new"); }, "\\f\\new.gpx"},
      {"\\t\\a.txt", [](TStringNomFitx& n) { n.StrcatNom("_1"); }, "\\t\\a_1.txt"},
      {"\\t\\a.txt", [](TStringNomFitx& n) { n.Set_nom_fitx_ext("b.gpx"); }, "\\t\\b.gpx"},
      {"\\t\\b.gpx", [](TStringNomFitx& n) { n.Set_Path("\\u\\"); }, "\\u\\b.gpx"},
      {"\\t\\b.gpx", [](TStringNomFitx& n) { n.Set_Path_y_Fitx("\\v", "c"); }, "\\v\\c"},
      {"\\t\\b.gpx", [](TStringNomFitx& n) { n.Set_Path_y_Fitx("", "c"); }, "c"},
      {"f.gpx", [](TStringNomFitx& n) { n.Anyade_dir_sinotiene("\\tracks"); }, "\\tracks\\f.gpx"},
      {"\\tracks\\f.gpx", [](TStringNomFitx& n) { n.Anyade_dir_sinotiene("\\other"); }, "\\tracks\\f.gpx"},
  };
  for (const Edit& e : edits) {
    TStringNomFitx n(e.name);
    e.edit(n);
    EXPECT_EQ(S(n), e.result) << e.name;
  }

  // Arguments that point into the name itself.
  TStringNomFitx n("\\w\\d.txt");
  // The argument lies in the buffer being rewritten, so the method has to keep the text before it
  // changes the name.
  n.Set_nom_fitx_ext(n.nom_fitx_ext());
  EXPECT_EQ(S(n), "\\w\\d.txt");
  // Both arguments alias the name. The path d.txt, a joining backslash and the whole old name
  // \w\d.txt are put together, and the backslash that starts the second part is kept, hence two in
  // a row.
  n.Set_Path_y_Fitx(n.nom_fitx_ext(), n.c_str());
  EXPECT_EQ(S(n), "d.txt\\\\w\\d.txt");
}

TEST(StringNomFitx, MakesNamesRelativeAndAbsolute) {
  TStringNomFitx n("\\Data\\Maps\\a.map");
  // The folder is matched without case and its separator goes with it, leaving a name that is
  // relative and does not start with a backslash.
  EXPECT_TRUE(n.Resta_Path("\\data"));
  EXPECT_EQ(S(n), "Maps\\a.map");
  EXPECT_FALSE(n.Resta_Path("\\data"));
  // \Data is a prefix of \Datas as text but not as a folder, so nothing is removed and the name
  // stays intact.
  n = "\\Datas\\a.map";
  EXPECT_FALSE(n.Resta_Path("\\Data"));
  EXPECT_EQ(S(n), "\\Datas\\a.map");
  n = "\\Data\\Maps\\a.map";
  EXPECT_TRUE(n.Resta_Path("\\Data\\"));
  EXPECT_EQ(S(n), "Maps\\a.map");
  // An empty folder reports false, not a match of length zero.
  EXPECT_FALSE(n.Resta_Path(""));

  n = "\\d\\w\\a.gpx";
  // The argument is the name of a file; its folder is what gets removed, not the whole name.
  n.Quita_Path_ifposible(TStringNomFitx("\\d\\w\\route.gwpt"));
  EXPECT_EQ(S(n), "a.gpx");
  n = "\\d\\w\\a.gpx";
  n.Quita_Path_ifposible(TStringNomFitx("\\D\\W\\route.gwpt"));  // the folders must match exactly
  EXPECT_EQ(S(n), "\\d\\w\\a.gpx");
  n = "w\\a.gpx";
  // Both names lie in the same relative folder w, yet it stays: this removal is not done for
  // relative names.
  n.Quita_Path_ifposible(TStringNomFitx("w\\route.gwpt"));
  EXPECT_EQ(S(n), "w\\a.gpx");

  struct Case {
    const char* name;
    const char* other;
    const char* result;
  };
  // A relative name is resolved against the folder of the other file, not against the file itself.
  // For ..\x.txt beside \a\b\f.map, the folder \a\b loses b and gives \a\x.txt. An absolute name
  // is left alone, and so is one whose reference has no folder to lend.
  const Case cases[] = {
      {"x.txt", "\\a\\b\\f.map", "\\a\\b\\x.txt"},
      {"sub\\x.txt", "\\a\\b\\f.map", "\\a\\b\\sub\\x.txt"},
      {"..\\x.txt", "\\a\\b\\f.map", "\\a\\x.txt"},
      {"\\abs\\x.txt", "\\a\\b\\f.map", "\\abs\\x.txt"},
      {"x.txt", "f.map", "x.txt"},
  };
  for (const Case& c : cases) {
    TStringNomFitx m(c.name);
    m.Set_Path_del_Fitx(TStringNomFitx(c.other));
    EXPECT_EQ(S(m), c.result) << c.name << " in " << c.other;
  }
}

TEST(StringNomFitx, ChangesFolderLikeAShell) {
  struct Case {
    const char* name;
    const char* dir;
    // Tells whether the last part of the name is a file, to be kept aside during the move, or a
    // folder to move from.
    bool has_file;
    const char* result;
  };
  // With a file, \a\b\c\f moved by ..\..\x drops c, then b, adds x and puts f back: \a\x\f.
  // Forward slashes in the argument come out as backslashes, an absolute argument replaces the
  // folder, and a closing backslash is dropped. Going up from \a leaves an empty name, while abc,
  // which has no backslash, stays as it is.
  const Case cases[] = {
      {"\\a\\b\\", "..", false, "\\a"},
      {"abc", "..", false, "abc"},
      {"\\a\\f.txt", "sub/x", true, "\\a\\sub\\x\\f.txt"},
      {"\\a\\b\\f.txt", "..", true, "\\a\\f.txt"},
      {"\\a\\b\\c\\f", "..\\..\\x", true, "\\a\\x\\f"},
      {"\\a\\f.txt", ".", true, "\\a\\f.txt"},
      {"\\a\\f.txt", "\\z\\y", true, "\\z\\y\\f.txt"},
      {"\\a\\b", "\\z", false, "\\z"},
      {"\\a\\b", "C:/q", false, "C:\\q"},
      {"\\a", "b", false, "\\a\\b"},
      {"\\a\\", "b", false, "\\a\\b"},
      {"\\a", "..", false, ""},
      {"f.txt", "sub", true, "sub\\f.txt"},
      {"\\maps\\x", "pack.zip\\", false, "\\maps\\x\\pack.zip"},
  };
  for (const Case& c : cases) {
    TStringNomFitx n(c.name);
    n.cd(c.dir, c.has_file);
    EXPECT_EQ(S(n), c.result) << c.name << " cd " << c.dir << (c.has_file ? " (file)" : "");
  }
  TStringNomFitx n("\\root");
  // The calls chain, each one working on the result of the last: \root\x, then \root\x\y, then
  // back to \root\x.
  EXPECT_EQ(S(n.cd("x", false).cd("y", false).cd("..", false)), "\\root\\x");
}

TEST_F(StringNomFitxRoots, PlacesNamesInTheProgramAndDataFolders) {
  std::string program = plat::InternalName(quorv_test::TempDir().c_str());
  EXPECT_EQ(S(TStringNomFitx::Ret_Path_Exe()), program);
  // Only the file part survives the move; the old folder \elsewhere is dropped.
  TStringNomFitx n("\\elsewhere\\gps.ini");
  EXPECT_TRUE(n.Set_Path_Exe());
  EXPECT_EQ(S(n), program + "\\gps.ini");
  // An empty name becomes the folder with a closing backslash, ready for a file name to be
  // appended.
  n = "";
  n.Set_Path_Exe();
  EXPECT_EQ(S(n), program + "\\");

  // Asked here while no data folder has been set, so the program folder is the expected place.
  n = "historics.gwpt";
  n.Set_Path_Exe_o_AppData();
  EXPECT_EQ(S(n), program + "\\historics.gwpt");

  // This overload takes the full name of the program file and keeps its folder, so TarvikApp is
  // cut off. The data folder below is taken whole.
  TStringNomFitx::Set_Path_Exe("\\opt\\quorv\\TarvikApp");
  TStringNomFitx::Set_Path_de_AppData("\\home\\u\\data");
  EXPECT_EQ(S(TStringNomFitx::Ret_Path_Exe()), "\\opt\\quorv");
  n = "\\x\\MyDestinations.gwpt";
  EXPECT_TRUE(n.Set_Path_AppData());
  EXPECT_EQ(S(n), "\\home\\u\\data\\MyDestinations.gwpt");
  n.Set_Path_Exe();
  EXPECT_EQ(S(n), "\\opt\\quorv\\MyDestinations.gwpt");

  // Clearing the roots brings back the default answer seen at the start of the test, not an empty
  // one.
  TStringNomFitx::DeleteGlobals();
  EXPECT_EQ(S(TStringNomFitx::Ret_Path_Exe()), program);
}

TEST_F(StringNomFitxRoots, TheProgramFolderFollowsItsFolderAndTheCodePageWhenAsked) {
  // A program folder named in Cyrillic, asked for once before the engine sets UTF-8 as its code page.
  std::string cirilico = NewTempSubdir("\xD0\x9A\xD0\xB0\xD1\x80\xD1\x82\xD1\x8B");
  // Copied into a string because the pointer from getenv may stop being valid once setenv changes
  // the variable.
  std::string antes = getenv("QUORV_PROGRAM_DIR") != nullptr ? getenv("QUORV_PROGRAM_DIR") : "";
  ASSERT_EQ(setenv("QUORV_PROGRAM_DIR", cirilico.c_str(), 1), 0);
  {
    quorv_test::DefaultCodepage ansi(1252);
    // The answer is dropped on purpose: the call gives the class a chance to keep a folder
    // converted under 1252, which the next block would then notice.
    TStringNomFitx::Ret_Path_Exe();
  }
  {
    quorv_test::DefaultCodepage utf8(65001);
    // An EXPECT, so a mismatch does not leave the test before the variable is put back.
    EXPECT_EQ(S(TStringNomFitx::Ret_Path_Exe()), plat::InternalName(cirilico.c_str()));
  }
  ASSERT_EQ(setenv("QUORV_PROGRAM_DIR", antes.c_str(), 1), 0);
  EXPECT_EQ(S(TStringNomFitx::Ret_Path_Exe()), plat::InternalName(antes.c_str()));
}

TEST_F(StringNomFitxRoots, SwapsTheApplicationFolderForItsMacro) {
  // This name is encoded before any application folder is set, then again after it, so the same
  // object shows both outcomes.
  TStringNomFitx n("\\Prog\\Quorv\\maps\\a.map");
  n.CodificaNomFitx();
  EXPECT_EQ(S(n), "\\Prog\\Quorv\\maps\\a.map");  // unset: nothing changes

  TStringNomFitx::Set_Path_Main_App("\\Prog\\Quorv");
  n.CodificaNomFitx();
  EXPECT_EQ(S(n), "$(QuorvGPSApp)\\maps\\a.map");
  n.DescodificaNomFitx();
  EXPECT_EQ(S(n), "\\Prog\\Quorv\\maps\\a.map");

  n = "\\prog\\quorv\\a.map";  // the folder is matched with its case
  n.CodificaNomFitx();
  EXPECT_EQ(S(n), "\\prog\\quorv\\a.map");
  // Every occurrence is replaced, not just a leading one, so a list of names joined by semicolons
  // decodes in one call.
  n = "$(QuorvGPSApp)\\a;$(QuorvGPSApp)\\b";
  n.DescodificaNomFitx();
  EXPECT_EQ(S(n), "\\Prog\\Quorv\\a;\\Prog\\Quorv\\b");
}

TEST_F(StringNomFitxRoots, ShortensTheDocumentsFolderOnlyWhileItIsSet) {
  // Both come back from GetMyDocsPath: the full folder and the short word that stands for it in
  // reduced names.
  DString path, corto;
  EXPECT_FALSE(TStringNomFitx::GetMyDocsPath(path, corto));
  TStringNomFitx n("DocsX\\f");
  EXPECT_FALSE(n.ExpandePathMyDocs(false));
  EXPECT_EQ(S(n), "DocsX\\f");
  n = "\\My Documents\\f.gpx";
  EXPECT_FALSE(n.ReducePathMyDocs(false));
  EXPECT_EQ(S(n), "\\My Documents\\f.gpx");

  TStringNomFitx::Set_Payh_MyDocuments("\\My Documents");
  ASSERT_TRUE(TStringNomFitx::GetMyDocsPath(path, corto));
  EXPECT_EQ(S(path), "\\My Documents");
  EXPECT_EQ(S(corto), "Docs");
  // Expansion looks at the leading text alone and asks for no backslash after it: Docs is replaced
  // and the X stays attached to the folder.
  n = "DocsX\\f";
  EXPECT_TRUE(n.ExpandePathMyDocs(false));
  EXPECT_EQ(S(n), "\\My DocumentsX\\f");
  // Reduction ignores case, but expansion writes the folder as it was set, so a round trip gives
  // \My Documents and not the lower-case spelling it started from.
  n = "\\my documents\\f.gpx";
  EXPECT_TRUE(n.ReducePathMyDocs(false));
  EXPECT_EQ(S(n), "Docs\\f.gpx");
  EXPECT_TRUE(n.ExpandePathMyDocs(false));
  EXPECT_EQ(S(n), "\\My Documents\\f.gpx");
  n = "\\Other\\f.gpx";
  EXPECT_FALSE(n.ReducePathMyDocs(false));
  EXPECT_FALSE(n.ExpandePathMyDocs(false));
  EXPECT_EQ(S(n), "\\Other\\f.gpx");
}

TEST(StringNomFitxDisk, FindsFilesAndFoldersWhateverTheirCase) {
  std::string dir = NewTempSubdir("nom_exists");
  // Mixed case on disk, while the names below use other spellings. Linux usually tells these
  // apart, so a plain lookup would miss them.
  fs::create_directories(dir + "/Skins/Pack.qskin");
  ASSERT_TRUE(WriteFileBytes(dir + "/Skins/Pack.qskin/Page.XML", "<p/>"));

  TStringNomFitx page = Nom(dir);
  page.cd("skins\\PACK.QSKIN", false);
  // The current name is passed as the path, which turns the folder into a file name inside it.
  page.Set_Path_y_Fitx(page.c_str(), "page.xml");
  EXPECT_TRUE(page.Verifica_Existencia_Archivo());
  EXPECT_TRUE(page.Verifica_Existencia_Archivo_1());
  // With true the last part is taken as a file and the folder holding it is checked; with false
  // the whole name must be a folder, which Page.XML is not.
  EXPECT_TRUE(page.Verifica_Existencia_Carpeta(true));
  EXPECT_FALSE(page.Verifica_Existencia_Carpeta(false));
  EXPECT_FALSE(page.npath().Verifica_Existencia_Archivo());
  EXPECT_TRUE(page.npath().Verifica_Existencia_Carpeta(false));
  page.Cambia_Ext("css");
  EXPECT_FALSE(page.Verifica_Existencia_Archivo());
  EXPECT_FALSE(TStringNomFitx().Verifica_Existencia_Archivo());
  EXPECT_FALSE(TStringNomFitx().Verifica_Existencia_Carpeta(false));
  EXPECT_FALSE(page.Es_Solo_Lectura());
  EXPECT_FALSE(page.Es_CDROM());
  // Starts with one entry so the test can tell a list left alone from one that was emptied or
  // extended.
  Vector<DString> drives(4, 4);
  DString kept("kept");
  drives.Add(&kept);
  EXPECT_FALSE(TStringNomFitx::GetDrives(drives));
  EXPECT_EQ(drives.Count(), 1);
}

namespace {

// A packet-archive provider whose every archive holds one member of the given name.
class MiembroUnico : public TVirtualFatMultipleFiles {
 public:
  explicit MiembroUnico(char const* miembro) : miembro_(miembro) {}
  // Accepts every name as an archive, so the outcomes in the test depend on the file being on disk
  // and on the member check below. The methods that would read data report failure, since asking
  // for existence must not need them.
  bool Smell(TStringNomFitx const&) override { return true; }
  bool Lee_Posiciones(TFicheroZKV&, TStringNomFitx const&, DString const&, int64_t&, int64_t&, bool&,
                      DString*) override {
    return false;
  }
  bool OpenCachedFile(TStringNomFitx const&, DString const&, TFicheroZKV&, bool&, bool&, DString*) override {
    return false;
  }
  void CloseDuplicate(TStringNomFitx const&) override {}
  bool GetFileList(TFicheroZKV&, TStringNomFitx const&, Vector<TStringNomFitx>&) override { return false; }
  bool Verifica_Existencia_Archivo_2(TStringNomFitx const& nombre) override {
    // This is the comparison of TStringNomFitx, which ignores case, because the stored member is
    // one of those and not a plain string.
    return miembro_ == nombre.nom_fitx_ext();
  }

 private:
  TStringNomFitx miembro_;
};

}  // namespace

TEST(StringNomFitxDisk, MembersOfPacketArchivesExistOnceTheProviderIsRegistered) {
  std::string dir = NewTempSubdir("nom_member");
  // The contents are no real archive; that does not matter, because the provider answers without
  // reading them.
  ASSERT_TRUE(WriteFileBytes(dir + "/pack.qskin", "archive bytes"));
  TStringNomFitx member = Nom(dir + "/pack.qskin/page.xml");
  TStringNomFitx outside = Nom(dir + "/other.qskin/page.xml");
  MiembroUnico provider("page.xml");

  EXPECT_FALSE(member.Verifica_Existencia_Archivo());
  TFicheroZKV::SetVirtualFat(&provider);
  EXPECT_TRUE(member.Verifica_Existencia_Archivo());
  // The _1 variant asks about the disk alone, so a member inside an archive does not exist for it
  // even with the provider registered.
  EXPECT_FALSE(member.Verifica_Existencia_Archivo_1());
  EXPECT_FALSE(outside.Verifica_Existencia_Archivo());  // the archive itself is missing
  EXPECT_FALSE(Nom(dir + "/pack.qskin/style.css").Verifica_Existencia_Archivo());
  // The provider is a local object, so the registration has to be cleared before the test returns,
  // or the file layer would keep a pointer to a dead object.
  TFicheroZKV::SetVirtualFat(nullptr);
  EXPECT_FALSE(member.Verifica_Existencia_Archivo());
}

TEST(StringNomFitxDisk, NamesInTheirCodePageReachTheDiskAsUtf8) {
  // Each name's bytes in its code page, with the UTF-8 form the peer iconv gives for it.
  struct Case {
    int codepage;
    const char* iconv_name;
    const char* bytes;
  };
  // The literals are split after a hex escape because C++ would otherwise read the following a as
  // one more hex digit.
  const Case cases[] = {
      {1252, "CP1252", "Mapas\\Espa\xF1" "a \x80.map"},
      {1251, "CP1251", "\xCC\xEE\xF1\xEA\xE2\xE0.map"},
      {28591, "ISO-8859-1", "\xFF\xE9t\xE9"},
  };
  std::string dir = NewTempSubdir("nom_codepage");
  for (const Case& c : cases) {
    // The bytes go through a file with no newline added, so the output of iconv can be compared as
    // it is, and the shell does not have to carry bytes that are not UTF-8.
    WriteFileBytes(dir + "/in", c.bytes);
    ASSERT_EQ(quorv_test::RunCommand(std::string("iconv -f ") + c.iconv_name + " -t UTF-8 '" + dir + "/in' > '" +
                                     dir + "/out'"),
              0);
    std::string utf8 = quorv_test::ReadFileBytes(dir + "/out");
    TStringNomFitx n(c.bytes);
    // Labels the bytes with their code page without converting them; the conversion is expected
    // from Nombre_Sistema, which also keeps the backslashes.
    n.SetCodepage(c.codepage);
    DString sistema = n.Nombre_Sistema();
    EXPECT_EQ(S(sistema), utf8) << c.iconv_name;
    EXPECT_EQ(sistema.GetCodepage(), 65001);
  }

  // A name on disk in another case is found from its 1252 form, the folding done on UTF-8.
  TStringNomFitx n = Nom(dir);
  // The folder is ASCII, so the byte appended here is the one that depends on the code page set
  // next.
  n += "\\Espa\xF1" "a.map";
  n.SetCodepage(1252);
  ASSERT_TRUE(WriteFileBytes(dir + "/ESPA\xC3\x91" "A.MAP", "m"));
  EXPECT_TRUE(n.Verifica_Existencia_Archivo());

  // Names coming from the file layer are held in the default code page.
  TStringNomFitx back;
  back.Set_Nombre_Sistema("\\x\\Espa\xC3\xB1" "a.map");
  // The two UTF-8 bytes of the letter have become the single byte F1, and converting back gives
  // the same two again.
  EXPECT_EQ(S(back), "\\x\\Espa\xF1" "a.map");
  EXPECT_EQ(S(back.Nombre_Sistema()), "\\x\\Espa\xC3\xB1" "a.map");
}

TEST(StringNomFitxDisk, ReadOnlyDateAndFolderSize) {
  std::string dir = NewTempSubdir("nom_misc");
  ASSERT_TRUE(WriteFileBytes(dir + "/ro.txt", "r"));
  // Leaves read permission for the owner as the sole bit, so the write bit checked below must come
  // from Quita_Solo_Lectura. The name is given in upper case to go through the caseless lookup
  // too.
  fs::permissions(dir + "/ro.txt", fs::perms::owner_read);
  TStringNomFitx ro = Nom(dir + "/RO.TXT");
  EXPECT_TRUE(ro.Quita_Solo_Lectura());
  EXPECT_NE(fs::status(dir + "/ro.txt").permissions() & fs::perms::owner_write, fs::perms::none);

  // The date as the peer `touch` sets it, in UTC.
  ASSERT_EQ(quorv_test::RunCommand("TZ=Asia/Tokyo touch -d '2021-03-04 05:06:07.5 UTC' '" + dir + "/ro.txt'"), 0);
  double s = 0;
  ASSERT_TRUE(ro.Obten_Fecha_Unix(s));
  // Midnight of that day is 1614816000; 5 h 6 min 7.5 s add 18367.5. The half second must survive,
  // so whole seconds are not enough.
  EXPECT_DOUBLE_EQ(s, 1614834367.5);
  TTemps fecha;
  ASSERT_TRUE(ro.Obten_Fecha(fecha));
  EXPECT_EQ(fecha.year, 2021);
  EXPECT_EQ(fecha.month, 3);
  EXPECT_EQ(fecha.day, 4);
  EXPECT_EQ(fecha.hour, 5);
  EXPECT_EQ(fecha.minute, 6);
  EXPECT_FLOAT_EQ(fecha.seconds, 7.5f);
  // Filled with a known date first, so a failed call that wrote into it would show.
  TTemps antes(1999, 1, 2, 3, 4, 5);
  EXPECT_FALSE(Nom(dir + "/none").Obten_Fecha(antes));
  EXPECT_EQ(antes.year, 1999);  // left as it was
  EXPECT_FALSE(Nom(dir).Obten_Fecha_Unix(s));  // a folder does not open as a file
  EXPECT_FALSE(Nom(dir + "/none").Obten_Fecha_Unix(s));

  fs::create_directories(dir + "/tree/a/b");
  fs::create_directories(dir + "/tree/.git");
  ASSERT_TRUE(WriteFileBytes(dir + "/tree/one", std::string(10, 'x')));
  ASSERT_TRUE(WriteFileBytes(dir + "/tree/a/two.txt", std::string(200, 'x')));
  ASSERT_TRUE(WriteFileBytes(dir + "/tree/a/b/three", std::string(3000, 'x')));
  ASSERT_TRUE(WriteFileBytes(dir + "/tree/.hidden", std::string(5, 'x')));
  ASSERT_TRUE(WriteFileBytes(dir + "/tree/.git/obj", std::string(7, 'x')));
  fs::create_directory_symlink(dir + "/tree", dir + "/tree/a/loop");
  // 10 + 200 + 3000 = 3210. The entries whose names begin with a dot (5 and 7 bytes) are left out,
  // and the link is not followed; it leads back to the tree, so following it would count
  // everything again.
  EXPECT_EQ(TStringNomFitx::Tamanyo_Directorio(Nom(dir + "/tree")), 3210);
  EXPECT_EQ(TStringNomFitx::Tamanyo_Directorio(Nom(dir + "/TREE/")), 3210);
  // A missing folder counts as 0, the same as an empty one, so this total cannot tell them apart.
  EXPECT_EQ(TStringNomFitx::Tamanyo_Directorio(Nom(dir + "/nothing")), 0);
  // The total is 64-bit: a (sparse) file past 4 GiB counts whole.
  ASSERT_TRUE(WriteFileBytes(dir + "/tree/a/b/big", ""));
  // 5 << 30 is 5368709120, above the 4294967296 that 32 bits can count; a 32-bit total would keep
  // just 1 GiB of it. The cast is needed because the shift would overflow an int.
  fs::resize_file(dir + "/tree/a/b/big", int64_t(5) << 30);
  EXPECT_EQ(TStringNomFitx::Tamanyo_Directorio(Nom(dir + "/tree")), 3210 + (int64_t(5) << 30));
}
