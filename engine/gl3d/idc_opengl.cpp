/*
 * Runs OpenGL ES through EGL for the drawing context, on a window or on an off-screen pbuffer.
 * SetWindow and SetDC end in SetDCSteps, which builds display, configuration, surface and context
 * in that order; Destroy takes them down. gl_mode_ steers the rest: 1 swaps a window surface, 2
 * starts a frame from a bitmap's pixels, and 2 and 3 hand the result back through
 * CopyToRasterizer. A frame runs BeginFrame, the drawing calls, then EndFrame. GL calls go through
 * tabla_, and flags such as depth_on_ and blend_on_ mirror the GL state so that CarryInBitmap can
 * restore it.
 */
#include "engine/gl3d/idc_opengl.h"

#include <GLES/gl.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "engine/base/error_texto.h"
#include "engine/gl3d/gl_texture_font.h"
#include "engine/gl3d/opengl_functions.h"
#include "engine/gl3d/textura_ig.h"
#include "engine/graphics/idc.h"
#include "engine/graphics/imagen_ig.h"
#include "platform/window_surface.h"

// BeginFrame calls this once the context is current and the table published, so the hook can issue
// GL calls. Null means no hook.
void (*IDCOpenGL::flush_texture_queue)(TOpenGLFunctions& gl) = nullptr;
void (*IDCOpenGL::drop_texture_queue)() = nullptr;

namespace {

// Process-wide: each context made takes the next number.
int g_generacion_contexto = 0;

DString Numero(long long n) { return DString(std::to_string(n).c_str()); }

// Smallest power of two not below n: 300 gives 512, 256 stays 256 and 0 gives 1. The limit stops
// the shift before it overflows an int.
int SiguientePotencia2(int n) {
  int p = 1;
  while (p < n && p < (1 << 30)) p <<= 1;
  return p;
}

}  // namespace

IDCOpenGL::IDCOpenGL() = default;

// A table passed in makes SetWindow and SetDC skip GetOpenGLFunctions. Destroy calls through it
// but does not free it.
IDCOpenGL::IDCOpenGL(TOpenGLFunctions* tabla) : tabla_(tabla), tabla_propia_(tabla != nullptr) {}

IDCOpenGL::~IDCOpenGL() { Destroy(); }

IDCDriver* CreaIDCOpenGL() { return new IDCOpenGL(); }

namespace {
// The drawing context makes this driver whenever it starts OpenGL.
struct RegistraDriver {
  RegistraDriver() { IDC::crea_driver_gl = &CreaIDCOpenGL; }
} g_registro;
}  // namespace

bool IDCOpenGL::SetWindow(HWND window, TRectIG const& rect, int max_texture, DString& error, char const* config) {
  try {
    if (!tabla_propia_) {
      if (!GetOpenGLFunctions(config, error)) return false;
      tabla_ = OpenGLFunctions();
    }
    // Comes before window_ is stored, because Destroy clears that field and SetDCSteps reads it to
    // find the native handle.
    Destroy();
    window_ = window;
    bool const ok = SetDC(nullptr, rect, max_texture, error, 1, config);
    if (!ok) window_ = nullptr;
    return ok;
  } catch (...) {
    error = "Error: Exception in IDCOpenGL::SetWindow tr=0";
    return false;
  }
}

// paso goes down by reference so that the text for an exception can name the step reached.
// SetDCSteps overwrites display_, surface_ and context_ without releasing earlier ones, so a
// driver already set up needs Destroy first, as SetWindow does.
bool IDCOpenGL::SetDC(HDC target, TRectIG const& rect, int max_texture, DString& error, int mode,
                      char const* config) {
  int paso = 0;
  try {
    if (!tabla_propia_) {
      if (!GetOpenGLFunctions(config, error)) return false;
      tabla_ = OpenGLFunctions();
    }
    return SetDCSteps(target, rect, max_texture, error, mode, paso);
  } catch (...) {
    error = "Error: Exception in IDCOpenGL::SetDC tr=";
    error += Numero(paso);
    return false;
  }
}

