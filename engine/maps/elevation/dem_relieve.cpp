// The coloured relief map of an elevation grid: its calibration over the grid, its image sharing the
// grid reader's viewer with the colour filter, and its drawing.

#include <cmath>

#include "engine/base/monitor_proc.h"
#include "engine/base/var_config.h"
#include "engine/facade/config.h"
#include "engine/geo/datum.h"
#include "engine/geo/punto_coord.h"
#include "engine/graphics/idc_coord.h"
#include "engine/maps/elevation/dem.h"
#include "engine/maps/elevation/filtro_dib_dem.h"
#include "engine/maps/elevation/imagen_relieve.h"
#include "engine/maps/elevation/relieve_ajustes.h"
#include "engine/maps/mapa.h"
#include "engine/maps/mapa_ajustes.h"
#include "engine/maps/raster/visor_grandes_bitmaps.h"

TImagenRelieve::~TImagenRelieve() {
  // The viewer draws through the filter until it is gone.
  Deletea();
  filtro_propio.reset();
}

// Acts only when the relief image shows the very viewer the reader holds and does not own it yet.
// The ownership flag is moved, not copied, so two owners never close one viewer. The colour filter
// moves with it because the viewer goes on drawing through it.
void Tdem::Hand_Over_Viewer() {
  if (Reader == nullptr || Reader->visor == nullptr || Relief_Map == nullptr) return;
  auto* imagen = dynamic_cast<TImagenRelieve*>(Relief_Map->Image);
  if (imagen == nullptr || imagen->visor != Reader->visor || imagen->visor_propio != 0) return;
  imagen->visor_propio = Reader->visor_propio;
  Reader->visor_propio = 0;
  if (Colour_Filter != nullptr) {
    imagen->filtro_propio.reset(Colour_Filter);
    Colour_Filter = nullptr;
  }
}

// Refits the map from three cells forming a right triangle, which is enough to fix an affine
// transform. A grid of 1000 x 500 cells uses (100, 50), (900, 450) and (100, 450).
void Tdem::Calibrate_Relief_Map(TMapa& mapa) {
  mapa.Projection.Assign(&Projection);
  mapa.Calibration.Clear(true);
  mapa.Main_Polygon_Bitmap.Clear(true);
  mapa.Main_Polygon.Vacia();
  mapa.Bitmap_Width = Columns;
  mapa.Bitmap_Height = Rows;
  auto const x1 = static_cast<int32_t>(0.1 * Columns);
  auto const y1 = static_cast<int32_t>(0.1 * Rows);
  auto const x2 = static_cast<int32_t>(0.9 * Columns);
  auto const y2 = static_cast<int32_t>(0.9 * Rows);
  int32_t const pixeles[3][2] = {{x1, y1}, {x2, y2}, {x1, y2}};
  for (auto const& p : pixeles) {
    TPuntoCoord coord;
    // A cell without a coordinate is left out, so fewer than three points may reach the check
    // below, and the fit runs only if that check passes.
    if (!Cell_Coord(p[0], p[1], coord)) continue;
    auto* punto = new TPuntoUnion;
    punto->pixel_x = p[0];
    punto->pixel_y = p[1];
    punto->coord.Set_Coord(coord);
    mapa.Calibration.Insert(punto);
  }
  mapa.Datum = Datums_Engine().Current_Index();
  DString error;
  if (mapa.Check_Calibration(error)) mapa.Fit_Calibration();
}

// With `forzar` the map object and the colour filter are kept, while the calibration, the names
// and the image are made again.
void Tdem::Create_Relief_Map(bool forzar, TMonitorProc* monitor) {
  if (Relief_Map != nullptr && !forzar) return;
  if (monitor != nullptr) monitor->Set_Texto_Proceso("Creating ipsometric colors...");
  if (Relief_Map == nullptr) {
    Relief_Map = new TMapa(this);
    // Marks only a map made here; one handed to the grid from outside, as a relief does with
    // itself, stays unmarked.
    relief_map_owned = true;
  }
  TMapa& mapa = *Relief_Map;
  Calibrate_Relief_Map(mapa);
  mapa.nom = nom;
  mapa.Image_File = nom;
  if (Reader == nullptr) return;
  if (Reader->visor == nullptr) {
    // A grid read whole into memory has no viewer to share: its relief draws nothing.
    reader_shared = false;
    return;
  }
  // The old image goes, not the viewer it shared.
  auto* imagen = new TImagenRelieve;
  imagen->Set_Visor(Reader->visor, false);
  imagen->nombre = nom;
  // Both pointers usually name the same object, as set below, so the drawn image is deleted only
  // when it is a separate one.
  if (mapa.Drawn_Image != static_cast<TDibIG*>(mapa.Image)) delete mapa.Drawn_Image;
  delete mapa.Image;
  mapa.Image = imagen;
  mapa.Drawn_Image = imagen;
  reader_shared = true;
  mapa.Update_Whole_World();
  if (Colour_Filter == nullptr) {
    // Twice the cell size, because the slope is taken between rows two cells apart; a cell of 30.9
    // m gives 61.
    Colour_Filter = new TFiltroDibDem(Little_Endian != 0, static_cast<int32_t>(2.0 * Cell_Size_Metres), No_Data);
  }
  imagen->Aplica_Filtro(Colour_Filter);
}

void Tdem::Paint(IDCcoord& dc, int32_t, TParamsSubTDib* params) {
  if (!Pintar_Grid_Todo_DEM_Setting()) return;
  // The first paint makes the map, even when the next line then leaves the drawing to the map
  // view.
  if (Relief_Map == nullptr) Create_Relief_Map(false, nullptr);
  if (Relief_Map == nullptr || Relief_Map->Image == nullptr || static_cast<bool>(TConfig::Global().Dems_as_Maps)) return;
  bool const halftone = Pintar_Mapas_Halftone_Setting() && !dc.IsInteracting();
  Relief_Map->Paint(dc, nullptr, 0, halftone, nullptr, 0, params, 2, 255);
}

void Tdem::Reset_Relief_Filter(int tipo) {
  if (Relief_Map != nullptr && Relief_Map->Image != nullptr) Relief_Map->Image->ResetFiltro(tipo);
}
