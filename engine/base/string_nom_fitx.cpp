/*
 * Treats a file name as text: cuts it into folder, file and extension, rebuilds it from parts,
 * moves it between known root folders, and asks the platform about the file it names. Most edits
 * first copy the parts they keep, then rebuild the name through Set_Path_y_Fitx, because the part
 * getters can point into the very buffer being replaced. Folders are divided by '\'; cd turns '/'
 * into it before working. The four static roots are shared by every name, and the code that uses
 * one first checks whether it is empty. Names passed to the platform calls go through
 * Nombre_Sistema, which converts a copy and leaves the name as it was.
 */
#include "engine/base/string_nom_fitx.h"

#include <cstring>

#include "engine/base/dstring_busca.h"
#include "engine/base/dustring.h"
#include "engine/base/fichero_zkv.h"
#include "engine/base/iterador_fitx.h"
#include "engine/base/palabras_str.h"
#include "engine/base/temps.h"
#include "platform/file_names.h"
#include "platform/file_system.h"

// Empty means not set, and each root has its own answer to that: the program folder is asked from
// the platform, the application-data folder falls back to the program folder, the macro coding
// does nothing, and GetMyDocsPath answers false.
DString TStringNomFitx::path_exe_;
DString TStringNomFitx::path_appdata_;
DString TStringNomFitx::path_main_app_;
DString TStringNomFitx::path_mydocuments_;

namespace {

char const kMacroApp[] = "$(QuorvGPSApp)";
char const kDocsCorto[] = "Docs";
constexpr int kCodepageSistema = plat::kUtf8Codepage;

int Ultimo(char const* s, char c) { return CDString(s).strchr_inv(c); }

int UltimaBarra(char const* s) { return Ultimo(s, '\\'); }

// The dot that starts the extension of the whole name: after the last '\', else -1.
int PuntoExtension(char const* s) {
  // In "C:\v1.2\track" the last dot is at 5 and the last '\' at 7, so the answer is -1; without
  // the comparison, removing the extension would cut the folder name.
  int punto = Ultimo(s, '.');
  return punto > UltimaBarra(s) ? punto : -1;
}

}  // namespace

// ---- Construction ----

TStringNomFitx::TStringNomFitx(char const* texto, bool /*es_nombre_fitx*/) : DString(texto) {}

TStringNomFitx& TStringNomFitx::operator=(TStringNomFitx const& otro) {
  DString::operator=(otro);
  return *this;
}

TStringNomFitx& TStringNomFitx::operator=(DString const& otro) {
  DString::operator=(otro);
  return *this;
}

TStringNomFitx& TStringNomFitx::operator=(char const* texto) {
  DString::operator=(texto);
  return *this;
}

// ---- Parts ----

char const* TStringNomFitx::nom_fitx_ext() const {
  // With neither separator both searches give -1, so the + 1 lands on the start and the whole text
  // is the file name. The pointer is into this name's own buffer: copy it before changing the
  // name.
  char const* s = c_str();
  int barra = UltimaBarra(s);
  int slash = Ultimo(s, '/');
  return s + (barra > slash ? barra : slash) + 1;
}

DString TStringNomFitx::nom_fitx_sinext() const {
  DString r(nom_fitx_ext());
  int punto = Ultimo(r.c_str(), '.');
  // A dot at position 0 is part of the name, so ".gpx" stays whole here, although extension()
  // answers "gpx" for it.
  if (punto > 0) r[punto] = 0;
  return r;
}

TStringNomFitx TStringNomFitx::npath() const {
  TStringNomFitx r(*this);
  int barra = UltimaBarra(c_str());
  // The closing '\' is not kept: "C:\a.txt" gives "C:". A name without '\' and a name whose only
  // '\' is the first character both give the empty text.
  if (barra < 0) r.Vacia();
  else r[barra] = 0;
  return r;
}

TStringNomFitx TStringNomFitx::Obten_Carpeta() const {
  TStringNomFitx r = npath();
  // An empty folder stays empty; adding '\' to it would turn a relative name into a root one.
  if (!r.IsEmpty() && r.Ultimo_Caracter() != '\\') r += '\\';
  return r;
}

