// The Windows build's run-time binding of Media Foundation.
#include <gtest/gtest.h>
#include <windows.h>
// The platform layer's definitions of these stand in for MFPlat.dll's import library.
#include <mfapi.h>
#include <mfidl.h>

namespace {

// The bound functions reach Media Foundation (Wine has it) with their arguments and results
// intact: a media type, a buffer of the asked length and a sample that takes it.
TEST(MediaFoundation, BoundFunctionsReachTheSystemLibrary) {
  if (GetModuleHandleW(L"mfplat.dll") == nullptr && LoadLibraryW(L"mfplat.dll") == nullptr) {
    GTEST_SKIP() << "no Media Foundation on this system";
  }
  ASSERT_EQ(MFStartup(MF_VERSION, MFSTARTUP_NOSOCKET), S_OK);
  IMFMediaType* type = nullptr;
  ASSERT_EQ(MFCreateMediaType(&type), S_OK);
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(type->SetUINT32(MF_MT_AUDIO_NUM_CHANNELS, 2), S_OK);
  UINT32 channels = 0;
  EXPECT_EQ(type->GetUINT32(MF_MT_AUDIO_NUM_CHANNELS, &channels), S_OK);
  EXPECT_EQ(channels, 2u);
  type->Release();

  IMFMediaBuffer* buffer = nullptr;
  ASSERT_EQ(MFCreateMemoryBuffer(4096, &buffer), S_OK);
  DWORD length = 0;
  EXPECT_EQ(buffer->GetMaxLength(&length), S_OK);
  EXPECT_EQ(length, 4096u);
  IMFSample* sample = nullptr;
  ASSERT_EQ(MFCreateSample(&sample), S_OK);
  EXPECT_EQ(sample->AddBuffer(buffer), S_OK);
  DWORD buffers = 0;
  EXPECT_EQ(sample->GetBufferCount(&buffers), S_OK);
  EXPECT_EQ(buffers, 1u);
  sample->Release();
  buffer->Release();
  EXPECT_EQ(MFShutdown(), S_OK);
}

}  // namespace
