/*
 * Runs TIteradorFitx over a small real folder and checks what a walk yields: names matched by a
 * mask, sizes, dates, hidden entries, restarts and copies. The fixture fills a folder before each
 * test; Patron builds the mask that starts a walk, and Recorre drains the walk into a map by name.
 * The last two tests also measure the folder with Tamanyo_Directorio, which has to cope with the
 * same odd entries.
 */
#include "engine/base/iterador_fitx.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/base/fichero_zkv.h"
#include "engine/base/fitx_utils.h"
#include "engine/base/registra.h"
#include "platform/file_system.h"
#include "tests/support/sin_bloqueo.h"
#include "tests/support/test_env.h"

namespace {

class IteradorFitx : public ::testing::Test {
 protected:
  // Makes five visible entries and a hidden one. The byte counts 5, 5000, 6 and 4 return in the
  // folder totals further down, where the 1 byte of ".hidden" is not counted, so changing a text
  // here changes those sums.
  void SetUp() override {
    dir_ = quorv_test::NewTempSubdir("iter");
    Escribe("b.txt", "hello");
    Escribe("A.TXT", std::string(5000, 'x'));
    Escribe("README", "no dot");
    Escribe(".hidden", "h");
    Escribe(nombre_largo_ + ".txt", "long");
    std::filesystem::create_directory(dir_ + "/Sub.dir");
  }

  void Escribe(std::string const& nombre, std::string const& contenido) {
    ASSERT_TRUE(quorv_test::WriteFileBytes(dir_ + "/" + nombre, contenido));
  }

  // The folder in the system's own form, a '\' and the mask.
  TStringNomFitx Patron(char const* mascara) const {
    return TStringNomFitx((plat::InternalName(dir_.c_str()) + "\\" + mascara).c_str());
  }

  // name -> (is folder, size) of every entry the walk gives.
  static std::map<std::string, std::pair<bool, int32_t>> Recorre(TIteradorFitx& it) {
    // The map holds a name once even if the walk gave it twice. Draining to the final false also
    // leaves the iterator ready to start again.
    std::map<std::string, std::pair<bool, int32_t>> r;
    while (it.Siguiente()) r[it.actual.nom_fitx_ext()] = {it.es_carpeta, it.tamanyo};
    return r;
  }

