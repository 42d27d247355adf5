/*
 * Exercises TDibIG through its public calls: small images are built with Crea, Crea3,
 * InfoFromHeader or Asigna, changed by pixel, fill, palette or filter calls, and then read back as
 * colours, raw indexes or bytes. Reading the same pixel more than one way catches errors that a
 * matching pair of setter and getter would hide, such as swapped channels or a wrong row stride.
 * Images are local to their test. The state that outlives them is the static hook
 * TDibIG::release_texture and the global g_liberada it writes to, so the test that installs the
 * hook also clears it.
 */
#include "engine/graphics/images/dib_ig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/graphics/images/filtro_dib.h"

namespace {

// Keeps the expected colours short; the arguments are red, green and blue, each from 0 to 255.
TColorIG RGB(int r, int g, int b) { return TColorIG(r, g, b); }

TEST(DibIGTest, ScanBytesPadsRowsToFourBytes) {
  struct Caso {
    // Bits are rounded up to whole bytes and then to a multiple of four: 5 pixels of 24 bits take
    // 15 bytes and give 16, while 33 pixels of 1 bit take 5 bytes and give 8.
    int width, bpp, bytes;
  } casos[] = {{3, 16, 8}, {5, 24, 16}, {9, 1, 4}, {33, 1, 8}, {3, 4, 4}, {9, 4, 8}, {1, 32, 4}, {7, 8, 8}};
  for (auto const& c : casos) EXPECT_EQ(TDibIG::ScanBytes(c.width, c.bpp), c.bytes) << c.width << "x" << c.bpp;
  // A row whose byte count does not fit an int gives 0, which no real row can have, so 0 serves as
  // the failure value.
  EXPECT_EQ(TDibIG::ScanBytes(INT32_MAX, 32), 0);
}

TEST(DibIGTest, CreaRefusesSizesAndDepthsItCannotHold) {
  struct Caso {
    // The large sizes aim at overflow. INT32_MAX pixels of 1 bit need 268435456 bytes a row, and
    // 16 such rows make exactly 2^32, which would wrap to 0 in 32 bits. INT32_MIN has no positive
    // counterpart in an int, so its absolute value cannot be taken.
    int width, height, bpp;
  } casos[] = {{0, 10, 8}, {-5, 10, 8}, {10, 0, 8}, {10, 10, 3}, {10, 10, 0}, {70000, 70000, 32},
               {70000, -70000, 16}, {INT32_MAX, 16, 1}, {10, INT32_MIN, 8}};
  for (auto const& c : casos) {
    TDibIG dib;
    // The image holds pixels before the bad request, so the checks below show that a refused Crea
    // also drops the old content instead of keeping it.
    ASSERT_TRUE(dib.Crea(4, 4, 24));
    EXPECT_FALSE(dib.Crea(c.width, c.height, c.bpp)) << c.width << "x" << c.height << "x" << c.bpp;
    EXPECT_TRUE(dib.Es_Vacio(15));
    EXPECT_EQ(dib.GetBits(), nullptr);
  }
  TDibIG dib;
  // More palette entries than the depth can index.
  EXPECT_FALSE(dib.Crea(4, 4, 4, 17));
}

TEST(DibIGTest, CreaKeepsThePixelsOfTheSameSizeAndDepth) {
  TDibIG dib;
  // The negative height is part of what Crea compares. A second call with 5, -3, 24 keeps both the
  // buffer and its pixels, but 5, 3, 24 counts as another image and starts black, although its
  // byte size is the same.
  ASSERT_TRUE(dib.Crea(5, -3, 24));
  dib.SetPixel(4, 2, RGB(1, 2, 3), -1);
  uint8_t* bits = dib.GetBits();
  ASSERT_TRUE(dib.Crea(5, -3, 24));
  EXPECT_EQ(dib.GetBits(), bits);
  EXPECT_EQ(dib.GetPixel(4, 2), RGB(1, 2, 3));
  ASSERT_TRUE(dib.Crea(5, 3, 24));
  EXPECT_EQ(dib.GetPixel(4, 2), RGB(0, 0, 0));
  EXPECT_EQ(dib.Height(), 3);
}

TEST(DibIGTest, SixteenBitsTakeTheNativeStoreUnlessForced) {
  TDibIG nativo;
  // Three 16-bit pixels take 6 bytes, padded to 8, and two rows make 16. The native store has
  // neither a bitmap handle nor a header, so code that needs either must ask for the forced kind,
  // as the last argument of the second Crea does.
  ASSERT_TRUE(nativo.Crea(3, -2, 16));
  EXPECT_EQ(nativo.Get_HBITMAP(), nullptr);
  EXPECT_EQ(nativo.GetInfo(), nullptr);
  EXPECT_NE(nativo.GetBitsMem16(), nullptr);
  EXPECT_EQ(nativo.GetPixelFormat(), 565);
  EXPECT_EQ(nativo.LineSizeBytes(), 8);
  EXPECT_EQ(nativo.BitsSize(), 16);
  // Starts at a value that is no count, to prove that GetPalete writes 0 even when it returns
  // null.
  int n = -1;
  EXPECT_EQ(nativo.GetPalete(n), nullptr);
  EXPECT_EQ(n, 0);

  TDibIG dib;
  ASSERT_TRUE(dib.Crea(3, 2, 16, 0, nullptr, true));
  EXPECT_NE(dib.Get_HBITMAP(), nullptr);
  EXPECT_EQ(dib.GetBitsMem16(), nullptr);
  ASSERT_NE(dib.GetInfo(), nullptr);
  EXPECT_EQ(dib.GetInfo()->biCompression, BI_BITFIELDS);
  EXPECT_EQ(dib.GetInfo()->biSizeImage, 16u);
  EXPECT_EQ(dib.GetPixelFormat(), 565);
  // With BI_BITFIELDS the three channel masks stand where a palette would. GetPalete returns them
  // although the count it reports is 0, so a caller must test the pointer and not n to know
  // whether there is an array to free.
  uint32_t* mascaras = dib.GetPalete(n);
  ASSERT_NE(mascaras, nullptr);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(mascaras[0], 0xF800u);
  EXPECT_EQ(mascaras[1], 0x07E0u);
  EXPECT_EQ(mascaras[2], 0x001Fu);
  delete[] mascaras;
  EXPECT_EQ(TDibIG().GetPixelFormat(), 888);
}

TEST(DibIGTest, PalettesAreARampOrTheCallersColours) {
  TDibIG cuatro;
  ASSERT_TRUE(cuatro.Crea(2, 2, 4));
  ASSERT_EQ(cuatro.GetNumColorsPallete(), 16);
  // The default ramp rises by one per index and is not stretched to 255, so the brightest of these
  // 16 greys is only (15, 15, 15).
  for (int i = 0; i < 16; ++i) {
    RGBQUAD e = cuatro.GetPallete()[i];
    EXPECT_EQ(e.rgbRed, i);
    EXPECT_EQ(e.rgbGreen, i);
    EXPECT_EQ(e.rgbBlue, i);
  }
  // Entries are packed as 0x00RRGGBB: 0x00123456 reads back as red 0x12, green 0x34 and blue 0x56.
  uint32_t colores[3] = {0x00FF0000, 0x0000FF00, 0x00123456};
  TDibIG ocho;
  ASSERT_TRUE(ocho.Crea(2, 2, 8, 3, colores));
  ASSERT_EQ(ocho.GetNumColorsPallete(), 3);
  EXPECT_EQ(ocho.GetInfo()->biClrUsed, 3u);
  ocho.SetPixel(1, 1, 2);
  EXPECT_EQ(ocho.GetPixel(1, 1), RGB(0x12, 0x34, 0x56));
  EXPECT_EQ(ocho.GetPixel(0, 0), RGB(255, 0, 0));
  int n = 0;
  // The array is a copy that belongs to the caller, who frees it with delete[].
  uint32_t* copia = ocho.GetPalete(n);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(std::memcmp(copia, colores, sizeof(colores)), 0);
  delete[] copia;
  // A palette without a count is ignored.
  TDibIG rampa;
  ASSERT_TRUE(rampa.Crea(2, 2, 8, 0, colores));
  EXPECT_EQ(rampa.GetNumColorsPallete(), 256);
  EXPECT_EQ(rampa.GetPixel(0, 0), RGB(0, 0, 0));
  EXPECT_TRUE(rampa.EsSoloGrises());
  EXPECT_FALSE(ocho.EsSoloGrises());
}

TEST(DibIGTest, PixelsReadBackAsTheyWereSetAtEveryDepth) {
  struct Caso {
    // Each x leaves a neighbour on both sides within the 11 columns. The packed depths use
    // positions inside a byte: at 4 bits, x 3 is the low nibble of byte 1 and x 4 the high nibble
    // of byte 2, so a wrong shift or mask would spill into a neighbour that is checked.
    int bpp;
    int x, valor;
  } casos[] = {{1, 9, 1}, {2, 5, 3}, {4, 3, 11}, {4, 4, 6}, {8, 6, 200}, {16, 6, 0xBEEF}};
  for (auto const& c : casos) {
    TDibIG dib;
    ASSERT_TRUE(dib.Crea(11, 3, c.bpp));
    dib.SetPixel(c.x, 1, c.valor);
    EXPECT_EQ(dib.GetPixelIndex(c.x, 1), static_cast<unsigned>(c.valor)) << c.bpp;
    // The neighbours stay 0.
    EXPECT_EQ(dib.GetPixelIndex(c.x - 1, 1), 0u) << c.bpp;
    EXPECT_EQ(dib.GetPixelIndex(c.x + 1, 1), 0u) << c.bpp;
    EXPECT_EQ(dib.GetPixelIndex(c.x, 0), 0u) << c.bpp;
  }
  // One bit: the leftmost pixel is the byte's top bit; 4 bits: even x in the high nibble.
  TDibIG uno;
  ASSERT_TRUE(uno.Crea(9, 1, 1));
  // An index too large for the depth must not spill over: 7 sets the one bit of pixel 0 and leaves
  // the other seven bits of the byte clear.
  uno.SetPixel(0, 0, 7);
  EXPECT_EQ(uno.GetBits()[0], 0x80);
  uno.SetPixel(0, 0, 0);
  EXPECT_EQ(uno.GetBits()[0], 0x00);
  TDibIG nibbles;
  ASSERT_TRUE(nibbles.Crea(2, 1, 4));
  nibbles.SetPixel(0, 0, 0xA);
  nibbles.SetPixel(1, 0, 0x5);
  EXPECT_EQ(nibbles.GetBits()[0], 0xA5);

  for (int bpp : {24, 32}) {
    TDibIG dib;
    ASSERT_TRUE(dib.Crea(3, 2, bpp));
    dib.SetPixel(2, 1, RGB(10, 20, 30), -1);
    EXPECT_EQ(dib.GetPixel(2, 1), RGB(10, 20, 30));
    // Looks at memory directly, because a setter and getter that both swapped red and blue would
    // still agree. Row 1 starts one padded line after row 0, and the bytes of a pixel run blue,
    // green, red.
    uint8_t const* p = dib.GetBits() + dib.LineSizeBytes() + 2 * (bpp / 8);
    EXPECT_EQ(p[0], 30);
    EXPECT_EQ(p[2], 10);
  }
}

TEST(DibIGTest, SixteenBitColoursReadBackInTheImagesFormat) {
  TDibIG nativo;
  ASSERT_TRUE(nativo.Crea(2, 2, 16));
  // A channel loses its low bits on the way in and they come back as zeros: red 255 is stored as
  // 31 and read as 31 * 8 = 248, while green, with six bits, gives 63 * 4 = 252.
  nativo.SetPixel(0, 0, RGB(255, 0, 0), -1);
  EXPECT_EQ(nativo.GetPixelIndex(0, 0), 0xF800u);
  EXPECT_EQ(nativo.GetPixel(0, 0), RGB(248, 0, 0));
  nativo.SetPixel(1, 1, RGB(255, 255, 255), -1);
  EXPECT_EQ(nativo.GetPixel(1, 1), RGB(248, 252, 248));

  // A header without masks, as a BMP file holds its 16-bit pixels: 5-5-5.
  BITMAPINFOHEADER h{};
  h.biSize = 40;
  h.biWidth = 2;
  h.biHeight = 2;
  h.biPlanes = 1;
  h.biBitCount = 16;
  TDibIG cinco;
  ASSERT_TRUE(cinco.InfoFromHeader(&h));
  EXPECT_EQ(cinco.GetPixelFormat(), 555);
  // In 5-5-5 red sits one bit lower than in 5-6-5, so full red is 31 << 10 = 0x7C00 and not
  // 0xF800. Green has five bits here and therefore reads back as 248, not 252.
  cinco.SetPixel(0, 0, RGB(255, 0, 0), -1);
  EXPECT_EQ(cinco.GetPixelIndex(0, 0), 0x7C00u);
  EXPECT_EQ(cinco.GetPixel(0, 0), RGB(248, 0, 0));
  cinco.SetPixel(1, 0, RGB(0, 255, 0), -1);
  EXPECT_EQ(cinco.GetPixelIndex(1, 0), 0x03E0u);
  EXPECT_EQ(cinco.GetPixel(1, 0), RGB(0, 248, 0));
}

TEST(DibIGTest, InfoFromHeaderRefusesWhatItCannotHold) {
  // The palette follows the header in memory, as in a file.
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD paleta[256];
  } info{};
  BITMAPINFOHEADER& h = info.h;
  h.biSize = 40;
  h.biWidth = 4;
  h.biHeight = 4;
  h.biPlanes = 1;
  h.biBitCount = 8;
  // One more than 8 bits can index. The steps that follow put right one field and spoil another,
  // so every refusal has a single cause.
  h.biClrUsed = 257;
  info.paleta[255].rgbRed = 9;
  TDibIG dib;
  EXPECT_FALSE(dib.InfoFromHeader(&h));
  // For 8 bits a count of 0 stands for the full 256 entries, which is why entry 255 has to arrive
  // in the image at the end.
  h.biClrUsed = 0;
  h.biCompression = 1;
  EXPECT_FALSE(dib.InfoFromHeader(&h));
  h.biCompression = BI_RGB;
  h.biBitCount = 12;
  EXPECT_FALSE(dib.InfoFromHeader(&h));
  EXPECT_FALSE(dib.InfoFromHeader(nullptr));
  h.biBitCount = 8;
  // A wrong size on purpose: four rows of 4 bytes need 16, and that is what the image must report
  // after working it out from width, height and depth.
  h.biSizeImage = 5;
  ASSERT_TRUE(dib.InfoFromHeader(&h));
  // The header's own size fields are not trusted.
  EXPECT_EQ(dib.GetInfo()->biSizeImage, 16u);
  ASSERT_EQ(dib.GetNumColorsPallete(), 256);
  EXPECT_EQ(dib.GetPallete()[255].rgbRed, 9);
}

