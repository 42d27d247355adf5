#include "engine/facade/session_profile.h"

namespace {

DString Formato_Desconocido(TStringNomFitx const& nombre) {
  DString error("Unknown file format: ");
  error += nombre;
  return error;
}

}  // namespace

// The job file is not read nor written in this build: every name is refused, so that a caller never
// takes an empty profile for a read one.
bool TSessionProfile::Load(TStringNomFitx const& nombre, DString& error) {
  error = Formato_Desconocido(nombre);
  return false;
}

bool TSessionProfile::Save(TStringNomFitx const& nombre, DString& error) {
  error = Formato_Desconocido(nombre);
  return false;
}

void TSessionProfile::Clear() {
  mapas.Clear(true);
  tracks.Clear(true);
  balizas.Clear(true);
  relieves.Clear(true);
  rutas.Clear(true);
  rect_vista.Clear();
  vista_valida = false;
  ojo = TPuntoCoord();
  objetivo = TPuntoCoord();
  modo_3d = 0;
  valor_camara1 = 0.0f;
  valor_camara2 = 0.0f;
}
