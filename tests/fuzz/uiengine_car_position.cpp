// The car-position settings of a skin on any bytes: the percentages are the value's numbers when it
// holds two or four whole numbers and the centre otherwise, in either orientation.
// Seeds: four numbers, two numbers, empty parts, a sign, a word, a number too long for an int.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/shell/gadget_visor_2d.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  // The settings record holds a C string: what follows a NUL byte is never read.
  std::string const text = std::string(reinterpret_cast<char const*>(datos), n).c_str();
  for (bool landscape : {false, true}) {
    int px = -1, py = -1;
    TGadgetVisor2D::CarPercentages(text.c_str(), landscape, px, py);
    bool const numbersOnly = text.find_first_not_of("0123456789;+-") == std::string::npos;
    // A value with any other character is malformed: the centre.
    if (!numbersOnly && (px != 50 || py != 50)) std::abort();
  }
  return 0;
}