void TStringNomFitx::Separa_Path_Fitx(DString& path, DString& fitx) const {
  // The file part is copied before `path` is written, since either output may be this very name.
  DString nombre(nom_fitx_ext());
  path = npath();
  fitx = nombre;
}

char const* TStringNomFitx::extension() const {
  char const* fitx = nom_fitx_ext();
  // Without a dot the result points at the terminator, so callers get an empty text and never
  // null.
  int punto = Ultimo(fitx, '.');
  return punto < 0 ? fitx + std::strlen(fitx) : fitx + punto + 1;
}

// The extension of the last folder, as when an archive acts as a folder. In
// "C:\data.zip\track.gpx" the last '\' is at 11 and the dot at 7; the copy starts at 8 and is cut
// at 11 - 7 - 1 = 3, leaving "zip". A '\' met before a dot means that folder has no extension.
DString TStringNomFitx::extension_intermedia() const {
  char const* s = c_str();
  int barra = UltimaBarra(s);
  if (barra < 0) return DString();
  int punto = -1;
  for (int i = barra - 1; i >= 0; --i) {
    if (s[i] == '\\') return DString();
    if (s[i] == '.') {
      punto = i;
      break;
    }
  }
  if (punto < 0) return DString();
  DString r(s + punto + 1);
  r[barra - punto - 1] = 0;
  return r;
}

bool TStringNomFitx::es_extension(char const* ext) const {
  return Dstrcmpi(extension(), ext) == 0;
}

bool TStringNomFitx::es_extension_intermedia(char const* ext) const {
  return Dstrcmpi(extension_intermedia().c_str(), ext) == 0;
}

bool TStringNomFitx::Path_Absoluto() const {
  char const* s = c_str();
  if (std::strlen(s) < 2) return false;
  // Only the drive form at the start: elsewhere a colon is an ordinary character of a Linux name
  // ("track 2024-03-05 14:07:09.gpx").
  return s[1] == ':' || s[0] == '\\';
}

DString TStringNomFitx::Obten_Unidad() const {
  char c = Obten_Unidad_c();
  DString r;
  if (c != 0) r += c;
  return r;
}

char TStringNomFitx::Obten_Unidad_c() const { return npath().c_str()[0]; }

bool TStringNomFitx::operator==(TStringNomFitx const& otro) const { return Dstrcmpi(c_str(), otro.c_str()) == 0; }

bool TStringNomFitx::operator==(char const* otro) const {
  return Dstrcmpi(c_str(), otro) == 0;
}

// Uses the same comparison as the equality operators, so ordering and equality agree.
bool TStringNomFitx::operator<(TStringNomFitx const& otro) const { return Dstrcmpi(c_str(), otro.c_str()) < 0; }

// This name is the folder and `otro` the candidate inside it. `len` comes back as the folder's
// length without its closing '\', so the remainder of `otro` starts at len + 1. The test on
// otro[len] keeps "C:\maps2\a" from passing as a child of "C:\maps"; it is read only after the
// first `len` characters matched.
bool TStringNomFitx::Es_Archivo_Hijo(char const* otro, int& len) const {
  char const* s = c_str();
  len = static_cast<int>(std::strlen(s));
  if (len > 0 && s[len - 1] == '\\') --len;
  if (len < 1 || otro == nullptr) return false;
  return Dstrncmpi(otro, s, len) == 0 && otro[len] == '\\';
}

// ---- Changes ----

void TStringNomFitx::Set_Path_y_Fitx(char const* path, char const* fitx) {
  // Both texts may point into this name: build the result apart.
  DString r(path);
  if (!r.IsEmpty() && r.Ultimo_Caracter() != '\\') r += '\\';
  r += fitx;
  *this = r.c_str();
}

void TStringNomFitx::Set_Path(char const* path) {
  DString fitx(nom_fitx_ext());
  Set_Path_y_Fitx(path, fitx.c_str());
}

void TStringNomFitx::Set_nom_fitx_ext(char const* fitx) {
  DString copia(fitx);
  Set_Path_y_Fitx(npath().c_str(), copia.c_str());
}

void TStringNomFitx::Set_nom_fitx_sinext(char const* base) {
  DString nuevo(base);
  nuevo += '.';
  nuevo += extension();
  Set_nom_fitx_ext(nuevo.c_str());
}

