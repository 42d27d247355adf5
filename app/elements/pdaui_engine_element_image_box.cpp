#include "app/elements/pdaui_engine_element_image_box.h"

#include <algorithm>
#include <cstdint>

#include "app/elements/pdaui_engine_widget_fields.h"
#include "app/uiengine/pdaui_engine.h"
#include "app/uiengine/pdaui_engine_xml.h"
#include "engine/base/fichero_zkv.h"
#include "engine/graphics/idc.h"
#include "engine/graphics/images/dib_ig.h"

using namespace widget_fields;

namespace {

TPDAUIEngineElement* MakeImageBox() { return new TPDAUIEngineElementImageBox; }
TPDAUIEngineElement* MakeImageAnimatedBox() { return new TPDAUIEngineElementImageAnimatedBox; }
TPDAUIEngineElement* MakeImageList() { return new TPDAUIEngineElementImageList; }

// The factory's rows of the picture elements.
bool const kRegistered = [] {
  TPDAUIEngine::RegisterElementClass("imagebox", &MakeImageBox);
  TPDAUIEngine::RegisterElementClass("imageanimatedbox", &MakeImageAnimatedBox);
  TPDAUIEngine::RegisterElementClass("imagelist", &MakeImageList);
  return true;
}();

float ScaleOf(float own, TPDAUIEngine const* engine) { return own > 0.1f ? own : SkinScale(engine); }

TColorIG const* Transparent(TPDAUIEngine const* engine) {
  TPDAUIEngineSkinSettings const* settings = Settings(engine);
  return settings != nullptr ? &settings->transparentColor : nullptr;
}

// Frame n of a strip whose frames are `side` wide, shifted right by `shift` columns, kept inside the
// image; empty when none of it lies in the image (an index or frame past the strip, or a frame count
// the skin got wrong), so that nothing outside the picture is ever read.
TRectIG FrameSource(TDibIG const& image, int64_t side, int64_t height, int64_t n, int64_t shift) {
  int64_t const l = side * n + shift;
  int64_t const r = std::min<int64_t>(side * (n + 1) + shift, image.Width());
  int64_t const b = std::min<int64_t>(height, image.AHeight());
  if (n < 0 || side <= 0 || b <= 0 || l >= r) return TRectIG(0, 0, 0, 0);
  return TRectIG(Clamp(l), 0, Clamp(r), Clamp(b));
}

}  // namespace

// ---- Image box ----

TPDAUIEngineElementImageBox::TPDAUIEngineElementImageBox() : maintainAspect(false), imageScale(0.0f) {
  (void)kRegistered;
  tag = "imagebox";
  pack = kStretch;
  align = kStretch;
}

TPDAUIEngineElementImageBox::~TPDAUIEngineElementImageBox() = default;

bool TPDAUIEngineElementImageBox::Create(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* up,
                                         TPDAUIEngineXml const* node, TFicheroZKV* stream) {
  bool ok = TPDAUIEngineElement::Create(e, p, up, node, stream);
  if (stream != nullptr) {
    ok = ok && ReadBool(*stream, maintainAspect) && ReadFloat(*stream, imageScale);
  } else if (node != nullptr) {
    maintainAspect = node->GetAttributeBool("maintainAspect", maintainAspect);
    imageScale = node->GetAttributeFloat("imageScale", imageScale, ThemeMode(engine));
  }
  if (SkinScale(engine) > 1.9f) imageScale = 0.0f;
  return ok;
}

float TPDAUIEngineElementImageBox::ImageScale() const { return ScaleOf(imageScale, engine); }

int TPDAUIEngineElementImageBox::PreferredSize(float s, int pictureExtent, int before, int after, int minimum,
                                               int maximum) const {
  int const b = borders[kNormal].width;
  if (image == nullptr) return Clamped(int64_t{before} + 2 * int64_t{b} + after, minimum, maximum);
  float const v = static_cast<float>(b) + static_cast<float>(before) + static_cast<float>(pictureExtent) * s +
                  static_cast<float>(b) + static_cast<float>(after);
  return Clamped(Truncated(v), minimum, maximum);
}

int TPDAUIEngineElementImageBox::GetPreferredHeight(int /*width*/) {
  return PreferredSize(ImageScale(), image != nullptr ? image->AHeight() : 0, padding.top, padding.bottom,
                       minimumHeight, maximumHeight);
}

int TPDAUIEngineElementImageBox::GetPreferredWidth(int /*height*/) {
  return PreferredSize(ImageScale(), image != nullptr ? image->Width() : 0, padding.left, padding.right,
                       minimumWidth, maximumWidth);
}

