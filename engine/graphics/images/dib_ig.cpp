/*
 * Holds one bitmap in either of two stores: a native block of 16-bit words, or a BITMAPINFOHEADER
 * copy with its masks and palette in one allocation and the pixel rows in another. PW, PH, PBpp
 * and GetBits pick the store in use, Fila turns them into a row address, and the pixel code is
 * built on these. Crea and InfoFromHeader make the pixels and Deletea releases pixels, header,
 * alpha plane and texture. Asigna and Aplica_Filtro build their result in a second image and Swap
 * it in at the end, so a failure leaves the old picture in place.
 */
#include "engine/graphics/images/dib_ig.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/base/registra.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/base/thread_zkv.h"
#include "engine/graphics/images/filtro_dib.h"

namespace {

// Red, green and blue, in the order in which a BI_BITFIELDS header stores its masks.
constexpr uint32_t kMascaras565[3] = {0xF800u, 0x07E0u, 0x001Fu};

// Free memory in kilobytes for the creation failure log.
long long Memoria_Libre_kb() {
  long paginas = sysconf(_SC_AVPHYS_PAGES);
  long tam = sysconf(_SC_PAGESIZE);
  // sysconf answers -1 for a value it cannot give; the log then shows 0.
  if (paginas < 0 || tam < 0) return 0;
  return static_cast<long long>(paginas) * tam / 1024;
}

bool Depth_Valida(int bpp) {
  return bpp == 1 || bpp == 2 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
}

}  // namespace

TParamsSubTDib::TParamsSubTDib()
    : dib(nullptr),
      dc(nullptr),
      estado_interaccion(0),
      monitor(nullptr),
      progreso_callback(nullptr),
      color_transparente(nullptr),
      multithread(1),
      octavo(0),
      calidad_media(1.0),
      refresco_malla_min(0),
      estado_resultado(0),
      escala_tile(-1.0),
      mostrar_progreso(1),
      decimoquinto(0),
      flag_primero(0),
      solo_buscar(0),
      leer_en_temporal(1),
      usar_transformacion_2d(0),
      valor_display(255),
      modo_sombreado(1),
      vigesimo_segundo(0),
      cuadrante_vista(0),
      transformacion_2d(nullptr),
      proyeccion(nullptr),
      transformacion_modelo_3d(nullptr),
      modo_dibujo(0),
      matriz_vista_3d(nullptr),
      servidor_alturas(nullptr),
      escala(1.0f),
      geometria_vista{},
      ultimo_flag(1) {}

// Hook that frees the texture behind an image. While it is null, Deletea_Textura just forgets the
// handle.
void (*TDibIG::release_texture)(TDibIG* dib) = nullptr;

// A line_size_ of -1 means that the stride is computed from width and depth; a value of 0 or more
// is a stride given by the caller of Crea3.
TDibIG::TDibIG()
    : mem16_(nullptr),
      info_(nullptr),
      bits_(nullptr),
      bits_propios_(false),
      paleta_(nullptr),
      num_colores_(0),
      line_size_(-1),
      alpha_(nullptr),
      listener_(nullptr),
      textura_(0),
      textura_size_(0),
      textura_width_(0),
      textura_height_(0),
      textura_stamp_(0),
      textura_alpha_(0) {}

TDibIG::~TDibIG() {
  // The base's own release: a derived image has already released what it adds.
  TDibIG::Deletea();
}

TCriticalSection* TDibIG::Seccion_Bitmaps() {
  // Never destroyed: bitmaps held by other globals may still be freed while the program ends.
  static TCriticalSection* seccion = new TCriticalSection();
  return seccion;
}

// ---- Sizes ----

int64_t TDibIG::ScanBytes64(int64_t width, int bpp) { return ((width * bpp + 31) & ~int64_t{31}) / 8; }

// Rows are padded to 32 bits: 5 pixels of 24 bits make 120 bits, rounded up to 128, so 16 bytes. A
// row too long for an int is answered with 0, which callers have to test.
int TDibIG::ScanBytes(int width, int bpp) {
  int64_t n = ScanBytes64(width, bpp);
  return n < 0 || n > INT32_MAX ? 0 : static_cast<int>(n);
}

// 0 means a depth without a palette, -1 a depth that is not supported.
int TDibIG::NumColoresDepth(int bpp) {
  switch (bpp) {
    case 1: return 2;
    case 2: return 4;
    case 4: return 16;
    case 8: return 256;
    case 16:
    case 24:
    case 32: return 0;
    default: return -1;
  }
}

