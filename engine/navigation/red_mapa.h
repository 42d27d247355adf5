#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/elements/elemento_gps.h"
#include "engine/geo/punto_coord.h"
#include "engine/navigation/routing_errors.h"

class TFicheroZKV;
class TMonitorProc;
class TPolilineaCoords;
class TPuntoCoord;
class TRedMapa;
class TRouteJob;
struct TNetworkHit;
struct TRouteRequest;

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

// A node of this network that continues in another one (12 bytes in the file and here).
struct TNodoMapaEx {
  uint32_t nodo_local;
  uint32_t id_red_otra;
  // 0: none.
  uint32_t nodo_otra;
};

// Grid values to positions: a double map per axis (degrees) and an integer map per axis (angle units,
// offset + ((g * multiplier) >> shift) on a signed 64-bit product).
struct QUORV_API TMapaPosicion {
  double escala_x = 0, offset_x = 0, escala_y = 0, offset_y = 0;
  int64_t mult_x = 0, mult_y = 0;
  int32_t off_x = 0, off_y = 0;
  int32_t shift_x = 0, shift_y = 0;
  uint8_t fino = 0;

  // Grid of a block: 1 at the minimum, 16382 (4193792 with fine bytes) at the maximum, in angle units.
  void Build_Block(float min_x, float min_y, float max_x, float max_y, bool con_fino);
  // Grid of a network: 2.0 at the minimum, 65532.0 at the maximum, in degrees.
  void Build_Network(double min_x, double min_y, double max_x, double max_y);
  int32_t Unidades_X(uint32_t g) const {
    return static_cast<int32_t>(off_x + ((static_cast<int64_t>(g) * mult_x) >> shift_x));
  }
  int32_t Unidades_Y(uint32_t g) const {
    return static_cast<int32_t>(off_y + ((static_cast<int64_t>(g) * mult_y) >> shift_y));
  }
  // Extents that positions in angle units can hold: finite, within 360 degrees, minimum first.
  static bool Extension_Valida(float min_x, float min_y, float max_x, float max_y);
  // Degrees to the network's 16-bit grid, truncated and held inside it.
  uint16_t Grid_X(double grados) const;
  uint16_t Grid_Y(double grados) const;
  static constexpr int32_t kGridBloque = 16382;
  static constexpr int32_t kGridBloqueFino = 16382 * 256;
};

// The decoded contents of one block: node records, edge records and the tables that follow them.
struct QUORV_API TDataRed {
  // Byte offset of each node's record in the buffer.
  std::vector<uint32_t> nodos;
  std::vector<uint8_t> buffer;
  // Offsets into the buffer; -1 when absent.
  int32_t aristas = -1;
  int32_t finos = -1;
  int32_t valores = -1;
  // Name entries (bits 0-15 node offset, bits 19-21 link index) and the k-th entry's text.
  std::vector<uint32_t> entradas_nombre;
  std::vector<std::string> nombres;
  float min_x = 0, min_y = 0, max_x = 0, max_y = 0;
  int32_t num_aristas = 0;
  int32_t secciones[4] = {0, 0, 0, 0};
  int16_t num_valores = 0, num_entradas = 0, tam_texto = 0;
  int32_t tam_buffer = 0;
  int32_t num_nodos = 0;
  int32_t sello = 0x7fffffff;
  TMapaPosicion mapa;
  uint8_t registrado = 0;

  uint8_t const* Nodo(int32_t i) const { return buffer.data() + nodos[static_cast<size_t>(i)]; }
  uint8_t const* Aristas() const { return aristas < 0 ? nullptr : buffer.data() + aristas; }
};

// The closure marks of the route search for one block's nodes.
struct TCierreBloque {
  std::vector<uint8_t> bits;
  // Primary networks only: bit k = link k of the node already used.
  std::vector<uint8_t> enlaces;
};

struct TEntradaBloque {
  uint16_t x_min = 0, x_max = 0, y_min = 0, y_max = 0;
  int32_t ultimo = -1;
  // The table's reference; readers hold their own while they read.
  std::shared_ptr<TDataRed> datos;
  std::unique_ptr<TCierreBloque> cierre;
};

