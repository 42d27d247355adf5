/*
 * Paints a status box by giving pen, brush and text background one colour, then writes the text as
 * UTF-8; the context keeps these settings afterwards.
 */
#include "engine/graphics/info_box.h"

#include "engine/base/code_pages.h"
#include "engine/base/color_ig.h"
#include "engine/base/dstring.h"
#include "engine/graphics/idc.h"
#include "platform/wintypes.h"

void DrawInfoBox(IDC& dc, TRectIG const& rect, char16_t const* texto, char16_t const* aviso) {
  // The third is truncated: a height of 100 gives 33, so the box runs from top + 66 to top + 99.
  int const tercio = (rect.bottom - rect.top) / 3;
  TRectIG caja(rect.left, rect.top + 2 * tercio, rect.right, rect.top + 3 * tercio);
  bool const hay_aviso = aviso != nullptr && aviso[0] != 0;
  TColorIG const color = hay_aviso ? TColoresIG::F_LtRed() : TColoresIG::F_LtCyan();
  dc.SetPen(color, 1, 0);
  dc.SetBrush(color, 0);
  dc.Rectangle(caja);
  dc.SetBkColor(color);
  dc.SetFont("Arial", 11, 0, 0, 0, 0, false, false, 0.0f);
  dc.SetTextColor(TColoresIG::F_Black());
  if (texto == nullptr || texto[0] == 0) return;
  // The drawing API takes text in a code page; UTF-8 carries every character of the wide text.
  DString bytes;
  bytes.SetCodepage(TCodePages::kUtf8);
  bytes.Lee_Unicode(texto);
  TRectIG dentro(caja.left + 1, caja.top, caja.right, caja.bottom - 1);
  dc.DrawTextW(bytes.c_str(), -1, dentro, DT_BOTTOM, TCodePages::kUtf8);
}
