// The elements of 3DI models over any value text: each reads, or raises the message of its key, or
// (meshes and polylines) reports one of its texts and builds no mesh; what it read is finite.
// The first byte chooses the element and whether it has a texture.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "engine/base/error_texto.h"
#include "engine/gl3d/malla3d.h"
#include "engine/gl3d/objeto3d.h"
#include "engine/gl3d/scene3d.h"
#include "engine/gl3d/textura3di.h"

namespace {

struct Clase {
  TElementoObj3D* (*hace)(TScene3D*);
  // The message of its key; a coordinate's or colour's text may also be raised.
  char const* mensaje;
};

Clase const kClases[] = {
    {[](TScene3D* s) -> TElementoObj3D* { return new TElementoTriang3D(s); }, "More parameter needed in Triangle"},
    {[](TScene3D* s) -> TElementoObj3D* { return new TElementoQuad3D(s); }, "Error reading Quad"},
    {[](TScene3D* s) -> TElementoObj3D* { return new TElementoCono3D(s); }, "Error reading Cone"},
    {[](TScene3D* s) -> TElementoObj3D* { return new TElementoCylinder3D(s); }, "Error reading Cylinder"},
    {[](TScene3D* s) -> TElementoObj3D* { return new TElementoElipsoide3D(s); }, "Error reading Elipsoid"},
    {[](TScene3D* s) -> TElementoObj3D* { return new TElementoEsfera3D(s); }, "Error reading Sphere"},
    {[](TScene3D* s) -> TElementoObj3D* { return new TElementoPrisma3D(s); }, "Error reading Prism"},
    {[](TScene3D* s) -> TElementoObj3D* { return new TElementoCubo3D(s); }, "Error reading CUBE"},
    {[](TScene3D* s) -> TElementoObj3D* { return new TElementoLinea(s); }, "Error reading LINE"},
    {[](TScene3D* s) -> TElementoObj3D* { return new TElementoCircle(s); }, "Error reading CIRCLE"},
    {[](TScene3D* s) -> TElementoObj3D* { return new TElementoDisco(s); }, "Error reading CIRCLE"},
    {[](TScene3D* s) -> TElementoObj3D* { return new TElementoPushScale(s); }, nullptr},
    {[](TScene3D* s) -> TElementoObj3D* { return new TElementoPushTrans(s); }, nullptr},
    {[](TScene3D* s) -> TElementoObj3D* { return new TElementoPushTurn(s); }, "Error PUSHTURN command"},
    {[](TScene3D* s) -> TElementoObj3D* { return new TElementoPop(s); }, "Error invalid POP command"},
    {[](TScene3D* s) -> TElementoObj3D* { return new TElementoPolilinea(s); }, nullptr},
    {[](TScene3D* s) -> TElementoObj3D* { return new TElementoXtrusion(s); }, nullptr},
    {[](TScene3D* s) -> TElementoObj3D* { return new TElementoRevolution(s); }, nullptr},
};
constexpr int kNumClases = static_cast<int>(sizeof kClases / sizeof kClases[0]);

// The texts meshes and polylines report, each ending in CR LF.
char const* const kInformes[] = {"XTRUSION: Needs three fields separated by | ", "REVOLUTION: Needs three fields separated by | ",
                                 "Error reading POLYLINE ", "Error reading POLYLINE Number ", "XTRUSION: mesh too large",
                                 "REVOLUTION: axis points coincide"};

bool EsInforme(std::string t) {
  while (!t.empty()) {
    bool hallado = false;
    for (char const* i : kInformes) {
      std::string const linea = std::string(i) + "\r\n";
      if (t.compare(0, linea.size(), linea) == 0) {
        t.erase(0, linea.size());
        hallado = true;
        break;
      }
    }
    if (!hallado) return false;
  }
  return true;
}

void Falla(char const* que, std::string const& texto) {
  std::fprintf(stderr, "%s for '%s'\n", que, texto.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  if (n < 1) return 0;
  int const clase = datos[0] % kNumClases;
  bool const con_textura = (datos[0] / kNumClases) % 2 == 1;
  // The value as a model line gives it: up to the first zero byte, on the heap at its own size.
  std::string const texto(reinterpret_cast<char const*>(datos + 1), strnlen(reinterpret_cast<char const*>(datos + 1), n - 1));
  std::unique_ptr<char[]> exacto(new char[texto.size() + 1]);
  std::memcpy(exacto.get(), texto.c_str(), texto.size() + 1);
  TScene3D escena;
  // A pop reads against one open push half of the time.
  escena.open_pushes = datos[0] & 1;
  TTextura3Di textura;
  std::unique_ptr<TElementoObj3D> e(kClases[clase].hace(&escena));
  if (con_textura) e->texture = &textura;
  DString error;
  try {
    e->Lee(DString(exacto.get()), error);
  } catch (TErrorTexto const& x) {
    char const* m = x.Texto();
    bool const propio = kClases[clase].mensaje != nullptr && std::strcmp(m, kClases[clase].mensaje) == 0;
    if (!propio && std::strcmp(m, "Error reading coord") != 0) Falla(m, texto);
    return 0;
  }
  std::string const informe = error.c_str() != nullptr ? error.c_str() : "";
  auto* malla = dynamic_cast<TElementoQuads*>(e.get());
  if (!informe.empty()) {
    if (!EsInforme(informe)) Falla(informe.c_str(), texto);
    if (malla != nullptr && (malla->quads.Count() != 0 || malla->NumPuntos() != 0)) Falla("a mesh after a report", texto);
    return 0;
  }
  if (malla != nullptr) {
    int const v = malla->NumPuntos();
    if (v > 1048576) Falla("a mesh too large", texto);
    for (int q = 0; q < malla->quads.Count(); ++q)
      for (int k : malla->quads[q].v)
        if (k < 0 || k >= v) Falla("a quad vertex outside the mesh", texto);
  }
  return 0;
}
