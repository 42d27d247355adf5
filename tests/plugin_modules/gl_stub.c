/* A library that exports OpenGL ES and EGL names and does nothing: it stands for a broken or
 * incomplete implementation, with the names GLS_NO_<name> leaves out. Nothing calls these. */

#ifndef GLS_NO_glEnableClientState
__attribute__((visibility("default"))) void glEnableClientState(void) {}
#endif
#ifndef GLS_NO_glDisableClientState
/* Default visibility keeps the name in the dynamic symbol table even when the library is built
   with hidden visibility; without it a lookup by name would fail as if the name had been left out. */
__attribute__((visibility("default"))) void glDisableClientState(void) {}
#endif
#ifndef GLS_NO_glEnable
/* The guard tests whether the macro is defined, not its value: defining GLS_NO_glEnable as 0
   leaves the function out as well. */
__attribute__((visibility("default"))) void glEnable(void) {}
#endif
#ifndef GLS_NO_glDisable
__attribute__((visibility("default"))) void glDisable(void) {}
#endif
#ifndef GLS_NO_glDepthMask
__attribute__((visibility("default"))) void glDepthMask(void) {}
#endif
#ifndef GLS_NO_glGenTextures
/* The real function fills an array with texture names. This one takes no parameters and writes
   nothing, so a caller's array would keep what it held. */
__attribute__((visibility("default"))) void glGenTextures(void) {}
#endif
#ifndef GLS_NO_glDeleteTextures
__attribute__((visibility("default"))) void glDeleteTextures(void) {}
#endif
#ifndef GLS_NO_glTexImage2D
__attribute__((visibility("default"))) void glTexImage2D(void) {}
#endif
#ifndef GLS_NO_glTexEnvf
__attribute__((visibility("default"))) void glTexEnvf(void) {}
#endif
#ifndef GLS_NO_glTexParameterf
__attribute__((visibility("default"))) void glTexParameterf(void) {}
#endif
#ifndef GLS_NO_glTexParameteri
__attribute__((visibility("default"))) void glTexParameteri(void) {}
#endif
#ifndef GLS_NO_glBindTexture
__attribute__((visibility("default"))) void glBindTexture(void) {}
#endif
#ifndef GLS_NO_glDrawElements
/* Every stub is declared void(void), whatever the real signature is. That suffices for finding the
   name, but the declarations would clash with those of the real OpenGL ES headers, so none are
   included here. */
__attribute__((visibility("default"))) void glDrawElements(void) {}
#endif
#ifndef GLS_NO_glTexCoordPointer
__attribute__((visibility("default"))) void glTexCoordPointer(void) {}
#endif
#ifndef GLS_NO_glVertexPointer
__attribute__((visibility("default"))) void glVertexPointer(void) {}
#endif
#ifndef GLS_NO_glColor4f
__attribute__((visibility("default"))) void glColor4f(void) {}
#endif
#ifndef GLS_NO_glBlendFunc
__attribute__((visibility("default"))) void glBlendFunc(void) {}
#endif
#ifndef GLS_NO_glFrustumf
/* The float form with the f suffix is the OpenGL ES name; desktop OpenGL has glFrustum with
   doubles. The spelling matters, since a lookup compares whole names. */
__attribute__((visibility("default"))) void glFrustumf(void) {}
#endif
#ifndef GLS_NO_glDepthFunc
__attribute__((visibility("default"))) void glDepthFunc(void) {}
#endif
#ifndef GLS_NO_glLoadIdentity
__attribute__((visibility("default"))) void glLoadIdentity(void) {}
#endif
#ifndef GLS_NO_glViewport
__attribute__((visibility("default"))) void glViewport(void) {}
#endif
#ifndef GLS_NO_glMatrixMode
/* The matrix stack belongs to the fixed-function pipeline of OpenGL ES 1.x and is gone from 2.0,
   so the set of names here is that of a 1.x library. */
__attribute__((visibility("default"))) void glMatrixMode(void) {}
#endif
#ifndef GLS_NO_glClearColor
__attribute__((visibility("default"))) void glClearColor(void) {}
#endif
#ifndef GLS_NO_glMultMatrixf
__attribute__((visibility("default"))) void glMultMatrixf(void) {}
#endif
#ifndef GLS_NO_glLoadMatrixf
__attribute__((visibility("default"))) void glLoadMatrixf(void) {}
#endif
#ifndef GLS_NO_glClear
/* Guards match whole names: GLS_NO_glClear removes this function and leaves glClearColor in place. */
__attribute__((visibility("default"))) void glClear(void) {}
#endif
#ifndef GLS_NO_glFinish
__attribute__((visibility("default"))) void glFinish(void) {}
#endif
#ifndef GLS_NO_glFlush
__attribute__((visibility("default"))) void glFlush(void) {}
#endif
#ifndef GLS_NO_glDrawArrays
__attribute__((visibility("default"))) void glDrawArrays(void) {}
#endif
#ifndef GLS_NO_glPopMatrix
__attribute__((visibility("default"))) void glPopMatrix(void) {}
#endif
#ifndef GLS_NO_glRotatef
__attribute__((visibility("default"))) void glRotatef(void) {}
#endif
#ifndef GLS_NO_glTranslatef
__attribute__((visibility("default"))) void glTranslatef(void) {}
#endif
#ifndef GLS_NO_glPushMatrix
__attribute__((visibility("default"))) void glPushMatrix(void) {}
#endif
#ifndef GLS_NO_glColorMask
__attribute__((visibility("default"))) void glColorMask(void) {}
#endif
#ifndef GLS_NO_glPixelStorei
__attribute__((visibility("default"))) void glPixelStorei(void) {}
#endif
#ifndef GLS_NO_glGetError
/* The real function returns an error code. This one returns nothing, so a value read through the
   real prototype would be undefined and could not be taken for GL_NO_ERROR. */