// Returns at the first step that fails and leaves what was made so far in the fields, where
// Destroy finds it.
bool IDCOpenGL::SetDCSteps(HDC target, TRectIG const& rect, int max_texture, DString& error, int mode, int& paso) {
  TOpenGLFunctions& gl = *tabla_;
  // The creator's constants: any buffer size on the window and the pbuffer, 16 bits on the bitmap.
  int const buffer_size = mode == 1 ? 0 : mode == 2 ? 16 : -1;
  paso = 2;
  if (mode != 1) target_ = target;
  display_ = gl.eglGetDisplay(EGL_DEFAULT_DISPLAY);
  if (display_ == EGL_NO_DISPLAY) {
    error = "eglGetDisplay failed";
    return false;
  }
  paso = 3;
  if (!gl.eglInitialize(display_, nullptr, nullptr)) {
    error = "eglInitialize failed";
    return false;
  }
  paso = 4;
  EGLint cuenta = 0;
  if (!gl.eglGetConfigs(display_, nullptr, 0, &cuenta)) {
    error = "eglGetConfigs failed";
    return false;
  }
  // A failed allocation still ends with a text: a failure always says why.
  std::unique_ptr<EGLConfig[]> configs(new (std::nothrow) EGLConfig[static_cast<size_t>(cuenta > 0 ? cuenta : 1)]);
  if (!configs) {
    error = "Error: Exception in IDCOpenGL::SetDC tr=4";
    return false;
  }
  paso = 5;
  gl_mode_ = mode;
  // Without a native window there is nothing to make a window surface on, whatever configurations
  // the display offers (a display without windows offers none): the surface step says so.
  nativa_ = mode == 1 ? plat::NativeWindowHandle(window_) : nullptr;
  if (mode == 1 && nativa_ == nullptr) {
    error = "CreateSurface failed err=";
    error += Numero(EGL_BAD_NATIVE_WINDOW);
    error += " mode_zkv_idc=1";
    return false;
  }
  // No native pixmaps here: the bitmap's stand-in is a pbuffer, otherwise the same configuration.
  EGLint const atributos_ventana[] = {EGL_BUFFER_SIZE, buffer_size, EGL_DEPTH_SIZE, 16, EGL_NONE};
  EGLint const atributos_memoria[] = {EGL_LEVEL,     0,  EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_BUFFER_SIZE, buffer_size,
                                      EGL_RED_SIZE,  5,  EGL_GREEN_SIZE,   6,               EGL_BLUE_SIZE,   5,
                                      EGL_DEPTH_SIZE, 16, EGL_NONE};
  EGLint encontradas = 0;
  if (!gl.eglChooseConfig(display_, mode == 1 ? atributos_ventana : atributos_memoria, configs.get(), cuenta,
                          &encontradas)) {
    error = "eglChooseConfig failed";
    return false;
  }
  if (encontradas == 0) {
    error = "eglChooseConfig fail: numOfConfigs==0";
    return false;
  }
  paso = 6;
  config_ = configs[0];
  // eglChooseConfig takes colour and depth sizes as minimums and may list deeper formats first, so
  // an exact 5-6-5 with 16 bits of depth is looked for. When none matches, configs[0] stays.
  if (mode != 1) {
    for (int i = 0; i < encontradas; ++i) {
      EGLint tipo = 0, buffer = 0, r = 0, g = 0, b = 0, d = 0;
      gl.eglGetConfigAttrib(display_, configs[i], EGL_SURFACE_TYPE, &tipo);
      gl.eglGetConfigAttrib(display_, configs[i], EGL_BUFFER_SIZE, &buffer);
      gl.eglGetConfigAttrib(display_, configs[i], EGL_RED_SIZE, &r);
      gl.eglGetConfigAttrib(display_, configs[i], EGL_GREEN_SIZE, &g);
      gl.eglGetConfigAttrib(display_, configs[i], EGL_BLUE_SIZE, &b);
      gl.eglGetConfigAttrib(display_, configs[i], EGL_DEPTH_SIZE, &d);
      if (buffer == 16 && r == 5 && g == 6 && b == 5 && d == 16) {
        config_ = configs[i];
        break;
      }
    }
  }
  configs.reset();
  paso = 7;
  EGLint codigo = EGL_SUCCESS;
  if (mode == 1) {
    void* const nativa = nativa_;
    if (nativa != nullptr) {
      surface_ = gl.eglCreateWindowSurface(display_, config_,
                                           static_cast<EGLNativeWindowType>(reinterpret_cast<uintptr_t>(nativa)), nullptr);
    } else {
      codigo = EGL_BAD_NATIVE_WINDOW;
    }
  } else {
    // Mode 2 sizes the pbuffer from the target bitmap, the other off-screen mode from rect. A null
    // target skips the creation and is reported as EGL_BAD_NATIVE_PIXMAP.
    int w = rect.Width(), h = rect.Height();
    if (mode == 2) {
      if (target == nullptr) {
        codigo = EGL_BAD_NATIVE_PIXMAP;
        w = h = 0;
      } else {
        w = target->width;
        h = target->height;
      }
    }
    if (codigo == EGL_SUCCESS) {
      // A pbuffer is at least one pixel: a minimized client is refused below, with its own text.
      surface_w_ = w > 0 ? w : 1;
      surface_h_ = h > 0 ? h : 1;
      EGLint const tam[] = {EGL_WIDTH, surface_w_, EGL_HEIGHT, surface_h_, EGL_NONE};
      surface_ = gl.eglCreatePbufferSurface(display_, config_, tam);
    }
  }
  if (surface_ == EGL_NO_SURFACE) {
    if (codigo == EGL_SUCCESS) codigo = gl.eglGetError();
    error = "CreateSurface failed ";
    error += "err=";
    error += Numero(codigo);
    error += " mode_zkv_idc=";
    error += Numero(mode);
    return false;
  }
  paso = 8;
  context_ = gl.eglCreateContext(display_, config_, EGL_NO_CONTEXT, nullptr);
  if (context_ == EGL_NO_CONTEXT) {
    error = "eglCreateContext failed";
    return false;
  }
  paso = 9;
  // GL calls act on the current context, so this has to precede the first of them below.
  if (!gl.eglMakeCurrent(display_, surface_, surface_, context_)) {
    error = "eglMakeCurrent failed";
    return false;
  }
  paso = 10;
  SetClearColor(TColorIG(0));
  // Object names belong to the context that made them, so a changed number shows that names kept
  // from before no longer apply. The first context gets 1.
  context_generation_ = ++g_generacion_contexto;
  gl.glEnable(GL_DEPTH_TEST);
  depth_on_ = true;
  gl.glMatrixMode(GL_PROJECTION);
  paso = 11;
  max_texture_ = max_texture;
  viewport_ = rect;
  gl.glViewport(0, 0, rect.right, rect.bottom);
  paso = 12;
  // Checked before the aspect ratio below divides by rect.bottom. The context already exists here
  // and stays until Destroy.
  if (rect.bottom < 1) {
    error = "Error in IDCOpenGL::SetWindow, minimized window!";
    return false;
  }
  paso = 13;
  if (pass_3d_) {
    // Perspective multiplies the selected matrix, so it relies on GL_PROJECTION chosen above and
    // on a new context starting with identity.
    Perspective(fov_, static_cast<double>(rect.right) / rect.bottom, near_, far_);
    gl.glMatrixMode(GL_MODELVIEW);
    gl.glLoadIdentity();
  } else {
    gl.glMatrixMode(GL_MODELVIEW);
  }
  paso = 14;
  gl.glDepthFunc(GL_LEQUAL);
  bound_texture_ = -1;
  return true;
}

