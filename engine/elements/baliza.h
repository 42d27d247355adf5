#pragma once

#include <atomic>
#include <cstdint>
#include <new>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/elements/elemento_gps.h"
#include "engine/elements/float_dec16.h"
#include "engine/geo/punto_coord.h"
#include "platform/wintypes.h"
#include "plugins/quorv_plugin.h"

class TBaliza;
class TContenedor;
class TFicheroZKV;
class TGeoCode;
class TItemXML;
class TPolilineaCoords;
class TSizeIG;
class TFontConfig;
class TboolConfig;
class TfloatConfig;
class TintConfig;
class TstringConfig;

// The waypoint record of the plug-in interface (the shared C header's, in this system's own 64-bit
// layout), starting as an empty record of its own size.
struct TRegistroBalizaPlugin : TPlugInWaypoint {
  TRegistroBalizaPlugin() : TPlugInWaypoint{static_cast<int32_t>(sizeof(TPlugInWaypoint)), 0, 0, -9999,
                                            nullptr, nullptr, nullptr, {nullptr, nullptr}} {}
};
static_assert(sizeof(TRegistroBalizaPlugin) == sizeof(TPlugInWaypoint), "the record adds nothing to the C layout");

// Packed storage: one allocation that holds the waypoints of a list read in one go (binary files,
// layer lists), instead of one allocation each. The waypoints it hands out are ordinary waypoints:
// tables point at them, `delete` ends them, and the block is freed with the last of them once its
// holder has let go, so a pointer held by the viewer or a route stays valid whatever the list does.
class QUORV_API TBloqueBalizas {
 public:
  // The largest block (bytes).
  static constexpr int64_t kMaxBytes = 300000000;

  // Room for n waypoints; null when that needs more than the largest block or the memory is missing.
  static TBloqueBalizas* Create(int32_t n);
  TBloqueBalizas(TBloqueBalizas const&) = delete;
  TBloqueBalizas& operator=(TBloqueBalizas const&) = delete;

  // The block's next waypoint, new, with the parent; null when the block is full.
  TBaliza* New_Waypoint(TElementoGPS* padre);
  int32_t Free_Slots() const { return capacidad_ - usados_; }
  // The holder lets go; the block lives on while any of its waypoints does.
  void Release();

 private:
  friend class TBaliza;
  explicit TBloqueBalizas(int32_t capacidad) : capacidad_(capacidad) {}
  static size_t Cabecera();
  void Suelta_Referencia();

  std::atomic<int32_t> referencias_{1};
  int32_t capacidad_;
  int32_t usados_ = 0;
};

// A waypoint: a named geographic position with a description, an optional time and altitude, a
// symbol, a link, display attributes, an optional proximity alarm and optional attached files. It lives
// in a waypoint list (engine/elements/balizas.h), which is its parent; route points are waypoints too.
class QUORV_API TBaliza : public TElementoGPS {
 public:
  // Bits of the display word.
  static constexpr uint32_t kVerNombre = 1u << 0;
  static constexpr uint32_t kVerDescripcion = 1u << 1;
  static constexpr uint32_t kVerSimbolo = 1u << 2;
  static constexpr uint32_t kVerAltitud = 1u << 3;
  static constexpr uint32_t kVerLink = 1u << 4;
  static constexpr uint32_t kAlarma = 1u << 5;
  static constexpr int kBitDireccion = 8;       // bits 8-15, units of 2 degrees, 255 none
  static constexpr int kBitPosicionTexto = 16;  // bits 16-18
  static constexpr uint32_t kFondoTransparente = 1u << 19;
  static constexpr uint32_t kSimboloNoEncontrado = 1u << 20;
  static constexpr uint32_t kBitGrupoVelocidad = 1u << 21;
  static constexpr int kBitVelocidad = 24;  // bits 24-27, units of 10 km/h
  static constexpr uint32_t kSinDireccion = 255;
  // The presentation byte when the setting "PresentationMode" is negative: name, description, symbol
  // and proximity alarm.
  static constexpr uint32_t kPresentacionDefecto = 39;
  static constexpr int32_t kTamanyoSimboloNuevo = 18;
  static constexpr float kAltitudMinima = -500.0f;
  static constexpr float kAltitudMaxima = 12000.0f;
  static constexpr double kRadioMaximo = 1000000.0;

