#pragma once

#include <cstdint>
#include <cstdio>

#include "engine/base/string_nom_fitx.h"

// Mode bits of a file opening; combine with OR.
inline constexpr int FZKV_READ = 0x1;         // an existing file, for reading
inline constexpr int FZKV_WRITE = 0x2;        // created or truncated
inline constexpr int FZKV_READWRITE = 0x4;    // reading and writing, created when missing
inline constexpr int FZKV_TEXT = 0x8;         // typed operators read and write text tokens
inline constexpr int FZKV_BINARY = 0x10;      // typed operators read and write binary values
inline constexpr int FZKV_BAK_EXT = 0x20;     // a write keeps the old file with its extension made "BAK"
inline constexpr int FZKV_VERSION = 0x40;     // a read opening reads the format version first
inline constexpr int FZKV_UPDATE = 0x80;      // read and write access on any opening; no read cache
inline constexpr int FZKV_SAFE_SAVE = 0x100;  // written under name + ".$$$", put in place on close
inline constexpr int FZKV_BAK_ADD = 0x200;    // a write keeps the old file as name + ".BAK"
inline constexpr int FZKV_HANDLE = 0x400;     // the handle back end
inline constexpr int FZKV_HANDLE_CACHE = 0x1000;  // the handle back end with the read cache
inline constexpr int FZKV_NO_EFFECT = 0x2000;     // accepted and ignored
inline constexpr int FZKV_NO_BOM = 0x4000;        // a text write writes no byte-order mark

// Storage behind a file object: a C stream or a system file handle. Positions and sizes are 64-bit
// byte counts from the start of the file. The name given to Open is in its own code page with '\'
// separators; it reaches the platform file layer in its system form (Nombre_Sistema).
class TFicheroZKV_Base {
 public:
  TFicheroZKV_Base() = default;
  TFicheroZKV_Base(TFicheroZKV_Base const&) = delete;
  TFicheroZKV_Base& operator=(TFicheroZKV_Base const&) = delete;

  virtual bool Open(TStringNomFitx const& nombre, int modo, DString* error) = 0;
  virtual bool Close() { return true; }
  virtual bool Is_Open() const { return false; }
  // True when all n bytes were transferred; a short read still delivers and passes the bytes it got.
  virtual bool Read(void* buffer, int64_t n);
  virtual bool Write(void const* datos, int64_t n);
  virtual bool Seek(int64_t posicion);
  virtual bool Eof();
  virtual int64_t Tell();
  virtual int64_t Size() = 0;
  virtual void Flush() {}
  virtual void* GetFilePointer() { return nullptr; }
  // Makes what was written durable on the storage (a safe save syncs before its rename).
  virtual bool Sync() { return true; }
  // The bytes the back end already holds ahead of its position, which read as the next ones, so that a
  // reader can scan them in place; null (and n 0) when it holds none. Consume takes m of them.
  virtual char const* Ventana(int64_t& n) {
    n = 0;
    return nullptr;
  }
  virtual void Consume(int64_t /*m*/) {}
  virtual ~TFicheroZKV_Base();

 protected:
  // The Windows access and creation rules of a mode, as the handle back end asks for them.
  enum class Creacion { kAbrirExistente, kCrearSiempre, kAbrirSiempre };
  struct AccesoWin32 {
    bool leer = false;
    bool escribir = false;
    Creacion creacion = Creacion::kAbrirExistente;
    bool compartir_lectura = false;  // read-only openings let others read; the rest share nothing
  };
  // False when the bits 1, 2 and 4 are not exactly one of them.
  static bool Calcula_Acces_y_Mode_win32(int modo, AccesoWin32* acceso);
};

// Buffered C stream. Text files are byte streams too: no line-end translation happens.
class TFicheroZKV_stdio : public TFicheroZKV_Base {
 public:
  ~TFicheroZKV_stdio() override;

  // An invalid combination of the bits 1, 2 and 4 throws "Error en TFicheroZKV::Abre".
  bool Open(TStringNomFitx const& nombre, int modo, DString* error) override;
  bool Close() override;
  bool Is_Open() const override { return m_fichero != nullptr; }
  bool Read(void* buffer, int64_t n) override;
  bool Write(void const* datos, int64_t n) override;
  bool Seek(int64_t posicion) override;
  bool Eof() override;
  int64_t Tell() override;
  int64_t Size() override;
  void Flush() override;
  bool Sync() override;
  // The stream's own read buffer.
  char const* Ventana(int64_t& n) override;
  void Consume(int64_t m) override;

 private:
  // C streams need a positioning call between a write and a read in update mode; the back end makes it.
  enum class Ultima { kNada, kLectura, kEscritura };
  void Cambia_A(Ultima op);

  FILE* m_fichero = nullptr;
  Ultima m_ultima = Ultima::kNada;
};

// System file handle (a descriptor here). Eof compares the position with the size taken at opening.
class TFicheroZKV_win64 : public TFicheroZKV_Base {
 public:
  ~TFicheroZKV_win64() override;

  bool Open(TStringNomFitx const& nombre, int modo, DString* error) override;
  bool Close() override;
  bool Is_Open() const override { return m_handle >= 0; }
  bool Read(void* buffer, int64_t n) override;
  bool Write(void const* datos, int64_t n) override;
  bool Seek(int64_t posicion) override;
  bool Eof() override;
  int64_t Tell() override;
  int64_t Size() override;
  void Flush() override {}
  bool Sync() override;

 private:
  int m_handle = -1;
  int64_t m_tam_abierto = 0;
};
