#pragma once

#include <atomic>
#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/base/temps.h"
#include "engine/elements/balizas.h"
#include "engine/elements/campos.h"

class TColorVariableParams;
class TDibIGyMask;
class TLine2D;
class TPuntoCoord;
class TRectCoord;
class TRutaOnRoad;
class TTrackTimeQuery;
class TVectorHitQuery;
class TfloatConfig;
class TintConfig;

// Point times of lines are compared within a millisecond: times read from files carry rounding below it.
QUORV_API bool Doubles_Equal_Tolerance(double a, double b);
QUORV_API bool Doubles_Less_Equal_Tolerance(double a, double b);
// a earlier than b by more than the tolerance.
inline bool Time_Less(double a, double b) { return a < b && !Doubles_Equal_Tolerance(a, b); }

// One entry of a line's next-point cache: what the viewer found ahead on the line. `elemento` names
// an element only while `estado` is 1 (found); 0 is to be computed, 2 nothing ahead. `distancia` is
// metres along the line (-1 none), `indice` the line point nearest to the element (-1 not computed,
// -2 none within reach).
struct QUORV_API TEntradaSiguiente {
  TElementoGPS* elemento = nullptr;
  float distancia = 0.0f;
  int32_t estado = 0;
  int32_t indice = -1;
};

// The common base of routes and tracks: a waypoint list that is also a line. Through its virtual
// interface the viewer, the profile graph, the moving object and the document treat any line alike;
// it owns the search that places a position on a followed line and the cache of the next points of
// interest ahead on it.
//
// Point index spaces: waypoint index; (leg, j) with j 0 the waypoint and j >= 1 the point j-1 of its
// road leg; the global index numbering those pairs in order (for tracks the track point index); and
// the route position, a float whose integer part is the waypoint at the start of the current leg and
// whose fraction is progress along it (-1 not yet started).
class QUORV_API TTrackRutaBase : public TBalizasBase {
 public:
  // Entry 0 serves the waypoint files, entries 1 to 5 the point-of-interest types of
  // "DistToNext_Poi_Types".
  static constexpr int32_t kEntradasCache = 6;

  TTrackRutaBase(TTipoObjetoGPS tipo, TElementoGPS* padre);
  TTrackRutaBase(TTrackRutaBase const&) = delete;
  TTrackRutaBase& operator=(TTrackRutaBase const&) = delete;
  ~TTrackRutaBase() override;

  // The waypoints go; the next search on the line starts without a pending advance.
  void Vacia() override;

  // The six entries, made on demand (when `crear`) with every entry {null, 0, 0, -1}; null when absent
  // and not to be made. Whoever reads or fills entries holds the line's element lock.
  TEntradaSiguiente* Search_Cache(bool crear);
  // Every entry to be computed again and naming no element. Takes the line's write lock itself (the
  // route-detailing thread calls it while the viewer fills entries under the same lock).
  void Reset_Search_Cache();

  // Places a position on the line: on its road legs when it has geometry, else on its straight legs
  // by the waypoint rule of "Algoritmo_Rutas". It runs on every fix of a followed route, so `ventana`
  // keeps it to few legs: 0 the current leg, 1 it and the next two, above 2000 up to waypoint
  // ventana - 2000, else the whole line. A negative `limite` is 10000 m; a direction of -2 asks for a
  // hit tolerance of 0. Answers 1 when the route position moved to another leg or waypoint, else 0.
  // Only the on-leg flag is written for a line without waypoints.
  int32_t Find_Nearest_Segment(float& posicion_ruta, float& distancia, TPuntoCoord const& posicion, uint8_t& en_tramo,
                               TPuntoCoord& cercano, uint16_t id_proyeccion, bool ultima_baliza, float& rumbo,
                               int32_t ventana, float limite, int32_t avance);
  // The line through waypoint k (UTM of k's zone) past which its corner counts as passed: the
  // bisector of the unit vectors to the neighbours, or the perpendicular of the one vector there is
  // at the ends, along a straight run and beside a doubled waypoint. False with fewer than two
  // waypoints, for k outside them, or when k coincides with both neighbours (no line).
  bool Corner_Bisector(int32_t k, TLine2D& linea);

  // ---- Line slots, after the element's ----

