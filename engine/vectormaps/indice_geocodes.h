#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/fichero_zkv.h"
#include "engine/base/thread_zkv.h"
#include "engine/base/vectores.h"
#include "engine/geo/punto_coord.h"
#include "engine/geo/rect_coord.h"

class TFicheroThreaded;
class TFicheroZKV;
class TElementoGPS;
class TGeoCode;
class TMapaVectorialFast;
class TRedMapa;

// ---- What the word trees hold ----

// An item of a tree value.
class QUORV_API TreeIdx {
 public:
  virtual ~TreeIdx() = default;
  virtual int32_t Slot0() const { return 4; }
  // Width in bits of one item of a packed value.
  virtual int32_t Bits_Packed() const = 0;
  virtual int32_t Slot2() const = 0;
  int32_t valor = 0;
};

// The file position of a point-of-interest record.
class QUORV_API POIIdx : public TreeIdx {
 public:
  static constexpr int32_t kBits = 30;
  // Bits of a fixed-width value beyond its items.
  static constexpr int32_t kExtra = 15;
  int32_t Bits_Packed() const override { return kBits; }
  int32_t Slot2() const override { return 14; }
};

// The index of an area.
class QUORV_API AreaIdx : public TreeIdx {
 public:
  static constexpr int32_t kBits = 20;
  static constexpr int32_t kExtra = 17;
  int32_t Bits_Packed() const override { return kBits; }
  int32_t Slot2() const override { return 16; }
};

// One tree value: the word that led to it and what it names.
template <class T>
class TstItem {
 public:
  TstItem() = default;
  TstItem(TstItem const& otro) { *this = otro; }
  TstItem& operator=(TstItem const& otro) {
    if (this != &otro) {
      palabra = otro.palabra;
      items = otro.items;
      posicion = otro.posicion;
      cuenta = otro.cuenta;
    }
    return *this;
  }

  DString palabra;
  Vector<T> items{2, 2};
  // Where the value starts in the file; -1 until read.
  int64_t posicion = -1;
  // The item count the value stores (more than `items` holds when it was cut).
  int16_t cuenta = 0;
};

// A word tree of the index: where it lies and what the last search remembered of it.
struct QUORV_API TArbolPalabras {
  // Where the tree's root word lies and where its bytes end.
  int64_t inicio = -1;
  int64_t fin = -1;
  int64_t raiz = -1;
  int32_t largo_patron = 0;
};

// One search of a word tree: its limit, what it found and the letters that may follow the pattern.
template <class T>
class TContextoBusqueda {
 public:
  explicit TContextoBusqueda(int32_t limite_) : limite(limite_) {
    for (int& s : siguientes) s = 0;
  }
  ~TContextoBusqueda();
  TContextoBusqueda(TContextoBusqueda const&) = delete;
  TContextoBusqueda& operator=(TContextoBusqueda const&) = delete;

  int siguientes[256];
  TFicheroZKV* fichero = nullptr;
  int32_t limite;
  // Items of every matching word met, and the exact words.
  int32_t total = 0;
  int32_t n_exactos = 0;
  // The context closes and deletes its file when it goes.
  bool cierra_fichero = false;
  // The walk met a damaged tree or stopped at a cycle.
  bool truncado = false;
  Vector<TstItem<T>> prefijos{10, 1};
  Vector<TstItem<T>> exactos{2, 2};
};

// A house-number segment of a street.
struct QUORV_API TSegmentoCalle {
  int32_t id_enlace = 0;
  uint32_t ref_red = 0;
  int16_t a_primero = 0, a_ultimo = 0;
  // Absent before index version 4.
  int16_t b_primero = 0, b_ultimo = 0;
};

// One street record of a block, as the walker hands it out; its texts point into the block.
struct QUORV_API TCalleIndice {
  uint16_t areas[4] = {0, 0, 0, 0};
  // The last nonzero of the four.
  int32_t area = 0;
  uint16_t prefijo = 0;
  uint16_t sufijo = 0;
  int32_t n_segmentos = 0;
  char const* nombre = "";
  // Offset of the record in the block.
  int32_t desplazamiento = 0;
  TSegmentoCalle Segmento(int32_t k) const;

  uint8_t const* segmentos_ = nullptr;
  int32_t tam_segmento_ = 16;
};

