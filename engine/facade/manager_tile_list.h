#pragma once

#include <cstdint>

#include "engine/base/export.h"
#include "engine/base/vectores.h"
#include "engine/elements/elemento_gps.h"

class TMapa;
class TRasterFileTilesMultLayer;

// The list of the tiles of a tiled raster map, shown in the data browser under its map, which makes it
// on first demand and owns it. It keeps the map (its parent), the raster's tile source and the map's
// scale; the tiles themselves are made from the tile source on the first children request.
class QUORV_API TManagerTileList : public TElementoGPS {
 public:
  TManagerTileList(TMapa* mapa, int32_t fuente, float escala);
  ~TManagerTileList() override;

  // Line 173 of the "Menu" section.
  void Nom__Elemento(DString& nombre) override;
  // The tile names of the source, read once and sorted, one tile each; later requests reuse them.
  void ObtenHijos(VectorP<TElementoGPS>& hijos) override;
  int32_t TieneHijos() const override;
  // The list itself or one of its tiles.
  bool Busca_Elemento_GPS(TElementoGPS const& elemento) const override;

  TMapa* Mapa() const;
  // The tiled raster of the map, null when the map holds none (any longer).
  TRasterFileTilesMultLayer* Fuente_Tiles() const;

  int32_t fuente;
  // Metres per pixel of the map.
  float escala;
  VectorP<TElementoGPS> tiles;
  uint8_t tiles_hechos;
};

// One tile of a tile list, named after its file; its parent is the list.
class QUORV_API TManagerTile : public TElementoGPS {
 public:
  static constexpr int32_t kComandaTile = 157;

  TManagerTile(TManagerTileList* lista, char const* nombre);
  ~TManagerTile() override;
  TManagerTile(TManagerTile const&) = delete;
  TManagerTile& operator=(TManagerTile const&) = delete;

  // Icon 2.
  TDibIGyMask* GetIcon(int32_t& indice_icono, TStringNomFitx& fitx_icono) override;
  bool SetMenuPopup(TVectorComandas& menu, EFlagsContextMenuElemGPS flags_menu, int32_t punto) override;
  // The list's scale.
  float GetScaleMPixZooms() const override;
  // The tile's pixels, found by its name in the tile source, in the map's coordinates; false for a
  // name the source does not parse or a map that cannot convert them.
  bool Incre_Extremos(TRectCoord& rect) override;

  TManagerTileList* Lista() const;
};