// A node as a reader holds it: the block stays alive while the view does.
struct TVistaNodo {
  std::shared_ptr<TDataRed const> bloque;
  uint8_t const* registro = nullptr;
  int32_t nodo = -1;
  uint8_t const* aristas = nullptr;
  void* reservado = nullptr;
  TRedMapa* red = nullptr;
  int32_t enlaces = 0;
};

// One road network of a vector map: a graph of nodes joined by directed links, stored in blocks of the
// still-open map file and decoded on demand into a process-wide cache of at most 30 blocks.
class QUORV_API TRedMapa : public TElementoGPS {
 public:
  static constexpr int32_t kVersionVacia = 57;
  static constexpr int32_t kVersionMinima = 55;
  static constexpr int32_t kVersionMaxima = 59;
  static constexpr double kTolerancia = 4.5e-6;
  static constexpr double kTolerancia2Minima = 9e-11;
  // Metres per second of one speed step (5 km/h).
  static constexpr double kPasoVelocidad = 1.3888888888888888;
  static constexpr uint32_t kMascaraNodo = 0x1ffffff;
  static constexpr int32_t kBloquesRegistrables = 35;
  static constexpr int32_t kBloquesCache = 30;
  static constexpr int32_t kBloquesCronometrados = 256;
  static char const* const kNombresClase[8];

  explicit TRedMapa(bool primaria);
  TRedMapa(TRedMapa const&) = delete;
  TRedMapa& operator=(TRedMapa const&) = delete;
  ~TRedMapa() override;

  void Vacia() override;
  // Only the current datum of the reference changes: positions stay in the map's datum.
  void Cambia_Datums_Todo(int32_t datum_desde, int32_t datum_hacia) override;

  // Reads one network record at the file's position. With `mantener_abierto` the blocks stay in the
  // file and are decoded on demand, else all are decoded now and the file is forgotten.
  bool Read_Network(TFicheroZKV& fichero, bool mantener_abierto, int32_t datum, TMonitorProc* monitor,
                    DString& error);

  // Slot 97: the road's shape between two positions (mode 1 and 2: the whole road). No shape here:
  // the caller falls back to the straight line.
  virtual bool Get_Link_Geometry(int32_t id_carretera, TPuntoCoord const& desde, TPuntoCoord const& hasta,
                                 TPolilineaCoords& polilinea, int32_t modo);
  // Slot 98: whether the position projects onto the road between the two node positions closer than
  // `distancia2` (squared degrees), lowering it and giving the shape index and the snapped point.
  virtual bool Snap_To_Road(int32_t id_carretera, TPuntoCoord const& desde, TPuntoCoord const& hasta,
                            TPuntoCoord const& posicion, double& distancia2, int32_t& indice, TPuntoCoord& punto);

  // The bits 22-23 of the last edge of the road in the block under the position.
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

  // The two nodes where the chain of links carrying the road id ends (a closed road: its first node
  // twice); false when no edge carries it.
  virtual bool Link_End_Nodes(uint32_t referencia, int32_t& nodo_inicio, int32_t& nodo_fin);
  // Every node of the links carrying the road id, along the road from the end Link_End_Nodes gives
  // first (a branch after the road it leaves); false when no edge carries it.
  virtual bool Road_Nodes(uint32_t referencia, std::vector<int32_t>& nodos);
  // The position of a node; false, the point unset, for a node the network does not hold.
  virtual bool Node_Coordinate(int32_t nodo, TPuntoCoord& punto);