// "track.gpx" with "-01" becomes "track-01.gpx".
void TStringNomFitx::StrcatNom(char const* sufijo) {
  DString nuevo = nom_fitx_sinext();
  nuevo += sufijo;
  nuevo += '.';
  nuevo += extension();
  Set_nom_fitx_ext(nuevo.c_str());
}

void TStringNomFitx::Cambia_Ext(char const* ext) {
  // Copied first because `ext` may point into this name, which the next call cuts. "OLD" and
  // ".OLD" give the same result, and an empty text just removes the extension.
  DString copia(ext);
  Elimina_Ultima_Extension();
  if (!copia.IsEmpty() && copia[0] != '.') *this += '.';
  *this += copia;
}

void TStringNomFitx::Elimina_Ultima_Extension() {
  int punto = PuntoExtension(c_str());
  if (punto >= 0) (*this)[punto] = 0;
}

void TStringNomFitx::Anyade_Ext_sinohay(char const* ext) {
  DString copia(ext);
  // A name that already ends in a dot gets only the text: "a." and "a" both become "a.gpx" with
  // "gpx", while "a.b" is left alone. The extension is therefore passed without its dot.
  if (!IsEmpty() && Ultimo_Caracter() == '.') {
    *this += copia;
    return;
  }
  if (PuntoExtension(c_str()) >= 0) return;
  *this += '.';
  *this += copia;
}

void TStringNomFitx::Anyade_dir_sinotiene(char const* dir) {
  if (UltimaBarra(c_str()) >= 0) return;
  DString nombre(c_str());
  Set_Path_y_Fitx(dir, nombre.c_str());
}

bool TStringNomFitx::Resta_Path(char const* carpeta) {
  TStringNomFitx padre(carpeta);
  // A folder given with its closing backslash (as Obten_Carpeta gives it) is the same folder.
  if (padre.IsEmpty() || padre.Ultimo_Caracter() != '\\') padre += '\\';
  // For the folder "C:\maps\" `len` comes back as 7, so the rest of "C:\maps\n\a.gpx" is taken
  // from 8: "n\a.gpx". An empty folder has become "\", whose `len` is 0, and the answer is false
  // with the name unchanged.
  int len = 0;
  if (!padre.Es_Archivo_Hijo(c_str(), len)) return false;
  DString resto(c_str() + len + 1);
  *this = resto.c_str();
  return true;
}

void TStringNomFitx::Quita_Path_ifposible(TStringNomFitx const& otro) {
  if (!Path_Absoluto() || !otro.Path_Absoluto()) return;
  // The folders must match byte for byte, unlike the comparison of operator==.
  if (std::strcmp(npath().c_str(), otro.npath().c_str()) != 0) return;
  DString fitx(nom_fitx_ext());
  *this = fitx.c_str();
}

void TStringNomFitx::Set_Path_del_Fitx(TStringNomFitx const& otro) {
  if (Path_Absoluto()) return;
  // Kept because the name is overwritten before its own folder part is applied. "..\a.gpx" against
  // "C:\d\r.txt" first becomes "C:\d\a.gpx"; cd then applies ".." and leaves "C:\a.gpx".
  TStringNomFitx relativo(*this);
  TStringNomFitx carpeta = otro.npath();
  // Without a folder in `otro` the name stays relative: a leading '\' would make it a root name here.
  Set_Path_y_Fitx(carpeta.c_str(), relativo.nom_fitx_ext());
  TStringNomFitx parte = relativo.npath();
  if (!parte.IsEmpty()) cd(parte.c_str(), true);
}

