/*
 * Draws an arrow turned by a direction field that Draw asks the app for each time. Create picks
 * the day or night picture from the page's resources. Draw paints background and border first,
 * then that picture rotated through a matrix or, when there is none, a line arrow in the
 * foreground colour. Without an app, or with a value under -360, the frame stays empty.
 */
#include "app/controls/gadget_arrow_goto.h"

#include <algorithm>
#include <cmath>

#include "app/elements/pdaui_engine_background.h"
#include "app/elements/pdaui_engine_border.h"
#include "app/elements/pdaui_engine_element_page.h"
#include "app/shell/tarvik_app.h"
#include "app/uiengine/pdaui_engine.h"
#include "app/uiengine/pdaui_engine_skin_settings.h"
#include "engine/gl3d/matriz3.h"
#include "engine/graphics/idc.h"
#include "engine/graphics/images/dib_ig.h"

namespace {
constexpr TEnumCampo kFieldDirectionToDestination = 313;
// Below this the engine has no destination.
constexpr double kNoDestination = -360.0;
constexpr int kUnitRadians = 41;
// Transparency wanted, with the alpha given.
constexpr int kRotatedBlitFlags = 33;
constexpr double kPi = 3.14159265358979323846;

// The cast drops the fraction, so a scale of 1.5 counts as 1, as does having no settings.
int SkinScale() {
  return g_PDAUIEngineSkinSettings != nullptr ? static_cast<int>(g_PDAUIEngineSkinSettings->scale) : 1;
}
}  // namespace

TGadgetArrowGoto::TGadgetArrowGoto(TTarvikApp* a) : app(a) {
  int const s = SkinScale();
  padding.left = padding.top = padding.right = padding.bottom = s;
}

bool TGadgetArrowGoto::Create(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* up,
                              TPDAUIEngineXml const* node, TFicheroZKV* stream) {
  bool const ok = TPDAUIEngineElement::Create(e, p, up, node, stream);
  // Bit 0 of the theme mode alone chooses the night picture. The result returned is the base's, so
  // a null picture is no failure: Draw falls back to the drawn arrow.
  bool const night = e != nullptr && (e->skinSettings.themeMode & 1) != 0;
  if (p != nullptr) image = p->resources.GetImage(night ? "commonArrowGotoNight" : "commonArrowGoto");
  return ok;
}

void TGadgetArrowGoto::Draw(IDC& dc, int x, int y) {
  int const state = GetState();
  TRectIG const frame(left + x, top + y, left + x + width, top + y + height);
  backgrounds[state].Draw(dc, frame);
  borders[state].Draw(dc, frame);
  if (app == nullptr) return;
  TValCampo value;
  if (!app->Retorna_Val_Campo_Global(kFieldDirectionToDestination, value, false, false)) value = TValCampo();
  if (value.numero < kNoDestination) return;
  int const l = left + x;
  int const t = top + y;
  if (image != nullptr) {
    // A wide element gets a centred square: 100 x 60 gives a margin of 20 and a square from 20 to
    // 80. A tall element is not narrowed.
    TRectIG square(l, t, l + width, t + height);
    if (width > height) {
      int const margin = (width - height) / 2;
      padding.left = padding.right = margin;
      square.left += margin;
      square.right -= margin;
    }
    // The moving object gives this bearing in degrees under no unit, as the drawn arrow below reads
    // it; only a value marked as radians is taken as such.
    double const angle = value.unidad == kUnitRadians ? value.numero : value.numero * kPi / 180.0;
    // No half turn through OpenGL: its driver maps a turned picture's corners as the canvas does, so
    // one would point the arrow away from the destination.
    if (image->Bits_Per_Pixel() != 16) image->ConvertDIB_16xAlpha();
    TRectIG const source(0, 0, image->Width(), image->AHeight());
    TMatriz3RodAdv rotation(square, source, static_cast<float>(angle));
    TAdvStetchDIBitsData d;
    d.flags = kRotatedBlitFlags;
    d.alpha = 255;
    // Only the address is stored, so the rotation has to stay alive until the blit returns.
    d.matriz = &rotation;
    dc.StretchDIBits_Adv(square, source, *image, &d);
    return;
  }
  int const cl = l + borders[kNormal].GetLeftWidth() + padding.left;
  int const ct = t + borders[kNormal].GetTopWidth() + padding.top;
  int const cw = width - borders[kNormal].GetLeftWidth() - borders[kNormal].GetRightWidth() - padding.left -
                 padding.right;
  int const ch = height - borders[kNormal].GetTopWidth() - borders[kNormal].GetBottomWidth() - padding.top -
                 padding.bottom;
  double const cx = cl + cw / 2.0;
  double const cy = ct + ch / 2.0;
  // The arrow reaches 5/12 of the shorter side each way from the centre: 48 pixels give 20, so an
  // arrow 40 long.
  double const length = std::min(cw, ch) * 5.0 / 12.0;
  // Screen y grows downwards, so the added 90 degrees make 0 point up: cos is 0 and sin is 1,
  // which puts the tail below the centre and the head above it. A value of 90 points right, so
  // angles turn clockwise.
  double const a = (value.numero + 90.0) * kPi / 180.0;
  TPointIG const from(static_cast<int>(std::lround(cx + length * std::cos(a))),
                      static_cast<int>(std::lround(cy + length * std::sin(a))));
  TPointIG const to(static_cast<int>(std::lround(cx - length * std::cos(a))),
                    static_cast<int>(std::lround(cy - length * std::sin(a))));
  dc.SetPen(foregrounds[kNormal], 1, 0);
  dc.SetBrush(foregrounds[kNormal], 0);
  dc.Flecha(from, to, 10, 10, true, 0, -1, 0.25f);
}
