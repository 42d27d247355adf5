#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/geo/proyeccion_virtual.h"
#include "engine/geo/transverse_mercator.h"

// The projections on the Transverse Mercator series: the free transverse Mercator, the British and
// Irish national grids with their letter squares, grids read from "QuorvTMProy_*.dat" files, UTM in a
// fixed zone and the automatic UTM that takes each position's zone. Their accuracy is the series':
// within a millimetre of the exact projection up to 3 degrees from the central meridian, growing
// beyond (see transverse_mercator.h).

class QUORV_API TProyeccionTransversalMercator : public TProyeccionVirtual {
 public:
  TProyeccionTransversalMercator();

  bool Forward(TPuntoGrados const& grados, vector3D& salida, int datum) override;
  bool Inverse(vector3D const& proyectado, TPuntoGrados& grados, int datum) override;
  DString Short_Name() override { return nombre; }
  DString Display_Name() override { return nombre; }
  // Central meridian, origin latitude, false northing, false easting, scale, 8 decimals each.
  void Write_Params(DString& texto) override;
  bool Read_Params(Vector<DString>& palabras) override;
  // OziExplorer's order: origin latitude, central meridian, scale, false easting, false northing.
  bool Read_Foreign_Params(Vector<DString>& palabras) override;
  // Only a definition with exactly the keys of a transverse Mercator (mask 255).
  bool Set_Definition(TDefinicionProy const& definicion, int id) override;
  bool Is_Predefined() override { return definida_fichero; }
  bool Allowed_For(int) override { return true; }
  void Valid_Area(TRectCoord& area) override;
  TProyeccionVirtual* Clone() override;

  TParametrosTM parametros;
  DString nombre;

 protected:
  TProyeccionTransversalMercator(int id_clase, TParametrosTM const& defecto, char const* nombre_clase);
  // The five parameters, the name and the base fields into a clone of the same class.
  void Copia_A(TProyeccionTransversalMercator& clon) const;
};

// The Ordnance Survey grid of Great Britain with its 500 km and 100 km letter squares ("TG").
class QUORV_API TProyeccion_TM_BNG : public TProyeccionTransversalMercator {
 public:
  TProyeccion_TM_BNG();

  void Write_Params(DString&) override {}
  bool Read_Params(Vector<DString>&) override { return true; }
  bool Read_Foreign_Params(Vector<DString>&) override { return true; }
  bool Is_Predefined() override { return true; }
  bool To_Zone_Point(vector3D const& proyectado, TPuntoProyZona& salida) override;
  bool From_Zone_Point(TPuntoProyZona const& punto, vector3D& salida) override;
  bool Has_Zone_Text() override { return true; }
  TProyeccionVirtual* Clone() override;
};

// The Irish grid with its one-letter 100 km squares ("O").
class QUORV_API TProyeccion_TM_Irish : public TProyeccionTransversalMercator {
 public:
  TProyeccion_TM_Irish();

  void Write_Params(DString&) override {}
  bool Read_Params(Vector<DString>&) override { return true; }
  bool Read_Foreign_Params(Vector<DString>&) override { return true; }
  bool Is_Predefined() override { return true; }
  bool To_Zone_Point(vector3D const& proyectado, TPuntoProyZona& salida) override;
  bool From_Zone_Point(TPuntoProyZona const& punto, vector3D& salida) override;
  bool Has_Zone_Text() override { return true; }
  TProyeccionVirtual* Clone() override;
};

// A transverse Mercator grid described by a "QuorvTMProy_*.dat" file of key=value lines.
class QUORV_API TProyeccion_TM_File : public TProyeccionTransversalMercator {
 public:
  explicit TProyeccion_TM_File(int id_catalogo);

  void Write_Params(DString&) override {}
  bool Read_Params(Vector<DString>&) override { return true; }
  bool Read_Foreign_Params(Vector<DString>&) override { return true; }
  bool Is_Predefined() override { return true; }
  TProyeccionVirtual* Clone() override;

  // Reads the file (a name in the system's form); false for a file that cannot be opened, has no
  // lines, a line without '=', a key it does not know, a value that is no number, or a version or
  // projection other than its own. Keys are matched without case; the last value of a key wins.
  bool Read_File(char const* nombre_fichero_dat);
  // The same on text already read (the fuzz target's entry).
  bool Read_Text(char const* texto, int longitud);
};

// UTM in one zone (1 to 60) and hemisphere; zone 0 lets the forward conversion take each position's
// zone from its longitude.
class QUORV_API TProyeccionUTM : public TProyeccionVirtual {
 public:
  TProyeccionUTM(int zona, bool norte);

  bool Forward(TPuntoGrados const& grados, vector3D& salida, int datum) override;
  bool Inverse(vector3D const& proyectado, TPuntoGrados& grados, int datum) override;
  DString Short_Name() override;
  DString Display_Name() override;
  void Write_Params(DString& texto) override;
  bool Read_Params(Vector<DString>& palabras) override;
  void Full_Name(DString& texto) override;
  void List_Params(TListaParamProy& lista, bool flag) override;
  bool Coord_To_Proj(TPuntoCoordE const& punto, vector3D& salida, int datum) override;
  bool Proj_To_Coord(vector3D const& proyectado, TPuntoCoordE& punto, int datum) override;
  bool Init_Constants() override;
  void Set_Zone(uint16_t zona) override;
  void Get_Zone(uint16_t& zona) override;
  bool Is_Predefined() override { return true; }
  bool Allowed_For(int) override { return true; }
  bool To_Zone_Point(vector3D const& proyectado, TPuntoProyZona& salida) override;
  bool From_Zone_Point(TPuntoProyZona const& punto, vector3D& salida) override;
  bool Has_Zone_Text() override { return true; }
  bool Has_Zones() override { return true; }
  void Valid_Area(TRectCoord& area) override;
  void Set_Zone_From_Coord(TPuntoCoord const& punto) override;
  TProyeccionVirtual* Clone() override;

  int8_t zona;
  char banda;
  bool norte;

 protected:
  TProyeccionUTM(int id_clase, int zona, bool norte);
  // A zone that names a meridian of the globe.
  bool Zona_Valida() const { return zona >= 1 && zona <= 60; }
};

// UTM in the zone of each position; converting back needs a zone set first.
class QUORV_API TProyeccionDefault : public TProyeccionUTM {
 public:
  TProyeccionDefault();

  DString Short_Name() override;
  DString Display_Name() override;
  bool Read_Params(Vector<DString>&) override { return true; }
  void List_Params(TListaParamProy& lista, bool flag) override;
  bool Is_Predefined() override { return false; }
  bool Allowed_For(int uso) override { return uso == 0; }
  TProyeccionVirtual* Clone() override;
};

// The letter of the national grids' 5x5 table at row (south to north) and column (west to east);
// '-' outside it.
QUORV_API char Letra_Cuadricula(int fila, int columna);
