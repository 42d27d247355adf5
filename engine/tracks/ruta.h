#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/temps.h"
#include "engine/elements/thread_block_elem.h"
#include "engine/geo/punto_coord.h"
#include "engine/tracks/ruta_on_road.h"
#include "engine/tracks/track_ruta_base.h"

class TFicheroZKV;
class TItemXML;
class TMonitorProc;
class TPolilineaCoords;
class TAltServer;
class TboolConfig;
class TcolorConfig;
class TstringConfig;
class TVectorComandas;

// A route element (type 1): its waypoints in order, each with the road leg (if any) that leads to the
// next one, and, for a route calculated on the road networks, its on-road data (entry k belongs to
// the leg of waypoint k).
class QUORV_API TRuta : public TTrackRutaBase {
 public:
  static constexpr int32_t kFaiNinguno = 0;
  static constexpr int32_t kFaiTriangulo = 1;
  // A leg starts at its waypoint unless its first point is further away than this (metres).
  static constexpr double kDistanciaInicioTramo = 1.0;

  explicit TRuta(TElementoGPS* padre);
  TRuta(TRuta const&) = delete;
  TRuta& operator=(TRuta const&) = delete;
  ~TRuta() override;

  // No waypoint and no on-road data.
  void Vacia() override;
  // The waypoints move to the other datum.
  void Cambia_Datums_Todo(int32_t datum_desde, int32_t datum_hacia) override;
  // The name and the total length; for a leg hint (`indice.segundos` is ~i for leg i; -30000 the
  // whole route) the name, a line break and the leg's text.
  void Hint_Elemento(DString& texto, TTemps64_UTC indice, TPuntoCoord* posicion, TTemps64_UTC tiempo2) override;
  // Marks the route modified, asks for ground heights again, names a nameless route, and keeps the
  // ends of an FAI triangle together: the end that did not move follows the one that did.
  void TeModifique() override;
  // The data folder, the route line of the language and a free number: <folder>\Route<n>.rte.
  bool Set_Default_Route_Name();
  // Waypoints and their legs; without waypoints the list's kept extent.
  bool Incre_Extremos(TRectCoord& rect) override;
  // Every waypoint; with on-road data only the named ones with a symbol name and a symbol word other
  // than 0, 1 and 2000 (the search's own turn points are none of these).
  void ObtenHijos(VectorP<TElementoGPS>& hijos) override;
  // Waypoint i, or null.
  TElementoGPS* GetSubObjeto(int32_t indice) override;
  TDibIGyMask* GetIcon(int32_t& indice_icono, TStringNomFitx& fitx_icono) override;
  bool Desplaza_Orden_hijo(TElementoGPS* hijo, int32_t lugares) override;
  // Field 1207: "No FAI route" and "FAI Triangle".
  bool Get_Lista_Campo(IDCcoord* dc, TEnumCampo campo, VectorP<TValCampo>& lista) override;
  bool Visible_Modificable() override;
  // Hiding asks the parent to close the route; a refusal leaves it visible.
  void Visible_Modificado() override;
  bool Busca_Elemento_GPS(TElementoGPS const& elemento) const override;
  // The route's flag or any waypoint's.
  bool Modificado() const override;
  void TeGuarde() override;
  // 2 for mode 2 unless locked.
  int32_t Dragable(int32_t x, int32_t y) const override;
  // A waypoint always; a route only when dropped.
  bool Aceptas_Drag(TElementoGPS& arrastrado, bool soltando) override;
  // Waypoint `punto` moves there.
  void Desplaza_a(TPuntoCoord& posicion, int32_t punto) override;
  bool Elimina_SubObjeto(int32_t indice) override;
  // Copy, cut, paste and delete.
  int32_t PuedeCopiarCortarPegarBorrar() override;
  // The route's commands for the context (bits of `contexto`: 1 list, 2 the route is selected, 8 the
  // selection bar, 64 the document tree). A checked item shows inverted.
  bool SetMenuPopup(TVectorComandas& menu, EFlagsContextMenuElemGPS contexto, int32_t punto) override;
  // Ground heights for the waypoints, their legs and, with "DrawOnRoadRouteArrows" on, the on-road
  // arrows (2 m above the ground at each of their points, whatever the number of runs). Runs again
  // 3000 ms later while heights are found or still loading; otherwise not until the next change.
  void ApoyaSuelo(TAltServer& servidor) override;
  // Adds a waypoint after index `indice.segundos` (an in/out index: at or past the count the last,
  // -1 without waypoints) and answers the new index there: a clone of a clicked waypoint (named when
  // nameless), else one at the position with an automatic name and the click symbol. True when the new
  // index is above 0 and the given one was not the count.
  bool Click_Edit(TPuntoCoord& posicion, TTemps64_UTC& indice, TElementoGPS* elemento, DString& mensaje,
                  uint16_t tecla) override;
  // While waypoint i is dragged: from waypoint i-1 (mode 1) or waypoint i (other modes) and from
  // waypoint i+1 to the cursor, one pixel wide, black or white at night.
  void Pinta_Drag(IDCcoord& dc, TPointIG const& cursor, int32_t i, int32_t modo) override;
  // Circles of radius 3, 6 and 9 around waypoint i and, for an inner waypoint without a leg, the
  // straight leg to waypoint i+1 in the route colour; nothing for a missing waypoint.
  void Highlight_Waypoint(IDCcoord& dc, int32_t i);
  // Slot 2: bit value 2 of the mode paints highlighted; the symbols go with routes without on-road
  // data.
  void Pinta_Elemento(IDCcoord& dc, int32_t modo, TTemps64_UTC tiempo, TParamsSubTDib* params) override;
  // The legs from waypoint `primero` up to `ultimo`, then the symbols, the on-road arrows, the closed
  // course and the selected waypoint on top; only a visible route with waypoints draws anything.
  void Paint(IDCcoord& dc, bool resaltado, int32_t seleccionado, int32_t primero, int32_t ultimo, bool simbolos);
  // A line with its head at `b`: 10 x 5 device units for a segment under 20 units (|dx| + |dy|),
  // else 20 x 10, in the current pen.
  static void Draw_Arrow_Segment(IDCcoord& dc, TPointIG const& a, TPointIG const& b);
  // Only into another route.
  bool Clonate(TTipoObjetoGPS tipo, void* destino) const override;

