// The reader of VRML 2.0 models: the top-level shapes and transforms of indexed face sets, each face a
// polygon of the model, turned from the file's y-up axes to the model's z-up ones.
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/error_texto.h"
#include "engine/base/fichero_zkv.h"
#include "engine/base/fichero_zkv_datos.h"
#include "engine/gl3d/notacion3di.h"
#include "engine/gl3d/objeto3d.h"
#include "engine/gl3d/scene3d.h"
#include "engine/gl3d/textura3di.h"
#include "engine/graphics/images/dib_ig_format.h"

namespace {

// Beyond this a node's body is refused: a model of that size is no icon.
constexpr size_t kCuerpoMaximo = 9999900;

std::string Texto(CDString const& d) { return d.c_str() != nullptr ? d.c_str() : ""; }

bool EsBlanco(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string Recorta(std::string const& t) {
  size_t a = 0, b = t.size();
  while (a < b && EsBlanco(t[a])) ++a;
  while (b > a && EsBlanco(t[b - 1])) --b;
  return t.substr(a, b - a);
}

// Words between blanks (runs of them one separator); the last of `maximo` takes the rest.
std::vector<std::string> Palabras(std::string const& t, size_t maximo) {
  std::vector<std::string> r;
  size_t i = 0;
  while (i < t.size() && r.size() < maximo) {
    while (i < t.size() && t[i] == ' ') ++i;
    if (i >= t.size()) break;
    if (r.size() + 1 == maximo) {
      r.push_back(t.substr(i));
      break;
    }
    size_t j = i;
    while (j < t.size() && t[j] != ' ') ++j;
    r.push_back(t.substr(i, j - i));
    i = j;
  }
  return r;
}

// The numbers between any of the separators.
std::vector<double> Numeros(std::string const& t, char const* separadores) {
  std::vector<double> r;
  size_t i = 0;
  while (i < t.size()) {
    while (i < t.size() && std::strchr(separadores, t[i]) != nullptr) ++i;
    if (i >= t.size()) break;
    size_t j = i;
    while (j < t.size() && std::strchr(separadores, t[j]) == nullptr) ++j;
    r.push_back(LeeNumero3Di(DString(t.substr(i, j - i).c_str())));
    i = j;
  }
  return r;
}

// The text after `marca`, cut at the first "]", CR, LF or double quote, trimmed.
bool TrasMarca(std::string const& cuerpo, char const* marca, std::string& valor) {
  size_t const p = cuerpo.find(marca);
  if (p == std::string::npos) return false;
  std::string resto = cuerpo.substr(p + std::strlen(marca));
  size_t const fin = resto.find_first_of("]\r\n\"");
  if (fin != std::string::npos) resto.resize(fin);
  valor = Recorta(resto);
  return true;
}

// The lines of a text, one of which can be looked at and handed back: a node's opening bracket may
// begin the line after its name, as exporters such as MeshLab write it.
class LineasVRML {
 public:
  explicit LineasVRML(TFicheroZKV& f) : f_(f) {}
  // The next line cut at its first line break; false at the end of the text.
  bool Siguiente(std::string& linea) {
    if (devuelta_) {
      devuelta_ = false;
      linea = pendiente_;
      return true;
    }
    DString d;
    f_.get_linea(d);
    linea = Texto(d);
    if (linea.empty()) return false;
    size_t const corte = linea.find_first_of("\r\n");
    if (corte != std::string::npos) linea.resize(corte);
    return true;
  }
  void Devuelve(std::string const& linea) {
    pendiente_ = linea;
    devuelta_ = true;
  }

 private:
  TFicheroZKV& f_;
  std::string pendiente_;
  bool devuelta_ = false;
};

// A node from the reader: name, second word and bracketed body (empty for a field line).
bool LeeNodoVRML(LineasVRML& f, std::string& nombre, std::string& segunda, std::string& cuerpo, DString& error) {
  nombre.clear();
  segunda.clear();
  cuerpo.clear();
  std::string linea;
  if (!f.Siguiente(linea)) {
    error = "";
    return false;
  }
  size_t p = linea.find_first_of("{[");
  std::string const cabeza = Recorta(p != std::string::npos && p > 0 ? linea.substr(0, p) : linea);
  std::vector<std::string> const w = Palabras(cabeza, 3);
  if (!w.empty()) nombre = w[0];
  if (w.size() > 1) segunda = w[1];
  if (p == std::string::npos) {
    // A name alone on its line takes the body whose bracket begins the next line (lines come without
    // leading blanks); any other next line is a node of its own.
    std::string siguiente;
    if (!f.Siguiente(siguiente)) return true;
    if (siguiente.empty() || (siguiente[0] != '{' && siguiente[0] != '[')) {
      f.Devuelve(siguiente);
      return true;
    }
    linea = siguiente;
    p = 0;
  } else if (p == 0) {
    return true;
  }
  int llaves = 0, corchetes = 0;
  std::string resto = linea.substr(p);
  bool primera = true;
  while (true) {
    for (char c : resto) {
      llaves += c == '{' ? 1 : c == '}' ? -1 : 0;
      corchetes += c == '[' ? 1 : c == ']' ? -1 : 0;
    }
    // The opening bracket counts but is not part of the body.
    std::string const parte = Recorta(primera ? resto.substr(1) : resto);
    if (!parte.empty() || !primera) {
      if (!cuerpo.empty()) cuerpo += "\r\n";
      cuerpo += parte;
    }
    primera = false;
    if (cuerpo.size() > kCuerpoMaximo) {
      error = "VRML node too long";
      return false;
    }
    if (llaves == 0 && corchetes == 0) break;
    if (!f.Siguiente(resto)) {
      error = "Syntax error VRML 5";
      return false;
    }
  }
  if (cuerpo.empty() || (cuerpo.back() != '}' && cuerpo.back() != ']')) {
    error = "Syntax error VRML 4";
    return false;
  }
  cuerpo.pop_back();
  return true;
}

// A memory file over a body, read node by node.
class Cuerpo {
 public:
  explicit Cuerpo(std::string const& texto)
      : texto_(texto), f_(FZKV_READ | FZKV_TEXT, texto_.data(), static_cast<int>(texto_.size())), lineas_(f_) {}
  bool Nodo(std::string& nombre, std::string& segunda, std::string& cuerpo, DString& error) {
    return LeeNodoVRML(lineas_, nombre, segunda, cuerpo, error);
  }

 private:
  std::string texto_;
  TFicheroZKVdatos f_;
  LineasVRML lineas_;
};

// "name [ data ]": the name and the data inside the brackets. The bracket may also begin the line after
// the name, as it does for a node.
bool SeparaCampoVRML(std::string const& texto, std::string& nombre, std::string& datos, DString& error) {
  std::string const t = Recorta(texto);
  size_t const blanco = t.find(' ');
  size_t const salto = t.find("\r\n");
  // Where the name ends and where its "[" must stand.
  size_t fin = blanco, corchete = blanco + 1;
  if (salto != std::string::npos && salto >= 1 && salto < blanco && salto + 2 < t.size() && t[salto + 2] == '[') {
    fin = salto;
    corchete = salto + 2;
  } else if (blanco == std::string::npos || blanco < 1) {
    error = "syntax error 1 in data [";
    return false;
  }
  nombre = t.substr(0, fin);
  if (corchete >= t.size() || t[corchete] != '[') {
    error = "syntax error 2 in data [";
    return false;
  }
  datos = Recorta(t.substr(corchete + 1));
  if (datos.empty() || datos.back() != ']') {
    error = "syntax error 2 in data [";
    return false;
  }
  datos.pop_back();
  datos = Recorta(datos);
  return true;
}

// What a shape's geometry gives before it becomes polygons.
struct Geometria {
  std::vector<vector3D> puntos;
  std::vector<double> texels;
  std::vector<int> indices;
  bool con_indices = false;
  vector3D normal = vector3D(0, 0, 1);
};

bool LeePuntosVRML(std::string const& cuerpo, vector3D const& traslacion, Geometria& g, DString& error) {
  std::string nombre, datos;
  if (!SeparaCampoVRML(cuerpo, nombre, datos, error)) return false;
  if (nombre != "point") {
    error = "Error 1 in Point [...]";
    return false;
  }
  std::vector<double> const n = Numeros(datos, "\r\n ");
  if (n.size() % 3 != 0) {
    error = "Error 2 in Point [...] ";
    return false;
  }
  g.puntos.clear();
  for (size_t i = 0; i < n.size(); i += 3) g.puntos.push_back(vector3D(n[i], n[i + 1], n[i + 2]) + traslacion);
  return true;
}

bool LeeTexCoordVRML(std::string const& cuerpo, Geometria& g, DString& error) {
  std::string nombre, datos;
  if (!SeparaCampoVRML(cuerpo, nombre, datos, error)) return false;
  if (nombre != "point") {
    error = "Error 1 in Point [...]";
    return false;
  }
  std::vector<double> const n = Numeros(datos, "\r\n, ");
  if (n.size() % 2 != 0) {
    error = "Error 2 in Point [...] ";
    return false;
  }
  g.texels = n;
  return true;
}

void LeeNormalVRML(std::string const& cuerpo, Geometria& g) {
  std::string nombre, datos;
  DString sin;
  if (!SeparaCampoVRML(cuerpo, nombre, datos, sin) || nombre != "vector") return;
  std::vector<double> const n = Numeros(datos, "\r\n ");
  if (n.size() == 3) g.normal = vector3D(n[0], n[1], n[2]);
}

bool LeeGeometriaVRML(std::string const& cuerpo, vector3D const& traslacion, Geometria& g, DString& error) {
  Cuerpo c(cuerpo);
  std::string nombre, segunda, sub;
  while (c.Nodo(nombre, segunda, sub, error)) {
    if (nombre == "coord") {
      if (!LeePuntosVRML(sub, traslacion, g, error)) return false;
    } else if (nombre == "normal") {
      LeeNormalVRML(sub, g);
    } else if (nombre == "texCoord") {
      if (!LeeTexCoordVRML(sub, g, error)) return false;
    } else if (nombre == "coordIndex") {
      // The faces: indices up to each -1.
      g.con_indices = true;
      g.indices.clear();
      for (double v : Numeros(sub, "\r\n, ")) g.indices.push_back(v < -1e9 ? -2 : v > 1e9 ? -2 : static_cast<int>(v));
    } else if (nombre != "convex" && nombre != "normalPerVertex" && nombre != "normalIndex" && nombre != "texCoordIndex") {
      error = "unknown geometry ";
      error += nombre.c_str();
      return false;
    }
  }
  return error.IsEmpty();
}

}  // namespace

bool TScene3D::LeeTexturaVRML(CDString const& cuerpo, TTextura3Di*& textura, DString& error) {
  std::string const t = Texto(cuerpo);
  size_t const p = t.find("url \"");
  size_t const fin = p != std::string::npos ? t.find('"', p + 5) : std::string::npos;
  if (fin == std::string::npos) {
    error = "Texture string not found";
    return false;
  }
  DString const nombre(t.substr(p + 5, fin - p - 5).c_str());
  if (!textures.Add(nombre, file_name, false, 0, false, error)) return false;
  textura = textures.Current();
  return true;
}

namespace {

bool LeeAparienciaVRML(TScene3D& escena, std::string const& cuerpo, TTextura3Di*& textura, DString& error) {
  Cuerpo c(cuerpo);
  std::string nombre, segunda, sub;
  while (c.Nodo(nombre, segunda, sub, error)) {
    if (nombre == "material") continue;
    if (nombre == "texture") {
      if (!escena.LeeTexturaVRML(DString(sub.c_str()), textura, error)) return false;
      continue;
    }
    error = "unknown appearance ";
    error += nombre.c_str();
    return false;
  }
  return error.IsEmpty();
}

}  // namespace

bool TScene3D::LeeShapeVRML(CDString const& cuerpo, DString& error) {
  Cuerpo c(Texto(cuerpo));
  std::string nombre, segunda, sub;
  Geometria g;
  TTextura3Di* textura = nullptr;
  while (c.Nodo(nombre, segunda, sub, error)) {
    if (nombre == "appearance") {
      if (!LeeAparienciaVRML(*this, sub, textura, error)) return false;
    } else if (nombre == "geometry") {
      if (!LeeGeometriaVRML(sub, translation, g, error)) return false;
    } else {
      error = "unknown shape ";
      error += nombre.c_str();
      return false;
    }
  }
  if (!error.IsEmpty()) return false;
  // The faces as index lists: every point in file order without "coordIndex".
  std::vector<std::vector<int>> caras;
  if (!g.con_indices) {
    caras.emplace_back();
    for (size_t i = 0; i < g.puntos.size(); ++i) caras.back().push_back(static_cast<int>(i));
  } else {
    caras.emplace_back();
    for (int i : g.indices) {
      if (i == -1) {
        caras.emplace_back();
        continue;
      }
      if (i < 0 || static_cast<size_t>(i) >= g.puntos.size()) {
        error = "Error 3 in coordIndex";
        return false;
      }
      caras.back().push_back(i);
    }
  }
  bool const con_texels = g.texels.size() / 2 >= g.puntos.size() && !g.puntos.empty();
  // The file gives the image as 0 to 1 with t up from its bottom row; a textured surface takes texels
  // of the source image, so each pair is scaled by the image's size (known once the texture is read,
  // and kept by its GL record after the upload).
  double ancho = 1.0, alto = 1.0;
  if (textura != nullptr) {
    ancho = textura->image != nullptr ? textura->image->Width() : textura->gl.width;
    alto = textura->image != nullptr ? textura->image->AHeight() : textura->gl.height;
  }
  for (std::vector<int> const& cara : caras) {
    if (cara.empty() && g.con_indices) continue;
    auto* p = new TElementoPolygon3D(this, static_cast<int>(cara.size()));
    p->color = TColoresIG::F_LtGray();
    p->line = -1;
    p->texture = textura;
    p->normal = g.normal;
    for (size_t k = 0; k < cara.size(); ++k) p->points[k] = g.puntos[static_cast<size_t>(cara[k])];
    // Texture coordinates of the face's points by the same index, when every point has one.
    if (con_texels && !cara.empty()) {
      p->texture_coords = new double[2 * cara.size()];
      for (size_t k = 0; k < cara.size(); ++k) {
        p->texture_coords[2 * k] = g.texels[2 * static_cast<size_t>(cara[k])] * ancho;
        p->texture_coords[2 * k + 1] = g.texels[2 * static_cast<size_t>(cara[k]) + 1] * alto;
      }
    }
    this->Insert(p);
  }
  return true;
}

void TScene3D::LeeTranslation(CDString const& cuerpo) {
  std::string valor;
  if (!TrasMarca(Texto(cuerpo), "translation", valor)) return;
  std::vector<std::string> const w = Palabras(valor, 3);
  if (w.size() != 3) return;
  translation = vector3D(LeeNumero3Di(DString(w[0].c_str())), LeeNumero3Di(DString(w[1].c_str())),
                         LeeNumero3Di(DString(w[2].c_str())));
}

bool TScene3D::LeeTransformVRML(CDString const& cuerpo, DString& error) {
  std::string const t = Texto(cuerpo);
  LeeTranslation(cuerpo);
  size_t const p = t.find("children");
  if (p == std::string::npos) {
    translation = vector3D();
    return true;
  }
  Cuerpo c(t.substr(p));
  std::string nombre, segunda, sub;
  bool ok = c.Nodo(nombre, segunda, sub, error);
  if (ok && nombre == "children") {
    Cuerpo hijos(sub);
    std::string n2, s2, cuerpo2;
    while (ok && hijos.Nodo(n2, s2, cuerpo2, error)) {
      if (n2 == "Shape") ok = LeeShapeVRML(DString(cuerpo2.c_str()), error);
    }
  }
  translation = vector3D();
  return ok && error.IsEmpty();
}

void TScene3D::LeeWorldInfo(CDString const& cuerpo) {
  std::string valor;
  if (!TrasMarca(Texto(cuerpo), "entrypoint(WGS84):", valor)) return;
  std::vector<std::string> const w = Palabras(valor, 4);
  if (w.size() != 4 || w[1] != "deg" || w[3] != "deg") return;
  entry_point[0] = LeeNumero3Di(DString(w[0].c_str()));
  entry_point[1] = LeeNumero3Di(DString(w[2].c_str()));
}

bool TScene3D::LeeVRML(TStringNomFitx const& nombre, DString& error) {
  error = "";
  TFicheroZKV f;
  if (!f.Abre(nombre, FZKV_READ | FZKV_TEXT)) {
    error = "Error, File ";
    error += nombre.c_str();
    error += " not found";
    return false;
  }
  file_name = nombre;
  this->Clear(true);
  textures.Clear();
  scale = 1.0;
  defines.Clear(true);
  open_pushes = 0;
  try {
    DString cabecera;
    f.get_linea(cabecera);
    // The file's y axis becomes the model's z axis.
    auto* giro = new TElementoPushTurn(this);
    this->Insert(giro);
    DString sin;
    giro->Lee(DString("[1,0,0]|90"), sin);
    LineasVRML lineas(f);
    std::string nodo, segunda, cuerpo;
    while (LeeNodoVRML(lineas, nodo, segunda, cuerpo, error)) {
      DString const c(cuerpo.c_str());
      if (nodo == "WorldInfo") {
        LeeWorldInfo(c);
      } else if (nodo == "Transform") {
        if (!LeeTransformVRML(c, error)) break;
      } else if (nodo == "Shape") {
        if (!LeeShapeVRML(c, error)) break;
      }
    }
    auto* pop = new TElementoPop(this);
    this->Insert(pop);
    pop->Lee(DString(""), sin);
  } catch (TErrorTexto const& x) {
    error += x.Texto();
    error += "\r\n";
    return false;
  }
  return error.IsEmpty();
}
