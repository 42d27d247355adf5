/*
 * Keeps the files attached to a map element and its pending proximity warnings, and moves the
 * attachments in and out of text lines, Ozi fields and binary streams. Text readers end in
 * Add_From_Text, which resolves the path, creates the entry through Nuevo_Fichero and then fills
 * in kind, role and description; binary records skip path resolution. A file's stored kind may
 * stay unclassified until Large_Image reads its header, so lookups combine that kind with the
 * extension. List order matters throughout, since searches return the first match, and holes in
 * the list are skipped.
 */
#include "engine/elements/contenedor.h"

#include "engine/base/fichero_zkv.h"
#include "engine/base/palabras_str.h"
#include "engine/base/registra.h"
#include "engine/base/var_config.h"
#include "engine/elements/ajuste_vinculado.h"
#include "engine/elements/cache_bmp.h"
#include "engine/elements/campos.h"
#include "engine/facade/vector_comandas.h"
#include "engine/graphics/images/dib_ig_format.h"

namespace {

// Fields of an attached file.
constexpr TEnumCampo kCampoPath = 2701;
constexpr TEnumCampo kCampoDescripcion = 2702;
constexpr TEnumCampo kCampoMarca = 2801;

// Commands of an attached file's context menu.
constexpr int32_t kComandasFichero[] = {151, 2000, 2001};

// The engine's text code page; binary records before version 5 hold the system's.
constexpr int kCodepageTexto = 65001;
constexpr int kCodepageSistema = 1;
constexpr int32_t kVersionUtf8 = 5;
// The smallest binary file record: two empty strings (length and terminator) and two bytes.
constexpr int64_t kMinRegistroBinario = 8;

// Each prefix must be exactly 12 characters long, because Read_Line compares and skips 12. The
// last two are the ones Append_IGC_Lines writes.
constexpr char const* kPrefijosDoce[] = {"VOZUZEDODIZI", "LXQV     TRA", "LXQV     TTA"};

// The static is built on the first call, so binding and reading share one object whatever the
// order in which global objects are initialised.
TAjusteVinculado<TfloatConfig>& Ajuste_Avance() {
  static TAjusteVinculado<TfloatConfig> ajuste(true, "TiempoReal", "Avanzar_Avisos_Maniobras", nullptr, 4.0f);
  return ajuste;
}

// Compares whole entries of a ";" list, so "mpg" does not match "mpeg". The entries carry no dot,
// and the extension must come without one too.
bool Extension_En(CDString extension, char const* lista) {
  Vector<DString> extensiones(0, 8);
  CDString(lista).Separa_En_Palabras(";", extensiones, -1, false, -1);
  for (int32_t i = 0; i < extensiones.Count(); ++i) {
    if (extensiones[i].Strcmpi(extension.c_str()) == 0) return true;
  }
  return false;
}

// The text forms separate their parts with "," and their lines with CR LF.
bool Path_Representable(CDString path) { return path.strchrs(",\r\n") < 0; }

}  // namespace

void Bind_Avisos_Setting(TfloatConfig* segundos) { Ajuste_Avance().Vincula(segundos); }

// ---- TFitxCont ----

TFitxCont::TFitxCont(TContenedor* propietario, TElementoGPS* padre)
    : TElementoGPS(TipoObj_Generico, padre), propietario(propietario) {}

// The owner is copied here because operator= leaves it alone. A copy meant for another container
// must have propietario and its parent redirected, as TContenedor::operator= does.
TFitxCont::TFitxCont(TFitxCont const& otro) : TElementoGPS(otro), propietario(otro.propietario) { *this = otro; }

// Assignment keeps this entry's own propietario. The path is not listed below because nom belongs
// to the base class, whose assignment runs first.
TFitxCont& TFitxCont::operator=(TFitxCont const& otro) {
  if (this == &otro) return *this;
  TElementoGPS::operator=(otro);
  spare1 = otro.spare1;
  rol = otro.rol;
  tipo = otro.tipo;
  spare2 = otro.spare2;
  descripcion = otro.descripcion;
  return *this;
}

TFitxCont::~TFitxCont() = default;

