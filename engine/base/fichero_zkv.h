#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/fichero_zkv_base.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/base/vectores.h"

class TDifTemps;
class TFicheroZKV;
class TMonitorProc;
class TTemps;

// The packet-archive provider the file object asks before a plain read-only opening, so that a name
// such as ...\skin.qskin\page.xml opens the member page.xml of the archive skin.qskin. The packet
// archive implements it; the file object only knows this interface. The flag out-parameters are
// always set to false by the provider of this system.
class QUORV_API TVirtualFatMultipleFiles {
 public:
  // Whether the path names an archive this provider serves.
  virtual bool Smell(TStringNomFitx const& path) = 0;
  // With the archive opened as a plain file: finds the member and gives its first byte and size.
  virtual bool Lee_Posiciones(TFicheroZKV& fichero, TStringNomFitx const& archivo, DString const& miembro,
                              int64_t& inicio, int64_t& tam, bool& flag, DString* error) = 0;
  // Opens the member from the provider's cache of open archives (the member borrows the archive's
  // back end); `abortar` tells the file object not to open the archive itself.
  virtual bool OpenCachedFile(TStringNomFitx const& archivo, DString const& miembro, TFicheroZKV& fichero,
                              bool& abortar, bool& flag, DString* error) = 0;
  // Releases one member borrowed from the cached archive.
  virtual void CloseDuplicate(TStringNomFitx const& archivo) = 0;
  // Whether the name is a member of an archive of the cache.
  virtual bool Verifica_Existencia_Archivo_2(TStringNomFitx const& nombre) = 0;
  // With the archive opened as a plain file: appends the full name of every member.
  virtual bool GetFileList(TFicheroZKV& fichero, TStringNomFitx const& archivo, Vector<TStringNomFitx>& lista) = 0;
  // A slot of the interface this system does not use.
  virtual void Reservado() {}
  virtual ~TVirtualFatMultipleFiles();
};

// Called with its context, the data and the length before every block is written.
typedef void (*TObservadorEscritura)(void* contexto, void const* datos, int longitud);

// The one file class of every reader and writer: text files token by token or line by line, binary
// files value by value, plain files and members of packet archives alike. An opening names a file and
// a set of mode bits (FZKV_*): reading or writing, text or binary operators, the back end, backups,
// safe saving and a read cache.
//
// Binary values are little-endian; floating-point values are IEEE 754. Positions and sizes count from
// the member's first byte for an archive member, and a member's reads end at the member's end.
//
// Safe saving (FZKV_SAFE_SAVE): the data goes to name + ".$$$"; the first Cierra closes it, the second
// (or the destructor) keeps the old file as name + ".BAK" and renames the ".$$$" onto the name in one
// step, so the name always holds the old or the new content. A write that failed, a backup that could
// not be made, or a writer that left by an exception with the file still open, drops the ".$$$" and
// leaves the old file untouched. A ".$$$" left by an earlier save is removed at the opening (never
// written through, never continued); the new file takes the target's permission bits, and a target
// that is a symbolic link is saved into the file it points at, the link staying.
class QUORV_API TFicheroZKV {
 public:
  TFicheroZKV();
  // Opens; failure throws "Error al abrir archivo".
  TFicheroZKV(TStringNomFitx const& nombre, int modo);
  TFicheroZKV(TFicheroZKV const&) = delete;
  TFicheroZKV& operator=(TFicheroZKV const&) = delete;

  virtual ~TFicheroZKV();
  // One byte straight from the file (the pushed-back text is not looked at); NUL when nothing could be
  // read, which Fin_Lectura then tells apart from a NUL byte. The line reader takes the bytes of the
  // back end's buffer or the cache's window in place and comes here only for the rest: a derived file
  // that supplies its bytes through this operation holds them itself (Datos_Propios).
  virtual char fgetc_dir();
  virtual void Posicionate(int posicion) { Posicionate64(posicion); }
  virtual int PosActual() { return static_cast<int>(PosActual64()); }
  virtual uint32_t FileSize() { return static_cast<uint32_t>(FileSize64()); }
  // At the end of the data: a member's end, the cache's data end, the handle's size at opening, or the
  // stream's end indicator (set once a read met the end); also after a failed read until the next
  // positioning. Never while pushed-back text remains.
  virtual bool eof();
  // Writes n bytes; with a monitor in pieces of `trozo` bytes (32000 below 1), false once it is stopped.
  virtual bool PonTokenBin(void const* datos, int n, TMonitorProc* monitor, int trozo);
  // Reads n bytes; with a monitor in pieces like PonTokenBin.
  virtual bool LeeTokenBin(void* buffer, int n, TMonitorProc* monitor, int trozo);