void IDCOpenGL::Destroy() {
  if (drop_texture_queue != nullptr) drop_texture_queue();
  // The font deletes its texture through this driver's table while the context may still be current.
  if (text_font_ != nullptr && tabla_ != nullptr) SetCurrentTextureFunctions(tabla_);
  delete text_font_;
  text_font_ = nullptr;
  if (tabla_ != nullptr && CurrentTextureFunctions() == tabla_) SetCurrentTextureFunctions(nullptr);
  if (tabla_ != nullptr && display_ != EGL_NO_DISPLAY) {
    TOpenGLFunctions& gl = *tabla_;
    // Deleting acts on the current context, so this one is made current first. If that fails, the
    // texture goes with the context.
    if (carry_texture_ != 0 && context_ != EGL_NO_CONTEXT && surface_ != EGL_NO_SURFACE &&
        gl.eglMakeCurrent(display_, surface_, surface_, context_)) {
      gl.glDeleteTextures(1, &carry_texture_);
    }
    // EGL keeps a surface or context alive while it is current, hence the release ahead of both
    // destroy calls.
    gl.eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (surface_ != EGL_NO_SURFACE) gl.eglDestroySurface(display_, surface_);
    if (context_ != EGL_NO_CONTEXT) gl.eglDestroyContext(display_, context_);
    gl.eglTerminate(display_);
  }
  carry_texture_ = 0;
  display_ = EGL_NO_DISPLAY;
  surface_ = EGL_NO_SURFACE;
  context_ = EGL_NO_CONTEXT;
  target_ = nullptr;
  window_ = nullptr;
  frame_pending_ = false;
}

