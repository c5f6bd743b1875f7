/*
 * Keeps one running sum of bytes in an atomic that all threads share. A TFileCharge raises it
 * through Take when it grows and subtracts when it shrinks or is released, so the sum moves only
 * by differences. The fallback flag is per thread and lifts the limit for that thread alone.
 */
#include "platform/platform.filebudget.h"

#include <algorithm>
#include <atomic>

namespace {

std::atomic<int64_t> total{kFileBudgetBytes};
std::atomic<int64_t> charged{0};
thread_local bool fallback = false;

bool Take(int64_t bytes) {
  int64_t held = charged.load();
  // A failed exchange reloads `held`, so the limit is checked again against the newer sum.
  do {
    // Subtracting avoids the overflow that `held + bytes` could hit with a huge request.
    if (!fallback && bytes > total.load() - held) {
      return false;
    }
  } while (!charged.compare_exchange_weak(held, held + bytes));
  return true;
}

}  // namespace

int64_t PictureCost(int64_t width, int64_t height) {
  return std::max<int64_t>(width, 0) * std::max<int64_t>(height, 0) * kPictureBytesPerPixel;
}

TFileCharge::~TFileCharge() {
  Release();
}

TFileCharge::TFileCharge(TFileCharge&& other) noexcept : _bytes(other._bytes) {
  other._bytes = 0;
}

TFileCharge& TFileCharge::operator=(TFileCharge&& other) noexcept {
  if (this != &other) {
    Release();
    _bytes = other._bytes;
    other._bytes = 0;
  }
  return *this;
}

bool TFileCharge::Settle(int64_t bytes) {
  bytes = std::max<int64_t>(bytes, 0);
  if (bytes > _bytes && !Take(bytes - _bytes)) {
    return false;
  }
  // Take has already added any growth: 30 to 100 subtracts 0 here, 100 to 30 gives back 70.
  charged -= std::max<int64_t>(_bytes - bytes, 0);
  _bytes = bytes;
  return true;
}

void TFileCharge::Release() {
  charged -= _bytes;
  _bytes = 0;
}

TSharedFileCharge ShareFileCharge(int64_t bytes) {
  auto charge = std::make_shared<TFileCharge>();
  if (!charge->Settle(bytes)) {
    return nullptr;
  }
  return charge;
}

int64_t FileBudgetCharged() {
  return charged.load();
}

int64_t FileBudgetTotal() {
  return total.load();
}

std::string FileBudgetState() {
  return "the files loaded hold " + std::to_string(FileBudgetCharged()) + " of at most " +
         std::to_string(FileBudgetTotal()) + " bytes";
}

TFileBudgetFallback::TFileBudgetFallback() : _outer(fallback) {
  fallback = true;
}

TFileBudgetFallback::~TFileBudgetFallback() {
  // Restoring the saved value, not false, keeps an enclosing scope in force.
  fallback = _outer;
}

TFileBudgetOverride::TFileBudgetOverride(int64_t newTotal)
    : _total(total.exchange(newTotal)), _charged(charged.exchange(0)) {}

TFileBudgetOverride::~TFileBudgetOverride() {
  total = _total;
  charged += _charged;
}
