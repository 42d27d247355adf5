// Bitmap textures, the driver's textured drawing and the queue through which texture names of freed
// bitmaps reach the painting thread.
#include <GLES/gl.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/base/thread_zkv.h"
#include "engine/facade/config.h"
#include "engine/gl3d/gl_texture_font.h"
#include "engine/gl3d/idc_opengl.h"
#include "engine/gl3d/matriz3.h"
#include "engine/gl3d/opengl_functions.h"
#include "engine/gl3d/textura_ig.h"
#include "engine/graphics/idc.h"
#include "engine/graphics/images/dib_ig.h"
#include "engine/graphics/images/dib_ig_y_mask.h"

// ---- The delete queue ----

struct TTextureDeleteQueue::Estado {
  // Grown with std::realloc, so freed with std::free. Just the first `cuenta` of the `capacidad`
  // entries hold names; null with both counts 0 is the empty state Add can grow from.
  uint32_t* nombres = nullptr;
  int cuenta = 0;
  int capacidad = 0;
  TCriticalSection seccion;
};

TTextureDeleteQueue::TTextureDeleteQueue() : e_(new Estado) {}

TTextureDeleteQueue::~TTextureDeleteQueue() {
  std::free(e_->nombres);
  delete e_;
}

void TTextureDeleteQueue::Add(uint32_t name) {
  // GL never hands out 0 as a texture name, and a bitmap without a texture arrives here with 0.
  if (name == 0) return;
  e_->seccion.Enter();
  if (e_->cuenta == e_->capacidad) {
    // Room grows by 100 names, from 0 to 100 to 200. When realloc fails the old block stays valid,
    // so the pointer is replaced only after the check.
    int const nueva = e_->capacidad + 100;
    void* p = std::realloc(e_->nombres, static_cast<size_t>(nueva) * sizeof(uint32_t));
    if (p == nullptr) {
      // Without memory the name is lost to the GL until its context goes; nothing else breaks.
      e_->seccion.Leave();
      return;
    }
    e_->nombres = static_cast<uint32_t*>(p);
    e_->capacidad = nueva;
  }
  e_->nombres[e_->cuenta++] = name;
  e_->seccion.Leave();
}

void TTextureDeleteQueue::Flush(TOpenGLFunctions& gl) {
  // The names leave the queue under the lock; the GL is called after it is released.
  e_->seccion.Enter();
  uint32_t* nombres = e_->nombres;
  int const cuenta = e_->cuenta;
  if (cuenta != 0) {
    // The array goes with its names: an Add on another thread starts a new one while this one is
    // handed to GL.
    e_->nombres = nullptr;
    e_->cuenta = 0;
    e_->capacidad = 0;
  }
  e_->seccion.Leave();
  if (cuenta == 0) return;
  if (gl.glDeleteTextures != nullptr) gl.glDeleteTextures(cuenta, nombres);
  std::free(nombres);
}

void TTextureDeleteQueue::Drop() {
  e_->seccion.Enter();
  e_->cuenta = 0;
  e_->seccion.Leave();
}

int TTextureDeleteQueue::Count() {
  e_->seccion.Enter();
  int const n = e_->cuenta;
  e_->seccion.Leave();
  return n;
}

namespace {

std::atomic<TTextureDeleteQueue*> g_cola{nullptr};

void LiberaTexturaDib(TDibIG* dib) {
  if (dib != nullptr) ReleaseBitmapTexture(dib->Get_Textura());
}

// Deletes the names already queued; textures still held by bitmaps stay. Without a GL table the
// queue is left as it is.
void LiberaTodas() {
  TTextureDeleteQueue* cola = g_cola.load();
  TOpenGLFunctions* gl = CurrentTextureFunctions();
  if (cola != nullptr && gl != nullptr) cola->Flush(*gl);
}

void VaciaCola(TOpenGLFunctions& gl) {
  TTextureDeleteQueue* cola = g_cola.load();
  if (cola != nullptr) cola->Flush(gl);
}

void OlvidaCola() {
  TTextureDeleteQueue* cola = g_cola.load();
  if (cola != nullptr) cola->Drop();
}

// Made when the library loads, with the hooks the bitmap class, the map view and the driver call.
struct TInstalaTexturas {
  TInstalaTexturas() {
    g_cola.store(new TTextureDeleteQueue);
    TDibIG::release_texture = &LiberaTexturaDib;
    Set_Release_All_Textures(&LiberaTodas);
    IDCOpenGL::flush_texture_queue = &VaciaCola;
    IDCOpenGL::drop_texture_queue = &OlvidaCola;
  }
} g_instala_texturas;

// A power of two shares no bit with the number below it: 64 & 63 is 0, but 96 & 95 is 64. A side
// of 1 is refused.
bool Potencia2(int v) { return v >= 2 && (v & (v - 1)) == 0; }

}  // namespace

