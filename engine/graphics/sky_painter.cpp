/*
 * Fills the rows above the horizon from the settings. Paint first asks for the lower colour, which
 * in picture mode triggers the single load, so the loaded flag is settled before the upper colour
 * and the panorama depend on it. It then draws the sky, lays the dark band over its top and fades
 * lines into the rows below. The picture, its flag and its two sampled colours persist between
 * paints.
 */
#include "engine/graphics/sky_painter.h"

#include "engine/base/dstring.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/facade/config.h"
#include "engine/gl3d/vector2d.h"
#include "engine/graphics/idc_quorv_gps.h"
#include "engine/graphics/images/dib_ig.h"
#include "engine/graphics/images/dib_ig_format.h"
#include "engine/graphics/rect_ig.h"

namespace {

// The plain copy raster operation of bitmap blits.
constexpr int kSrcCopy = 0x00CC0020;
constexpr double kUnoEntreDosPi = 0.15915494309189535;

}  // namespace

TSkyPainter::~TSkyPainter() { delete sky_bitmap; }

int TSkyPainter::Sky_Mode() {
  TConfig& config = TConfig::Global();
  if (static_cast<int>(config.Vision_Nocturna) != 0) return 3;
  return static_cast<int>(config.Tipo_Fondo_3D);
}

TColorIG TSkyPainter::Lower_Colour() {
  TConfig& config = TConfig::Global();
  switch (Sky_Mode()) {
    case 1:
      return config.Color_Degradado_Abajo4.AsTColorIG();
    case 2:
      Load_Bitmap();
      return loaded ? lower_bitmap_colour : config.Color_Degradado_Abajo4.AsTColorIG();
    case 3:
      return Night_Colour();
    default:
      return config.Color_Degradado_Abajo4.AsTColorIG();
  }
}

// Does not load the picture itself, so in picture mode it relies on Lower_Colour having run first,
// as it has in Paint.
TColorIG TSkyPainter::Upper_Colour() {
  TConfig& config = TConfig::Global();
  switch (Sky_Mode()) {
    case 1:
      return config.Color_Degradado_Arriba4.AsTColorIG();
    case 2:
      return loaded ? upper_bitmap_colour : config.Color_Degradado_Abajo4.AsTColorIG();
    case 3:
      return Night_Colour();
    default:
      return config.Color_Degradado_Abajo4.AsTColorIG();
  }
}

void TSkyPainter::Load_Bitmap() {
  // The bitmap object marks that the one attempt was made, whatever came of it.
  if (sky_bitmap != nullptr) return;
  sky_bitmap = new TDibIG();
  TStringNomFitx nombre(TConfig::Global().Dibujo_Fondo_3D.c_str());
  if (nombre.IsEmpty()) return;
  if (!nombre.Path_Absoluto()) {
    nombre.Set_Path_Exe();
    nombre.cd("symbols\\sky", true);
  }
  TDibIGformat leido;
  DString error;
  if (!leido.Lee(nombre.c_str(), error)) return;
  sky_bitmap->Swap(leido);
  // A picture served in pieces by a raster viewer leaves no pixels here: it cannot be a sky.
  if (!sky_bitmap->Es_Ok(1) || !sky_bitmap->ConvertDIB_Bits(16, 565)) {
    sky_bitmap->Deletea();
    return;
  }
  // Top row first, so that every back end shows the picture upright and row 0 is its top.
  sky_bitmap->SetYDirection(false, 0);
  // Set only once the pixels are usable; a non-null sky_bitmap alone may be an empty object left
  // by a failed attempt.
  loaded = true;
  upper_bitmap_colour = sky_bitmap->GetPixel(0, 0);
  lower_bitmap_colour = sky_bitmap->GetPixel(0, sky_bitmap->AHeight() - 1);
}

void TSkyPainter::Paint(IDC_QuorvGPS& dc) {
  TColorIG const abajo = Lower_Colour();
  // Comes before the early return below, so a frame with no sky rows still gets its fog colour.
  dc.fog_color = static_cast<int>(abajo.color);
  int h = 0;
  if (dc.mode == 1) {
    h = dc.horizon_row;
  } else if (dc.mode == 2) {
    h = dc.far_row + 5;
  }
  if (h < 1) return;

  TRectIG area = dc.GetClientRectV();
  // Saved before area.bottom is cut to the horizon, because the fade is clipped against the full
  // client height.
  int const fondo = area.bottom;
  area.bottom = h;
  dc.SetPen(abajo, 1, 0);
  dc.SetBrush(abajo, 0);
  int const r1 = dc.band_rows[0];
  int const r2 = dc.band_rows[1];

  TConfig& config = TConfig::Global();
  int const modo = Sky_Mode();
  if (modo == 1) {
    TColorIG arriba = config.Color_Degradado_Arriba4.AsTColorIG();
    TColorIG abajo_gradiente = config.Color_Degradado_Abajo4.AsTColorIG();
    dc.RectangleGradient(TRectIG(area.left, r1, area.right, h), true, arriba, abajo_gradiente);
  } else if (modo == 2 && loaded) {
    Panorama(dc, area.left, r1, area.right, h);
  } else {
    // Plain and night skies, and also picture mode when no picture could be loaded.
    dc.Rectangle(area);
  }

  if (r1 > 0) {
    TColorIG negro = TColoresIG::F_Black();
    TColorIG superior = Upper_Colour();
    dc.RectangleGradient(TRectIG(area.left, r2, area.right, r1), true, negro, superior);
    if (r2 > 0) {
      dc.SetPen(negro, 1, 0);
      dc.SetBrush(negro, 0);
      dc.Rectangle(TRectIG(area.left, area.top, area.right, r2));
      // The fade below passes no colour to LineAlpha, so the lower colour is selected again after
      // the black fill.
      dc.SetPen(abajo, 1, 0);
      dc.SetBrush(abajo, 0);
    }
  }

  if (dc.mode == 2) return;
  int const n = dc.display_scale >= 2 ? 32 : 16;
  int const paso = 256 / n;
  // With n = 16 the step is 16: row h gets alpha 239 and row h + 14 the last, 15.
  for (int i = 1; i < n; ++i) {
    int const fila = h + i - 1;
    if (fila < 0 || fila >= fondo) continue;
    dc.LineAlpha(area.left, fila, area.right, fila, 255 - i * paso);
  }
}

// Multiplying the angle by four makes the picture span a quarter turn. For left 0, right 800 and a
// rotation of pi/8, f is 0.25 and d is 200: one copy covers 200 to 1000, the second -600 to 200,
// filling the gap on the left.
void TSkyPainter::Panorama(IDC_QuorvGPS& dc, int left, int top, int right, int bottom) {
  float a = dc.rotation;
  NormalizeAnglePi(a);
  a *= 4.0f;
  NormalizeAnglePi(a);
  double f = a * kUnoEntreDosPi;
  if (f < 0.0) f += 1.0;
  int const d = static_cast<int>((right - left) * f);
  TRectIG const origen = sky_bitmap->Rect();
  dc.StretchDIBits(TRectIG(left + d, top, right + d, bottom), origen, *sky_bitmap, kSrcCopy);
  if (d != 0) dc.StretchDIBits(TRectIG(2 * left - right + d, top, left + d, bottom), origen, *sky_bitmap, kSrcCopy);
}
