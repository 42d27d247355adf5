/*
 * Loads a 3D model by its file extension, keeps its textures and draws its elements through the
 * drawing context's driver. Draw sets the default light and the model matrix, then DrawElements
 * lets each element draw itself in list order, which matters because push elements change the
 * matrix for those after them. The member open_pushes counts the matrices still to be taken off,
 * so both the normal and the failing path can balance the driver's stack. Textures are shared by
 * file name, and the list remembers which one is current.
 */
#include "engine/gl3d/scene3d.h"

#include <cmath>
#include <cstring>

#include "engine/base/fichero_zkv.h"
#include "engine/gl3d/light3d.h"
#include "engine/gl3d/matriz3.h"
#include "engine/gl3d/notacion3di.h"
#include "engine/gl3d/objeto3d.h"
#include "engine/gl3d/textura3di.h"
#include "engine/graphics/idc.h"
#include "engine/graphics/idc_driver.h"

namespace {

// Every piece between commas, empty ones kept.
void PiezasComa(CDString const& texto, Vector<DString>& piezas) {
  piezas.Clear(true);
  char const* t = texto.c_str() != nullptr ? texto.c_str() : "";
  size_t const largo = std::strlen(t);
  size_t inicio = 0;
  // The loop runs one step past the last character so that the end closes the last piece. "a,,b"
  // gives three pieces and an empty text gives one empty piece, so piezas[0] exists for
  // LeeTextura.
  for (size_t i = 0; i <= largo; ++i) {
    if (i < largo && t[i] != ',') continue;
    DString pieza;
    pieza.strncpy(t + inicio, static_cast<int>(i - inicio));
    piezas.Add(&pieza);
    inicio = i + 1;
  }
}

// The extension after the last point of the file part of the name, "" without one.
DString Extension(CDString const& nombre) {
  char const* t = nombre.c_str() != nullptr ? nombre.c_str() : "";
  char const* punto = nullptr;
  for (char const* p = t; *p != 0; ++p) {
    if (*p == '.') punto = p;
    if (*p == '/' || *p == '\\') punto = nullptr;
  }
  return DString(punto != nullptr ? punto + 1 : "");
}

}  // namespace

// ---- Textures ----

TListaTexturas3Di::TListaTexturas3Di() : textures(10, 10, true) {}

TListaTexturas3Di::~TListaTexturas3Di() { Clear(); }

void TListaTexturas3Di::Clear() {
  textures.Clear(true);
  current = -1;
}

TTextura3Di* TListaTexturas3Di::Current() {
  return current >= 0 && current < textures.Count() ? &textures[current] : nullptr;
}

bool TListaTexturas3Di::Add(CDString const& nombre, TStringNomFitx const& modelo, bool alpha, int mipmap, bool flag,
                            DString& error) {
  TStringNomFitx ruta(nombre.c_str() != nullptr ? nombre.c_str() : "");
  ruta.Set_Path_del_Fitx(modelo);
  for (int i = 0; i < textures.Count(); ++i) {
    // A file already in the list is made current and not loaded again; it keeps the alpha, mipmap
    // and flag of its first load, whatever this call passes.
    if (textures[i].file_name == ruta) {
      current = i;
      return true;
    }
  }
  auto* t = new TTextura3Di;
  if (!t->Load(ruta.c_str(), error)) {
    delete t;
    // After a failed load Current() returns null, so the previous texture does not carry over.
    current = -1;
    return false;
  }
  t->mipmap = mipmap;
  t->texture_flag = flag;
  t->gl.blend = alpha;
  if (alpha) t->AddAlpha();
  current = textures.Insert(t);
  return true;
}

// ---- Scene ----

TScene3D::TScene3D() : VectorP<TElementoObj3D>(100, 100, true), defines(10, 10, true) {}

TScene3D::~TScene3D() {
  defines.Clear(true);
  textures.Clear();
  this->Clear(true);
}

bool TScene3D::Lee(TStringNomFitx const& nombre, DString& error) {
  DString const ext = Extension(nombre);
  if (ext.Strcmpi("3di") == 0) return Lee3DI(nombre, error);
  if (ext.Strcmpi("wrl") == 0) return LeeVRML(nombre, error);
  if (ext.Strcmpi("kml") == 0) return LeeKML(nombre, error);
  error = "Format unknown: ";
  error += nombre.c_str();
  return false;
}

namespace {

bool AbreTexto(TFicheroZKV& f, TStringNomFitx const& nombre, DString& error) {
  error = "";
  if (f.Abre(nombre, FZKV_READ | FZKV_TEXT)) return true;
  error = "Error, File ";
  error += nombre.c_str();
  error += " not found";
  return false;
}

}  // namespace