TTextureDeleteQueue* TextureDeleteQueue() { return g_cola.load(); }

// Makes no GL call, so it can run on a thread without a context; the name waits for the next
// Flush.
void ReleaseBitmapTexture(uint32_t name) {
  TTextureDeleteQueue* cola = g_cola.load();
  if (cola != nullptr) cola->Add(name);
}

// The pointer is emptied before the delete, so a name released later finds no queue, and a second
// call deletes null.
void DeleteTextureCache() { delete g_cola.exchange(nullptr); }

// ---- Bitmap textures ----

bool CreateBitmapTexture(TDibIG& dib, bool drop_pixels, bool alpha_allowed, uint32_t generacion) {
  int const w = dib.Width(), h = dib.AHeight();
  if (!Potencia2(w) || !Potencia2(h) || dib.GetBits() == nullptr) return false;
  bool const usar24 = static_cast<bool>(TConfig::Global().Usar_Texturas_24);
  bool const con_alpha = dib.Tiene_AlphaBuffer();
  // Here the bitmap itself is converted, not a copy, and it keeps the new depth.
  if (dib.Bits_Per_Pixel() < 16) dib.ConvertDIB_Bits(usar24 ? 24 : 16, 565);

  TTexturaIG t;
  t.width = w;
  t.height = h;
  t.size = w;
  // Keeps CreateOpenGL from calling SetYDirection on the bitmap, whatever the sign of its height.
  t.flip = false;
  t.clamp = true;
  int bits = 16;
  TDibIG copia;
  TDibIG* subir = &dib;
  // A 16-bit bitmap without alpha goes up directly unless the setting asks for 24 bits. The others
  // go through a copy, so that the conversions below leave the bitmap alone.
  if (usar24 || con_alpha || dib.Bits_Per_Pixel() >= 24) {
    if (!copia.Asigna(dib)) return false;
    if (copia.Bits_Per_Pixel() == 16) {
      // With alpha allowed the copy gets 32 bits. Without an alpha buffer it gets 24, and with one
      // that may not be used it goes through 32 to 24, with white given as the colour.
      if (con_alpha && alpha_allowed) {
        copia.ConvertDIB_16_32(0);
      } else if (!con_alpha) {
        copia.ConvertDIB_16_24(565);
      } else {
        TColorIG const blanco = TColoresIG::F_White();
        copia.ConvertDIB_16_32(0);
        copia.ConvertDIB_32_24(&blanco);
      }
    } else if (copia.Bits_Per_Pixel() < 16) {
      copia.ConvertDIB_Bits(usar24 ? 24 : 16, 565);
    }
    bits = copia.Bits_Per_Pixel();
    subir = &copia;
  }
  // The upload hands GL red first itself, so the copy keeps the bitmap's own channel order.
  t.GenName();
  // Without a GL table the name is still 0 and the result is 1234; releasing that 0 below then
  // queues nothing.
  int const error = t.CreateOpenGL(*subir, bits, 0);
  uint32_t const nombre = t.name;
  // The record must not delete the name the bitmap now owns.
  t.name = 0;
  t.size = -1;
  if (error != 0) {
    // A texture whose upload failed is no texture: the name goes and the caller draws otherwise.
    ReleaseBitmapTexture(nombre);
    return false;
  }
  int const memoria = w * h * bits / 8;
  // Read before Deletea: Set_Textura is given the signed height, with the width, so that a bitmap
  // whose pixels are dropped keeps its size.
  int const alto_firmado = dib.Height();
  if (drop_pixels) dib.Deletea();
  // The stamp `generacion` is what BindTexture compares to recognise a name of another context.
  // The last argument is 1 for a 32-bit texture.
  dib.Set_Textura(nombre, memoria, drop_pixels ? w : 0, drop_pixels ? alto_firmado : 0, generacion, bits == 32 ? 1 : 0);
  if (dib.Get_Listener() != nullptr) dib.Get_Listener()->Modificado(&dib);
  return true;
}

