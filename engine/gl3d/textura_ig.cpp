/*
 * Turns a rectangle of a bitmap into an OpenGL texture and keeps the process-wide state this
 * needs: the GL function table in use, the size limit to start from and the last upload error.
 * CreateFromDib clips the rectangle and chooses between a direct upload and a copy into a square;
 * both end in CreateOpenGL, which repacks the pixels and hands them to GL. CreateOpenGL binds the
 * record's name, so GenName has to come first. Release deletes through the table current at that
 * moment.
 */
#include "engine/gl3d/textura_ig.h"

#include <GLES/gl.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/color_ig.h"
#include "engine/gl3d/idc_opengl.h"
#include "engine/gl3d/opengl_functions.h"
#include "engine/graphics/idc.h"
#include "engine/graphics/idc_dir.h"
#include "engine/graphics/images/dib_ig.h"
#include "engine/graphics/imagen_ig.h"

namespace {

std::atomic<TOpenGLFunctions*> g_gl_actual{nullptr};
std::atomic<int> g_max_recordado{-1};
std::atomic<int> g_ultimo_error{0};
std::atomic<int> g_errores{0};

DString Numero(long long n) { return DString(std::to_string(n).c_str()); }

// glGetError clears the error it returns, so the code is carried along: a later 0 keeps the
// earlier error, a later error replaces it.
int Leer(TOpenGLFunctions& gl, int ultimo) {
  int const e = gl.glGetError != nullptr ? static_cast<int>(gl.glGetError()) : 0;
  return e != 0 ? e : ultimo;
}

// The record's rectangle of the bitmap, rows in memory order, tightly packed in the wanted depth with
// the channels in GL order (red first). The bitmap's own rows are padded, may be wider than the
// rectangle and may have another depth; GL reads none of that.
bool Empaqueta(TDibIG& dib, int left, int top, int w, int h, int bits, std::vector<uint8_t>& out) {
  uint8_t const* base = dib.GetBits();
  // A rectangle reaching outside the bitmap is refused, not clipped; CreateOpenGL then answers
  // 1234.
  if (base == nullptr || w < 1 || h < 1 || left < 0 || top < 0 || left + w > dib.Width() || top + h > dib.AHeight())
    return false;
  int const bpp = bits == 16 ? 2 : bits == 32 ? 4 : 3;
  out.assign(static_cast<size_t>(w) * h * bpp, 0);
  int const src_bits = dib.Bits_Per_Pixel();
  int const linea = dib.LineSizeBytes();
  for (int y = 0; y < h; ++y) {
    uint8_t const* fila = base + static_cast<size_t>(top + y) * linea;
    uint8_t* d = &out[static_cast<size_t>(y) * w * bpp];
    for (int x = 0; x < w; ++x, d += bpp) {
      int const sx = left + x;
      uint8_t r = 0, g = 0, b = 0, a = 255;
      if (src_bits == 16) {
        uint16_t v;
        std::memcpy(&v, fila + static_cast<size_t>(sx) * 2, 2);
        if (bits == 16 && dib.GetPixelFormat() == 565) {
          std::memcpy(d, &v, 2);
          continue;
        }
        TColorIG const c = dib.GetPixel(sx, top + y);
        r = c.Red();
        g = c.Green();
        b = c.Blue();
      } else if (src_bits == 24 || src_bits == 32) {
        uint8_t const* p = fila + static_cast<size_t>(sx) * (src_bits / 8);
        b = p[0];
        g = p[1];
        r = p[2];
        if (src_bits == 32) a = p[3];
      } else {
        TColorIG const c = dib.GetPixel(sx, top + y);
        r = c.Red();
        g = c.Green();
        b = c.Blue();
      }
      if (bits == 16) {
        // The top 5, 6 and 5 bits: 255, 128, 0 gives 31, 32, 0 and so 0xFC00.
        uint16_t const v = static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
        std::memcpy(d, &v, 2);
      } else {
        d[0] = r;
        d[1] = g;
        d[2] = b;
        if (bpp == 4) d[3] = a;
      }
    }
  }
  return true;
}

}  // namespace

TOpenGLFunctions* CurrentTextureFunctions() {
  TOpenGLFunctions* gl = g_gl_actual.load();
  return gl != nullptr ? gl : OpenGLFunctions();
}
void SetCurrentTextureFunctions(TOpenGLFunctions* gl) { g_gl_actual.store(gl); }

int RememberedMaxTextureSize() { return g_max_recordado.load(); }
void SetRememberedMaxTextureSize(int n) { g_max_recordado.store(n); }
int LastTextureError() { return g_ultimo_error.load(); }

