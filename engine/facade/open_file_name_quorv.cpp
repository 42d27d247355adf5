#include "engine/facade/open_file_name_quorv.h"

#include "engine/base/thread_zkv.h"
#include "engine/facade/config.h"
#include "engine/facade/datos_subtipo.h"
#include "platform/message_box.h"

namespace {

struct Registro {
  TCriticalSection seccion;
  TCallbackFileOpen callback = nullptr;
  void* usuario = nullptr;
};

Registro& El_Registro() {
  static Registro registro;
  return registro;
}

constexpr int32_t kTipoTodosLosFormatos = 43;
constexpr char const* kTituloTipoDesconocido = "Unknown extension ";

bool Es_Guardar(int32_t modo) { return modo >= 2 && modo <= 4; }

// The extension a filter gives a chosen name: its first one, unless that stands for any file (the
// all-types entry, "All files") and so is no extension at all.
DString Extension_De_Filtro(TDatosSubtipo const& filtro) {
  if (filtro.Count() == 0) return DString();
  DString const& primera = filtro[0];
  if (primera.IsEmpty() || primera == "*") return DString();
  return primera;
}

}  // namespace

void Add_To_Recent_Files(char const* nombre) { TConfig::Global().Recent.Add_File(nombre); }

void TOpenFileNameQuorv::Set_Callback(TCallbackFileOpen callback, void* usuario) {
  Registro& r = El_Registro();
  TCriticalSectionLock lock(&r.seccion, true);
  r.callback = callback;
  r.usuario = usuario;
}

void TOpenFileNameQuorv::Set_File_Kind(int32_t tipo_fichero, TStringNomFitx& nombre_fichero, int32_t modo_peticion,
                                       char const* titulo_peticion, char const* carpeta_inicio,
                                       int32_t const* subtipo_preferido) {
  tipo = tipo_fichero;
  solo_carpetas_datos = TConfig::Global().never_show_other_folders;
  bool const guardar = Es_Guardar(modo_peticion);
  DString filtro;
  DString extension;
  DString carpeta_tipo;
  DString extra;
  int32_t preseleccion = 0;
  filtros.Clear(true);
  Describe_File_Kind(tipo_fichero, filtro, extension, carpeta_tipo, extra, guardar, nombre_fichero, filtros,
                     preseleccion);
  if (guardar && *nombre_fichero.extension() != 0) extension = nombre_fichero.extension();
  int32_t indice = preseleccion;
  bool sin_extension = false;
  int32_t const preferido = subtipo_preferido != nullptr ? filtros.Find_Subtipo(*subtipo_preferido) : -1;
  if (preferido >= 0) {
    indice = preferido;
  } else if (guardar && !nombre_fichero.IsEmpty()) {
    int32_t const por_extension = filtros.Find_By_Extension(nombre_fichero);
    if (por_extension >= 0) {
      indice = por_extension;
      nombre_fichero.Elimina_Ultima_Extension();
      sin_extension = true;
    }
  }
  // A folder the user chose before (the kind's last one), the caller's or the proposed file's own
  // wins over the preselected filter's.
  bool carpeta_elegida = !Get_Last_Open_Folder(tipo_fichero).IsEmpty();
  if (carpeta_inicio != nullptr && carpeta_inicio[0] != 0) {
    carpeta_tipo = carpeta_inicio;
    carpeta_elegida = true;
  }
  modo = modo_peticion;
  nombre = nombre_fichero;
  titulo = titulo_peticion != nullptr ? titulo_peticion : "";
  carpeta = carpeta_tipo;
  texto_filtros = filtro;
  indice_filtro = indice;
  extension_defecto = extension;
  carpetas_filtros = "";
  if ((modo == 2 || modo == 4) && !nombre.IsEmpty()) {
    // Only one extension goes, even when the name has two ("a.tar.gpx").
    nombre = sin_extension ? DString(nombre_fichero.nom_fitx_ext()) : nombre_fichero.nom_fitx_sinext();
    TStringNomFitx const carpeta_nombre = nombre_fichero.npath();
    if (!carpeta_nombre.IsEmpty() && !nombre.IsEmpty()) {
      carpeta = carpeta_nombre;
      carpeta_elegida = true;
    }
  }
  for (int32_t i = 0; i < filtros.Count(); ++i) carpetas_filtros << filtros[i].carpeta.c_str() << "|";
  if (!carpeta_elegida && indice_filtro >= 0 && indice_filtro < filtros.Count() &&
      !filtros[indice_filtro].carpeta.IsEmpty()) {
    carpeta = filtros[indice_filtro].carpeta;
  }
}

bool TOpenFileNameQuorv::Ask_Host(int32_t tipo_fichero, TStringNomFitx& nombre_fichero, int32_t modo_peticion,
                                  char const* titulo_peticion, char const* carpeta_inicio, int32_t* subtipo,
                                  int32_t entero_1, int32_t entero_2) {
  TCallbackFileOpen callback = nullptr;
  void* usuario = nullptr;
  {
    Registro& r = El_Registro();
    TCriticalSectionLock lock(&r.seccion, true);
    callback = r.callback;
    usuario = r.usuario;
  }
  if (callback == nullptr) {
    DString filtro;
    DString extension;
    DString carpeta_tipo;
    DString extra;
    int32_t preseleccion = 0;
    TVecDatosSubtipo lista;
    if (!Describe_File_Kind(tipo_fichero, filtro, extension, carpeta_tipo, extra, Es_Guardar(modo_peticion),
                            nombre_fichero, lista, preseleccion)) {
      plat::MessageBoxW(extension.c_str(), kTituloTipoDesconocido, plat::kMB_OK);
    }
    return false;
  }
  TOpenFileNameQuorv peticion;
  // The request works on a copy: a cancelled request leaves the caller's name as it was.
  TStringNomFitx propuesto(nombre_fichero);
  peticion.Set_File_Kind(tipo_fichero, propuesto, modo_peticion, titulo_peticion, carpeta_inicio);
  peticion.entero1 = entero_1;
  peticion.entero2 = entero_2;
  peticion.respuesta_inmediata = true;
  peticion.solo_carpetas_datos = TConfig::Global().never_show_other_folders;
  callback(usuario, peticion);
  if (!peticion.aceptado) return false;
  TStringNomFitx elegido(peticion.nombre);
  // A folder is no file name: the caller would write or read the folder itself.
  if (*elegido.nom_fitx_ext() == 0) return false;
  DString extension(peticion.extension_defecto);
  int32_t const n = peticion.indice_filtro;
  if (n >= 0 && n < peticion.filtros.Count()) {
    TDatosSubtipo const& filtro = peticion.filtros[n];
    DString const propia = Extension_De_Filtro(filtro);
    if (!propia.IsEmpty()) extension = propia;
    if (subtipo != nullptr) *subtipo = filtro.subtipo;
  }
  if (tipo_fichero == kTipoTodosLosFormatos) TConfig::Global().Last_Open_Format = n;
  if (!extension.IsEmpty()) elegido.Anyade_Ext_sinohay(extension.c_str());
  TStringNomFitx const carpeta_elegida = elegido.npath();
  if (!carpeta_elegida.IsEmpty()) Set_Last_Open_Folder(tipo_fichero, carpeta_elegida.c_str());
  Add_To_Recent_Files(elegido.c_str());
  nombre_fichero = elegido;
  return true;
}
