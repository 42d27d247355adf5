#pragma once

// The OpenGL ES 1.x and EGL entry points, bound at run time. The engine links neither library: the
// headers give types and constants, and every call goes through the one global table below.
#include <EGL/egl.h>
#include <GLES/gl.h>

#include "engine/base/dstring.h"
#include "engine/base/export.h"

// The libraries the table is bound from. A setting never chooses code to load, so these are fixed.
inline constexpr char kOpenGLLibrary[] = "libGLESv1_CM.so.1";
inline constexpr char kEGLLibrary[] = "libEGL.so.1";

// What a binding string says: the GL library, the EGL library (empty: the GL library's) and the frame
// delay in milliseconds. An empty string names the device's own libraries.
struct QUORV_API TOpenGLBinding {
  DString gl_library;
  DString egl_library;
  int frame_delay = 0;
};
QUORV_API TOpenGLBinding ParseOpenGLBinding(char const* setting);

#define QUORV_GL_ENTRY(n) decltype(&::n) n = nullptr;
struct QUORV_API TOpenGLFunctions {
  void* gl_library = nullptr;
  void* egl_library = nullptr;
  bool failed = false;
  DString error;
  int frame_delay = 0;

  // 1 to 46, from the GL library.
  QUORV_GL_ENTRY(glEnableClientState)
  QUORV_GL_ENTRY(glDisableClientState)
  QUORV_GL_ENTRY(glEnable)
  QUORV_GL_ENTRY(glDisable)
  QUORV_GL_ENTRY(glDepthMask)
  QUORV_GL_ENTRY(glGenTextures)
  QUORV_GL_ENTRY(glDeleteTextures)
  QUORV_GL_ENTRY(glTexImage2D)
  QUORV_GL_ENTRY(glTexEnvf)
  QUORV_GL_ENTRY(glTexParameterf)
  QUORV_GL_ENTRY(glTexParameteri)
  QUORV_GL_ENTRY(glBindTexture)
  QUORV_GL_ENTRY(glDrawElements)
  QUORV_GL_ENTRY(glTexCoordPointer)
  QUORV_GL_ENTRY(glVertexPointer)
  QUORV_GL_ENTRY(glColor4f)
  QUORV_GL_ENTRY(glBlendFunc)
  QUORV_GL_ENTRY(glFrustumf)
  QUORV_GL_ENTRY(glDepthFunc)
  QUORV_GL_ENTRY(glLoadIdentity)
  QUORV_GL_ENTRY(glViewport)
  QUORV_GL_ENTRY(glMatrixMode)
  QUORV_GL_ENTRY(glClearColor)
  QUORV_GL_ENTRY(glMultMatrixf)
  QUORV_GL_ENTRY(glLoadMatrixf)
  QUORV_GL_ENTRY(glClear)
  QUORV_GL_ENTRY(glFinish)
  QUORV_GL_ENTRY(glFlush)
  QUORV_GL_ENTRY(glDrawArrays)
  QUORV_GL_ENTRY(glPopMatrix)
  QUORV_GL_ENTRY(glRotatef)
  QUORV_GL_ENTRY(glTranslatef)
  QUORV_GL_ENTRY(glPushMatrix)
  QUORV_GL_ENTRY(glColorMask)
  QUORV_GL_ENTRY(glPixelStorei)
  QUORV_GL_ENTRY(glGetError)
  QUORV_GL_ENTRY(glGetIntegerv)
  QUORV_GL_ENTRY(glLineWidth)
  QUORV_GL_ENTRY(glShadeModel)
  QUORV_GL_ENTRY(glFogfv)
  QUORV_GL_ENTRY(glFogf)
  QUORV_GL_ENTRY(glOrthof)
  QUORV_GL_ENTRY(glColorPointer)
  QUORV_GL_ENTRY(glCullFace)
  QUORV_GL_ENTRY(glScalef)
  QUORV_GL_ENTRY(glClipPlanef)
  // 47 to 71, from the EGL library; six names are resolved twice and fill both pointers.
  QUORV_GL_ENTRY(eglGetDisplay)
  QUORV_GL_ENTRY(eglMakeCurrent)
  QUORV_GL_ENTRY(eglCreateContext)
  QUORV_GL_ENTRY(eglGetError)
  QUORV_GL_ENTRY(eglCreateWindowSurface)
  QUORV_GL_ENTRY(eglCreatePbufferSurface)
  QUORV_GL_ENTRY(eglCreatePixmapSurface)
  QUORV_GL_ENTRY(eglGetConfigAttrib)
  QUORV_GL_ENTRY(eglChooseConfig)
  QUORV_GL_ENTRY(eglInitialize)
  QUORV_GL_ENTRY(eglTerminate)
  QUORV_GL_ENTRY(eglDestroyContext)
  QUORV_GL_ENTRY(eglDestroySurface)
  decltype(&::eglGetConfigAttrib) eglGetConfigAttrib2 = nullptr;
  decltype(&::eglChooseConfig) eglChooseConfig2 = nullptr;
  QUORV_GL_ENTRY(eglGetConfigs)
  decltype(&::eglInitialize) eglInitialize2 = nullptr;
  decltype(&::eglTerminate) eglTerminate2 = nullptr;
  decltype(&::eglDestroyContext) eglDestroyContext2 = nullptr;
  decltype(&::eglDestroySurface) eglDestroySurface2 = nullptr;
  QUORV_GL_ENTRY(eglSwapBuffers)
  QUORV_GL_ENTRY(eglWaitGL)
  QUORV_GL_ENTRY(eglWaitNative)
  QUORV_GL_ENTRY(eglCopyBuffers)
  QUORV_GL_ENTRY(eglSwapInterval)
  // The read-back of the surfaces that stand for the double buffer's bitmap, from the GL library.
  QUORV_GL_ENTRY(glReadPixels)

  // False at once after any failure; true at once when bound; otherwise binds the fixed libraries
  // and keeps the setting's frame delay.
  bool Bind(char const* setting);
  // The same binding from the given library files; the fixed names above are what Bind passes.
  bool BindFrom(char const* setting, char const* gl_path, char const* egl_path);
  // The entry point, or null with the failure flag and its text set.
  void* GetProc(void* library, char const* name);
};
#undef QUORV_GL_ENTRY

// The table of the process: null until the first GetOpenGLFunctions, bound once it returned true.
QUORV_API TOpenGLFunctions* OpenGLFunctions();
// Makes the table on first use and binds it; false with the failure's text in `error`.
QUORV_API bool GetOpenGLFunctions(char const* setting, DString& error);
// Sleeps the frame delay after a swapped frame (a zero delay still yields).
QUORV_API void OpenGLFrameDelay();