TEST(DibIGTest, OutsideTheImageNothingIsWrittenAndBlackIsRead) {
  for (int bpp : {1, 4, 8, 16, 24, 32}) {
    TDibIG dib;
    ASSERT_TRUE(dib.Crea(3, -2, bpp));
    // The image is filled with white and the stray writes below use black or index 0, so a write
    // that landed inside would change the copied bytes. Valid rows are 0 and 1 although the height
    // is -2, which makes y 2 the first one outside.
    dib.SetAllPixels(RGB(255, 255, 255));
    std::vector<uint8_t> antes(dib.GetBits(), dib.GetBits() + dib.BitsSize());
    dib.SetPixel(3, 0, RGB(0, 0, 0), -1);
    dib.SetPixel(-1, 0, 0);
    dib.SetPixel(0, 2, 0);
    dib.SetPixel(0, -1, RGB(0, 0, 0), -1);
    EXPECT_EQ(std::vector<uint8_t>(dib.GetBits(), dib.GetBits() + dib.BitsSize()), antes) << bpp;
    EXPECT_EQ(dib.GetPixel(0, 2), RGB(0, 0, 0));
    EXPECT_EQ(dib.GetPixel(3, 0), RGB(0, 0, 0));
    EXPECT_EQ(dib.GetPixelIndex(-1, 0), 0u);
  }
  TDibIG vacio;
  // An image that was never created accepts the same calls and ignores them; callers need not test
  // for emptiness first.
  EXPECT_EQ(vacio.GetPixel(0, 0), RGB(0, 0, 0));
  vacio.SetPixel(0, 0, 1);
  vacio.SetAllPixels(RGB(1, 2, 3));
  vacio.SetAllBytes8(7);
  EXPECT_EQ(vacio.Width(), 0);
}

