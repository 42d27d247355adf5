#include "engine/base/iterador_fitx.h"

#include <gtest/gtest.h>

#include <sys/time.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "tests/support/test_env.h"

namespace {

class IteradorFitx : public ::testing::Test {
 protected:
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
  EXPECT_EQ(it.tamanyo, 10);
  EXPECT_EQ(it.registro.tamanyo, (1ULL << 32) + 10);
}

TEST_F(IteradorFitx, CopiesStartTheirOwnWalk) {
  TIteradorFitx it(Patron("*.txt"));
  ASSERT_TRUE(it.Siguiente());
  std::string primero = it.actual.c_str();
  ASSERT_TRUE(it.Siguiente());
  std::string segundo = it.actual.c_str();

  TIteradorFitx copia(it);
  EXPECT_STREQ(copia.actual.c_str(), segundo.c_str()) << "the copy takes the current entry";
  ASSERT_TRUE(copia.Siguiente());
  EXPECT_STREQ(copia.actual.c_str(), primero.c_str()) << "and starts a new walk";

  TIteradorFitx asignado(Patron("README"));
  asignado = it;
  ASSERT_TRUE(asignado.Siguiente());
  EXPECT_STREQ(asignado.actual.c_str(), primero.c_str());

  ASSERT_TRUE(it.Siguiente()) << "the original walk goes on";
  EXPECT_STRNE(it.actual.c_str(), segundo.c_str());
  EXPECT_FALSE(it.Siguiente());
}

}  // namespace