// Judges by the name only and never opens the file. Whatever is not listed, a missing extension
// included, counts as a document; "bmp" is also absent, which is why Large_Image tests for it
// separately.
int32_t TFitxCont::Kind_By_Extension() const {
  CDString const ext(nom.extension());
  if (Extension_En(ext, "wav;mp3;qwav;ogg")) return kSonido;
  if (Extension_En(ext, "jpg;png;tif;gif")) return kImagen;
  if (Extension_En(ext, "3di;3ds")) return kModelo3D;
  if (Extension_En(ext, "avi;wmv;mpg;mpeg;asf;vob")) return kVideo;
  return kDocumento;
}

// Acts only on an unclassified file, so the header is read once and the result stays in tipo. An
// unreadable header is recorded as a kind of its own, which stops later calls from trying again.
// Callers must first make sure that the file is an image.
void TFitxCont::Classify_Image() {
  if (tipo != kSinClasificar) return;
  int32_t ancho = 0;
  int32_t alto = 0;
  int32_t bits = 0;
  if (!TDibIGformat::Lee_Cabecera_File(nom.c_str(), ancho, alto, bits)) {
    tipo = kImagenIlegible;
    return;
  }
  // The height can be negative, so its magnitude is used, widened to 64 bits so that neither the
  // negation nor the sum overflows. 32 x 32 gives 64, an icon; 300 x -200 gives 500, a photo; 400
  // x 300 gives 700, a large image.
  int64_t const s = static_cast<int64_t>(ancho) + (alto < 0 ? -static_cast<int64_t>(alto) : alto);
  tipo = s < 65 ? kIcono : s < 600 ? kFoto : kImagen;
}

// Use 4 looks at the stored kind alone, so an image not yet classified does not suit it; uses 3
// and 10 look only at the extension.
bool TFitxCont::Suits_Use(int32_t uso) const {
  switch (uso) {
    case 3: return Extension_En(nom.extension(), "wav;ogg");
    case 4: return tipo == kFoto;
    case 5: return true;
    case 10: return Extension_En(nom.extension(), "bmp;png");
    default: return false;
  }
}

// Gives "path,0" when there is neither description nor kind, else "path,1,kind,role,description":
// with kind 5, role 0 and description "Cima", "a.png,1,5,0,Cima". Add_From_Text reads both forms
// and takes the second part as the sign that more follow.
DString TFitxCont::Text_Form() const {
  DString texto(nom);
  if (descripcion.IsEmpty() && tipo == kSinClasificar) {
    texto += ",0";
    return texto;
  }
  texto += ",1,";
  texto.strcatnum(tipo);
  texto += ",";
  texto.strcatnum(rol);
  texto += ",";
  DString codificada(descripcion);
  // The description is free text, so its commas and line breaks are encoded; otherwise they would
  // split the parts or the line on reading. The path is written as it is.
  codificada.CodificaComasRet();
  texto += codificada;
  return texto;
}

void TFitxCont::Nom__Elemento(DString& nombre) {
  if (!descripcion.IsEmpty()) {
    nombre = descripcion;
  } else {
    nombre = nom.nom_fitx_ext();
  }
}

bool TFitxCont::Retorna_Val_Campo_Global(TEnumCampo campo, TValCampo& valor, bool /*en_unidad_usuario*/,
                                         bool /*con_unidad*/) {
  switch (campo) {
    case kCampoPath: valor.SetString(nom.c_str()); return true;
    case kCampoDescripcion: valor.SetString(descripcion.c_str()); return true;
    case kCampoMarca: valor.SetString("_!!!!!!"); return true;
    default: return false;
  }
}

// The stored kind wins over the extension. Kind_By_Extension never answers kIcono, so only a file
// already marked as an icon reaches the symbol lookup, where fitx_icono is set even if no symbol
// is found. For kinds without an icon both output arguments are left untouched.
TDibIGyMask* TFitxCont::GetIcon(int32_t& indice_icono, TStringNomFitx& fitx_icono) {
  int32_t const clase = tipo != kSinClasificar ? tipo : Kind_By_Extension();
  switch (clase) {
    case kSonido: indice_icono = 22; return nullptr;
    case kImagen: indice_icono = 8; return nullptr;
    case kModelo3D: indice_icono = 21; return nullptr;
    case kIcono:
      fitx_icono = nom;
      return TCacheBMP::Global().Find_Symbol(nom);
    default: return nullptr;
  }
}

