#pragma once

#include <cstdint>

#include "engine/base/color_ig.h"
#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/vectores.h"
#include "engine/elements/elemento_gps.h"
#include "engine/geo/punto_coord.h"
#include "engine/geo/rect_coord.h"
#include "engine/gl3d/vector2d.h"

class IDCcoord;
class TBalizasBase;
class TAltServer;
class TCapaPolilineas;
class TDibIGyMask;
class TFicheroZKV;
class TVectorHitQuery;
class TPointIG;

// How a polyline is drawn; every field has an "unset" value that leaves the choice to the layer.
struct QUORV_API TEstiloPolilinea {
  TColorIG color_linea = TColorIG(-1);
  TColorIG color_relleno = TColorIG(-1);  // also the second colour of two-colour pens
  int8_t trama = -1;                       // brush pattern of areas, 0 solid
  int16_t estilo_pluma = -1;               // 6 and above are two-colour pens
  int16_t opacidad = -1;                   // 255 and above opaque
  int32_t ancho_minimo = -1;               // pixels
  float ancho = -1.0f;                     // metres on the ground; 0 or below is unset
  TDibIGyMask* icono = nullptr;            // not owned
  float escala_maxima = 0.0f;              // metres per pixel beyond which it hides; 0 always shown
  float altitud = -9999.0f;                // fixed altitude (contour lines), -9999 none
  float altitud2 = -9999.0f;
};

struct QUORV_API TEtiquetaPolilinea {
  DString fuente;
  uint16_t tamanyo = 0;  // metres
  uint16_t otro = 0;
};

// The ring counts of an area with holes. Mode 1: the owner gave the rings and the last one takes the
// points they leave over; mode 0: rings found by scanning.
class QUORV_API TAnillosPolilinea {
 public:
  TAnillosPolilinea() = default;
  TAnillosPolilinea(TAnillosPolilinea const& otro);
  TAnillosPolilinea& operator=(TAnillosPolilinea const&) = delete;
  ~TAnillosPolilinea();

  // Container errors 1 (bad index) and 2 (no storage) for a ring outside the list.
  int32_t Cuenta(int32_t anillo) const;
  void Pon(int32_t n, int32_t const* cuentas, int32_t modo_);

  int32_t n = 0;
  int32_t* cuentas = nullptr;
  bool propio = true;
  int32_t modo = 0;
};

// The engine's line of positions (element type 7): the geometry of vector-map layers and areas, road
// legs of routes, lines of the 3D scene, the polyline of a waypoint. It keeps its points packed, their
// integer extent, optional rings, a cache of the points projected into one projection (by stock id),
// and optional cumulative distances.
//
// Projecting never edits the stored points: an implausible point takes its neighbour's projected
// value in the cache. Every change of the points drops the cache and the distances.
class QUORV_API TPolilineaCoords : public TElementoGPS {
 public:
  static constexpr int8_t kArea = 3;
  static constexpr int8_t kCuadrilateros = 5;
  static constexpr int8_t kLineaCerrada = 6;

  // Drawing modes.
  static constexpr int32_t kModoNormal = 0;
  // Pens 2 pixels wider, no thinning, areas as their outline, labels on yellow.
  static constexpr int32_t kModoSeleccionado = 1;
  // Colours inverted, width 1, labels on yellow.
  static constexpr int32_t kModoResaltado = 2;
  static constexpr int32_t kModoSinAclarar = 23;
  // A closed area whatever the kind.
  static constexpr int32_t kModoArea = 24;
  // The line ends in an arrow: its last four screen points filled in the line colour.
  static constexpr int32_t kModoFlecha = 25;

  TPolilineaCoords();
  explicit TPolilineaCoords(TElementoGPS* padre);
  TPolilineaCoords(TPolilineaCoords const&) = delete;
  TPolilineaCoords& operator=(TPolilineaCoords const&) = delete;
  ~TPolilineaCoords() override;

  // ---- Element operations ----
  void Hint_Elemento(DString& texto, TTemps64_UTC tiempo, TPuntoCoord* posicion, TTemps64_UTC tiempo2) override;
  void Nom__Elemento(DString& nombre) override;
  void Vacia() override;
  // "Error in Coordinates" when one of the first six points is unset; otherwise at least 3 points.
  bool Valida(DString& error) override;
  void Cambia_Datums_Todo(int32_t datum_desde, int32_t datum_hacia) override;
  bool Incre_Extremos(TRectCoord& rect) override;
  bool Incre_Extremos2(TRectCoordProy& rect) override;
  void TeModifique() override;
  // Bit value 1 of the flags draws selected, else bit value 2 highlighted.
  void Pinta_Elemento(IDCcoord& dc, int32_t modo, TTemps64_UTC tiempo, TParamsSubTDib* params) override;
  // The highest ground altitude under the points (0 when none is higher).
  virtual void Max_Ground_Altitude(TAltServer& servidor, int32_t& altitud);

  // ---- Attributes ----
  void Ensure_Style();
  void Copy_Attributes(TPolilineaCoords const& otra);

