#include "platform.gfx.screen.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <windows.h>

namespace {

BOOL CALLBACK TakeShown(HWND window, LPARAM found) {
  if (!IsWindowVisible(window)) {
    return TRUE;
  }
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

HWND ShownWindow() {
  HWND found = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), TakeShown, reinterpret_cast<LPARAM>(&found));
  return found;
}

// SDL's window of that handle; null where SDL has none. SDL numbers its windows from 1 and never
// gives a number twice; the program makes few.
SDL_Window* SdlWindowOf(HWND handle) {
  for (Uint32 id = 1; id < 1024; ++id) {
    SDL_Window* window = SDL_GetWindowFromID(id);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window && SDL_GetWindowWMInfo(window, &info) && info.info.win.window == handle) {
      return window;
    }
  }
  return nullptr;
}

}  // namespace

bool SizeShownWindowFromOutside(int width, int height) {
  // Through SDL, as the platform's window system code sizes it for a window manager's full
  // screen: Windows keeps a window that SDL made without a sizing frame at its size against any
  // other program's SetWindowPos.
  SDL_Window* window = SdlWindowOf(ShownWindow());
  if (!window) {
    return false;
  }
  SDL_SetWindowSize(window, width, height);
  RECT client{};
  GetClientRect(ShownWindow(), &client);
  return client.right == width && client.bottom == height;
}

std::vector<uint32_t> ShownWindowOnScreen(int& width, int& height) {
  width = height = 0;
  const HWND window = ShownWindow();
  RECT client{};
  POINT corner{0, 0};
  if (!window || !GetClientRect(window, &client) || !ClientToScreen(window, &corner) ||
      client.right <= 0 || client.bottom <= 0) {
    return {};
  }
  std::vector<uint32_t> pixels;
  const HDC screen = GetDC(nullptr);
  const HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = client.right;
  info.bmiHeader.biHeight = -client.bottom;  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap && bits) {
    const HGDIOBJ before = SelectObject(memory, bitmap);
    if (BitBlt(memory, 0, 0, client.right, client.bottom, screen, corner.x, corner.y,
               SRCCOPY | CAPTUREBLT)) {
      GdiFlush();
      // Blue, green, red and an unused byte in memory: 0xRRGGBB in the low bytes.
      const auto* read = static_cast<const uint32_t*>(bits);
      pixels.assign(read, read + static_cast<size_t>(client.right) * client.bottom);
      for (uint32_t& pixel : pixels) {
        pixel &= 0xFFFFFFu;
      }
      width = client.right;
      height = client.bottom;
    }
    SelectObject(memory, before);
    DeleteObject(bitmap);
  }
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return pixels;
}