  std::string dir_;
  std::string nombre_largo_ = std::string(200, 'n');
};

TEST_F(IteradorFitx, PatternsIgnoreCaseAndStarDotStarMatchesNamesWithoutDot) {
  TIteradorFitx todo(Patron("*.*"));
  auto r = Recorre(todo);
  EXPECT_EQ(r.size(), 5u);
  EXPECT_EQ(r.count("README"), 1u);
  EXPECT_EQ(r.count(".hidden"), 0u) << "hidden entries are passed over";
  EXPECT_EQ(r["A.TXT"], std::make_pair(false, 5000));
  EXPECT_EQ(r["Sub.dir"], std::make_pair(true, 0));
  EXPECT_EQ(r.count(nombre_largo_ + ".txt"), 1u) << "names are never shortened";

  TIteradorFitx txt(Patron("*.txt"));
  auto t = Recorre(txt);
  EXPECT_EQ(t.size(), 3u);
  EXPECT_EQ(t.count("A.TXT"), 1u);
  EXPECT_EQ(t.count("b.txt"), 1u);
}

TEST_F(IteradorFitx, FullNamesHiddenEntriesAndRestart) {
  TIteradorFitx it(Patron("b.*"));
  ASSERT_TRUE(it.Siguiente());
  EXPECT_STREQ(it.actual.c_str(), (plat::InternalName(dir_.c_str()) + "\\b.txt").c_str());
  EXPECT_FALSE(it.Siguiente());
  ASSERT_TRUE(it.Siguiente()) << "after the end the walk starts again";
  EXPECT_STREQ(it.actual.nom_fitx_ext(), "b.txt");

  TIteradorFitx ocultos(Patron("*"));
  ocultos.con_ocultos = true;
  auto r = Recorre(ocultos);
  // Five visible entries and ".hidden" make six, so "." and ".." are not given even when hidden
  // entries are wanted.
  EXPECT_EQ(r.size(), 6u);
  EXPECT_EQ(r.count(".hidden"), 1u);
}

TEST_F(IteradorFitx, MissingFolderGivesNothing) {
  TIteradorFitx it(TStringNomFitx((plat::InternalName(dir_.c_str()) + "\\nowhere\\*.*").c_str()));
  EXPECT_FALSE(it.Siguiente());
  EXPECT_TRUE(it.actual.IsEmpty());
}

TEST_F(IteradorFitx, DatesOnlyWhenWanted) {
  // 5 March 2024 14:07:09 UTC.
  timeval tiempos[2] = {{1709647629, 0}, {1709647629, 0}};
  ASSERT_EQ(utimes((dir_ + "/b.txt").c_str(), tiempos), 0);
  TIteradorFitx it(Patron("b.txt"));
  it.fecha = TTemps(2001, 1, 1, 0, 0, 0);
  ASSERT_TRUE(it.Siguiente());
  EXPECT_EQ(it.fecha, TTemps(2001, 1, 1, 0, 0, 0)) << "the date stays as it was";
  // The mask has a single match, so the next call ends the walk and the one after starts again,
  // now filling in the date.
  it.con_fechas = true;
  ASSERT_FALSE(it.Siguiente());
  ASSERT_TRUE(it.Siguiente());
  EXPECT_EQ(it.fecha, TTemps(2024, 3, 5, 14, 7, 9));
}

TEST_F(IteradorFitx, SizeIsTheLow32Bits) {
  std::string grande = dir_ + "/big.bin";
  ASSERT_TRUE(quorv_test::WriteFileBytes(grande, ""));
  // Sparse: 4 GiB and 10 bytes without writing them.
  ASSERT_EQ(truncate(grande.c_str(), (1LL << 32) + 10), 0);
  TIteradorFitx it(Patron("big.bin"));
  ASSERT_TRUE(it.Siguiente());
  // (1 << 32) + 10 loses its upper half in the 32-bit tamanyo and leaves 10; code that needs the
  // true size has to read registro.tamanyo.
  EXPECT_EQ(it.tamanyo, 10);
  EXPECT_EQ(it.registro.tamanyo, (1ULL << 32) + 10);
}

TEST_F(IteradorFitx, CopiesStartTheirOwnWalk) {
  TIteradorFitx it(Patron("*.txt"));
  ASSERT_TRUE(it.Siguiente());
  // The order of entries in a folder is not fixed by name, so the test keeps the names it got and
  // compares the copies with them.
  std::string primero = it.actual.c_str();
  ASSERT_TRUE(it.Siguiente());
  std::string segundo = it.actual.c_str();

  TIteradorFitx copia(it);
  EXPECT_STREQ(copia.actual.c_str(), segundo.c_str()) << "the copy takes the current entry";
  ASSERT_TRUE(copia.Siguiente());
  EXPECT_STREQ(copia.actual.c_str(), primero.c_str()) << "and starts a new walk";

  TIteradorFitx asignado(Patron("README"));
  // Assignment replaces the mask as well: README does not match "*.txt", yet the next entry is the
  // first one of that walk.
  asignado = it;
  ASSERT_TRUE(asignado.Siguiente());
  EXPECT_STREQ(asignado.actual.c_str(), primero.c_str());

  ASSERT_TRUE(it.Siguiente()) << "the original walk goes on";
  EXPECT_STRNE(it.actual.c_str(), segundo.c_str());
  EXPECT_FALSE(it.Siguiente());
}

TEST_F(IteradorFitx, APipeInTheFolderNeverBlocksTheWalk) {
  std::string tubo = dir_ + "/tubo";
  ASSERT_EQ(mkfifo(tubo.c_str(), 0600), 0) << "mkfifo";
  std::map<std::string, std::pair<bool, int32_t>> r;
  // Opening a pipe for reading blocks while it has no writer, so its type, size and date must be
  // found without that. The -1 shows up if the total is not computed.
  int64_t total = -1;
  EXPECT_TRUE(quorv_test::TerminaSinBloquear(tubo, [&] {
    TIteradorFitx it(Patron("*.*"));
    it.con_fechas = true;
    r = Recorre(it);
    total = TStringNomFitx::Tamanyo_Directorio(TStringNomFitx(plat::InternalName(dir_.c_str()).c_str()));
  }));
  EXPECT_EQ(r.count("tubo"), 1u);
  EXPECT_EQ(r["tubo"], std::make_pair(false, 0));
  EXPECT_EQ(total, 5 + 5000 + 6 + 4);
}

// Names that Linux allows and the system's own form must take: a colon is an ordinary character
// past a drive letter, and a name holding '\' has no form at all here.
TEST_F(IteradorFitx, ColonsAreOrdinaryAndBackslashNamesAreLeftOut) {
  std::string hora = "track 2024-03-05 14:07:09.gpx";
  Escribe(hora, std::string(100, 't'));
  Escribe("a:b.txt", std::string(7, 'a'));
  std::filesystem::create_directory(dir_ + "/run 12:00");
  Escribe("run 12:00/lap.txt", std::string(50, 'l'));
  // The same bytes a '\' name would seem to stand for are another file that must not be counted twice.
  std::filesystem::create_directory(dir_ + "/x");
  Escribe("x/y.txt", std::string(20, 'y'));
  Escribe("x\\y.txt", std::string(30000, 'z'));

  // The log lies beside the folder, not in it, or the walk would list it and the total would
  // include it. An old one is removed because its lines would be counted too.
  std::string log = dir_ + "/../iter_log.txt";
  std::filesystem::remove(log);
  TRegistra registro(plat::InternalName(log.c_str()).c_str(), true, true, true, true);
  TRegistra::Set_Comun(&registro);
  TIteradorFitx it(Patron("*.*"));
  std::map<std::string, std::string> nombres;
  while (it.Siguiente()) nombres[it.actual.nom_fitx_ext()] = it.actual.c_str();
  std::string carpeta = plat::InternalName(dir_.c_str());
  EXPECT_EQ(nombres[hora], carpeta + "\\" + hora);
  EXPECT_EQ(nombres["a:b.txt"], carpeta + "\\a:b.txt");
  EXPECT_EQ(nombres["run 12:00"], carpeta + "\\run 12:00");
  EXPECT_EQ(nombres.count("x\\y.txt"), 0u);
  // A "y.txt" here would mean the name was cut at its '\'. The real x/y.txt lies one level down,
  // which this walk does not enter.
  EXPECT_EQ(nombres.count("y.txt"), 0u);

  TFicheroZKV f;
  ASSERT_TRUE(f.Abre(TStringNomFitx(nombres[hora].c_str()), FZKV_READ | FZKV_BINARY));
  EXPECT_EQ(f.FileSize64(), 100);
  f.Cierra();
  EXPECT_EQ(TFitxUtils::Get_File_Size(TStringNomFitx(nombres["a:b.txt"].c_str())), 7);

  int64_t total = TStringNomFitx::Tamanyo_Directorio(TStringNomFitx(carpeta.c_str()));
  // The log is a local object, so the common pointer is cleared before it goes out of scope.
  TRegistra::Set_Comun(nullptr);
  // Subfolders count, which adds 50 and 20. The 30000 bytes of the '\' name are left out, and a
  // second 20 would mean it was taken for x/y.txt.
  EXPECT_EQ(total, 5 + 5000 + 6 + 4 + 100 + 7 + 50 + 20);
  // One line per folder walked that held such a name: the walk above and the one of the size.
  std::string texto = quorv_test::ReadFileBytes(log);
  size_t lineas = 0;
  for (size_t p = texto.find("x\\y.txt"); p != std::string::npos; p = texto.find("x\\y.txt", p + 1)) ++lineas;
  EXPECT_EQ(lineas, 2u) << texto;
}

}  // namespace