__attribute__((visibility("default"))) void glGetError(void) {}
#endif
#ifndef GLS_NO_glGetIntegerv
__attribute__((visibility("default"))) void glGetIntegerv(void) {}
#endif
#ifndef GLS_NO_glLineWidth
__attribute__((visibility("default"))) void glLineWidth(void) {}
#endif
#ifndef GLS_NO_glShadeModel
__attribute__((visibility("default"))) void glShadeModel(void) {}
#endif
#ifndef GLS_NO_glFogfv
__attribute__((visibility("default"))) void glFogfv(void) {}
#endif
#ifndef GLS_NO_glFogf
__attribute__((visibility("default"))) void glFogf(void) {}
#endif
#ifndef GLS_NO_glOrthof
/* Like glFrustumf and glClipPlanef, a float variant that desktop OpenGL spells without the suffix
   and declares with doubles. */
__attribute__((visibility("default"))) void glOrthof(void) {}
#endif
#ifndef GLS_NO_glColorPointer
__attribute__((visibility("default"))) void glColorPointer(void) {}
#endif
#ifndef GLS_NO_glCullFace
__attribute__((visibility("default"))) void glCullFace(void) {}
#endif
#ifndef GLS_NO_glScalef
__attribute__((visibility("default"))) void glScalef(void) {}
#endif
#ifndef GLS_NO_glClipPlanef
__attribute__((visibility("default"))) void glClipPlanef(void) {}
#endif
#ifndef GLS_NO_glReadPixels
__attribute__((visibility("default"))) void glReadPixels(void) {}
#endif
#ifndef GLS_NO_eglGetDisplay
/* From here on come the EGL names, exported by the same library as the GL ones. A loader that
   takes both from one file can thus be given either half incomplete. */
__attribute__((visibility("default"))) void eglGetDisplay(void) {}
#endif
#ifndef GLS_NO_eglMakeCurrent
__attribute__((visibility("default"))) void eglMakeCurrent(void) {}
#endif
#ifndef GLS_NO_eglCreateContext
__attribute__((visibility("default"))) void eglCreateContext(void) {}
#endif
#ifndef GLS_NO_eglGetError
__attribute__((visibility("default"))) void eglGetError(void) {}
#endif
#ifndef GLS_NO_eglCreateWindowSurface
__attribute__((visibility("default"))) void eglCreateWindowSurface(void) {}
#endif
#ifndef GLS_NO_eglCreatePbufferSurface
__attribute__((visibility("default"))) void eglCreatePbufferSurface(void) {}
#endif
#ifndef GLS_NO_eglCreatePixmapSurface
__attribute__((visibility("default"))) void eglCreatePixmapSurface(void) {}
#endif
#ifndef GLS_NO_eglGetConfigAttrib
__attribute__((visibility("default"))) void eglGetConfigAttrib(void) {}
#endif
#ifndef GLS_NO_eglChooseConfig
__attribute__((visibility("default"))) void eglChooseConfig(void) {}
#endif
#ifndef GLS_NO_eglInitialize
/* The real call reports success as an EGLBoolean and can store the version through pointers. The
   stub does neither, so having the name says nothing about a usable display. */
__attribute__((visibility("default"))) void eglInitialize(void) {}
#endif
#ifndef GLS_NO_eglTerminate
__attribute__((visibility("default"))) void eglTerminate(void) {}
#endif
#ifndef GLS_NO_eglDestroyContext
__attribute__((visibility("default"))) void eglDestroyContext(void) {}
#endif
#ifndef GLS_NO_eglDestroySurface
__attribute__((visibility("default"))) void eglDestroySurface(void) {}
#endif
#ifndef GLS_NO_eglGetConfigs
__attribute__((visibility("default"))) void eglGetConfigs(void) {}
#endif
#ifndef GLS_NO_eglSwapBuffers
__attribute__((visibility("default"))) void eglSwapBuffers(void) {}
#endif
#ifndef GLS_NO_eglWaitGL
__attribute__((visibility("default"))) void eglWaitGL(void) {}
#endif
#ifndef GLS_NO_eglWaitNative
__attribute__((visibility("default"))) void eglWaitNative(void) {}
#endif
#ifndef GLS_NO_eglCopyBuffers
__attribute__((visibility("default"))) void eglCopyBuffers(void) {}
#endif
#ifndef GLS_NO_eglSwapInterval
/* A new stub needs its own guard of the same form, with the exact exported name after GLS_NO_. The
   file has to be compiled as C, because C++ would mangle the names and a plain lookup would miss
   them. */
__attribute__((visibility("default"))) void eglSwapInterval(void) {}
#endif
