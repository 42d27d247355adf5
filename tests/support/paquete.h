#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace quorv_test {

// The bytes of a packet archive of the system's tools ("QuorvGPS File Packet file" version 1): the
// header, each member's record, the index at the end.
inline std::string Paquete(std::vector<std::pair<std::string, std::string>> const& miembros) {
  auto pon = [](std::string& s, uint64_t v, int n) {
    for (int i = 0; i < n; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  std::string s = "QuorvGPS File Packet file";
  s.resize(26, '\0');
  pon(s, 1, 4);
  pon(s, 0, 8);
  std::vector<uint64_t> registros;
  for (auto const& [nombre, datos] : miembros) {
    registros.push_back(s.size());
    pon(s, datos.size(), 8);
    pon(s, nombre.size(), 4);
    s += nombre + datos;
  }
  uint64_t const indice = s.size();
  pon(s, 0x5234AABB, 4);
  pon(s, miembros.size(), 4);
  for (size_t i = 0; i < miembros.size(); ++i) {
    pon(s, miembros[i].first.size(), 2);
    s += miembros[i].first;
    s.push_back('\0');
    pon(s, registros[i], 8);
    pon(s, miembros[i].second.size(), 8);
  }
  for (int i = 0; i < 8; ++i) s[30 + static_cast<size_t>(i)] = static_cast<char>((indice >> (8 * i)) & 0xFF);
  return s;
}

}  // namespace quorv_test