bool IsTextureSize(TRectIG const& r, int maximo) {
  int const w = r.Width(), h = r.Height();
  if (w < 16 || h < 16) return false;
  // With a maximum of 1024, a side of 256 is reached by way of 512 and passes; 300 ends at 256 and
  // fails. A side above the maximum fails without any halving.
  auto entero = [maximo](int lado) {
    int v = maximo;
    while (v > lado) v /= 2;
    return v == lado;
  };
  return entero(w) && entero(h);
}

TTexturaIG::~TTexturaIG() { Release(); }

void TTexturaIG::Release() {
  // A size of -1 marks a record that holds no texture. CreateBitmapTexture sets it, with name 0,
  // so that the destructor leaves alone a name it has handed over.
  if (size >= 0 && name != 0) {
    TOpenGLFunctions* gl = CurrentTextureFunctions();
    if (gl != nullptr && gl->glDeleteTextures != nullptr) gl->glDeleteTextures(1, &name);
  }
  size = -1;
  name = 0;
  uploaded_size = -1;
  state = 0;
}

void TTexturaIG::GenName() {
  // An existing name is kept, so making the texture again replaces its image and uses up no second
  // name.
  if (name != 0) return;
  TOpenGLFunctions* gl = CurrentTextureFunctions();
  if (gl != nullptr && gl->glGenTextures != nullptr) gl->glGenTextures(1, &name);
}

int TTexturaIG::CreateOpenGL(TDibIG& dib, int bits_pedidos, int mipmap) {
  TOpenGLFunctions* tabla = CurrentTextureFunctions();
  if (tabla == nullptr || tabla->glTexImage2D == nullptr) return 1234;
  TOpenGLFunctions& gl = *tabla;
  try {
    int error = 0;
    // This works on the caller's bitmap and must come before the packing, which takes the rows as
    // they lie in memory.
    if (dib.Height() < 0 && flip) dib.SetYDirection(true, 0);
    GLenum formato = GL_RGB, tipo = GL_UNSIGNED_BYTE;
    if (bits_pedidos == 16) {
      tipo = GL_UNSIGNED_SHORT_5_6_5;
    } else if (bits_pedidos == 32) {
      formato = GL_RGBA;
    } else {
      bits_pedidos = 24;
    }
    bits = bits_pedidos;
    std::vector<uint8_t> pixeles;
    if (!Empaqueta(dib, left, top, width, height, bits_pedidos, pixeles)) return 1234;
    gl.glEnable(GL_TEXTURE_2D);
    gl.glBindTexture(GL_TEXTURE_2D, name);
    error = Leer(gl, error);
    // The packed rows have no padding, while GL by default expects rows aligned to 4 bytes: a
    // 24-bit row 2 pixels wide has 6 bytes, and GL would step 8.
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (clamp) {
      gl.glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLfloat>(GL_CLAMP_TO_EDGE));
      gl.glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLfloat>(GL_CLAMP_TO_EDGE));
    } else {
      gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
      gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    }
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The filter must be set also without mipmaps: GL's default expects smaller levels and would
    // take the texture as incomplete. Any non-zero value, -1 too, asks for mipmaps.
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmap != 0 ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR);
    // ES 1.1 makes the smaller levels from level 0, so a mipmapped texture is complete.
    if (mipmap != 0) gl.glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
    // Texels are multiplied by the current colour, which is why the drawing code sets white before
    // a textured draw.
    gl.glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<GLfloat>(GL_MODULATE));
    error = Leer(gl, error);
    gl.glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(formato), width, height, 0, formato, tipo, pixeles.data());
    error = Leer(gl, error);
    uploaded_size = size;
    gl.glDisable(GL_TEXTURE_2D);
    mipmapped = mipmap != 0;
    g_ultimo_error.store(error);
    if (error != 0) g_errores.fetch_add(1);
    return error;
  } catch (...) {
    return 1234;
  }
}

