/*
 * Binds the OpenGL ES and EGL entry points at run time into one table shared by the process.
 * GetOpenGLFunctions makes the table on first use and calls Bind, which passes the fixed library
 * names to BindFrom; there both libraries are loaded and the slots are filled through Resolve and
 * GetProc. A failure sets a flag that is not cleared here, so later attempts return false with the
 * stored text. Callers need a successful GetOpenGLFunctions before calling through the table.
 */
#include "engine/gl3d/opengl_functions.h"

#include <cstring>
#include <string>

#include "platform/library.h"
#include "platform/tick_count.h"

#include <thread>

TOpenGLBinding ParseOpenGLBinding(char const* setting) {
  TOpenGLBinding b;
  std::string s = setting != nullptr ? setting : "";
  if (s.empty()) {
    b.gl_library = "libGLES_CM_NoE.dll";
    b.egl_library = "libEGL.dll";
    return b;
  }
  // A ";" in the first place belongs to the name.
  size_t const punto_coma = s.find(';', 1);
  // With "a.so,b.so;20" the delay is 20 and "a.so,b.so" is left for the names. The delay is cut
  // off before the comma is sought, so a comma after the ";" never splits the names.
  if (punto_coma != std::string::npos) {
    // Leading digits only; a longer run than an int holds stops growing instead of overflowing.
    long long ms = 0;
    size_t i = punto_coma + 1;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    bool negativo = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negativo = s[i++] == '-';
    // Text after the digits is ignored: "20ms" gives 20, and no digits give 0. For 99999999999 the
    // loop stops growing at 9999999999, which still fits ms, and the next line cuts it to
    // 2147483647.
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
      if (ms < 0x7FFFFFFF) ms = ms * 10 + (s[i] - '0');
    if (ms > 0x7FFFFFFF) ms = 0x7FFFFFFF;
    // A negative delay sleeps nothing.
    b.frame_delay = negativo ? 0 : static_cast<int>(ms);
    s.resize(punto_coma);
  }
  size_t const coma = s.find(',');
  if (coma != std::string::npos) {
    b.gl_library = s.substr(0, coma).c_str();
    b.egl_library = s.substr(coma + 1).c_str();
  } else {
    b.gl_library = s.c_str();
  }
  return b;
}

// The caller goes on after a miss, so with several names missing the text tells the last one.
void* TOpenGLFunctions::GetProc(void* library, char const* name) {
  void* p = plat::GetProcAddress(library, name);
  if (p == nullptr) {
    failed = true;
    error = "Function ";
    error += name;
    error += " not fould in OpenGL DLLs";
  }
  return p;
}

bool TOpenGLFunctions::Bind(char const* setting) { return BindFrom(setting, kOpenGLLibrary, kEGLLibrary); }

namespace {

template <typename F>
void Resolve(TOpenGLFunctions& t, void* library, F& slot, char const* name) {
  // A missing name leaves null in the slot. The bits are copied because a void pointer does not
  // convert implicitly to a function pointer; the assertion keeps both the same size.
  void* p = t.GetProc(library, name);
  static_assert(sizeof(F) == sizeof(void*));
  std::memcpy(&slot, &p, sizeof p);
}

}  // namespace

#define GL_ENTRY(n) Resolve(*this, gl_library, n, #n);
#define EGL_ENTRY(n) Resolve(*this, egl_library, n, #n);
#define EGL_ENTRY2(n) Resolve(*this, egl_library, n##2, #n);