// ---- The driver's textured drawing ----

bool IDCOpenGL::BindTexture(TDibIG& dib, bool drop_pixels, bool blend) {
  if (tabla_ == nullptr) return false;
  TOpenGLFunctions& gl = *tabla_;
  // CreateBitmapTexture is given no driver and makes its GL calls through the current table, so
  // this context's table is set first.
  SetCurrentTextureFunctions(tabla_);
  uint32_t const generacion = static_cast<uint32_t>(context_generation_);
  if (dib.Get_Textura() == 0) {
    // `blend` also decides whether a new texture may keep its alpha. The bitmap holds on to that
    // texture, so the first use settles it for later ones in the same context.
    CreateBitmapTexture(dib, drop_pixels, blend, generacion);
  } else if (dib.Get_Textura_Stamp() != generacion) {
    // A name of another context is nothing or another texture here, in every mode: the texture is
    // made again (the old name belongs to a context that is gone, so it is forgotten, not deleted).
    // A bitmap whose pixels were dropped keeps its size and has no texture until it is filled again.
    bool const sin_pixeles = dib.GetBits() == nullptr;
    dib.Set_Textura(0, 0, sin_pixeles ? dib.Width() : 0, sin_pixeles ? dib.Height() : 0, 0, 0);
    if (!sin_pixeles) CreateBitmapTexture(dib, drop_pixels, blend, generacion);
  }
  uint32_t const nombre = dib.Get_Textura();
  if (nombre == 0) return false;
  // A name already bound returns before any GL state is touched, so code that binds something else
  // or ends textured drawing must set `bound_texture_` to -1.
  if (static_cast<int>(nombre) == bound_texture_) return true;
  gl.glEnable(GL_TEXTURE_2D);
  gl.glBindTexture(GL_TEXTURE_2D, nombre);
  bound_texture_ = static_cast<int>(nombre);
  if (blend && dib.Textura_Con_Alpha() != 0) {
    gl.glEnable(GL_BLEND);
    gl.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.glDisable(GL_DEPTH_TEST);
    gl.glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  }
  return true;
}

