/*
 * Checks an identifier of eleven hexadecimal digits derived from the machine id. The derivation is
 * compared with an independent calculation in Python, then the device's own answer with the
 * derivation applied to the system's machine id file. The answer is shared by the whole process,
 * so the last tests drop it and ask again, once from a single thread and once from several.
 */
#include "engine/base/device_id.h"

#include <gtest/gtest.h>

#include <cctype>
#include <thread>
#include <string>

#include "tests/support/test_env.h"

namespace {

using quorv_test::ReadFileBytes;

// Accepts digits and upper-case A to F only. The casts are needed because the character functions
// are undefined for negative char values.
bool Forma_Hex(const std::string& id) {
  if (id.size() != 11) return false;
  for (char c : id) {
    if (!std::isxdigit(static_cast<unsigned char>(c)) || std::islower(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// The identifier computed by Python's hmac for the same machine id: digits 0-1 and 5-13 of the
// upper-case dump of HMAC-SHA256 keyed with the id's 16 bytes over the application id.
std::string Python(const std::string& machine_id) {
  std::string salida = quorv_test::TempDir() + "/python.out";
  std::string orden =
      "/usr/bin/python3 -c \"import hmac,hashlib,sys; k=bytes.fromhex(sys.argv[1]); "
      "m=bytes([0x51,0x75,0x6f,0x72,0x76,0x9c,0x4e,0x21,0xa7,0x0b,0x3d,0x5e,0x88,0x12,0xd4,0x6f]); "
      "h=hmac.new(k,m,hashlib.sha256).hexdigest().upper(); print(h[0:2]+h[5:14],end='')\" " +
      machine_id + " > '" + salida + "'";
  EXPECT_EQ(quorv_test::RunCommand(orden), 0);
  return ReadFileBytes(salida);
}

TEST(DeviceId, AKeyedHashOfTheMachineIdInTheElevenDigitForm) {
  // Without Python there is nothing to compare with, and the test ends as passed.
  if (!quorv_test::HavePeer("/usr/bin/python3")) return;
  for (const char* id : {"5f0c2b9e81a44d7fb3c6e0a1d2f49b77", "00000000000000000000000000000001",
                         "FFEEDDCCBBAA99887766554433221100"}) {
    SCOPED_TRACE(id);
    DString calculado;
    // The blank and the newline around the id must not change the result; the system file ends in
    // a newline as well.
    ASSERT_TRUE(DeviceId_From_Machine_Id((std::string(" ") + id + "\n").c_str(), calculado));
    EXPECT_TRUE(Forma_Hex(calculado.c_str())) << calculado.c_str();
    EXPECT_EQ(std::string(calculado.c_str()), Python(id));
    // The identifier must not be a piece copied from the machine id.
    EXPECT_EQ(std::string(id).find(calculado.c_str()), std::string::npos);
  }
}

TEST(DeviceId, TextsThatAreNoMachineIdAreRefused) {
  // Covers lengths of 31 and 33 and a letter outside the hexadecimal digits. The output must keep
  // its earlier text.
  for (const char* texto : {"", "5f0c2b9e81a44d7fb3c6e0a1d2f49b7", "5f0c2b9e81a44d7fb3c6e0a1d2f49b77x",
                            "5f0c2b9e81a44d7fb3c6e0a1d2f49b7g", "00000000000000000000000000000000",
                            "uninitialized\n"}) {
    SCOPED_TRACE(texto);
    DString id("sin tocar");
    EXPECT_FALSE(DeviceId_From_Machine_Id(texto, id));
    EXPECT_STREQ(id.c_str(), "sin tocar");
  }
  DString id;
  EXPECT_FALSE(DeviceId_From_Machine_Id(nullptr, id));
}

TEST(DeviceId, TheDeviceAnswersTheSameIdentifierEveryTime) {
  DString primero;
  GetDeviceUniqueId(primero);
  DString segundo;
  GetDeviceUniqueId(segundo);
  EXPECT_STREQ(primero.c_str(), segundo.c_str());
  DString esperado;
  // Every run on this machine computes it from the same file, so it is the same in every run.
  if (DeviceId_From_Machine_Id(ReadFileBytes("/etc/machine-id").c_str(), esperado)) {
    EXPECT_STREQ(primero.c_str(), esperado.c_str());
  } else {
    // A machine with no usable id gets the fixed fallback, so the call still gives an answer.
    EXPECT_STREQ(primero.c_str(), kDeviceIdFallback);
  }
  // Drops the shared state; the next request must arrive at the same text.
  DeviceId_DeleteGlobals();
  DString otra_vez;
  GetDeviceUniqueId(otra_vez);
  EXPECT_STREQ(otra_vez.c_str(), primero.c_str());
}

TEST(DeviceIdThreads, CallersOnSeveralThreadsGetOneIdentifier) {
  // Starts from dropped state, so that the threads may compete for the first calculation.
  DeviceId_DeleteGlobals();
  std::string ids[4];
  std::thread hilos[4];
  for (int i = 0; i < 4; ++i) {
    hilos[i] = std::thread([&ids, i] {
      DString id;
      GetDeviceUniqueId(id);
      // Each thread writes its own element, so no lock is needed; the elements are read after all
      // the threads have been joined.
      ids[i] = id.c_str();
    });
  }
  for (auto& h : hilos) h.join();
  for (int i = 1; i < 4; ++i) EXPECT_EQ(ids[i], ids[0]);
  EXPECT_FALSE(ids[0].empty());
}

}  // namespace