void IDCOpenGL::BeginFrame() {
  if (tabla_ == nullptr || display_ == EGL_NO_DISPLAY) return;
  TOpenGLFunctions& gl = *tabla_;
  gl.eglWaitNative(EGL_CORE_NATIVE_ENGINE);
  // ReleaseContext destroys the window surface but keeps the context, so only the surface is made
  // anew and the textures survive. While the window has no native handle the function leaves
  // without binding or clearing.
  if (surface_ == EGL_NO_SURFACE && gl_mode_ == 1) {
    void* const nativa = plat::NativeWindowHandle(window_);
    if (nativa == nullptr) return;
    surface_ = gl.eglCreateWindowSurface(display_, config_,
                                         static_cast<EGLNativeWindowType>(reinterpret_cast<uintptr_t>(nativa)), nullptr);
    if (surface_ == EGL_NO_SURFACE) return;
  }
  gl.eglMakeCurrent(display_, surface_, surface_, context_);
  gl.eglWaitNative(EGL_CORE_NATIVE_ENGINE);
  // The double buffer's pixels come in where a pixmap surface would simply show them.
  if (gl_mode_ == 2) CarryInBitmap();
  // Off screen the colour is kept, since mode 2 has just drawn the bitmap into it, and only depth
  // is cleared. frame_pending_ tells CopyToRasterizer that there is a frame to fetch.
  if (gl_mode_ == 1) {
    gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else {
    gl.glClear(GL_DEPTH_BUFFER_BIT);
    frame_pending_ = true;
  }
  gl.glEnable(GL_POLYGON_OFFSET_FILL);
  SetCurrentTextureFunctions(tabla_);
  if (flush_texture_queue != nullptr) flush_texture_queue(gl);
}

void IDCOpenGL::CarryInBitmap() {
  TOpenGLFunctions& gl = *tabla_;
  HDC const dc = target_;
  // Only 16-bit bitmaps are carried in, because their rows are uploaded unconverted as 5-6-5
  // texels.
  if (dc == nullptr || dc->pixels == nullptr || dc->bpp != 16 || surface_w_ < 1 || surface_h_ < 1) return;
  int const w = dc->width < surface_w_ ? dc->width : surface_w_;
  int const h = dc->height < surface_h_ ? dc->height : surface_h_;
  if (w < 1 || h < 1) return;
  // OpenGL ES 1.1 textures have sides that are powers of two; the bitmap sits in the corner of one.
  int const tw = SiguientePotencia2(w), th = SiguientePotencia2(h);
  std::vector<uint16_t> px(static_cast<size_t>(tw) * th);
  for (int y = 0; y < h; ++y)
    std::memcpy(&px[static_cast<size_t>(y) * tw], static_cast<uint8_t const*>(dc->pixels) + static_cast<size_t>(y) * dc->stride,
                static_cast<size_t>(w) * 2);
  if (carry_texture_ == 0) gl.glGenTextures(1, &carry_texture_);
  gl.glBindTexture(GL_TEXTURE_2D, carry_texture_);
  // Nearest sampling on a quad of w x h pixels gives one texel per pixel, so the bitmap arrives
  // unblended.
  gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
  gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, tw, th, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, px.data());
  gl.glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);

  // The bitmap's rows top-down over the whole surface, drawing state set aside and put back.
  gl.glViewport(0, 0, surface_w_, surface_h_);
  // The texture matrix is reset too: a scale left by SetTextureScale or SetupTextureMatrix would
  // change which texels are read.
  gl.glMatrixMode(GL_TEXTURE);
  gl.glPushMatrix();
  gl.glLoadIdentity();
  gl.glMatrixMode(GL_PROJECTION);
  gl.glPushMatrix();
  gl.glLoadIdentity();
  gl.glOrthof(0.0f, static_cast<float>(surface_w_), static_cast<float>(surface_h_), 0.0f, -1.0f, 1.0f);
  gl.glMatrixMode(GL_MODELVIEW);
  gl.glPushMatrix();
  gl.glLoadIdentity();
  gl.glDisable(GL_DEPTH_TEST);
  gl.glDisable(GL_BLEND);
  gl.glDisable(GL_CULL_FACE);
  gl.glDisable(GL_FOG);
  for (int i = 0; i < 4; ++i) gl.glDisable(GL_CLIP_PLANE0 + i);
  gl.glEnable(GL_TEXTURE_2D);
  gl.glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  float const fw = static_cast<float>(w), fh = static_cast<float>(h);
  // The part of the texture that the bitmap fills: 300 x 200 pixels sit in 512 x 256 texels, so s
  // is about 0.586 and t is 0.78125.
  float const s = fw / tw, t = fh / th;
  float const v[] = {0, 0, 0, fw, 0, 0, fw, fh, 0, 0, fh, 0};
  float const c[] = {0, 0, s, 0, s, t, 0, t};
  gl.glDisableClientState(GL_COLOR_ARRAY);
  gl.glEnableClientState(GL_VERTEX_ARRAY);
  gl.glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  gl.glVertexPointer(3, GL_FLOAT, 0, v);
  gl.glTexCoordPointer(2, GL_FLOAT, 0, c);
  gl.glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
  gl.glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  gl.glDisable(GL_TEXTURE_2D);
  gl.glBindTexture(GL_TEXTURE_2D, 0);
  bound_texture_ = -1;
  // Turns on again what the flags say was on. The flags follow this class's setters, so a state
  // enabled directly through the table is not brought back here.
  if (depth_on_) gl.glEnable(GL_DEPTH_TEST);
  if (blend_on_) gl.glEnable(GL_BLEND);
  if (cull_on_) gl.glEnable(GL_CULL_FACE);
  if (fog_on_) gl.glEnable(GL_FOG);
  if (clip_on_)
    for (int i = 0; i < 4; ++i) gl.glEnable(GL_CLIP_PLANE0 + i);
  gl.glColor4f(color_[0], color_[1], color_[2], color_[3]);
  gl.glMatrixMode(GL_TEXTURE);
  gl.glPopMatrix();
  gl.glMatrixMode(GL_PROJECTION);
  gl.glPopMatrix();
  gl.glMatrixMode(GL_MODELVIEW);
  gl.glPopMatrix();
  ApplyViewport();
}

