#pragma once

// The Windows data types and constants that the engine and the application exchange, with our own
// definitions. Only what some caller uses is declared; each group of declarations has its own section.

#include <cstdint>

// ---- Wait results and time-outs ----------------------------------------------------------------

// A time-out that never runs out; a caller passing -1 as a 32-bit unsigned time-out means the same.
constexpr uint32_t INFINITE = 0xFFFFFFFFu;

// What a wait on an event or a thread answers.
constexpr uint32_t WAIT_OBJECT_0 = 0x00000000u;
constexpr uint32_t WAIT_ABANDONED = 0x00000080u;
constexpr uint32_t WAIT_TIMEOUT = 0x00000102u;
constexpr uint32_t WAIT_FAILED = 0xFFFFFFFFu;

// ---- System time -------------------------------------------------------------------------------

// A calendar date and time as the system exchanges it (the time-zone records of "timezones.dat" hold
// two of them): eight 16-bit words, the weekday with Sunday 0.
struct SYSTEMTIME {
  uint16_t wYear;
  uint16_t wMonth;
  uint16_t wDayOfWeek;
  uint16_t wDay;
  uint16_t wHour;
  uint16_t wMinute;
  uint16_t wSecond;
  uint16_t wMilliseconds;
};

// ---- Fonts -------------------------------------------------------------------------------------

// The length of a font's face name, its terminating NUL included.
constexpr int LF_FACESIZE = 32;

// A font description as the system exchanges it; settings store it in their font text and the font
// object keeps one as its first member.
struct LOGFONTW {
  int32_t lfHeight;
  int32_t lfWidth;
  int32_t lfEscapement;
  int32_t lfOrientation;
  int32_t lfWeight;
  uint8_t lfItalic;
  uint8_t lfUnderline;
  uint8_t lfStrikeOut;
  uint8_t lfCharSet;
  uint8_t lfOutPrecision;
  uint8_t lfClipPrecision;
  uint8_t lfQuality;
  uint8_t lfPitchAndFamily;
  char16_t lfFaceName[LF_FACESIZE];
};
using tagLOGFONTW = LOGFONTW;
// The system's layout: five 32-bit fields, eight bytes, 32 UTF-16 units.
static_assert(sizeof(LOGFONTW) == 92, "LOGFONTW keeps the system's size");

// ---- Screen geometry ---------------------------------------------------------------------------

// A rectangle and a point of pixel space as the system exchanges them; the engine's own rectangle
// and point share these layouts.
struct tagRECT {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};
using RECT = tagRECT;

struct tagPOINT {
  int32_t x;
  int32_t y;
};
using POINT = tagPOINT;

// ---- Drawing surfaces --------------------------------------------------------------------------

// The surface a drawing context paints on (the window's surface or a memory image); null is none.
struct HDC__;
using HDC = HDC__*;

// ---- Bitmaps ------------------------------------------------------------------------------------

// The header of a device-independent bitmap as BMP files and bitmaps exchange it: 40 bytes, no
// padding. A negative height is a top-down bitmap.
#pragma pack(push, 2)
struct BITMAPINFOHEADER {
  uint32_t biSize;
  int32_t biWidth;
  int32_t biHeight;
  uint16_t biPlanes;
  uint16_t biBitCount;
  uint32_t biCompression;
  uint32_t biSizeImage;
  int32_t biXPelsPerMeter;
  int32_t biYPelsPerMeter;
  uint32_t biClrUsed;
  uint32_t biClrImportant;
};
#pragma pack(pop)
static_assert(sizeof(BITMAPINFOHEADER) == 40, "BITMAPINFOHEADER keeps the system's size");

// A palette entry: blue, green, red, a reserved zero.
struct RGBQUAD {
  uint8_t rgbBlue;
  uint8_t rgbGreen;
  uint8_t rgbRed;
  uint8_t rgbReserved;
};
static_assert(sizeof(RGBQUAD) == 4, "RGBQUAD keeps the system's size");

// Compressions of a bitmap header: plain rows, or rows whose pixels three colour masks describe.
constexpr uint32_t BI_RGB = 0;
constexpr uint32_t BI_BITFIELDS = 3;

