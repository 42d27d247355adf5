#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/geo/proyeccion_virtual.h"
#include "engine/gl3d/matriz3.h"

class TPuntoCoord;
class TPuntoCoordE;
class TRectCoord;
class TRectIGd;
class TFicheroZKV;

// The handle through which maps, tracks, views and readers use one projection: it creates the
// implementation from a projection id, converts points and rectangles applying the projection's
// adjustment (unit, shift, vertical factor), and names its projection in 16 bits through the table
// of used projections. Every datum argument is a datum index; -1 is the current datum.
//
// A handle owns its implementation, or (TProyeccionStock) shares an entry of the table. Anything that
// changes a shared implementation first gives the handle its own copy, so other holders of the entry
// never see the change.
class QUORV_API TProyeccion {
 public:
  TProyeccion();
  TProyeccion(TProyeccion const&) = delete;
  TProyeccion& operator=(TProyeccion const&) = delete;
  virtual ~TProyeccion();

  void Release();
  bool Is_Empty() const { return impl_ == nullptr; }
  // -1 when empty.
  int Id() const;
  // A built-in id builds its class with default parameters; any other id takes a copy of the
  // catalogue's entry (file-defined ones from 100 on). An implementation of the same id is kept as it
  // is. False, and the handle empty, for an id nobody knows.
  bool Create(int id);
  void Create_TM(double meridiano_central);
  // Releases, then takes a clone (with adjustment) of the other's implementation; empty for none.
  void Assign(TProyeccion const* otra);
  bool operator==(TProyeccion const& otra) const;
  bool operator!=(TProyeccion const& otra) const { return !(*this == otra); }
  void Full_Name(DString& texto) const;
  // Registers on first use and keeps the id until the implementation changes or goes.
  uint16_t Stock_Id();

  void Set_Zone(uint16_t zona);
  uint16_t Get_Zone() const;
  void Set_Zone_From_Coord(TPuntoCoord const& punto);
  // Only lat/long (id 1) has a metric form.
  void Set_Metric(bool metrico);
  bool Is_Metric() const;
  void Scale_Factors(TPuntoCoord const& punto, double& kx, double& ky) const;

  bool Project(TPuntoCoord const& punto, vector3D& salida, int datum) const;
  bool Project_XY(TPuntoCoord const& punto, double& x, double& y, int datum) const;
  bool Project_E(TPuntoCoordE const& punto, vector3D& salida, int datum) const;
  bool Unproject(vector3D const& proyectado, TPuntoCoord& punto, int datum) const;
  bool Unproject_XY(double x, double y, TPuntoCoord& punto, int datum) const;
  bool Unproject_E(vector3D const& proyectado, TPuntoCoordE& punto, int datum) const;
  bool Coord_To_Zone_Point(TPuntoCoord const& punto, TPuntoProyZona& salida, int datum) const;
  bool Zone_Point_To_Coord(TPuntoProyZona const& zona, TPuntoCoord& punto, int datum) const;

  // ---- Projection text of map headers and calibration files ----

  // The catalogue's names, then the names of OziExplorer, ECW and ArcInfo headers.
  bool Set_From_Name(char const* nombre);
  // An ECW header's name; its "MERCATOR" is the ellipsoidal Mercator (the caller's text is changed).
  bool Read_ECW_Projection(DString& nombre, DString& error);
  bool Read_DEM_Projection(char const* nombre, DString& error);
  // Appends the definition line: id, short name, the parameters (8 decimals) and, when the
  // adjustment is active, '|' with units, vertical factor and shifts.
  void Write_Definition(DString& texto) const;
  // Reads a definition line; only the shifts of its adjustment part are taken. The name after the id
  // chooses the projection, unless the id is a built-in one (below the file-defined ones) and the name
  // names another projection or none: then the id does.
  bool Read_IMP_Projection(char const* linea, DString& error);
  // OziExplorer's "Map Projection" and "Projection Setup" lines.
  bool Read_MAP_Projection(char const* linea_map, char const* linea_setup, DString& error);
  // ArcInfo-style ".prj" files of "Keyword value" lines (a well-known-text file is refused with a
  // message).
  bool Read_PRJ_File(char const* nombre_fichero, DString& error, int& datum);
  bool Read_PRJ(TFicheroZKV& fichero, DString& error, int& datum);
  bool Read_PRJ_Lines(TFicheroZKV& fichero, DString& error, int& datum);

  // The smallest projected rectangle holding the four projected corners; false when a corner fails.
  bool Project_Rect(TRectCoord const& rect, TRectIGd& salida, int datum) const;
  // The coordinate rectangle of the four unprojected corners; at the first corner that fails, false
  // with the corners already added.
  bool Unproject_Rect(TRectIGd const& rect, TRectCoord& salida, int datum) const;

  // The plane transform taking coordinates of the source projection and datum over `origen` into the
  // target's: fitted on three corners, the identity when both are the same.
  static bool Transform_To(TRectIGd const& origen, TProyeccion const& proy_origen, int datum_origen,
                           TProyeccion const& proy_destino, int datum_destino, TMatriz3& salida);

  // The index of an equal entry of the table of used projections (never 0), or of a clone appended
  // to it; 0 for none. Safe from any thread.
  static uint16_t Register_Used_Projection(TProyeccionVirtual* impl);
  // Entries in the table, the three built at start included.
  static int32_t Used_Projections_Count();

  TProyeccionVirtual* Implementation() const { return impl_; }

 protected:
  // Gives the handle an implementation it may change: a shared one is cloned, and the cached stock id
  // no longer names it.
  TProyeccionVirtual* Propia();
  void Attach(TProyeccionVirtual* impl);

  bool owns_;
  uint16_t stock_id_;
  TProyeccionVirtual* impl_;
};

// A handle on the table's entry `id` (shared, never deleted by the handle). An index outside the table
// is reported through the container's range check ("VDGerr:" text).
class QUORV_API TProyeccionStock : public TProyeccion {
 public:
  explicit TProyeccionStock(uint16_t id);
};