void TPDAUIEngineElementImageBox::Draw(IDC& dc, int x, int y) {
  TRectIG const outer = Outer(*this, x, y);
  TRectIG const content = Content(*this, outer);
  // Only a focusable picture shows that it is pressed, focused or hovered; any shows that it is off.
  int const state = !enabled ? kDisabled : (isFocusable ? GetState() : kNormal);
  TRectIG inner = outer;
  TPDAUIEngineBackground::FitInsideBorder(inner, borders[state]);
  backgrounds[state].Draw(dc, inner);
  borders[state].Draw(dc, outer);

  // A picture without area has no proportions to keep.
  if (image == nullptr || image->Width() <= 0 || image->AHeight() <= 0) return;
  float const s = ImageScale();
  float const w = static_cast<float>(image->Width()) * s;
  float const h = static_cast<float>(image->AHeight()) * s;
  float const aspect = static_cast<float>(image->Width()) / static_cast<float>(image->AHeight());
  int64_t const cw = int64_t{content.right} - content.left;
  int64_t const ch = int64_t{content.bottom} - content.top;
  int64_t l = content.left;
  int64_t t = content.top;
  int64_t r = Truncated(static_cast<float>(content.left) + w);
  int64_t b = Truncated(static_cast<float>(content.top) + h);
  if (b - t > ch) {
    b = content.bottom;
    if (maintainAspect) r = Truncated(static_cast<float>(content.left) + static_cast<float>(ch) * aspect);
  }
  if (r - l > cw) {
    r = content.right;
    if (maintainAspect) b = Truncated(static_cast<float>(content.top) + static_cast<float>(cw) / aspect);
  }
  bool const centreStretch = maintainAspect;
  if (align == kCenter || (align == kStretch && centreStretch)) {
    int64_t const dx = (cw - (r - l)) / 2;
    l += dx;
    r += dx;
  } else if (align == kEnd) {
    int64_t const dx = content.right - r;
    l += dx;
    r += dx;
  }
  if (pack == kCenter || (pack == kStretch && centreStretch)) {
    int64_t const dy = (ch - (b - t)) / 2;
    t += dy;
    b += dy;
  } else if (pack == kEnd) {
    int64_t const dy = content.bottom - b;
    t += dy;
    b += dy;
  }
  dc.StretchDIBits_Transparent(TRectIG(Clamp(l), Clamp(t), Clamp(r), Clamp(b)), image->Rect(), *image,
                               Transparent(engine));
}

void TPDAUIEngineElementImageBox::CopyFrom(TPDAUIEngineElement const& from) {
  TPDAUIEngineElement::CopyFrom(from);
  auto const* f = dynamic_cast<TPDAUIEngineElementImageBox const*>(&from);
  if (f == nullptr) return;
  maintainAspect = f->maintainAspect;
  imageScale = f->imageScale;
}

void TPDAUIEngineElementImageBox::Save(TFicheroZKV& f) {
  TPDAUIEngineElement::Save(f);
  f << maintainAspect << imageScale;
}

// ---- Animated box ----

TPDAUIEngineElementImageAnimatedBox::TPDAUIEngineElementImageAnimatedBox()
    : repeat(false), frames(2), animatedImageScale(0.0f), currentFrame(0) {
  tag = "imageanimatedbox";
  timerInterval = 50;
  pack = kCenter;
  align = kCenter;
}

TPDAUIEngineElementImageAnimatedBox::~TPDAUIEngineElementImageAnimatedBox() = default;

bool TPDAUIEngineElementImageAnimatedBox::Create(TPDAUIEngine* e, TPDAUIEngineElementPage* p,
                                                 TPDAUIEngineElement* up, TPDAUIEngineXml const* node,
                                                 TFicheroZKV* stream) {
  bool ok = TPDAUIEngineElementImageBox::Create(e, p, up, node, stream);
  if (stream != nullptr) {
    ok = ok && ReadBool(*stream, repeat) && ReadInt(*stream, frames) && ReadFloat(*stream, animatedImageScale);
  } else if (node != nullptr) {
    repeat = node->GetAttributeBool("repeat", repeat);
    frames = node->GetAttributeInt("frames", frames, 1.0f, 0);
    animatedImageScale = node->GetAttributeFloat("imageScale", animatedImageScale, ThemeMode(engine));
  }
  if (SkinScale(engine) > 1.9f) animatedImageScale = 0.0f;
  return ok;
}

int TPDAUIEngineElementImageAnimatedBox::GetPreferredHeight(int /*width*/) {
  return PreferredSize(ScaleOf(animatedImageScale, engine), image != nullptr ? image->AHeight() : 0, padding.top,
                       padding.bottom, minimumHeight, maximumHeight);
}

int TPDAUIEngineElementImageAnimatedBox::GetPreferredWidth(int /*height*/) {
  return PreferredSize(ScaleOf(animatedImageScale, engine), image != nullptr ? image->AHeight() : 0,
                       padding.left, padding.right, minimumWidth, maximumWidth);
}