// The address index of a vector map: administrative areas, the streets of each city, postcodes, the
// street-name dictionaries, a keyboard layout and two word trees. Only the header, the block table and
// the keyboard are read at opening; everything else is read from the still-open map file when a
// search first needs it and released by `Close`. Every entry takes the index's lock and, inside it,
// the file's: never the other way round, so the cell reader sharing the file cannot deadlock with it.
// The head of the point-of-interest section.
struct QUORV_API TCabeceraPOI {
  int64_t pos_arbol = -1;
  // Words begin with a four-digit hexadecimal category.
  bool con_categoria = false;
  uint8_t bits_x = 0, bits_y = 0, desplazamiento = 0;
  int32_t origen_x = 0, origen_y = 0;
  // Where the records start.
  int64_t pos_registros = -1;
};

// One point-of-interest record: a name and the places that carry it.
struct QUORV_API TRegistroPOI {
  DString nombre;
  int16_t cuenta = 0;
  Vector<TPuntoCoord> puntos{1, 8};
};

class QUORV_API TIndiceGeoCodesMPVF {
 public:
  // Places an area for the results: nonzero when it set the position.
  using TLocalizador = int (*)(void* datos, TRectCoordInt const& rect, char const* nombre, TPuntoCoord& posicion);

  TIndiceGeoCodesMPVF(TRedMapa* red, int32_t codepage, DString const& nombre_mapa, TMapaVectorialFast* mapa);
  virtual ~TIndiceGeoCodesMPVF();
  TIndiceGeoCodesMPVF(TIndiceGeoCodesMPVF const&) = delete;
  TIndiceGeoCodesMPVF& operator=(TIndiceGeoCodesMPVF const&) = delete;

  // Reads the header from the file's position; the index may not reach beyond `fin` (below 0: the
  // file's size). The file is left just after the index. False with the reason appended to `error`.
  bool Read_Header(TFicheroThreaded& fichero, DString& error, int64_t fin = -1);
  // Back to the state right after the header: the lazily read parts are freed.
  void Close();
  int64_t Memory_Size();

  // ---- Areas; -1, null or false when the index cannot answer ----
  int32_t Area_Count();
  // The name as stored; empty for a bad index.
  DString Area_Name(int32_t area);
  int32_t Area_Parent(int32_t area);
  int32_t Area_Level(int32_t area);
  bool Area_Rect(int32_t area, TRectGrados& rect);
  DString Area_Country(int32_t area);
  // The ancestors' names from the highest below the root down to the parent, joined by " > ".
  DString Area_Path(int32_t area);
  DString Area_Top(int32_t area);
  DString Area_Postcode(int32_t area);
  // False when the index cannot answer.
  bool Fill_From_Area(TGeoCode& geo, int32_t area, bool con_posicion);

  // ---- Dictionaries: the entry's index, exact and case-sensitive, or -1 ----
  int32_t Prefix_Index(char const* texto);
  int32_t Suffix_Index(char const* texto);
  // Empty beyond the dictionary.
  DString Prefix_Text(int32_t i);
  DString Suffix_Text(int32_t i);
  int32_t Postcode_Count() const { return n_postales_; }

  // ---- Blocks ----
  int32_t Block_Count() const { return static_cast<int32_t>(bloques_.size()); }
  int32_t Block_Key(int32_t i) const;
  uint16_t Block_Area(int32_t i, int k) const;
  uint32_t Block_Records(int32_t i) const;
  uint32_t Block_Unpacked_Size(int32_t i) const;
  // The unpacked data of block i, read with the blocks after it that share `clave`; null when it
  // cannot be read. `tam` receives its size.
  uint8_t const* Read_Block(int32_t i, int32_t clave, int32_t* tam = nullptr);
  // Walks the street records of a block's data; false at the end or at the first bad record. The data
  // are the block cache's: the caller holds the index's lock for the whole walk.
  class QUORV_API TRecorrido {
   public:
    TRecorrido(TIndiceGeoCodesMPVF& indice, uint8_t const* datos, int32_t tam, uint32_t registros);
    bool Next(TCalleIndice& calle);

   private:
    TIndiceGeoCodesMPVF& indice_;
    uint8_t const* datos_;
    int32_t tam_;
    uint32_t quedan_;
    int32_t pos_ = 0;
  };

  // ---- Keyboard ----
  // The layout to offer for typing search text; null when the language's own layout applies (an
  // unknown code, an empty string or none).
  char16_t const* Get_Search_Keyboard();
  // The built-in layout of a two-letter code; null for an unknown one.
  static char16_t const* Keyboard_Layout(char const* codigo);