void TFitxCont::Obten_Campos_Props(TCampos& campos) {
  campos.Anyade(kCampoPath);
  campos.Anyade(kCampoDescripcion);
}

bool TFitxCont::Campo_Global_Editable(TEnumCampo campo) const { return campo == kCampoDescripcion; }

// Only the description can be changed; any other field returns false without touching the element
// or the error text.
bool TFitxCont::Modifica_Campo_Global2(TEnumCampo campo, TValCampo& valor, DString& /*error*/) {
  if (campo != kCampoDescripcion) return false;
  descripcion = valor.texto;
  TeModifique();
  return true;
}

bool TFitxCont::SetMenuPopup(TVectorComandas& menu, EFlagsContextMenuElemGPS /*flags*/, int32_t /*punto*/) {
  if (EsSoloLectura()) return false;
  for (int32_t comanda : kComandasFichero) menu.Anyade_Comanda(comanda, false, nullptr, nullptr, nullptr, -1);
  return true;
}

int32_t TFitxCont::Memory_Size() {
  return static_cast<int32_t>(sizeof(TFitxCont)) + nom.strlen() + descripcion.strlen();
}

// ---- TContenedor ----

TContenedor::TContenedor(TElementoGPS* padre) : TElementoGPS(TipoObj_Contenedor, padre) {}

TContenedor::~TContenedor() = default;

// The self-assignment test is essential, since the list is emptied before copying. Each copy still
// points at the source's container, so its owner and parent are redirected to this one. Holes are
// not copied, so indexes can differ from the source's.
TContenedor& TContenedor::operator=(TContenedor const& otro) {
  if (this == &otro) return *this;
  ficheros.Clear(true);
  for (int32_t i = 0; i < otro.ficheros.Count(); ++i) {
    if (!otro.ficheros.Exists(i)) continue;
    auto* copia = new TFitxCont(otro.ficheros[i]);
    copia->propietario = this;
    copia->SetPadre(padre);
    ficheros.Insert(copia);
  }
  avisos = otro.avisos;
  return *this;
}

// Single point where entries are created from a path. It checks nothing, so callers validate or
// resolve the path first. The list holds pointers, so the returned reference stays good while the
// entry remains in the list.
TFitxCont& TContenedor::Nuevo_Fichero(TStringNomFitx const& path) {
  auto* f = new TFitxCont(this, padre);
  f->nom = path;
  ficheros.Insert(f);
  return *f;
}

int32_t TContenedor::Add_File(char const* path, int32_t tipo, char const* descripcion) {
  DString error;
  return Add_File(path, tipo, descripcion, error);
}

// Stores the path as given, without looking for the file on disk. Returns the index of the new
// entry, or -1 with the reason in error and nothing added.
int32_t TContenedor::Add_File(char const* path, int32_t tipo, char const* descripcion, DString& error) {
  CDString const texto(path);
  if (texto.is_null() || !Path_Representable(texto)) {
    error = "An attached file needs a path without commas or line breaks: ";
    error += texto.c_str();
    return -1;
  }
  TFitxCont& f = Nuevo_Fichero(TStringNomFitx(texto.c_str()));
  f.tipo = tipo;
  f.descripcion = descripcion;
  return ficheros.Count() - 1;
}