  // Route fields; any other answers false with "Internal Error".
  bool Retorna_Val_Campo_Global(TEnumCampo campo, TValCampo& valor, bool en_unidad_usuario, bool con_unidad) override;
  // The waypoint field of waypoint `punto`.
  bool Retorna_Val_Campo_Punto(TEnumCampo campo, int32_t punto, TValCampo& valor, bool en_unidad_usuario,
                               bool con_unidad) override;
  void Obten_Campos_Props(TCampos& campos) override;
  bool Campo_Global_Editable(TEnumCampo campo) const override;
  // 1201 is refused (the document renames); 1204-1206 reach every leg's style; 1207 sets the radii
  // of an FAI triangle.
  bool Modifica_Campo_Global2(TEnumCampo campo, TValCampo& valor, DString& error) override;
  // 216 + the waypoints, the extra polyline and the on-road data.
  virtual int32_t Memory_Size();
  // A field of waypoint i; nothing for an index outside.
  virtual bool Retorna_Val_Campo_Baliza(TEnumCampo campo, int32_t i, TValCampo& valor, bool en_unidad_usuario,
                                        bool con_unidad);

  // ---- Field routines ----

  // Metres; 0 without waypoints.
  double Max_Altitude() const;
  double Min_Altitude() const;
  double Total_Climb() const;
  // Square metres, in the UTM zone of the first waypoint.
  double Enclosed_Area() const;
  // The total length less the proximity radii: once for the ends, twice for the turnpoints.
  double FAI_Distance();
  // Degrees from waypoint i-1 to i (ellipsoidal); false for i = 0 or outside.
  bool Leg_Bearing(int32_t i, double& grados) const;

  // ---- Route operations ----