void IDCOpenGL::EndFrame() {
  if (tabla_ == nullptr || display_ == EGL_NO_DISPLAY) return;
  TOpenGLFunctions& gl = *tabla_;
  Finish();
  // Off screen there is nothing to swap: the pixels wait in the pbuffer for CopyToRasterizer.
  if (gl_mode_ == 1 && surface_ != EGL_NO_SURFACE) {
    gl.eglWaitNative(EGL_CORE_NATIVE_ENGINE);
    gl.eglSwapBuffers(display_, surface_);
    gl.eglWaitNative(EGL_CORE_NATIVE_ENGINE);
    OpenGLFrameDelay();
  }
  bound_texture_ = -1;
}

// Gives up the window surface while keeping the context and its textures; the next BeginFrame
// makes a new surface. Off-screen modes are left alone.
void IDCOpenGL::ReleaseContext() {
  if (tabla_ == nullptr || display_ == EGL_NO_DISPLAY || gl_mode_ != 1) return;
  TOpenGLFunctions& gl = *tabla_;
  gl.eglWaitNative(EGL_CORE_NATIVE_ENGINE);
  gl.eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  gl.eglWaitNative(EGL_CORE_NATIVE_ENGINE);
  if (surface_ != EGL_NO_SURFACE) gl.eglDestroySurface(display_, surface_);
  surface_ = EGL_NO_SURFACE;
}

// glFinish blocks until the drawing is complete, so the swap in EndFrame or a later copy gets a
// whole frame.
void IDCOpenGL::Finish() {
  if (tabla_ == nullptr || display_ == EGL_NO_DISPLAY) return;
  TOpenGLFunctions& gl = *tabla_;
  gl.glFlush();
  gl.glFinish();
  gl.eglWaitGL();
}

void IDCOpenGL::ApplyViewport() {
  if (viewport_.right >= 1 && viewport_.bottom >= 1) tabla_->glViewport(0, 0, viewport_.right, viewport_.bottom);
}

