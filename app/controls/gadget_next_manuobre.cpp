/*
 * Shows the picture that a field's value carries or, off roads when that picture is small or
 * absent, a direction arrow over the same bounds. The arrow is held as a member, and Create,
 * SetBounds and Draw each pass their call on to it. Draw reads the field afresh every time, then
 * chooses between the arrow with a corner sign, the picture at its own size and the picture scaled
 * to the content.
 */
#include "app/controls/gadget_next_manuobre.h"

#include <algorithm>

#include "app/shell/tarvik_app.h"
#include "app/uiengine/pdaui_engine.h"
#include "app/uiengine/pdaui_engine_skin_settings.h"
#include "engine/facade/config.h"
#include "engine/graphics/idc.h"
#include "engine/graphics/images/dib_ig.h"
#include "engine/graphics/images/dib_ig_y_mask.h"

namespace {
// Off roads a picture up to this width is a small sign beside the arrow.
constexpr int kSmallPicture = 47;
constexpr int kLeastSide = 32;
constexpr int kOnRoadMode = 1;

float Scale() { return g_PDAUIEngineSkinSettings != nullptr ? g_PDAUIEngineSkinSettings->scale : 1.0f; }

// The picture of w x h fitted into the room keeping its aspect, centred.
TRectIG Fitted(TRectIG const& room, int w, int h) {
  int const rw = room.right - room.left;
  int const rh = room.bottom - room.top;
  // Full width is tried first, full height only if that comes out too tall: 60 x 60 in a room of
  // 100 x 50 gives 100 x 100, then 50 x 50 set 25 in from the left. The 64-bit products cannot
  // overflow, and max keeps an empty picture from dividing by zero.
  int64_t dw = rw;
  int64_t dh = static_cast<int64_t>(h) * rw / std::max(w, 1);
  if (dh > rh) {
    dh = rh;
    dw = static_cast<int64_t>(w) * rh / std::max(h, 1);
  }
  int const l = room.left + static_cast<int>((rw - dw) / 2);
  int const t = room.top + static_cast<int>((rh - dh) / 2);
  return TRectIG(l, t, l + static_cast<int>(dw), t + static_cast<int>(dh));
}
}  // namespace

TGadgetNextManuobre::TGadgetNextManuobre(TTarvikApp* a, TEnumCampo f) : app(a), field(f), arrow(a) {
  int const s = static_cast<int>(Scale());
  padding.left = padding.top = padding.right = padding.bottom = s;
  // Here the scale is applied before the cast, so 1.5 gives 78, while the padding above drops to
  // 1.
  minimumHeight = minimumWidth = static_cast<int>(52 * Scale());
  pack = align = kCenter;
}

TGadgetNextManuobre::~TGadgetNextManuobre() = default;

bool TGadgetNextManuobre::Create(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* up,
                                 TPDAUIEngineXml const* node, TFicheroZKV* stream) {
  bool const ok = TPDAUIEngineElement::Create(e, p, up, node, stream);
  // The arrow gets no skin node of its own, and its result is not used: the base alone decides the
  // return value.
  arrow.Create(e, p, this, nullptr, nullptr);
  return ok;
}

void TGadgetNextManuobre::SetBounds(int l, int t, int w, int h) {
  TPDAUIEngineElement::SetBounds(l, t, w, h);
  arrow.SetBounds(l, t, w, h);
}

void TGadgetNextManuobre::Draw(IDC& dc, int x, int y) {
  if (app == nullptr) return;
  TValCampo value;
  if (!app->Retorna_Val_Campo_Global(field, value, false, false)) value = TValCampo();
  TDibIG* picture = value.icono != nullptr ? &value.icono->Dib : nullptr;
  image = picture;
  int const cl = left + x + borders[kNormal].GetLeftWidth() + padding.left;
  int const ct = top + y + borders[kNormal].GetTopWidth() + padding.top;
  int const w = width - borders[kNormal].GetLeftWidth() - borders[kNormal].GetRightWidth() - padding.left -
                padding.right;
  int const h = height - borders[kNormal].GetTopWidth() - borders[kNormal].GetBottomWidth() - padding.top -
                padding.bottom;
  TRectIG const content(cl, ct, cl + w, ct + h);
  bool const onRoad = app->engine.config != nullptr && static_cast<int>(app->engine.config->OffRoadOnRoadMode) ==
                                                            kOnRoadMode;
  // A missing config counts as off road. Off roads a picture wider than 47 still goes on to the
  // drawing below, as any picture does on roads.
  if (!onRoad && (picture == nullptr || picture->Width() <= kSmallPicture)) {
    if (picture != nullptr) {
      // The sign takes a third of each side: content of 90 x 60 gives 30 x 20 in the top right
      // corner.
      TRectIG const corner(content.right - w / 3, content.top, content.right, content.top + h / 3);
      dc.StretchDIBits_Transparent(corner, TRectIG(0, 0, picture->Width(), picture->AHeight()), *picture, nullptr);
    }
    arrow.Draw(dc, x, y);
    return;
  }
  if (picture == nullptr) return;
  int const pw = picture->Width();
  int const ph = picture->AHeight();
  TRectIG target;
  // A side under 32, or a picture more than 20 pixels taller than the content, goes straight to
  // the fitted branch whatever the alignment.
  if (h >= kLeastSide && w >= kLeastSide && h + 20 >= ph) {
    if (align == kCenter) {
      target = pw > w || ph > h ? Fitted(content, pw, ph)
                                : TRectIG(cl + (w - pw) / 2, ct + (h - ph) / 2, cl + (w - pw) / 2 + pw,
                                          ct + (h - ph) / 2 + ph);
    } else {
      target = content;
      // Wide content is cut to a centred square: 100 x 40 gives 40 x 40 starting 30 in. Tall
      // content is filled whole, without keeping the picture's aspect.
      if (w > h) {
        target.left += (w - h) / 2;
        target.right = target.left + h;
      }
    }
  } else {
    target = Fitted(content, pw, ph);
  }
  TColorIG const key = engine != nullptr ? engine->skinSettings.transparentColor : TColorIG(255, 0, 255);
  dc.StretchDIBits_Transparent(target, TRectIG(0, 0, pw, ph), *picture, &key);
}