TEST(DibIGTest, SetAllPixelsFillsEveryDepth) {
  uint32_t colores[2] = {0x000000, 0x0000FF};
  TDibIG pal;
  ASSERT_TRUE(pal.Crea(5, 2, 1, 2, colores));
  // Blue 250 is not in the palette, so the fill uses the nearest entry, 0x0000FF at index 1.
  pal.SetAllPixels(RGB(0, 0, 250));
  EXPECT_EQ(pal.GetPixelIndex(4, 1), 1u);
  TDibIG d32;
  ASSERT_TRUE(d32.Crea(2, 2, 32));
  // Sets the fourth byte of the pixels to 0xFF first, to show that the colour fill writes all 32
  // bits and leaves that byte 0.
  d32.SetAllBytes8(0xFF);
  d32.SetAllPixels(RGB(1, 2, 3));
  EXPECT_EQ(d32.GetPixelIndex(1, 1), 0x00010203u);
  TDibIG d16;
  ASSERT_TRUE(d16.Crea(3, 2, 16));
  d16.SetAllPixels(RGB(255, 255, 255));
  EXPECT_EQ(d16.GetPixelIndex(2, 1), 0xFFFFu);
  // Stores the value as it is, with no conversion from a colour.
  d16.SetAllIndexs(0x1234);
  EXPECT_EQ(d16.GetPixelIndex(0, 0), 0x1234u);
}