void IDCOpenGL::EndTexture() {
  bound_texture_ = -1;
  if (tabla_ == nullptr) return;
  tabla_->glDisable(GL_TEXTURE_2D);
  tabla_->glDisable(GL_BLEND);
  tabla_->glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

void IDCOpenGL::EndTextureMode(TTexturaIG const& t) {
  if (t.state == 2 && tabla_ != nullptr) {
    tabla_->glDisable(GL_TEXTURE_2D);
    if (t.blend) {
      tabla_->glDisable(GL_BLEND);
      tabla_->glEnable(GL_DEPTH_TEST);
    }
  }
  bound_texture_ = -1;
}

bool IDCOpenGL::DrawBitmap(TRectIG const& dst, TRectIG const& src, TDibIG const& dib_const) {
  if (tabla_ == nullptr) return false;
  // The texture link is the bitmap's cache of its own pixels, not its content.
  TDibIG& dib = const_cast<TDibIG&>(dib_const);
  if (!BindTexture(dib, false, true)) return false;
  TOpenGLFunctions& gl = *tabla_;
  SetTextureScale(dib.Width(), dib.AHeight());
  // Vertices are GLshort, and a plain cast would wrap: 40000 would become -25536 and land on the
  // other side. Clamped, it is 32767.
  auto c = [](int v) { return static_cast<GLshort>(v < -32768 ? -32768 : v > 32767 ? 32767 : v); };
  GLshort const xyz[12] = {c(dst.right), c(dst.bottom), 0, c(dst.right), c(dst.top), 0,
                           c(dst.left),  c(dst.bottom), 0, c(dst.left),  c(dst.top), 0};
  // Texture coordinates are pixels of the bitmap, matching the width and height given to
  // SetTextureScale; the corners follow the order of `xyz`.
  GLshort const st[8] = {c(src.right), c(src.bottom), c(src.right), c(src.top),
                         c(src.left),  c(src.bottom), c(src.left),  c(src.top)};
  static GLushort const indices[4] = {0, 1, 2, 3};
  gl.glEnableClientState(GL_VERTEX_ARRAY);
  gl.glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  gl.glDisableClientState(GL_COLOR_ARRAY);
  gl.glVertexPointer(3, GL_SHORT, 0, xyz);
  gl.glTexCoordPointer(2, GL_SHORT, 0, st);
  gl.glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  gl.glDrawElements(GL_TRIANGLE_STRIP, 4, GL_UNSIGNED_SHORT, indices);
  gl.glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  gl.glDisable(GL_TEXTURE_2D);
  EndTexture();
  return true;
}

bool IDCOpenGL::DrawBitmapAdv(TRectIG const& /*dst*/, TRectIG const& src, TDibIG& dib, TAdvStetchDIBitsData const& d) {
  if (tabla_ == nullptr || dib.Width() < 2 || d.matriz == nullptr) return false;
  if (!BindTexture(dib, false, true)) return false;
  TOpenGLFunctions& gl = *tabla_;
  TMatriz3 const& m = *d.matriz;
  // A z of 1 makes the corners homogeneous, so that a 3 x 3 transform can move them as well as
  // turn them. They are corners of the source rectangle: the matrix alone places the picture.
  vector3D const esquinas[4] = {vector3D(src.left, src.top, 1.0), vector3D(src.left, src.bottom, 1.0),
                                vector3D(src.right, src.bottom, 1.0), vector3D(src.right, src.top, 1.0)};
  GLfloat xyz[12];
  for (int i = 0; i < 4; ++i) {
    vector3D const p = m.Transform(esquinas[i]);
    xyz[3 * i] = static_cast<GLfloat>(p.x);
    xyz[3 * i + 1] = static_cast<GLfloat>(p.y);
    xyz[3 * i + 2] = 0.0f;
  }
  SetTextureScale(dib.Width(), dib.AHeight());
  auto c = [](int v) { return static_cast<GLshort>(v < -32768 ? -32768 : v > 32767 ? 32767 : v); };
  // Each corner takes its own texel, so the picture turns with the transform and no further.
  GLshort const st[8] = {c(src.left),  c(src.top),    c(src.left),  c(src.bottom),
                         c(src.right), c(src.bottom), c(src.right), c(src.top)};
  static GLubyte const indices[6] = {0, 1, 2, 0, 2, 3};
  gl.glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  gl.glEnableClientState(GL_VERTEX_ARRAY);
  gl.glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  gl.glDisableClientState(GL_COLOR_ARRAY);
  gl.glVertexPointer(3, GL_FLOAT, 0, xyz);
  gl.glTexCoordPointer(2, GL_SHORT, 0, st);
  gl.glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_BYTE, indices);
  gl.glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  EndTexture();
  return true;
}

