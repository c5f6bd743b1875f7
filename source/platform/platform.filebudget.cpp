#include "platform/platform.filebudget.h"

#include <algorithm>
#include <atomic>

namespace {

std::atomic<int64_t> total{kFileBudgetBytes};
std::atomic<int64_t> charged{0};

}  // namespace

int64_t PictureCost(int64_t width, int64_t height) {
  return std::max<int64_t>(width, 0) * std::max<int64_t>(height, 0) * kPictureBytesPerPixel;
}

bool ChargeFileBudget(int64_t bytes) {
  bytes = std::max<int64_t>(bytes, 0);
  int64_t held = charged.load();
  do {
    if (bytes > total.load() - held) {
      return false;
    }
  } while (!charged.compare_exchange_weak(held, held + bytes));
  return true;
}

void RefundFileBudget(int64_t bytes) {
  charged -= std::clamp<int64_t>(bytes, 0, charged.load());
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

void ResetFileBudgetForTests() {
  charged = 0;
}

TFileBudgetOverride::TFileBudgetOverride(int64_t newTotal)
    : _total(total.exchange(newTotal)), _charged(charged.exchange(0)) {}

TFileBudgetOverride::~TFileBudgetOverride() {
  total = _total;
  charged = _charged;
}
