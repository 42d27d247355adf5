#pragma once

// A tree as text, for comparing what was read with what was meant: one line per item, two blanks of
// indent per level, "@name=value" for attributes, "=value" for an element's text, then its elements.

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/dstring.h"
#include "engine/base/item_xml.h"

namespace xml_test {

// Runs of white space become one blank and the ends are trimmed, for trees compared with readers that
// keep white space as it stands.
inline std::string Normaliza(const std::string& texto) {
  std::string salida;
  bool blanco = false;
  for (char c : texto) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      blanco = true;
      continue;
    }
    if (blanco && !salida.empty()) salida += ' ';
    blanco = false;
    salida += c;
  }
  return salida;
}

// With `normaliza` the values are normalized and the attributes sorted by name, as a reader that does
// not keep their order gives them.
inline void Arbol(const TItemXML& item, bool normaliza, int nivel, std::string& salida) {
  std::string sangria(static_cast<size_t>(2 * nivel), ' ');
  auto valor = [&](const DString& v) { return normaliza ? Normaliza(v.c_str()) : std::string(v.c_str()); };
  salida += sangria + item.nombre.c_str() + "\n";
  std::vector<std::pair<std::string, std::string>> atributos;
  for (int i = 0; i < item.Num_Children(); ++i) {
    const TItemXML& hijo = item.Child(i);
    if (hijo.atributo && hijo.Num_Children() == 0) atributos.emplace_back(hijo.nombre.c_str(), valor(hijo.valor));
  }
  if (normaliza) {
    std::stable_sort(atributos.begin(), atributos.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
  }
  for (const auto& a : atributos) salida += sangria + " @" + a.first + "=" + a.second + "\n";
  if (!valor(item.valor).empty()) salida += sangria + " =" + valor(item.valor) + "\n";
  for (int i = 0; i < item.Num_Children(); ++i) {
    const TItemXML& hijo = item.Child(i);
    if (!(hijo.atributo && hijo.Num_Children() == 0)) Arbol(hijo, normaliza, nivel + 1, salida);
  }
}

inline std::string Arbol(const TItemXML& item, bool normaliza = false) {
  std::string salida;
  Arbol(item, normaliza, 0, salida);
  return salida;
}

}  // namespace xml_test
