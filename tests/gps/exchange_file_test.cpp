// The exchange-file transport with companion threads, each test with its own runtime folder.

#include "engine/gps/exchange_file.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/base/monitor_proc.h"
#include "platform/file_system.h"
#include "tests/support/test_env.h"

namespace {

using quorv_test::ReadFileBytes;
using quorv_test::WriteFileBytes;
namespace fs = std::filesystem;

class ExchangeFileThreads : public ::testing::Test {
 protected:
  void SetUp() override {
    carpeta_ = quorv_test::NewTempSubdir("runtime");
    setenv("XDG_RUNTIME_DIR", carpeta_.c_str(), 1);
    tx_ = carpeta_ + "/QuorvGPSTX.dat";
    rx_ = carpeta_ + "/QuorvGPSRX.dat";
    Exchange_File_Poll_Ms(20);
  }
  void TearDown() override {
    Exchange_File_Poll_Ms(1000);
    unsetenv("XDG_RUNTIME_DIR");
  }
  // Waits for the request file; empty after 10 s.
  std::string Espera_Peticion() {
    for (int i = 0; i < 1000; ++i) {
      if (fs::exists(tx_)) return ReadFileBytes(tx_);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::string();
  }
  // As the header asks of companions: written under another name, then renamed into place.
  void Responde(std::string const& texto) {
    WriteFileBytes(carpeta_ + "/answer.tmp", texto);
    fs::rename(carpeta_ + "/answer.tmp", rx_);
  }

  std::string carpeta_, tx_, rx_;
};

TEST_F(ExchangeFileThreads, RequestFileHoldsModeCrLfAndUrl) {
  std::string visto;
  bool habia_respuesta = true;
  std::thread companion([&] {
    visto = Espera_Peticion();
    habia_respuesta = fs::exists(rx_);
    Responde(std::string("answer text\r\nsecond line\0after zero", 35));
  });
  // A stale answer of an earlier run is removed before the request is written.
  WriteFileBytes(rx_, "stale answer");
  TMonitorProc monitor;
  DString respuesta, error;
  bool ok = Exchange_File_Request("http://example.invalid/a?b=1", respuesta, error, &monitor);
  companion.join();
  ASSERT_TRUE(ok) << error.c_str();
  EXPECT_EQ(visto, "1\r\nhttp://example.invalid/a?b=1");
  EXPECT_FALSE(habia_respuesta);
  EXPECT_STREQ(respuesta.c_str(), "answer text\r\nsecond line");
  EXPECT_TRUE(error.IsEmpty());
  EXPECT_EQ(monitor.GetTotal(), 30);
  EXPECT_GE(monitor.GetNpasos(), 1);
  EXPECT_FALSE(fs::exists(tx_));
  EXPECT_FALSE(fs::exists(rx_));
}

TEST_F(ExchangeFileThreads, AnswerWrittenInTwoHalvesIsReadWhole) {
  // The poll of the transport as it runs for real: the companion pauses one poll between its halves.
  Exchange_File_Poll_Ms(1000);
  std::string const mitad(4000, 'a');
  std::thread companion([&] {
    Espera_Peticion();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    WriteFileBytes(rx_, mitad);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    std::FILE* f = std::fopen(rx_.c_str(), "ab");
    std::fputs(std::string(4000, 'b').c_str(), f);
    std::fclose(f);
  });
  TMonitorProc monitor;
  DString respuesta, error;
  bool ok = Exchange_File_Request("http://x/", respuesta, error, &monitor);
  companion.join();
  ASSERT_TRUE(ok) << error.c_str();
  EXPECT_EQ(std::string(respuesta.c_str()), mitad + std::string(4000, 'b'));
  EXPECT_FALSE(fs::exists(tx_));
  EXPECT_FALSE(fs::exists(rx_));
}

TEST_F(ExchangeFileThreads, StopDuringTheWaitRemovesBothFiles) {
  // A poll longer than the whole test: the transport never looks at the answer before the stop, which
  // it sees at once whatever the poll. A shorter one let a loaded machine stall the companion between
  // two of its writes for a whole poll, and the half-written answer was taken as complete.
  Exchange_File_Poll_Ms(60000);
  TMonitorProc monitor;
  // The first transfer, waiting, refuses a second one.
  std::atomic<bool> segunda_probada{false};
  DString error_segunda;
  bool segunda = true;
  std::thread otra([&] {
    Espera_Peticion();
    TMonitorProc m;
    DString r;
    segunda = Exchange_File_Request("second", r, error_segunda, &m);
    segunda_probada = true;
  });
  std::thread parada([&] {
    Espera_Peticion();
    // A half-written answer that keeps growing, so it is never taken.
    for (int i = 0; i < 20 || !segunda_probada; ++i) {
      WriteFileBytes(rx_, std::string(static_cast<size_t>(i + 1), 'p'));
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    monitor.Cancelar();
  });
  DString respuesta = "old", error;
  bool ok = Exchange_File_Request("first", respuesta, error, &monitor);
  parada.join();
  otra.join();
  EXPECT_FALSE(ok);
  EXPECT_STREQ(error.c_str(), "Operation Canceled");
  EXPECT_FALSE(fs::exists(tx_));
  EXPECT_FALSE(fs::exists(rx_));
  ASSERT_TRUE(segunda_probada);
  EXPECT_FALSE(segunda);
  EXPECT_STREQ(error_segunda.c_str(), "Error: another exchange-file transfer is waiting for its answer");
}

TEST_F(ExchangeFileThreads, FoldersInPlaceOfTheFilesGiveTheirTexts) {
  TMonitorProc monitor;
  DString respuesta, error;
  fs::create_directory(tx_);
  EXPECT_FALSE(Exchange_File_Request("u", respuesta, error, &monitor));
  EXPECT_STREQ(error.c_str(), ("Error writing " + plat::InternalName(tx_.c_str())).c_str());
  fs::remove(tx_);

  fs::create_directory(rx_);
  error = "";
  EXPECT_FALSE(Exchange_File_Request("u", respuesta, error, &monitor));
  EXPECT_STREQ(error.c_str(), ("Error reading " + plat::InternalName(rx_.c_str())).c_str());
  EXPECT_FALSE(fs::exists(tx_));

  error = "";
  EXPECT_FALSE(Exchange_File_Request("u", respuesta, error, nullptr));
  EXPECT_STREQ(error.c_str(), "Error: an exchange-file transfer needs a progress monitor");
}

}  // namespace
