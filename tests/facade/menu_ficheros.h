#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/paquete.h"

namespace menu_test {

// One item of a binary menu file as a test lays it out; the version decides which fields go in.
struct ItemBin {
  int32_t comanda;
  int32_t tecla;
  std::string param;
  std::string nombre;
  bool defecto;
  int32_t extra;
  std::string icono;
  std::vector<ItemBin> submenu;
};

inline void Pon_Texto(std::string& s, std::string const& t) {
  quorv_test::Pon<uint16_t>(s, static_cast<uint16_t>(t.size()));
  s += t;
  s.push_back('\0');
}

inline void Pon_Lista(std::string& s, int version, std::vector<ItemBin> const& items) {
  quorv_test::Pon<int32_t>(s, static_cast<int32_t>(items.size()));
  for (ItemBin const& i : items) {
    quorv_test::Pon<int32_t>(s, i.comanda);
    quorv_test::Pon<int32_t>(s, i.tecla);
    Pon_Texto(s, i.param);
    s.push_back(i.submenu.empty() ? '\0' : '\1');
    if (version >= 2) Pon_Texto(s, i.nombre);
    if (!i.submenu.empty()) Pon_Lista(s, version, i.submenu);
    if (version >= 3) s.push_back(i.defecto ? '\1' : '\0');
    if (version >= 4) quorv_test::Pon<int32_t>(s, i.extra);
    if (version >= 6) Pon_Texto(s, i.icono);
  }
}

// A binary menu file of the version: the version, the program version from version 5, the list.
inline std::string Menu_Bin(int version, int32_t programa, std::vector<ItemBin> const& items) {
  std::string s;
  quorv_test::Pon<int32_t>(s, version);
  if (version >= 5) quorv_test::Pon<int32_t>(s, programa);
  Pon_Lista(s, version, items);
  return s;
}

}  // namespace menu_test
