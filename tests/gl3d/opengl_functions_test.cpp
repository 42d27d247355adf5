/*
 * Turns setting strings into a library pair and a frame delay, and checks how a failed binding is
 * reported. Each setting goes through ParseOpenGLBinding alone and then through Bind on a local
 * table, while BindFrom takes explicit paths so that stubs and nonexistent files can force each
 * failure. A table keeps the result of its first attempt, good or bad, so the cases start from a
 * fresh one. The remaining tests cover the table shared by the process and the dynamic section of
 * the engine library.
 */
#include "engine/gl3d/opengl_functions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/support/test_env.h"

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

namespace {
using namespace quorv_test;

std::string Stub(char const* variante) {
  return std::string(QUORV_TEST_PLUGINS_DIR) + "/QuorvGLStub_" + variante + ".so";
}

TEST(OpenGLBindingTest, TheStringGivesTheDelayAndTheFixedLibrariesAreBound) {
  struct Caso {
    char const* setting;
    char const* gl;
    char const* egl;
    int delay;
  };
  // A semicolon ends the names and starts the delay, and a comma splits the names. A delay that is
  // negative or not a number counts as 0, and 99999999999999 stops at 0x7FFFFFFF. With nothing
  // before the semicolon there is no split: ";5" is taken whole as the GL name.
  Caso const casos[] = {{"", "libGLES_CM_NoE.dll", "libEGL.dll", 0},
                        {"gles.dll;30", "gles.dll", "", 30},
                        {"a.dll,b.dll;x", "a.dll", "b.dll", 0},
                        {";5", ";5", "", 0},
                        {"g,e;-7", "g", "e", 0},
                        {"g;99999999999999", "g", "", 0x7FFFFFFF}};
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.setting);
    TOpenGLBinding const b = ParseOpenGLBinding(c.setting);
    EXPECT_STREQ(b.gl_library.c_str(), c.gl);
    EXPECT_STREQ(b.egl_library.c_str(), c.egl);
    EXPECT_EQ(b.frame_delay, c.delay);
    // Whatever the string names, the system's Mesa is what gets loaded.
    TOpenGLFunctions t;
    ASSERT_TRUE(t.Bind(c.setting)) << t.error.c_str();
    EXPECT_EQ(t.frame_delay, c.delay);
    EXPECT_NE(t.glClipPlanef, nullptr);
    EXPECT_NE(t.glReadPixels, nullptr);
    EXPECT_NE(t.eglSwapInterval, nullptr);
    EXPECT_EQ(t.eglInitialize, t.eglInitialize2);
    EXPECT_EQ(t.eglDestroySurface, t.eglDestroySurface2);
    // The first binding stays.
    EXPECT_TRUE(t.Bind("other;5"));
    EXPECT_EQ(t.frame_delay, c.delay);
  }
}

TEST(OpenGLBindingTest, FailuresNameTheLibraryOrTheLastMissingFunctionForGood) {
  struct Caso {
    std::string gl, egl, texto;
  };
  std::string const falta = "/nonexistent/libGLESv1_CM.so.1";
  // The first two rows fail on opening the GL and then the EGL library. The stub rows give one
  // file for both, so a function it lacks cannot be supplied by the other library.
  Caso const casos[] = {
      {falta, kEGLLibrary, "Error opening OpenGL Dll: " + falta},
      {kOpenGLLibrary, "/nonexistent/libEGL.so.1", "Error opening OpenGL Dll: /nonexistent/libEGL.so.1"},
      {Stub("glnoswap"), Stub("glnoswap"), "Function eglSwapInterval not fould in OpenGL DLLs"},
      {Stub("glnotwo"), Stub("glnotwo"), "Function eglWaitGL not fould in OpenGL DLLs"},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.texto);
    TOpenGLFunctions t;
    EXPECT_FALSE(t.BindFrom("", c.gl.c_str(), c.egl.c_str()));
    EXPECT_STREQ(t.error.c_str(), c.texto.c_str());
    // A corrected binding is never tried again.
    EXPECT_FALSE(t.BindFrom("", kOpenGLLibrary, kEGLLibrary));
    EXPECT_STREQ(t.error.c_str(), c.texto.c_str());
  }
  TOpenGLFunctions completa;
  EXPECT_TRUE(completa.BindFrom("", Stub("glfull").c_str(), Stub("glfull").c_str())) << completa.error.c_str();
}

TEST(OpenGLBindingTest, TheProcessTableBindsOnceAndReportsThroughTheErrorArgument) {
  DString error;
  ASSERT_TRUE(GetOpenGLFunctions("x.dll;0", error)) << error.c_str();
  TOpenGLFunctions* const t = OpenGLFunctions();
  ASSERT_NE(t, nullptr);
  // A different setting on the second call must still succeed and leave the same table in place.
  EXPECT_TRUE(GetOpenGLFunctions("", error));
  EXPECT_EQ(OpenGLFunctions(), t);
  OpenGLFrameDelay();
}

TEST(OpenGLBindingTest, TheEngineLibraryDoesNotLinkOpenGL) {
  ASSERT_TRUE(HaveProgram("readelf")) << "readelf (binutils) is needed to read the engine's dynamic section";
  std::string const salida = NewTempSubdir("readelf") + "/d.txt";
  std::string const orden =
      "readelf -d '" + std::string(QUORV_BIN_DIR) + "/libQuorvPocketEngine.so' > '" + salida + "'";
  ASSERT_EQ(RunCommand(orden), 0);
  std::string const texto = ReadFileBytes(salida);
  // An empty output would satisfy both absence checks below, so this first proves that readelf
  // listed some dependencies.
  ASSERT_NE(texto.find("NEEDED"), std::string::npos);
  EXPECT_EQ(texto.find("libEGL"), std::string::npos);
  EXPECT_EQ(texto.find("libGLES"), std::string::npos);
}

}  // namespace