// ---- Windows -----------------------------------------------------------------------------------

// A window of the platform's window service; null is no window (a box without owner).
struct HWND__;
using HWND = HWND__*;
// The files of one drop and the client point they were dropped at.
struct HDROP__;
using HDROP = HDROP__*;
// The program instance the application hands to the engine; only stored.
using HINSTANCE = void*;

// Buttons of a message box.
constexpr uint32_t MB_OK = 0x0000u;

// Window messages: the posted queue of the platform's window service (platform/window_surface.h).
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
struct MSG {
  HWND hwnd;
  uint32_t message;
  WPARAM wParam;
  LPARAM lParam;
  uint32_t time;
  POINT pt;
};
constexpr uint32_t WM_DESTROY = 0x0002u;
constexpr uint32_t WM_CLOSE = 0x0010u;
// The client size in the second parameter: width in the low word, height in the high word.
constexpr uint32_t WM_SIZE = 0x0005u;
// The first parameter's low word: WA_INACTIVE, WA_ACTIVE or WA_CLICKACTIVE.
constexpr uint32_t WM_ACTIVATE = 0x0006u;
constexpr uint32_t WM_PAINT = 0x000Fu;
constexpr uint32_t WM_QUIT = 0x0012u;
constexpr uint32_t WM_ERASEBKGND = 0x0014u;
// Keys: the virtual key in the first parameter; characters: the UTF-16 unit.
constexpr uint32_t WM_KEYDOWN = 0x0100u;
constexpr uint32_t WM_KEYUP = 0x0101u;
constexpr uint32_t WM_CHAR = 0x0102u;
constexpr uint32_t WM_SYSKEYDOWN = 0x0104u;
constexpr uint32_t WM_SYSKEYUP = 0x0105u;
constexpr uint32_t WM_COMMAND = 0x0111u;
// The timer's id in the first parameter.
constexpr uint32_t WM_TIMER = 0x0113u;
// Pointer messages: the buttons down (MK_*) in the first parameter, the client point in the second
// (x in the low, y in the high signed 16 bits); the wheel's delta in the first parameter's high word
// and the screen point in the second.
constexpr uint32_t WM_MOUSEMOVE = 0x0200u;
constexpr uint32_t WM_LBUTTONDOWN = 0x0201u;
constexpr uint32_t WM_LBUTTONUP = 0x0202u;
constexpr uint32_t WM_LBUTTONDBLCLK = 0x0203u;
constexpr uint32_t WM_RBUTTONDOWN = 0x0204u;
constexpr uint32_t WM_RBUTTONUP = 0x0205u;
constexpr uint32_t WM_MBUTTONDOWN = 0x0207u;
constexpr uint32_t WM_MBUTTONUP = 0x0208u;
constexpr uint32_t WM_MOUSEWHEEL = 0x020Au;
// Files dropped on the window: the drop's handle in the first parameter (read with plat::DragQueryFile*,
// released with plat::DragFinish by the window that takes the message).
constexpr uint32_t WM_DROPFILES = 0x0233u;
constexpr uint32_t WM_USER = 0x0400u;
constexpr int WA_INACTIVE = 0;
constexpr int WA_ACTIVE = 1;
constexpr int WA_CLICKACTIVE = 2;
constexpr WPARAM MK_LBUTTON = 0x0001u;
constexpr WPARAM MK_RBUTTON = 0x0002u;
constexpr WPARAM MK_SHIFT = 0x0004u;
constexpr WPARAM MK_CONTROL = 0x0008u;
constexpr WPARAM MK_MBUTTON = 0x0010u;
// One notch of the wheel.
constexpr int WHEEL_DELTA = 120;

// ShowWindow's commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_RESTORE = 9;

// ---- Virtual keys ------------------------------------------------------------------------------

