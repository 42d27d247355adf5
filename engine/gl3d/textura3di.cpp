/*
 * Reads the image of a model texture, holds it in memory until a drawing context with a driver is
 * there, then makes the OpenGL texture from it and frees the image. AddAlpha has an effect only
 * between those two moments, since it works on the held image.
 */
#include "engine/gl3d/textura3di.h"

#include <cstdlib>

#include "engine/graphics/idc.h"
#include "engine/graphics/images/dib_ig_format.h"

namespace {

bool LadoDeTextura(int n) {
  for (int lado = 32; lado <= 1024; lado *= 2)
    if (n == lado) return true;
  return false;
}

}  // namespace

TTextura3Di::~TTextura3Di() {
  delete image;
  gl.Release();
}

bool TTextura3Di::Load(char const* nombre, DString& error) {
  delete image;
  image = new TDibIGformat;
  if (!image->Lee(nombre, error)) {
    delete image;
    image = nullptr;
    return false;
  }
  file_name = nombre;
  if (!LadoDeTextura(image->Width()) || !LadoDeTextura(std::abs(image->Height()))) {
    error = "Texture images must measure 2^n x 2^m:  example 128x128, 256x1024, etc..";
    return false;
  }
  return true;
}

void TTextura3Di::Upload(IDC& dc) {
  // Without a driver there is no context to make the texture in: the image waits for one.
  if (image == nullptr || dc.driver == nullptr) return;
  int const bits = image->Bits_Per_Pixel();
  if (bits <= 8) image->ConvertDIB_Bits(24, -1);
  DString error;
  // An 8-bit image has 24 bits by now but `bits` still says 8; CreateOpenGL takes whatever is not
  // 16 or 32 as 24.
  gl.CreateFromDib(*dc.driver, *image, nullptr, bits, error, mipmap);
  delete image;
  image = nullptr;
  gl.texture_flag = texture_flag;
}

void TTextura3Di::AddAlpha() {
  if (image != nullptr && image->Bits_Per_Pixel() == 24) image->ConvertDIB_Bits(32, -1);
}