bool IDCOpenGL::DrawBillboard(vector3D const& posicion, float escala, float rotacion, float tilt, float factor_z,
                              TDibIGyMask const& simbolo, int modo) {
  // The scale is a divisor below, so values near zero are refused, and this happens before the
  // matrix is pushed.
  if (escala < 0.00001f || tabla_ == nullptr) return false;
  TOpenGLFunctions& gl = *tabla_;
  gl.glMatrixMode(GL_MODELVIEW);
  gl.glPushMatrix();
  gl.glTranslatef(static_cast<GLfloat>(posicion.x), static_cast<GLfloat>(posicion.y), static_cast<GLfloat>(posicion.z));
  // Vertices meet these calls in reverse order: turned first, then scaled, then moved. At a scale
  // of 2 a symbol 12 units wide measures 6 in the model.
  gl.glScalef(1.0f / escala, 1.0f / escala, factor_z / escala);
  gl.glRotatef(rotacion * 57.295776f, 0.0f, 0.0f, 1.0f);
  SetTextureScale(1.0, 1.0);
  bool const derecho = tilt >= 0.8f && (modo & 1) == 0;
  // The symbol is built standing in the x-z plane. A tilt of 0 turns it by -90 degrees, flat into
  // the x-y plane; half pi radians gives 0 and leaves it standing.
  if (!derecho) gl.glRotatef(tilt * 57.295776f - 90.0f, 1.0f, 0.0f, 0.0f);
  SetColor(TColorIG(0));
  if (derecho && (modo & 2) == 0) {
    SetLineWidth(2.0f);
    DrawLine3D(vector3D(0.0, 0.0, 0.0), vector3D(0.0, 0.0, 10.0));
  }
  // Raised by 16, a symbol of the default 12 units spans 10 to 22 and so rests on the end of the
  // 10-unit line. With value 4 set in `modo` the bitmap's own size replaces the 12.
  int const centro = derecho ? 16 : 0;
  SetColor(TColorIG(255, 255, 255));
  // The symbol's bitmap is its texture's cache; the symbol itself is not changed.
  TDibIG& dib = const_cast<TDibIG&>(simbolo.Dib);
  bool dibujado = false;
  if (BindTexture(dib, false, (modo & 2) != 0)) {
    int const hw = ((modo & 4) != 0 ? dib.Width() : 12) >> 1;
    int const hh = ((modo & 4) != 0 ? dib.AHeight() : 12) >> 1;
    auto c = [](int v) { return static_cast<GLshort>(v < -32768 ? -32768 : v > 32767 ? 32767 : v); };
    GLshort const xyz[12] = {c(-hw), 0, c(centro + hh), c(hw), 0, c(centro + hh),
                             c(hw),  0, c(centro - hh), c(-hw), 0, c(centro - hh)};
    GLshort const st[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    gl.glEnableClientState(GL_VERTEX_ARRAY);
    gl.glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    gl.glDisableClientState(GL_COLOR_ARRAY);
    gl.glVertexPointer(3, GL_SHORT, 0, xyz);
    gl.glTexCoordPointer(2, GL_SHORT, 0, st);
    gl.glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    gl.glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    dibujado = true;
  }
  // Reached also when the binding failed, as is the pop, so the matrix stack comes out balanced.
  EndTexture();
  gl.glMatrixMode(GL_MODELVIEW);
  gl.glPopMatrix();
  return dibujado;
}

// ---- The driver's text ----

std::string IDCOpenGL::ToFontBytes(char16_t const* text, int n) {
  // The units of 0x80 to 0x9F in Windows-1252; 0 where the code page has no character.
  static char16_t const kAltos[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  std::string s;
  if (text == nullptr) return s;
  // A negative count means text ended by a zero; with a count given, a zero still ends it early.
  for (int i = 0; n < 0 ? text[i] != 0 : i < n; ++i) {
    char16_t const u = text[i];
    if (u == 0) break;
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
      s.push_back(static_cast<char>(u));
      continue;
    }
    // The index gives the byte: 0x2019 stands at 18 and becomes 0x92. A character the table lacks
    // is left out, so the result can be shorter than the text.
    for (int k = 0; k < 32; ++k)
      if (kAltos[k] != 0 && kAltos[k] == u) s.push_back(static_cast<char>(0x80 + k));
  }
  return s;
}

void IDCOpenGL::EnsureTextFont() {
  // Loading is tried once: after a failure the object stays, unloaded, and GetTextExtent and
  // DrawText test Loaded().
  if (text_font_ != nullptr) return;
  text_font_ = new TGLTextureFont;
  if (tabla_ != nullptr) SetCurrentTextureFunctions(tabla_);
  DString error;
  text_font_->Load("verdana", error, true);
}

void IDCOpenGL::SetTextFlags(int flags) {
  text_flags_ = flags;
  EnsureTextFont();
  text_font_->SetFlags(flags);
}

TSizeIG IDCOpenGL::GetTextExtent(char16_t const* text, int n) {
  EnsureTextFont();
  if (!text_font_->Loaded()) return TSizeIG(100, 16);
  int w = 0, h = 0;
  text_font_->GetGLTextExtent(ToFontBytes(text, n).c_str(), w, h);
  return TSizeIG(w, h);
}

void IDCOpenGL::DrawText(vector3D const& p, char16_t const* text, int n) {
  EnsureTextFont();
  if (!text_font_->Loaded() || tabla_ == nullptr) return;
  SetCurrentTextureFunctions(tabla_);
  text_font_->BeginText(text_color_);
  // The position is cut to whole units, 10.9 to 10, and z is not used.
  text_font_->DrawText(ToFontBytes(text, n).c_str(), static_cast<int>(p.x), static_cast<int>(p.y));
  text_font_->EndText();
  // The font draws with a texture of its own; without this reset BindTexture could take its early
  // return while the font's texture is the one bound.
  bound_texture_ = -1;
}
