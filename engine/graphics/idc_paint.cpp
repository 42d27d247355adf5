#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/base/dstring.h"
#include "engine/base/error_texto.h"
#include "engine/base/registra.h"
#include "engine/gl3d/matriz3.h"
#include "engine/graphics/idc.h"
#include "engine/graphics/idc_driver.h"
#include "engine/graphics/images/dib_ig_y_mask.h"
#include "engine/graphics/imagen_ig.h"
#include "engine/graphics/rasterizer/rasterizer_zkv16.h"
#include "platform/window_surface.h"

// The paint cycle and the bitmap drawing of the drawing context. There is no system drawing layer:
// a device context is a surface (platform/window_surface.h), the window's or a memory image's, and
// what the system would copy between surfaces is copied here (CopiaSuperficie).

int IDC::copy_failures = 0;
IDCDriver* (*IDC::crea_driver_gl)() = nullptr;

namespace {

constexpr int kMaxLineasFallo = 100;

// The 16-bit pixels of a bitmap as the system's 0x00RRGGBB key colour.
uint32_t ClaveRGB(TColorIG const& c) {
  return (static_cast<uint32_t>(c.Red()) << 16) | (static_cast<uint32_t>(c.Green()) << 8) | c.Blue();
}

}  // namespace

void IDC::BeginPaint(HDC dc) {
  RestoreAll();
  dc_stack.Add(&hdc);
  hdc = dc;
}

void IDC::BeginPaint(TImagenIG& img) {
  BeginPaint(img.RetornaHDC());
  rasterizer = img.Rasterizer();
}

void IDC::BeginPaint(TDibIGrasterizable& dib) {
  HDC const dc = dib.Get_memDC();
  rasterizer = dib.Rasterizer();
  BeginPaint(dc);
  rasterizer = dc != nullptr ? dib.Rasterizer() : nullptr;
}

void IDC::BeginPaint_iPhone(TRasterizerZKV16s* r, void* surface) {
  paint_kind = 3;
  rasterizer = r;
  native_window = static_cast<HWND>(surface);
}

void IDC::EndPaint() {
  rasterizer = nullptr;
  RestoreAll();
  try {
    hdc = dc_stack.Pop();
  } catch (TErrorTexto const&) {
    // The container has reported (and logged) the unpaired EndPaint; the surface stays as it is.
  }
}

bool IDC::BeginPaintDBuffer(HDC dc, HWND window, int kind, bool begin) {
  bool ok = true;
  if (begin) {
    BeginPaint(dc);
    ok = BeginPaintDib(GetClientRect(), window, kind == 1 ? 16 : -1, 0);
    dbuffer_pushes = 2;
  }
  paint_kind = kind;
  native_window = window;
  return ok;
}

bool IDC::BeginPaintDBuffer() { return BeginPaintDBuffer(hdc, nullptr, 1, true); }

bool IDC::BeginPaintDib(TRectIG const& r, HWND, int bpp, int) {
  if (double_buffer == nullptr) double_buffer = new TImagenIG();
  bool const ok = double_buffer->CreaCompatibleSiCambia(r.Width(), r.top - r.bottom, bpp == -1 ? 16 : bpp, 0);
  double_buffer->rect_origen = r;
  BeginPaint(double_buffer->RetornaHDC());
  rasterizer = double_buffer->Rasterizer();
  return ok;
}

