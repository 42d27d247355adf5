#pragma once

#include <atomic>
#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/elements/elemento_gps.h"
#include "engine/graphics/idc.h"

class TCapasPolilineas;
class TDibIGyMask;
class TFicheroZKV;

// The language a multi-language layer name is shown in: the codes of the set's list ("EN,ES,FR") and
// the position in it of the language the engine shows.
struct QUORV_API TSeleccionIdiomaCapas {
  DString lista;
  int32_t indice = 0;
};

// Stores the list and finds in it the engine's language (the last match counts; 0 when none).
QUORV_API void Select_Layer_Language(TSeleccionIdiomaCapas& seleccion, char const* lista);
// A name holding one variant per language ("Road|Carretera") becomes the selected variant, or the
// first when the selection lies outside them; other names stay as they are.
QUORV_API void Layer_Name_For_Language(TSeleccionIdiomaCapas const& seleccion, DString& nombre);
// The name the language file gives a well-known layer id; false for other ids.
QUORV_API bool Default_Layer_Name(int32_t id, DString& nombre);

// The style of a layer, one for the day and one for the night. A colour whose top byte is 0xFF is
// unset: the painters keep the feature's own colour.
struct QUORV_API TEstiloCapa {
  uint32_t color_pluma = 0xFFFFFFFFu;
  uint32_t color_brocha = 0xFFFFFFFFu;
  int8_t estilo_brocha = -1;
  int16_t estilo_linea = 0;
  int16_t alfa = -1;
  int32_t ancho_pluma = 1;
  // A width in map terms; below 0.1 the enclosing layer's counts.
  float ancho = 0.0f;
  // The symbol of point features (a symbol-cache entry), not owned.
  TDibIGyMask* icono = nullptr;
  float limite_1 = -9999.0f;
  float limite_2 = -9999.0f;
};

// The class of a group of map features: every feature carries its layer's id, and the layer says how
// and when they are drawn.
class QUORV_API TCapaPolilineas : public TElementoGPS {
 public:
  // The routing classes of road layers, 0 to 7.
  static constexpr int kClasesRuta = 8;
  static constexpr TEnumCampo kCampoId = 1101;
  static constexpr TEnumCampo kCampoNombre = 1102;
  static constexpr TEnumCampo kCampoIcono = 2319;

  TCapaPolilineas(TCapasPolilineas* padre, int flag);
  TCapaPolilineas(TCapaPolilineas const&) = delete;
  TCapaPolilineas& operator=(TCapaPolilineas const&) = delete;
  ~TCapaPolilineas() override;

  // The night style while night vision is on, else the day style.
  TEstiloCapa& Current_Style();
  TEstiloCapa const& Current_Style() const { return const_cast<TCapaPolilineas*>(this)->Current_Style(); }

  // Whether night vision is on, read from the settings once per process.
  static bool Vision_Nocturna();
  // Forgets what was read, so that the next style request reads the setting again.
  static void Reset_Vision_Nocturna();

  // Whether the layer is shown at a scale (metres per pixel): false when it or an enclosing layer is
  // hidden or switched off, or when one of them has a limit the scale passes. A zoom shift k other
  // than 0 compares with the limits times 2^k (times 0 from a shift of 32 on).
  bool Visible_At_Scale(float escala, int desplazamiento) const;
  // The same in pixels per metre: against the reciprocal limits, the comparisons reversed.
  bool Visible_At_Zoom(float zoom, int desplazamiento) const;
  bool Visible_At_Pixel_Scale(float zoom, int desplazamiento) const { return Visible_At_Zoom(zoom, desplazamiento); }
  // The same on an integer zoom level, against thresholds cached for the last shift asked. Painters on
  // several threads may ask at once: the cache is one atomic word per shift, so a reader sees the
  // thresholds of one shift or computes its own.
  bool Visible_At_Level(int32_t nivel, int desplazamiento) const;
  // The reciprocal limits and the level thresholds (for a shift of 16) from the two scales.
  void Update_Scale_Limits();
  // The current style's width when it is 0.1 or more; with `heredar` an enclosing layer's; else -1.
  float Effective_Width(bool heredar) const;
  float Style_Width(bool heredar) const { return Effective_Width(heredar); }
  // Puts the icon the icon file name names into both styles (none when it is not found).
  void Load_Icon(char const* carpeta);
  // The layer whose sub-layer set holds this one, or null.
  TCapaPolilineas* Parent_Layer() const;
  // This layer or an enclosing one has the id.
  bool Is_Within_Layer(int32_t id_capa) const;
  // The outermost layer set above an element through layers and sets; the element itself when none.
  static TElementoGPS* Top_Layer_Set(TElementoGPS* elemento);
  // The items of the layer and of every layer below it.
  int64_t Total_Item_Count() const;
  // The attributes and a deep copy of the other layer's sub-layers.
  void Copy_From(TCapaPolilineas const& otra);
  // What a copy takes of another layer; item count, code pair, second float, display values and the
  // switched-on flag stay.
  void Copy_Attributes(TCapaPolilineas const& otra);
  // The object code the vector maps keep for a feature type.
  int32_t Object_Code() const { return id; }