bool TDibIG::Tamano_Valido(int width, int height, int bpp) {
  if (width < 1 || height == 0 || !Depth_Valida(bpp)) return false;
  // Widened before the sign change, because INT32_MIN has no positive int.
  int64_t alto = height < 0 ? -static_cast<int64_t>(height) : height;
  // The native store's two spare words per row count as well.
  int64_t fila = ScanBytes64(width, bpp);
  // For 3 pixels this gives 10 bytes, against 8 for the padded row.
  if (bpp == 16) fila = (static_cast<int64_t>(width) + 2) * 2;
  return fila * alto <= INT32_MAX;
}

// The native store comes first, then the texture's size, then the header. With a header store the
// answer may therefore be the texture's size; code that addresses pixels uses PW and PH, which
// ignore the texture.
int TDibIG::Width() const {
  if (mem16_ != nullptr) return mem16_->width;
  if (textura_width_ != 0) return textura_width_;
  return info_ != nullptr ? reinterpret_cast<BITMAPINFOHEADER const*>(info_)->biWidth : 0;
}

int TDibIG::Height() const {
  if (mem16_ != nullptr) return mem16_->height;
  if (textura_height_ != 0) return textura_height_;
  return info_ != nullptr ? reinterpret_cast<BITMAPINFOHEADER const*>(info_)->biHeight : 0;
}

int TDibIG::Bits_Per_Pixel() const { return PBpp(); }

int TDibIG::PW() const {
  if (mem16_ != nullptr) return mem16_->width;
  return info_ != nullptr ? GetInfo()->biWidth : 0;
}

int TDibIG::PH() const {
  if (mem16_ != nullptr) return mem16_->height;
  return info_ != nullptr ? GetInfo()->biHeight : 0;
}

int TDibIG::PAH() const { return PH() < 0 ? -PH() : PH(); }

int TDibIG::PBpp() const {
  if (mem16_ != nullptr) return 16;
  return info_ != nullptr ? GetInfo()->biBitCount : 0;
}

// Native rows also advance by the padded size, not by the width plus two words that Crea reserves:
// 3 pixels step 8 bytes although 10 per row are allocated.
int TDibIG::LineSizeBytes() const { return line_size_ >= 0 ? line_size_ : ScanBytes(PW(), PBpp()); }

// Counts padded rows and leaves out any extra stride of a caller's block.
int TDibIG::BitsSize() const { return static_cast<int>(ScanBytes64(PW(), PBpp()) * PAH()); }

BITMAPINFOHEADER const* TDibIG::GetInfo() const { return reinterpret_cast<BITMAPINFOHEADER const*>(info_); }

uint8_t* TDibIG::GetBits() const {
  if (mem16_ != nullptr && mem16_->bits != nullptr) return reinterpret_cast<uint8_t*>(mem16_->bits);
  return bits_;
}

uint16_t* TDibIG::GetBitsMem16() const { return mem16_ != nullptr ? mem16_->bits : nullptr; }

// The handle is the address of the header store's pixels; a native image has none.
void* TDibIG::Get_HBITMAP() const { return mem16_ == nullptr ? bits_ : nullptr; }

// Bit 2 accepts a texture or sizes fit for one, bit 1 accepts pixels in either store. With both
// set, one of the two is enough.
bool TDibIG::Es_Ok(int flags) const {
  if ((flags & 2) != 0 && (textura_ != 0 || textura_width_ != 0 || IsPower2())) return true;
  if ((flags & 1) != 0 && (mem16_ != nullptr || info_ != nullptr)) return true;
  return false;
}

bool TDibIG::IsPower2() const {
  if (textura_ != 0) return true;
  // A power of two shares no bit with its predecessor: 64 & 63 is 0, while 96 & 95 is 64. A side
  // of 1 is refused.
  auto potencia = [](int64_t v) { return v >= 2 && (v & (v - 1)) == 0; };
  int alto = Height() < 0 ? -Height() : Height();
  return potencia(Width()) && potencia(alto);
}

// Every depth other than 16 answers 888, palette images included. A 16-bit header counts as 565
// when it carries masks, whose values are not examined, and as 555 when it has none.
int TDibIG::GetPixelFormat() const {
  if (PBpp() != 16) return 888;
  if (mem16_ != nullptr) return mem16_->formato;
  return GetInfo()->biCompression != BI_BITFIELDS ? 555 : 565;
}

// Row 0 is the first in memory whatever the sign of the height, so in a bottom-up bitmap it is the
// lowest row of the picture. Pixels must exist.
uint8_t* TDibIG::Fila(int y) const { return GetBits() + static_cast<int64_t>(y) * LineSizeBytes(); }

uint8_t* TDibIG::FilaAlpha(int y) const { return alpha_ + static_cast<int64_t>(y) * AlphaLineSize(); }

// ---- Creation and release ----