bool IDC::EndPaintDBuffer(TRectIG const* rect) {
  if (driver != nullptr && opengl_mode == 1) {
    if (opengl_active) {
      driver->EndFrame();
      opengl_active = false;
      // The frame went to the window; the surfaces pushed for the double buffer come off the stack.
      for (; dbuffer_pushes > 0; --dbuffer_pushes) EndPaint();
      return true;
    }
    driver->ReleaseContext();
  }
  // In mode 2 OpenGL drew into a surface of its own: its pixels come back before the copy.
  if (driver != nullptr && opengl_mode == 2 && double_buffer != nullptr) driver->CopyToRasterizer(*double_buffer);
  EndPaint();
  bool ok = false;
  if (double_buffer != nullptr) ok = Repon_Imagen(*double_buffer, rect != nullptr ? *rect : double_buffer->rect_origen);
  // The system's own EndPaint shows the window's frame.
  if (hdc != nullptr && hdc->window != nullptr) {
    std::string error;
    if (!plat::PresentSurface(hdc->window, error)) ok = false;
  }
  EndPaint();
  rasterizer = nullptr;
  dbuffer_pushes = 0;
  return ok;
}

bool IDC::EndPaintDib(IDC& otro, TRectIG const& r) {
  if (double_buffer == nullptr) return false;
  EndPaint();
  bool const ok = otro.Repon_Imagen(*double_buffer, r);
  delete double_buffer;
  double_buffer = nullptr;
  return ok;
}

namespace {

// The bitmap of a memory image as a top-down 5-6-5 bitmap.
bool ImagenADib(TImagenIG const& img, TDibIG& dib) {
  HDC const fuente = img.RetornaHDC();
  if (fuente == nullptr || !dib.Crea(fuente->width, -fuente->height, 16)) return false;
  HDC__ vista;
  vista.pixels = dib.GetBits();
  vista.width = dib.Width();
  vista.height = dib.AHeight();
  vista.stride = dib.LineSizeBytes();
  vista.bpp = 16;
  TRectIG const todo(0, 0, fuente->width, fuente->height);
  return CopiaSuperficie(&vista, todo, fuente, todo);
}

}  // namespace

bool IDC::EndPaintDib(TDibIG& dib, bool) {
  if (double_buffer == nullptr) return false;
  EndPaint();
  bool const ok = ImagenADib(*double_buffer, dib);
  delete double_buffer;
  double_buffer = nullptr;
  rasterizer = nullptr;
  return ok;
}

bool IDC::SavePaintDBuffer(TDibIG& dib, bool) {
  if (driver != nullptr && opengl_mode == 1) return false;
  if (double_buffer == nullptr) return false;
  if (driver != nullptr && opengl_mode == 2) driver->CopyToRasterizer(*double_buffer);
  return ImagenADib(*double_buffer, dib);
}

void IDC::Swap(IDC& o, bool size) {
  RestoreAll();
  o.RestoreAll();
  std::swap(driver, o.driver);
  std::swap(driver_buffer_serie, o.driver_buffer_serie);
  std::swap(opengl_active, o.opengl_active);
  std::swap(paint_kind, o.paint_kind);
  std::swap(native_window, o.native_window);
  std::swap(hdc, o.hdc);
  std::swap(double_buffer, o.double_buffer);
  std::swap(rasterizer, o.rasterizer);
  std::swap(display_scale, o.display_scale);
  if (size) {
    view_width = o.view_width;
    view_height = o.view_height;
  }
}

void IDC::SetDuplicate(IDC& o) {
  duplicate_of = &o;
  o.RestoreAll();
  driver = o.driver;
  driver_buffer_serie = o.driver_buffer_serie;
  opengl_active = o.opengl_active;
  paint_kind = o.paint_kind;
  native_window = o.native_window;
  view_width = o.view_width;
  view_height = o.view_height;
  hdc = o.hdc;
  double_buffer = o.double_buffer;
  rasterizer = o.rasterizer;
  display_scale = o.display_scale;
}

void IDC::ReleaseDuplicate(IDC& o) {
  o.opengl_active = opengl_active;
  // The source keeps one driver: a different one it held would otherwise be lost.
  if (o.driver != driver) delete o.driver;
  o.driver = driver;
  o.driver_buffer_serie = driver_buffer_serie;
  driver = nullptr;
  hdc = nullptr;
  double_buffer = nullptr;
  rasterizer = nullptr;
  duplicate_of = nullptr;
}