  bool Is_Loaded() const { return num_nodos > 1; }
  // The node or the link nearest to a position within a squared radius (degrees squared), which
  // shrinks to the squared distance found; a node is answered when it lies on the position or
  // `acepta_nodo` is set, else the link hit is filled and the node is -1. `nodo` in: a hint. A block
  // near the position that cannot be decoded throws as Get_Node does.
  virtual bool Find_Nearest_Link(TPuntoCoord const& posicion, double& radio2, bool acepta_nodo, int32_t& nodo,
                                 TLinkHit& hit);
  // The path between the snapped ends of a job (nodes, or -1 with the link hit) into the request's
  // route: the piece of road between them when both lie on one, else the search between virtual end
  // nodes. Routing exceptions become the request's error text and false.
  bool Calcula_Camino(TRouteJob& trabajo, TRouteRequest& peticion, int32_t inicio, TNetworkHit const& hit_inicio,
                      int32_t objetivo, TNetworkHit const& hit_objetivo, float forma_inicio = -1.0f,
                      float forma_objetivo = -1.0f);
  // Frees every decoded block and resets the block cache.
  virtual void Release_Blocks();
  void Release_Closure();
  // The closure marks of a block, made on first use with the block's node count; null for no block.
  TCierreBloque* Closure(int32_t bloque);
  // Decodes every block, unregistered: they stay until released.
  bool Load_All_Blocks();
  // Decodes each of the first 256 blocks and drops it at once; the number decoded.
  int32_t Decode_All_Timed();
  // Version 57 and later only; switching on drops the decoded blocks so that they come back named.
  bool Enable_Names(bool on);
  int64_t Memory_Size(bool flag) const;

  int32_t Find_Block(int32_t nodo);
  int32_t Block_Size(int32_t bloque) const;
  int32_t Block_First(int32_t bloque) const { return bloque <= 0 ? 0 : bloques[static_cast<size_t>(bloque) - 1].ultimo + 1; }
  // The node's record, its block kept alive in `bloque`; null for a node the network does not hold.
  // A block that cannot be decoded throws TXErrorRouting (1: its header could not be read).
  uint8_t const* Get_Node(int32_t nodo, std::shared_ptr<TDataRed const>& bloque, uint8_t const** aristas = nullptr,
                          int32_t pista = -1);
  bool Open_Node(int32_t nodo, TVistaNodo& vista, int32_t pista = -1);
  // Float degrees and integer angle units of a node.
  bool Node_Position(int32_t nodo, float& x, float& y, int32_t pista = -1);
  bool Node_Units(int32_t nodo, int32_t& x, int32_t& y, int32_t pista = -1);
  int32_t Block_At(TPuntoCoord const& posicion, double margen) const;
  // The blocks holding a corner of the square and the block under the position, at most four.
  int32_t Blocks_Near(TPuntoCoord const& posicion, double medio, int32_t lista[4]) const;
  int32_t Road_Between(int32_t a, int32_t b);
  // The name of a node's link; false when it has none or names are off.
  bool Link_Name(int32_t nodo, int32_t enlace, DString& nombre);

  // ---- Node records and links ----
  static uint32_t Header(uint8_t const* registro);
  static int32_t Link_Count(uint8_t const* registro) { return static_cast<int32_t>((Header(registro) >> 28) & 7); }
  static bool Compact(uint8_t const* registro) { return (Header(registro) >> 31) != 0; }
  static int32_t Link_Edge_Index(uint8_t const* registro, int32_t k);
  static bool Link_Usable(uint8_t const* registro, int32_t k);
  static int32_t Link_Speed_Code(uint8_t const* registro, int32_t k, uint8_t const* aristas);
  static int32_t Link_Target(uint8_t const* registro, int32_t k, int32_t nodo);
  static bool Link_Crosses(uint8_t const* registro, int32_t k);
  static uint16_t Turn_Mask(uint8_t const* registro, int32_t k);
  static int32_t Turn_Allowed(uint8_t const* registro, int32_t llegada, int32_t salida);
  static int32_t Usable_Link_Count(uint8_t const* registro, uint8_t const* aristas);
  static int32_t Find_Target_By_Road(uint8_t const* registro, int32_t carretera, int32_t nodo, uint8_t const* aristas);
  static int32_t Find_Link_To(uint8_t const* registro, int32_t destino, int32_t nodo, int32_t enlaces);
  static int32_t Find_Link_To(uint8_t const* registro, int32_t destino, int32_t nodo, int32_t enlaces,
                              int32_t carretera, uint8_t const* aristas);

