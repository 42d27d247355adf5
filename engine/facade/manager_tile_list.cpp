/*
 * Lists the tiles of a map's tiled raster as child elements, made from the file names the raster
 * reports on the first ObtenHijos. A tile stores little more than its name and reaches scale, map
 * and raster through its parent list. The raster is looked up through the map at each use and not
 * kept, so callers must expect null.
 */
#include "engine/facade/manager_tile_list.h"

#include "engine/base/idioma_def_gps.h"
#include "engine/elements/tipo_objeto_gps.h"
#include "engine/facade/vector_comandas.h"
#include "engine/graphics/images/dib_ig_format.h"
#include "engine/maps/mapa.h"
#include "engine/maps/raster/raster_file_tiles.h"

namespace {
constexpr int32_t kIconoTile = 2;
}  // namespace

TManagerTileList::TManagerTileList(TMapa* mapa, int32_t fuente, float escala)
    : TElementoGPS(TipoObj_Generico, mapa), fuente(fuente), escala(escala), tiles(50, 50, true), tiles_hechos(0) {}

TManagerTileList::~TManagerTileList() = default;

void TManagerTileList::Nom__Elemento(DString& nombre) { nombre = TIdiomaDefGPS::Texto('H', 173); }

// The cast holds because the constructor accepts only a TMapa as parent.
TMapa* TManagerTileList::Mapa() const { return static_cast<TMapa*>(const_cast<TElementoGPS*>(padre)); }

TRasterFileTilesMultLayer* TManagerTileList::Fuente_Tiles() const {
  TMapa const* mapa = Mapa();
  if (mapa == nullptr || fuente == 0 || mapa->Image == nullptr) return nullptr;
  // The dynamic cast yields null when the map's image is shown by something other than a tiled
  // raster.
  return dynamic_cast<TRasterFileTilesMultLayer*>(mapa->Image->visor);
}

void TManagerTileList::ObtenHijos(VectorP<TElementoGPS>& lista) {
  if (tiles_hechos == 0) {
    VectorP<DString> nombres(50, 50, true);
    TRasterFileTilesMultLayer const* origen = Fuente_Tiles();
    if (origen != nullptr) origen->List_Tile_Files(nombres, true);
    // The upper bound is inclusive, so an empty list would pass -1.
    if (nombres.Count() > 1) {
      nombres.QuickSort(0, nombres.Count() - 1,
                        [](DString const* a, DString const* b, void*) { return a->Strcmp(b->c_str()); }, nullptr);
    }
    for (int32_t i = 0; i < nombres.Count(); ++i) {
      if (nombres.Exists(i)) tiles.Insert(new TManagerTile(this, nombres[i].c_str()));
    }
    // Set even when no names came back, so later requests do not read the source again.
    tiles_hechos = 1;
  }
  for (int32_t i = tiles.Base(); i < tiles.Base() + tiles.Count(); ++i) {
    // The list receives plain pointers; tiles was built as the owner and keeps the elements.
    if (tiles.Exists(i)) lista.Insert(&tiles[i]);
  }
}

// Before the first request the answer is 1, which avoids reading the source just to show that the
// list can be opened.
int32_t TManagerTileList::TieneHijos() const { return tiles_hechos == 0 ? 1 : tiles.Count(); }

bool TManagerTileList::Busca_Elemento_GPS(TElementoGPS const& elemento) const {
  return &elemento == this || tiles.Find(&elemento) >= 0;
}

TManagerTile::TManagerTile(TManagerTileList* lista, char const* nombre) : TElementoGPS(TipoObj_ManagerTiles, lista) {
  nom = nombre;
}

TManagerTile::~TManagerTile() = default;

TManagerTileList* TManagerTile::Lista() const {
  return static_cast<TManagerTileList*>(const_cast<TElementoGPS*>(padre));
}

TDibIGyMask* TManagerTile::GetIcon(int32_t& indice_icono, TStringNomFitx& /*fitx_icono*/) {
  indice_icono = kIconoTile;
  return nullptr;
}

bool TManagerTile::SetMenuPopup(TVectorComandas& menu, EFlagsContextMenuElemGPS /*flags_menu*/, int32_t /*punto*/) {
  menu.Anyade_Comanda(kComandaTile, false, nullptr, nullptr, nullptr, -1);
  return true;
}

float TManagerTile::GetScaleMPixZooms() const { return Lista() != nullptr ? Lista()->escala : 0.0f; }

bool TManagerTile::Incre_Extremos(TRectCoord& rect) {
  TManagerTileList const* lista = Lista();
  if (lista == nullptr) return false;
  TRasterFileTilesMultLayer const* origen = lista->Fuente_Tiles();
  TMapa const* mapa = lista->Mapa();
  if (origen == nullptr || mapa == nullptr) return false;
  int32_t i = 0;
  int32_t j = 0;
  TRectIGd pixeles;
  // The parser also returns the indices i and j, but only the pixel rectangle is needed to extend
  // rect.
  if (!origen->Parse_Tile_Name(DString(nom).c_str(), i, j, pixeles)) return false;
  return mapa->Incre_Extremos_Pixels(pixeles, rect);
}