  // ---- Opening and closing ----

  // Messages are appended to the error text (the back ends assign theirs).
  bool Abre(TStringNomFitx const& nombre, int modo, DString* error = nullptr);
  // The first call closes the file; a pending safe save is put in place by the next call on the closed
  // object (at the latest by the destructor). False with the reason when either step failed.
  bool Cierra(DString* error = nullptr);
  // A safe save whose writer gave up (an error of its own, a cancel): the ".$$$" is removed and the old
  // file stays. Other openings are closed as by Cierra.
  void Abandona();
  bool Abierto() const;
  // Writes the version with operator<<(int) and keeps it.
  void SetVersion(int version);
  int GetVersion() const { return m_version; }
  void Flush();
  TStringNomFitx NomOriginal() const { return m_nombre; }
  int GetModo() const { return m_modo; }

  // The one packet-archive provider, or null to clear it.
  static void SetVirtualFat(TVirtualFatMultipleFiles* proveedor);
  static TVirtualFatMultipleFiles* GetVirtualFat();

  // ---- Settings of the reading and writing ----

  // Written after every text token; NUL writes nothing.
  void SetSeparadorToken(char separador) { m_separador = separador; }
  char GetSeparadorToken() const { return m_separador; }
  // Width in bytes (1, 2 or 4) of the length before a binary string on reading.
  void SetLongitudStr(int bytes) { m_ancho_longitud = bytes; }
  int GetLongitudStr() const { return m_ancho_longitud; }
  // Code page of the file's text (-1 while not determined): read text is converted from it.
  void SetCodepageFichero(int codepage) { m_codepage = codepage; }
  int GetCodepageFichero() const { return m_codepage; }
  // The characters that separate text tokens (space, tab and line feed).
  void SetSeparadores(char const* separadores) { m_separadores = separadores; }
  // Line ends passed by get_linea since the opening.
  int GetLineas() const { return m_lineas; }

  // ---- Positions and sizes ----

  void Posicionate64(int64_t posicion);
  int64_t PosActual64();
  int64_t FileSize64();
  void Skip(int n);
  void SetOffsets(int64_t inicio, int64_t tam);
  bool LeeBytesPos(int64_t posicion, void* buffer, int n);

  // ---- The read cache ----

  // On: the window is loaded at the current position; off frees it.
  void SetCache(bool activa);
  // Bytes kept before a requested position when the window is loaded (0 after every opening).
  void SetCacheLookBehind(int bytes) { m_cache_detras = bytes < 0 ? 0 : bytes; }

  // ---- Binary blocks ----

  bool LeeBytes(void* buffer, int n, TMonitorProc* monitor = nullptr, int trozo = -1) {
    return LeeTokenBin(buffer, n, monitor, trozo);
  }
  bool GuardaBytes(void const* datos, int n, TMonitorProc* monitor = nullptr, int trozo = -1) {
    return PonTokenBin(datos, n, monitor, trozo);
  }
  // n bytes from here to the destination, in pieces of at most 4096 bytes; false when either file is
  // closed or a read or write failed. A negative n copies nothing.
  bool CopyFileData(TFicheroZKV& destino, int64_t n, TMonitorProc* monitor = nullptr);
  // Moves the bytes between `desde` and `fin` (below 0: the size) by `delta` within the file, through a
  // buffer of at most `trozo` bytes; a move toward the start zeroes the |delta| bytes it leaves at the
  // end. False when a read or write failed or the bytes would move before the start.
  bool MoveBytesEnd(int64_t desde, int64_t delta, int trozo, int64_t fin = -1);

  // ---- Typed values: text tokens in text mode, little-endian bytes otherwise ----

