// The bytes a port search reads from a serial line, up to 1000 of them: the classification must agree
// with its rules whatever arrives (counts of high bytes, the marks of each protocol, the lengths).

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/gps/thread_comm.h"
#include "tests/fuzz/support/fuzz_env.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  if (size > 1000) size = 1000;
  auto n = static_cast<int32_t>(size);
  char const* tipo = Classify_Search_Bytes(reinterpret_cast<char const*>(data), n);
  int32_t altos = 0;
  bool dolar = false, coma = false, fin = false, a0 = false, a2 = false;
  for (size_t i = 0; i < size; ++i) {
    altos += data[i] >= 128;
    dolar = dolar || data[i] == '$';
    coma = coma || data[i] == ',';
    fin = fin || data[i] == '\r' || data[i] == '\n';
    a0 = a0 || data[i] == 0xA0;
    a2 = a2 || data[i] == 0xA2;
  }
  bool nmea = n >= 40 && altos <= 10 && dolar && coma && fin;
  bool sirf = !nmea && n >= 20 && altos >= 4 && a0 && a2;
  if (nmea != (tipo != nullptr && std::strcmp(tipo, "NMEA") == 0)) std::abort();
  if (sirf != (tipo != nullptr && std::strcmp(tipo, "Sirf") == 0)) std::abort();
  if (!nmea && !sirf && tipo != nullptr) std::abort();
  return 0;
}
