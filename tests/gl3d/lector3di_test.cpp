/*
 * Checks the reading of 3DI models by writing small text files into the test's folder and loading
 * each through TScene3D::Lee. The outcome is compared in three parts: the returned flag, the error
 * text and the scene's elements, which Clases reduces to a line of short names. Table rows load
 * into a fresh scene, so one row leaves nothing to the next. The test of definitions loads twice
 * into the same scene, to see which state a new load resets and which it keeps.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/string_nom_fitx.h"
#include "engine/gl3d/malla3d.h"
#include "engine/gl3d/objeto3d.h"
#include "engine/gl3d/scene3d.h"
#include "engine/gl3d/textura3di.h"
#include "engine/graphics/images/dib_ig.h"
#include "platform/file_system.h"
#include "tests/support/test_env.h"

namespace {

// The text written as a file of the test's folder; its name in the engine's form.
std::string Fichero(std::string const& nombre, std::string const& texto) {
  // A name used twice overwrites the earlier file, so the table loops can keep writing caso.3di.
  std::string const ruta = quorv_test::TempDir() + "/" + nombre;
  // The stream is a temporary, closed at the end of this statement, so the text is on disk before
  // the path is returned and loaded. Binary mode keeps each "\n" and "\r\n" as written, which the
  // line-number cases depend on.
  std::ofstream(ruta, std::ios::binary) << texto;
  return ruta;
}

// Expected error texts need this form because Lee below converts the path the same way before
// loading it.
std::string Interno(std::string const& ruta) { return plat::InternalName(ruta.c_str()); }

struct Carga {
  bool ok;
  std::string error;
};

Carga Lee(TScene3D& s, std::string const& ruta) {
  DString error;
  bool const ok = s.Lee(TStringNomFitx(plat::InternalName(ruta.c_str()).c_str()), error);
  // A std::string can't be built from a null pointer, so an error that was never filled is turned
  // into "" first.
  return {ok, error.c_str() != nullptr ? error.c_str() : ""};
}

// The classes of the scene's elements, by a short name each.
std::string Clases(TScene3D& s) {
  std::string r;
  for (int i = 0; i < s.Count(); ++i) {
    TElementoObj3D* e = &s[i];
    // The first cast that succeeds gives the name. If one of these classes derives from another,
    // the derived one must come first, or it would be reported under its base's name.
    char const* n = dynamic_cast<TElementoCylinder3D*>(e) ? "cylinder"
                    : dynamic_cast<TElementoCono3D*>(e)   ? "cone"
                    : dynamic_cast<TElementoCubo3D*>(e)   ? "cube"
                    : dynamic_cast<TElementoPrisma3D*>(e) ? "prism"
                    : dynamic_cast<TElementoQuad3D*>(e)   ? "quad"
                    : dynamic_cast<TElementoDisco*>(e)    ? "disk"
                    : dynamic_cast<TElementoCircle*>(e)   ? "circle"
                    : dynamic_cast<TElementoPush*>(e)     ? "push"
                    : dynamic_cast<TElementoPop*>(e)      ? "pop"
                    : dynamic_cast<TElementoLinea*>(e)    ? "line"
                    : dynamic_cast<TElementoXtrusion*>(e) ? "xtrusion"
                                                          : "other";
    // The blank goes only between names, so an empty scene gives "" and two elements give "push
    // pop".
    if (!r.empty()) r += ' ';
    r += n;
  }
  return r;
}

TEST(Lector3DiTest, ModelsAreReadByTheirExtension) {
  std::string const modelo = Fichero("MODEL.3DI", "CUBE=[0,0,0]:2:x\n");
  std::string const kml = Fichero("vacio.kml", "<kml/>\n");
  // Never written to disk; three rows add an extension to it to get the "not found" text.
  std::string const falta = quorv_test::TempDir() + "/falta";
  struct Caso {
    std::string ruta;
    bool ok;
    std::string error;
    int elementos;
  };
  // Case doesn't matter in the extension: MODEL.3DI loads, and falta.Wrl gets as far as "not
  // found". The file x.obj doesn't exist either but reports "Format unknown", so the extension is
  // judged before the file is looked for. A kml without content loads with no elements.
  Caso const casos[] = {
      {modelo, true, "", 1},
      {quorv_test::TempDir() + "/x.obj", false, "Format unknown: " + Interno(quorv_test::TempDir() + "/x.obj"), 0},
      {kml, true, "", 0},
      {falta + ".3di", false, "Error, File " + Interno(falta + ".3di") + " not found", 0},
      {falta + ".kml", false, "Error, File " + Interno(falta + ".kml") + " not found", 0},
      {falta + ".Wrl", false, "Error, File " + Interno(falta + ".Wrl") + " not found", 0},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.ruta);
    TScene3D s;
    Carga const r = Lee(s, c.ruta);
    EXPECT_EQ(r.ok, c.ok);
    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(s.Count(), c.elementos);
  }
}

TEST(Lector3DiTest, LinesAddElementsOrReportTheirProblem) {
  struct Caso {
    char const* nombre;
    std::string texto;
    bool ok;
    std::string error;
    std::string clases;
  };
  // Has no third field. The rows add to it to show where the limit lies: nothing or a single ":"
  // fails, while ":x" and "::" are accepted.
  std::string const caja = "PRISM=[0,0,0]:[1,1,1]";
  std::string largo;
  for (int i = 0; i < 40000; ++i) largo += "VERSION=1\n";
  Caso const casos[] = {
      {"lower-case key", "cone=[0,0,0]:[0,0,10]:2:0\n", true, "", "cone"},
      {"blanks around =", "cone = [0,0,0]:[0,0,10]:2:0\nCUBE=[0,0,0]:1:x\n", false, "0: Undefined command:CONE \r\n", "cube"},
      {"POP alone", "PUSHSCALE=2\nPOP\n", true, "", "push pop"},
      {"pop alone", "PUSHSCALE=2\npop\nPOP\n", false, "1: '=' needed in line pop\r\n", "push pop"},
      {"prism of two fields", caja + "\nCUBE=[0,0,0]:1:x\n", false, "0: Error reading Prism\r\n", ""},
      {"prism ending in :", "LINE=[0,0,0]:[1,1,1]\n" + caja + ":\n", false, "1: Error reading Prism\r\n", "line"},
      {"prism and cube with a third field", caja + ":x\n" + caja + "::\nCUBE=[0,0,0]:1:\n", false,
       "2: Error reading CUBE\r\n", "prism prism"},
      {"define R inside CIRCLE", "#define R=5\nCIRCLE=[0,0,0]:[0,0,1]:R\n", false, "1: Undefined command:CI5CLE\r\n", ""},
      {"blank before [", "LINE= [0,0,0]:[1,1,1]\n", false, "0: Error reading coord\r\n", ""},
      {"pushes left open", "PUSHTRANS=[1,0,0]\nLINE=[0,0,0]:[1,1,1]\n", false, "POPs needed!", "push line"},
      {"xtrusion of two fields", "XTRUSION=[0,0,0]|[0,0,0]:[1,0,0]\nLINE=[0,0,0]:[1,1,1]\n", true,
       "XTRUSION: Needs three fields separated by | \r\n", "line"},
      {"comments and indents", "; a model\n   LINE=[0,0,0]:[1,1,1] ; a line\n\t\tVERSION=2\n\n", true, "", "line"},
      {"VOID ends the reading", "LINE=[0,0,0]:[1,1,1]\nVOID\nLINE=[0,0,0]:[1,1,1]\n", true, "", "line"},
      {"line numbers count CR LF once", "VERSION=1\r\nVERSION=1\r\n\r\nnada=1\r\n", false, "3: Undefined command:NADA\r\n", ""},
      {"pop without push", "POP\n", false, "0: Error invalid POP command\r\n", ""},
      // Beyond 32767 lines the number is still the line's.
      {"line 40000", largo + "nada=1\n", false, "40000: Undefined command:NADA\r\n", ""},
      {"unknown texture stops", "TEXTURET=falta.bmp\nnada=1\n", false, "", ""},
      {"define too long",
       "#define A=xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\n"
       "#define B=AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\n"
       "#define C=BBBBBBBBBB\nLINE=[0,0,0]:[1,1,1]\n",
       false, "2: define too long\r\n", ""},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.nombre);
    TScene3D s;
    Carga const r = Lee(s, Fichero("caso.3di", c.texto));
    EXPECT_EQ(r.ok, c.ok);
    if (std::string(c.nombre) == "unknown texture stops") {
      // The image reader's own text, and nothing read after it.
      EXPECT_FALSE(r.error.empty());
      // Had the second line been read, its unknown command nada would have left this word in the
      // text.
      EXPECT_EQ(r.error.find("Undefined"), std::string::npos) << r.error;
      EXPECT_EQ(r.error.substr(r.error.size() - 2), "\r\n");
    } else {
      EXPECT_EQ(r.error, c.error);
    }
    EXPECT_EQ(Clases(s), c.clases);
  }
}

TEST(Lector3DiTest, DefinitionsValuesAndTheReaderStateReachTheElements) {
  TScene3D s;
  // The values are chosen for their conversion: 2.9 becomes a width of 2, 2.5e-1 a scale of 0.25,
  // the words after the closing bracket of CENTER are ignored, and 7 counts as true.
  Carga const r = Lee(s, Fichero("valores.3di",
                                 "COLOR=(10,20,300)\n"
                                 "LINEWIDTH=2.9\n"
                                 "SCALE=2.5e-1\n"
                                 "CENTER=[1,2,3] and more\n"
                                 "RENDER=0\nXORIENTATIONVIEW=1\nZORIENTATIONVIEW=7\n"
                                 // After this, H in LINEWIDTH would be replaced too.
                                 "#define H=10\n"
                                 "#define w = 3\n"
                                 "QUAD=[0,0,0]:[1,0,0]:[1,0,h]:[0,0,H]\n"
                                 "CONE=[0,0,0]:[0,0,10]:2:3.5:9\n"
                                 "LINE=[0,0,0]:[0,0,H/2]\n"));
  ASSERT_TRUE(r.ok) << r.error;
  // Must stop the test on a mismatch, because the reference casts below throw on an element of
  // another class.
  ASSERT_EQ(Clases(s), "quad cone line");
  auto& quad = dynamic_cast<TElementoQuad3D&>(s[0]);
  // This point was written with a small h and the next with a capital H; both take the text of the
  // definition H, so case is ignored.
  EXPECT_DOUBLE_EQ(quad.points[2].z, 10.0);
  EXPECT_DOUBLE_EQ(quad.points[3].z, 10.0);
  // Only the low byte of a component is kept: 300 & 0xFF is 44.
  EXPECT_EQ(quad.color.color, TColorIG(10, 20, 300 & 0xFF).color);
  EXPECT_EQ(quad.line_width, 2);
  // The QUAD is the tenth line of the text, number 9 counting from 0.
  EXPECT_EQ(quad.line, 9);
  EXPECT_DOUBLE_EQ(dynamic_cast<TElementoCono3D&>(s[1]).radius2, 3.5);
  // Coordinates read a plain number: "10/2" is 10.
  EXPECT_DOUBLE_EQ(s[2].points[1].z, 10.0);
  EXPECT_DOUBLE_EQ(s.scale, 0.25);
  EXPECT_DOUBLE_EQ(s.origin.z, 3.0);
  EXPECT_FALSE(s.render);
  EXPECT_TRUE(s.x_orientation_view);
  EXPECT_TRUE(s.z_orientation_view);
  // Blanks around "=" belong to the name and the text.
  ASSERT_EQ(s.defines.Count(), 2);
  EXPECT_STREQ(s.defines[1].name.c_str(), "w ");
  EXPECT_STREQ(s.defines[1].text.c_str(), " 3");

  // A new load starts afresh, but keeps the origin and the render flag.
  Carga const otra = Lee(s, Fichero("otra.3di", "LINE=[0,0,0]:[1,1,1]\n"));
  EXPECT_TRUE(otra.ok);
  // One element and not four: the first load's elements are gone, so the reference quad must not
  // be used from here on.
  EXPECT_EQ(s.Count(), 1);
  EXPECT_EQ(s.defines.Count(), 0);
  EXPECT_DOUBLE_EQ(s.scale, 1.0);
  EXPECT_DOUBLE_EQ(s.origin.z, 3.0);
  EXPECT_FALSE(s.render);
  // The file sets no COLOR, so white here shows that the first file's colour didn't carry over.
  EXPECT_EQ(s[0].color.color, TColorIG(255, 255, 255).color);
}

// A w x h image beside the models.
void Imagen(std::string const& nombre, int w, int h) {
  TDibIG dib;
  // A fatal assertion returns from the current function only and needs it to be void. When it
  // fails here the test is marked as failed, but its caller goes on. The pixels are left unset,
  // since the tests look only at sizes.
  ASSERT_TRUE(dib.Crea(w, -h, 24));
  DString error;
  ASSERT_TRUE(dib.SaveFile_BMP((quorv_test::TempDir() + "/" + nombre).c_str(), error)) << error.c_str();
}

TEST(Lector3DiTest, TexturesAreLoadedOnceBesideTheModelAndTakeTheirPieces) {
  // In a folder of their own, not the one the test works in: names are found beside the model.
  std::string const sub = quorv_test::NewTempSubdir("modelos").substr(quorv_test::TempDir().size() + 1);
  Imagen(sub + "/ancha.bmp", 256, 128);
  Imagen(sub + "/Con Blancos.bmp", 64, 64);
  Imagen(sub + "/chica.bmp", 16, 16);
  Imagen(sub + "/impar.bmp", 100, 64);
  TScene3D s;
  // The three TEXTURET lines name two images. Quotes and the blanks around them are dropped, and
  // ANCHA.BMP finds the entry loaded as ancha.bmp.
  Carga const r = Lee(s, Fichero(sub + "/texturas.3di",
                                 "TEXTURET=ancha.bmp,1,0,0\n"
                                 "QUAD=[0,0,0]:[1,0,0]:[1,1,0]:[0,1,0]\n"
                                 "TEXTURET= \"Con Blancos.bmp\" \n"
                                 "DISK=[0,0,0]:[0,0,1]:1\n"
                                 "TEXTURET=ANCHA.BMP\n"
                                 "QUAD=[0,0,0]:[1,0,0]:[1,1,0]:[0,1,0]\n"));
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(s.textures.Count(), 2);
  ASSERT_EQ(s.Count(), 3);
  TTextura3Di* ancha = &s.textures.textures[0];
  // Elements hold the address of an entry in the scene's list, so adding the second texture must
  // not move the first.
  EXPECT_EQ(s[0].texture, ancha);
  EXPECT_EQ(s[2].texture, ancha);
  EXPECT_EQ(s[1].texture, &s.textures.textures[1]);
  // The third TEXTURET line gives no options, yet the entry still has those of the first line:
  // reusing a texture doesn't reset them.
  EXPECT_TRUE(ancha->gl.blend);
  EXPECT_EQ(ancha->mipmap, 0);
  EXPECT_FALSE(ancha->texture_flag);
  // Kept until the first upload.
  ASSERT_NE(ancha->image, nullptr);
  EXPECT_EQ(s.textures.textures[1].mipmap, -1);
  EXPECT_TRUE(s.textures.textures[1].texture_flag);
  // The disk's texture coordinates come from the 64-wide image.
  EXPECT_DOUBLE_EQ(dynamic_cast<TElementoDisco&>(s[1]).texture_coords[0], 64.0);

  // A power of two isn't enough: 16 is 2^4 and is refused as well as 100, which is no power of
  // two.
  for (char const* lado : {"chica.bmp", "impar.bmp"}) {
    SCOPED_TRACE(lado);
    TScene3D t;
    Carga const mal = Lee(t, Fichero(sub + "/chica.3di", std::string("TEXTURET=") + lado + "\nLINE=[0,0,0]:[1,1,1]\n"));
    EXPECT_FALSE(mal.ok);
    EXPECT_EQ(mal.error, "Texture images must measure 2^n x 2^m:  example 128x128, 256x1024, etc..\r\n");
    // The LINE after the refused texture is not read.
    EXPECT_EQ(t.Count(), 0);
  }
}

}  // namespace
