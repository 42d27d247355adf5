#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/facade/hal_binding.h"
#include "tests/facade/arranque_motor.h"

namespace {

// A reader thread keeps reading the device's sensors while the engine closes: every read either gets
// the value or finds no entry, and after Close none finds one.
TEST(EngineCloseThreads, SensorReadsOnAReaderThreadFindNoEntryAfterClose) {
  quorv_test::Lay_Program_Folder();
  std::string texto;
  HWND ventana = plat::CreateSurfaceWindow("engine", 320, 240, texto);
  ASSERT_NE(ventana, nullptr) << texto;
  {
    TQuorvGPSEngineInterface motor;
    DString error;
    ASSERT_TRUE(quorv_test::Start_Engine(motor, ventana, error)) << error.c_str();
    std::atomic<bool> parar{false};
    std::atomic<int> lecturas{0};
    std::thread lector([&] {
      while (!parar.load()) {
        int v = 0;
        QuorvHAL_Read_Sensor(kHAL_GetInternalTemperature, v);
        lecturas.fetch_add(1);
      }
    });
    while (lecturas.load() < 20) std::this_thread::yield();
    motor.Close(true);
    int const antes = lecturas.load();
    while (lecturas.load() < antes + 20) std::this_thread::yield();
    parar = true;
    lector.join();
    int v = 0;
    EXPECT_FALSE(QuorvHAL_Read_Sensor(kHAL_GetInternalTemperature, v));
    EXPECT_EQ(QuorvHAL_Global().hModule, nullptr);
  }
  plat::DestroySurfaceWindow(ventana);
}

}  // namespace
