#include "windows/data_protection.h"

#include <windows.h>

#include <dpapi.h>

#include <limits>

namespace brindlepot::windows {
namespace {

std::error_code last_error() { return {static_cast<int>(GetLastError()), std::system_category()}; }

// The output blob's memory belongs to the system allocator; it is wiped before being freed
// because it may hold the opened secret.
class OutputBlob {
 public:
  OutputBlob() = default;
  OutputBlob(const OutputBlob&) = delete;
  OutputBlob& operator=(const OutputBlob&) = delete;
  ~OutputBlob() {
    if (blob.pbData != nullptr) {
      SecureZeroMemory(blob.pbData, blob.cbData);
      LocalFree(blob.pbData);
    }
  }
  std::vector<std::uint8_t> bytes() const { return {blob.pbData, blob.pbData + blob.cbData}; }

  DATA_BLOB blob{0, nullptr};
};

std::expected<DATA_BLOB, std::error_code> input_blob(std::span<const std::uint8_t> data) {
  if (data.size() > std::numeric_limits<DWORD>::max()) return std::unexpected(std::make_error_code(std::errc::value_too_large));
  // The API takes a non-const pointer but does not write through it.
  return DATA_BLOB{static_cast<DWORD>(data.size()), const_cast<BYTE*>(data.data())};
}

}  // namespace

std::expected<std::vector<std::uint8_t>, std::error_code> protect_for_current_user(
    std::span<const std::uint8_t> secret) {
  auto in = input_blob(secret);
  if (!in) return std::unexpected(in.error());
  OutputBlob out;
  if (!CryptProtectData(&*in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out.blob)) {
    return std::unexpected(last_error());
  }
  return out.bytes();
}

std::expected<std::vector<std::uint8_t>, std::error_code> unprotect_for_current_user(
    std::span<const std::uint8_t> blob) {
  auto in = input_blob(blob);
  if (!in) return std::unexpected(in.error());
  OutputBlob out;
  if (!CryptUnprotectData(&*in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out.blob)) {
    return std::unexpected(last_error());
  }
  return out.bytes();
}

}  // namespace brindlepot::windows
