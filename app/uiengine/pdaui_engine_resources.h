#pragma once

#include "engine/base/dstring.h"
#include "engine/base/vectores.h"

class TDibIG;
class TFicheroZKV;
class TPDAUIEngine;

// One image a page loaded, under the name it was asked for (a frame's cache key for frames).
class TPDAUIEngineResource {
 public:
  TPDAUIEngineResource(DString const& n, TDibIG* i) : name(n), image(i) {}
  ~TPDAUIEngineResource();
  TPDAUIEngineResource(TPDAUIEngineResource const&) = delete;
  TPDAUIEngineResource& operator=(TPDAUIEngineResource const&) = delete;

  DString name;
  // Owned.
  TDibIG* image;
};

// What one page takes from the skin, found through one scheme: the loaded skin, then its default skin,
// and for texts the base skin "base"; in landscape a landscape variant of each file before the plain
// one, and for images a missing night image gives way to the day image. Images are cached for the
// page until it is cleared. Names are relative to the engine's skins folder; missing files are never
// errors here (empty text, no page, no image).
class TPDAUIEngineResources {
 public:
  explicit TPDAUIEngineResources(TPDAUIEngine* e);
  ~TPDAUIEngineResources();
  TPDAUIEngineResources(TPDAUIEngineResources const&) = delete;
  TPDAUIEngineResources& operator=(TPDAUIEngineResources const&) = delete;

  // The whole text of the first candidate that opens: skin, default skin, base, each in landscape
  // first; empty when none opens, with the file layer's message of the last failed opening in `error`.
  DString ReadSkinTextFile(char const* fileName, DString& error);
  // The compiled page of the theme (suffixes "Night", "OffRoad", "OffRoadNight") and orientation in
  // the skin, then in its default skin, opened for binary reading and owned by the caller; null when
  // none opens (never the day page for a night theme, never the base skin's).
  TFicheroZKV* OpenCompiledPage(char const* pageName, DString& error);
  // The image of that name (a frame reference 'strip[index,width,height]' cuts a frame), owned by the
  // cache; null when there is none.
  TDibIG* GetImage(char const* name);
  // Frame `index` of the strip's frames laid side by side, owned by the cache under "strip_index".
  // Null for a negative index, a size outside 1 to the strip's size, or a frame that begins at or
  // beyond the strip's right edge. What of the frame lies beyond that edge is the skin's transparent
  // colour.
  TDibIG* GetImageFrame(char const* strip, int index, int width, int height);
  void Clear();
  // Names and images of the cache.
  int GetMemorySize() const;

  TPDAUIEngine* engine;
  VectorP<TPDAUIEngineResource> cache;

 private:
  TDibIG* Cached(char const* name) const;
  TDibIG* Keep(char const* name, TDibIG* image);
};

// An operation on a whole image.
class TPDAUIEngineImageFilter {
 public:
  virtual ~TPDAUIEngineImageFilter() = default;
  virtual void Apply(TDibIG& image) = 0;
};

// Mirrors an image left to right, its alpha plane too. Images of other depths than 16 bits are first
// made 16-bit (with an alpha plane when they had alpha).
class TPDAUIEngineImageFilterFlipH : public TPDAUIEngineImageFilter {
 public:
  void Apply(TDibIG& image) override;
};

// Pixels at the current skin scale; a compiled page stores them at scale 1, one signed byte each.
class TPDAUIEngineMargin {
 public:
  // Each byte times the skin scale, truncated toward zero.
  void Load(TFicheroZKV& stream);
  // Each value divided by the skin scale, truncated toward zero; a value beyond a byte's range is
  // written as the nearest the byte holds.
  void Save(TFicheroZKV& stream) const;

  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

class TPDAUIEnginePadding {
 public:
  void Load(TFicheroZKV& stream);
  void Save(TFicheroZKV& stream) const;
  // To all five.
  void Add(int value);

  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  // Between the children.
  int inner = 0;
};
