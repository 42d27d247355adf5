#include "engine/gps/error_pr.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_env.h"

namespace {

// The engine log writes "quorvgps_log.txt" in the program folder (no application-data folder is set).
std::string Fichero_Log() { return quorv_test::TempDir() + "/quorvgps_log.txt"; }

// The log's lines that carry communication errors, in order, without their time prefix.
std::vector<std::string> Lineas_Comm() {
  std::string texto = quorv_test::ReadFileBytes(Fichero_Log());
  std::vector<std::string> lineas;
  std::size_t p = 0;
  while ((p = texto.find("COMM Error: ", p)) != std::string::npos) {
    std::size_t fin = texto.find("\r\n", p);
    lineas.push_back(texto.substr(p, fin == std::string::npos ? std::string::npos : fin - p));
    p = fin == std::string::npos ? texto.size() : fin;
  }
  return lineas;
}

// Each row works on a log of its own, made fresh, as the engine's first log of a run.
struct Errores {
  char const* nombre;
  void (*crea)();
  int32_t cuenta;
  std::vector<std::string> lineas;
};

TEST(TErrorPr, ErrorsReachTheLogWithFloodsCut) {
  Errores const filas[] = {
      {"one error", [] { TErrorPr(true, "m", "d"); }, 1, {"COMM Error: m d"}},
      {"the same error 30 times",
       [] {
         for (int i = 0; i < 30; ++i) TErrorPr(false, "same", "again");
       },
       30,
       {"COMM Error: same again"}},
      {"an empty message", [] { TErrorPr(true, "", "d"); }, 0, {}},
      {"extra text without detail", [] { TErrorPr(true, "m", "", "extra"); }, 1, {"COMM Error: m "}},
      {"extra text after a detail", [] { TErrorPr(true, "m", "x", "extra"); }, 1, {"COMM Error: m x extra"}},
  };
  for (Errores const& f : filas) {
    std::remove(Fichero_Log().c_str());
    {
      TRegistraGPS registro;
      EXPECT_EQ(&Registro_GPS(), &registro);
      EXPECT_EQ(TRegistra::Comun(), &registro);
      f.crea();
      EXPECT_EQ(registro.Comm_Error_Count(), f.cuenta) << f.nombre;
      EXPECT_STREQ(registro.Last_Comm_Line().c_str(), f.lineas.empty() ? "" : f.lineas.back().c_str()) << f.nombre;
    }
    EXPECT_EQ(Lineas_Comm(), f.lineas) << f.nombre;
  }
}

TEST(TErrorPr, TwentyFiveDifferentErrorsWriteNineteenLines) {
  std::remove(Fichero_Log().c_str());
  {
    TRegistraGPS registro;
    for (int i = 0; i < 25; ++i) {
      std::string m("e");
      m += std::to_string(i);
      TErrorPr(true, m.c_str(), "d");
    }
    EXPECT_EQ(registro.Comm_Error_Count(), 25);
  }
  std::vector<std::string> lineas = Lineas_Comm();
  ASSERT_EQ(lineas.size(), 19u);
  EXPECT_EQ(lineas.front(), "COMM Error: e0 d");
  EXPECT_EQ(lineas.back(), "COMM Error: e18 d");
}

TEST(TErrorPr, FieldsCopiesAndThrows) {
  TErrorPr vacio;
  EXPECT_TRUE(vacio.Message.IsEmpty());
  EXPECT_TRUE(vacio.Detail.IsEmpty());
  EXPECT_FALSE(vacio.Retryable);
  EXPECT_FALSE(vacio.No_Response);

  TErrorPr e(true, "msg", "det", "more");
  EXPECT_STREQ(e.Detail.c_str(), "det more");
  e.No_Response = true;
  TErrorPr copia(e);
  TErrorPr asignado;
  asignado = e;
  for (TErrorPr const* r : {&copia, &asignado}) {
    EXPECT_STREQ(r->Message.c_str(), "msg");
    EXPECT_STREQ(r->Detail.c_str(), "det more");
    EXPECT_TRUE(r->Retryable);
    EXPECT_TRUE(r->No_Response);
  }
  try {
    e.Throw();
    ADD_FAILURE() << "Throw returned";
  } catch (TErrorPr const& lanzado) {
    EXPECT_STREQ(lanzado.Message.c_str(), "msg");
    EXPECT_TRUE(lanzado.No_Response);
  }

  for (bool retryable : {true, false}) {
    TErrorPr construido(retryable, "a", "b", "c");
    try {
      TErrorPr::Throw_New(retryable, "a", "b", "c");
      ADD_FAILURE() << "Throw_New returned";
    } catch (TErrorPr const& lanzado) {
      EXPECT_STREQ(lanzado.Message.c_str(), construido.Message.c_str());
      EXPECT_STREQ(lanzado.Detail.c_str(), construido.Detail.c_str());
      EXPECT_EQ(lanzado.Retryable, construido.Retryable);
      EXPECT_EQ(lanzado.No_Response, construido.No_Response);
    }
  }
}

TEST(TErrorPr, TheEngineLogIsMadeOnFirstUseAndTakesTheCommonLines) {
  // No log of a test is alive here: the error makes the engine's own, which becomes the common log.
  int32_t antes = Registro_GPS().Comm_Error_Count();
  TErrorPr(true, "before any log", "d");
  EXPECT_EQ(Registro_GPS().Comm_Error_Count(), antes + 1);
  EXPECT_EQ(TRegistra::Comun(), &Registro_GPS());

  std::remove(Fichero_Log().c_str());
  {
    TRegistraGPS registro;
    RegistraComun("FAST LEIDO OK!! 3", false);
  }
  EXPECT_NE(quorv_test::ReadFileBytes(Fichero_Log()).find("\r\nFAST LEIDO OK!! 3"), std::string::npos);
}

TEST(TErrorPrThreads, EightThreadsLeaveAnExactCountAndWholeLines) {
  std::remove(Fichero_Log().c_str());
  constexpr int kHilos = 8;
  constexpr int kPorHilo = 200;
  {
    TRegistraGPS registro;
    std::vector<std::thread> hilos;
    for (int h = 0; h < kHilos; ++h) {
      hilos.emplace_back([h] {
        for (int i = 0; i < kPorHilo; ++i) {
          std::string m("t");
          m += std::to_string(h);
          m += "-";
          m += std::to_string(i);
          TErrorPr(true, m.c_str(), "detail text of some length");
        }
      });
    }
    for (std::thread& t : hilos) t.join();
    EXPECT_EQ(registro.Comm_Error_Count(), kHilos * kPorHilo);
  }
  std::vector<std::string> lineas = Lineas_Comm();
  // Every error is different: the first 19 of the run each made one whole line.
  EXPECT_EQ(lineas.size(), 19u);
  std::regex entera("COMM Error: t[0-7]-[0-9]+ detail text of some length");
  for (std::string const& l : lineas) EXPECT_TRUE(std::regex_match(l, entera)) << l;
}

}  // namespace