void IDC::Cerrar() {
  if (duplicate_of != nullptr) return;
  RestoreAll();
  Borra_Over1();
  clip_gdi_activo_ = false;
  rop2_ = 0;
  delete driver;
  driver = nullptr;
  delete double_buffer;
  double_buffer = nullptr;
  rasterizer = nullptr;
  if (dc_window != nullptr) plat::ReleaseDC(dc_window, own_hdc);
  dc_window = nullptr;
  Libera_Buffers();
  display_scale = 1;
  view_width = view_height = ppmm = -1.0f;
  pen_color = pen_style = pen_width = -1;
  paint_kind = 0;
  native_window = nullptr;
  pen_x16 = pen_y16 = 0.0;
  composite_style = 0;
  dc_stack.Clear(true);
  pen_pos_x = pen_pos_y = 0;
  brush_color = -1;
  text_color = TColorIG();
  bk_color = TColorIG(0xFFFFFF);
  opaque_bk = false;
  hdc = own_hdc = nullptr;
  opengl_active = false;
  bk_mode = 2;
  text_align = 0;
}

void IDC::Set_hDC_WIN(HWND window) {
  dc_window = window;
  hdc = own_hdc = plat::GetDC(window);
}

bool IDC::BeginOpenGL(char const* config, DString& error) {
  if (paint_kind == 2 || paint_kind == 3 || paint_kind == 4)
    return Crea_OpenGl_Driver(paint_kind, native_window, config, error);
  error = "OpenGL-IDC config error";
  return false;
}

bool IDC::Crea_OpenGl_Driver(int kind, HWND window, char const* config, DString& error) {
  if (kind == 2) opengl_mode = 2;
  if (kind == 3) opengl_mode = 1;
  if (kind == 4) opengl_mode = 3;
  HDC const target = opengl_mode == 2 ? (double_buffer != nullptr ? double_buffer->RetornaHDC() : nullptr) : hdc;
  uint64_t const serie = opengl_mode == 2 && double_buffer != nullptr ? double_buffer->Serie() : 0;
  TRectIG const rect = GetClientRect();
  if (driver != nullptr) {
    bool const cambia = (opengl_mode == 2 && (driver->Target() != target || driver_buffer_serie != serie)) ||
                        (opengl_mode == 1 && driver->Window() != window);
    if (!cambia) {
      TRectIG const v = driver->Viewport();
      if (v.right != rect.Width() || v.bottom != rect.Height()) {
        driver->SetViewport(rect.Width(), rect.Height());
        driver->PopModelView();
        driver->SetOrtho2D(false);
      }
      driver->BeginFrame();
      return true;
    }
    delete driver;
    driver = nullptr;
  }
  opengl_active = false;
  IDCDriver* nuevo = crea_driver_gl != nullptr ? crea_driver_gl() : nullptr;
  if (nuevo == nullptr) {
    error = "OpenGL driver not available";
    return false;
  }
  bool const ok = opengl_mode == 1 ? nuevo->SetWindow(window, rect, 1024, error, config)
                                   : nuevo->SetDC(target, rect, 1024, error, opengl_mode, config);
  if (!ok) {
    // A half-made driver is not kept: OpenGL stays off and the rasterizer paints.
    delete nuevo;
    return false;
  }
  nuevo->SetDepthTest(false);
  nuevo->SetOrtho2D(false);
  driver = nuevo;
  driver_buffer_serie = serie;
  driver->BeginFrame();
  return true;
}

void IDC::SwapOpenGL_To_Rasterizer() {
  if (opengl_mode == 3 && driver != nullptr && double_buffer != nullptr) driver->CopyToRasterizer(*double_buffer);
}

bool IDC::BitBlt(TRectIG const& dst, TImagenIG const& img, TPointIG const& src, int) {
  if (!img.Existe()) return false;
  int64_t const w = static_cast<int64_t>(dst.right) - dst.left, h = static_cast<int64_t>(dst.bottom) - dst.top;
  TRectIG const s(src.x, src.y, static_cast<int32_t>(src.x + w), static_cast<int32_t>(src.y + h));
  return CopiaSuperficie(hdc, dst, img.RetornaHDC(), s);
}