void IDCOpenGL::SetViewport(int width, int height) {
  // Recorded ahead of the checks, so the size is kept even without a table or for an empty client;
  // the projection functions read it.
  viewport_.left = viewport_.top = 0;
  viewport_.right = width;
  viewport_.bottom = height;
  if (tabla_ == nullptr || width < 1 || height < 1) return;
  TOpenGLFunctions& gl = *tabla_;
  // The pbuffer follows the client size; the context and its state stay.
  if (gl_mode_ == 3 && display_ != EGL_NO_DISPLAY && (width != surface_w_ || height != surface_h_)) {
    EGLint const tam[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    EGLSurface const nueva = gl.eglCreatePbufferSurface(display_, config_, tam);
    // The new surface is made current before the old one is destroyed. If either step fails, the
    // old surface and its size stay in use.
    if (nueva != EGL_NO_SURFACE && gl.eglMakeCurrent(display_, nueva, nueva, context_)) {
      if (surface_ != EGL_NO_SURFACE) gl.eglDestroySurface(display_, surface_);
      surface_ = nueva;
      surface_w_ = width;
      surface_h_ = height;
      // The new pbuffer does not hold the last frame, and copying it would put undefined pixels in
      // the buffer.
      frame_pending_ = false;
    } else if (nueva != EGL_NO_SURFACE) {
      gl.eglDestroySurface(display_, nueva);
    }
  }
  gl.glViewport(0, 0, width, height);
}

void IDCOpenGL::CopyToRasterizer(TImagenIG& buffer) {
  // Only a frame OpenGL drew since the last copy: a frame the rasterizer painted stays as it is.
  if (tabla_ == nullptr || display_ == EGL_NO_DISPLAY || gl_mode_ == 1 || !frame_pending_) return;
  // Cleared ahead of the early returns below, so a frame is offered for copying once.
  frame_pending_ = false;
  HDC const dc = buffer.RetornaHDC();
  if (dc == nullptr || dc->pixels == nullptr) return;
  TOpenGLFunctions& gl = *tabla_;
  gl.eglWaitGL();
  int const w = dc->width < surface_w_ ? dc->width : surface_w_;
  int const h = dc->height < surface_h_ ? dc->height : surface_h_;
  if (w < 1 || h < 1) return;
  // RGBA bytes: the one read-back format OpenGL ES 1.1 guarantees. Rows come bottom-up.
  std::vector<uint8_t> rgba(static_cast<size_t>(surface_w_) * surface_h_ * 4);
  gl.glPixelStorei(GL_PACK_ALIGNMENT, 4);
  gl.glReadPixels(0, 0, surface_w_, surface_h_, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  for (int y = 0; y < h; ++y) {
    // The top row of the destination is the last one read: with surface_h_ 200, y = 0 takes row
    // 199.
    uint8_t const* src = &rgba[static_cast<size_t>(surface_h_ - 1 - y) * surface_w_ * 4];
    uint8_t* dst = static_cast<uint8_t*>(dc->pixels) + static_cast<size_t>(y) * dc->stride;
    for (int x = 0; x < w; ++x, src += 4) {
      if (dc->bpp == 16) {
        // Drops the low bits of each channel: 255, 128, 0 becomes 31, 32, 0 and packs to 0xFC00.
        uint16_t const p = static_cast<uint16_t>(((src[0] >> 3) << 11) | ((src[1] >> 2) << 5) | (src[2] >> 3));
        std::memcpy(dst + 2 * x, &p, 2);
      } else if (dc->bpp == 24 || dc->bpp == 32) {
        // Bytes go out as blue, green, red, and the fourth byte of a 32-bit pixel is left as it
        // was. Depths other than 16, 24 and 32 are not written.
        int const n = dc->bpp / 8;
        dst[n * x] = src[2];
        dst[n * x + 1] = src[1];
        dst[n * x + 2] = src[0];
      }
    }
  }
}

// ---- Projection and matrices ----

void IDCOpenGL::SetOrtho2D(bool y_up) {
  if (tabla_ == nullptr) return;
  TOpenGLFunctions& gl = *tabla_;
  // With a width of 800, x runs from -0.5 to 799.5, so a vertex at x = 0 lands at 0.5 in the
  // viewport.
  float const w = static_cast<float>(viewport_.right), h = static_cast<float>(viewport_.bottom);
  gl.glMatrixMode(GL_PROJECTION);
  gl.glLoadIdentity();
  gl.glMatrixMode(GL_MODELVIEW);
  gl.glLoadIdentity();
  gl.glMatrixMode(GL_PROJECTION);
  // Pixels from the top-left corner, y downward; the flag counts y from the bottom instead. The half
  // pixel puts a vertex (x, y) on the centre of pixel (x, y): on its corner a point would light a
  // neighbour or nothing, and (0, 0) would miss the first pixel.
  if (y_up)
    gl.glOrthof(-0.5f, w - 0.5f, -0.5f, h - 0.5f, -1.0f, 1.0f);
  else
    gl.glOrthof(-0.5f, w - 0.5f, h - 0.5f, -0.5f, -1.0f, 1.0f);
  gl.glMatrixMode(GL_MODELVIEW);
}

// Only stores the values. They reach GL at the next SetDCSteps or Begin3D.
void IDCOpenGL::Set3DState(bool pass_3d, double fov, double cerca, double lejos) {
  pass_3d_ = pass_3d;
  fov_ = fov;
  near_ = cerca;
  far_ = lejos;
}

void IDCOpenGL::Perspective(double fov, double aspecto, double cerca, double lejos) {
  if (tabla_ == nullptr) return;
  // The factor is about pi / 360, turning a full vertical angle in degrees into half of it in
  // radians. With fov 90, cerca 1 and aspecto 1.5, top is about 1 and right about 1.5. glFrustumf
  // multiplies the selected matrix, so the caller selects and loads it first.
  float const angulo = static_cast<float>(fov) * 0.008726656f;
  float const top = static_cast<float>(cerca) * static_cast<float>(std::tan(static_cast<double>(angulo)));
  float const bottom = -top;
  float const right = top * static_cast<float>(aspecto);
  float const left = bottom * static_cast<float>(aspecto);
  tabla_->glFrustumf(left, right, bottom, top, static_cast<float>(cerca), static_cast<float>(lejos));
}

// In a 3D pass the projection and the view go to their own GL matrices, and frustum multiplies a
// perspective onto the projection. Otherwise their product goes to the model-view matrix,
// replacing it or, with multiplica, multiplied onto what is there, and view_ keeps that product.
// The first path leaves GL_MODELVIEW selected, the second GL_PROJECTION.
void IDCOpenGL::Begin3D(TMatriz4 const& vista, TMatriz4 const& proyeccion, bool multiplica, bool frustum) {
  view_ = vista;
  if (tabla_ == nullptr) return;
  TOpenGLFunctions& gl = *tabla_;
  float f[16];
  if (pass_3d_) {
    gl.glMatrixMode(GL_PROJECTION);
    gl.glLoadIdentity();
    proyeccion.ToColumnMajorFloat(f);
    gl.glLoadMatrixf(f);
    if (frustum && viewport_.bottom != 0)
      Perspective(fov_, static_cast<double>(viewport_.right) / viewport_.bottom, near_, far_);
    gl.glMatrixMode(GL_MODELVIEW);
    gl.glLoadIdentity();
    view_.ToColumnMajorFloat(f);
    gl.glLoadMatrixf(f);
    return;
  }
  gl.glMatrixMode(GL_MODELVIEW);
  if (!multiplica) gl.glLoadIdentity();
  view_ = proyeccion * vista;
  view_.ToColumnMajorFloat(f);
  if (multiplica)
    gl.glMultMatrixf(f);
  else
    gl.glLoadMatrixf(f);
  gl.glMatrixMode(GL_PROJECTION);
  if (!multiplica) gl.glLoadIdentity();
}

void IDCOpenGL::PushModelView() {
  if (tabla_ == nullptr) return;
  tabla_->glMatrixMode(GL_MODELVIEW);
  tabla_->glPushMatrix();
}

void IDCOpenGL::PopModelView() {
  if (tabla_ == nullptr) return;
  tabla_->glMatrixMode(GL_MODELVIEW);
  tabla_->glPopMatrix();
}

// Needs a matching PopModelView, which brings back the matrix saved here.
void IDCOpenGL::PushMultMatrix(TMatriz4 const& m) {
  if (tabla_ == nullptr) return;
  float f[16];
  m.ToColumnMajorFloat(f);
  tabla_->glMatrixMode(GL_MODELVIEW);
  tabla_->glPushMatrix();
  tabla_->glMultMatrixf(f);
}

// Lets texture coordinates be given in pixels: with width 256, s = 128 becomes 0.5. Neither size
// may be 0, as both are divided by.
void IDCOpenGL::SetTextureScale(double width, double height) {
  if (tabla_ == nullptr) return;
  tabla_->glMatrixMode(GL_TEXTURE);
  tabla_->glLoadIdentity();
  tabla_->glScalef(static_cast<float>(1.0 / width), static_cast<float>(1.0 / height), 1.0f);
  tabla_->glMatrixMode(GL_MODELVIEW);
}

// Narrows the coordinates to one tile of a texture split in half at each level, taking the index
// bits from the highest down. With levels = 2 and s_index = 2, s becomes (2 + s) / 4, so 0 to 1
// covers 0.5 to 0.75. A nonzero scale divides the coordinates before that; 0 leaves them as given.
bool IDCOpenGL::SetupTextureMatrix(int levels, double scale, int t_index, int s_index) {
  if (levels < 1 || levels > 20 || tabla_ == nullptr) return false;
  TOpenGLFunctions& gl = *tabla_;
  gl.glMatrixMode(GL_TEXTURE);
  gl.glLoadIdentity();
  for (int i = levels - 1; i >= 0; --i) {
    gl.glScalef(0.5f, 0.5f, 1.0f);
    gl.glTranslatef(static_cast<float>((s_index >> i) & 1), static_cast<float>((t_index >> i) & 1), 0.0f);
  }
  if (scale != 0.0) gl.glScalef(static_cast<float>(1.0 / scale), static_cast<float>(1.0 / scale), 1.0f);
  gl.glMatrixMode(GL_MODELVIEW);
  return true;
}

// ---- Render state ----

void IDCOpenGL::SetClearColor(TColorIG const& c) {
  if (tabla_ == nullptr) return;
  tabla_->glClearColor(c.Red() / 256.0f, c.Green() / 256.0f, c.Blue() / 256.0f, 0.0f);
}

void IDCOpenGL::SetColor(TColorIG const& c) {
  color_[0] = c.Red() / 256.0f;
  color_[1] = c.Green() / 256.0f;
  color_[2] = c.Blue() / 256.0f;
  // The top byte of the colour is the opacity, so with blending on a colour whose top byte is 0
  // leaves untextured drawing invisible. The four values are kept for CarryInBitmap to put back.
  color_[3] = static_cast<float>(c.color >> 24) / 256.0f;
  if (tabla_ == nullptr) return;
  tabla_->glColor4f(color_[0], color_[1], color_[2], color_[3]);
}

void IDCOpenGL::SetLineWidth(float w) {
  if (tabla_ != nullptr) tabla_->glLineWidth(w);
}

void IDCOpenGL::SetBlend(bool on) {
  if (tabla_ == nullptr) return;
  blend_on_ = on;
  if (on) {
    tabla_->glEnable(GL_BLEND);
    tabla_->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  } else {
    tabla_->glDisable(GL_BLEND);
  }
}

void IDCOpenGL::SetDepthTest(bool on) {
  if (tabla_ == nullptr) return;
  depth_on_ = on;
  on ? tabla_->glEnable(GL_DEPTH_TEST) : tabla_->glDisable(GL_DEPTH_TEST);
}

void IDCOpenGL::SetDepthMask(bool on) {
  // glClear obeys this mask, so writing has to be on again before BeginFrame clears the depth
  // buffer.
  if (tabla_ != nullptr) tabla_->glDepthMask(on ? GL_TRUE : GL_FALSE);
}

void IDCOpenGL::SetDepthFunc(int funcion) {
  if (tabla_ != nullptr) tabla_->glDepthFunc(static_cast<GLenum>(funcion));
}

// The sign chooses the side: positive drops front faces, negative drops back faces, 0 draws both.
void IDCOpenGL::SetCullFace(int n) {
  if (tabla_ == nullptr) return;
  cull_on_ = n != 0;
  if (n == 0) {
    tabla_->glDisable(GL_CULL_FACE);
    return;
  }
  tabla_->glEnable(GL_CULL_FACE);
  tabla_->glCullFace(n > 0 ? GL_FRONT : GL_BACK);
}

void IDCOpenGL::SetFog(bool on, TGLFog const& niebla) {
  if (tabla_ == nullptr) return;
  TOpenGLFunctions& gl = *tabla_;
  if (!on) {
    gl.glDisable(GL_FOG);
    fog_on_ = false;
    return;
  }
  // A fog that would end where it starts leaves everything as it was.
  if (niebla.end * 0.9999 <= niebla.start) return;
  float const r = niebla.color.Red() / 256.0f, g = niebla.color.Green() / 256.0f, b = niebla.color.Blue() / 256.0f;
  // The background takes the fog's colour, so distant shapes fade into it. It stays after the fog
  // is turned off, until another clear colour is set.
  gl.glClearColor(r, g, b, 0.0f);
  // An unknown mode index is the linear fog TGLFog starts with.
  GLenum const modo = niebla.mode == 0 ? GL_EXP : niebla.mode == 1 ? GL_EXP2 : GL_LINEAR;
  gl.glFogf(GL_FOG_MODE, static_cast<float>(modo) + 0.00001f);
  float const color[4] = {r, g, b, 1.0f};
  gl.glFogfv(GL_FOG_COLOR, color);
  // The exponential modes use the density and the linear mode uses start and end; all three are
  // set whatever the mode.
  gl.glFogf(GL_FOG_DENSITY, static_cast<float>(niebla.density));
  gl.glFogf(GL_FOG_START, static_cast<float>(niebla.start));
  gl.glFogf(GL_FOG_END, static_cast<float>(niebla.end));
  gl.glEnable(GL_FOG);
  fog_on_ = true;
}

void IDCOpenGL::SetClipRect(TRectIGd const& r) {
  if (tabla_ == nullptr) return;
  TOpenGLFunctions& gl = *tabla_;
  // A plane a, b, c, d keeps the points where ax + by + cz + d is not negative: with right = 100
  // the third keeps x up to 100. GL transforms a plane by the model-view matrix in force when it
  // is set, so that matrix must be in place before this call.
  float const planos[4][4] = {{0.0f, -1.0f, 0.0f, static_cast<float>(r.bottom)},
                              {0.0f, 1.0f, 0.0f, static_cast<float>(-r.top)},
                              {-1.0f, 0.0f, 0.0f, static_cast<float>(r.right)},
                              {1.0f, 0.0f, 0.0f, static_cast<float>(-r.left)}};
  for (int i = 0; i < 4; ++i) {
    gl.glEnable(GL_CLIP_PLANE0 + i);
    gl.glClipPlanef(GL_CLIP_PLANE0 + i, planos[i]);
  }
  clip_on_ = true;
}

void IDCOpenGL::DisableClipPlanes() {
  if (tabla_ == nullptr) return;
  for (int i = 0; i < 4; ++i) tabla_->glDisable(GL_CLIP_PLANE0 + i);
  clip_on_ = false;
}

void IDCOpenGL::Clear(TColorIG const& c) {
  if (tabla_ == nullptr) return;
  // The colour stays set after this call, so the next BeginFrame on a window clears with it too.
  SetClearColor(c);
  tabla_->glClear(GL_COLOR_BUFFER_BIT);
}

// Divides by 255, so a full channel gives exactly 1.0, where SetColor's division by 256 gives
// about 0.996.
void IDCOpenGL::ColorToFloat3(TColorIG const& c, float out[3]) {
  out[0] = c.Red() / 255.0f;
  out[1] = c.Green() / 255.0f;
  out[2] = c.Blue() / 255.0f;
}