// Stored kinds come first; only when none matches is the extension tried, so the file returned may
// carry another kind in tipo. An icon has no such second chance: without a file marked kIcono the
// result is null.
TFitxCont* TContenedor::Find_File(int32_t tipo) {
  for (int32_t i = 0; i < ficheros.Count(); ++i) {
    if (ficheros.Exists(i) && ficheros[i].tipo == tipo) return &ficheros[i];
  }
  switch (tipo) {
    case TFitxCont::kSonido: return Find_By_Extensions("wav;ogg;qwav");
    case TFitxCont::kImagen: return Find_By_Extensions("jpg;bmp;gif;png");
    case TFitxCont::kPrograma: return Find_By_Extensions("exe");
    case TFitxCont::kModelo3D: return Find_By_Extensions("3di;3ds");
    case TFitxCont::kVideo: return Find_By_Extensions("avi;wmv;mpg;mpeg;asf;vob");
    case TFitxCont::kFoto:
      for (int32_t i = 0; i < ficheros.Count(); ++i) {
        if (ficheros.Exists(i) && ficheros[i].tipo != TFitxCont::kIcono && ficheros[i].nom.es_extension("bmp")) {
          return &ficheros[i];
        }
      }
      return nullptr;
    default: return nullptr;
  }
}

TFitxCont* TContenedor::Find_By_Path(TStringNomFitx const& path) {
  for (int32_t i = 0; i < ficheros.Count(); ++i) {
    if (ficheros.Exists(i) && ficheros[i].nom == path) return &ficheros[i];
  }
  return nullptr;
}

// The order of the extensions outranks the order of the files: with "wav;ogg;qwav" and the files
// a.ogg, b.wav, the result is b.wav.
TFitxCont* TContenedor::Find_By_Extensions(char const* extensiones) {
  Vector<DString> lista(0, 8);
  CDString(extensiones).Separa_En_Palabras(";", lista, -1, false, -1);
  for (int32_t e = 0; e < lista.Count(); ++e) {
    for (int32_t i = 0; i < ficheros.Count(); ++i) {
      if (ficheros.Exists(i) && ficheros[i].nom.es_extension(lista[e].c_str())) return &ficheros[i];
    }
  }
  return nullptr;
}

TStringNomFitx TContenedor::File_Path_Of_Kind(int32_t uso) {
  for (int32_t i = 0; i < ficheros.Count(); ++i) {
    if (ficheros.Exists(i) && ficheros[i].Suits_Use(uso)) return ficheros[i].nom;
  }
  return TStringNomFitx();
}

// Unlike Find_File, most kinds here go by extension alone and ignore the stored kind. Asking for
// kImagen can read image headers and change tipo, through Large_Image. An empty path means that
// there is no such file.
TStringNomFitx TContenedor::Kind_File_Path(int32_t tipo) {
  TFitxCont* f = nullptr;
  switch (tipo) {
    case TFitxCont::kSonido: f = Find_By_Extensions("wav;ogg;qwav"); break;
    case TFitxCont::kImagen: f = Large_Image(); break;
    case TFitxCont::kPrograma: f = Find_By_Extensions("exe"); break;
    case TFitxCont::kModelo3D: f = Find_By_Extensions("3di;3ds"); break;
    case TFitxCont::kDocumento: f = Find_By_Extensions("htm;html;doc;psw;pxl;mp3;pdf;exe"); break;
    case TFitxCont::kVideo: f = Find_By_Extensions("avi;wmv;mpg;mpeg;asf;vob"); break;
    case TFitxCont::kFoto: f = Find_File(TFitxCont::kFoto); break;
    default: break;
  }
  return f != nullptr ? f->nom : TStringNomFitx();
}

// Classifies images on demand while searching and stops at the first large one, so files after it
// may remain unclassified. Icons, photos and unreadable images are passed over.
TFitxCont* TContenedor::Large_Image() {
  for (int32_t i = 0; i < ficheros.Count(); ++i) {
    if (!ficheros.Exists(i)) continue;
    TFitxCont& f = ficheros[i];
    // Only images are classified from a header: a sound or a document read as an image would lose
    // its kind.
    bool const imagen = f.Kind_By_Extension() == TFitxCont::kImagen || f.nom.es_extension("bmp");
    if (f.tipo == TFitxCont::kSinClasificar && imagen) {
      f.Classify_Image();
    }
    if (f.tipo == TFitxCont::kImagen) return &f;
  }
  return nullptr;
}

DString TContenedor::Get_Text() const {
  for (int32_t i = 0; i < ficheros.Count(); ++i) {
    if (ficheros.Exists(i) && !ficheros[i].descripcion.IsEmpty()) return ficheros[i].descripcion;
  }
  return File_Names();
}