bool TTexturaIG::CreateFromDib(IDCDriver& driver, TDibIG& dib, TRectIG const* rect, int bits_pedidos, DString& error,
                               int mipmap) {
  // The step reached, which the catch below puts after "tr=" to tell where an exception arose.
  int paso = 0;
  try {
    // GenName and CreateOpenGL take their functions from the current table, so the driver's own is
    // set before the first GL call.
    if (auto* ogl = dynamic_cast<IDCOpenGL*>(&driver); ogl != nullptr && ogl->Functions() != nullptr)
      SetCurrentTextureFunctions(ogl->Functions());
    if (bits_pedidos < 0) bits_pedidos = driver.ColourDepth();
    if (driver.ColourDepth() < 16) {
      error = "Error: Textures need 16 color bits or more!";
      return false;
    }
    paso = 1;
    GenName();
    state = 2;
    paso = 2;
    TRectIG r = dib.Rect();
    if (rect != nullptr) {
      TRectIG const pedido = *rect;
      r.left = std::max(r.left, pedido.left);
      r.top = std::max(r.top, pedido.top);
      r.right = std::min(r.right, pedido.right);
      r.bottom = std::min(r.bottom, pedido.bottom);
    }
    if (r.right <= r.left || r.bottom <= r.top) {
      error = "TextureError: No rect intersection";
      return false;
    }
    width = r.Width();
    height = r.Height();
    image_height = dib.AHeight();
    paso = 3;
    // Without a maximum from the driver the GL's own limit is searched for and remembered.
    bool const automatico = driver.MaxTextureSize() <= 0;
    // The limit comes from the driver, else from the value remembered, else from GL, and is 1024
    // if GL reports none.
    int maximo = driver.MaxTextureSize();
    if (maximo <= 0) maximo = RememberedMaxTextureSize();
    if (maximo <= 0) {
      GLint limite = 0;
      TOpenGLFunctions* gl = CurrentTextureFunctions();
      if (gl != nullptr && gl->glGetIntegerv != nullptr) gl->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limite);
      maximo = limite > 0 ? limite : 1024;
    }
    paso = 4;
    if (IsTextureSize(r, maximo)) {
      size = width;
      scale = 1.0;
      left = r.left;
      top = r.top;
      int const e = CreateOpenGL(dib, bits_pedidos, mipmap);
      if (e != 0 && e != GL_INVALID_VALUE && e != GL_INVALID_OPERATION) {
        error = "Texture error ";
      error += Numero(e);
        return false;
      }
      return true;
    }
    paso = 5;
    int e = 0;
    // Each turn doubles the side from 1 until it covers the longer side of the picture or the
    // maximum stops it. Under 1024, a 300 x 200 picture gets a square of 512 and keeps its size; a
    // 2048 x 1024 one gets 1024 and is halved to 1024 x 512.
    for (;;) {
      int const mayor = std::max(width, height);
      int lado = 1;
      while (lado < mayor && lado * 2 <= maximo) lado *= 2;
      size = lado;
      TDibIGrasterizable cuadro;
      if (!cuadro.Crea(lado, lado)) {
        error = "Undefined Error creating the texture tr=";
        error += Numero(paso);
        return false;
      }
      paso = 6;
      IDCdir dc;
      dc.view_width = static_cast<float>(lado);
      dc.view_height = static_cast<float>(lado);
      dc.BeginPaint(cuadro);
      TColorIG const gris = TColoresIG::F_Gray();
      dc.SetPen(gris, 1, 0);
      dc.SetBrush(gris, 0);
      dc.Clear(gris);
      double const factor = lado < mayor ? std::max(static_cast<double>(width) / lado, static_cast<double>(height) / lado) : 1.0;
      double const s = 1.0 / factor;
      // The picture lies against the left and the high-y edge of the square: 300 x 200 in 512
      // fills x 0 to 300 and y 312 to 512.
      TRectIG const destino(0, static_cast<int>(lado - height * s), static_cast<int>(width * s), lado);
      // Source rows as the blit counts them, from the bottom of the image.
      TRectIG const origen(r.left, image_height - r.bottom, r.right, image_height - r.top);
      paso = 7;
      dc.StretchDIBits(destino, origen, dib, 0);
      if (clamp) dc.Rectangle_Vacio(TRectIG(destino.left, destino.top, destino.right - 1, destino.bottom - 1));
      dc.EndPaint();
      paso = 8;
      scale = s;
      left = r.left;
      top = r.top;
      // CreateOpenGL uploads the rectangle held in the record's own fields, so they describe the
      // whole square during the call and the source rectangle again afterwards. `size` keeps the
      // square's side.
      int const w0 = width, h0 = height, l0 = left, t0 = top;
      width = lado;
      height = lado;
      left = 0;
      top = 0;
      e = CreateOpenGL(cuadro, bits_pedidos, mipmap);
      width = w0;
      height = h0;
      left = l0;
      top = t0;
      paso = 9;
      // A maximum fixed by the driver, a success or another error ends the search.
      // GL_INVALID_VALUE is taken as too large and the maximum is halved: 1024 is followed by 512,
      // and 256 ends the loop with the error standing.
      if (!automatico || e != GL_INVALID_VALUE) break;
      maximo /= 2;
      if (maximo < 500) break;
    }
    if (automatico) SetRememberedMaxTextureSize(maximo);
    // A texture whose last upload failed is no texture: the caller must draw otherwise.
    if (e != 0) {
      error = "Texture error ";
      error += Numero(e);
      return false;
    }
    return true;
  } catch (...) {
    error = "Undefined Error creating the texture tr=";
    error += Numero(paso);
    return false;
  }
}