  // ---- Edge records (8 bytes) ----
  static uint8_t const* Edge(uint8_t const* aristas, int32_t i) { return aristas + 8 * static_cast<size_t>(i); }
  static int32_t Edge_Speed_Code(uint8_t const* e);
  static int32_t Edge_Class(uint8_t const* e);
  static int32_t Edge_Road_Id(uint8_t const* e);
  static uint32_t Edge_Length(uint8_t const* e);
  static bool Edge_Arterial(uint8_t const* e);
  static bool Edge_Toll(uint8_t const* e);
  static int32_t Edge_Attribute2(uint8_t const* e);
  static int32_t Edge_Level(uint8_t const* e);
  static int32_t Edge_Attribute8(uint8_t const* e);
  // Metres to the length's mantissa and shift.
  static void Encode_Length(double metros, uint32_t& mantisa, uint32_t& shift);

  int32_t version_formato = kVersionVacia;
  // Cleared by the map side for map files older than version 23, whose toll flags mean nothing.
  uint8_t peajes_validos = 1;
  // 8: bit-packed blocks; any other value: zlib-compressed blocks.
  int32_t codificacion_bloques = 0;
  int32_t num_nodos = 0;
  int32_t segundo_contador = 0;
  int32_t num_bloques = 0;
  std::vector<TEntradaBloque> bloques;
  // The map's datum as read, and the datum positions are asked in.
  int32_t datum_mapa = -1;
  int32_t datum_actual = -1;
  // Degrees, and its square.
  double tolerancia = kTolerancia;
  double tolerancia2 = kTolerancia * kTolerancia;
  double metros_seg_paso = kPasoVelocidad;
  uint8_t primaria;
  std::vector<TNodoMapaEx> cruces;
  // 2..63 when several networks take part in one search; set by the map side with the group value.
  int32_t id_red = 0;
  int32_t valor_grupo = 0;
  // The owning holder's reader; not owned.
  TLectorTablaExtra* lector_extra = nullptr;
  TMapaPosicion mapa_red;
  uint8_t busqueda_simple = 1;
  // Not owned; null when every block was decoded while reading.
  TFicheroZKV* fichero = nullptr;
  int32_t ultimo_bloque = -1;
  int64_t pos_cabeceras = 0;
  uint8_t nombres_activos = 0;
  int32_t codepage = 0;

 private:
  friend struct TCacheBloques;
  // How a block is decoded: registered in the cache (evictable), kept until released, or only lent.
  enum Modo { kRegistrado, kPermanente, kPrestado };
  // The block, decoded if needed; null when it cannot be, `cabecera_fallida` telling why.
  std::shared_ptr<TDataRed> Bloque(int32_t b, Modo modo, bool& cabecera_fallida);
  std::shared_ptr<TDataRed> Bloque_O_Lanza(int32_t b);
  // Reads and decodes a block from the file; the caller holds the file's lock.
  std::shared_ptr<TDataRed> Decodifica(int32_t b, bool& cabecera_fallida);
  // Drops this network's registrations (and their blocks) from the cache.
  void Suelta_Registros();
  bool Extremos_Carretera(uint32_t referencia, int32_t& nodo_inicio, int32_t& nodo_fin,
                          std::vector<int32_t>* nodos = nullptr);
  int32_t Tam_Cabecera() const;

  // Serialises file reads when the file carries no lock of its own.
  std::recursive_mutex lectura_;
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
  // Slot 97: reads the stream at the file's position; a failure leaves both networks empty.
  virtual bool Read_Networks(TFicheroZKV& fichero, bool mantener_abierto, int32_t datum, TMonitorProc* monitor,
                             DString& error);

  TRedMapa* Select_Network(bool segunda_red) const;
  TRedMapa* Active_Network() const { return primera; }

  // The map's identification, copied into both networks.
  void Set_Identificacion(int32_t id, int32_t valor);
  void Set_Codepage(int32_t codepage);
  int64_t Memory_Size(bool flag) const;

  TRedMapa* primera;
  TRedMapa* segunda;
  TLectorTablaExtra lector_extra;
};

// The state of the process-wide block cache, for tests and the speed test.
struct QUORV_API TEstadoCacheBloques {
  int32_t reloj;
  int32_t cargados;
  int32_t registros;
};
QUORV_API TEstadoCacheBloques Estado_Cache_Bloques();