// Moves the folder as a shell's cd would, purely on the text. With `has_file` the last part is a
// file name, set aside and put back at the end; otherwise the whole name is the folder. An
// absolute `dir` replaces the folder.
TStringNomFitx& TStringNomFitx::cd(char const* dir, bool has_file) {
  TStringNomFitx d(dir);
  for (int i = 0; i < d.strlen(); ++i) {
    if (d[i] == '/') d[i] = '\\';
  }
  if (d.Path_Absoluto()) {
    if (has_file) {
      DString fitx(nom_fitx_ext());
      Set_Path_y_Fitx(d.c_str(), fitx.c_str());
    } else {
      *this = d.c_str();
    }
    return *this;
  }
  if (std::strchr(d.c_str(), '\\') != nullptr) {
    // The words point into `d`, which stays untouched during the loop. Each holds no separator, so
    // the nested call does not split again, and steps such as "..\x" are applied one by one from
    // the left.
    TPalabrasStr palabras(d, "\\/", 0, false);
    for (int32_t i = 0; i < palabras.Numero(); ++i) cd(palabras[i].c_str(), has_file);
    return *this;
  }
  DString fitx;
  TStringNomFitx carpeta;
  if (has_file) {
    fitx = nom_fitx_ext();
    carpeta = npath();
  } else {
    carpeta = c_str();
  }
  if (std::strcmp(d.c_str(), "..") == 0) {
    // The closing '\' goes first, or the search below would find it and "C:\a\b\" would lose only
    // that character instead of becoming "C:\a". With no '\' left there is no parent to go to and
    // the name stays as it is.
    if (!carpeta.IsEmpty() && carpeta.Ultimo_Caracter() == '\\') carpeta[carpeta.strlen() - 1] = 0;
    int barra = UltimaBarra(carpeta.c_str());
    if (barra < 0) return *this;
    carpeta[barra] = 0;
  } else if (std::strcmp(d.c_str(), ".") == 0) {
    return *this;
  } else if (carpeta.IsEmpty()) {
    // A relative name stays relative: "\d" would name a folder at the root here.
    carpeta = d.c_str();
  } else {
    if (carpeta.Ultimo_Caracter() != '\\') carpeta += '\\';
    carpeta += d;
  }
  if (has_file) {
    Set_Path_y_Fitx(carpeta.c_str(), fitx.c_str());
  } else {
    *this = carpeta.c_str();
  }
  return *this;
}

// ---- Roots ----

void TStringNomFitx::Set_Path_Exe(char const* fitx_exe) { path_exe_ = TStringNomFitx(fitx_exe).npath(); }

DString TStringNomFitx::Ret_Path_Exe() {
  if (!path_exe_.IsEmpty()) return path_exe_;
  // Computed on every call from the program folder and the default code page as they are now: a
  // folder asked for before the engine set its code page would otherwise keep a lossy form.
  TStringNomFitx exe;
  exe.Set_Nombre_Sistema(plat::ModuleFileName().c_str());
  return DString(exe.npath());
}

bool TStringNomFitx::Set_Path_Exe() {
  DString fitx(nom_fitx_ext());
  DString carpeta(Ret_Path_Exe());
  carpeta += '\\';
  carpeta += fitx;
  *this = carpeta.c_str();
  return true;
}

void TStringNomFitx::Set_Path_de_AppData(char const* carpeta) { path_appdata_ = carpeta; }

void TStringNomFitx::Set_Path_Main_App(char const* carpeta) { path_main_app_ = carpeta; }

void TStringNomFitx::Set_Payh_MyDocuments(char const* carpeta) { path_mydocuments_ = carpeta; }

void TStringNomFitx::DeleteGlobals() {
  path_exe_.Deletea();
  path_appdata_.Deletea();
  path_main_app_.Deletea();
  path_mydocuments_.Deletea();
}

bool TStringNomFitx::Set_Path_AppData() {
  // Only the file part survives: any folder the name had is replaced by the root.
  if (path_appdata_.IsEmpty()) return Set_Path_Exe();
  DString r(path_appdata_);
  r += '\\';
  r += nom_fitx_ext();
  *this = r.c_str();
  return true;
}

void TStringNomFitx::CodificaNomFitx() {
  if (path_main_app_.IsEmpty()) return;
  Sustituye(path_main_app_.c_str(), kMacroApp);
}

void TStringNomFitx::DescodificaNomFitx() {
  // Without a main folder the macro stays in the name as written.
  if (path_main_app_.IsEmpty()) return;
  Sustituye(kMacroApp, path_main_app_.c_str());
}

bool TStringNomFitx::GetMyDocsPath(DString& path, DString& corto) {
  if (path_mydocuments_.IsEmpty()) return false;
  path = path_mydocuments_;
  corto = kDocsCorto;
  return true;
}

