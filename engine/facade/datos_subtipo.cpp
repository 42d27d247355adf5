#include "engine/facade/datos_subtipo.h"

#include <mutex>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/string_nom_fitx.h"

namespace {

// The all-types entry's display text longer than this is replaced by the language's short text.
constexpr int32_t kMaximoTextoTodos = 40;
constexpr int32_t kLineaTodosLosTipos = 299;

struct TUltimasCarpetas {
  std::mutex cerrojo;
  DString carpetas[kTiposPeticionFichero];
};

TUltimasCarpetas& Ultimas_Carpetas() {
  static TUltimasCarpetas tabla;
  return tabla;
}

}  // namespace

DString Get_Last_Open_Folder(int32_t tipo) {
  if (tipo < 0 || tipo >= kTiposPeticionFichero) return DString();
  TUltimasCarpetas& t = Ultimas_Carpetas();
  std::lock_guard<std::mutex> l(t.cerrojo);
  return t.carpetas[tipo];
}

void Set_Last_Open_Folder(int32_t tipo, char const* carpeta) {
  if (tipo < 0 || tipo >= kTiposPeticionFichero) return;
  TUltimasCarpetas& t = Ultimas_Carpetas();
  std::lock_guard<std::mutex> l(t.cerrojo);
  t.carpetas[tipo] = carpeta != nullptr ? carpeta : "";
}

int32_t TVecDatosSubtipo::Find_Subtipo(int32_t id) const {
  for (int32_t i = 0; i < Count(); ++i) {
    if ((*this)[i].subtipo == id) return i;
  }
  return -1;
}

int32_t TVecDatosSubtipo::Find_By_Extension(TStringNomFitx const& nombre) const {
  if (*nombre.extension() == 0) return -1;
  for (int32_t i = 0; i < Count(); ++i) {
    TDatosSubtipo const& s = (*this)[i];
    for (int32_t e = 0; e < s.Count(); ++e) {
      if (!s[e].IsEmpty() && nombre.es_extension(s[e].c_str())) return i;
    }
  }
  return -1;
}

void TVecDatosSubtipo::Insert_All_Types(char const* nombre, DString& filtro, char const* carpeta) {
  if (Count() < 2) return;
  DString muestra;
  DString patrones;
  bool primero = true;
  for (int32_t i = 0; i < Count(); ++i) {
    TDatosSubtipo const& s = (*this)[i];
    for (int32_t e = 0; e < s.Count(); ++e) {
      if (!primero) {
        muestra << ",";
        patrones << ";";
      }
      primero = false;
      DString minusculas(s[e]);
      minusculas.A_Minusculas();
      muestra << "*." << minusculas.c_str();
      patrones << "*." << s[e].c_str();
    }
  }
  DString texto(nombre != nullptr ? nombre : "");
  texto << " (" << muestra.c_str() << ")";
  if (texto.strlen() > kMaximoTextoTodos) texto = TIdiomaDefGPS::Texto('E', kLineaTodosLosTipos);
  DString nuevo(texto);
  nuevo << "|" << patrones.c_str() << "|" << filtro.c_str();
  filtro = nuevo;
  auto* todos = new TDatosSubtipo(-1);
  todos->carpeta = carpeta != nullptr ? carpeta : "";
  DString const vacio;
  todos->Add(&vacio);
  Insert(todos, 0);
}
