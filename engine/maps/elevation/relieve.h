#pragma once

#include <cstdint>

#include "engine/base/export.h"
#include "engine/maps/mapa.h"

class IDCcoord;
class Tdem;
class TParamsSubTDib;
class TPuntoCoord;
class TRectCoord;

// A relief: an elevation grid opened by the user or the document, shown as a map in hypsometric
// colours. The relief owns its grid and is the grid's relief map, so the grid's coloured image is
// this map's image. A relief is never saved.
class QUORV_API TRelieve : public TMapa {
 public:
  explicit TRelieve(TElementoGPS* padre);
  // The grid goes under the element's write lock, then the map part.
  ~TRelieve() override;
  TRelieve(TRelieve const&) = delete;
  TRelieve& operator=(TRelieve const&) = delete;

  // ---- Element and map operations, in slot order ----
  void Pinta_Elemento(IDCcoord& dc, int32_t modo, TTemps64_UTC tiempo, TParamsSubTDib* params) override;
  // The altitude under the point in the user's unit; empty where the grid has none.
  void Hint_Elemento(DString& texto, TTemps64_UTC tiempo, TPuntoCoord* posicion, TTemps64_UTC tiempo2) override;
  // The file name with extension; for a name holding "|", the part after the last one.
  void Nom__Elemento(DString& nombre) override;
  void Vacia() override;
  bool GravateComo(TStringNomFitx const&, DString&, TMonitorProc*, char const*) override { return false; }
  bool Lee(TStringNomFitx const& nombre, DString& error, TMonitorProc* monitor) override;
  // "3DR" is refused at once; the grid files and the plug-ins' relief and elevation types go to
  // `Load_Grid`; any other extension is an unknown map file type.
  bool LeeEx(TStringNomFitx const& nombre, DString& error, TMonitorProc* monitor, bool solo_cabecera,
             char const* opciones) override;
  bool Es_Vacio() const override { return Grid == nullptr; }
  // Grids not in the own header format are saved as an "HDR" grid.
  TStringNomFitx Get_Nom_Guardar_Como() override;
  void Cambia_Datums_Todo(int32_t datum_desde, int32_t datum_hacia) override;
  bool Retorna_Val_Campo_Global(TEnumCampo campo, TValCampo& valor, bool en_unidad_usuario, bool con_unidad) override;
  bool Incre_Extremos(TRectCoord& rect) override;
  TDibIGyMask* GetIcon(int32_t& indice_icono, TStringNomFitx& fitx_icono) override;
  bool NombreElemNatural() const override;
  bool RequierePreguntarProy(TStringNomFitx const& nombre) const override;
  void Obten_Campos_Props(TCampos& campos) override;
  bool Modificado() const override;
  bool Aceptas_Drag(TElementoGPS&, bool) override { return false; }
  bool SetMenuPopup(TVectorComandas& menu, EFlagsContextMenuElemGPS flags_menu, int32_t punto) override;
  // Makes the grid's coloured image again.
  bool Load_Image(int32_t flags, DString& error, bool* falta_fichero, int32_t progreso, void* arg_progreso,
                  char const* opciones) override;
  TRelieve* As_Relieve() override { return this; }

  // ---- The relief's own ----
  // Replaces the grid by one read from the file; on success the relief takes the name.
  bool Load_Grid(TStringNomFitx const& nombre, DString& error, TMonitorProc* monitor, bool solo_cabecera,
                 char const* opciones);
  // Bilinear altitude in metres; the default without a grid or outside it.
  float Altitude_At(TPuntoCoord const& punto, float defecto) const;
  // `margen` accepts a point up to one cell outside the grid; `con_datos` refuses a no-data cell.
  bool Covers(TPuntoCoord const& punto, bool margen, bool con_datos) const;
  bool Min_Max(TRectCoord const& rect, float& minimo, float& maximo) const;
  // The grid drawn whole, while the relief is visible.
  void Paint_Grid(IDCcoord& dc, int32_t segundo, TParamsSubTDib* params);

  // Field of the file name.
  static constexpr TEnumCampo kCampoNombre = 1601;

  // Owned; null while no grid is loaded.
  Tdem* Grid;

 private:
  void Borra_Grid();
};
