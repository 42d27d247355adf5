#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/elements/elemento_gps.h"
#include "engine/geo/punto_coord.h"

class TFicheroZKV;
class TMonitorProc;
class TPolilineaCoords;
class TPuntoCoord;

// Where a position snapped onto a road: filled by the nearest-link search.
struct TLinkHit {
  int32_t id_carretera = -1;
  // Along the road's shape; -1 when not set.
  float posicion_forma = -1.0f;
  TPuntoCoord punto;
  int32_t nodo_origen = -1;
  int32_t nodo_destino = -1;
};

// Where the primary network's extra table lies in the open map file; the map side reads its records,
// the network itself only skips them.
struct TLectorTablaExtra {
  int32_t registros = 0;
  int32_t tam_registro = 0;
  TFicheroZKV* fichero = nullptr;
  int64_t posicion = 0;
};

// One road network of a vector map: a graph of nodes joined by directed links, stored in blocks of the
// still-open map file. This form knows the network's identity (primary flag, identifier, group, code
// page, datum) and its header numbers; the block table, block decoding and the routing queries come
// with the route search. Until then a network holds no block, so it reports itself unloaded and
// holding no memory.
class QUORV_API TRedMapa : public TElementoGPS {
 public:
  static constexpr int32_t kVersionVacia = 57;
  static constexpr double kTolerancia = 4.5e-6;
  // Metres per second of one speed step (5 km/h).
  static constexpr double kPasoVelocidad = 1.3888888888888888;

  explicit TRedMapa(bool primaria);
  TRedMapa(TRedMapa const&) = delete;
  TRedMapa& operator=(TRedMapa const&) = delete;
  ~TRedMapa() override;

  void Vacia() override;
  // Only the current datum of the reference changes: positions stay in the map's datum.
  void Cambia_Datums_Todo(int32_t datum_desde, int32_t datum_hacia) override;

  // Slot 97: the road's shape between two positions (mode 1 and 2: the whole road). No shape here:
  // the caller falls back to the straight line.
  virtual bool Get_Link_Geometry(int32_t id_carretera, TPuntoCoord const& desde, TPuntoCoord const& hasta,
                                 TPolilineaCoords& polilinea, int32_t modo);
  // Slot 98: whether the position projects onto the road between the two node positions closer than
  // `distancia2` (squared degrees), lowering it and giving the shape index and the snapped point.
  virtual bool Snap_To_Road(int32_t id_carretera, TPuntoCoord const& desde, TPuntoCoord const& hasta,
                            TPuntoCoord const& posicion, double& distancia2, int32_t& indice, TPuntoCoord& punto);

  // The bits 22-23 of an edge of the road in the block under the position. The network's blocks come
  // with the route search; until then no block answers.
  virtual bool Road_Attribute_Near(int32_t id_carretera, TPuntoCoord const& posicion, int32_t& valor);

  // The vertices of the polyline nearest to the start and to the end, each within twice the squared
  // tolerance; an end with no vertex that near takes the nearest point of the polyline and the
  // vertex of its segment that lies towards the other end. The two indices come in order, with
  // `invertido` telling whether the start lay after the end. False for an empty polyline or when
  // neither end is near a vertex.
  bool Nearest_Polyline_Points(TPolilineaCoords const& polilinea, TPuntoCoord const& inicio,
                               TPuntoCoord const& fin, int32_t& indice_inicio, int32_t& indice_fin,
                               bool& invertido) const;
  // The point of the segments between vertices `primero` and `ultimo` nearest to the position, in
  // squared degrees; true, with the point and its fractional vertex index, when nearer than
  // `distancia2`, which it lowers.
  static bool Nearest_On_Polyline(TPolilineaCoords const& polilinea, int32_t primero, int32_t ultimo,
                                  TPuntoCoord const& posicion, double& distancia2, TPuntoCoord& punto,
                                  double& indice);

