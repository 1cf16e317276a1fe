#include "core/base/named_thread.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#endif

namespace brindlepot::core {
namespace {

thread_local std::string t_thread_name;

#ifdef _WIN32
std::wstring widen(std::string_view text) {
  if (text.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

void set_os_name(std::string_view name) {
  // SetThreadDescription appeared in Windows 10 1607; look it up so older systems still run.
  using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
  static const auto set_description = reinterpret_cast<SetDescription>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetThreadDescription")));
  if (set_description != nullptr) {
    const std::wstring wide = widen(name);
    set_description(GetCurrentThread(), wide.c_str());
  }
}
#else
void set_os_name(std::string_view name) {
  pthread_setname_np(pthread_self(), os_thread_name(name).c_str());
}
#endif

}  // namespace

std::string os_thread_name(std::string_view name) {
#ifdef _WIN32
  return std::string(name);  // Windows keeps the whole description
#else
  if (name.size() <= kOsThreadNameLimit) return std::string(name);
  std::size_t cut = kOsThreadNameLimit;
  // Back up over UTF-8 continuation bytes so the cut lands on a character boundary.
  while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
  return std::string(name.substr(0, cut));
#endif
}

const std::string& current_thread_name() { return t_thread_name; }

void name_current_thread(std::string_view name) {
  t_thread_name.assign(name);
  set_os_name(name);
}

}  // namespace brindlepot::core
