// The binary waypoint file: the container reader and writer, and the waypoint and attachment records.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/base/code_pages.h"
#include "engine/base/fichero_zkv_base.h"
#include "engine/base/fichero_zkv_datos.h"
#include "engine/base/zip_member_file.h"
#include "engine/elements/baliza.h"
#include "engine/elements/balizas.h"
#include "engine/elements/balizas_ficheros.h"
#include "engine/elements/bwpt.h"
#include "engine/elements/contenedor.h"

namespace {

// A file is the signature and a fixed header, then data blocks that each start with the kind word
// 2, then the lone kind word 1 that closes the data. Blocks are compressed one by one and hold
// whole records, so the reader can inflate one, hand out its records and drop it before touching
// the next.
constexpr uint32_t kFinDatos = 1;
constexpr uint32_t kBloqueDatos = 2;
// Words of a block header after its kind.
constexpr int64_t kCabeceraBloque = 20;
// zlib never inflates more than about 1032 bytes out of one.
constexpr uint64_t kMaxInflado = 1032;
// The fewest file bytes a stored waypoint is taken to need when the packed block is sized.
constexpr int64_t kMinBytesPorRegistro = 4;
// Altitude travels as an unsigned 16-bit number. The writer clamps real altitudes to 60000, so
// none of them can collide with the 65535 that stands for no altitude.
constexpr uint16_t kSinAltitudBWPT = 65535;
constexpr float kMaxAltitudBWPT = 60000.0f;
constexpr int kCodepageAntiguo = 1252;
constexpr int kCodepagePrograma = 65001;
constexpr int kMaxCadena = 65535;

// Works on the file and on an inflated block alike, since both are read through the same
// interface; the record code relies on it before its fixed-size reads.
int64_t Quedan(TFicheroZKV& f) { return f.FileSize64() - f.PosActual64(); }

// A binary string of the file: the length, the bytes and the zero, checked against what remains.
bool Lee_Cadena(TFicheroZKV& f, DString& texto) {
  // Three bytes is the shortest string there can be: an empty one still has its two-byte length
  // and its zero.
  if (Quedan(f) < 3) return false;
  f >> texto;
  // End of file with nothing left is accepted, because a string may finish exactly on the last
  // byte of the block or file.
  return !f.eof() || Quedan(f) == 0;
}

// At most 65535 bytes, never ending inside a UTF-8 sequence.
DString Cortada(DString const& texto) {
  int n = texto.strlen();
  if (n <= kMaxCadena) return texto;
  n = kMaxCadena;
  // p[n] is the first byte to be dropped. If it is a continuation byte the cut falls inside a
  // character, so n moves back to that character's lead byte, which is dropped too. A three-byte
  // character at 65533 to 65535 leaves 65533 bytes.
  unsigned char const* p = reinterpret_cast<unsigned char const*>(texto.c_str());
  while (n > 0 && (p[n] & 0xC0) == 0x80) --n;
  return texto.SubString(0, n);
}

void Escribe_Cadena(TFicheroZKV& f, DString const& texto, int codepage) {
  // Conversion works in place, hence the copy. It must come before the cut, because the length
  // limit applies to the bytes stored and conversion can change their number.
  DString t(texto);
  if (codepage != kCodepagePrograma) t.SetCodepage(kCodepagePrograma, codepage);
  f << Cortada(t).c_str();
}

// Shared by LeeStream and, as a record callback, by Lee_Elemento. Fields are consumed in file
// order, later versions adding theirs at fixed points. On false the waypoint may be half filled,
// so the caller has to discard it, as Lee_BWPT does.
bool Lee_Baliza(void* destino, TFicheroStreamElementoGPS& stream) {
  auto& b = *static_cast<TBaliza*>(destino);
  TFicheroZKV& f = *stream.fichero;
  int const version = stream.version;
  if (Quedan(f) < 8) return false;
  int32_t lon = 0;
  int32_t lat = 0;
  f >> lon >> lat;
  // Tested before the position is stored. Latitude gets half the span of longitude, as 90 degrees
  // is to 180, plus one unit of slack at both ends that longitude does not get.
  if (lat < -(1 << 29) - 1 || lat > (1 << 29) + 1 || lon < -(1 << 30) || lon > (1 << 30)) return false;
  b.posicion.Set_Raw(lon, lat);
  DString nombre;
  DString descripcion;
  if (!Lee_Cadena(f, nombre) || !Lee_Cadena(f, descripcion) || Quedan(f) < 2) return false;
  // Text is UTF-8 in memory whatever the file holds. Files from version 5 store UTF-8 already;
  // older ones store Windows-1252 and are converted here. GravaStream makes the same choice in the
  // other direction.
  int const cp = version >= 5 ? kCodepagePrograma : kCodepageAntiguo;
  nombre.SetCodepage(cp, kCodepagePrograma);
  descripcion.SetCodepage(cp, kCodepagePrograma);
  b.nom = nombre;
  b.descripcion = descripcion;
  unsigned char direccion = 0;
  unsigned char velocidad = 0;
  f >> direccion >> velocidad;
  // Direction and speed share the word with other display bits, so their own bits are cleared
  // first and the rest kept. Speed has only four bits: a stored 0x23 is taken as 3, and without
  // the mask it would spill into its neighbours.
  b.pantalla = (b.pantalla & ~(0xFFu << TBaliza::kBitDireccion)) | (uint32_t{direccion} << TBaliza::kBitDireccion);
  b.pantalla = (b.pantalla & ~(0xFu << TBaliza::kBitVelocidad)) | (uint32_t{velocidad & 0xFu} << TBaliza::kBitVelocidad);
  // Only bit 0 of the byte counts. A version 1 record has no such byte and leaves the flag as it
  // was.
  if (version >= 2) {
    if (Quedan(f) < 1) return false;
    unsigned char bandera = 0;
    f >> bandera;
    if ((bandera & 1) != 0) {
      b.pantalla |= TBaliza::kBitGrupoVelocidad;
    } else {
      b.pantalla &= ~TBaliza::kBitGrupoVelocidad;
    }
  }
  if (version >= 3) {
    if (Quedan(f) < 2) return false;
    unsigned short altitud = 0;
    f >> altitud;
    // Besides 65535, anything above 60000 is read as no altitude: 60000 is kept, 60001 is not.
    b.posicion.altitud = altitud == kSinAltitudBWPT || altitud > kMaxAltitudBWPT ? TPuntoCoord::kSinAltitud
                                                                                 : static_cast<float>(altitud);
    DString simbolo;
    if (!Lee_Cadena(f, simbolo) || Quedan(f) < 1) return false;
    simbolo.SetCodepage(cp, kCodepagePrograma);
    b.simbolo = simbolo;
    // A bitmap held for the previous symbol would no longer match the new name.
    b.bitmap_simbolo = nullptr;
    unsigned char adjuntos = 0;
    f >> adjuntos;
    if (adjuntos != 0) {
      // The attachments sit in the middle of the record, before the radius, so they must be read
      // from this same stream to the end; a failure there fails the whole waypoint.
      if (b.contenedor == nullptr) b.CreateContenedor();
      if (b.contenedor == nullptr || !b.contenedor->LeeStream(stream)) return false;
    }
  }
  if (version >= 4) {
    if (Quedan(f) < 2) return false;
    unsigned short radio = 0;
    f >> radio;
    b.radio.valor = radio;
  }
  return true;
}

}  // namespace

