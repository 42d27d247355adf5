// Skin descriptions on any bytes, through the toolkit's XML reader; the parsed tree is copied and the
// getters are asked on every node, so that what the reader stored is read back as well. A cut text
// must never be read past its end (the exact-size buffer lets the sanitizer see it).
// Seeds: tests/fixtures/uiengine

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/uiengine/pdaui_engine_xml.h"

namespace {

void Recorre(TPDAUIEngineXml const& nodo, int profundidad) {
  if (profundidad > TPDAUIEngineXml::kMaxDepth + 1) std::abort();
  DString r;
  for (int v = -1; v <= 4; ++v) nodo.GetAttribute(r, "id", "", v);
  nodo.GetAttributeInt("x", 1, 1.5f, 1);
  nodo.GetAttributeFloat("y", 0.0f, 3);
  nodo.GetAttributeBool("z", false, 2);
  for (int32_t i = 0; i < nodo.children.Count(); ++i) {
    if (nodo.children.Item(i).parent != &nodo) std::abort();
    Recorre(nodo.children.Item(i), profundidad + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  std::vector<char> texto(datos, datos + n);
  texto.push_back('\0');
  TPDAUIEngineXml raiz;
  if (raiz.Parse(texto.data())) {
    Recorre(raiz, 0);
    TPDAUIEngineXml copia;
    copia.CopyFrom(raiz);
    if (copia.children.Count() != raiz.children.Count()) std::abort();
  }
  if (n > 0) {
    // The same bytes as a range without a terminator.
    std::vector<char> rango(datos, datos + n);
    TPDAUIEngineXml otro;
    otro.ParseRange(rango.data(), 0, static_cast<int>(n) - 1);
  }
  return 0;
}
