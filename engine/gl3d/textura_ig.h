#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/graphics/rect_ig.h"

class IDCDriver;
class TDibIG;
struct TOpenGLFunctions;

// An explicit OpenGL texture made from any rectangle of a bitmap: uploaded as it is when its size is a
// power of two the GL takes, otherwise scaled into the lower-left corner of a grey power-of-two square.
// The 3D scene keeps one per model texture. Made, bound and released on the painting thread with the
// context current.
class QUORV_API TTexturaIG {
 public:
  TTexturaIG() = default;
  TTexturaIG(TTexturaIG const&) = delete;
  TTexturaIG& operator=(TTexturaIG const&) = delete;
  ~TTexturaIG();

  // Deletes the name at once; the record then has no size and no image.
  void Release();
  void GenName();
  // Uploads the bitmap's pixels (16, 24 or 32 bits; 16 is 5-6-5, the others blue first in memory) as
  // the record's width x height. The last GL error, 0 for success, 1234 for an exception.
  int CreateOpenGL(TDibIG& dib, int bits, int mipmap);
  // The texture of the rectangle (the whole bitmap when null) in `bits` (negative: the driver's colour
  // depth); false with the reason in `error`.
  bool CreateFromDib(IDCDriver& driver, TDibIG& dib, TRectIG const* rect, int bits, DString& error, int mipmap);

  // Fields, in the order the scene's records rely on.
  int state = 0;
  int width = 0;
  int height = 0;
  int image_height = 0;
  int size = 0;
  int left = 0;
  int top = 0;
  double scale = 1.0;
  bool clamp = true;
  bool blend = false;
  int bits = 0;
  bool mipmapped = false;
  bool texture_flag = true;
  bool flip = true;
  uint32_t name = 0;
  int uploaded_size = -1;
};

// Both sides at least 16 and each the maximum halved a whole number of times.
QUORV_API bool IsTextureSize(TRectIG const& r, int maximo);

// The bitmap's own texture (sides powers of two of at least 2), its name kept in the bitmap; false
// when it cannot have one or the upload failed.
// `generacion` is the context generation the texture is stamped with.
QUORV_API bool CreateBitmapTexture(TDibIG& dib, bool drop_pixels, bool alpha_allowed, uint32_t generacion = 0);

// The maximum texture size found by the automatic search, -1 before; the last upload error.
QUORV_API int RememberedMaxTextureSize();
QUORV_API void SetRememberedMaxTextureSize(int n);
QUORV_API int LastTextureError();

// The GL names of freed bitmaps, queued from any thread and deleted on the painting thread. Its lock
// is a leaf: nothing else is taken while it is held, and GL is never called under it.
class QUORV_API TTextureDeleteQueue {
 public:
  TTextureDeleteQueue();
  ~TTextureDeleteQueue();
  TTextureDeleteQueue(TTextureDeleteQueue const&) = delete;
  TTextureDeleteQueue& operator=(TTextureDeleteQueue const&) = delete;

  void Add(uint32_t name);
  // Deletes every queued name in one call (context current).
  void Flush(TOpenGLFunctions& gl);
  // Forgets the queued names without deleting them (their context is gone).
  void Drop();
  int Count();

 private:
  struct Estado;
  Estado* e_;
};

// The process's queue, made when the library loads; null after DeleteTextureCache.
QUORV_API TTextureDeleteQueue* TextureDeleteQueue();
QUORV_API void ReleaseBitmapTexture(uint32_t name);
// Frees the queue (engine shutdown); later names are deleted by nobody.
QUORV_API void DeleteTextureCache();

// The GL table of the context the painting thread made current last; textures are made through it.
QUORV_API TOpenGLFunctions* CurrentTextureFunctions();
QUORV_API void SetCurrentTextureFunctions(TOpenGLFunctions* gl);