void TDibIG::Libera_Header() {
  // A block handed to Crea3 belongs to the caller and is just let go. The palette pointer is
  // cleared below because it points into the header allocation.
  if (bits_propios_) std::free(bits_);
  bits_ = nullptr;
  bits_propios_ = false;
  delete[] info_;
  info_ = nullptr;
  paleta_ = nullptr;
  num_colores_ = 0;
  line_size_ = -1;
}

// Pixels and header are already gone when the texture hook runs, so the hook can rely on the
// texture fields but not on the image.
void TDibIG::Deletea() {
  Delete_AlphaBuffer();
  Libera_Header();
  if (mem16_ != nullptr) {
    std::free(mem16_->bits);
    delete mem16_;
    mem16_ = nullptr;
  }
  Deletea_Textura();
}

void TDibIG::Deletea_Textura() {
  if (textura_ != 0) {
    // The hook runs before the fields are cleared, since it finds the handle in the image it is
    // given.
    if (release_texture != nullptr) release_texture(this);
    textura_ = 0;
    textura_size_ = 0;
    textura_width_ = 0;
    textura_height_ = 0;
    textura_alpha_ = 0;
  }
  textura_stamp_ = 0;
}

// Records the values and nothing more: a handle held before is overwritten without a call to
// release_texture.
void TDibIG::Set_Textura(uint32_t textura, int32_t size, int32_t width, int32_t height, uint32_t stamp,
                         uint8_t con_alpha) {
  textura_ = textura;
  textura_size_ = size;
  textura_width_ = width;
  textura_height_ = height;
  textura_stamp_ = stamp;
  textura_alpha_ = con_alpha;
}

bool TDibIG::Crea(int width, int height, int bpp, int colores, uint32_t const* paleta, bool forzar_dib) {
  // An image that already has this size, signed height and depth is kept with its pixels, and the
  // remaining arguments then have no effect. Callers who need cleared pixels or a new palette call
  // Deletea first.
  if (GetBits() != nullptr && PW() == width && PH() == height && PBpp() == bpp) return true;
  Deletea();
  if (!Tamano_Valido(width, height, bpp)) return false;
  // INT32_MIN cannot get here: Tamano_Valido has refused it, as even a 4-byte row times 2^31 rows
  // exceeds its limit.
  int alto = height < 0 ? -height : height;
  if (bpp == 16 && !forzar_dib) {
    size_t palabras = (static_cast<size_t>(width) + 2) * static_cast<size_t>(alto);
    auto* bloque = static_cast<uint16_t*>(std::calloc(palabras, sizeof(uint16_t)));
    if (bloque == nullptr) return false;
    // The height keeps its sign and the pixels start as zeros in 5-6-5; Crea_Como may change the
    // format afterwards.
    mem16_ = new Mem16{width, height, bloque, 565};
    return true;
  }
  int n = NumColoresDepth(bpp);
  bool con_paleta = paleta != nullptr && colores > 0 && bpp <= 8;
  // A shorter palette is allowed: 10 colours at 4 bits give 10 entries instead of 16.
  if (colores > 0 && bpp <= 8) n = colores;
  // A palette larger than the depth can index is of no use and would be read past its end by nobody;
  // it is refused like any header this class cannot hold.
  if (bpp <= 8 && n > NumColoresDepth(bpp)) return false;
  int n_mascaras = bpp == 16 ? 3 : 0;
  // Header, masks and palette lie back to back, the layout InfoFromHeader reads: 40 + 1024 bytes
  // for 256 colours, 40 + 12 for 16 bits.
  size_t tam = sizeof(BITMAPINFOHEADER) + 4 * static_cast<size_t>(n_mascaras) + 4 * static_cast<size_t>(n);
  auto* cabecera = new uint8_t[tam]();
  auto* h = reinterpret_cast<BITMAPINFOHEADER*>(cabecera);
  h->biSize = sizeof(BITMAPINFOHEADER);
  h->biWidth = width;
  h->biHeight = height;
  h->biPlanes = 1;
  h->biBitCount = static_cast<uint16_t>(bpp);
  h->biCompression = bpp == 16 ? BI_BITFIELDS : BI_RGB;
  h->biSizeImage = static_cast<uint32_t>(ScanBytes64(width, bpp) * alto);
  h->biClrUsed = static_cast<uint32_t>(n);
  if (n_mascaras != 0) std::memcpy(cabecera + sizeof(BITMAPINFOHEADER), kMascaras565, sizeof(kMascaras565));
  auto* entradas = reinterpret_cast<RGBQUAD*>(cabecera + sizeof(BITMAPINFOHEADER) + 4 * n_mascaras);
  for (int i = 0; i < n; ++i) {
    // Entries come as 0x00RRGGBB. Without a palette, entry i becomes grey level i, which at 8 bits
    // is the full ramp from 0 to 255.
    if (con_paleta) {
      entradas[i].rgbBlue = static_cast<uint8_t>(paleta[i] & 0xFF);
      entradas[i].rgbGreen = static_cast<uint8_t>((paleta[i] >> 8) & 0xFF);
      entradas[i].rgbRed = static_cast<uint8_t>((paleta[i] >> 16) & 0xFF);
    } else {
      entradas[i].rgbBlue = entradas[i].rgbGreen = entradas[i].rgbRed = static_cast<uint8_t>(i);
    }
  }
  bool ok = InfoFromHeader(h);
  // InfoFromHeader has made its own copy, so the temporary goes whether or not it succeeded.
  delete[] cabecera;
  return ok;
}