DString TContenedor::File_Names() const {
  DString texto;
  for (int32_t i = 0; i < ficheros.Count(); ++i) {
    if (!ficheros.Exists(i)) continue;
    if (!texto.IsEmpty()) texto += ", ";
    texto += ficheros[i].nom.nom_fitx_ext();
  }
  return texto;
}

// The number is the file name without its extension: an icon "garmintrack/7.bmp" gives 7. When no
// icon matches, both output arguments keep their values.
bool TContenedor::Garmin_Track_Reference(int32_t& numero, DString& descripcion) const {
  for (int32_t i = 0; i < ficheros.Count(); ++i) {
    if (!ficheros.Exists(i)) continue;
    TFitxCont const& f = ficheros[i];
    if (f.tipo != TFitxCont::kIcono || f.nom.strstr("garmintrack") < 0) continue;
    numero = DString(f.nom.nom_fitx_sinext()).atoi();
    descripcion = f.descripcion;
    return true;
  }
  return false;
}

int32_t TContenedor::Memory_Size() {
  int64_t tam = sizeof(TContenedor);
  for (int32_t i = 0; i < ficheros.Count(); ++i) {
    if (ficheros.Exists(i)) tam += ficheros[i].Memory_Size();
  }
  tam += static_cast<int64_t>(sizeof(TAvisoProximidad)) * avisos.Count();
  // The sum is kept in 64 bits and capped, so a huge container reports INT32_MAX rather than a
  // wrapped negative size.
  return tam > INT32_MAX ? INT32_MAX : static_cast<int32_t>(tam);
}

// Tries the path as it stands, then the folder of the element that carries the container, then the
// program's symbols; if all fail the path is left unchanged.
void TContenedor::Resolve_Path(TStringNomFitx& path) const {
  if (path.Verifica_Existencia_Archivo()) return;
  TElementoGPS const* portador = padre;
  // The folder comes from an element with a file name. A waypoint defers to its parent, and a
  // nameless carrier to its parent if that one has a name.
  if (portador != nullptr && portador->Tipo_Obj() == TipoObj_Baliza) portador = portador->GetPadre();
  if (portador != nullptr && portador->nom.IsEmpty() && portador->GetPadre() != nullptr &&
      !portador->GetPadre()->nom.IsEmpty()) {
    portador = portador->GetPadre();
  }
  if (portador != nullptr && portador->nom.Path_Absoluto()) {
    TStringNomFitx candidato;
    // An absolute path keeps only its file name, so "C:/x/foto.jpg" carried by "D:/rutas/a.trk" is
    // looked for as "D:/rutas/foto.jpg". A relative path is placed against the carrier's folder
    // instead.
    if (path.Path_Absoluto()) {
      candidato.Set_Path_y_Fitx(portador->nom.npath().c_str(), path.nom_fitx_ext());
    } else {
      candidato = path;
      candidato.Set_Path_del_Fitx(portador->nom);
    }
    if (candidato.Verifica_Existencia_Archivo()) {
      path = candidato;
      return;
    }
  }
  // A symbol of the program's sets stands for an icon whose file is not at hand.
  if (TDibIGyMask* simbolo = TCacheBMP::Global().Find_Symbol(path)) path = simbolo->nombre;
}

void TContenedor::Append_Lines(DString& texto, bool mayusculas) const {
  for (int32_t i = 0; i < ficheros.Count(); ++i) {
    if (!ficheros.Exists(i)) continue;
    texto += mayusculas ? "A " : "a ";
    texto += ficheros[i].Text_Form();
    texto += "\r\n";
  }
}

// Line breaks go between the lines, not after the last, so the caller must end the block itself;
// Append_Lines ends every line.
void TContenedor::Append_IGC_Lines(DString& texto, bool flag) const {
  bool primera = true;
  for (int32_t i = 0; i < ficheros.Count(); ++i) {
    if (!ficheros.Exists(i)) continue;
    if (!primera) texto += "\r\n";
    primera = false;
    texto += flag ? "LXQV     TTA" : "LXQV     TRA";
    texto += ficheros[i].Text_Form();
  }
}