  // One layer line of a ".qlay" file (the text after "L...="); false when it has fewer than 2 fields.
  bool Parse_Text_Line(DString const& linea, char const* carpeta, TSeleccionIdiomaCapas const& seleccion);
  // The layer record of a ".qlayb" set of version `version`.
  bool Write_Binary(TFicheroZKV& f, int32_t version) const;
  bool Read_Binary(TFicheroZKV& f, int32_t version, DString& error, char const* carpeta,
                   TSeleccionIdiomaCapas const& seleccion, int profundidad);

  int32_t Memory_Size() const;

  // ---- Element operations ----
  void Nom__Elemento(DString& nombre) override;
  bool Retorna_Val_Campo_Global(TEnumCampo campo, TValCampo& valor, bool en_unidad_usuario, bool con_unidad) override;
  void ObtenHijos(VectorP<TElementoGPS>& hijos) override;
  int32_t TieneHijos() const override;
  TDibIGyMask* GetIcon(int32_t& indice_icono, TStringNomFitx& fitx_icono) override;
  void Obten_Campos_Props(TCampos& campos) override;
  bool Campo_Global_Editable(TEnumCampo campo) const override;
  bool Modifica_Campo_Global2(TEnumCampo campo, TValCampo& valor, DString& error) override;
  bool Get_Lista_Campo(IDCcoord* dc, TEnumCampo campo, VectorP<TValCampo>& lista) override;
  bool Visible_Modificable() override { return true; }
  void Visible_Modificado() override;
  void TeModifique() override;
  bool SetMenuPopup(TVectorComandas& menu, EFlagsContextMenuElemGPS flags, int32_t punto) override;

  int32_t id = 9000;
  DString nombre_fuente;
  uint8_t seleccionada = 0;
  TEstiloCapa estilo_dia;
  TEstiloCapa estilo_noche;
  int16_t valor_visual_1 = 0;
  int16_t valor_visual_2 = 0;
  int8_t valor_visual_3 = 0;
  float escala_minima = 0.0f;
  float escala_maxima = 0.0f;
  float inversa_minima = 0.0f;
  float inversa_maxima = 0.0f;
  uint8_t hay_limite = 0;
  uint8_t hay_minimo = 0;
  uint8_t hay_maximo = 0;
  DString fichero_icono;
  float valor_float = 0.0f;
  int8_t clase_ruta = 0;
  // Nonzero: the names of the layer's single points are written in normal drawing.
  int8_t valor_dibujo = 1;
  int32_t tipo_global = -1;
  int32_t cuenta_items = 0;
  // Owned; its parent is this layer.
  TCapasPolilineas* subcapas = nullptr;
  uint8_t subcapas_visibles = 1;
  // High half first.
  int32_t par_codigo[2] = {-1, -1};
  int32_t opciones_relleno = 0;
  // In map altitude units: the extrusion height of the layer's features in 3D views.
  float segundo_valor_float = 0.0f;
  uint8_t encendida = 1;
  int16_t octavo_valor = 11;
  // The painters' objects, kept in step with the brush colour and style.
  TBrushIG brocha;
  TPenIG pluma;

 private:
  struct Umbrales {
    int32_t desplazamiento;
    int32_t minimo;
    int32_t maximo;
  };
  Umbrales Calcula_Umbrales(int desplazamiento) const;
  bool Pasa_Limites_Nivel(int32_t nivel, int desplazamiento) const;
  // Stores a whole set of thresholds; without `esperar` it gives up while another writer is at work.
  bool Publica_Umbrales(Umbrales const& u, bool esperar) const;
  void Actualiza_Brocha();

  // The level thresholds of the last shift asked, behind a sequence word: odd while a writer changes
  // them, so that a reader takes a whole set or computes its own.
  mutable std::atomic<uint32_t> secuencia_umbrales_{0};
  mutable std::atomic<int32_t> desplazamiento_umbrales_{16};
  mutable std::atomic<int32_t> umbral_minimo_{0};
  mutable std::atomic<int32_t> umbral_maximo_{0};
};