bool TStringNomFitx::Cambia_Prefijo(DString const& de, DString const& a) {
  int n = de.strlen();
  if (n == 0 || Dstrncmpi(c_str(), de.c_str(), n) != 0) return false;
  DString r(a);
  r += c_str() + n;
  *this = r.c_str();
  return true;
}

bool TStringNomFitx::ReducePathMyDocs(bool /*flag*/) {
  DString docs, corto;
  return GetMyDocsPath(docs, corto) && Cambia_Prefijo(docs, corto);
}

bool TStringNomFitx::ExpandePathMyDocs(bool /*flag*/) {
  DString docs, corto;
  return GetMyDocsPath(docs, corto) && Cambia_Prefijo(corto, docs);
}

// ---- File-system questions ----

bool TStringNomFitx::Verifica_Existencia_Archivo_1() const {
  return !IsEmpty() && plat::FileExists(Nombre_Sistema().c_str());
}

bool TStringNomFitx::Verifica_Existencia_Archivo() const {
  if (Verifica_Existencia_Archivo_1()) return true;
  // A member of a packet archive: the archive is the folder part of the name.
  TVirtualFatMultipleFiles* proveedor = TFicheroZKV::GetVirtualFat();
  // The provider is asked only when the folder part is itself an existing file.
  if (proveedor == nullptr || !npath().Verifica_Existencia_Archivo_1()) return false;
  return proveedor->Verifica_Existencia_Archivo_2(*this);
}

bool TStringNomFitx::Verifica_Existencia_Carpeta(bool has_file) const {
  TStringNomFitx probado = has_file ? npath() : *this;
  return !probado.IsEmpty() && plat::FolderExists(probado.Nombre_Sistema().c_str());
}

bool TStringNomFitx::Quita_Solo_Lectura() const {
  return !IsEmpty() && plat::ClearReadOnly(Nombre_Sistema().c_str());
}

bool TStringNomFitx::Obten_Fecha_Unix(double& segundos) const {
  if (IsEmpty()) return false;
  // From the status, never by opening: a pipe would hold the caller until a writer came.
  plat::FileInfo info;
  // A folder or a failed query answers false and leaves `segundos` untouched.
  if (!plat::GetFileInfo(Nombre_Sistema().c_str(), &info) || info.is_dir) return false;
  segundos = static_cast<double>(info.mtime_sec) + info.mtime_nsec / 1e9;
  return true;
}

bool TStringNomFitx::Obten_Fecha(TTemps& fecha) const {
  double segundos = 0;
  if (!Obten_Fecha_Unix(segundos)) return false;
  fecha.Set_Unix_Seconds(segundos);
  return true;
}

int64_t TStringNomFitx::Tamanyo_Directorio(TStringNomFitx const& carpeta) {
  TStringNomFitx patron;
  patron.Set_Path_y_Fitx(carpeta.c_str(), "*.*");
  TIteradorFitx it(patron);
  int64_t total = 0;
  while (it.Siguiente()) {
    if (it.es_carpeta) {
      // A linked folder may lead back up the tree: it is not descended into.
      plat::FileInfo info;
      // Only a confirmed link is skipped; when the query fails the folder is still counted.
      if (plat::GetFileInfo(it.actual.Nombre_Sistema().c_str(), &info) && info.is_link) continue;
      total += Tamanyo_Directorio(it.actual);
    } else {
      // The whole 64-bit size the listing found, not the iterator's low 32 bits.
      total += static_cast<int64_t>(it.registro.tamanyo);
    }
  }
  return total;
}

// ---- The platform's form ----

DString TStringNomFitx::Nombre_Sistema() const {
  DString r(*this);
  r.ChangeCodepage(kCodepageSistema);
  return r;
}

void TStringNomFitx::Set_Nombre_Sistema(char const* utf8) {
  *this = utf8;
  if (IsEmpty()) return;
  // The bytes arrive as UTF-8, so the text is labelled as such before it is converted; in the
  // other order the conversion would start from whatever code page the name carried.
  SetCodepage(kCodepageSistema);
  ChangeCodepage(-1);
}
