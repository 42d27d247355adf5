/*
 * Drives the help page call and the 8-bit wrappers for copying a file, loading a library and
 * showing a box, against real files in temporary folders. The desktop opener and the message box
 * are replaced by hooks whose user pointer is a recorder, so what would be opened or shown ends up
 * as strings to compare. The program folder and the language number are shared by the whole
 * process, so the fixture saves them first and puts them back last. The code page is held by a
 * scoped object, which lets one byte string be read as UTF-8 and then as Latin-1.
 */
#include "engine/facade/cmd_line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/dustring.h"
#include "engine/base/idioma_def_gps.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/base/var_config.h"
#include "platform/desktop_opener.h"
#include "platform/file_system.h"
#include "platform/library.h"
#include "platform/message_box.h"
#include "tests/support/default_codepage.h"
#include "tests/support/idioma_global.h"
#include "tests/support/test_env.h"

namespace {

struct Registro {
  std::vector<std::string> abiertos;
  std::vector<std::string> cajas;
};

bool Abre(void* user, std::string const& nombre) {
  static_cast<Registro*>(user)->abiertos.push_back(nombre);
  return true;
}

int Caja(void* user, std::string const& texto, std::string const& titulo, uint32_t estilo) {
  // Text, caption and style are joined with "|", so one comparison covers all three; a box with
  // style 0x40 ends in "|64".
  static_cast<Registro*>(user)->cajas.push_back(texto + "|" + titulo + "|" + std::to_string(estilo));
  return plat::kIDOK;
}

// A program folder of the test with the help pages it names, the opener and the boxes recorded, and the
// language number set.
class HelpPage : public ::testing::Test {
 protected:
  void SetUp() override {
    exe_ = TStringNomFitx::Ret_Path_Exe().c_str();
    idioma_ = Num_Idioma_Setting();
    plat::Set_Desktop_Opener_Hook(&Abre, &registro_);
    plat::Set_Message_Box_Hook(&Caja, &registro_);
    TIdiomaSeccion& e = TIdiomaDefGPS::Global().DivizADI;
    if (e.Count() <= 233) e.Ajusta_Lineas(234);
    e.Modifica_Linea(233, "No help for this language");
  }
  void TearDown() override {
    plat::Set_Desktop_Opener_Hook(nullptr, nullptr);
    plat::Set_Message_Box_Hook(nullptr, nullptr);
    Num_Idioma_Setting() = idioma_;
    // Set_Path_Exe takes the name of a program file, so a file name is added to the saved folder;
    // Programa does the same with its own.
    TStringNomFitx::Set_Path_Exe((exe_ + "\\x").c_str());
  }
  // The program folder becomes `nombre` under the test's folder, with the pages in its "help".
  std::string Programa(std::string const& nombre, std::vector<std::string> const& paginas) {
    std::string const carpeta = quorv_test::NewTempSubdir(nombre);
    std::filesystem::create_directories(carpeta + "/help");
    for (std::string const& p : paginas) EXPECT_TRUE(quorv_test::WriteFileBytes(carpeta + "/help/" + p, "<html/>"));
    TStringNomFitx::Set_Path_Exe((plat::InternalName(carpeta.c_str()) + "\\TarvikApp").c_str());
    return carpeta;
  }

  Registro registro_;
  quorv_test::IdiomaGlobal guarda_;

 private:
  std::string exe_;
  int idioma_ = -1;
};

TEST_F(HelpPage, OpensTheLanguagesPageElseEnglishElseSaysThereIsNone) {
  struct Caso {
    char const* nombre;
    int idioma;
    std::vector<std::string> paginas;
    char const* abierta;  // empty: the box
  };
  // Language 2 falls back to the "_en" page, but language 1 with just that page present ends in
  // the box. Language 8 takes "_es" although a "_ca" page lies beside it.
  Caso const casos[] = {
      {"fr_only_en", 2, {"vozezariri_en.htm"}, "vozezariri_en.htm"},
      {"fr_own", 2, {"vozezariri_en.htm", "vozezariri_fr.htm"}, "vozezariri_fr.htm"},
      {"es_missing", 1, {"vozezariri_en.htm"}, ""},
      {"lang8_es", 8, {"vozezariri_es.htm", "vozezariri_ca.htm"}, "vozezariri_es.htm"},
      {"none", 4, {}, ""},
      // A folder holding a blank and a leading "-" reaches the opener as one name, unchanged.
      {"-a dir", 0, {"vozezariri_en.htm"}, "vozezariri_en.htm"},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.nombre);
    // The size checks below count one case, so the record is emptied before each.
    registro_ = Registro();
    std::string const carpeta = Programa(c.nombre, c.paginas);
    Num_Idioma_Setting() = c.idioma;
    Show_Help_Page();
    if (c.abierta[0] != 0) {
      ASSERT_EQ(registro_.abiertos.size(), 1u);
      EXPECT_EQ(registro_.abiertos[0], carpeta + "/help/" + c.abierta);
      EXPECT_TRUE(registro_.cajas.empty());
    } else {
      EXPECT_TRUE(registro_.abiertos.empty()) << "nothing is started for a missing page";
      ASSERT_EQ(registro_.cajas.size(), 1u);
      EXPECT_EQ(registro_.cajas[0], std::string("No help for this language|") +
                                        TIdiomaDefGPS::Texto('E', 1).c_str() + "|0");
    }
  }
}