// Checks the header, allocates the pixels and copies the header before it drops the old image, so
// a refusal changes nothing. The masks and palette entries that the header announces must follow
// it directly in memory, because they are copied along with it.
bool TDibIG::InfoFromHeader(BITMAPINFOHEADER const* cabecera) {
  if (cabecera == nullptr) return false;
  int bpp = cabecera->biBitCount;
  if (!Tamano_Valido(cabecera->biWidth, cabecera->biHeight, bpp)) return false;
  bool mascaras = cabecera->biCompression == BI_BITFIELDS;
  if (cabecera->biCompression != BI_RGB && !mascaras) return false;
  int n = 0;
  if (bpp <= 8) {
    int64_t usados = cabecera->biClrUsed;
    if (usados > NumColoresDepth(bpp)) return false;
    // By the format's rule a count of 0 stands for the full palette, 16 entries at 4 bits.
    n = usados == 0 ? NumColoresDepth(bpp) : static_cast<int>(usados);
  }
  int n_mascaras = mascaras ? 3 : 0;
  int64_t alto = cabecera->biHeight < 0 ? -static_cast<int64_t>(cabecera->biHeight) : cabecera->biHeight;
  size_t imagen = static_cast<size_t>(ScanBytes64(cabecera->biWidth, bpp) * alto);
  auto* pixeles = static_cast<uint8_t*>(std::calloc(imagen, 1));
  if (pixeles == nullptr) {
    char linea[120];
    std::snprintf(linea, sizeof(linea), "Error creating TDibIG: %d free:%lldkb", errno, Memoria_Libre_kb());
    RegistraComun(linea, true);
    return false;
  }
  size_t tam = sizeof(BITMAPINFOHEADER) + 4 * static_cast<size_t>(n_mascaras) + 4 * static_cast<size_t>(n);
  auto* copia = new uint8_t[tam];
  std::memcpy(copia, cabecera, tam);
  auto* h = reinterpret_cast<BITMAPINFOHEADER*>(copia);
  // The copy is brought to the plain header size, at which masks and palette are looked up, and
  // its image size and colour count are set to the real values.
  h->biSize = sizeof(BITMAPINFOHEADER);
  h->biSizeImage = static_cast<uint32_t>(imagen);
  h->biClrUsed = static_cast<uint32_t>(n);
  Deletea();
  info_ = copia;
  bits_ = pixeles;
  bits_propios_ = true;
  // The palette points into the header copy, so both live and die together.
  paleta_ = n > 0 ? reinterpret_cast<RGBQUAD*>(copia + sizeof(BITMAPINFOHEADER) + 4 * n_mascaras) : nullptr;
  num_colores_ = n;
  return true;
}

bool TDibIG::Crea3(int width, int height, int bpp, int colores, uint32_t const* paleta, void* bits,
                   int line_size) {
  // A stride shorter than a padded row would make rows overlap. This test comes before Deletea, so
  // a refusal here keeps the old image.
  if (bits == nullptr || line_size < ScanBytes(width, bpp)) return false;
  // Never the early answer of Crea: the caller's block replaces whatever pixels there were.
  Deletea();
  if (!Crea(width, height, bpp, colores, paleta, true)) return false;
  // Crea is used for the header; its own pixel block is swapped for the caller's, which must
  // outlive its use here.
  std::free(bits_);
  bits_ = static_cast<uint8_t*>(bits);
  bits_propios_ = false;
  line_size_ = line_size;
  return true;
}

// Empties the image, appends a message with the file's extension to `error` and reports failure
// for every name.
bool TDibIG::Crea_Usando_SHLoadImageFile(char const* nom_fitx, DString& error) {
  Deletea();
  TStringNomFitx nombre(nom_fitx);
  error += "error in loadImageFile ";
  error += nombre.extension();
  return false;
}

bool TDibIG::Crea_de_hBitmap() {
  Deletea();
  return true;
}

