#include "engine/facade/datos_subtipo.h"

#include "engine/base/string_nom_fitx.h"

int32_t TVecDatosSubtipo::Find_Subtipo(int32_t id) const {
  for (int32_t i = 0; i < Count(); ++i) {
    if ((*this)[i].subtipo == id) return i;
  }
  return -1;
}

int32_t TVecDatosSubtipo::Find_By_Extension(TStringNomFitx const& nombre) const {
  if (*nombre.extension() == 0) return -1;
  for (int32_t i = 0; i < Count(); ++i) {
    TDatosSubtipo const& s = (*this)[i];
    for (int32_t e = 0; e < s.Count(); ++e) {
      if (!s[e].IsEmpty() && nombre.es_extension(s[e].c_str())) return i;
    }
  }
  return -1;
}
