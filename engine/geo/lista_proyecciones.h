#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/vectores.h"
#include "engine/geo/proyeccion_virtual.h"

// The catalogue of every projection the user can name: the built-in ones, then the transverse
// Mercator grids of "projections\QuorvTMProy_*.dat" and the projections defined by
// "projections\QuorvProy_*.dat" beside the program. File projections take consecutive ids from 100,
// the grid files first, each group in name order; an id beyond 255 (the most an extended point can
// name) refuses its file. Filled once at start, after the datums; read-only afterwards.
class QUORV_API TListaProyecciones {
 public:
  static constexpr int kPrimerIdFichero = 100;
  static constexpr int kMaxId = 255;

  TListaProyecciones();
  TListaProyecciones(TListaProyecciones const&) = delete;
  TListaProyecciones& operator=(TListaProyecciones const&) = delete;
  virtual ~TListaProyecciones();

  // Empties the catalogue and fills it again; files that cannot be read are left out (a grid file with
  // a line in the common log). Always true.
  bool Load(DString& error);

  int Count() const { return lista_.Count(); }
  // An index outside the catalogue is a container error.
  DString Display_Name(int indice);
  bool Is_Predefined_At(int indice);
  int Id_At(int indice) const;
  TProyeccionVirtual* Find_By_Id(int id) const;
  int Index_Of_Id(int id) const;
  // The short name or the display name without case, or a part of the other names without case or
  // accents; the first entry that matches.
  TProyeccionVirtual* Find_By_Name(char const* nombre) const;
  // The entry of the setting "Sistema" of section "Coordenadas"; none when no entry has that id.
  TProyeccionVirtual* Default_Projection() const;

 private:
  VectorP<TProyeccionVirtual> lista_;
};

// The engine-wide catalogue.
QUORV_API TListaProyecciones& Proyecciones_Engine();