bool TDibIG::Crea_Como(TDibIG const& modelo, int width, int height, int bpp) {
  int n = 0;
  // A palette is carried over when both depths are indexed; otherwise Crea builds its own. The
  // copy belongs to this method and is deleted at the end.
  uint32_t* paleta = bpp <= 8 && modelo.PBpp() <= 8 ? modelo.GetPalete(n) : nullptr;
  // A 16-bit model held under a header gets a copy held the same way, and not in the native store.
  bool forzar = bpp == 16 && modelo.PBpp() == 16 && modelo.mem16_ == nullptr;
  bool ok = false;
  if (forzar && modelo.GetPixelFormat() == 555) {
    // A header without masks, as the model holds its 5-5-5 pixels.
    BITMAPINFOHEADER h{};
    h.biSize = sizeof(h);
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = 16;
    h.biCompression = BI_RGB;
    Deletea();
    ok = InfoFromHeader(&h);
  } else {
    Deletea();
    ok = Crea(width, height, bpp, paleta != nullptr ? n : 0, paleta, forzar);
    // Crea marks native pixels as 565, so the model's format has to be set for its words to be
    // read alike.
    if (ok && mem16_ != nullptr && modelo.PBpp() == 16) mem16_->formato = modelo.GetPixelFormat();
  }
  delete[] paleta;
  return ok;
}

// ---- Virtual operations ----

TColorIG TDibIG::GetPixel_Ex(int x, int y, TParamsSubTDib& /*params*/) const { return GetPixel(x, y); }

bool TDibIG::RecellImage() { return false; }

bool TDibIG::Genera_SubTdib2(TRectIG const& /*destino*/, TRectIG& /*origen*/, TParamsSubTDib& /*params*/) {
  return false;
}

bool TDibIG::EsDinamico() const { return false; }

void TDibIG::ResetFiltro(int /*tipo*/) {}

void TDibIG::SetTransparentColor(TColorIG /*color*/, uint8_t /*alpha*/) {}

void TDibIG::SetBkColorAlpha(TColorIG /*color*/) {}

int64_t TDibIG::MemoriaUsada() {
  TCriticalSectionLock lock(Seccion_Bitmaps(), true);
  int64_t total = 96;
  if (textura_ != 0) total += textura_size_;
  if (alpha_ != nullptr) total += static_cast<int64_t>(PW()) * PAH();
  if (mem16_ != nullptr) total += 2 * static_cast<int64_t>(mem16_->width) * (mem16_->height < 0 ? -mem16_->height : mem16_->height);
  // A block lent through Crea3 is counted too, by the size in the header.
  if (info_ != nullptr) total += GetInfo()->biSizeImage;
  return total;
}

// The array comes from new[] and belongs to the caller. Null means that there is neither a palette
// nor masks.
uint32_t* TDibIG::GetPalete(int& num_colores) const {
  num_colores = 0;
  if (info_ == nullptr && mem16_ == nullptr) return nullptr;
  if (PBpp() <= 8) {
    num_colores = num_colores_;
    if (num_colores_ == 0) return nullptr;
    auto* copia = new uint32_t[num_colores_];
    for (int i = 0; i < num_colores_; ++i) {
      copia[i] = paleta_[i].rgbBlue | (paleta_[i].rgbGreen << 8) | (paleta_[i].rgbRed << 16) |
                 (static_cast<uint32_t>(paleta_[i].rgbReserved) << 24);
    }
    return copia;
  }
  // The three masks are returned with num_colores still 0, so a caller tells them from a palette
  // by the depth.
  if (PBpp() == 16 && info_ != nullptr && GetInfo()->biCompression == BI_BITFIELDS) {
    auto* copia = new uint32_t[3];
    std::memcpy(copia, info_ + sizeof(BITMAPINFOHEADER), 3 * sizeof(uint32_t));
    return copia;
  }
  return nullptr;
}

bool TDibIG::Aplica_Filtro(TFiltroDib* filtro) {
  if (filtro == nullptr || !Es_Ok(15) || GetBits() == nullptr || filtro->Accepts(*this) == 0) return false;
  TDibIG nuevo;
  if (!filtro->Apply(*this, nuevo, nullptr, 1.0, nullptr, 1)) return false;
  // After the exchange `nuevo` holds the old pixels and frees them when it goes out of scope.
  Swap(nuevo);
  return true;
}

// ---- Pixel access ----

TColorIG TDibIG::Lee16(uint16_t w) const {
  TColorIG c;
  if (GetPixelFormat() == 555) c.Lee16bits_555(w);
  else c.Lee16bits_565(w);
  return c;
}

uint16_t TDibIG::Pack16(TColorIG c) const { return GetPixelFormat() == 555 ? c.Col16bits_555() : c.Col16bits_565(); }