bool IDC::StretchBlt(TRectIG const& dst, TRectIG const& src, TImagenIG& img, int) {
  if (!img.Existe()) return false;
  return CopiaSuperficie(hdc, dst, img.RetornaHDC(), src);
}

bool IDC::Grava_Imangen(TImagenIG& img, TRectIG const& rect) {
  TRectIG r = rect;
  r.Normalize();
  img.rect_origen = r;
  if (!img.CreaCompatible(hdc, r.Width(), r.Height())) return false;
  return CopiaSuperficie(img.RetornaHDC(), TRectIG(0, 0, r.Width(), r.Height()), hdc, r);
}

bool IDC::Repon_Imagen(TImagenIG const& img, TRectIG const& rect) {
  if (!img.Existe()) return false;
  TRectIG const fuente(0, 0, rect.right - rect.left, rect.bottom - rect.top);
  if (CopiaSuperficie(hdc, rect, img.RetornaHDC(), fuente)) return true;
  // The area that could not be restored is crossed out, so the failure shows.
  if (rasterizer != nullptr) rasterizer->LineThin(rect.TopLeft(), rect.BottomRight(), rasterizer->pen_value);
  if (++copy_failures < kMaxLineasFallo) RegistraComun("Error in win32 BltBlt buffer swap", true);
  return false;
}

bool IDC::Repon_Imagen(TImagenIG const& img) { return Repon_Imagen(img, img.rect_origen); }

bool IDC::VistaDib(TDibIG const& dib, HDC__& dc) {
  uint8_t* bits = TDibIGAccess::Bits(dib);
  int const bpp = dib.Bits_Per_Pixel();
  if (bits == nullptr || (bpp != 16 && bpp != 24 && bpp != 32) || dib.GetPixelFormat() == 555) return false;
  int const fila = dib.LineSizeBytes();
  dc.width = dib.Width();
  dc.height = dib.AHeight();
  dc.bpp = bpp;
  // A bottom-up bitmap is shown with its first memory row at the bottom.
  dc.pixels = dib.Height() < 0 ? bits : bits + static_cast<int64_t>(dc.height - 1) * fila;
  dc.stride = dib.Height() < 0 ? fila : -fila;
  dc.window = nullptr;
  return true;
}

bool IDC::StretchDIBits_dcwin32(TRectIG const& dst, TRectIG const& src, TDibIG const& dib, TColorIG const* clave) {
  HDC__ vista;
  if (!VistaDib(dib, vista)) {
    // A palette or 5-5-5 bitmap is drawn from a 24-bit copy, as the system would draw it.
    TDibIG copia;
    if (dib.Bits_Per_Pixel() == 24 || !dib.ConvertDIB_Bits(24, copia) || !VistaDib(copia, vista)) return false;
    return StretchDIBits_dcwin32(dst, src, copia, clave);
  }
  // Source rows are given in memory order; the view shows a bottom-up bitmap upright.
  TRectIG s = src;
  if (dib.Height() > 0) s.FlipaY(dib.AHeight());
  uint32_t const k = clave != nullptr ? ClaveRGB(*clave) : 0;
  return CopiaSuperficie(hdc, dst, &vista, s, clave != nullptr ? &k : nullptr);
}

bool IDC::StretchDIBits(TRectIG const& dst, TRectIG const& src, TDibIG& dib, int) {
  if (OpenGLActivo() && !dib.EsDinamico()) return driver->DrawBitmap(dst, src, dib);
  if (rasterizer == nullptr) return StretchDIBits_dcwin32(dst, src, dib, nullptr);
  uint8_t* bits = TDibIGAccess::Bits(dib);
  if (bits == nullptr) return false;
  TRasterizerZKV vista;
  if (!vista.BindBitmap(dib.Width(), dib.AHeight(), 565, reinterpret_cast<uint16_t*>(bits), dib.Bits_Per_Pixel()))
    return StretchDIBits_dcwin32(dst, src, dib, nullptr);
  return rasterizer->StretchBlit(dst, src, vista, dib.GetAlphaBits());
}