void TContenedor::Write_File_Lines(TFicheroZKV& fichero) const {
  for (int32_t i = 0; i < ficheros.Count(); ++i) {
    if (!ficheros.Exists(i)) continue;
    DString linea("a ");
    linea += ficheros[i].nom;
    linea += ",0\r\n";
    // The line as it stands: the typed operators would add a token separator or a length.
    fichero.GuardaBytes(linea.c_str(), linea.strlen());
  }
}

// False means that the line is not an attachment and the caller may try it as something else. A
// recognised line with an empty path returns true but adds nothing.
bool TContenedor::Read_Line(DString const& linea) {
  int saltar = 0;
  for (char const* prefijo : kPrefijosDoce) {
    if (linea.strncmp(prefijo, 12) == 0) saltar = 12;
  }
  if (saltar == 0 && (linea.strncmp("A ", 2) == 0 || linea.strncmp("a ", 2) == 0)) saltar = 2;
  if (saltar == 0) return false;
  DString texto(linea.c_str() + saltar);
  texto.Elimina_Caracteres_Todos("\r\n");
  return Add_From_Text(texto);
}

// Accepts only a lower-case "a" and skips the second character whatever it is. A line of one or
// two characters is accepted and adds nothing.
bool TContenedor::Read_Attachment_Line(DString const& linea) {
  if (linea[0] != 'a') return false;
  DString texto(linea.strlen() > 2 ? linea.c_str() + 2 : "");
  return Add_From_Text(texto);
}

bool TContenedor::Add_From_Text(DString const& texto) {
  DString copia(texto);
  TPalabrasStr palabras(copia, ",", 20, true);
  DString path(palabras[0]);
  path.Saca_Espacios_AntesDespues();
  if (path.IsEmpty()) return true;
  TStringNomFitx nombre(path);
  Resolve_Path(nombre);
  TFitxCont& f = Nuevo_Fichero(nombre);
  // Kind, role and description count only if the second part is at least 1. Parts missing from the
  // end leave the new entry's defaults.
  if (palabras.Numero() >= 2 && palabras[1].atoi() >= 1) {
    if (palabras.Existe(2)) f.tipo = palabras[2].atoi();
    if (palabras.Existe(3)) f.rol = palabras[3].atoi();
    if (palabras.Existe(4)) {
      f.descripcion = palabras[4];
      f.descripcion.DescodificaComasRet();
    }
  }
  return true;
}

// The order 23, 22, 21 fixes the list order and so which file a search finds first. Only the path
// of field 23 is resolved. The result tells whether the container holds any file, including those
// it had before the call.
bool TContenedor::From_Ozi_Fields(Vector<DString> const& palabras) {
  if (palabras.Exists(23) && !palabras[23].IsEmpty()) {
    TStringNomFitx path(palabras[23]);
    Resolve_Path(path);
    Nuevo_Fichero(path);
  }
  if (palabras.Exists(22) && !palabras[22].IsEmpty()) Nuevo_Fichero(TStringNomFitx(palabras[22]));
  if (palabras.Exists(21) && !palabras[21].IsEmpty()) {
    Nuevo_Fichero(TStringNomFitx(palabras[21])).rol = TFitxCont::kRolOzi;
  }
  return ficheros.Count() > 0;
}

