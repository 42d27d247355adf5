#include "engine/base/registra.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "engine/base/error_texto.h"
#include "engine/base/vectores.h"

namespace {

class RegistroPrueba : public TRegistra {};

// The common log is process-wide: every test starts and ends without one.
class RegistraTest : public ::testing::Test {
 protected:
  void SetUp() override { TRegistra::Set_Comun(nullptr); }
  void TearDown() override { TRegistra::Set_Comun(nullptr); }
};

}  // namespace

TEST_F(RegistraTest, WithoutACommonLogNothingHappens) {
  RegistraComun("nobody listens", true);
  RegistraComun(nullptr, false);
  // A container error still throws when there is no log to write it to.
  EXPECT_THROW(Error_Vectores_DG_x(7, "", 0, 0, 0, 0), TErrorTexto);
  EXPECT_EQ(TRegistra::Comun(), nullptr);
}

TEST_F(RegistraTest, TheFirstLogBecomesCommonAndTheEngineLogTakesOver) {
  RegistroPrueba primero;
  EXPECT_EQ(TRegistra::Comun(), &primero);
  {
    RegistroPrueba segundo;
    EXPECT_EQ(TRegistra::Comun(), &primero) << "a later log leaves the common one in place";
  }
  EXPECT_EQ(TRegistra::Comun(), &primero) << "destroying another log keeps the common one";
  RegistroPrueba motor;
  TRegistra::Set_Comun(&motor);
  EXPECT_EQ(TRegistra::Comun(), &motor);
  motor.Log("line").Log("with time", true);
  RegistraComun("through the common log", true);
}

TEST_F(RegistraTest, ADestroyedCommonLogIsNeverReached) {
  auto registro = std::make_unique<RegistroPrueba>();
  EXPECT_EQ(TRegistra::Comun(), registro.get());
  registro.reset();
  EXPECT_EQ(TRegistra::Comun(), nullptr);
  // AddressSanitizer reports a use after free if the destroyed log were still installed.
  RegistraComun("after the log is gone", true);
  EXPECT_THROW(Verifica_Ptr(nullptr, 8, 2), TErrorTexto);
}

using RegistraThreads = RegistraTest;

TEST_F(RegistraThreads, WorkersWriteWhileTheCommonLogChanges) {
  RegistroPrueba uno;
  RegistroPrueba otro;
  std::vector<std::thread> hilos;
  for (int h = 0; h < 4; ++h) {
    hilos.emplace_back([] {
      for (int i = 0; i < 2000; ++i) RegistraComun("worker line", (i & 1) != 0);
    });
  }
  for (int i = 0; i < 2000; ++i) TRegistra::Set_Comun((i & 1) != 0 ? &uno : &otro);
  for (std::thread& h : hilos) h.join();
}