// ---- Records ----

bool TBaliza::LeeStream(TFicheroStreamElementoGPS& stream) {
  if (stream.fichero == nullptr) return false;
  if (stream.tipo == TFicheroStreamElementoGPS::kTexto) return Read_Text_Stream(*stream.fichero);
  if (stream.tipo != TFicheroStreamElementoGPS::kBinario) return false;
  // Text streams go to the text reader and binary ones here; any other kind is refused, as is a
  // stream without a file.
  return Lee_Baliza(this, stream);
}

bool TBaliza::GravaStream(TFicheroStreamElementoGPS& stream) {
  if (stream.fichero == nullptr || stream.tipo != TFicheroStreamElementoGPS::kBinario) return false;
  TFicheroZKV& f = *stream.fichero;
  int const version = stream.version;
  int const cp = version >= 5 ? kCodepagePrograma : kCodepageAntiguo;
  // The order and the version tests must mirror Lee_Baliza exactly. A record stores no length of
  // its own, so one field too many or too few would shift every record after it in the block.
  f << posicion.lon << posicion.lat;
  Escribe_Cadena(f, nom, cp);
  Escribe_Cadena(f, descripcion, cp);
  f << static_cast<unsigned char>(Direccion()) << static_cast<unsigned char>(Velocidad());
  if (version >= 2) f << static_cast<unsigned char>((pantalla & kBitGrupoVelocidad) != 0 ? 1 : 0);
  if (version >= 3) {
    unsigned short altitud = kSinAltitudBWPT;
    float const a = posicion.altitud;
    // Altitudes of -1000 or lower, NaN and infinity are written as no altitude. The rest is
    // clamped and rounded: 812.6 becomes 813, -12.4 becomes 0 and 70000 becomes 60000.
    if (a > -1000.0f && std::isfinite(a)) {
      altitud = static_cast<unsigned short>(std::lround(std::fmin(std::fmax(a, 0.0f), kMaxAltitudBWPT)));
    }
    f << altitud;
    Escribe_Cadena(f, simbolo, cp);
    // The byte tells whether a container exists, not whether it holds files: an empty one writes 1
    // followed by a count of zero.
    bool const adjuntos = contenedor != nullptr;
    f << static_cast<unsigned char>(adjuntos ? 1 : 0);
    if (adjuntos && !contenedor->GravaStream(stream)) return false;
  }
  if (version >= 4) f << static_cast<unsigned short>(radio.valor);
  return !f.eof();
}

