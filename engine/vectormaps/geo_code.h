#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/elements/elemento_gps.h"
#include "engine/geo/punto_coord.h"

class TDibIG;
class TDibIGyMask;
class TRectCoord;

// One place as the system names it to the user: an address, a point of interest, a kilometre point on
// a road or a bare position. It is the query and the answer of the address and place searches and the
// entry of the user's place lists (favourites, itinerary, recent destinations).
class QUORV_API TGeoCode : public TElementoGPS {
 public:
  static constexpr int32_t kTipoOrdinario = 1;
  static constexpr int32_t kTipoReciente = 4;
  static constexpr int32_t kTipoCasa = 5;
  // The fields of a ".gwpt" line; fewer make no place.
  static constexpr int32_t kCamposLinea = 13;

  TGeoCode();
  TGeoCode(TGeoCode const& otro);
  // Every field but the linked element, which belongs to whoever set it.
  TGeoCode& operator=(TGeoCode const& otro);
  ~TGeoCode() override;
  // The same two angle words; the altitude does not count.
  bool operator==(TGeoCode const& otro) const;

  // The street when set; otherwise prefix, street short and suffix joined by blanks, with no blank
  // after a prefix that ends in an apostrophe ("CARRER D'" + "ENGOLASTERS"); empty without a street
  // short.
  void GetCompleteStreet(DString& texto) const;
  // "12+045" for a kilometre point, or the distance along the road in kilometres at the text's float
  // precision when only that is known; false, and empty, when neither is.
  bool A_StrPk(DString& texto) const;
  // Country, city, street, house number (or its range "[2-20]" when asked), kilometre point, each
  // followed by two blanks, then the place name; failing all that the name, then the position in the
  // configured coordinate format. False when nothing at all is known.
  bool A_StrTot(DString& texto, bool rangos) const;
  bool A_StrCurt(DString& texto) const { return A_StrTot(texto, false); }

  // The ".gwpt" line: 13 fields each followed by "|". Texts are written with "%", "|", CR and LF as
  // "%25", "%7C", "%0D" and "%0A", so that no text can shift the fields after it nor break the line;
  // the reader decodes "%" with two hexadecimal digits and keeps any other "%". An unset position is an
  // empty field 0, which reads back unset. The street field is left empty when the street is the one
  // its parts rebuild.
  void Guarda_Str_wptg(DString& linea) const;
  // False, the geocode unchanged, for a line of fewer than 13 fields.
  bool Lee_Str_wptg(char const* linea);
  // Clears and fills from "key=value" lines separated by ";", CR or LF: "country", "city",
  // "postcode", "street", "prefix", "street_short", "suffix", "pk" (a number, truncated to whole
  // kilometres) and "streetnum" (0 when absent). Other keys are ignored.
  void Lee_StrParams(DString& parametros);
  // The place's symbol from the set "symbols\geocodes.zip" (recent destination, home, any other);
  // looked up once, a miss remembered as none. Null without a symbol.
  TDibIG* CalculaSimbolo();
  TDibIGyMask* Simbolo();
  // The place's own symbol (a point of interest's layer icon) in place of the set's; not owned.
  void Set_Simbolo(TDibIGyMask* simbolo) {
    simbolo_ = simbolo;
    simbolo_elegido_ = simbolo != nullptr;
  }
  // A recent destination close to this one brings what it knows: every text it has (country and the
  // texts from city to layer name) and every positive identifier (link, area, kilometre, house number).
  void Merge_From(TGeoCode const& nuevo);

  // ---- Element operations ----
  // The name, or for a home entry the language's word for home.
  void Nom__Elemento(DString& texto) override;
  void Vacia() override;
  bool Incre_Extremos(TRectCoord& rect) override;
  TDibIGyMask* GetIcon(int32_t& indice_icono, TStringNomFitx& fitx_icono) override;

  // The language's word for home ("MovingMap" line 109).
  static DString Texto_Casa();

  // The fields, in the order of the place records the searches fill.
  TPuntoCoord posicion;
  // 1 ordinary, 4 recent destination, 5 home; the callers' other kinds are kept as given.
  int32_t tipo = kTipoOrdinario;
  DString pais;
  DString ciudad;
  // The regions above the city, highest first, joined by " > ".
  DString ruta_area;
  DString barrio;
  // The complete street: prefix, name and suffix.
  DString calle;
  DString codigo_postal;
  DString prefijo;
  DString calle_corta;
  DString sufijo;
  DString nombre_lugar;
  DString numero_carretera;
  // File name with extension of the map that answered.
  DString mapa_origen;
  DString nombre;
  DString nombre_capa;
  DString calle_cruce;
  int32_t id_enlace = -1;
  int32_t indice_area = -1;
  int32_t kilometro = -1;
  int32_t numero_portal = -1;
  // 0: none.
  int32_t rango_primero = 0;
  int32_t rango_ultimo = 0;
  // Metres beyond the whole kilometres, or along the road when the kilometre is unknown; -1 none.
  float metros_km = -1.0f;
  // Metres from the search's reference point; -1 unknown.
  double distancia = -1.0;
  // Metres per second; -1 unknown.
  double velocidad_limite = -1.0;
  // The road value the reverse geocode gives (a heading); -1 none.
  float valor_carretera = -1.0f;
  int32_t id_capa = -1;
  int32_t numero_lugares = -1;
  // Spare (cleared), a flag of the road link and its direction code (1, -1 or 0).
  uint8_t flags_geo[3] = {0, 0, 0};
  // An element the place stands for (a chosen waypoint): not owned, never copied nor written.
  TElementoGPS* elemento_enlazado = nullptr;

 private:
  // The symbol cache's entry, not owned; meaningful once `simbolo_elegido_` is set (null: none).
  TDibIGyMask* simbolo_ = nullptr;
  bool simbolo_elegido_ = false;

  // The street as prefix, street short and suffix make it.
  void Calle_Desde_Partes(DString& texto) const;
};