TColorIG TDibIG::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= PW() || y >= PAH() || GetBits() == nullptr) return TColorIG(0);
  int bpp = PBpp();
  uint8_t const* fila = Fila(y);
  switch (bpp) {
    case 24:
    case 32: {
      uint8_t const* p = fila + static_cast<int64_t>(bpp / 8) * x;
      return TColorIG(p[2], p[1], p[0]);
    }
    case 16: {
      uint16_t w;
      std::memcpy(&w, fila + 2 * static_cast<int64_t>(x), 2);
      return Lee16(w);
    }
    default: {
      unsigned i = GetPixelIndex(x, y);
      // A palette may be shorter than the depth allows, so a pixel can hold an index without an
      // entry; it reads like a point outside the image.
      if (paleta_ == nullptr || static_cast<int>(i) >= num_colores_) return TColorIG(0);
      return TColorIG(paleta_[i].rgbRed, paleta_[i].rgbGreen, paleta_[i].rgbBlue);
    }
  }
}

unsigned TDibIG::GetPixelIndex(int x, int y) const {
  if (x < 0 || y < 0 || x >= PW() || y >= PAH() || GetBits() == nullptr) return 0;
  int bpp = PBpp();
  uint8_t const* fila = Fila(y);
  switch (bpp) {
    case 1:
    case 2:
    case 4: {
      int por_byte = 8 / bpp;
      // The leftmost pixel sits in the highest bits: at 1 bit, x = 10 is in byte 1 with a shift of
      // 5.
      int desplaza = 8 - bpp * (x % por_byte + 1);
      return (fila[x / por_byte] >> desplaza) & ((1u << bpp) - 1);
    }
    case 8: return fila[x];
    case 16: {
      uint16_t w;
      // memcpy avoids an unaligned read, as a caller's block may start at any address.
      std::memcpy(&w, fila + 2 * static_cast<int64_t>(x), 2);
      return w;
    }
    case 24: {
      uint8_t const* p = fila + 3 * static_cast<int64_t>(x);
      return p[0] | (p[1] << 8) | (p[2] << 16);
    }
    case 32: {
      uint32_t v;
      std::memcpy(&v, fila + 4 * static_cast<int64_t>(x), 4);
      return v;
    }
    default: return 0;
  }
}

// Stores a raw index or 16-bit word; at 24 and 32 bits it does nothing.
void TDibIG::SetPixel(int x, int y, int valor) {
  if (x < 0 || y < 0 || x >= PW() || y >= PAH() || GetBits() == nullptr) return;
  int bpp = PBpp();
  uint8_t* fila = Fila(y);
  switch (bpp) {
    case 1:
    case 2:
    case 4: {
      int por_byte = 8 / bpp;
      int desplaza = 8 - bpp * (x % por_byte + 1);
      // At 2 bits, x = 1 gives shift 4 and mask 0x30, so the other three pixels of the byte
      // survive; a value of 7 is stored as 3.
      unsigned mascara = ((1u << bpp) - 1) << desplaza;
      // One bit is set by any non-zero value; wider fields keep the value's low bits.
      unsigned v = bpp == 1 ? (valor != 0 ? 1u : 0u) : static_cast<unsigned>(valor);
      uint8_t& b = fila[x / por_byte];
      b = static_cast<uint8_t>((b & ~mascara) | ((v << desplaza) & mascara));
      break;
    }
    case 8: fila[x] = static_cast<uint8_t>(valor); break;
    case 16: {
      uint16_t w = static_cast<uint16_t>(valor);
      std::memcpy(fila + 2 * static_cast<int64_t>(x), &w, 2);
      break;
    }
    default: break;
  }
}

void TDibIG::SetPixel(int x, int y, TColorIG color, int alpha) {
  if (x < 0 || y < 0 || x >= PW() || y >= PAH() || GetBits() == nullptr) return;
  int bpp = PBpp();
  uint8_t* fila = Fila(y);
  switch (bpp) {
    case 24:
    case 32: {
      uint8_t* p = fila + static_cast<int64_t>(bpp / 8) * x;
      p[0] = static_cast<uint8_t>(color.Blue());
      p[1] = static_cast<uint8_t>(color.Green());
      p[2] = static_cast<uint8_t>(color.Red());
      break;
    }
    case 16: {
      uint16_t w = Pack16(color);
      std::memcpy(fila + 2 * static_cast<int64_t>(x), &w, 2);
      // A negative alpha leaves the plane's value alone. The plane is written at 16 bits and
      // ignored at other depths.
      if (alpha_ != nullptr && alpha >= 0) FilaAlpha(y)[x] = static_cast<uint8_t>(alpha);
      break;
    }
    // The int argument selects the index overload, so this does not call itself.
    default: SetPixel(x, y, IndexColorPal(color, true)); break;
  }
}