  // The node at each end of the link a network reference names (a street segment's reference); false
  // when the network holds no such link, as a network without blocks holds none.
  virtual bool Link_End_Nodes(uint32_t referencia, int32_t& nodo_inicio, int32_t& nodo_fin);
  // The position of a node; false, the point unset, for a node the network does not hold.
  virtual bool Node_Coordinate(int32_t nodo, TPuntoCoord& punto);

  // The network holds data: at least one block was read.
  bool Is_Loaded() const { return num_bloques > 0; }
  // The node or the link nearest to a position within a squared radius (degrees squared), which
  // shrinks to the squared distance found; a node is answered when it lies on the position or
  // `acepta_nodo` is set, else the link hit is filled and the node is -1. A network of fewer than
  // two nodes finds nothing.
  virtual bool Find_Nearest_Link(TPuntoCoord const& posicion, double& radio2, bool acepta_nodo, int32_t& nodo,
                                 TLinkHit& hit);
  // Frees the decoded blocks the searches left.
  virtual void Release_Blocks();
  // Bytes of decoded blocks held.
  int64_t Memory_Size(bool flag) const;

  int32_t version_formato = kVersionVacia;
  // Cleared by the map side for map files older than version 23, whose toll flags mean nothing.
  uint8_t peajes_validos = 1;
  // 8: bit-packed blocks; any other value: zlib-compressed blocks.
  int32_t codificacion_bloques = 0;
  int32_t num_nodos = 0;
  int32_t segundo_contador = 0;
  int32_t num_bloques = 0;
  // The map's datum as read, and the datum positions are asked in.
  int32_t datum_mapa = -1;
  int32_t datum_actual = -1;
  // Degrees, and its square.
  double tolerancia = kTolerancia;
  double tolerancia2 = kTolerancia * kTolerancia;
  double metros_seg_paso = kPasoVelocidad;
  uint8_t primaria;
  // 2..63 when several networks take part in one search; set by the map side with the group value.
  int32_t id_red = 0;
  int32_t valor_grupo = 0;
  // The owning holder's reader; not owned.
  TLectorTablaExtra* lector_extra = nullptr;
  uint8_t busqueda_simple = 1;
  // Not owned; null when every block was decoded while reading.
  TFicheroZKV* fichero = nullptr;
  int32_t ultimo_bloque = -1;
  int64_t pos_cabeceras = 0;
  uint8_t nombres_activos = 0;
  int32_t codepage = 0;
};

// The road networks of one vector map: the primary network and a second one (which may be empty),
// both owned, read from the map's network stream.
class QUORV_API TRedesMapa : public TElementoGPS {
 public:
  static constexpr uint32_t kMagia = 0xFF894512u;
  static constexpr int32_t kVersionMaxima = 1;

  // Two plain networks, the first primary.
  TRedesMapa();
  // Takes both networks; the map side gives its own kind.
  TRedesMapa(TRedMapa* primera, TRedMapa* segunda);
  TRedesMapa(TRedesMapa const&) = delete;
  TRedesMapa& operator=(TRedesMapa const&) = delete;
  ~TRedesMapa() override;

  void Vacia() override;
  void Cambia_Datums_Todo(int32_t datum_desde, int32_t datum_hacia) override;
  // Slot 97: reads the stream at the file's position. A bad magic, a stream version above 1 or a
  // stream without a network fails with "Error reading routing info". The network records are read
  // by the route search; until then both networks stay empty.
  virtual bool Read_Networks(TFicheroZKV& fichero, bool mantener_abierto, int32_t datum, TMonitorProc* monitor,
                             DString& error);

  // The map's identification, copied into both networks.
  void Set_Identificacion(int32_t id, int32_t valor);
  void Set_Codepage(int32_t codepage);
  int64_t Memory_Size(bool flag) const;

  TRedMapa* primera;
  TRedMapa* segunda;
  TLectorTablaExtra lector_extra;
};
