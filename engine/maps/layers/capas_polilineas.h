#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/base/vectores.h"
#include "engine/elements/elemento_gps.h"
#include "engine/maps/layers/capa_polilineas.h"

class TFicheroZKV;

// An ordered set of layers; sets nest through the layers' sub-layers. Every search visits a set's
// layers in order and each layer's sub-layers before the next layer.
class QUORV_API TCapasPolilineas : public TElementoGPS {
 public:
  // The most layers a set of a binary file may hold, and the deepest nesting of its sets.
  static constexpr int32_t kMaxCapas = 100000;
  static constexpr int kMaxProfundidad = 16;
  static constexpr char const* kErrorCorrupto = "Error: Layer file corrupted";

  TCapasPolilineas(TElementoGPS* padre, int flag);
  TCapasPolilineas(TCapasPolilineas const&) = delete;
  TCapasPolilineas& operator=(TCapasPolilineas const&) = delete;
  ~TCapasPolilineas() override;

  // The id of the layer with that name, made when missing (with `id` or, when negative, the next
  // free one); the colours are set when given, alpha is the fraction times 255.
  int32_t Add_Layer(char const* nombre, bool visible, float escala_maxima, uint32_t const* color_pluma,
                    uint32_t const* color_brocha, float alfa, int32_t id_capa);
  TCapaPolilineas* Find_Layer_By_Id(int32_t id);
  int32_t Find_Layer_Id_By_Name(char const* nombre, int32_t defecto);
  // The smallest id from 1 up that no layer of the element's outermost set uses.
  static int32_t Next_Free_Id(TElementoGPS* elemento);
  // Selects the layer and only it at every depth, and makes it visible.
  void Select_Layer(TCapaPolilineas const* capa);
  int32_t Selected_Layer_Id(bool primera_si_ninguna, bool recursivo) const;
  void Switch_All_On();
  bool All_Ids_In_Range(int32_t minimo, int32_t maximo) const;
  float Max_Scale() const;
  void Reload_Icons();
  // With `solo_pois`, the first layer of this set named "POIs"; otherwise every layer at any depth
  // whose set belongs to a layer named "POIs", except inside a set named "POI no seleccionable".
  void Collect_Layers(VectorP<TCapaPolilineas>& destino, bool solo_pois);
  void Copy_From(TCapasPolilineas const& otra);
  int32_t Memory_Size() const;

  // ---- ".qlay" text ----
  // The section reader: from the next line up to "</Layers>" or the end. Always true.
  bool Read_Text(TFicheroZKV& f, char const* carpeta, TSeleccionIdiomaCapas& seleccion, int profundidad = 0);
  void Read_Style_Section(TFicheroZKV& f, TSeleccionIdiomaCapas& seleccion);

  // ---- ".qlayb" binary ----
  bool Read_Binary_File(TStringNomFitx const& nombre, DString& error, char const* carpeta);
  // The set record.
  bool Write_Binary(TFicheroZKV& f, int32_t version) const;
  bool Read_Binary(TFicheroZKV& f, DString& error, char const* carpeta, TSeleccionIdiomaCapas const& seleccion,
                   int profundidad = 0);

  // ---- Element operations ----
  void Nom__Elemento(DString& nombre) override;
  void Vacia() override;
  void ObtenHijos(VectorP<TElementoGPS>& hijos) override;
  int32_t TieneHijos() const override;
  bool Busca_Elemento_GPS(TElementoGPS const& elemento) const override;

  // A table of separately allocated layers, owned.
  VectorP<TCapaPolilineas> capas{0, 10, true};
  uint8_t flag = 0;
  DString carpeta_iconos;

  // The language selection a reader applies to names: a main set's own, else none.
  virtual TSeleccionIdiomaCapas* Seleccion_Idioma() { return nullptr; }

 private:
  int32_t Selected_Recursivo() const;
};

// The extension of layer files.
inline constexpr char const* kExtensionCapasBinarias = "qlayb";
