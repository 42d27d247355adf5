#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/thread_zkv.h"
#include "engine/base/vectores.h"

class TStringNomFitx;

// The loaded map plug-ins, as far as their declared file types go. Each plug-in declares its file types
// when it is loaded, as a "|"-separated text of triples (kind number, extension, description); the
// kind is the number modulo 1000 (1000 to 1999 also marks the entry). Queries ask, in load order,
// whether any plug-in declares a kind for a file's extension, without regard to case; with no plug-in
// loaded every query answers false.
class QUORV_API TListaMapasPlugIn {
 public:
  // The file kinds a plug-in can declare.
  static constexpr int32_t kTipos[] = {1, 2, 3, 6, 8, 9, 10, 11, 12};

  TListaMapasPlugIn() = default;
  TListaMapasPlugIn(TListaMapasPlugIn const&) = delete;
  TListaMapasPlugIn& operator=(TListaMapasPlugIn const&) = delete;

  // The engine-wide list.
  static TListaMapasPlugIn& Global();

  // Takes the declaration of one more loaded plug-in; entries of other kinds, and triples without an
  // extension, are ignored.
  void Declara_Tipos(char const* declaracion);
  // Forgets every plug-in (they were unloaded).
  void Vacia();

  // Whether a loaded plug-in declares the kind for the file's extension.
  bool Tiene_Tipo(int32_t tipo, TStringNomFitx const& fitx) const;
  bool Can_Read_Track(TStringNomFitx const& fitx) const { return Tiene_Tipo(8, fitx); }
  bool Can_Read_Waypoints(TStringNomFitx const& fitx) const { return Tiene_Tipo(9, fitx); }
  // A raster type (kinds 2, 6 and 11) or an elevation type (kinds 3 and 12).
  bool Can_Read_Image(TStringNomFitx const& fitx) const;

 private:
  struct Entrada {
    int32_t tipo;
    DString extension;
    DString descripcion;
  };

  mutable TCriticalSection seccion_;
  // In load order, each plug-in's entries in its declaration's order.
  VectorP<Entrada> entradas_{0, 16, true};
};
