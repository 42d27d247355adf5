#pragma once

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/gl3d/textura_ig.h"

class IDC;
class TDibIGformat;

// One texture of a 3D model: its image file, the image as loaded (kept until the first upload) and the
// OpenGL texture made from it. The image's sides must each be 32 to 1024 and a power of two.
class QUORV_API TTextura3Di {
 public:
  TTextura3Di() = default;
  ~TTextura3Di();
  TTextura3Di(TTextura3Di const&) = delete;
  TTextura3Di& operator=(TTextura3Di const&) = delete;

  // Reads the image; the reader's message, or the size rule's, in `error` and false. The name is
  // kept unless the image could not be read.
  bool Load(char const* nombre, DString& error);
  // The first call with a drawing context that has an OpenGL driver makes the GL texture: images of 8
  // bits or fewer go up as 24, with the depth they had and the mipmap value; the image is then freed
  // and the texture flag copied. Later calls do nothing.
  void Upload(IDC& dc);
  // An alpha texture's 24-bit image widened to 32 bits.
  void AddAlpha();

  // Fields, in order.
  TStringNomFitx file_name;
  TDibIGformat* image = nullptr;
  int mipmap = -1;
  bool texture_flag = true;
  // Its `blend` is the texture's alpha flag.
  TTexturaIG gl;
};