TEST(DibIGTest, IndexColorPalFindsTheExactThenTheNearestEntry) {
  // The greys are 0, 10, 20 and 10 again. The repeated entry shows that an exact match returns the
  // first index, 1, and not 3.
  uint32_t colores[4] = {0x000000, 0x0A0A0A, 0x141414, 0x0A0A0A};
  TDibIG dib;
  ASSERT_TRUE(dib.Crea(1, 1, 8, 4, colores));
  EXPECT_EQ(dib.IndexColorPal(RGB(10, 10, 10), true), 1);
  // Equally near 10 and 20: the lower index.
  EXPECT_EQ(dib.IndexColorPal(RGB(15, 15, 15), true), 1);
  EXPECT_EQ(dib.IndexColorPal(RGB(19, 19, 19), true), 2);
  // With false only an exact match counts. The 0 for a failed search is also a valid index, so the
  // result alone does not tell a miss from a match at entry 0.
  EXPECT_EQ(dib.IndexColorPal(RGB(19, 19, 19), false), 0);
  TDibIG sin_paleta;
  ASSERT_TRUE(sin_paleta.Crea(1, 1, 24));
  // Without a palette the answer only separates black, 0, from a colour that is not black, 1.
  EXPECT_EQ(sin_paleta.IndexColorPal(RGB(0, 0, 1), true), 1);
  EXPECT_EQ(sin_paleta.IndexColorPal(RGB(0, 0, 0), true), 0);
}