// Letters and digits are their upper-case ASCII codes ('A'..'Z', '0'..'9').
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;
constexpr int VK_CAPITAL = 0x14;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_NUMPAD0 = 0x60;
constexpr int VK_MULTIPLY = 0x6A;
constexpr int VK_ADD = 0x6B;
constexpr int VK_SUBTRACT = 0x6D;
// The main keyboard's "+" (the "=" key of many layouts) and "-".
constexpr int VK_OEM_PLUS = 0xBB;
constexpr int VK_OEM_MINUS = 0xBD;
constexpr int VK_DECIMAL = 0x6E;
constexpr int VK_DIVIDE = 0x6F;
constexpr int VK_F1 = 0x70;
constexpr int VK_F11 = 0x7A;
constexpr int VK_F12 = 0x7B;
constexpr int VK_NUMLOCK = 0x90;
constexpr int VK_SCROLL = 0x91;
constexpr uint32_t PM_NOREMOVE = 0x0000u;
constexpr uint32_t PM_REMOVE = 0x0001u;

// ---- Menus -------------------------------------------------------------------------------------

// A menu made by the platform's menu service (platform/menu.h); null is no menu.
struct HMENU__;
using HMENU = HMENU__*;

// Kinds and flags of menu items, and how an item is named when it is removed.
constexpr uint32_t MF_STRING = 0x0000u;
constexpr uint32_t MF_GRAYED = 0x0001u;
constexpr uint32_t MF_CHECKED = 0x0008u;
constexpr uint32_t MF_SEPARATOR = 0x0800u;
constexpr uint32_t MF_BYCOMMAND = 0x0000u;
constexpr uint32_t MF_BYPOSITION = 0x0400u;

// ---- Registry ----------------------------------------------------------------------------------

// Types of registry values.
constexpr uint32_t REG_NONE = 0;
constexpr uint32_t REG_SZ = 1;
constexpr uint32_t REG_BINARY = 3;
constexpr uint32_t REG_DWORD = 4;

// ---- Text -------------------------------------------------------------------------------------

// Text alignment of a device context: horizontal in the low bits, vertical above.
constexpr int TA_LEFT = 0;
constexpr int TA_RIGHT = 2;
constexpr int TA_CENTER = 6;
constexpr int TA_TOP = 0;
constexpr int TA_BOTTOM = 8;
constexpr int TA_BASELINE = 24;

// Format flags of DrawText.
constexpr int DT_LEFT = 0x0000;
constexpr int DT_CENTER = 0x0001;
constexpr int DT_RIGHT = 0x0002;
constexpr int DT_VCENTER = 0x0004;
constexpr int DT_BOTTOM = 0x0008;
constexpr int DT_WORDBREAK = 0x0010;
constexpr int DT_SINGLELINE = 0x0020;
constexpr int DT_NOCLIP = 0x0100;
constexpr int DT_CALCRECT = 0x0400;
constexpr int DT_NOPREFIX = 0x0800;
// A line that does not fit ends with "..." after the last characters that fit with it.
constexpr int DT_WORD_ELLIPSIS = 0x40000;

// ---- Window styles -----------------------------------------------------------------------------

// Which style word of a window GetWindowLongW and SetWindowLongW read and write.
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
// A window without border or caption; a window that is shown.
constexpr uint32_t WS_POPUP = 0x80000000u;
constexpr uint32_t WS_VISIBLE = 0x10000000u;
// Of the extended style: the caption carries an OK button (kept for the toolkit to read).
constexpr uint32_t WS_EX_CAPTIONOKBTN = 0x80000000u;

// ---- Input panel -------------------------------------------------------------------------------

// SipShowIM: show or hide the input panel.
constexpr uint32_t SIPF_OFF = 0x00000000u;
constexpr uint32_t SIPF_ON = 0x00000001u;
// SHSipPreference's states: the panel up, the panel down.
constexpr int SIP_UP = 0;
constexpr int SIP_DOWN = 1;

// What SipGetInfo fills about the input panel; `cbSize` is set by the caller.
struct SIPINFO {
  uint32_t cbSize;
  uint32_t fdwFlags;
  RECT rcVisibleDesktop;
  RECT rcSipRect;
  uint32_t dwImDataSize;
  void* pvImData;
};

