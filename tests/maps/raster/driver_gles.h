/*
 * Draws into an offscreen buffer so that a test can compare pixels and not just logged calls. The
 * constructor makes the context current on the calling thread, so drawing, reading back and
 * destruction belong on that thread. Construction reports failure only through Listo(), which has
 * to be true before anything is drawn. Matrices, the bound texture and enabled arrays stay in the
 * context between calls, so the order of calls matters; Lee_Pixeles reads whatever has been drawn
 * so far.
 */
#pragma once
// Stands for the OpenGL driver with the real thing: an OpenGL ES 1.1 context of Mesa on a surfaceless
// pbuffer, performing the calls of the raster cell mesh (matrices, textures, depth, culling, arrays);
// the other calls are the recording driver's.

#include <EGL/egl.h>
#include <GLES/gl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/graphics/images/dib_ig.h"
#include "tests/graphics/recording_driver.h"

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

// The recording driver's log, made before it and destroyed after it.
struct RegistroGLES {
  std::vector<std::string> log_propio_;
};

// Bases are constructed in the order listed, so the log exists when RecordingDriver receives its
// address; an ordinary member would be constructed too late.
class DriverGLES : private RegistroGLES, public RecordingDriver {
 public:
  // Mesa keeps driver allocations of the context past eglTerminate; they are Mesa's, not the engine's,
  // so the leak check pauses while the context lives.
  DriverGLES(int ancho, int alto) : RecordingDriver(&log_propio_), ancho_(ancho), alto_(alto) {
#ifdef __SANITIZE_ADDRESS__
    // The switch is counted per thread, so it needs the matching enable in the destructor, on the
    // same thread.
    __lsan_disable();
#endif
    pantalla_ = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (pantalla_ != EGL_NO_DISPLAY && eglInitialize(pantalla_, nullptr, nullptr)) {
      EGLint const atributos[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES_BIT,
                                  EGL_RED_SIZE,     8,               EGL_GREEN_SIZE,      8,
                                  EGL_BLUE_SIZE,    8,               EGL_DEPTH_SIZE,      16,
                                  EGL_NONE};
      EGLConfig config;
      EGLint n = 0;
      // eglChooseConfig can succeed with no matching configuration, hence the test of n as well.
      if (eglChooseConfig(pantalla_, atributos, &config, 1, &n) && n >= 1) {
        EGLint const tam[] = {EGL_WIDTH, ancho, EGL_HEIGHT, alto, EGL_NONE};
        superficie_ = eglCreatePbufferSurface(pantalla_, config, tam);
        // Selects the API for the eglCreateContext call below, so it has to come first. Version 1
        // is needed for the fixed-function matrix calls, which later ES versions lack.
        eglBindAPI(EGL_OPENGL_ES_API);
        EGLint const version[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
        contexto_ = eglCreateContext(pantalla_, config, EGL_NO_CONTEXT, version);
        listo_ = superficie_ != EGL_NO_SURFACE && contexto_ != EGL_NO_CONTEXT &&
                 eglMakeCurrent(pantalla_, superficie_, superficie_, contexto_);
      }
    }
  }
  ~DriverGLES() override {
    if (pantalla_ != EGL_NO_DISPLAY) {
      // The texture is deleted while its context is still current; the context is then released
      // before it is destroyed.
      if (textura_ != 0) glDeleteTextures(1, &textura_);
      eglMakeCurrent(pantalla_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
      if (contexto_ != EGL_NO_CONTEXT) eglDestroyContext(pantalla_, contexto_);
      if (superficie_ != EGL_NO_SURFACE) eglDestroySurface(pantalla_, superficie_);
      eglTerminate(pantalla_);
    }
#ifdef __SANITIZE_ADDRESS__
    __lsan_enable();
#endif
  }
  bool Listo() const { return listo_; }

  void SetColor(TColorIG const& c) override {
    // A channel of 255 becomes 0.996 here, while the byte colours of DrawVertexColorArrays map 255
    // to exactly 1.0.
    glColor4f(c.Red() / 256.0f, c.Green() / 256.0f, c.Blue() / 256.0f, 1.0f);
  }
  void SetLineWidth(float w) override { glLineWidth(w); }
  void SetDepthTest(bool on) override { on ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST); }
  void SetDepthMask(bool on) override { glDepthMask(on ? GL_TRUE : GL_FALSE); }
  void SetDepthFunc(int f) override { glDepthFunc(static_cast<GLenum>(f)); }
  void SetCullFace(int n) override {
    if (n == 0) {
      glDisable(GL_CULL_FACE);
      return;
    }
    glEnable(GL_CULL_FACE);
    // Positive values discard front faces and negative ones back faces; 0 has already turned
    // culling off.
    glCullFace(n > 0 ? GL_FRONT : GL_BACK);
  }
  // Multiplies onto the current matrix, so m acts on the vertices before the transforms already
  // there. Each call needs its own PopModelView.
  void PushMultMatrix(TMatriz4 const& m) override {
    float f[16];
    m.ToColumnMajorFloat(f);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glMultMatrixf(f);
  }
  void PopModelView() override {
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
  }
  // A 16-bit bitmap whose sides are powers of two, uploaded once as 5-6-5.
  bool BindTexture(TDibIG& dib, bool, bool) override {
    // The bitmap is read on the first call only; later calls bind that same texture whatever dib
    // they pass, so one driver serves one texture.
    if (textura_ == 0) {
      int const w = dib.Width(), h = dib.AHeight();
      std::vector<uint16_t> px(static_cast<size_t>(w) * h);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) px[static_cast<size_t>(y) * w + x] = dib.GetPixel(x, y).Col16bits_565();
      glGenTextures(1, &textura_);
      glBindTexture(GL_TEXTURE_2D, textura_);
      // The default minifying filter expects mipmaps; with only level 0 uploaded the texture would
      // be incomplete and would not be applied.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, w, h, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, px.data());
    }
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, textura_);
    return true;
  }
  void SetTextureScale(double w, double h) override {
    glMatrixMode(GL_TEXTURE);
    // Starts from identity so that scales do not accumulate. With w = 256 a short coordinate of
    // 128 becomes 0.5. The scale stays in force after EndTexture.
    glLoadIdentity();
    glScalef(static_cast<float>(1.0 / w), static_cast<float>(1.0 / h), 1.0f);
    glMatrixMode(GL_MODELVIEW);
  }
  void EndTexture() override {
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    // Texturing multiplies by the current colour by default, so a leftover colour would tint the
    // next texture.
    glColor4f(1, 1, 1, 1);
  }
  void DrawVertexColorArrays(int16_t const* v, int16_t const* t, TColorIG const* c, int n, int mode) override {
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_SHORT, 0, v);
    if (t != nullptr) {
      glEnableClientState(GL_TEXTURE_COORD_ARRAY);
      glTexCoordPointer(2, GL_SHORT, 0, t);
    }
    // Declared outside the block because GL reads client arrays only during glDrawArrays, so the
    // bytes must live until then.
    std::vector<uint8_t> rgba;
    if (c != nullptr) {
      for (int i = 0; i < n; ++i)
        for (int k : {c[i].Red(), c[i].Green(), c[i].Blue(), 255}) rgba.push_back(static_cast<uint8_t>(k));
      glEnableClientState(GL_COLOR_ARRAY);
      glColorPointer(4, GL_UNSIGNED_BYTE, 0, rgba.data());
    }
    glDrawArrays(static_cast<GLenum>(mode), 0, n);
    // The colour bytes die with this call, so their array cannot stay enabled. The vertex and
    // texture coordinate arrays do stay enabled.
    if (c != nullptr) glDisableClientState(GL_COLOR_ARRAY);
  }
  // Ignores the colour argument and draws in the current colour. A texture coordinate array left
  // enabled is still read, so DisableTexCoordArray comes first unless those coordinates are still
  // alive.
  void DrawShortArray(int16_t const* v, TColorIG const*, int n, int mode) override {
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_SHORT, 0, v);
    glDrawArrays(static_cast<GLenum>(mode), 0, n);
  }
  void DisableColorArray() override { glDisableClientState(GL_COLOR_ARRAY); }
  void DisableTexCoordArray() override { glDisableClientState(GL_TEXTURE_COORD_ARRAY); }

  // The picture, rows from the top, RGB.
  std::vector<uint8_t> Lee_Pixeles() const {
    std::vector<uint8_t> rgba(static_cast<size_t>(ancho_) * alto_ * 4);
    // RGBA bytes are the format ES guarantees for reading back; alpha is dropped below.
    glReadPixels(0, 0, ancho_, alto_, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    std::vector<uint8_t> rgb;
    rgb.reserve(static_cast<size_t>(ancho_) * alto_ * 3);
    // GL returns the bottom row first, so the copy starts at the last row.
    for (int y = alto_ - 1; y >= 0; --y)
      for (int x = 0; x < ancho_; ++x)
        for (int k = 0; k < 3; ++k) rgb.push_back(rgba[(static_cast<size_t>(y) * ancho_ + x) * 4 + k]);
    return rgb;
  }

 private:
  int ancho_;
  int alto_;
  EGLDisplay pantalla_ = EGL_NO_DISPLAY;
  EGLSurface superficie_ = EGL_NO_SURFACE;
  EGLContext contexto_ = EGL_NO_CONTEXT;
  bool listo_ = false;
  // GL never hands out 0 as a texture name, so 0 means nothing has been uploaded yet.
  GLuint textura_ = 0;
};