  explicit TBaliza(TElementoGPS* padre = nullptr);
  TBaliza(TBaliza const& otro);
  // Copies the waypoint; the attachments follow the source (its own copy, or none); a source's
  // polyline replaces this one's by a copy, a source without one leaves this one's in place; the
  // symbol bitmap is looked up again.
  TBaliza& operator=(TBaliza const& otro);
  ~TBaliza() override;
  // Ends the waypoint wherever it lives: on its own, or inside a packed block.
  void operator delete(TBaliza* baliza, std::destroying_delete_t);

  // Look of a template for defaults given before the first waypoint of a file: symbol, colours,
  // display bytes, radius, time, the description when this one has none, and the attachments.
  void Copy_Look(TBaliza const& plantilla);
  // Looks the symbol up once: in the symbol cache, then beside the file that holds the waypoint (a name
  // without extension as ".bmp", then ".png"). A miss is remembered until the symbol changes.
  bool Load_Icon();
  // Name and description without bytes of 128 or more, upper-cased: sort and search keys.
  DString Name_Key() const;
  DString Description_Key() const;
  void Delete_Attachments();
  void Delete_Polyline();
  // -1.0 without direction, else radians.
  float Direction_Radians() const;
  // Drawn at a view scale of p pixels per metre.
  bool Visible_At_Scale(double pixeles_por_metro) const;
  // The proximity radius that applies (metres), 0 when none.
  double Effective_Radius() const;
  // The altitude in the user's altitude unit.
  DString Altitude_Text() const;

  uint32_t Direccion() const { return (pantalla >> kBitDireccion) & 0xFF; }
  uint32_t Posicion_Texto() const { return (pantalla >> kBitPosicionTexto) & 7; }
  uint32_t Velocidad() const { return (pantalla >> kBitVelocidad) & 0xF; }
  bool Tiene_Tiempo() const { return tiempo >= 1.0; }

  // From a plug-in record: the position is moved from WGS 84 to the current datum; a record whose size
  // is not this layout's, or whose position lies outside plus or minus 90 and 180 degrees or does not
  // convert, is refused (false, the waypoint unchanged).
  bool From_Plugin_Record(TPlugInWaypoint const& registro);
  // The record's texts point into this waypoint's own strings, valid while it is unchanged.
  bool To_Plugin_Record(TRegistroBalizaPlugin& registro) const;

  // Colours: RGB 5-6-5 words inside, 24-bit 0x00BBGGRR outside.
  static uint16_t Color_A_565(uint32_t color);
  static uint32_t Color_De_565(uint16_t color);

  // ---- A waypoint made from a found place ----
  // The place's short text becomes the name and its position (altitude included) the waypoint's.
  void From_GeoCode(TGeoCode const& lugar);

  // ---- Element operations ----