TEST(DibIGTest, VerificaPaletaNegroGrowsOrReplacesTheLastEntry) {
  uint32_t colores[2] = {0xFFFFFF, 0x00FF00};
  TDibIG corta;
  ASSERT_TRUE(corta.Crea(2, 2, 8, 2, colores));
  corta.SetPixel(1, 0, 1);
  // Two of 256 possible entries are in use, so black is appended as index 2 and the pixels keep
  // their meaning.
  corta.Verifica_Paleta_Negro();
  ASSERT_EQ(corta.GetNumColorsPallete(), 3);
  EXPECT_EQ(corta.GetInfo()->biClrUsed, 3u);
  EXPECT_EQ(corta.GetPixel(1, 0), RGB(0, 255, 0));
  EXPECT_EQ(corta.IndexColorPal(RGB(0, 0, 0), false), 2);
  corta.SetColorIndex(2, RGB(9, 9, 9));
  // Index 3 lies past the three entries; the call is ignored and does not lengthen the palette.
  corta.SetColorIndex(3, RGB(9, 9, 9));
  EXPECT_EQ(corta.GetNumColorsPallete(), 3);

  TDibIG llena;
  ASSERT_TRUE(llena.Crea(2, 2, 1, 2, colores));
  // One bit can index two entries and both are taken, so black overwrites the last, index 1, and
  // pixels that used it turn black. Entry 0 stays white.
  llena.Verifica_Paleta_Negro();
  ASSERT_EQ(llena.GetNumColorsPallete(), 2);
  EXPECT_EQ(llena.GetPixel(0, 0), RGB(255, 255, 255));
  EXPECT_EQ(llena.IndexColorPal(RGB(0, 0, 0), false), 1);
}

TEST(DibIGTest, MemoriaUsadaCountsEveryStore) {
  TDibIG d16;
  ASSERT_TRUE(d16.Crea(10, 10, 16));
  // The 96 is the fixed part that an empty image reports too. The pixels add 10 rows of 20 bytes,
  // and the alpha plane below adds one byte for each of the 100 pixels. At 24 bits a row is 30
  // bytes padded to 32, hence 320.
  EXPECT_EQ(d16.MemoriaUsada(), 96 + 200);
  ASSERT_TRUE(d16.CreaAlphaBuffer());
  EXPECT_EQ(d16.MemoriaUsada(), 96 + 200 + 100);
  TDibIG d24;
  ASSERT_TRUE(d24.Crea(10, -10, 24));
  EXPECT_EQ(d24.MemoriaUsada(), 96 + 320);
  EXPECT_EQ(TDibIG().MemoriaUsada(), 96);
}

TEST(DibIGTest, AlphaPlaneStartsZeroedAndIsKept) {
  TDibIG dib;
  ASSERT_TRUE(dib.Crea(3, 2, 16));
  ASSERT_TRUE(dib.CreaAlphaBuffer());
  EXPECT_EQ(dib.AlphaLineSize(), 4);
  // Three pixels need 3 bytes, but an alpha row takes 4, so two rows make 8 bytes and row 1 starts
  // at offset 4.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(dib.GetAlphaBits()[i], 0);
  dib.SetPixel(2, 1, RGB(8, 8, 8), 200);
  EXPECT_EQ(dib.GetAlphaBits()[4 + 2], 200);
  dib.SetPixel(1, 1, RGB(8, 8, 8), -1);
  EXPECT_EQ(dib.GetAlphaBits()[4 + 1], 0);
  // A second call finds the plane in place and must not clear it, or the 200 written above would
  // be lost.
  ASSERT_TRUE(dib.CreaAlphaBuffer());
  EXPECT_EQ(dib.GetAlphaBits()[4 + 2], 200);
  TDibIG d24;
  ASSERT_TRUE(d24.Crea(3, 2, 24));
  EXPECT_FALSE(d24.CreaAlphaBuffer());
}

