#pragma once

#ifdef _WIN32
#include <windows.h>
#endif

namespace brindlepot::test {

// Whether this Windows program runs under Wine, for the few behaviours where Wine differs from
// Windows and a test must say so instead of failing.
inline bool running_under_wine() {
#ifdef _WIN32
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
  return false;
#endif
}

}  // namespace brindlepot::test