  // What the map label does not show: the name unless shown, the altitude, the position, the
  // description unless shown, and with several waypoint files the file it belongs to.
  void Hint_Elemento(DString& texto, TTemps64_UTC tiempo, TPuntoCoord* posicion, TTemps64_UTC tiempo2) override;
  void Nom__Elemento(DString& nombre) override;
  TContenedor* GetContenedor(int32_t subobjeto) override;
  bool CreateContenedor() override;
  void Vacia() override;
  bool Valida(DString& error) override;
  void Cambia_Datums_Todo(int32_t datum_desde, int32_t datum_hacia) override;
  bool Retorna_Val_Campo_Global(TEnumCampo campo, TValCampo& valor, bool en_unidad_usuario, bool con_unidad) override;
  // The position (705) as the shared coordinate page, the attachments (717) as the shared attachment
  // page; the groups 732 to 735 as the shared sub-field page carrying the group's fields.
  TElementoGPS* Retorna_Val_Campo_Elemento(TEnumCampo campo) override;
  // The position grown by the proximity radius.
  bool Incre_Extremos(TRectCoord& rect) override;
  bool Clonate(TTipoObjetoGPS tipo, void* destino) const override;
  TDibIGyMask* GetIcon(int32_t& indice_icono, TStringNomFitx& fitx_icono) override;
  void Obten_Campos_Props(TCampos& campos) override;
  void Obten_Campos_Listas(TCampos& campos) override;
  bool Campo_Global_Editable(TEnumCampo campo) const override;
  bool Modifica_Campo_Global2(TEnumCampo campo, TValCampo& valor, DString& error) override;
  bool Get_Lista_Campo(IDCcoord* dc, TEnumCampo campo, VectorP<TValCampo>& lista) override;
  bool Hay_Lista_Campo(TEnumCampo campo) override;
  TEnumTipoMagnitudes Magnitud_Campo(TEnumCampo campo) override;
  int32_t Dragable(int32_t x, int32_t y) const override;
  bool Aceptas_Drag(TElementoGPS& arrastrado, bool soltando) override;
  void Desplaza_a(TPuntoCoord& nueva, int32_t punto) override;
  bool Inserta_Hijo(TElementoGPS& hijo, TPosInsertaHijo posicion, DString& error) override;
  int32_t PuedeCopiarCortarPegarBorrar() override;
  bool PuedePredeterminar() const override;
  void Predeterminar() override;
  TPuntoCoord* CoordPtr(int32_t punto) override;
  // The position, camera kind 2, no heading (-1) and no speed (-10).
  bool GetCoordsView(int32_t punto, TPuntoCoord& pos, float& rumbo, bool& rota, float& velocidad,
                     int32_t& tipo_camara, int32_t modo, float& escala) override;
  bool SetMenuPopup(TVectorComandas& menu, EFlagsContextMenuElemGPS contexto, int32_t punto) override;
  virtual int32_t Memory_Size();

  // ---- Waypoint file lines and exchange items (engine/elements/balizas_texto.cpp, balizas_gpx.cpp) ----
  // Datum index -1 is the current datum; the coordinate system is that of the file's "U" line.
  bool Read_W_Line(DString const& linea, int32_t datum, DString& error, int32_t sistema);
  bool Read_M_Line(DString const& linea, int32_t datum, DString& error, int32_t sistema);
  bool Read_W_Display(DString const& linea);
  bool Read_Ozi_Line(DString const& linea, int32_t datum, DString& error);
  // The waypoint's lines of a text record ("W", "w" and "a", split at CR and LF); the answer of the
  // last "W" line.
  bool Read_Text_Record(DString const& texto, int32_t datum, DString& error, int32_t sistema);
  // The text record form of `LeeStream`: lines up to the first empty one, each a text record in WGS 84
  // degrees; whether any gave a waypoint.
  bool Read_Text_Stream(TFicheroZKV& fichero);
  // The "W" line and, with extras, the "w" line when the look differs from a new waypoint's and the
  // attachment lines. A target datum of 0 or more converts the position first.
  bool Write_Text(TFicheroZKV& fichero, int32_t sistema, int32_t datum, bool extras) const;
  bool Differs_From_Defaults() const;
  // One child or attribute of a GPX "wpt" or KML "Placemark"; `encontrados` gathers 1 name, 2
  // latitude, 4 longitude; `descender` is cleared for items whose children are not for the waypoint.
  void Set_From_GPX_Child(TItemXML const& item, int32_t& encontrados, bool& descender);
  bool To_GPX_Item(TItemXML& padre, char const* nombre_item, DString& error) const;
  // The binary record of the waypoint container for the stream's version (engine/elements/bwpt.h).
  bool GravaStream(TFicheroStreamElementoGPS& stream) override;
  // The binary record `GravaStream` writes, in the stream's format version (false on a record cut
  // short or out of range), or the text record form.
  bool LeeStream(TFicheroStreamElementoGPS& stream) override;

  // The name is the element's own name string (`nom`).
  DString descripcion;
  TPuntoCoord posicion;
  // Seconds since 1970 UTC; below 1.0 no time.
  double tiempo = 0;
  // 0: small symbol; other values the normal size; -1 for an emptied waypoint.
  int32_t tamanyo_simbolo = kTamanyoSimboloNuevo;
  DString simbolo;
  int32_t indice_spare = -1;
  DString link;
  // The symbol cache's bitmap, not owned; never copied.
  TDibIGyMask* bitmap_simbolo = nullptr;
  uint32_t pantalla = 0;
  // Visibility threshold; 0 or -1 always visible.
  TFloatDec16 escala_minima;
  uint16_t color_fondo = 0;
  uint16_t color_texto = 0;
  // Metres; 0 none.
  TFloatDec16 radio;
  // Geometry attached to the point (the road of the leg a route point starts).
  TPolilineaCoords* polilinea = nullptr;  // owned
  TContenedor* contenedor = nullptr;      // owned

