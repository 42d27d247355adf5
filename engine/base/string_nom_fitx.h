#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/vectores.h"

class TTemps;

class TMonitorProc;

// Actions of the file digests: make the value, append it after the covered range, or check the value
// stored there.
enum FileCheckAction { FileCheck_Generate = 0, FileCheck_Add = 1, FileCheck_Check = 2 };

// A file or folder name. Folders are separated by '\' (DirCarac); in the name operations a '/' only
// ends the file name part (nom_fitx_ext) and never makes a folder. Names compare without regard to
// ASCII case, as the devices' file systems do. The name's bytes are in the string's code page;
// Nombre_Sistema gives the form the platform file layer takes.
//
// Name operations never fail: a name without folder or extension gives empty parts. File-system
// questions answer false (or 0) when the system call fails, with no message.
class QUORV_API TStringNomFitx : public DString {
 public:
  TStringNomFitx() = default;
  // The flag states that the text names a file; names of files and folders are kept alike.
  TStringNomFitx(char const* texto, bool es_nombre_fitx = true);
  TStringNomFitx(DString const& otro) : DString(otro) {}
  TStringNomFitx(TStringNomFitx const& otro) : DString(otro) {}
  TStringNomFitx& operator=(TStringNomFitx const& otro);
  TStringNomFitx& operator=(DString const& otro);
  TStringNomFitx& operator=(char const* texto);
  void Set_nom_total(char const* texto) { *this = texto; }

  static char DirCarac() { return '\\'; }

  // ---- Parts (read-only) ----

  // Just after the last '\' or '/'; the whole name when there is neither.
  char const* nom_fitx_ext() const;
  // nom_fitx_ext without its extension; a name whose only dot is its first character keeps it.
  DString nom_fitx_sinext() const;
  // The folder: the text before the last '\', without it; empty when there is no '\'.
  TStringNomFitx npath() const;
  // npath with a '\' at its end (empty stays empty).
  TStringNomFitx Obten_Carpeta() const;
  void Separa_Path_Fitx(DString& path, DString& fitx) const;
  // After the last dot of nom_fitx_ext, without the dot; empty without a dot.
  char const* extension() const;
  // The extension of the folder that holds the file (...\skin.qskin\page.xml gives qskin).
  DString extension_intermedia() const;
  bool es_extension(char const* ext) const;
  bool es_extension_intermedia(char const* ext) const;
  bool Path_Absoluto() const;
  DString Obten_Unidad() const;
  char Obten_Unidad_c() const;

  // Whole names without regard to ASCII case.
  bool operator==(TStringNomFitx const& otro) const;
  bool operator==(char const* otro) const;
  bool operator!=(TStringNomFitx const& otro) const { return !(*this == otro); }
  bool operator!=(char const* otro) const { return !(*this == otro); }
  bool operator<(TStringNomFitx const& otro) const;

  // This name is a folder: whether `otro` lies inside it. `len` receives the folder's length without
  // one trailing '\'.
  bool Es_Archivo_Hijo(char const* otro, int& len) const;

  // ---- Changes ----

  // path, a '\' when path is not empty and does not end in one, then fitx. Either text may lie inside
  // this name.
  void Set_Path_y_Fitx(char const* path, char const* fitx);
  void Set_Path(char const* path);
  void Set_nom_fitx_ext(char const* fitx);
  // The file name becomes base, a dot and the old extension (the dot even without an extension).
  void Set_nom_fitx_sinext(char const* base);
  // Puts suffix before the extension: a.txt with _1 gives a_1.txt.
  void StrcatNom(char const* sufijo);
  void Cambia_Ext(char const* ext);
  void Elimina_Ultima_Extension();
  void Anyade_Ext_sinohay(char const* ext);
  void Anyade_dir_sinotiene(char const* dir);
  // Makes the name relative to the folder when it lies inside it; whether it did.
  bool Resta_Path(char const* carpeta);
  // Both absolute and in exactly the same folder: the name becomes its bare file name.
  void Quita_Path_ifposible(TStringNomFitx const& otro);
  // A relative name is placed in the folder of `otro` (an absolute name is left alone).
  void Set_Path_del_Fitx(TStringNomFitx const& otro);
  // Shell-like change of folder: "..", "." and sub-folders, one or many ("sub\x", "sub/x"), or an
  // absolute folder; with has_file the file name is kept. Returns the name itself so calls chain.
  TStringNomFitx& cd(char const* dir, bool has_file);