  // Attaches `tramo` (ownership passes; null only removes the old leg) as the leg of waypoint i. With
  // `ajusta` waypoints i and i+1 take the leg's ends. An index outside the waypoints deletes the leg.
  void Set_Segment(TPolilineaCoords* tramo, int32_t i, bool ajusta);
  // An inner waypoint goes and its leg joins the previous one; false for the first and the last.
  bool Delete_Waypoint(int32_t i);
  // Waypoint i and the leg that arrives at it go; false for an index outside.
  bool Remove_Waypoint(int32_t i);
  TBaliza* Add_Waypoint_At(TPuntoCoord const& posicion, char const* nombre);
  // Name, spare value, the line's flag byte, the waypoints and their legs; not the look, the FAI
  // type, the on-road data nor the request flags.
  void Copy_From(TRuta const& otra);
  // The waypoints and the on-road data change places; each waypoint takes its new route as parent.
  void Swap_Contents(TRuta& otra);
  // With on-road data: waypoint 0 at `inicio`, each next one later by its leg's on-road time.
  void Set_Times_From_Road_Data(TTempsUTC inicio);
  // Sets the name from tag "name" when the route has none; whether the tag was "name".
  bool Name_From_Tag(char const* etiqueta, char const* texto);
  // Made on first use; owned.
  TPolilineaCoords* Extra_Polyline();
  // The waypoint order reversed, every leg still between its two waypoints. On-road data describes
  // directed links, so an inverted route drops it and becomes a plain route.
  virtual void Invert();
  // For two waypoints whose places were exchanged: the legs that no longer join their waypoints go;
  // neighbours keep their leg, reversed.
  virtual void Reset_Legs(int32_t i, int32_t j);

  // ---- Files ----

  // A name without folder goes into the data folder. "GPX" and "RTE" name the route after the file and
  // save it; another extension: "Unknown file format: " and the name given.
  bool GravateComo(TStringNomFitx const& nombre, DString& error, TMonitorProc* monitor, char const* opciones) override;
  bool Lee(TStringNomFitx const& nombre, DString& error, TMonitorProc* monitor) override;
  // "RTE" only (with `solo_extension` the reading stops at the extent line); another extension:
  // "Unknown file format: " and the name.
  bool LeeEx(TStringNomFitx const& nombre, DString& error, TMonitorProc* monitor, bool solo_extension,
             char const* opciones) override;
  // Names the route after the file and reads it; a file that does not open gives line 50 of
  // "DivizADI" with the name.
  bool Load_RTE(TStringNomFitx const& nombre, DString& error, TMonitorProc* monitor, bool solo_extension);
  // The records of an open route file, which it closes. An OziExplorer route is refused ("Pocket
  // version does not read ozi routes"), an unknown datum ends the read (line 56 and the name), a
  // cancel answers false; a "W" line that does not read fails the load (with the file and the line)
  // while the rest is read; "m" and "p" lines that do not read are dropped. What was read stays.
  bool Read_RTE(TFicheroZKV& fichero, DString& error, TMonitorProc* monitor, bool solo_extension);
  // Saved safely: a failure or a cancel leaves the old file (line 51 of "DivizADI" when it does not
  // open).
  bool Save_RTE(TStringNomFitx const& nombre, DString& error, TMonitorProc* monitor);
  // "B", "G", "U" (unless "Sistema_Guardar" is 0), "R", "z", then each waypoint with its "w", "a" and
  // "p" lines, and two empty lines; false for a failed write or a cancel.
  bool Write_RTE(TFicheroZKV& fichero, DString& error, TMonitorProc* monitor);
  // The GPX document of one "rte", written safely.
  bool Save_GPX(TStringNomFitx const& nombre, DString& error);
  // The "name" (the file name without folder and extension) and one "rtept" per waypoint.
  bool Write_GPX_Route(TItemXML& rte, DString& error) const;
  // One C record of a flight file's task: the first (`primera`) gives the creation date and time, the
  // task code and the name; each other a turnpoint in WGS 84, skipped when both coordinates are zero.
  void Read_IGC_Declaration(char const* registro, bool primera);
  // The task's C records: the creation date and time, the flight date, the task code in four
  // characters, the waypoint count in two and the name, then one record per waypoint.
  bool Write_IGC_Declaration(TFicheroZKV& fichero, TTemps const& fecha_vuelo) const;

