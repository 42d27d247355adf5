// The reader of ".3di" model files: one line per scene value or element, with named texts.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/error_texto.h"
#include "engine/base/fichero_zkv.h"
#include "engine/gl3d/malla3d.h"
#include "engine/gl3d/notacion3di.h"
#include "engine/gl3d/objeto3d.h"
#include "engine/gl3d/scene3d.h"
#include "engine/gl3d/textura3di.h"

namespace {

// The line reader's own limit: what a define makes of a line may not pass it, or a chain of
// definitions that each double the text would exhaust memory.
constexpr size_t kLargoMaximo = 20000;

// Raises ASCII letters only; other bytes pass unchanged, whatever the locale.
char Mayuscula(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Every occurrence of `nombre` in `texto`, ignoring case (ASCII letters), replaced by `por`; the
// replacement is not searched again.
std::string Sustituye(std::string const& texto, std::string const& nombre, std::string const& por) {
  // An empty name would match at every position without advancing i, adding the replacement until
  // the length limit stops it.
  if (nombre.empty()) return texto;
  std::string r;
  size_t i = 0;
  while (i < texto.size()) {
    // The length test comes first, so the comparison below never reads past the end of the text.
    // Nothing asks for word boundaries: a name R also matches inside COLOR.
    bool igual = i + nombre.size() <= texto.size();
    for (size_t k = 0; igual && k < nombre.size(); ++k) igual = Mayuscula(texto[i + k]) == Mayuscula(nombre[k]);
    if (igual) {
      r += por;
      i += nombre.size();
    } else {
      r += texto[i++];
    }
    // Tested at each step, so the result passes the limit by one replacement at most before the
    // error. A line longer than the limit fails here even if no name occurs in it.
    if (r.size() > kLargoMaximo) Lanza_Error_Texto("define too long");
  }
  return r;
}

// A null c_str() becomes an empty text, since a std::string may not be built from a null pointer.
std::string Texto(CDString const& d) { return d.c_str() != nullptr ? d.c_str() : ""; }

void Reemplaza(VectorP<TDefine3Di> const& defines, DString& linea) {
  std::string t = Texto(linea);
  // Each definition works on the result of the one before it in the list: with A=B at index 0 and
  // B=5 at index 1, "A" becomes "B" and then "5". In the opposite order it would stay "B".
  for (int i = 0; i < defines.Count(); ++i) t = Sustituye(t, Texto(defines[i].name), Texto(defines[i].text));
  linea = t.c_str();
}

// Every piece between "=", empty ones kept.
std::vector<std::string> PiezasIgual(std::string const& t) {
  std::vector<std::string> piezas;
  size_t inicio = 0;
  // The index runs one past the last character so that the end closes the final piece: "A=" gives
  // "A" and "", and an empty text gives one empty piece.
  for (size_t i = 0; i <= t.size(); ++i) {
    if (i < t.size() && t[i] != '=') continue;
    piezas.push_back(t.substr(inicio, i - inicio));
    inicio = i + 1;
  }
  return piezas;
}

using Crea = TElementoObj3D* (*)(TScene3D*);

struct Clave {
  char const* clave;
  Crea crea;
};

// Keys are written in upper case because Parse3DI raises the line's keyword before comparing it.
Clave const kElementos[] = {
    {"TRIANGLE", [](TScene3D* s) -> TElementoObj3D* { return new TElementoTriang3D(s); }},
    {"QUAD", [](TScene3D* s) -> TElementoObj3D* { return new TElementoQuad3D(s); }},
    {"CONE", [](TScene3D* s) -> TElementoObj3D* { return new TElementoCono3D(s); }},
    {"CYLINDER", [](TScene3D* s) -> TElementoObj3D* { return new TElementoCylinder3D(s); }},
    {"ELIPSOID", [](TScene3D* s) -> TElementoObj3D* { return new TElementoElipsoide3D(s); }},
    {"SPHERE", [](TScene3D* s) -> TElementoObj3D* { return new TElementoEsfera3D(s); }},
    {"PRISM", [](TScene3D* s) -> TElementoObj3D* { return new TElementoPrisma3D(s); }},
    {"CUBE", [](TScene3D* s) -> TElementoObj3D* { return new TElementoCubo3D(s); }},
    {"LINE", [](TScene3D* s) -> TElementoObj3D* { return new TElementoLinea(s); }},
    {"CIRCLE", [](TScene3D* s) -> TElementoObj3D* { return new TElementoCircle(s); }},
    {"DISK", [](TScene3D* s) -> TElementoObj3D* { return new TElementoDisco(s); }},
    {"PUSHSCALE", [](TScene3D* s) -> TElementoObj3D* { return new TElementoPushScale(s); }},
    {"PUSHTRANS", [](TScene3D* s) -> TElementoObj3D* { return new TElementoPushTrans(s); }},
    {"PUSHTURN", [](TScene3D* s) -> TElementoObj3D* { return new TElementoPushTurn(s); }},
    {"POP", [](TScene3D* s) -> TElementoObj3D* { return new TElementoPop(s); }},
    {"XTRUSION", [](TScene3D* s) -> TElementoObj3D* { return new TElementoXtrusion(s); }},
    {"REVOLUTION", [](TScene3D* s) -> TElementoObj3D* { return new TElementoRevolution(s); }},
};

}  // namespace

// A null name or text adds nothing. A name already in the list is not looked up, so both entries
// remain.
void AddDefine3Di(VectorP<TDefine3Di>& defines, CDString const& nombre, CDString const& texto) {
  if (nombre.is_null() || texto.is_null()) return;
  auto* d = new TDefine3Di;
  d->name = nombre.c_str();
  d->text = texto.c_str();
  defines.Insert(d);
}

// True means the line was a definition and is used up. "#define A=B=C" has three pieces, so it
// goes on as an ordinary line, which Parse3DI reports as an undefined command.
bool ProcesaDefines3Di(VectorP<TDefine3Di>& defines, DString& linea) {
  std::string const t = Texto(linea);
  if (t.compare(0, 8, "#define ") == 0) {
    std::vector<std::string> const piezas = PiezasIgual(t.substr(8));
    if (piezas.size() == 2) {
      DString texto(piezas[1].c_str());
      // The text is expanded before it is stored: after W=4, "#define D=W" keeps D as 4.
      Reemplaza(defines, texto);
      AddDefine3Di(defines, DString(piezas[0].c_str()), texto);
      return true;
    }
  }
  Reemplaza(defines, linea);
  return false;
}

// Bad lines are of two kinds: a missing "=" or an unknown command is noted and reading goes on,
// while a texture failure or a caught error ends the load at once. Elements inserted before that
// stay in the scene.
bool TScene3D::Parse3DI(TFicheroZKV& fichero, DString& error) {
  this->Clear(true);
  textures.Clear();
  scale = 1.0;
  defines.Clear(true);
  open_pushes = 0;
  // Colour and width are running state: each applies to the elements that follow until another
  // line changes it.
  TColorIG color = TColoresIG::F_White();
  int ancho = 1;
  bool fallo = false;
  // The real line number in the texts, however long the file.
  auto Linea = [&error](int n) {
    error << static_cast<long long>(n);
    error += ": ";
  };
  while (true) {
    DString linea;
    int const n = fichero.get_linea(linea);
    // An empty line counts as the end of the text.
    if (linea.IsEmpty()) break;
    try {
      if (ProcesaDefines3Di(defines, linea)) continue;
      std::string const t = Texto(linea);
      std::vector<std::string> piezas = PiezasIgual(t);
      if (piezas.size() < 2) {
        if (t != "POP") {
          fallo = true;
          error << static_cast<long long>(n);
          error += ": '=' needed in line ";
          error += t.c_str();
          error += "\r\n";
          continue;
        }
        // POP may stand without "="; the empty second piece lets the code below read piezas[1] as
        // for any other line.
        piezas.emplace_back();
      }
      std::string clave = piezas[0];
      for (char& c : clave) c = Mayuscula(c);
      // Pieces after a second "=" are ignored.
      DString const valor(piezas[1].c_str());
      if (clave == "VERSION") continue;
      if (clave == "CENTER") {
        LeeCoord3Di(origin, valor);
      } else if (clave == "COLOR") {
        LeeColor3Di(color, valor);
      } else if (clave == "LINEWIDTH") {
        ancho = static_cast<int>(LeeDecimal3Di(valor));
      } else if (clave == "SCALE") {
        scale = LeeDecimal3Di(valor);
      } else if (clave == "XORIENTATIONVIEW") {
        x_orientation_view = LeeEntero3Di(valor) != 0;
      } else if (clave == "ZORIENTATIONVIEW") {
        z_orientation_view = LeeEntero3Di(valor) != 0;
      } else if (clave == "RENDER") {
        render = LeeEntero3Di(valor) != 0;
      } else if (clave == "TEXTURET") {
        DString texto;
        if (!LeeTextura(valor, texto)) {
          error += texto;
          error += "\r\n";
          return false;
        }
      } else {
        Crea crea = nullptr;
        for (Clave const& k : kElementos)
          if (clave == k.clave) crea = k.crea;
        if (crea == nullptr) {
          fallo = true;
          error << static_cast<long long>(n);
          error += ": Undefined command:";
          error += clave.c_str();
          error += "\r\n";
          continue;
        }
        // Held here until Insert, so an element whose Lee throws or reports a problem is
        // destroyed.
        std::unique_ptr<TElementoObj3D> e(crea(this));
        e->texture = textures.Current();
        DString informe;
        e->Lee(valor, informe);
        if (!informe.IsEmpty()) {
          error += informe;
          // The element is dropped but fallo is not set, so the result can still be true with text
          // in error.
          continue;
        }
        e->color = color;
        e->line_width = ancho;
        e->line = n;
        this->Insert(e.release());
      }
    } catch (TErrorTexto const& x) {
      Linea(n);
      error += x.Texto();
      error += "\r\n";
      return false;
    }
  }
  if (open_pushes > 0) {
    // The assignment replaces any messages gathered so far.
    error = "POPs needed!";
    return false;
  }
  return !fallo;
}
