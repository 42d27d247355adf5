#pragma once

#include "engine/base/color_ig.h"
#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/base/vectores.h"
#include "engine/gl3d/vector2d.h"

class IDC;
class TElementoObj3D;
class TFicheroZKV;
class TTextura3Di;

// A named text of a ".3di" file ("#define name=text").
struct QUORV_API TDefine3Di {
  DString name;
  DString text;
};

// The textures of one model, each loaded once, and the one the following elements take.
class QUORV_API TListaTexturas3Di {
 public:
  TListaTexturas3Di();
  ~TListaTexturas3Di();
  TListaTexturas3Di(TListaTexturas3Di const&) = delete;
  TListaTexturas3Di& operator=(TListaTexturas3Di const&) = delete;

  // The name resolved against the model's folder; a texture already in the list (names compared
  // without regard to case) becomes current, otherwise the image is loaded and checked and appended
  // as current. False with the loader's text, and no texture current, when it cannot be.
  bool Add(CDString const& nombre, TStringNomFitx const& modelo, bool alpha, int mipmap, bool flag, DString& error);
  TTextura3Di* Current();
  // Deletes every texture (their GL textures released).
  void Clear();
  int Count() const { return textures.Count(); }

  // Fields, in order.
  int current = -1;
  VectorP<TTextura3Di> textures;
};

// One loaded 3D model: the owning, ordered list of its elements, the model-wide values its file sets,
// its textures and the named texts of its ".3di" definitions. Loaded and drawn on the painting thread
// only.
class QUORV_API TScene3D : public VectorP<TElementoObj3D> {
 public:
  TScene3D();
  ~TScene3D();
  TScene3D(TScene3D const&) = delete;
  TScene3D& operator=(TScene3D const&) = delete;

  // By the extension, compared without regard to case: "3di", "wrl" or "kml"; any other gives
  // "Format unknown: " and the name. Each format starts the scene afresh; what was read stays also
  // when the load fails.
  bool Lee(TStringNomFitx const& nombre, DString& error);
  // Only checks that the file opens: no elements are read from KML files.
  bool LeeKML(TStringNomFitx const& nombre, DString& error);
  // The system's own line format.
  bool Lee3DI(TStringNomFitx const& nombre, DString& error);
  bool Parse3DI(TFicheroZKV& fichero, DString& error);
  // The VRML 2.0 subset: shapes of indexed face sets, each face a polygon, at the top level and
  // among a transform's children.
  bool LeeVRML(TStringNomFitx const& nombre, DString& error);
  bool LeeShapeVRML(CDString const& cuerpo, DString& error);
  bool LeeTransformVRML(CDString const& cuerpo, DString& error);
  void LeeWorldInfo(CDString const& cuerpo);
  void LeeTranslation(CDString const& cuerpo);
  // The name after url and a double quote, up to the next one, loaded as the current texture.
  bool LeeTexturaVRML(CDString const& cuerpo, TTextura3Di*& textura, DString& error);
  // A "TEXTURET" value: name[,alpha[,mipmap[,flag]]].
  bool LeeTextura(CDString const& valor, DString& error);

  // The model at a position of the current model-view, under the default light: scaled by the factor
  // times its own scale (z also by the vertical factor), turned by the heading about z, by minus half
  // the turn about y and by the tilt (at most 60 degrees either way) about x, its origin at the
  // position. Angles in radians. The matrix stack and the driver's light are left as they were found,
  // also when an element throws.
  void Draw(vector3D const& posicion, IDC& dc, float rumbo, float factor, float inclinacion, float vertical,
            float giro);
  // The elements in order, with the texture scale (1, 1); the one of the chosen line selected with the
  // chosen point; the pushes the model left open popped.
  void DrawElements(IDC& dc);

  // Fields, in order.
  // The model point placed at the drawing position ("CENTER").
  vector3D origin;
  // The model's own scale ("SCALE"), times the caller's factor.
  double scale = 1.0;
  bool x_orientation_view = false;
  bool z_orientation_view = false;
  // Clear: cones and cylinders show only their 1.05 times wider outline call ("RENDER").
  bool render = true;
  // The geographic entry point of a VRML model, degrees, in the file's order.
  double entry_point[2] = {0.0, 0.0};
  // The translation of the VRML Transform being read.
  vector3D translation;
  // The model line of the element drawn as selected and the point handed to it; -1 none.
  int chosen_line = -1;
  int chosen_point = -1;
  // Push elements read or drawn and not popped yet: reading must bring it back to 0, drawing pops what
  // is left.
  int open_pushes = 0;
  VectorP<TDefine3Di> defines;
  TListaTexturas3Di textures;
  TStringNomFitx file_name;
};

// True when the line was a definition and is consumed; otherwise the defined names in the line are
// replaced by their texts (ignoring case, in the order of the table, a replacement never searched
// again) and false. A definition or line that would pass 20 000 characters raises "define too long".
QUORV_API bool ProcesaDefines3Di(VectorP<TDefine3Di>& defines, DString& linea);
// Appended when both texts are non-empty; a repeated name is appended again (the first one wins).
QUORV_API void AddDefine3Di(VectorP<TDefine3Di>& defines, CDString const& nombre, CDString const& texto);