bool TScene3D::LeeKML(TStringNomFitx const& nombre, DString& error) {
  TFicheroZKV f;
  return AbreTexto(f, nombre, error);
}

bool TScene3D::Lee3DI(TStringNomFitx const& nombre, DString& error) {
  TFicheroZKV f;
  if (!AbreTexto(f, nombre, error)) return false;
  // Set before parsing because LeeTextura hands this name to the texture list as the model's file.
  // A file that cannot be opened leaves the former name in place.
  file_name = nombre;
  return Parse3DI(f, error);
}

bool TScene3D::LeeTextura(CDString const& valor, DString& error) {
  Vector<DString> piezas(0, 4);
  PiezasComa(valor, piezas);
  DString nombre = piezas[0];
  nombre.Trim();
  nombre.Saca_Comillas();
  // Only the name is required. For "wood.bmp,1" alpha is on, mipmap is -1 and the flag is true.
  bool const alpha = piezas.Count() > 1 && LeeEntero3Di(piezas[1]) != 0;
  int const mipmap = piezas.Count() > 2 ? LeeEntero3Di(piezas[2]) : -1;
  bool const flag = piezas.Count() > 3 ? LeeEntero3Di(piezas[3]) != 0 : true;
  return textures.Add(nombre, file_name, alpha, mipmap, flag, error);
}

// ---- Drawing ----

void TScene3D::DrawElements(IDC& dc) {
  IDCDriver* d = dc.driver;
  if (d == nullptr) return;
  d->SetTextureScale(1, 1);
  open_pushes = 0;
  for (int i = 0; i < this->Count(); ++i) {
    TElementoObj3D& e = (*this)[i];
    // Elements start with line -1, so without the test for chosen_line >= 0 a scene with nothing
    // chosen, marked by -1, would show them as selected.
    bool const elegido = chosen_line >= 0 && e.line == chosen_line;
    e.Draw(dc, elegido, elegido ? chosen_point : -1);
  }
  // Pushes the model left without a pop are closed here, so the driver's stack ends at the depth
  // it had on entry.
  for (; open_pushes > 0; --open_pushes) d->PopModelView();
  open_pushes = 0;
}

void TScene3D::Draw(vector3D const& posicion, IDC& dc, float rumbo, float factor, float inclinacion, float vertical,
                    float giro) {
  IDCDriver* d = dc.driver;
  if (d == nullptr) return;
  TLight3D* luz = d->Light();
  TLight3D guardada;
  if (luz != nullptr) {
    // The driver's light is shared with whatever else it draws, so it is copied here and put back
    // at the end.
    guardada = *luz;
    TLight3D const& defecto = Default_Light3D();
    luz->ambient = defecto.ambient;
    luz->diffuse = defecto.diffuse;
    luz->direction = defecto.direction;
  }
  float const s = static_cast<float>(factor * scale);
  // Beyond 60 degrees the model would be seen from below the ground or from straight above; the
  // sign is kept, so a tilt of one side never turns the model over to the other.
  double const limite = M_PI / 3;
  double t = inclinacion;
  if (t > limite) t = limite;
  if (t < -limite) t = -limite;
  TMatriz4 escala = TMatriz4::Scaling(s);
  // Heights get their own factor on top of the common one: with s = 2 and vertical = 1.5, x and y
  // grow by 2 and z by 3.
  escala.m[2][2] = static_cast<double>(s) * vertical;
  // Read from the right: the model's origin moves to zero, then come the tilt about x, half of
  // giro reversed about y, the heading about z, the scale and the move to posicion. Scaling after
  // the turns stretches along the scene's vertical, not the tilted model's.
  TMatriz4 const m = TMatriz4::Translation(posicion) * escala * TMatriz4::RotationAxisAngle(vector3D(0, 0, 1), rumbo) *
                     TMatriz4::RotationAxisAngle(vector3D(0, 1, 0), -giro / 2.0) *
                     TMatriz4::RotationAxisAngle(vector3D(1, 0, 0), t) * TMatriz4::Translation(origin.Negated());
  d->PushMultMatrix(m);
  d->SetDepthTest(true);
  d->SetBlend(false);
  // An exception skips the closing loop in DrawElements, but the count is a member and survives
  // it. Those pushes must go before the last pop, which would otherwise remove an element's matrix
  // and leave the model's on the stack.
  try {
    DrawElements(dc);
  } catch (...) {
    // Whatever an element raised, the model's drawing ends here; the pushes it opened are closed below.
    for (; open_pushes > 0; --open_pushes) d->PopModelView();
    open_pushes = 0;
  }
  d->PopModelView();
  if (luz != nullptr) *luz = guardada;
}