  // ---- Line slots ----
  // The ones that walk legs and on-road data take the route's read lock: the detailing thread replaces
  // legs and arrows under its write lock while the user interface reads.

  int32_t Num_Points() override;
  int32_t Index_At_Time(TTemps64_UTC tiempo, bool permite_fuera) override;
  bool Point_Exists(int32_t indice) override;
  // Field 6 only: the waypoint altitudes above -999.
  bool Field_Range(TEnumCampo campo, double& minimo, double& maximo, bool crudo, int32_t primero,
                   int32_t ultimo) override;
  bool Has_No_Times() override;
  // The times of the first and the last waypoint; the zero time without waypoints.
  TTempsUTC Start_Time() override;
  TTempsUTC End_Time() override;
  float Total_Length() override;
  // A global index counts each waypoint followed by the points of its leg.
  float Distance_At_Point(int32_t indice) override;
  float Distance_At(int32_t tramo, int32_t indice) override;
  // The global index of the next point at that distance; -1 when no leg reaches it.
  int32_t Index_At_Distance(double metros) override;
  // On the leg of the route position's waypoint, or of the next one once past it; the neighbours
  // across the waypoints keep the direction continuous. False on a leg without geometry.
  bool Point_At_Distance(float posicion_ruta, double distancia, TPuntoCoord& punto, float& rumbo) override;
  // On the first leg whose waypoint times hold the time, which needs a polyline and at least 0.1 s:
  // the point at the elapsed share of its length, its direction (an angle from east, a bearing with
  // `TTrackTimeQuery::kRumboGirado`) and length / duration as the speed. False outside every leg.
  bool Position_At_Time(TTemps64_UTC tiempo, TTrackTimeQuery& consulta) override;
  DString Point_Name(int32_t indice) override;
  // The waypoint's own icon; `bandera` 0.
  TDibIGyMask* Point_Icon(int32_t indice, int32_t no_usado, int32_t& bandera) override;
  // j = 0 the waypoint's field; j >= 1 only field 6, the altitude of leg point j-1.
  bool Point_Field_Value(TEnumCampo campo, int32_t tramo, int32_t indice, TValCampo& valor, bool en_unidad_usuario,
                         bool con_unidad) override;
  bool Split_Index(int32_t indice, int32_t& tramo, int32_t& indice_tramo) override;
  bool Has_Altitudes() override;
  bool Has_Road_Data() override;
  TRutaOnRoad* Road_Data() override;
  bool Is_Route() override;
  // False without on-road entries i and i+1.
  bool Road_Time_Estimate(int32_t tramo, double metros, TDifTemps& tiempo, TDifTemps& tiempo_fin) override;
  // Per leg the larger of its base length (on-road distance, else straight) and its polyline's length.
  float Length_Between(int32_t a, int32_t b) override;
  bool Has_Geometry() override;
  bool Leg_Has_Geometry(int32_t i) override;
  // Through the road leg that leaves waypoint i; false for a waypoint without one.
  bool Nearest_Point(int32_t i, TPuntoCoord const& posicion, TVectorHitQuery& consulta) override;
  // The waypoints from primero to ultimo (negative: from the first, to the last) and their legs.
  bool Extend_Range(TRectCoord& rect, int32_t primero, int32_t ultimo) override;

  // While one lives, lengths along the route (and the on-road times to its end) are summed once and
  // then read from the sums, where each asks a walk over every leg otherwise: a route-following step
  // asks them a dozen times per fix. It holds the route's write lock, so no other thread changes the
  // legs meanwhile; the route's own changes drop the sums, which are summed again when next asked.
  class QUORV_API TLargosFijos {
   public:
    explicit TLargosFijos(TRuta& ruta);
    TLargosFijos(TLargosFijos const&) = delete;
    TLargosFijos& operator=(TLargosFijos const&) = delete;
    ~TLargosFijos();

   private:
    TThreadBlockElem bloqueo_;
    TRuta& ruta_;
  };

  // Takes the on-road data (ownership passes); null drops it.
  void Set_On_Road(TRutaOnRoad* datos);
  TRutaOnRoad* On_Road() const { return on_road_.get(); }