  TFicheroZKV& operator<<(char c);
  TFicheroZKV& operator<<(unsigned char c);
  TFicheroZKV& operator<<(short int v);
  TFicheroZKV& operator<<(unsigned short int v);
  TFicheroZKV& operator<<(int v);
  TFicheroZKV& operator<<(unsigned int v);
  // 64-bit values (int64_t is long here): 8 bytes, or the full decimal text.
  TFicheroZKV& operator<<(long v) { return *this << static_cast<long long>(v); }
  TFicheroZKV& operator<<(long long v);
  TFicheroZKV& operator<<(float v);
  TFicheroZKV& operator<<(double v);
  TFicheroZKV& operator<<(bool v);
  // Binary: a 2-byte length, the characters and a NUL; a text too long for the length throws.
  TFicheroZKV& operator<<(char const* texto);
  TFicheroZKV& operator<<(DString const& texto) { return *this << texto.c_str(); }
  // Text: the date-time as "05-MAR-24 14:07:09". Binary: 28 bytes, 4 of them unused and written as 0,
  // then day, month, year, hour and minute as int32 and the seconds as a float.
  TFicheroZKV& operator<<(TTemps const& t);
  // Seconds as a double.
  TFicheroZKV& operator<<(TDifTemps const& d);

  TFicheroZKV& operator>>(char& c);
  TFicheroZKV& operator>>(unsigned char& c);
  TFicheroZKV& operator>>(short int& v);
  TFicheroZKV& operator>>(unsigned short int& v);
  TFicheroZKV& operator>>(int& v);
  TFicheroZKV& operator>>(unsigned int& v);
  TFicheroZKV& operator>>(long& v);
  TFicheroZKV& operator>>(long long& v);
  TFicheroZKV& operator>>(float& v);
  TFicheroZKV& operator>>(double& v);
  TFicheroZKV& operator>>(bool& v);
  // Binary: a length in the string length width, then the characters and a NUL; a length beyond what
  // remains of the file reads nothing, empties the text and marks the read as failed (see eof).
  TFicheroZKV& operator>>(DString& texto);
  // Text: two tokens, the date and the time.
  TFicheroZKV& operator>>(TTemps& t);
  TFicheroZKV& operator>>(TDifTemps& d);

  // The characters of the text followed by the token separator.
  bool PonTokenText(char const* texto);
  // Formats into 2048 bytes (longer output is cut to 2047) and writes with operator<<(char const *);
  // the length written.
  int fprintf(char const* formato, ...) __attribute__((format(printf, 2, 3)));

  // ---- Text reading ----

  // The next pushed-back character, else the next byte of the file.
  char fgetc();
  // True when the last fgetc or fgetc_dir found nothing to read.
  bool Fin_Lectura() const { return m_fin_lectura; }
  void Unget(char const* texto);
  void Unget(char c);
  // The next non-empty line (a line reading VOID gives an empty one) without leading blanks, trailing
  // blanks and a ';' comment; at most max - 1 characters (max below 1: 20000). Returns the 0-based
  // number of the line. At the end the line is empty and eof is true. A NUL or 0xFF byte is a
  // character of the line like any other (bytes after a NUL stay in the buffer behind the terminator).
  int get_linea(DString& linea, int max = 0);
  // The raw next line up to a carriage return or line feed (a CR LF pair is one line end), without
  // them and without code-page conversion; false when the end came before any character.
  bool get_linea_CR(DString& linea);
  // The next text token: the line up to the next word (separators after the first word stay with it);
  // the rest of the line is read by the next call. Needs text and read bits, else throws.
  void get_dato_texto(DString& token);
  bool Lee_Str_Hasta(DString& texto, char c);
  bool Lee_Str_Hasta_alguno(DString& texto, char const* paradas, char& encontrada);
  // Reads characters while they belong to `caracteres`; the first other one is pushed back.
  void Skip(char const* caracteres);
  // From the position to the end, converted from the file's code page; false when that fails.
  bool Lee_Todo_Str(DString& texto);
  // Reads a byte-order mark when the file code page is still undetermined; see the code pages set.
  bool Lee_BOM();
  // The UTF-8 mark, when the code page is 65001 and nothing was written yet.
  void Guarda_BOM(int codepage);
  // Read text from the file's code page into the program's default one.
  void TransformStrCodepage(DString& texto) const;

  // ---- Archive support ----

  // Borrows the open archive's back end for a member; false when this object is open.
  bool CreateDuplicate(TFicheroZKV& archivo, TStringNomFitx const& nombre);
  // Opens a member through the provider: the name becomes the archive's, tam its size, and the result
  // is its first byte in the archive (-1 when it is no member). The file stays open.
  int64_t GetMultipleFilePos(TStringNomFitx& nombre, int64_t& tam);
  // The members of an archive the provider serves; false when it serves none or it cannot be opened.
  static bool GetMultipleFileList(TStringNomFitx const& nombre, Vector<TStringNomFitx>& lista);