void TDibIG::SetAllPixels(TColorIG color) {
  if (GetBits() == nullptr) return;
  int bpp = PBpp();
  int w = PW();
  int h = PAH();
  if (bpp <= 8) {
    int i = IndexColorPal(color, true);
    SetAllIndexs(i < 0 ? 0 : i);
    return;
  }
  uint16_t w16 = Pack16(color);
  for (int y = 0; y < h; ++y) {
    uint8_t* p = Fila(y);
    for (int x = 0; x < w; ++x) {
      if (bpp == 16) {
        std::memcpy(p + 2 * static_cast<int64_t>(x), &w16, 2);
        continue;
      }
      uint8_t* q = p + static_cast<int64_t>(bpp / 8) * x;
      q[0] = static_cast<uint8_t>(color.Blue());
      q[1] = static_cast<uint8_t>(color.Green());
      q[2] = static_cast<uint8_t>(color.Red());
      // Here the fourth byte is cleared, whereas SetPixel leaves it alone.
      if (bpp == 32) q[3] = 0;
    }
  }
}

void TDibIG::SetAllBytes8(uint8_t valor) {
  if (GetBits() == nullptr) return;
  // The row's padding is filled too, but not the extra stride of a caller's block.
  int fila = ScanBytes(PW(), PBpp());
  for (int y = 0; y < PAH(); ++y) std::memset(Fila(y), valor, static_cast<size_t>(fila));
}

void TDibIG::SetAllIndexs(int indice) {
  if (GetBits() == nullptr) return;
  for (int y = 0; y < PAH(); ++y) {
    for (int x = 0; x < PW(); ++x) SetPixel(x, y, indice);
  }
}

// ---- Palette ----

int TDibIG::IndexColorPal(TColorIG color, bool nearest) const {
  // Without a palette, black gives 0 and any other colour 1.
  if (paleta_ == nullptr) return color.Red() != 0 || color.Green() != 0 || color.Blue() != 0 ? 1 : 0;
  for (int i = 0; i < num_colores_; ++i) {
    if (paleta_[i].rgbRed == color.Red() && paleta_[i].rgbGreen == color.Green() &&
        paleta_[i].rgbBlue == color.Blue()) {
      return i;
    }
  }
  // Without `nearest`, a miss also answers 0, which cannot be told from a match at entry 0.
  if (num_colores_ == 0 || !nearest) return 0;
  int mejor = 0;
  int distancia_mejor = INT32_MAX;
  for (int i = 0; i < num_colores_; ++i) {
    // The distance is the sum of the channel differences: (100, 100, 100) is 10 away from (90,
    // 100, 100) and 12 from (100, 94, 94), so the first wins. On a tie the lower index stays.
    int d = std::abs(paleta_[i].rgbRed - color.Red()) + std::abs(paleta_[i].rgbGreen - color.Green()) +
            std::abs(paleta_[i].rgbBlue - color.Blue());
    if (d < distancia_mejor) {
      distancia_mejor = d;
      mejor = i;
    }
  }
  return mejor;
}

void TDibIG::SetColorIndex(int i, TColorIG color) {
  if (paleta_ == nullptr || i < 0 || i >= num_colores_) return;
  // RGBQUAD stores blue first, hence the order.
  paleta_[i] = RGBQUAD{static_cast<uint8_t>(color.Blue()), static_cast<uint8_t>(color.Green()),
                       static_cast<uint8_t>(color.Red()), 0};
}

void TDibIG::Crea_Paleta_Grises() {
  if (paleta_ == nullptr || num_colores_ != 256) return;
  for (int i = 0; i < 256; ++i) paleta_[i] = RGBQUAD{static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i), 0};
}

// Makes sure that the palette has a black entry. At 4 bits, a palette of 10 colours grows to 11,
// while a full one of 16 has entry 15 replaced, so pixels with that index turn black.
void TDibIG::Verifica_Paleta_Negro() {
  if (paleta_ == nullptr || num_colores_ < 1) return;
  for (int i = 0; i < num_colores_; ++i) {
    if (paleta_[i].rgbRed == 0 && paleta_[i].rgbGreen == 0 && paleta_[i].rgbBlue == 0) return;
  }
  if (num_colores_ >= NumColoresDepth(PBpp())) {
    paleta_[num_colores_ - 1] = RGBQUAD{0, 0, 0, 0};
    return;
  }
  // The palette sits at the end of the header copy, so one more entry means a larger copy.
  size_t antes = static_cast<size_t>(reinterpret_cast<uint8_t*>(paleta_) - info_) + 4 * static_cast<size_t>(num_colores_);
  auto* copia = new uint8_t[antes + 4];
  std::memcpy(copia, info_, antes);
  std::memset(copia + antes, 0, 4);
  // The offset is taken while the old header still exists; paleta_ has to be moved to the new copy
  // or it would point into freed memory.
  size_t desplaza = static_cast<size_t>(reinterpret_cast<uint8_t*>(paleta_) - info_);
  delete[] info_;
  info_ = copia;
  paleta_ = reinterpret_cast<RGBQUAD*>(info_ + desplaza);
  ++num_colores_;
  reinterpret_cast<BITMAPINFOHEADER*>(info_)->biClrUsed = static_cast<uint32_t>(num_colores_);
}

