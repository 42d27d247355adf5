// Writes the font of the OpenGL driver's text:
//
//   make_glf [folder]      (default: data)
//
// "symbols/verdana.glf" under the folder: the face "verdana" (which fontconfig answers with the
// DejaVu or Liberation face of the system), codes 32 to 255, plain white glyphs on black in a
// 256 x 256 bitmap. The driver uploads it as luminance and alpha, so the glyphs take the text colour.
//
// The file is committed; run this again after changing the face or its size.

#include <cstdio>
#include <string>

#include "engine/base/string_nom_fitx.h"
#include "engine/gl3d/gl_texture_font.h"
#include "platform/file_system.h"

int main(int argc, char** argv) {
  std::string const carpeta = argc > 1 ? argv[1] : "data";
  plat::MakeFolders(plat::InternalName((carpeta + "/symbols").c_str()).c_str());
  // The font file goes to "symbols" under the program folder, which is the data folder here.
  TStringNomFitx::Set_Path_Exe(plat::InternalName((carpeta + "/make_glf").c_str()).c_str());
  TGLTextureFont f;
  if (!f.Create("verdana", 12, 256, 256, 32, 255, 0, false, true, 0)) {
    std::fprintf(stderr, "make_glf: could not write %s/symbols/verdana.glf\n", carpeta.c_str());
    return 1;
  }
  std::printf("%s/symbols/verdana.glf\n", carpeta.c_str());
  return 0;
}