bool TContenedor::GravaStream(TFicheroStreamElementoGPS& stream) {
  if (stream.fichero == nullptr || stream.tipo != TFicheroStreamElementoGPS::kBinario) return false;
  TFicheroZKV& f = *stream.fichero;
  int32_t n = 0;
  // The count precedes the entries, so empty slots have to be left out here by the same test the
  // loop below uses; otherwise the reader would expect a different number of entries.
  for (int32_t i = 0; i < ficheros.Count(); ++i) n += ficheros.Exists(i) ? 1 : 0;
  f << n;
  int const cp = stream.version >= 5 ? kCodepagePrograma : kCodepageAntiguo;
  for (int32_t i = 0; i < ficheros.Count(); ++i) {
    if (!ficheros.Exists(i)) continue;
    TFitxCont const& fc = ficheros[i];
    // The reader puts every name in the container's folder, so names are written relative to it.
    TStringNomFitx path(fc.nom);
    // Called for its effect, with the index ignored: the stream gets the full path, which is lost
    // on the next line when only name and extension remain. The two steps cannot be swapped.
    stream.Indice_Fichero(path);
    path = TStringNomFitx(path.nom_fitx_ext());
    Escribe_Cadena(f, fc.descripcion, cp);
    Escribe_Cadena(f, path, cp);
    f << static_cast<unsigned char>(fc.tipo) << static_cast<unsigned char>(fc.rol);
  }
  return true;
}

// Gives the position of a path in the table, adding a copy at the end when it is new, so a file
// attached to several waypoints is listed once. Without a table the answer is -1.
int32_t TFicheroStreamElementoGPS_BFP::Indice_Fichero(TStringNomFitx const& path) {
  if (tabla_ == nullptr) return -1;
  for (int32_t i = 0; i < tabla_->Count(); ++i) {
    if (tabla_->Exists(i) && (*tabla_)[i] == path) return i;
  }
  tabla_->Insert(new TStringNomFitx(path));
  return tabla_->Count() - 1;
}

// ---- Reader ----