  // ---- Points ----
  // Kind, count and points; with point format 2 and a file version of 21 or more one extra word per
  // point. A count beyond what the rest of the file can hold is refused before anything is sized.
  bool Read_Binary(TFicheroZKV& fichero, bool geografico);
  bool Write_Binary(TFicheroZKV& fichero, bool geografico) const;
  void Update_Extent();
  void Copy_Points(TPolilineaCoords const& otra);
  // The positions of the list's waypoints, in order, in place of the points; the rings go, since they
  // counted the old points.
  void Set_From_Waypoints(TBalizasBase const& lista);
  // The name the map code uses for a route's waypoints (routes are waypoint lists too).
  void From_Route_Points(TBalizasBase const& ruta) { Set_From_Waypoints(ruta); }
  // -1 as the last index is the end; a negative first index counts as 0.
  void Copy_Range(TPolilineaCoords const& otra, int32_t primero, int32_t ultimo);
  void Copy_From(TPolilineaCoords const& otra) { Copy_Range(otra, 0, -1); }
  // Drops the other's first point when it repeats this one's last.
  void Append_Points(TPolilineaCoords const& otra);
  bool Join_Overlapping(TPolilineaCoords const& otra, int32_t quitar) { return Join(&otra, quitar); }
  bool Join(TPolilineaCoords const* otra, int32_t quitar);
  void Reverse();
  bool Get_Point_XY(int32_t i, vector2D& p, bool proyectado) const;
  bool Get_Point_XYZ(int32_t i, vector3D& p, bool proyectado) const;

  // ---- Measures ----
  void Compute_Length();
  void Build_Cumulative_Distances(uint16_t proyeccion);
  double Distance_Between(int32_t i, int32_t j) const;
  bool Point_At_Distance(double d, TPuntoCoord& punto, float& rumbo, TPuntoCoord const* anterior,
                         TPuntoCoord const* siguiente);
  bool Point_At_Fraction(double f, bool flag, TPuntoCoord& punto);
  void Extract_Range(TPolilineaCoords& r, double desde, double hasta);
  void Copy_Piece(TPolilineaCoords& r, double desde, double hasta) { Extract_Range(r, desde, hasta); }
  // Radians; L below 0 is 20 m.
  float End_Bearing(bool al_final, double longitud);
  double Altitude() const;
  bool Contains_Point(TPuntoCoord const& q);
  int32_t Memory_Size() const;
  void Build_Rings();
  bool Project_Points(uint16_t proyeccion, bool grados);

  // ---- Drawing and hit testing (engine/geo/polilinea_coords_dibujo.cpp) ----
  // Paints the polyline in a drawing mode; the style completes the own style (the layer's current one
  // when null). With `comprueba`, hidden at the view's scale in normal drawing and unprojectable
  // polylines draw nothing. False when nothing was drawn. Never changes the stored points.
  bool Draw(IDCcoord& dc, int32_t modo, int32_t no_usado1, int32_t no_usado2, TEstiloPolilinea const* estilo,
            bool comprueba);
  // Areas and quadrilaterals (kinds 3 and 5, any kind in mode 24) from the cached projected points.
  bool Draw_Area(IDCcoord& dc, TEstiloPolilinea const* estilo, int32_t modo);
  // Fills the screen points with the current brush, opaque above 254, and outlines them with the pen
  // when asked; rings are used when the list has one and they fit in the count.
  bool Fill_Polygon(IDCcoord& dc, TPointIG const* pantalla, int32_t n, int32_t opacidad,
                    TAnillosPolilinea const* rings, TColorIG const& color_linea, int32_t ancho, int32_t estilo_pluma,
                    bool contorno);
  // False when the style's maximum scale (metres per pixel) is below what the view shows, or when the
  // view's scale is below 1e-8 pixels per metre.
  bool Visible_At_Scale(IDCcoord& dc) const;
  // The point in the query's projection (degrees for id 0), then the hit test within its tolerance.
  bool Nearest_Point(TPuntoCoord const& punto, TVectorHitQuery& q);
  // The vertex or segment nearest a point given in the query's units, within its squared tolerance.
  bool Hit_Test(vector2D const& punto, TVectorHitQuery& q);

  VectorQ<TPuntoCoord> puntos;
  int8_t tipo = 0;
  uint32_t atributos = 0;
  TCapaPolilineas* capa = nullptr;  // not owned
  uint8_t atributo = 255;
  int8_t direccion = 0;
  TAnillosPolilinea* anillos = nullptr;
  TEtiquetaPolilinea* etiqueta = nullptr;
  TEstiloPolilinea* estilo = nullptr;
  uint8_t formato_punto = 0;
  int32_t reservado = -1;
  TRectCoordInt extension;
  uint16_t id_proyeccion = 0;
  uint8_t proyeccion_fallida = 0;
  VectorQ<vector2Df> proyectados;
  VectorQ<float>* distancias = nullptr;
  float longitud = 0.0f;

 private:
  void Limpia_Cache();
  void Borra_Distancias();
};