// Counts the notifications and keeps the last sender, so a test can tell which of two images
// called. It does not own the pointer.
class ListenerContador : public TDibIGListener {
 public:
  void Modificado(TDibIG* dib) override {
    ++veces;
    ultimo = dib;
  }
  int veces = 0;
  TDibIG* ultimo = nullptr;
};

TEST(DibIGTest, SwapExchangesContentButKeepsListenersAndTextureSizes) {
  ListenerContador oyente;
  TDibIG a;
  TDibIG b;
  ASSERT_TRUE(a.Crea(4, 4, 16));
  ASSERT_TRUE(a.CreaAlphaBuffer());
  ASSERT_TRUE(b.Crea(2, -3, 8));
  a.Set_Listener(&oyente);
  a.Set_Textura(7, 1000, 0, 0, 3, 1);
  // Pixels, alpha plane and texture change sides, while the listener stays with the object it was
  // set on. That is why a, now 2x-3 at 8 bits, still notifies oyente.
  b.Swap(a);
  EXPECT_EQ(a.Width(), 2);
  EXPECT_EQ(a.Height(), -3);
  EXPECT_EQ(a.Bits_Per_Pixel(), 8);
  EXPECT_FALSE(a.Tiene_AlphaBuffer());
  EXPECT_TRUE(b.Tiene_AlphaBuffer());
  EXPECT_EQ(b.Get_Textura(), 7u);
  EXPECT_EQ(b.Get_Textura_Stamp(), 3u);
  EXPECT_EQ(a.Get_Listener(), &oyente);
  EXPECT_EQ(b.Get_Listener(), nullptr);
  // The texture's byte count stays with the bitmap that was told it.
  EXPECT_EQ(a.MemoriaUsada(), 96 + 12);
  // The 4x4 image brings 16 bytes of alpha and 32 of pixels. Neither total includes the 1000 bytes
  // given to Set_Textura.
  EXPECT_EQ(b.MemoriaUsada(), 96 + 16 + 32);
  a.Modificado();
  EXPECT_EQ(oyente.veces, 1);
  EXPECT_EQ(oyente.ultimo, &a);
}

// The hook is a lambda without captures, so it needs a global to report which image it was called
// with.
TDibIG* g_liberada = nullptr;

TEST(DibIGTest, TheTextureIsReleasedThroughTheDriverAndItsSizeReported) {
  TDibIG::release_texture = [](TDibIG* dib) { g_liberada = dib; };
  {
    TDibIG dib;
    ASSERT_TRUE(dib.Crea(100, 60, 16));
    // The 100x60 image goes with a texture size of 128x64 at 2 bytes a pixel. Es_Ok(2) holds with
    // this texture even though 100 and 60 are not powers of two, and the memory total counts
    // texture and pixels together.
    dib.Set_Textura(5, 128 * 64 * 2, 0, 0, 9, 0);
    EXPECT_TRUE(dib.Es_Ok(2));
    EXPECT_EQ(dib.MemoriaUsada(), 96 + 128 * 64 * 2 + 2 * 100 * 60);
    // Drops the texture alone: the hook gets the image, the name and stamp return to 0, and the
    // pixels stay.
    dib.Deletea_Textura();
    EXPECT_EQ(g_liberada, &dib);
    EXPECT_EQ(dib.Get_Textura(), 0u);
    EXPECT_EQ(dib.Get_Textura_Stamp(), 0u);
    EXPECT_EQ(dib.Width(), 100);
    EXPECT_NE(dib.GetBits(), nullptr);

    // Without a native store the texture's size is reported.
    TDibIG solo;
    ASSERT_TRUE(solo.Crea(3, 3, 24));
    solo.Set_Textura(6, 64, 4, 4, 1, 1);
    EXPECT_EQ(solo.Width(), 4);
    EXPECT_EQ(solo.Height(), 4);
    g_liberada = nullptr;
    solo.Deletea();
    EXPECT_EQ(g_liberada, &solo);
    EXPECT_EQ(solo.Width(), 0);
  }
  // The hook is static and would stay active in later tests. It is cleared after the inner block,
  // so both images are destroyed while it is still installed.
  TDibIG::release_texture = nullptr;
}

TEST(DibIGTest, EsOkAndIsPower2) {
  TDibIG vacio;
  EXPECT_FALSE(vacio.Es_Ok(15));
  EXPECT_TRUE(vacio.Es_Vacio(1));
  struct Caso {
    int w, h;
    bool potencia;
  } casos[] = {{1, 256, false}, {256, 128, true}, {256, -128, true}, {2, 2, true}, {3, 4, false}};
  for (auto const& c : casos) {
    TDibIG dib;
    ASSERT_TRUE(dib.Crea(c.w, c.h, 24));
    EXPECT_EQ(dib.IsPower2(), c.potencia) << c.w << "x" << c.h;
    EXPECT_TRUE(dib.Es_Ok(1));
    EXPECT_EQ(dib.Es_Ok(2), c.potencia);
  }
}

