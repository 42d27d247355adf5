#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/base/vectores.h"
#include "engine/geo/punto_coord.h"
#include "engine/geo/rect_coord.h"

// One map entry of a workspace: the file and how it is shown. Only the name is kept in a workspace
// file; the other two always take these values.
struct QUORV_API TFitxPerfil {
  DString nombre;
  bool mostrado = true;
  double factor = 1.0;
};

// A workspace: what was loaded (lists of files by kind) and the view that showed it, so that a later
// session opens the same files and comes back to the same place. The viewer fills and applies it; a
// job file holds one.
class QUORV_API TSessionProfile {
 public:
  // An empty profile: every list empty, no view, plan view.
  TSessionProfile() = default;
  TSessionProfile(TSessionProfile const&) = delete;
  TSessionProfile& operator=(TSessionProfile const&) = delete;
  virtual ~TSessionProfile() = default;

  // Reads a job file ("QJT" or "PRF"); false with the reason in `error`.
  virtual bool Load(TStringNomFitx const& nombre, DString& error);
  // Writes the profile to a job file; false with the reason in `error`.
  virtual bool Save(TStringNomFitx const& nombre, DString& error);

  // Every list emptied, the view forgotten.
  void Clear();

  // The profile file last read.
  TStringNomFitx fichero;
  // Owned.
  VectorP<TFitxPerfil> mapas{10, 10, true};
  // The area shown, with the zone of its corners.
  TRectCoord rect_vista;
  // The view rectangle holds a view.
  bool vista_valida = false;
  // The 3D camera (with altitude).
  TPuntoCoord ojo;
  TPuntoCoord objetivo;
  // The drawing context's 3D mode; 0 plan view.
  int32_t modo_3d = 0;
  // The two camera values of the 3D view, handed back to the drawing context as they are.
  float valor_camara1 = 0.0f;
  float valor_camara2 = 0.0f;
  // Owned.
  VectorP<TStringNomFitx> tracks{10, 10, true};
  VectorP<TStringNomFitx> balizas{10, 10, true};
  VectorP<TStringNomFitx> relieves{10, 10, true};
  VectorP<TStringNomFitx> rutas{10, 10, true};
};