  // ---- Roots of the program ----
  //
  // The setters are called while the engine starts, before other threads read the roots.

  // Sets the executable folder to the folder part of the given file name.
  static void Set_Path_Exe(char const* fitx_exe);
  // The name becomes executable folder + '\' + nom_fitx_ext; true.
  bool Set_Path_Exe();
  void Set_Path_Exe_() { Set_Path_Exe(); }
  // The executable folder (the program folder): the one set, else found as it is when asked, in the
  // default code page of that moment.
  static DString Ret_Path_Exe();
  static void Set_Path_de_AppData(char const* carpeta);
  static void Set_Path_Main_App(char const* carpeta);
  static void Set_Payh_MyDocuments(char const* carpeta);
  // Frees the roots at shutdown.
  static void DeleteGlobals();

  // Into the application-data folder when it is set (true), else Set_Path_Exe.
  bool Set_Path_AppData();
  void Set_Path_Exe_o_AppData() { Set_Path_AppData(); }
  // The main application folder and the macro "$(QuorvGPSApp)" of stored names, both ways.
  void CodificaNomFitx();
  void DescodificaNomFitx();
  // The My Documents folder and its short form "Docs"; false while the folder is not set.
  static bool GetMyDocsPath(DString& path, DString& corto);
  bool ReducePathMyDocs(bool flag);
  bool ExpandePathMyDocs(bool flag);

  // ---- File-system questions ----

  // The file exists (not a folder), or is a member of a packet archive the registered provider holds.
  bool Verifica_Existencia_Archivo() const;
  // The file exists on disk (not a folder).
  bool Verifica_Existencia_Archivo_1() const;
  // The folder exists: npath with has_file, else the whole name.
  bool Verifica_Existencia_Carpeta(bool has_file) const;
  // Makes a read-only file writable; true when it is writable at the end.
  bool Quita_Solo_Lectura() const;
  // Last-write time of the file as seconds since 1970-01-01 UTC, with fractions; false when the file
  // cannot be opened for reading.
  bool Obten_Fecha_Unix(double& segundos) const;
  // The same as a calendar date-time, in UTC: no time-zone change is applied.
  bool Obten_Fecha(TTemps& fecha) const;
  // Bytes of every visible file under the folder, its sub-folders included.
  static int64_t Tamanyo_Directorio(TStringNomFitx const& carpeta);
  bool Es_Solo_Lectura() const { return false; }
  bool Es_CDROM() const { return false; }
  // No drive letters here: false, and the list is left as it was.
  static bool GetDrives(Vector<DString>& /*lista*/) { return false; }
  void Anyade_Dir_Hija(char const* /*dir*/) {}

  // ---- Digests (engine/base/digest.cpp) ----
  //
  // Over the file's bytes from `inicio` to `fin` (below 0: the file's size; for a check, less the
  // stored value). A check compares with the value stored right after the range; an add writes it
  // there (the file must exist). False when the file cannot be opened, the range is not inside the
  // file or a read or write fails.

  // MD5 of the prefix text followed by the bytes; `digest` receives the 16 raw bytes and a NUL.
  bool FileMd5(DString& digest, char const* prefijo, FileCheckAction accion, int64_t inicio = 0,
               int64_t fin = -1) const;
  // The CRC-32 of zlib (ISO 3309); stored as a little-endian uint32. A monitor shows the progress.
  bool FileCrc32(uint32_t& valor, FileCheckAction accion, TMonitorProc* monitor = nullptr, int64_t inicio = 0,
                 int64_t fin = -1) const;

  // ---- The platform's form ----

  // The name as the platform file layer takes it: UTF-8 bytes (code page 65001), '\' kept.
  DString Nombre_Sistema() const;
  // Sets the name from a name of the platform file layer (UTF-8, '\' form, such as a folder listing's
  // entry or plat::ProgramFolder), in the default code page.
  void Set_Nombre_Sistema(char const* utf8);

 private:
  // A leading `de` (without regard to case) becomes `a`; whether it did.
  bool Cambia_Prefijo(DString const& de, DString const& a);

  static DString path_exe_;
  static DString path_appdata_;
  static DString path_main_app_;
  static DString path_mydocuments_;
};
