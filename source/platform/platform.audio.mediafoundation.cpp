#include "platform/platform.audio.mediafoundation.h"

#ifdef _WIN32

#include <windows.h>
// Only the declarations: the definitions below take the import library's place.
#include <mfapi.h>
#include <mfidl.h>
#include <wmcodecdsp.h>

namespace {

// MFPlat.dll's entry points, found once; a null one fails its call as the DLL's absence does.
struct TMediaFoundation {
  decltype(&MFStartup) startup = nullptr;
  decltype(&MFShutdown) shutdown = nullptr;
  decltype(&MFCreateMediaType) createMediaType = nullptr;
  decltype(&MFCreateSample) createSample = nullptr;
  decltype(&MFCreateMemoryBuffer) createMemoryBuffer = nullptr;

  bool Complete() const {
    return startup && shutdown && createMediaType && createSample && createMemoryBuffer;
  }
};

template <class Function>
void Find(HMODULE dll, const char* name, Function& function) {
  function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(dll, name)));
}

const TMediaFoundation& MediaFoundation() {
  static const TMediaFoundation bound = [] {
    TMediaFoundation functions;
    // Only the system's own copy: never one that lies beside the program or in the working folder.
    HMODULE dll = LoadLibraryExW(L"mfplat.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (dll != nullptr) {
      Find(dll, "MFStartup", functions.startup);
      Find(dll, "MFShutdown", functions.shutdown);
      Find(dll, "MFCreateMediaType", functions.createMediaType);
      Find(dll, "MFCreateSample", functions.createSample);
      Find(dll, "MFCreateMemoryBuffer", functions.createMemoryBuffer);
    }
    return functions;
  }();
  return bound;
}

const HRESULT kMissing = HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);

}  // namespace

STDAPI MFStartup(ULONG version, DWORD flags) {
  const auto function = MediaFoundation().startup;
  return function ? function(version, flags) : kMissing;
}

STDAPI MFShutdown() {
  const auto function = MediaFoundation().shutdown;
  return function ? function() : kMissing;
}

STDAPI MFCreateMediaType(IMFMediaType** type) {
  const auto function = MediaFoundation().createMediaType;
  if (function) {
    return function(type);
  }
  *type = nullptr;
  return kMissing;
}

STDAPI MFCreateSample(IMFSample** sample) {
  const auto function = MediaFoundation().createSample;
  if (function) {
    return function(sample);
  }
  *sample = nullptr;
  return kMissing;
}

STDAPI MFCreateMemoryBuffer(DWORD maxLength, IMFMediaBuffer** buffer) {
  const auto function = MediaFoundation().createMemoryBuffer;
  if (function) {
    return function(maxLength, buffer);
  }
  *buffer = nullptr;
  return kMissing;
}

// RtAudio checks none of these results: its WASAPI thread would use the missing objects. So
// WASAPI is only opened where all of them are there, the resampler object (a separate DLL
// registered with COM) included.
std::string WasapiResamplerMissing() {
  static const std::string missing = []() -> std::string {
    if (!MediaFoundation().Complete()) {
      return "Media Foundation (MFPlat.dll)";
    }
    // Any apartment will do for one creation; one this thread already has is kept.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IUnknown* resampler = nullptr;
    const bool created =
        SUCCEEDED(CoCreateInstance(CLSID_CResamplerMediaObject, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IUnknown, reinterpret_cast<void**>(&resampler)));
    if (resampler != nullptr) {
      resampler->Release();
    }
    if (SUCCEEDED(com)) {
      CoUninitialize();
    }
    return created ? "" : "Media Foundation's resampler";
  }();
  return missing;
}

#else

std::string WasapiResamplerMissing() {
  return "";
}

#endif
