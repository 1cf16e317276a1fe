// Stands in for a program that reads its own command line (explorer): writes the command line it
// was started with, exactly, as UTF-8 to the file named by VELNOR_PROBE_OUT (through a temporary
// file, so a reader never sees half of it).
#include <windows.h>

#include <cstdio>
#include <string>

int main() {
  const wchar_t* out = _wgetenv(L"VELNOR_PROBE_OUT");
  if (out == nullptr) return 2;
  const wchar_t* line = GetCommandLineW();
  const int size = WideCharToMultiByte(CP_UTF8, 0, line, -1, nullptr, 0, nullptr, nullptr);
  std::string text(size > 0 ? size - 1 : 0, '\0');
  if (size > 1) WideCharToMultiByte(CP_UTF8, 0, line, -1, text.data(), size, nullptr, nullptr);
  const std::wstring temp = std::wstring(out) + L".part";
  std::FILE* file = _wfopen(temp.c_str(), L"wb");
  if (file == nullptr) return 1;
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
  return MoveFileExW(temp.c_str(), out, MOVEFILE_REPLACE_EXISTING) != 0 ? 0 : 1;
}
