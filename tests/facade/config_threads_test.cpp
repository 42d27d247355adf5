#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include "engine/facade/config.h"
#include "tests/support/test_env.h"

namespace {

// The link's worker takes the published record while the UI thread changes the settings it is built
// from and publishes new ones; another worker writes the last position through the text calls while
// the UI thread assigns other keys and writes the file.
TEST(ConfigThreads, WorkersUseRecordsAndTextCallsWhileTheUIThreadAssigns) {
  std::remove((quorv_test::TempDir() + "/gps.ini").c_str());
  TConfig config;
  config.Init();
  config.Comm_Timeout_Chars2 = 100;
  config.Comm_NNEA_Timeout = 1100;
  config.Refresh_Link_Settings();
  std::atomic<bool> fin{false};
  std::atomic<int> lecturas{0};
  std::thread lector([&] {
    while (!fin.load()) {
      std::shared_ptr<TConfigComm const> r = config.Link_Settings();
      // A record is whole: the two values the UI thread changes together never disagree.
      if (r->Comm_Timeout_Chars2 != r->Comm_NNEA_Timeout - 1000) {
        ADD_FAILURE() << r->Comm_Timeout_Chars2 << " " << r->Comm_NNEA_Timeout;
        return;
      }
      lecturas.fetch_add(1);
    }
  });
  std::thread posicion([&] {
    for (int i = 0; i < 200; ++i) {
      std::string const texto = std::string("A,") + std::to_string(i) + ",41.5";
      config.WritePrivateProfileString2("TiempoReal", "LastGPSPosition", texto.c_str());
      DString leido;
      config.GetPrivateProfileString2(leido, "TiempoReal", "LastGPSPosition");
    }
  });
  for (int i = 0; i < 200; ++i) {
    config.Comm_Timeout_Chars2 = 100 + i;
    config.Comm_NNEA_Timeout = 1100 + i;
    config.Refresh_Link_Settings();
    config.MapsMaxNumber = i;
    if (i % 20 == 0) config.Flush();
  }
  posicion.join();
  while (lecturas.load() == 0) std::this_thread::yield();
  fin = true;
  lector.join();
  ASSERT_TRUE(config.Flush());
  std::string const fichero = quorv_test::ReadFileBytes(quorv_test::TempDir() + "/gps.ini");
  EXPECT_NE(fichero.find("LastGPSPosition=A,199,41.5"), std::string::npos);
  EXPECT_NE(fichero.find("MapsMaxNumber=199"), std::string::npos);
}

}  // namespace