TEST(CmdLineWrappers, CopyFile8KeepsAnExistingFileAndConvertsTheEngineCodePage) {
  std::string const d = quorv_test::NewTempSubdir("copyfile8");
  ASSERT_TRUE(quorv_test::WriteFileBytes(d + "/a.txt", "first"));
  ASSERT_TRUE(quorv_test::WriteFileBytes(d + "/b.txt", "second"));
  ASSERT_TRUE(quorv_test::WriteFileBytes(d + "/caf\xc3\xa9.txt", "accented"));
  // A decoy: a conversion that dropped the accent would find this file and copy "plain".
  ASSERT_TRUE(quorv_test::WriteFileBytes(d + "/cafe.txt", "plain"));
  std::string const i = plat::InternalName(d.c_str());
  {
    // Ends with the block, before the Latin-1 object below is made.
    quorv_test::DefaultCodepage utf8(65001);
    EXPECT_EQ(CopyFile8((i + "\\a.txt").c_str(), (i + "\\b.txt").c_str(), 1), 0);
    EXPECT_EQ(quorv_test::ReadFileBytes(d + "/b.txt"), "second") << "failIfExists leaves the file";
    EXPECT_NE(CopyFile8((i + "\\a.txt").c_str(), (i + "\\b.txt").c_str(), 0), 0);
    EXPECT_EQ(quorv_test::ReadFileBytes(d + "/b.txt"), "first");
    EXPECT_EQ(CopyFile8((i + "\\caf\xe9.txt").c_str(), (i + "\\c.txt").c_str(), 0), 0)
        << "a Latin-1 byte is no UTF-8 text";
    EXPECT_FALSE(std::filesystem::exists(d + "/c.txt"));
  }
  quorv_test::DefaultCodepage latin1(28591);
  EXPECT_NE(CopyFile8((i + "\\caf\xe9.txt").c_str(), (i + "\\c.txt").c_str(), 0), 0);
  EXPECT_EQ(quorv_test::ReadFileBytes(d + "/c.txt"), "accented");
}

TEST(CmdLineWrappers, LoadLibrary8RefusesABareNameAndLoadsAFullPath) {
  std::string const ruta = std::string(QUORV_TEST_PLUGINS_DIR) + "/QuorvPlugIn_Test_ok.so";
  ASSERT_TRUE(std::filesystem::exists(ruta)) << ruta;
  quorv_test::DefaultCodepage utf8(65001);
  EXPECT_EQ(LoadLibrary8("QuorvPlugIn_Test_ok.so"), nullptr);
  // A program linked to glibc already has this library loaded, so a plain lookup by name would
  // succeed; null shows that the wrapper itself refuses it.
  EXPECT_EQ(LoadLibrary8("libc.so.6"), nullptr) << "never looked up along the search path";
  void* h = LoadLibrary8(plat::InternalName(ruta.c_str()).c_str());
  EXPECT_NE(h, nullptr);
  plat::FreeLibrary(h);
  EXPECT_EQ(LoadLibrary8(nullptr), nullptr);
}

TEST(CmdLineWrappers, MessageBox8AnswersThePlatformBoxAndLibraryInstanceIsKept) {
  Registro r;
  plat::Set_Message_Box_Hook(&Caja, &r);
  quorv_test::DefaultCodepage latin1(28591);
  EXPECT_EQ(MessageBox8(nullptr, "Ca\xf1on", "T", 0x40), plat::kIDOK);
  // The hook points at the local `r`, so it is taken out before the test returns.
  plat::Set_Message_Box_Hook(nullptr, nullptr);
  ASSERT_EQ(r.cajas.size(), 1u);
  // Byte F1 is "ñ" in Latin-1 and reaches the box as the UTF-8 pair C3 B1.
  EXPECT_EQ(r.cajas[0], "Ca\xc3\xb1on|T|64");
  int x = 0;
  HINSTANCE antes = Library_Instance();
  EXPECT_NE(antes, nullptr) << "the library's load-time initialiser stores its handle";
  EXPECT_TRUE(Set_Library_Instance(&x));
  EXPECT_EQ(Library_Instance(), &x);
  // `x` is a local, so the handle kept in `antes` goes back before it dies.
  Set_Library_Instance(antes);
}

}  // namespace