TLectorBWPT::TLectorBWPT() = default;
TLectorBWPT::~TLectorBWPT() = default;

int64_t TLectorBWPT::Bytes_Left() { return Quedan(fichero_); }

bool TLectorBWPT::Abre(TStringNomFitx const& nombre, DString& error) {
  // Kept because Lee_Registro later takes from it the folder that attachments are resolved
  // against.
  nombre_ = nombre;
  TStringNomFitx miembro(nombre);
  miembro += "\\main.data";
  // The path is tried first as a container with a main.data member and only then as a plain file.
  // In the other order the container itself would open and its raw bytes would be taken for the
  // signature.
  if (!fichero_.Abre(miembro, FZKV_READ | FZKV_BINARY) && !fichero_.Abre(nombre, FZKV_READ | FZKV_BINARY)) {
    error = Texto_Fichero_Balizas(kLineaNoAbreLecturaBalizas, nombre.c_str());
    return false;
  }
  return true;
}

bool TLectorBWPT::Lee_Cabecera(TElementoGPS& elemento, DString& error, uint32_t& cuenta,
                               TOpcionesCabeceraBWPT const& opciones) {
  // Raised to at least 1 because Siguiente_Bloque divides by it.
  registro_minimo_ = opciones.registro_minimo < 1 ? 1 : opciones.registro_minimo;
  DString firma;
  if (!Lee_Cadena(fichero_, firma) || firma.Strcmp(kFirmaBWPT) != 0) {
    error = "QuorvGPS Binary file: File is corrupted";
    return false;
  }
  // The fixed part that follows the signature: version 4 bytes, box 16, then count, reserved word
  // and block size 12, which makes 32.
  if (Quedan(fichero_) < 32) {
    error = "QuorvGPS Binary file: File is corrupted";
    return false;
  }
  fichero_ >> version_;
  if (version_ < opciones.version_minima || version_ > kVersionBWPT) {
    error = "QuorvGPS Binary file: version error.";
    return false;
  }
  // The box, the reserved word and the block size are read only to move past them; the blocks
  // state their own sizes.
  float caja[4];
  for (float& v : caja) fichero_ >> v;
  uint32_t reservado = 0;
  uint32_t bloque = 0;
  fichero_ >> cuenta_ >> reservado >> bloque;
  // Every record takes some bytes, so the count is capped by what the file can hold.
  int64_t const maximo = Quedan(fichero_);
  if (static_cast<int64_t>(cuenta_) > maximo) cuenta_ = static_cast<uint32_t>(maximo);
  cuenta = cuenta_;
  if (opciones.bloquea) elemento.flags |= TElementoGPS::kFlagBloqueado | TElementoGPS::kFlagSoloLectura;
  return true;
}

