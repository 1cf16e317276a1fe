#include "windows/private_files.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <expected>
#include <system_error>
#include <vector>

namespace brindlepot::windows {
namespace {

platform::PlatformError os_error(DWORD error) {
  return platform::PlatformError::os(std::error_code(static_cast<int>(error), std::system_category()).message());
}

class Win32HeldFile final : public platform::HeldFile {
 public:
  explicit Win32HeldFile(HANDLE handle) : handle_(handle) {}
  ~Win32HeldFile() override { CloseHandle(handle_); }
  Win32HeldFile(const Win32HeldFile&) = delete;
  Win32HeldFile& operator=(const Win32HeldFile&) = delete;

  platform::PlatformResult<std::size_t> read(std::span<std::uint8_t> buffer) override {
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(buffer.size(), 1u << 30));
    DWORD got = 0;
    if (!ReadFile(handle_, buffer.data(), want, &got, nullptr)) return std::unexpected(os_error(GetLastError()));
    return static_cast<std::size_t>(got);
  }

 private:
  HANDLE handle_;
};

// The SID of the user this process runs as.
std::expected<std::vector<std::uint8_t>, DWORD> current_user_sid() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return std::unexpected(GetLastError());
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<std::uint8_t> buffer(size);
  const bool read = size != 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size);
  const DWORD error = GetLastError();
  CloseHandle(token);
  if (!read) return std::unexpected(error);
  const PSID sid = reinterpret_cast<const TOKEN_USER*>(buffer.data())->User.Sid;
  const auto* first = static_cast<const std::uint8_t*>(sid);
  return std::vector<std::uint8_t>(first, first + GetLengthSid(sid));
}

std::expected<std::vector<std::uint8_t>, DWORD> well_known_sid(WELL_KNOWN_SID_TYPE type) {
  std::vector<std::uint8_t> sid(SECURITY_MAX_SID_SIZE);
  DWORD size = static_cast<DWORD>(sid.size());
  if (!CreateWellKnownSid(type, nullptr, sid.data(), &size)) return std::unexpected(GetLastError());
  sid.resize(size);
  return sid;
}

}  // namespace

platform::PlatformResult<std::filesystem::path> Win32PrivateFiles::temporary_folder() const {
  std::array<wchar_t, MAX_PATH + 2> buffer{};
  const DWORD length = GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
  if (length == 0 || length >= buffer.size()) return std::unexpected(os_error(GetLastError()));
  return std::filesystem::path(std::wstring(buffer.data(), length));
}

platform::PlatformResult<> Win32PrivateFiles::create_private_folder(const std::filesystem::path& path) const {
  auto user = current_user_sid();
  auto system = well_known_sid(WinLocalSystemSid);
  auto administrators = well_known_sid(WinBuiltinAdministratorsSid);
  if (!user) return std::unexpected(os_error(user.error()));
  if (!system) return std::unexpected(os_error(system.error()));
  if (!administrators) return std::unexpected(os_error(administrators.error()));
  const std::array<std::vector<std::uint8_t>*, 3> sids{&*user, &*system, &*administrators};

  DWORD acl_size = sizeof(ACL);
  for (const auto* sid : sids) acl_size += sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + static_cast<DWORD>(sid->size());
  std::vector<std::uint8_t> acl_buffer(acl_size);
  auto* acl = reinterpret_cast<ACL*>(acl_buffer.data());
  if (!InitializeAcl(acl, acl_size, ACL_REVISION)) return std::unexpected(os_error(GetLastError()));
  for (auto* sid : sids) {
    if (!AddAccessAllowedAceEx(acl, ACL_REVISION, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE, GENERIC_ALL,
                               sid->data())) {
      return std::unexpected(os_error(GetLastError()));
    }
  }
  SECURITY_DESCRIPTOR descriptor;
  if (!InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) ||
      !SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE) ||
      // Protected, so nothing the temporary folder grants others is inherited.
      !SetSecurityDescriptorControl(&descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED)) {
    return std::unexpected(os_error(GetLastError()));
  }
  SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), &descriptor, FALSE};
  // Fails with ERROR_ALREADY_EXISTS for anything of that name, a link included.
  if (!CreateDirectoryW(path.c_str(), &attributes)) return std::unexpected(os_error(GetLastError()));
  return {};
}

platform::PlatformResult<std::unique_ptr<platform::HeldFile>> Win32PrivateFiles::hold_for_reading(
    const std::filesystem::path& file) const {
  const HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::unexpected(os_error(GetLastError()));
  return std::make_unique<Win32HeldFile>(handle);
}

}  // namespace brindlepot::windows