bool IDC::VistaConvertida(TDibIG& dib, TRasterizerZKV& vista) {
  auto liga = [&dib, &vista]() {
    uint8_t* bits = TDibIGAccess::Bits(dib);
    return bits != nullptr &&
           vista.BindBitmap(dib.Width(), dib.AHeight(), 565, reinterpret_cast<uint16_t*>(bits), dib.Bits_Per_Pixel());
  };
  if (liga()) return true;
  if (dib.Bits_Per_Pixel() != 16) {
    if (dib.Height() > 0) dib.SetYDirection(false, 0);
    dib.ConvertDIB_16xAlpha();
    // A bitmap without alphas of its own gets an opaque plane, so that every converted bitmap
    // carries one and later draws find it ready.
    if (dib.Bits_Per_Pixel() == 16 && !dib.Tiene_AlphaBuffer()) dib.CreaAlphaBuffer();
    dib.Modificado();
  }
  return dib.Bits_Per_Pixel() == 16 && liga();
}

namespace {

// Each channel of a 5-6-5 pixel times a / 255.
uint16_t Escala565(uint16_t v, int a) {
  int const r = ((v >> 11) & 0x1F) * a / 255;
  int const g = ((v >> 5) & 0x3F) * a / 255;
  int const b = (v & 0x1F) * a / 255;
  return static_cast<uint16_t>((r << 11) | (g << 5) | b);
}

// The blits read a transparency plane in place of the global alpha and have no colour key, so both
// are folded into a premultiplied copy of the source with a plane of its own: key pixels clear, the
// others keeping what the global alpha leaves of the destination.
void Funde_Clave_Y_Alpha(TRasterizerZKV16 const& vista, uint8_t const* plano, TColorIG const* clave, int alpha,
                         std::vector<uint16_t>& pixeles, std::vector<uint8_t>& plano_nuevo) {
  size_t const n = static_cast<size_t>(vista.stride) * static_cast<size_t>(vista.height);
  pixeles.assign(vista.pixels, vista.pixels + n);
  plano_nuevo.assign(n, 0);
  uint16_t const valor_clave = clave != nullptr ? Color565(*clave) : 0;
  for (size_t i = 0; i < n; ++i) {
    int const conserva = plano != nullptr ? plano[i] : 0;
    if (clave != nullptr && vista.pixels[i] == valor_clave) {
      pixeles[i] = 0;
      plano_nuevo[i] = 255;
      continue;
    }
    pixeles[i] = Escala565(vista.pixels[i], alpha);
    plano_nuevo[i] = static_cast<uint8_t>(255 - (255 - conserva) * alpha / 255);
  }
}

}  // namespace

bool IDC::StretchDIBits_Transparent(TRectIG const& dst, TRectIG const& src, TDibIG& dib, TColorIG const* transparent) {
  if (OpenGLActivo() && !dib.EsDinamico()) return driver->DrawBitmap(dst, src, dib);
  if (rasterizer == nullptr) {
    if (transparent == nullptr) return StretchDIBits(dst, src, dib, 0);
    return StretchDIBits_dcwin32(dst, src, dib, transparent);
  }
  TRasterizerZKV vista;
  if (!VistaConvertida(dib, vista)) return false;
  if (transparent == nullptr) return rasterizer->StretchBlit(dst, src, vista, dib.GetAlphaBits());
  // The blit knows no colour key: key pixels become clear in a plane of their own, the image's plane
  // keeping its meaning for the others (an opaque global alpha leaves pixels and plane as they are).
  std::vector<uint16_t> pixeles;
  std::vector<uint8_t> plano;
  Funde_Clave_Y_Alpha(vista, dib.GetAlphaBits(), transparent, 255, pixeles, plano);
  TRasterizerZKV fundida;
  if (!fundida.BindBitmap(vista.width, vista.height, 565, pixeles.data(), 16)) return false;
  return rasterizer->StretchBlit(dst, src, fundida, plano.data());
}