TEST(DibIGTest, AsignaCopiesPixelsPaletteFormatAndAlpha) {
  uint32_t colores[2] = {0x112233, 0x445566};
  TDibIG pal;
  ASSERT_TRUE(pal.Crea(9, -2, 1, 2, colores));
  pal.SetPixel(8, 1, 1);
  TDibIG copia;
  ASSERT_TRUE(copia.Asigna(pal));
  EXPECT_EQ(copia.Height(), -2);
  EXPECT_EQ(copia.GetNumColorsPallete(), 2);
  EXPECT_EQ(copia.GetPixel(8, 1), RGB(0x44, 0x55, 0x66));

  TDibIG d16;
  ASSERT_TRUE(d16.Crea(3, 3, 16));
  ASSERT_TRUE(d16.CreaAlphaBuffer());
  d16.SetPixel(1, 1, RGB(80, 80, 80), 77);
  // The target already holds a 1-bit image with a palette, so this also proves that Asigna changes
  // depth and adds the alpha plane. The buffers must differ, since a shared one would tie the two
  // images together.
  ASSERT_TRUE(copia.Asigna(d16));
  EXPECT_EQ(copia.GetPixel(1, 1), RGB(80, 80, 80));
  ASSERT_TRUE(copia.Tiene_AlphaBuffer());
  EXPECT_EQ(copia.GetAlphaBits()[4 + 1], 77);
  EXPECT_NE(copia.GetBits(), d16.GetBits());
  // An empty source is refused before the target is touched, so copia keeps its width of 3.
  EXPECT_FALSE(copia.Asigna(TDibIG()));
  EXPECT_EQ(copia.Width(), 3);
}

TEST(DibIGTest, DesplazaMovesBytesAndWrapsRows) {
  TDibIG dib;
  ASSERT_TRUE(dib.Crea(4, 3, 8));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) dib.SetPixel(x, y, 10 * y + x);
  // The shift is one distance over the whole buffer, 1 * 4 + 1 = 5 bytes. Offset 3, pixel (3, 0),
  // therefore moves to offset 8, pixel (0, 2), and crosses a row end on the way.
  dib.Desplaza(1, 1);
  // Five bytes towards the end: one row and one pixel.
  EXPECT_EQ(dib.GetPixelIndex(1, 1), 0u);
  EXPECT_EQ(dib.GetPixelIndex(0, 2), 3u);
  EXPECT_EQ(dib.GetPixelIndex(3, 2), 12u);
  // Vacated bytes keep their content.
  EXPECT_EQ(dib.GetPixelIndex(0, 0), 0u);
  EXPECT_EQ(dib.GetPixelIndex(0, 1), 10u);
  // Five rows are 20 bytes, more than the 12 in the image, so nothing moves.
  dib.Desplaza(0, -5);
  EXPECT_EQ(dib.GetPixelIndex(0, 2), 3u);
  TDibIG d16;
  ASSERT_TRUE(d16.Crea(2, 2, 16));
  d16.SetPixel(0, 0, 5);
  d16.Desplaza(1, 0);
  EXPECT_EQ(d16.GetPixelIndex(0, 0), 5u);
}

TEST(DibIGTest, Crea3WorksOnTheCallersMemory) {
  // Declared before dib, so it is destroyed after it and outlives the image that points into it.
  // The 0xEE filling makes untouched bytes recognisable.
  std::vector<uint8_t> memoria(3 * 40, 0xEE);
  TDibIG dib;
  // A row of 10 pixels at 24 bits needs 30 bytes, so a stride of 29 is refused while 40 is taken
  // as given and not reduced to the usual padding.
  EXPECT_FALSE(dib.Crea3(10, 3, 24, 0, nullptr, memoria.data(), 29));
  ASSERT_TRUE(dib.Crea3(10, 3, 24, 0, nullptr, memoria.data(), 40));
  EXPECT_EQ(dib.LineSizeBytes(), 40);
  EXPECT_EQ(dib.GetBits(), memoria.data());
  dib.SetPixel(1, 2, RGB(1, 2, 3), -1);
  // Row 2 starts at 2 * 40 = 80 and pixel 1 is 3 bytes further. Blue comes first, at 83, and red
  // last, at 85.
  EXPECT_EQ(memoria[80 + 3], 3);
  EXPECT_EQ(memoria[80 + 5], 1);
  EXPECT_EQ(dib.GetPixel(1, 2), RGB(1, 2, 3));
  dib.SetAllBytes8(0);
  // The padding beyond the row's own bytes is the caller's.
  EXPECT_EQ(memoria[39], 0xEE);
  // Deletea lets go of the memory without freeing it, so the vector can still be read and holds
  // the zeros written before.
  dib.Deletea();
  EXPECT_EQ(memoria[0], 0);
}