// Makes sure a block with unread records is loaded. False has two meanings, told apart by the
// error text: empty for the regular end of the data, filled for a damaged file. Callers such as
// Lee_BWPT depend on that, so a new failure path must set a text.
bool TLectorBWPT::Siguiente_Bloque(DString& error) {
  if (bloque_ != nullptr && quedan_ > 0) return true;
  bloque_.reset();
  error = "";
  if (Quedan(fichero_) < 4) {
    error = "Error reading BWPT file";
    return false;
  }
  uint32_t tipo = 0;
  fichero_ >> tipo;
  if (tipo == kFinDatos) return false;
  if (tipo != kBloqueDatos || Quedan(fichero_) < kCabeceraBloque) {
    error = "Error reading BWPT file";
    return false;
  }
  uint32_t flags = 0, reservado = 0, comprimido = 0, datos = 0, registros = 0;
  fichero_ >> flags >> reservado >> comprimido >> datos >> registros;
  // All sizes come from the file and are checked before anything is allocated. A packed size of
  // 100 allows at most 103264 unpacked bytes. Refusing zero records and data shorter than one
  // record guarantees that quedan_ starts at 1 or more, which the countdown in Lee_Registro needs.
  if (comprimido > kMaxComprimidoBWPT || comprimido > Quedan(fichero_) || registros == 0 ||
      static_cast<uint64_t>(datos) > static_cast<uint64_t>(comprimido) * kMaxInflado + 64 || datos < registro_minimo_) {
    error = "Error reading BWPT file";
    return false;
  }
  std::unique_ptr<char[]> origen(new char[comprimido == 0 ? 1 : comprimido]);
  if (!fichero_.LeeBytes(origen.get(), static_cast<int>(comprimido))) {
    error = "Error reading BWPT file";
    return false;
  }
  char* destino = new char[datos == 0 ? 1 : datos];
  uint32_t n = datos;
  // n goes in as the room available and comes back as the size produced; a block that inflates to
  // anything but its declared size is rejected. Until bloque_ takes the buffer, it has to be freed
  // by hand.
  if (!Desenzipa_MEM_MEM(origen.get(), comprimido, destino, n) || n != datos) {
    delete[] destino;
    error = "Error reading BWPT file";
    return false;
  }
  bloque_ = std::make_unique<TFicheroZKVdatos>(FZKV_READ | FZKV_BINARY, destino, static_cast<int>(datos));
  bloque_->Set_Datos_Lectura(destino, static_cast<int>(datos), true);
  // A count the data cannot hold is cut to what it can.
  quedan_ = registros < datos / registro_minimo_ ? registros : datos / registro_minimo_;
  return true;
}

bool TLectorBWPT::Lee_Registro(TLectorRegistro lector, void* destino, DString& error) {
  // The block comes before the count check on purpose. After the last record leidos_ equals
  // cuenta_, and only this call can find the end word and report a normal end; checking the count
  // first would turn every complete read into an error.
  if (!Siguiente_Bloque(error)) return false;
  // A record is still available although the header's count has been reached, so header and blocks
  // disagree.
  if (leidos_ >= cuenta_) {
    error = "Error reading BWPT file";
    return false;
  }
  TFicheroStreamElementoGPS stream(bloque_.get());
  stream.tipo = TFicheroStreamElementoGPS::kBinario;
  stream.version = static_cast<int32_t>(version_);
  stream.carpeta = nombre_.npath();
  // On failure the counters stay put while the block has already advanced, so reading cannot be
  // resumed from here.
  if (!lector(destino, stream)) {
    error = "Error reading BWPT file";
    return false;
  }
  ++leidos_;
  // Dropping the block with its last record sends the next call to the file for another one. Bytes
  // left behind the counted records are ignored.
  if (--quedan_ == 0) bloque_.reset();
  return true;
}

bool TLectorBWPT::Lee_Elemento(TElementoGPS& elemento, DString& error) {
  // Lee_Baliza casts its target blindly, so the type is checked here; a mismatch returns false and
  // leaves the error text alone.
  if (elemento.tipo_obj != TipoObj_Baliza) return false;
  return Lee_Registro(Lee_Baliza, &elemento, error);
}

// ---- Writer ----

bool TGrabadorBWPT::Inicia(TElementoGPS& lista, char const* opciones, uint32_t cuenta, DString& error) {
  version_ = kVersionBWPT;
  if (opciones != nullptr) {
    char const* v = std::strstr(opciones, "/version=");
    if (v != nullptr) {
      // The 9 skips the option's own name, so "/version=3" gives 3. Text without digits gives 0
      // and is refused with the other versions out of range.
      long const pedida = std::strtol(v + 9, nullptr, 10);
      if (pedida < 1 || pedida > static_cast<long>(kVersionBWPT)) {
        error = "QuorvGPS Binary file: version error.";
        return false;
      }
      version_ = static_cast<uint32_t>(pedida);
    }
  }
  // Taken from the list's name, which the caller must therefore have set to the target file
  // beforehand.
  carpeta_ = lista.nom.npath();
  double lon1 = 0, lat1 = 0, lon2 = 0, lat2 = 0;
  Extent_WGS84(lista, lon1, lat1, lon2, lat2);
  // Same order as Lee_Cabecera reads. The count goes out before any record exists, so it must
  // equal the number added later: the reader fails on a surplus record. A list without extent
  // writes a box of zeros.
  fichero_ << kFirmaBWPT << version_ << static_cast<float>(lon1) << static_cast<float>(lat1)
           << static_cast<float>(lon2) << static_cast<float>(lat2) << cuenta << uint32_t{0} << kBloqueBWPT;
  buffer_.reset(new char[kBloqueBWPT]);
  usados_ = 0;
  registros_ = 0;
  return !fichero_.eof();
}