// What SHInitDialog takes: which fields count, the dialog, how it is laid out.
struct SHINITDLGINFO {
  uint32_t dwMask;
  HWND hDlg;
  uint32_t dwFlags;
};

// ---- Display power -----------------------------------------------------------------------------

// ExtEscape's escapes: whether an escape is supported (its number as the input), and the display's
// power state set and read.
constexpr int QUERYESCSUPPORT = 8;
constexpr int SETPOWERMANAGEMENT = 6147;
constexpr int GETPOWERMANAGEMENT = 6148;
// Power states of the record: on and off (D0 and D4).
constexpr uint32_t VideoPowerOn = 1;
constexpr uint32_t VideoPowerOff = 4;

// The record both power escapes exchange: 12 bytes, its own length first.
struct VIDEO_POWER_MANAGEMENT {
  uint32_t Length;
  uint32_t DPMSVersion;
  uint32_t PowerState;
};
static_assert(sizeof(VIDEO_POWER_MANAGEMENT) == 12, "VIDEO_POWER_MANAGEMENT keeps the system's size");

// ---- Power status ------------------------------------------------------------------------------

// ACLineStatus: off, on external power, unknown.
constexpr uint8_t AC_LINE_OFFLINE = 0;
constexpr uint8_t AC_LINE_ONLINE = 1;
constexpr uint8_t AC_LINE_UNKNOWN = 255;
// BatteryFlag bits; 128 and 255 say there is no battery or the system cannot tell.
constexpr uint8_t BATTERY_FLAG_HIGH = 1;
constexpr uint8_t BATTERY_FLAG_LOW = 2;
constexpr uint8_t BATTERY_FLAG_CRITICAL = 4;
constexpr uint8_t BATTERY_FLAG_CHARGING = 8;
constexpr uint8_t BATTERY_FLAG_NO_BATTERY = 128;
constexpr uint8_t BATTERY_FLAG_UNKNOWN = 255;
// A percentage or a time the system cannot tell.
constexpr uint8_t BATTERY_PERCENTAGE_UNKNOWN = 255;
constexpr uint32_t BATTERY_LIFE_UNKNOWN = 0xFFFFFFFFu;

// What GetSystemPowerStatusEx fills: 24 bytes.
struct SYSTEM_POWER_STATUS_EX {
  uint8_t ACLineStatus;
  uint8_t BatteryFlag;
  uint8_t BatteryLifePercent;
  uint8_t Reserved1;
  uint32_t BatteryLifeTime;
  uint32_t BatteryFullLifeTime;
  uint8_t Reserved2;
  uint8_t BackupBatteryFlag;
  uint8_t BackupBatteryLifePercent;
  uint8_t Reserved3;
  uint32_t BackupBatteryLifeTime;
  uint32_t BackupBatteryFullLifeTime;
};
static_assert(sizeof(SYSTEM_POWER_STATUS_EX) == 24, "SYSTEM_POWER_STATUS_EX keeps the system's size");

// What GetSystemPowerStatusEx2 fills: the same, then the battery's electrical values; 56 bytes.
struct SYSTEM_POWER_STATUS_EX2 {
  uint8_t ACLineStatus;
  uint8_t BatteryFlag;
  uint8_t BatteryLifePercent;
  uint8_t Reserved1;
  uint32_t BatteryLifeTime;
  uint32_t BatteryFullLifeTime;
  uint8_t Reserved2;
  uint8_t BackupBatteryFlag;
  uint8_t BackupBatteryLifePercent;
  uint8_t Reserved3;
  uint32_t BackupBatteryLifeTime;
  uint32_t BackupBatteryFullLifeTime;
  uint32_t BatteryVoltage;
  uint32_t BatteryCurrent;
  uint32_t BatteryAverageCurrent;
  uint32_t BatteryAverageInterval;
  uint32_t BatterymAHourConsumed;
  uint32_t BatteryTemperature;
  uint32_t BackupBatteryVoltage;
  uint8_t BatteryChemistry;
};
static_assert(sizeof(SYSTEM_POWER_STATUS_EX2) == 56, "SYSTEM_POWER_STATUS_EX2 keeps the system's size");