  // ---- Word trees ----
  // Reads one tree value (see the format). Header only and at the stored position together throw
  // "Bad call". The value may not reach beyond `fin` (below 0: the index's end). Returns the value's
  // size in bytes, -1 when it is damaged.
  template <class T>
  int32_t Read_Value(TstItem<T>& valor, TFicheroZKV& fichero, DString const& palabra, bool packed,
                     bool solo_cabecera, bool en_posicion, int32_t max_items, int64_t fin = -1);
  // Searches the tree for a pattern ("?" one character, "*" any run); a failed allocation throws
  // "Sin memoria disponible".
  template <class T>
  void Search_Tree(TArbolPalabras& arbol, char const* patron, TContextoBusqueda<T>& ctx, bool packed);
  // The area tree searched for a pattern, under the locks; false when the index has no area tree.
  bool Search_Areas(char const* patron, TContextoBusqueda<AreaIdx>& ctx);

  // ---- Reverse geocode ----
  // The city (level 8) areas containing the point are searched for a street segment of the link: the
  // city, its path, postcode and country, and the house number at the fraction along the link of
  // side A. False when no segment has the link; the last city containing the point is still filled
  // in. The block cache is emptied afterwards.
  bool Fill_From_Link(TPuntoCoord const& punto, int32_t id_enlace, double fraccion, TGeoCode& geo);
  // The most detailed area containing the point: a district names its city; a region (below level 8)
  // extends the area path. False outside every area.
  bool Fill_From_Point(TPuntoCoord const& punto, TGeoCode& geo);

  // ---- Points of interest ----
  // The section's head at `pos_pois`; false without a section or for one that does not fit the index.
  bool Read_POI_Header(TCabeceraPOI& cabecera);
  // The record at `pos` (inside the section, before its tree), with its first point or all of them;
  // false for a record that does not fit or whose widths are impossible.
  bool Read_POI_Record(TCabeceraPOI const& cabecera, int64_t pos, bool todos, TRegistroPOI& registro);
  // The points of interest whose name begins with the query's place name, in the query's category
  // (its layer id; below 0 any); a query with a number of places above 0 lists the places of that
  // one name near the reference point instead. The results are `TGeoCode` records added to the list;
  // `siguientes` receives the letters that may follow. The total count of matching places, or -1
  // without a section or records.
  int32_t Search_POI(TGeoCode const& consulta, VectorP<TElementoGPS>& resultados, int32_t flags, int32_t limite,
                     DString& siguientes, TPuntoCoord const& referencia);

  // ---- Address search ----
  // Cities and districts, the streets of a city, house numbers and cross streets, under the index's
  // lock; the query's texts are in the map's code page. Results are owned entries inserted into the
  // list; entries it held before are left where they are. Answers the count of matches, which may
  // exceed the listed results, or -1 when the index cannot answer (a street search whose city is not
  // found, an index whose areas cannot be read). `siguientes` receives the characters that may follow
  // the typed text. The tree search's texts ("Sin memoria disponible") pass through.
  //
  // Flags: bit 0 a specific place is wanted (a city search stops at the chosen area, a street search
  // places the house number); bit 0 or 1 cities get a position.
  int32_t Search(TGeoCode& consulta, VectorP<TGeoCode>& resultados, int32_t flags, int32_t limite, DString& siguientes,
                 TPuntoCoord const& referencia);
  // The city of a street search from the query's postcode, else its city name: its index (a city's,
  // never a district's), or -1.
  int32_t Find_City(TGeoCode const& consulta);
  // The segment and side of a street record that carry house number n (below 1 counts as 1), with
  // its fraction along the side's range; false for a record without segments.
  bool House_Number_Segment(TCalleIndice const& calle, int32_t n, int32_t& segmento, bool& lado_b, double& fraccion) const;
  // The point at a fraction along a segment's road, asked of the map's network (bounded by the
  // city's rectangle while the network holds no links); false, the point unset, when it gives no road.
  bool Number_Position(TSegmentoCalle const& s, int32_t ciudad, double fraccion, TPuntoCoord& posicion);
  // Upper-cased and folded as the index stores its keys, tagged with the map's code page.
  DString Fold(char const* texto) const;
  // The cross-street candidates found at the last "*"; made on first use.
  VectorP<TGeoCode>* Cross_Candidates() { return candidatos_cruce_.get(); }

  TArbolPalabras arbol_areas;
  TArbolPalabras arbol_pois;

  // ---- Set by the map ----
  TRedMapa* red;
  int32_t codepage;
  DString nombre_mapa;
  TMapaVectorialFast* mapa;
  TLocalizador localizador = nullptr;
  void* datos_localizador = nullptr;
  // The point-of-interest section, -1 none.
  int64_t pos_pois = -1;
  // Point-of-interest words begin with a four-digit category.
  bool pois_con_categoria = false;