bool TGrabadorBWPT::Escribe_Bloque(char const* datos, uint32_t n, uint32_t registros, DString& error) {
  uint32_t capacidad = Zlib_Compress_Bound(n);
  std::unique_ptr<char[]> comprimido(new char[capacidad]);
  // capacidad enters as the size of the buffer and leaves as the packed size. The limit is the one
  // Siguiente_Bloque enforces, so a larger block would be written but never read back.
  if (Zlib_Compress(comprimido.get(), &capacidad, datos, n) != 0 || capacidad > kMaxComprimidoBWPT) {
    error = "QuorvGPS Binary file: a block does not fit the format";
    return false;
  }
  fichero_ << kBloqueDatos << uint32_t{0} << uint32_t{0} << capacidad << n << registros;
  return fichero_.GuardaBytes(comprimido.get(), static_cast<int>(capacidad));
}

namespace {

bool Escribe_Elemento(void const* origen, TFicheroStreamElementoGPS& stream) {
  // origen must have been a TElementoGPS pointer when it became void, as Anyade_Elemento ensures.
  // The const is cast away because GravaStream is not a const method.
  return static_cast<TElementoGPS*>(const_cast<void*>(origen))->GravaStream(stream);
}

}  // namespace

bool TGrabadorBWPT::Anyade_Elemento(TElementoGPS& elemento, DString& error) {
  return Anyade_Registro(Escribe_Elemento, &elemento, error);
}

bool TGrabadorBWPT::Anyade_Registro(TEscritorRegistro escritor, void const* origen, DString& error) {
  // The record is built in memory first, since its size decides which block it goes to. Records
  // are not split, because the reader inflates and parses blocks separately.
  TFicheroZKVdatos registro(FZKV_WRITE | FZKV_BINARY, static_cast<int>(kBloqueBWPT));
  TFicheroStreamElementoGPS_BFP stream(&registro, &nombres_);
  stream.tipo = TFicheroStreamElementoGPS::kBinario;
  stream.version = static_cast<int32_t>(version_);
  stream.carpeta = carpeta_;
  if (!escritor(origen, stream)) {
    if (error.IsEmpty()) error = "QuorvGPS Binary file: a waypoint record could not be written";
    return false;
  }
  uint32_t const n = static_cast<uint32_t>(registro.Len());
  registro.Rebobina();
  char const* datos = registro.cPtr();
  if (n <= kBloqueBWPT) {
    // With 100 bytes free, a 100-byte record still fits, while one of 101 sends the buffer out and
    // starts the next block.
    if (usados_ + n > kBloqueBWPT) {
      if (!Escribe_Bloque(buffer_.get(), usados_, registros_, error)) return false;
      usados_ = 0;
      registros_ = 0;
    }
    if (n > 0) std::memcpy(buffer_.get() + usados_, datos, n);
    usados_ += n;
    ++registros_;
    return true;
  }
  // A record larger than a whole block gets one to itself. What is buffered must go out first, or
  // the waypoints would come back in a different order.
  if (usados_ > 0) {
    if (!Escribe_Bloque(buffer_.get(), usados_, registros_, error)) return false;
    usados_ = 0;
    registros_ = 0;
  }
  return Escribe_Bloque(datos, n, 1, error);
}