bool TOpenGLFunctions::BindFrom(char const* setting, char const* gl_path, char const* egl_path) {
  // This test must come before the next one: when the GL library loads but the EGL one does not,
  // gl_library is already set and would pass for a finished binding.
  if (failed) return false;
  // A bound table keeps the frame delay of its first setting.
  if (gl_library != nullptr) return true;
  // The names the setting gives are not loaded: only its frame delay counts.
  frame_delay = ParseOpenGLBinding(setting).frame_delay;
  std::string razon;
  gl_library = plat::LoadLibrary(gl_path, razon);
  if (gl_library == nullptr) {
    failed = true;
    error = "Error opening OpenGL Dll: ";
    error += gl_path;
    return false;
  }
  egl_library = plat::LoadLibrary(egl_path, razon);
  if (egl_library == nullptr) {
    failed = true;
    error = "Error opening OpenGL Dll: ";
    error += egl_path;
    return false;
  }
  // Each name is both the slot and the text looked up. A slot declared in the header but not
  // listed here would stay null without setting the failure flag.
  GL_ENTRY(glEnableClientState)
  GL_ENTRY(glDisableClientState)
  GL_ENTRY(glEnable)
  GL_ENTRY(glDisable)
  GL_ENTRY(glDepthMask)
  GL_ENTRY(glGenTextures)
  GL_ENTRY(glDeleteTextures)
  GL_ENTRY(glTexImage2D)
  GL_ENTRY(glTexEnvf)
  GL_ENTRY(glTexParameterf)
  GL_ENTRY(glTexParameteri)
  GL_ENTRY(glBindTexture)
  GL_ENTRY(glDrawElements)
  GL_ENTRY(glTexCoordPointer)
  GL_ENTRY(glVertexPointer)
  GL_ENTRY(glColor4f)
  GL_ENTRY(glBlendFunc)
  GL_ENTRY(glFrustumf)
  GL_ENTRY(glDepthFunc)
  GL_ENTRY(glLoadIdentity)
  GL_ENTRY(glViewport)
  GL_ENTRY(glMatrixMode)
  GL_ENTRY(glClearColor)
  GL_ENTRY(glMultMatrixf)
  GL_ENTRY(glLoadMatrixf)
  GL_ENTRY(glClear)
  GL_ENTRY(glFinish)
  GL_ENTRY(glFlush)
  GL_ENTRY(glDrawArrays)
  GL_ENTRY(glPopMatrix)
  GL_ENTRY(glRotatef)
  GL_ENTRY(glTranslatef)
  GL_ENTRY(glPushMatrix)
  GL_ENTRY(glColorMask)
  GL_ENTRY(glPixelStorei)
  GL_ENTRY(glGetError)
  GL_ENTRY(glGetIntegerv)
  GL_ENTRY(glLineWidth)
  GL_ENTRY(glShadeModel)
  GL_ENTRY(glFogfv)
  GL_ENTRY(glFogf)
  GL_ENTRY(glOrthof)
  GL_ENTRY(glColorPointer)
  GL_ENTRY(glCullFace)
  GL_ENTRY(glScalef)
  GL_ENTRY(glClipPlanef)
  GL_ENTRY(glReadPixels)
  EGL_ENTRY(eglGetDisplay)
  EGL_ENTRY(eglMakeCurrent)
  EGL_ENTRY(eglCreateContext)
  EGL_ENTRY(eglGetError)
  EGL_ENTRY(eglCreateWindowSurface)
  EGL_ENTRY(eglCreatePbufferSurface)
  EGL_ENTRY(eglCreatePixmapSurface)
  EGL_ENTRY(eglGetConfigAttrib)
  EGL_ENTRY(eglChooseConfig)
  EGL_ENTRY(eglInitialize)
  EGL_ENTRY(eglTerminate)
  EGL_ENTRY(eglDestroyContext)
  EGL_ENTRY(eglDestroySurface)
  EGL_ENTRY2(eglGetConfigAttrib)
  EGL_ENTRY2(eglChooseConfig)
  EGL_ENTRY(eglGetConfigs)
  EGL_ENTRY2(eglInitialize)
  EGL_ENTRY2(eglTerminate)
  EGL_ENTRY2(eglDestroyContext)
  EGL_ENTRY2(eglDestroySurface)
  EGL_ENTRY(eglSwapBuffers)
  EGL_ENTRY(eglWaitGL)
  EGL_ENTRY(eglWaitNative)
  EGL_ENTRY(eglCopyBuffers)
  EGL_ENTRY(eglSwapInterval)
  // A missing function leaves the failure flag set: every later set-up fails with the same text.
  return !failed;
}

#undef GL_ENTRY
#undef EGL_ENTRY
#undef EGL_ENTRY2

namespace {
// Painting, and so binding, happens on the UI thread only.
TOpenGLFunctions* tabla = nullptr;
}  // namespace

TOpenGLFunctions* OpenGLFunctions() { return tabla; }

bool GetOpenGLFunctions(char const* setting, DString& error) {
  if (tabla == nullptr) tabla = new TOpenGLFunctions();
  // The table remains after a failure, so a non-null OpenGLFunctions() alone does not prove that
  // it is bound.
  if (tabla->Bind(setting)) return true;
  error = tabla->error;
  return false;
}

void OpenGLFrameDelay() {
  if (tabla == nullptr) return;
  if (tabla->frame_delay > 0)
    plat::SleepMs(static_cast<uint32_t>(tabla->frame_delay));
  else
    std::this_thread::yield();
}
