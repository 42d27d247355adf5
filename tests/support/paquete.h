#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace quorv_test {

template <class T>
void Pon(std::string& s, T v) {
  for (size_t i = 0; i < sizeof(T); ++i) s.push_back(static_cast<char>((static_cast<uint64_t>(v) >> (8 * i)) & 0xFF));
}

// A packet archive laid out as the system's tools write it: header, member records, index at the end.
// Every field can be spoiled on its own.
struct Paquete {
  struct Miembro {
    Miembro(std::string n, std::string d) : nombre(std::move(n)), datos(std::move(d)) {}
    std::string nombre;
    std::string datos;
    std::string nombre_registro;  // empty: the name
    int64_t tam_registro = -1;    // -1: the data's size
    int64_t tam_indice = -1;
    int64_t offset = -1;          // -1: where the record was written
    int32_t cortar = 0;           // data bytes left out of the file at its end
  };
  std::vector<Miembro> miembros;
  std::string firma = "QuorvGPS File Packet file";
  int32_t version = 1;
  int32_t magic = 0x5234AABB;
  int64_t offset_indice = -1;
  int64_t count = INT64_MIN;  // INT64_MIN: the number of members

  std::string Bytes() const {
    std::string s = firma;
    s.resize(26, '\0');
    Pon<int32_t>(s, version);
    Pon<int64_t>(s, 0);
    std::vector<int64_t> offsets;
    for (const Miembro& m : miembros) {
      offsets.push_back(static_cast<int64_t>(s.size()));
      std::string registro = m.nombre_registro.empty() ? m.nombre : m.nombre_registro;
      Pon<int64_t>(s, m.tam_registro >= 0 ? m.tam_registro : static_cast<int64_t>(m.datos.size()));
      Pon<int32_t>(s, static_cast<int32_t>(registro.size()));
      s += registro;
      s += m.datos;
    }
    int64_t indice = static_cast<int64_t>(s.size());
    Pon<int32_t>(s, magic);
    Pon<int32_t>(s, static_cast<int32_t>(count != INT64_MIN ? count : static_cast<int64_t>(miembros.size())));
    for (size_t i = 0; i < miembros.size(); ++i) {
      const Miembro& m = miembros[i];
      Pon<uint16_t>(s, static_cast<uint16_t>(m.nombre.size()));
      s += m.nombre;
      s.push_back('\0');
      Pon<int64_t>(s, m.offset >= 0 ? m.offset : offsets[i]);
      Pon<int64_t>(s, m.tam_indice >= 0 ? m.tam_indice : static_cast<int64_t>(m.datos.size()));
    }
    int64_t o = offset_indice >= 0 ? offset_indice : indice;
    for (int i = 0; i < 8; ++i) s[30 + i] = static_cast<char>((o >> (8 * i)) & 0xFF);
    return s;
  }
};

// The bytes of a sound archive holding the given (name, data) members in order.
inline std::string Paquete_Bytes(std::vector<std::pair<std::string, std::string>> const& miembros) {
  Paquete p;
  for (auto const& [nombre, datos] : miembros) p.miembros.emplace_back(nombre, datos);
  return p.Bytes();
}

}  // namespace quorv_test
