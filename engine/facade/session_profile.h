#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/base/vectores.h"
#include "engine/elements/elemento_gps.h"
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
// job file ("QJT" or "PRF") holds one.
//
// The file is text, one field a line, every line ended by CR LF; empty fields are written "VOID"
// because the reader skips blank lines. Lists are a count line followed by that many names. Positions
// are three lines (UTM easting, northing, zone). Names under the program folder are stored with the
// macro "$(QuorvGPSApp)" in its place, so a profile survives the program moving. Nine versions of the
// layout exist; this one writes the ninth and reads them all, and a file that stops before its version
// line is a profile of the oldest form.
class QUORV_API TSessionProfile {
 public:
  // The layout written.
  static constexpr int32_t kVersion = 9;

  // An empty profile: every list empty, no view, plan view, texts empty.
  TSessionProfile() = default;
  TSessionProfile(TSessionProfile const&) = delete;
  TSessionProfile& operator=(TSessionProfile const&) = delete;
  virtual ~TSessionProfile() = default;

  // Reads a job file ("QJT" or "PRF", any case); any other name is false with "Unknown file format: "
  // and the name.
  virtual bool Load(TStringNomFitx const& nombre, DString& error);
  // Drops the names of files that no longer exist, then writes a job file; other names as Load. The
  // old file stays whole when the save fails, and `error` says why.
  virtual bool Save(TStringNomFitx const& nombre, DString& error);

  // The file written through a safe save; false with the file layer's reason. The lists keep their
  // names as they are: only the lines written carry the encoded names.
  bool Write(TStringNomFitx const& nombre, DString& error);
  // The file read into this profile (Clear first, once the file opened); false with the reason. On a
  // file of a newer layout or a damaged one, the lists read so far stay.
  bool Read(TStringNomFitx const& nombre, DString& error);

  // Walking each list from its end, removes the names whose file does not exist; a map on a server
  // (http, https, ecwp) stays.
  void Purge_Missing();
  // Every name decoded; a relative name found in the profile file's folder is made that file.
  void Resolve_Names();
  // Every name encoded in place (the writer encodes its own copies).
  void Encode_Names();

  // What a profile file holds emptied: the lists, the view, the camera and the texts (the elements
  // list stays).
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
  // Two reserved single-line fields.
  DString texto_a;
  DString texto_b;
  // Owned; not kept in the file.
  VectorP<TElementoGPS> elementos{100, 100, true};
  // Further files.
  Vector<TStringNomFitx> otros{10, 10};
  // A reserved single-line field.
  DString texto_c;
};