bool TGrabadorBWPT::Termina(DString& error) {
  // The last block is usually part full and still in the buffer, so it goes out before the end
  // word. Without that word the reader reports an error. The buffer is released here, so adding
  // more needs a new Inicia.
  if (registros_ > 0 && !Escribe_Bloque(buffer_.get(), usados_, registros_, error)) return false;
  fichero_ << kFinDatos;
  buffer_.reset();
  usados_ = 0;
  registros_ = 0;
  return !fichero_.eof();
}

// ---- Waypoint file ----

bool TBalizas::Lee_BWPT(TStringNomFitx const& nombre, DString& error, TMonitorProc* /*monitor*/) {
  nom = nombre;
  TLectorBWPT lector;
  uint32_t cuenta = 0;
  // Both steps come before the list is cleared: a file that does not open or has a bad header
  // leaves the present waypoints in place, though the name has already changed.
  if (!lector.Abre(nombre, error) || !lector.Lee_Cabecera(*this, error, cuenta)) return false;
  balizas.Clear(true);
  // One allocation for the whole list, with the slot the read that meets the end takes. A stored
  // waypoint takes some bytes of the file even packed, so a header that counts more than a few per
  // byte is not believed for the allocation: waypoints past the block get an allocation each.
  int64_t const plausibles = lector.Bytes_Left() / kMinBytesPorRegistro + 1;
  // With 400 bytes left, plausibles is 101: a count of 10 reserves 11 slots, a count of 400
  // reserves 102. Capping at INT32_MAX - 1 keeps the added slot from overflowing.
  Reserve_Packed(static_cast<int32_t>(std::min<int64_t>({int64_t{cuenta}, plausibles, INT32_MAX - 1}) + 1));
  bool ok = true;
  // The list is locked by now: it is filled as loaders fill the lists they lock.
  for (;;) {
    // The waypoint joins the list before it is read, so the attempt that meets the end or an error
    // must take its slot out again and then delete it. Waypoints read before an error stay in the
    // list even though the result is false.
    TBaliza* b = New_Waypoint();
    DString e;
    if (lector.Lee_Elemento(*b, e)) continue;
    balizas.Remove_Slot(balizas.Count() - 1);
    delete b;
    if (!e.IsEmpty()) {
      error = e;
      ok = false;
    }
    break;
  }
  // The block now lives as long as its waypoints.
  if (bloque != nullptr) bloque->Release();
  bloque = nullptr;
  // The header step locks only the list; its waypoints are locked here, once they are all in.
  for (int32_t i = 0; i < balizas.Count(); ++i) {
    if (balizas.Exists(i)) balizas[i].flags |= kFlagBloqueado | kFlagSoloLectura;
  }
  Recompute_Extent();
  TeGuarde();
  return ok;
}

bool TBalizas::Grava_BWPT(TStringNomFitx const& nombre, DString& error, TMonitorProc* /*monitor*/,
                          char const* opciones) {
  TFicheroZKV fichero;
  if (!fichero.Abre(nombre, FZKV_WRITE | FZKV_BINARY | FZKV_SAFE_SAVE)) {
    error = Texto_Fichero_Balizas(kLineaNoAbreEscrituraBalizas, nombre.c_str());
    return false;
  }
  TGrabadorBWPT grabador(fichero);
  uint32_t n = 0;
  // Must skip the same empty slots as the writing loop, since this number goes into the header.
  for (int32_t i = 0; i < balizas.Count(); ++i) n += balizas.Exists(i) ? 1 : 0;
  TStringNomFitx const anterior = nom;
  // Changed before writing because Inicia takes the attachment folder from it; the failure paths
  // below put the old name back.
  nom = nombre;
  bool ok = grabador.Inicia(*this, opciones, n, error);
  for (int32_t i = 0; ok && i < balizas.Count(); ++i) {
    if (balizas.Exists(i)) ok = grabador.Anyade_Elemento(balizas[i], error);
  }
  ok = ok && grabador.Termina(error);
  if (!ok) {
    nom = anterior;
    fichero.Abandona();
    return false;
  }
  if (!fichero.Cierra(&error) || !fichero.Cierra(&error)) {
    nom = anterior;
    return false;
  }
  TeGuarde();
  return true;
}