TEST(DibIGTest, TheShellImageLoaderIsNotThere) {
  TDibIG dib;
  ASSERT_TRUE(dib.Crea(2, 2, 24));
  DString error;
  EXPECT_FALSE(dib.Crea_Usando_SHLoadImageFile("\\tmp\\foto.jpg", error));
  EXPECT_STREQ(error.c_str(), "error in loadImageFile jpg");
  EXPECT_TRUE(dib.Crea_de_hBitmap());
  EXPECT_TRUE(dib.Es_Vacio(15));
}

class FiltroInvertido : public TFiltroDib {
 public:
  explicit FiltroInvertido(int acepta) : acepta_(acepta) {}
  bool Needs_Neighbours(int) override { return false; }
  bool Apply(TDibIG const& origen, TDibIG& destino, VectorP<TDibIG>* vecinos, double escala, TMonitorProc* monitor,
             int tipo) override {
    EXPECT_EQ(vecinos, nullptr);
    EXPECT_EQ(escala, 1.0);
    EXPECT_EQ(monitor, nullptr);
    EXPECT_EQ(tipo, 1);
    if (!destino.Crea(origen.Width(), origen.Height(), 8, 256)) return false;
    for (int y = 0; y < origen.AHeight(); ++y)
      for (int x = 0; x < origen.Width(); ++x) destino.SetPixel(x, y, 255 - static_cast<int>(origen.GetPixelIndex(x, y) & 0xFF));
    return true;
  }
  int Accepts(TDibIG const&) override { return acepta_; }

 private:
  int acepta_;
};

TEST(DibIGTest, AplicaFiltroReplacesTheImageWhenTheFilterTakesIt) {
  TDibIG dib;
  ASSERT_TRUE(dib.Crea(2, 2, 16));
  dib.SetPixel(1, 1, 5);
  FiltroInvertido rechaza(0);
  // Accepts returns 0, which stops Aplica_Filtro before Apply and leaves the image at 16 bits.
  // With 16 the result takes the image's place: index 5 becomes 255 - 5 = 250 at 8 bits.
  EXPECT_FALSE(dib.Aplica_Filtro(&rechaza));
  EXPECT_EQ(dib.Bits_Per_Pixel(), 16);
  FiltroInvertido acepta(16);
  EXPECT_TRUE(dib.Aplica_Filtro(&acepta));
  EXPECT_EQ(dib.Bits_Per_Pixel(), 8);
  EXPECT_EQ(dib.GetPixelIndex(1, 1), 250u);
  EXPECT_EQ(dib.GetPixelIndex(0, 0), 255u);
  TDibIG vacio;
  EXPECT_FALSE(vacio.Aplica_Filtro(&acepta));
}

TEST(DibIGTest, TheBaseVirtualOperations) {
  TDibIG dib;
  ASSERT_TRUE(dib.Crea(2, 2, 24));
  dib.SetPixel(1, 0, RGB(9, 8, 7), -1);
  TParamsSubTDib p;
  EXPECT_EQ(dib.GetPixel_Ex(1, 0, p), RGB(9, 8, 7));
  EXPECT_FALSE(dib.RecellImage());
  EXPECT_FALSE(dib.EsDinamico());
  TRectIG origen(0, 0, 2, 2);
  // The base version makes nothing and must leave the source rectangle as it was, which the check
  // on right confirms.
  EXPECT_FALSE(dib.Genera_SubTdib2(TRectIG(0, 0, 1, 1), origen, p));
  EXPECT_EQ(origen.right, 2);
}

TEST(DibIGTest, ParamsSubTDibDefaults) {
  TParamsSubTDib p;
  EXPECT_EQ(p.dib, nullptr);
  EXPECT_EQ(p.multithread, 1);
  EXPECT_EQ(p.calidad_media, 1.0);
  EXPECT_EQ(p.escala_tile, -1.0);
  EXPECT_EQ(p.mostrar_progreso, 1);
  EXPECT_EQ(p.flag_primero, 0);
  EXPECT_EQ(p.solo_buscar, 0);
  EXPECT_EQ(p.leer_en_temporal, 1);
  EXPECT_EQ(p.usar_transformacion_2d, 0);
  EXPECT_EQ(p.valor_display, 255);
  EXPECT_EQ(p.modo_sombreado, 1);
  EXPECT_EQ(p.escala, 1.0f);
  EXPECT_EQ(p.geometria_vista[9], 0.0);
  EXPECT_EQ(p.ultimo_flag, 1);
  // The copy must carry the text over as well as the plain fields.
  p.texto = "x";
  TParamsSubTDib copia(p);
  EXPECT_STREQ(copia.texto.c_str(), "x");
}

}  // namespace