  virtual int32_t Num_Points();
  virtual int32_t Index_At_Time(TTemps64_UTC tiempo, bool permite_fuera);
  virtual bool Point_Exists(int32_t indice);
  // The outputs are untouched when there is no range.
  virtual bool Field_Range(TEnumCampo campo, double& minimo, double& maximo, bool crudo, int32_t primero,
                           int32_t ultimo);
  virtual bool Has_No_Times();
  virtual TTempsUTC Start_Time() = 0;
  virtual TTempsUTC End_Time() = 0;
  virtual TTempsLocal Point_Local_Time(int32_t indice);
  virtual TTempsUTC Point_Time(int32_t indice);
  virtual TTempsUTC Point_Time_Ex(int32_t tramo, int32_t indice);
  virtual float Total_Length();
  virtual float Distance_At_Point(int32_t indice);
  virtual float Distance_At(int32_t tramo, int32_t indice);
  virtual DString Point_Name(int32_t indice);
  // `bandera` is 1 when the icon is that of a point of interest found ahead.
  virtual TDibIGyMask* Point_Icon(int32_t indice, int32_t no_usado, int32_t& bandera);
  virtual bool Has_Named_Segments();
  virtual int32_t Index_At_Distance(double metros);
  virtual bool Split_Index(int32_t indice, int32_t& tramo, int32_t& indice_tramo);
  virtual bool Point_Field_Value(TEnumCampo campo, int32_t tramo, int32_t indice, TValCampo& valor,
                                 bool en_unidad_usuario, bool con_unidad);
  virtual bool Has_Altitudes();
  virtual void Recalculate_Stats();
  virtual char const* Icon_Name();
  virtual void Get_3D_Icon(TStringNomFitx& fichero);
  virtual bool Has_Road_Data();
  virtual TRutaOnRoad* Road_Data();
  virtual bool Is_Route();
  // Recorded times or on-road data; lines keep this rule.
  virtual bool Has_Time_Info();
  virtual bool Has_Recorded_Times();
  virtual bool Road_Time_Estimate(int32_t tramo, double metros, TDifTemps& tiempo, TDifTemps& tiempo_fin);
  virtual float Length_To(int32_t i);
  // The base answers a constant 33 m, not 0: callers divide by leg lengths.
  virtual float Length_Between(int32_t a, int32_t b);
  virtual float Length_From(int32_t i);
  virtual bool Has_Geometry();
  virtual bool Leg_Has_Geometry(int32_t i);
  // The query is prepared by the caller, one per leg search.
  virtual bool Nearest_Point(int32_t i, TPuntoCoord const& posicion, TVectorHitQuery& consulta) = 0;
  virtual bool Point_At_Distance(float posicion_ruta, double distancia, TPuntoCoord& punto, float& rumbo);
  virtual bool Position_At_Time(TTemps64_UTC tiempo, TTrackTimeQuery& consulta);
  // Grows the rectangle by waypoints primero to ultimo and their legs; the rectangle's valid flag.
  virtual bool Extend_Range(TRectCoord& rect, int32_t primero, int32_t ultimo) = 0;
  virtual bool Get_Description(DString& texto);

  // The list whose waypoints are the line's (the line itself unless a derived class says otherwise).
  TBalizasBase* lista_puntos;
  // 0x00BBGGRR.
  uint32_t color_linea = 0;
  // Installed by the viewer, not owned.
  TColorVariableParams* escala_color = nullptr;
  // Cleared here and never read by the base; a route copy carries it over.
  uint8_t flags_linea = 0;

 private:
  int32_t Busqueda_Tramos(float& posicion_ruta, float& distancia, TPuntoCoord const& posicion, uint8_t& en_tramo,
                          TPuntoCoord& cercano, uint16_t id_proyeccion, bool ultima_baliza, float& rumbo,
                          int32_t ventana, float limite, int32_t avance);
  int32_t Busqueda_Rectas(float& posicion_ruta, float& distancia, TPuntoCoord const& posicion, uint8_t& en_tramo,
                          TPuntoCoord& cercano, uint16_t id_proyeccion, int32_t avance);
  TBaliza const* Punto_Linea(int32_t i) const;

  std::atomic<TEntradaSiguiente*> cache_{nullptr};
  // Set by a search that skips ahead, cleared once the position is the advance distance into its
  // start leg; while clear a position just past a waypoint is held at it. One per line, so the
  // searches of other lines (fleet vehicles, simulations) never release this line's hold.
  bool avance_pendiente_ = false;
};

// The settings of the line search: "MaximumAdvanceDistanceToChangeWPT2" (section "Tracks", 50 m) and
// "Algoritmo_Rutas" (section "Rutas", 0). "OffRoadOnRoadMode" and "Radio_Default_Balizas_Ruta" are
// those of the fields and the waypoints. Null goes back to the engine's own.
QUORV_API void Bind_Line_Search_Settings(TintConfig* max_advance_distance, TintConfig* algoritmo_rutas);