  // ---- Header values ----
  int32_t version = 6;
  int32_t metodo = 1;
  int32_t tam_registro_bloque = 36;
  int32_t tam_registro_area = 16;
  int32_t n_prefijos = 0, n_sufijos = 0, n_areas = 0;
  int64_t tam_calles = 0;
  float caja[4] = {0, 0, 0, 0};
  float escala_x = 0, escala_y = 0;

  TCriticalSection seccion;

 private:
  struct TArea {
    uint32_t nombre = 0;
    int32_t nivel = 0;
    uint8_t flags = 0;
    int32_t padre = -1;
    float rect[4] = {0, 0, 0, 0};
  };
  struct TBloque {
    uint16_t areas[4];
    uint8_t byte8;
    uint32_t desplazamiento, pos_packed, tam, tam_packed, registros;
  };

  // The remembered street of a cross-street search: its blocks may leave the cache meanwhile.
  struct TCalleRecordada {
    DString calle;
    std::vector<TSegmentoCalle> segmentos;
  };
  int32_t Search_Cities_Linear(TGeoCode& consulta, VectorP<TGeoCode>& resultados, int32_t flags, int32_t limite,
                               DString& siguientes);
  int32_t Search_Cities_Tree(TGeoCode& consulta, VectorP<TGeoCode>& resultados, int32_t flags, int32_t limite,
                             DString& siguientes);
  int32_t Search_Streets(TGeoCode& consulta, VectorP<TGeoCode>& resultados, int32_t flags, int32_t limite,
                         DString& siguientes, int32_t ciudad);
  int32_t Search_Cross_Streets(TGeoCode& consulta, VectorP<TGeoCode>& resultados, int32_t limite, DString& siguientes,
                               TCalleRecordada const& calle);
  // False when no routing engine can be reached through the map's parents.
  bool Rebuild_Cross_Candidates(TGeoCode const& consulta, TCalleRecordada const& calle);
  // The flagged characters as a text in the map's code page, folded when asked, variants expanded.
  void Letters_Text(int const tabla[256], bool pliega, DString& texto) const;
  DString Complete_Street(TCalleIndice const& c);

  bool Load_Areas();
  bool Load_Dictionaries();
  bool Load_Postcodes();
  bool Load_Dictionary(int64_t pos, int32_t n, std::vector<DString>& dic);
  // Inflates `packed` bytes at the file's position into exactly `tam` bytes.
  bool Inflate_At(int64_t pos, uint32_t packed, uint32_t tam, std::vector<uint8_t>& salida);
  bool Fits(int64_t pos, int64_t n) const;
  bool Read_At(int64_t pos, void* destino, int64_t n);
  void Fault(char const* parte);
  void Fault_Walk();
  char const* Name_Ptr(int32_t area) const;
  bool Valid_Area(int32_t area) { return Load_Areas() && area >= 0 && area < n_areas; }
  int32_t Level_Of(int32_t area) const;
  static int32_t Lookup(std::vector<DString> const& dic, char const* texto);
  DString Country_Of(int32_t area);
  DString Path_Of(int32_t area);
  DString Postcode_Of(int32_t area);
  DString Text(char const* t) const;

  TFicheroThreaded* fichero_ = nullptr;
  int64_t inicio_ = 0, fin_ = 0;
  int64_t pos_prefijos_ = -1, pos_sufijos_ = -1, pos_areas_ = -1, pos_postales_ = -1, pos_calles_ = -1;
  int32_t tam_nombres_ = 0, tam_nombres_packed_ = 0;
  int32_t n_postales_ = 0, ancho_postal_ = 0;
  std::vector<TBloque> bloques_;
  int64_t tam_tabla_bloques_ = 0;
  std::u16string teclado_;
  bool con_teclado_ = false;

  bool areas_cargadas_ = false;
  std::vector<TArea> areas_;
  std::vector<char> nombres_;
  bool dics_cargados_ = false;
  std::vector<DString> prefijos_, sufijos_;
  bool postales_cargados_ = false;
  std::vector<char> postales_;
  std::vector<int32_t> areas_postales_;
  std::vector<uint8_t> cache_;
  int32_t cache_primero_ = -1, cache_ultimo_ = -1;
  bool fallo_registrado_ = false, fallo_recorrido_ = false;
  std::unique_ptr<VectorP<TGeoCode>> candidatos_cruce_;
  // A lazy part that failed is not read again until Close.
  bool areas_fallidas_ = false, dics_fallidos_ = false, postales_fallidos_ = false;
};

template <class T>
TContextoBusqueda<T>::~TContextoBusqueda() {
  if (cierra_fichero) delete fichero;
}