  // The fields a property group stands for (none for other fields).
  static void Campos_Grupo(TEnumCampo grupo, TCampos& campos);

  // ---- Drawing on the map (engine/elements/baliza_pinta.cpp) ----
  // Highlight bits: selected, and the pointer over it.
  static constexpr int32_t kResaltadoSeleccion = 1;
  static constexpr int32_t kResaltadoSobre = 2;
  // Label position 5: centred on the point.
  static constexpr int32_t kTextoCentrado = 5;

  // One waypoint, culled by its minimum scale and by the view (grown by its proximity circle).
  void Paint_Waypoint(IDCcoord& dc, bool nombres, bool descripciones, int32_t resaltado, bool detalle);
  // The drawing at a known pixel; the proximity circle only with a threshold of 2 or more. Without
  // detail the pixel alone, in black.
  void Paint_At(IDCcoord& dc, TPointIG const& pixel, int32_t umbral_circulo, bool nombres, bool descripciones,
                int32_t resaltado, bool detalle);
  void Paint_Markers(IDCcoord& dc, int32_t resaltado, TPointIG const& pixel);
  // The label's rectangle for a position (0 is the setting "TextPos"), the pixel, the text size and
  // the gap between point and label.
  static void Label_Rect(int32_t modo, TRectIG& rect, TPointIG const& pixel, TSizeIG const& tam, int32_t hueco);
  // Whether a symbol was drawn.
  bool Paint_Symbol(IDCcoord& dc, TPointIG const& pixel);
  bool Paint_Symbol_3D(IDCcoord& dc, int32_t resaltado);
  void Paint_Circle(IDCcoord& dc);
  // Names and descriptions allowed, the mode as highlight bits, in detail.
  void Pinta_Elemento(IDCcoord& dc, int32_t modo, TTemps64_UTC tiempo, TParamsSubTDib* params) override;
  // A line from the waypoint to the drag point: black, white in night vision.
  void Pinta_Drag(IDCcoord& dc, TPointIG const& punto, int32_t a, int32_t b) override;
  // The settings "TextPos" of section "Balizas" and "Radio_Default_Balizas_Ruta" of section "Rutas".
  static int32_t Default_Text_Position();
  static double Default_Route_Radius();

 private:
  friend class TBloqueBalizas;
  // The packed block that holds this waypoint; null for one of its own. Never copied.
  TBloqueBalizas* bloque_ = nullptr;
  void Simbolo_Cambiado();
};

// The settings of waypoints (section "Balizas" unless named): "Simbolo" (text, "Waypoint"),
// "Texto_Transp" (on), "Color_Fondo" (0xFFFFFF), "Color" (255), "PresentationMode" (-1), "TextPos" (0),
// "Multiples_WaypointFiles" (off), and "Radio_Default_Balizas_Ruta" of section "Rutas" (50.0 m). A
// member left null goes back to the engine's own setting.
struct QUORV_API TAjustesBalizas {
  TstringConfig* simbolo = nullptr;
  TboolConfig* texto_transp = nullptr;
  TintConfig* color_fondo = nullptr;
  TintConfig* color = nullptr;
  TintConfig* presentation_mode = nullptr;
  TintConfig* text_pos = nullptr;
  TboolConfig* multiples_waypoint_files = nullptr;
  TfloatConfig* radio_default_ruta = nullptr;
};
QUORV_API void Bind_Balizas_Settings(TAjustesBalizas const* ajustes);

// The drawing settings of section "Balizas": "Fuente" (the label font), "Draw_Circle" (on),
// "Circle_Color" (0xFF0000, in 0x00BBGGRR form), "Circle_Thinkness" (1). Null goes back to the engine's
// own.
QUORV_API void Bind_Waypoint_Drawing_Settings(TFontConfig* fuente, TboolConfig* draw_circle, TintConfig* circle_color,
                                              TintConfig* circle_thinkness);
// The label font "Fuente" of section "Balizas", which map point names share with waypoints.
QUORV_API LOGFONTW Waypoint_Label_Font();
