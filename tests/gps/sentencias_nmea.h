#pragma once

// Sentences for the line protocols' tests, with their checksum.

#include <cstdio>
#include <string>

#include "engine/gps/nmea_sentence.h"

namespace quorv_test {

// "$", the body, "*", its checksum and CR LF.
inline std::string Con_Checksum(std::string const& cuerpo) {
  char cola[8];
  std::snprintf(cola, sizeof cola, "*%02X\r\n", TNmeaSentence::Checksum(cuerpo.c_str(), -1));
  return "$" + cuerpo + cola;
}

}  // namespace quorv_test
