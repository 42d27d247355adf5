// A workspace file of any bytes, read into a profile. Whatever it holds, the reading ends with an
// answer; a profile read is written again and reads back with the same lists, texts and view.
//
// Seeds: tests/fuzz/corpus/session_profile

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/base/dstring.h"
#include "engine/facade/session_profile.h"
#include "tests/fuzz/support/datums_fuzz.h"
#include "tests/fuzz/support/fuzz_env.h"

namespace {

void Falla(char const* que) {
  std::fprintf(stderr, "session_profile: %s\n", que);
  std::abort();
}

std::vector<std::string> Nombres(VectorP<TStringNomFitx> const& v) {
  std::vector<std::string> r;
  for (int32_t i = v.Base(); i < v.Base() + v.Count(); ++i) {
    // Indexes start at Base and may have gaps; these are skipped, so only the names and their
    // order count.
    if (v.Exists(i)) r.push_back(v[i].c_str());
  }
  return r;
}

std::vector<std::string> Todo(TSessionProfile const& p) {
  std::vector<std::string> r;
  for (int32_t i = p.mapas.Base(); i < p.mapas.Base() + p.mapas.Count(); ++i) {
    if (p.mapas.Exists(i)) r.push_back(std::string("mapa ") + p.mapas[i].nombre.c_str());
  }
  for (VectorP<TStringNomFitx> const* lista : {&p.tracks, &p.relieves, &p.rutas, &p.balizas,
                                               static_cast<VectorP<TStringNomFitx> const*>(&p.otros)}) {
    for (std::string const& n : Nombres(*lista)) r.push_back(n);
    // The mark keeps a name tied to its list: "x" in tracks gives "x", "--", "--", while in
    // relieves it gives "--", "x", "--".
    r.push_back("--");
  }
  r.push_back(p.texto_a.c_str());
  r.push_back(p.texto_b.c_str());
  r.push_back(p.texto_c.c_str());
  // Only the flag is compared, not the view's values.
  r.push_back(p.vista_valida ? "vista" : "sin vista");
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  if (n > 1 << 20) return 0;
  quorv_fuzz::Carga_Wgs84();
  TStringNomFitx const nombre = quorv_fuzz::Fichero("leido.qjt", datos, n);
  TSessionProfile p;
  DString error;
  bool const leido = p.Read(nombre, error);
  if (!leido && error.IsEmpty()) Falla("a refused file without its reason");
  if (!leido) return 0;
  // A separate file, so the input stays on disk as it was read.
  TStringNomFitx const otro = quorv_fuzz::Nombre(quorv_fuzz::Carpeta() + "/escrito.qjt");
  if (!p.Write(otro, error)) Falla("a profile read could not be written");
  TSessionProfile q;
  if (!q.Read(otro, error)) Falla("a profile written does not read back");
  if (Todo(p) != Todo(q)) Falla("a profile written reads back as another");
  return 0;
}