  // Saved and read with the route file; copied with the route.
  int32_t valor_spare = -1;
  // Pen width (field 1205).
  int32_t ancho_linea = 3;
  // Written into every leg's style record (field 1206).
  float estilo_tramo = -1.0f;
  TTempsUTC hora_creacion;
  // The flight task number, up to four characters.
  DString codigo_tarea;
  // Painted as a closed course with 4 to 10 waypoints; no route operation sets it.
  int32_t circuito_cerrado = 0;
  // kFaiNinguno or kFaiTriangulo (field 1207).
  int32_t tipo_fai = kFaiNinguno;
  // The first waypoint as it was after the last change; unset at construction.
  TPuntoCoord referencia;

  // Request flags of the routing and the document: clear at construction, never saved nor copied.
  // The route is to follow roads along a fixed path rather than be searched.
  uint8_t Fixed_Path = 0;
  bool Provisional = false;
  bool Virtual_Route = false;
  bool Recalculated = false;
  bool Road_Following = false;
  bool Upload_Mark = false;

 private:
  TPolilineaCoords* Tramo(int32_t i) const;
  // Leg k's point at d metres along it, with the neighbours across its waypoints.
  bool Punto_En_Tramo(int32_t k, double d, TPuntoCoord& punto, float& rumbo);
  void Borra_Tramo(int32_t i);
  // The straight distance from waypoint k to k+1 (great circle), 0 when either is missing.
  double Recta(int32_t k) const;
  // Leg k's length as the lengths along the route count it: the larger of its base length (on-road
  // distance, else straight) and its polyline's length.
  // `con_rectas` takes the straight distances from the kept ones (only while the sums are made).
  double Largo_Base(int32_t k, bool con_rectas);
  // Recta(k), kept with the two positions it was measured between and measured again when either
  // moved. Read and written only under the route's write lock.
  double Recta_Guardada(int32_t k);
  // Straight distance, or the leg's length when it has one.
  double Largo_Tramo(int32_t k) const;
  // Metres along leg k from its first point to point j (0 for j <= 0 or without the point).
  double A_Lo_Largo(int32_t k, int32_t j) const;
  void Estilo_Tramo(TPolilineaCoords& tramo) const;
  void Estilo_Todos_Tramos();
  void Radios_Fai();
  bool Campo_Global(TEnumCampo campo, TValCampo& valor);
  bool Campo_Baliza(TEnumCampo campo, int32_t i, TValCampo& valor, bool en_unidad_usuario, bool con_unidad,
                    bool& formatear);

  // The sums of a living TLargosFijos, summed on first use; false answers when none lives.
  bool Sumas_Listas();
  void Olvida_Sumas() { sumas_listas_ = false; }

  std::unique_ptr<TPolilineaCoords> polilinea_extra_;
  std::unique_ptr<TRutaOnRoad> on_road_;
  // Living TLargosFijos (they nest); the sums are read only under the route's lock.
  int32_t fijos_ = 0;
  bool sumas_listas_ = false;
  // Metres from waypoint 0 to waypoint k.
  std::vector<double> largo_hasta_;
  // On-road seconds of the entries from k to the last, one more entry than there are.
  std::vector<double> tiempo_desde_;
  int32_t entradas_sumadas_ = 0;
  struct TRectaGuardada {
    TPuntoCoord a;
    TPuntoCoord b;
    double metros = 0.0;
    bool valida = false;
  };
  std::vector<TRectaGuardada> rectas_;
};

// The settings of routes: "Rutas" (section "Colores", 0xff0000), their line colour,
// "DrawOnRoadRouteArrows" (section "Mapa", on) and "Simbolo_WP_Ruta" (section "Rutas", empty), the
// symbol of a waypoint added by clicking. A member left null goes back to the engine's own.
struct QUORV_API TAjustesRutas {
  TcolorConfig* color_rutas = nullptr;
  TboolConfig* draw_on_road_arrows = nullptr;
  TstringConfig* simbolo_wp_ruta = nullptr;
};
QUORV_API void Bind_Route_Settings(TAjustesRutas const* ajustes);
QUORV_API bool Draw_On_Road_Route_Arrows();