 protected:
  void SetObservadorEscritura(TObservadorEscritura funcion, void* contexto) {
    m_observador = funcion;
    m_observador_ctx = contexto;
  }
  // For derived readers that supply fgetc_dir themselves.
  void SetFinLectura(bool fin) { m_fin_lectura = fin; }
  // For a derived file that holds its bytes itself and never has a back end (the memory file): the
  // object takes the mode bits, counts as open, and its 64-bit positions and size go through the
  // 32-bit virtual operations, so the shared text and binary readers see its data.
  void Datos_Propios(int modo) {
    m_modo = modo;
    m_datos_propios = true;
  }
  // Whether a typed read of the shared code failed since the last positioning (what eof reports).
  bool Lectura_Fallida() const { return m_error_lectura; }
  void Olvida_Lectura_Fallida() { m_error_lectura = false; }

 private:
  struct Cache {
    char* buffer = nullptr;
    int32_t tam = 0;
    int64_t tam_fichero = 0;
    int64_t pos = 0;
    int64_t ini = 0;
    int64_t fin = 0;
    int64_t fin_datos = 0;
    bool error = false;
  };

  bool Es_Texto() const { return (m_modo & FZKV_TEXT) != 0; }
  bool Es_Miembro() const { return m_ini_miembro > 0; }
  bool Escribe(void const* datos, int64_t n);
  bool LeeDirecto(void* buffer, int64_t n);
  bool LoadCache(int64_t p);
  void PosicionateCache(int64_t p);
  bool LeeCache(void* buffer, int64_t n);
  void Libera_Cache();
  void Crea_Bak(TStringNomFitx const& nombre, bool anyade);
  bool Completa_Guardado(DString* error);
  void Abandona_Guardado();
  bool Termina_Apertura(int modo_pedido, DString* error);
  // get_linea without the code-page conversion; `fin_linea` receives the CR or LF that ended the line
  // (0 when the end of the data did) and `longitud` the bytes of the line, NUL bytes included.
  int Lee_Linea(DString& linea, int max, char* fin_linea, int* longitud = nullptr);
  // A run of bytes that read as the next ones (pushed-back text, the cache's window, the back end's
  // buffer, or one byte read the usual way), scanned in place by the line reader.
  struct Tramo {
    char const* p = nullptr;
    int64_t n = 0;
    int origen = 0;
    char byte = 0;
  };
  // False at the end of the data.
  bool Tramo_Siguiente(Tramo& t);
  // The first m bytes of the run were read.
  void Tramo_Consume(Tramo const& t, int64_t m);
  bool Caracter(char& c);
  void Cuenta_Fin_Linea(char c);
  void Unget_Bytes(char const* bytes, int n);
  bool Lee_Char(char& c);
  template <class T>
  TFicheroZKV& Pon_Entero_Bin(T valor);
  template <class T>
  T Lee_Entero_Bin();

  char m_separador = ' ';
  int m_ancho_longitud = 2;
  int32_t m_version = 0;
  int m_modo = 0;
  int m_codepage = -1;
  TObservadorEscritura m_observador = nullptr;
  void* m_observador_ctx = nullptr;
  int m_cache_detras = 0;
  DString m_separadores;
  // Pushed-back bytes (NUL included) from m_unget_pos to m_unget_len.
  DString m_unget;
  int m_unget_pos = 0;
  int m_unget_len = 0;
  int m_lineas = 0;
  TFicheroZKV_Base* m_fitx = nullptr;
  char m_car_anterior = 0;
  bool m_guardado_pendiente = false;
  TStringNomFitx m_nombre;
  int64_t m_ini_miembro = 0;
  int64_t m_tam_miembro = 0;
  bool m_duplicado = false;
  Cache m_cache;
  // Set when a read stopped short or read a bad length; eof reports it until the next positioning.
  bool m_error_lectura = false;
  bool m_fin_lectura = false;
  // A write failed since the opening: a safe save is then dropped instead of put in place.
  bool m_error_escritura = false;
  // Exceptions in flight when the file was opened: more at destruction means the writer threw.
  int m_excepciones_al_abrir = 0;
  // Set by Datos_Propios.
  bool m_datos_propios = false;
};