// True needs a header image of at most 8 bits; native images answer false at once.
bool TDibIG::EsSoloGrises() const {
  if (info_ == nullptr || PBpp() > 8) return false;
  for (int i = 0; i < num_colores_; ++i) {
    if (paleta_[i].rgbRed != paleta_[i].rgbGreen || paleta_[i].rgbGreen != paleta_[i].rgbBlue) return false;
  }
  return true;
}

// ---- Alpha plane ----

bool TDibIG::CreaAlphaBuffer() {
  // A plane already there is kept with its contents.
  if (alpha_ != nullptr) return true;
  if (PBpp() != 16 || GetBits() == nullptr || BitsSize() / 2 < 1) return false;
  // One byte for each 16-bit word, row padding included: 3 x 2 pixels take 16 bytes, so the plane
  // gets 8, all starting at 0.
  alpha_ = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(BitsSize() / 2), 1));
  return alpha_ != nullptr;
}

void TDibIG::Delete_AlphaBuffer() {
  std::free(alpha_);
  alpha_ = nullptr;
}

// ---- Listener and whole-image operations ----

void TDibIG::Modificado() {
  if (listener_ != nullptr) listener_->Modificado(this);
}

// Pointers and small fields change hands without copying a pixel. listener_ stays with its object,
// so whoever watches an image goes on watching it.
void TDibIG::Swap(TDibIG& otro) {
  std::swap(mem16_, otro.mem16_);
  std::swap(info_, otro.info_);
  std::swap(bits_, otro.bits_);
  std::swap(bits_propios_, otro.bits_propios_);
  std::swap(paleta_, otro.paleta_);
  std::swap(num_colores_, otro.num_colores_);
  std::swap(line_size_, otro.line_size_);
  std::swap(alpha_, otro.alpha_);
  std::swap(textura_, otro.textura_);
  std::swap(textura_stamp_, otro.textura_stamp_);
  std::swap(textura_alpha_, otro.textura_alpha_);
}

bool TDibIG::Asigna(TDibIG const& otro) {
  if (&otro == this) return true;
  if (otro.GetBits() == nullptr) return false;
  TDibIG nuevo;
  if (!nuevo.Crea_Como(otro, otro.PW(), otro.PH(), otro.PBpp())) return false;
  int fila = ScanBytes(otro.PW(), otro.PBpp());
  // Copied row by row because the source may have a longer stride than the copy, which has its own
  // block even when the source borrows one.
  for (int y = 0; y < otro.PAH(); ++y) std::memcpy(nuevo.Fila(y), otro.Fila(y), static_cast<size_t>(fila));
  if (otro.alpha_ != nullptr) {
    if (!nuevo.CreaAlphaBuffer()) return false;
    // Both planes have the same size, since it follows from width, height and depth, which
    // Crea_Como has just made equal.
    std::memcpy(nuevo.alpha_, otro.alpha_, static_cast<size_t>(otro.BitsSize() / 2));
  }
  // Releases this image's own texture as well; the source's texture is not taken over.
  Deletea();
  Swap(nuevo);
  return true;
}

// Moves the picture as one run of bytes, for header images of 8 bits or more. Pixels pushed past a
// row's end continue in the neighbouring row, and the bytes left behind keep their old contents.
void TDibIG::Desplaza(int dx, int dy) {
  if (mem16_ != nullptr || bits_ == nullptr || PBpp() < 8) return;
  int64_t tam = static_cast<int64_t>(LineSizeBytes()) * PAH();
  // With 50 rows of 100 bytes at 8 bits, dy = 1 and dx = 2 give an offset of 102, and 4898 bytes
  // are moved.
  int64_t v = static_cast<int64_t>(LineSizeBytes()) * dy + static_cast<int64_t>(PBpp() / 8) * dx;
  int64_t n = tam - (v < 0 ? -v : v);
  // A shift larger than the whole block moves nothing.
  if (n < 0) return;
  // A positive offset moves towards higher addresses, a negative one back. The ranges overlap for
  // small shifts, hence memmove.
  if (v > 0) std::memmove(bits_ + v, bits_, static_cast<size_t>(n));
  else std::memmove(bits_, bits_ - v, static_cast<size_t>(n));
}