void TPDAUIEngineElementImageAnimatedBox::Draw(IDC& dc, int x, int y) {
  DrawFrame(dc, x, y);
  if (image == nullptr) return;
  TRectIG const content = Content(*this, Outer(*this, x, y));
  float const skin = SkinScale(engine);
  float const side = static_cast<float>(image->AHeight());
  int const frameHeight = Truncated(std::min(static_cast<float>(maximumHeight) / skin, side));
  int const frameWidth = Truncated(std::min(static_cast<float>(maximumWidth) / skin, side));
  // The strip's frames are read one column to the right of their own.
  TRectIG const source = FrameSource(*image, frameWidth, frameHeight, currentFrame, 1);
  if (source.right > source.left) {
    TRectIG const dest(Clamp(int64_t{content.left} - 1), Clamp(int64_t{content.top} - 1),
                       Clamp(int64_t{content.right} - 1), Clamp(int64_t{content.bottom} - 1));
    dc.StretchDIBits_Transparent(dest, source, *image, Transparent(engine));
  }
  if (!timerRunning && timerInterval != 0) StartTimer();
}

void TPDAUIEngineElementImageAnimatedBox::OnTimer(uint32_t /*lastTick*/, uint32_t /*now*/) {
  // A count below 1 still plays the first frame only, never walking past the strip.
  ++currentFrame;
  if (currentFrame >= std::max(frames, 1)) currentFrame = 0;
  Invalidate();
}

void TPDAUIEngineElementImageAnimatedBox::CopyFrom(TPDAUIEngineElement const& from) {
  TPDAUIEngineElementImageBox::CopyFrom(from);
  auto const* f = dynamic_cast<TPDAUIEngineElementImageAnimatedBox const*>(&from);
  if (f == nullptr) return;
  repeat = f->repeat;
  frames = f->frames;
  animatedImageScale = f->animatedImageScale;
}

void TPDAUIEngineElementImageAnimatedBox::Save(TFicheroZKV& f) {
  TPDAUIEngineElementImageBox::Save(f);
  f << repeat << frames << animatedImageScale;
}

// ---- Image list ----

TPDAUIEngineElementImageList::TPDAUIEngineElementImageList() : selectedIndex(0), listImageScale(0.0f) {
  tag = "imagelist";
  timerInterval = 50;
  pack = kCenter;
  align = kCenter;
}

TPDAUIEngineElementImageList::~TPDAUIEngineElementImageList() = default;

bool TPDAUIEngineElementImageList::Create(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* up,
                                          TPDAUIEngineXml const* node, TFicheroZKV* stream) {
  bool ok = TPDAUIEngineElementImageBox::Create(e, p, up, node, stream);
  if (stream != nullptr) {
    ok = ok && ReadInt(*stream, selectedIndex) && ReadFloat(*stream, listImageScale);
  } else if (node != nullptr) {
    selectedIndex = node->GetAttributeInt("selectedIndex", selectedIndex, 1.0f, 0);
    listImageScale = node->GetAttributeFloat("imageScale", listImageScale, ThemeMode(engine));
  }
  if (SkinScale(engine) > 1.9f) listImageScale = 0.0f;
  return ok;
}

int TPDAUIEngineElementImageList::GetPreferredHeight(int /*width*/) {
  return PreferredSize(ScaleOf(listImageScale, engine), image != nullptr ? image->AHeight() : 0, padding.top,
                       padding.bottom, minimumHeight, maximumHeight);
}

int TPDAUIEngineElementImageList::GetPreferredWidth(int /*height*/) {
  return PreferredSize(ScaleOf(listImageScale, engine), image != nullptr ? image->AHeight() : 0, padding.left,
                       padding.right, minimumWidth, maximumWidth);
}

void TPDAUIEngineElementImageList::Draw(IDC& dc, int x, int y) {
  DrawFrame(dc, x, y);
  if (image == nullptr) return;
  TRectIG const content = Content(*this, Outer(*this, x, y));
  int const side = image->AHeight();
  TRectIG const source = FrameSource(*image, side, side, selectedIndex, 0);
  if (source.right <= source.left) return;
  int64_t const d = Truncated(static_cast<float>(side) * ScaleOf(listImageScale, engine));
  int64_t const cw = int64_t{content.right} - content.left;
  int64_t const ch = int64_t{content.bottom} - content.top;
  int64_t const l = content.left + (cw / 2 - d / 2);
  int64_t const t = content.top + (ch / 2 - d / 2);
  dc.StretchDIBits_Transparent(TRectIG(Clamp(l), Clamp(t), Clamp(l + d), Clamp(t + d)), source, *image,
                               Transparent(engine));
}

void TPDAUIEngineElementImageList::SetSelectedIndex(int index) {
  if (index == selectedIndex) return;
  selectedIndex = index < 0 ? 0 : index;
  Invalidate();
}

void TPDAUIEngineElementImageList::CopyFrom(TPDAUIEngineElement const& from) {
  TPDAUIEngineElementImageBox::CopyFrom(from);
  auto const* f = dynamic_cast<TPDAUIEngineElementImageList const*>(&from);
  if (f == nullptr) return;
  selectedIndex = f->selectedIndex;
  listImageScale = f->listImageScale;
}

void TPDAUIEngineElementImageList::Save(TFicheroZKV& f) {
  TPDAUIEngineElementImageBox::Save(f);
  f << selectedIndex << listImageScale;
}