bool IDC::StretchDIBits_Mask(TRectIG const& dst, TRectIG const& src, TDibIGyMask& m) {
  return StretchDIBits_Transparent(dst, src, m.Dib, nullptr);
}

bool IDC::StretchDIBits_Adv(TRectIG const& dst, TRectIG const& src, TDibIG& dib, TAdvStetchDIBitsData* d) {
  if (d == nullptr || d->flags == 0) return StretchDIBits(dst, src, dib, 0);
  if (driver != nullptr && d->matriz != nullptr && opengl_active) return driver->DrawBitmapAdv(dst, src, dib, *d);
  if (d->flags == 1 && !dib.Tiene_Alphas()) return StretchDIBits_Transparent(dst, src, dib, &d->transparente);
  if ((d->matriz == nullptr && d->matriz_fija == nullptr) || rasterizer == nullptr) return StretchDIBits(dst, src, dib, 0);
  TRasterizerZKV vista;
  if (!VistaConvertida(dib, vista)) return false;
  int const alpha = (d->flags & 2) != 0 ? std::clamp(d->alpha, 0, 255) : 255;
  TColorIG const* clave = (d->flags & 1) != 0 ? &d->transparente : nullptr;
  uint8_t const* plano = dib.GetAlphaBits();
  std::vector<uint16_t> pixeles;
  std::vector<uint8_t> plano_nuevo;
  TRasterizerZKV fundida;
  int alpha_blit = alpha;
  if (clave != nullptr || (alpha != 255 && plano != nullptr)) {
    Funde_Clave_Y_Alpha(vista, plano, clave, alpha, pixeles, plano_nuevo);
    if (!fundida.BindBitmap(vista.width, vista.height, 565, pixeles.data(), 16)) return false;
    plano = plano_nuevo.data();
    alpha_blit = 255;
  }
  TRasterizerZKV const& fuente = clave != nullptr || plano_nuevo.size() != 0 ? fundida : vista;
  if (d->matriz_fija == nullptr) return rasterizer->StretchBlitAdv(dst, src, fuente, *d->matriz, plano, alpha_blit);
  return rasterizer->BlitTransformed(dst, src, fuente, *d->matriz_fija, plano, alpha_blit);
}

bool IDC::StretchDIBits_Girado(TPointIG const& centro, TDibIG& dib, float angulo, float zoom,
                               TColorIG const* transparente, TRectIG* cubierto) {
  if (dib.Width() <= 0 || dib.AHeight() <= 0 || !(zoom > 0.0f) || !std::isfinite(angulo)) return false;
  TRectIG const fuente(0, 0, dib.Width(), dib.AHeight());
  TRectIG destino;
  TMatriz3RodAvd2 const giro(centro, fuente, angulo, zoom, destino);
  if (cubierto != nullptr) *cubierto = destino;
  // The blit samples the source at each destination pixel's corner; moved by half a pixel it samples
  // at the centre, so that a turn about the centre lands every pixel where it belongs (a quarter turn
  // exactly) instead of one pixel along the turn.
  TMatriz3 matriz = TMatriz3::Translation(vector2D(-0.5, -0.5)) * giro;
  TAdvStetchDIBitsData datos;
  // 32 selects the transform even where the bitmap has no alphas of its own.
  datos.flags = 32;
  if (transparente != nullptr) {
    datos.flags |= 1;
    datos.transparente = *transparente;
  }
  datos.matriz = &matriz;
  return StretchDIBits_Adv(destino, fuente, dib, &datos);
}