// Consumes warnings from the front of the list, relying on them being ordered from the greatest
// distance to the smallest, as each loop stops at the first one not reached. tipo can change even
// when the result is false.
bool TContenedor::Next_Proximity_Warning(double& distancia, uint8_t& tipo, double velocidad) {
  if (avisos.Count() == 0) return false;
  // A negative speed selects plain passing: every warning farther than the current distance is
  // removed, tipo is that of the last one removed, and distancia stays as it was.
  if (velocidad < 0) {
    bool alguno = false;
    while (avisos.Count() > 0 && avisos[avisos.Base()].distancia > distancia) {
      tipo = avisos[avisos.Base()].tipo;
      avisos.Delete_At(avisos.Base());
      alguno = true;
    }
    return alguno;
  }
  double margen = velocidad / 2;
  if (margen < 5.0) margen = 5.0;
  // With several warnings left the look-ahead is the setting times the speed, with one left just
  // one second of travel. At distance 500, speed 20 and a setting of 4, the limit is 420 or 480,
  // and the margin is 10.
  double limite = avisos.Count() > 1 ? distancia - Ajuste_Avance().Valor<float>() * velocidad : distancia - velocidad;
  bool alguno = false;
  double ultima = 0;
  while (avisos.Count() > 0 && avisos[avisos.Base()].distancia + margen > limite) {
    tipo = avisos[avisos.Base()].tipo;
    ultima = avisos[avisos.Base()].distancia;
    avisos.Delete_At(avisos.Base());
    alguno = true;
    // The warning now left is the last one, so the shorter look-ahead applies to it from here on.
    if (avisos.Count() == 1) limite = distancia - velocidad;
  }
  // Only a warning still within the margin is announced. With limit 420 and margin 10, one at 425
  // gives 415 and is reported; one at 600 gives 590, so it has been removed but is not announced.
  if (alguno && ultima - margen <= limite) {
    distancia = ultima;
    return true;
  }
  return false;
}

// Appends to the files already present. A false result on binary data can come after some records
// were added, and those stay.
bool TContenedor::LeeStream(TFicheroStreamElementoGPS& stream) {
  if (stream.fichero == nullptr) return false;
  TFicheroZKV& f = *stream.fichero;
  if (stream.tipo != TFicheroStreamElementoGPS::kBinario) {
    DString texto;
    f.Lee_Todo_Str(texto);
    Vector<DString> lineas(0, 20);
    texto.Separa_En_Palabras("\r\n", lineas, -1, false);
    for (int32_t i = 0; i < lineas.Count(); ++i) {
      // Drops the two-character line prefix without checking which it is; shorter lines hold no
      // path.
      if (lineas.Exists(i) && lineas[i].strlen() > 2) Add_From_Text(DString(lineas[i].c_str() + 2));
    }
    return true;
  }
  // A typed read that fails and the end of the data both read as eof, so what remains is checked
  // before each fixed-size value and after the strings.
  if (f.FileSize64() - f.PosActual64() < 4) return false;
  int32_t n = 0;
  f >> n;
  int64_t const resto = f.FileSize64() - f.PosActual64();
  // Rejects an impossible count before the loop: 100 records need at least 800 bytes. The product
  // is taken in 64 bits so that a large count cannot overflow it.
  if (n < 0 || static_cast<int64_t>(n) * kMinRegistroBinario > resto) return false;
  int const origen = stream.version < kVersionUtf8 ? kCodepageSistema : kCodepageTexto;
  for (int32_t i = 0; i < n; ++i) {
    DString descripcion;
    DString path;
    unsigned char clase = 0;
    unsigned char rol = 0;
    f >> descripcion >> path;
    int64_t const quedan = f.FileSize64() - f.PosActual64();
    // End of file with bytes still remaining means that a string could not be read; fewer than two
    // bytes left means that the kind and role are missing.
    if ((f.eof() && quedan > 0) || quedan < 2) return false;
    f >> clase >> rol;
    descripcion.SetCodepage(origen, kCodepageTexto);
    path.SetCodepage(origen, kCodepageTexto);
    // The whole record has been read by now, so skipping it leaves the stream at the start of the
    // next one.
    if (path.IsEmpty() || !Path_Representable(path)) continue;
    TStringNomFitx nombre(path);
    if (!stream.carpeta.IsEmpty()) nombre.Set_Path(stream.carpeta.c_str());
    TFitxCont& fichero = Nuevo_Fichero(nombre);
    fichero.tipo = clase;
    fichero.rol = rol;
    fichero.descripcion = descripcion;
  }
  return true;
}

// Only a file whose stored kind is kIcono counts; otherwise the result is null and the output
// arguments are not touched.
TDibIGyMask* TContenedor::GetIcon(int32_t& indice_icono, TStringNomFitx& fitx_icono) {
  TFitxCont* icono = Find_File(TFitxCont::kIcono);
  return icono != nullptr ? icono->GetIcon(indice_icono, fitx_icono) : nullptr;
}
