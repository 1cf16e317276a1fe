// velnor.exe as Windows and a user meet it: the program file's header and resources (read as
// Explorer, the loader and the file properties read them), where its reports to a caller go, and
// the windows a plain start opens.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <filesystem>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/interface/art/app_icon.h"
#include "core/base/app_version.h"
#include "core/deployment.h"
#include "platform/image/png_image.h"
#include "platform/instance_guard.h"
#include "program_launch.h"
#include "support/eventually.h"
#include "support/temp_dir.h"
#include "windows/owned_handle.h"
#include "windows/utf16.h"

namespace brindlepot::windows {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

fs::path program() { return host_path(VELNOR_EXE); }

template <class T>
T read_at(const std::string& bytes, std::size_t offset) {
  T value{};
  if (offset + sizeof(T) <= bytes.size()) std::memcpy(&value, bytes.data() + offset, sizeof(T));
  return value;
}

// The version's three numbers.
std::vector<unsigned> version_numbers() {
  unsigned major = 0, minor = 0, patch = 0;
  EXPECT_EQ(std::sscanf(std::string(core::kAppVersion).c_str(), "%u.%u.%u", &major, &minor, &patch), 3);
  return {major, minor, patch};
}

TEST(VelnorProgramFile, IsA64BitWindowsGuiProgramWithResources) {
  const std::string file = read_file(program());
  const auto dos = read_at<IMAGE_DOS_HEADER>(file, 0);
  ASSERT_EQ(dos.e_magic, IMAGE_DOS_SIGNATURE);
  ASSERT_LE(static_cast<std::size_t>(dos.e_lfanew) + sizeof(IMAGE_NT_HEADERS64), file.size());
  const auto nt = read_at<IMAGE_NT_HEADERS64>(file, static_cast<std::size_t>(dos.e_lfanew));
  EXPECT_EQ(nt.Signature, IMAGE_NT_SIGNATURE);
  EXPECT_EQ(nt.FileHeader.Machine, IMAGE_FILE_MACHINE_AMD64);
  ASSERT_EQ(nt.OptionalHeader.Magic, IMAGE_NT_OPTIONAL_HDR64_MAGIC);
  // Not IMAGE_SUBSYSTEM_WINDOWS_CUI: Windows would open a console window beside the program.
  EXPECT_EQ(nt.OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
  EXPECT_GT(nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_RESOURCE].Size, 0u);
}

// The program file loaded as data, the way Explorer reads its resources.
class VelnorResources : public ::testing::Test {
 protected:
  void SetUp() override {
    module = LoadLibraryExW(program().wstring().c_str(), nullptr,
                            LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module, nullptr) << GetLastError();
  }
  void TearDown() override {
    if (module != nullptr) FreeLibrary(module);
  }

  std::span<const std::uint8_t> resource(LPCWSTR type, LPCWSTR name) const {
    HRSRC found = FindResourceW(module, name, type);
    if (found == nullptr) return {};
    HGLOBAL loaded = LoadResource(module, found);
    return {static_cast<const std::uint8_t*>(LockResource(loaded)), SizeofResource(module, found)};
  }

  HMODULE module = nullptr;
};

TEST_F(VelnorResources, TheManifestAsksForAdministratorRightsPerMonitorDpiAndCommonControlsSix) {
  const auto bytes = resource(RT_MANIFEST, MAKEINTRESOURCEW(1));
  ASSERT_FALSE(bytes.empty()) << "no manifest";
  const std::string manifest(bytes.begin(), bytes.end());
  for (const std::string_view element : {
           R"(<requestedExecutionLevel level="requireAdministrator" uiAccess="false"/>)",
           R"(<dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true/pm</dpiAware>)",
           R"(<dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">PerMonitorV2, PerMonitor</dpiAwareness>)",
           R"(<assemblyIdentity type="win32" name="Microsoft.Windows.Common-Controls" version="6.0.0.0" processorArchitecture="*" publicKeyToken="6595b64144ccf1df" language="*"/>)",
           // Windows 10 and 11 share this one.
           R"(<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>)",
       }) {
    EXPECT_NE(manifest.find(element), std::string::npos) << element;
  }

  // The system's own reader takes it: a manifest it refused would keep the program from starting.
  ACTCTXW request{};
  request.cbSize = sizeof(request);
  request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
  const std::wstring path = program().wstring();
  request.lpSource = path.c_str();
  request.lpResourceName = MAKEINTRESOURCEW(1);
  HANDLE context = CreateActCtxW(&request);
  ASSERT_NE(context, INVALID_HANDLE_VALUE) << GetLastError();
  ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION run_level{};
  EXPECT_TRUE(QueryActCtxW(0, context, nullptr, RunlevelInformationInActivationContext, &run_level,
                           sizeof(run_level), nullptr));
  EXPECT_EQ(run_level.RunLevel, ACTCTX_RUN_LEVEL_REQUIRE_ADMIN);
  EXPECT_FALSE(run_level.UiAccess);
  // Each setting in its namespace: the 2005 one is the default, dpiAwareness has the 2016 one.
  const struct {
    const wchar_t* space;
    const wchar_t* name;
    std::wstring_view value;
  } settings[] = {{nullptr, L"dpiAware", L"true/pm"},
                  {L"http://schemas.microsoft.com/SMI/2016/WindowsSettings", L"dpiAwareness",
                   L"PerMonitorV2, PerMonitor"}};
  for (const auto& setting : settings) {
    wchar_t value[64] = {};
    SIZE_T written = 0;
    EXPECT_TRUE(QueryActCtxSettingsW(0, context, setting.space, setting.name, value, 64, &written)) << GetLastError();
    EXPECT_EQ(std::wstring_view(value), setting.value);
  }
  ReleaseActCtx(context);
}

#pragma pack(push, 2)
// One image of an icon group (GRPICONDIRENTRY): like an icon file's entry, with a resource id in
// place of the offset.
struct GroupIconEntry {
  BYTE width;
  BYTE height;
  BYTE colours;
  BYTE reserved;
  WORD planes;
  WORD bits;
  DWORD bytes;
  WORD id;
};
#pragma pack(pop)

TEST_F(VelnorResources, OneIconGroupHoldsTheApplicationIconAndItsSmallerSizes) {
  std::vector<std::wstring> groups;
  EnumResourceNamesW(
      module, RT_GROUP_ICON,
      [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR out) -> BOOL {
        reinterpret_cast<std::vector<std::wstring>*>(out)->push_back(IS_INTRESOURCE(name) ? L"#" : name);
        return TRUE;
      },
      reinterpret_cast<LONG_PTR>(&groups));
  // The name the window toolkit looks up for its window class; the only group, so also the one
  // Explorer shows.
  ASSERT_EQ(groups, std::vector<std::wstring>{L"GLFW_ICON"});
  const auto group = resource(RT_GROUP_ICON, L"GLFW_ICON");
  ASSERT_GE(group.size(), 6u);
  WORD count = 0;
  std::memcpy(&count, group.data() + 4, sizeof(count));
  ASSERT_EQ(group.size(), 6u + count * sizeof(GroupIconEntry));

  std::set<unsigned> sides;
  for (WORD i = 0; i < count; ++i) {
    GroupIconEntry entry{};
    std::memcpy(&entry, group.data() + 6 + i * sizeof(GroupIconEntry), sizeof(entry));
    const unsigned side = entry.width == 0 ? 256 : entry.width;
    SCOPED_TRACE(side);
    sides.insert(side);
    EXPECT_EQ(entry.height, entry.width);
    EXPECT_EQ(entry.bits, 32u);
    const auto image = resource(RT_ICON, MAKEINTRESOURCEW(entry.id));
    ASSERT_EQ(image.size(), entry.bytes);
    // Windows makes an icon of each, of the size the group names.
    HICON icon = CreateIconFromResourceEx(const_cast<BYTE*>(image.data()), static_cast<DWORD>(image.size()), TRUE,
                                          0x00030000, static_cast<int>(side), static_cast<int>(side), LR_DEFAULTCOLOR);
    ASSERT_NE(icon, nullptr) << GetLastError();
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP colour{};
    GetObjectW(info.hbmColor, sizeof(colour), &colour);
    EXPECT_EQ(colour.bmWidth, static_cast<LONG>(side));
    EXPECT_EQ(colour.bmHeight, static_cast<LONG>(side));
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(icon);
    if (side == 256) {
      // The largest is the application icon itself, pixel for pixel.
      const auto png = platform::decode_png_rgba(image);
      ASSERT_TRUE(png.has_value()) << png.error().message();
      EXPECT_TRUE(*png == app::bundled_app_icon());
    }
  }
  EXPECT_EQ(sides, (std::set<unsigned>{16, 24, 32, 48, 64, 128, 256}));
}

// The version resource's text of `name`, in the resource's first language.
std::optional<std::string> version_text(std::span<const std::uint8_t> block, const wchar_t* name) {
  struct Language {
    WORD language;
    WORD code_page;
  }* languages = nullptr;
  UINT size = 0;
  if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&languages), &size) ||
      size < sizeof(Language)) {
    return std::nullopt;
  }
  wchar_t path[128] = {};
  swprintf(path, 128, L"\\StringFileInfo\\%04x%04x\\%ls", languages->language, languages->code_page, name);
  wchar_t* text = nullptr;
  if (!VerQueryValueW(block.data(), path, reinterpret_cast<void**>(&text), &size)) return std::nullopt;
  return to_utf8(std::wstring_view(text, wcsnlen(text, size)));
}

TEST(VelnorProgramFile, FilePropertiesShowTheProductItsVersionAndItsMaker) {
  const std::wstring path = program().wstring();
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  ASSERT_GT(size, 0u) << "no version resource";
  std::vector<std::uint8_t> block(size);
  ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, block.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT fixed_size = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixed_size));
  ASSERT_GE(fixed_size, sizeof(VS_FIXEDFILEINFO));
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  const std::vector<unsigned> version = version_numbers();
  for (const auto& [ms, ls] : {std::pair{fixed->dwFileVersionMS, fixed->dwFileVersionLS},
                               std::pair{fixed->dwProductVersionMS, fixed->dwProductVersionLS}}) {
    EXPECT_EQ(HIWORD(ms), version[0]);
    EXPECT_EQ(LOWORD(ms), version[1]);
    EXPECT_EQ(HIWORD(ls), version[2]);
    EXPECT_EQ(LOWORD(ls), 0u);
  }
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

  const struct {
    const wchar_t* name;
    std::string_view text;
  } fields[] = {
      {L"ProductName", "Velnor"},
      {L"FileDescription", "Velnor"},
      {L"ProductVersion", core::kAppVersion},
      {L"FileVersion", core::kAppVersion},
      {L"OriginalFilename", "velnor.exe"},
      {L"CompanyName", core::kCompanyName},
      {L"LegalCopyright", core::kLegalCopyright},
  };
  for (const auto& field : fields) {
    EXPECT_EQ(version_text(block, field.name), std::optional<std::string>(field.text)) << to_utf8(field.name);
  }
}

// Standard output and standard error of a program, gathered through one pipe.
struct Captured {
  std::string text;
  DWORD exit_code = STILL_ACTIVE;
};

Captured run_captured(const std::wstring& arguments) {
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  if (!CreatePipe(&read_end, &write_end, &inheritable, 0)) return {};
  Handle reader(read_end);
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  Process velnor = launch(program(), arguments, 0, write_end);
  CloseHandle(write_end);  // the program holds the only writing end now
  Captured captured;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(read_end, buffer, sizeof(buffer), &got, nullptr) && got > 0) captured.text.append(buffer, got);
  if (velnor.ended_within(60s)) captured.exit_code = velnor.exit_code();
  return captured;
}

std::string version_line() { return "velnor " + std::string(core::kAppVersion) + "\r\n"; }

TEST(VelnorProgramFile, ReportsGoToTheStreamsACallerRedirected) {
  const Captured version = run_captured(L"--version");
  EXPECT_EQ(version.exit_code, 0u);
  EXPECT_EQ(version.text, version_line());
  const Captured refused = run_captured(L"--frames 3");
  EXPECT_EQ(refused.exit_code, 2u);
  EXPECT_EQ(refused.text, "velnor: --frames goes with --screenshot\r\n");
}

// The characters of the console this process is attached to, row after row.
std::wstring console_text() {
  Handle output(CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr));
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (output.value == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(output.value, &info)) return {};
  std::wstring text(static_cast<std::size_t>(info.dwSize.X) * info.dwSize.Y, L' ');
  DWORD read = 0;
  ReadConsoleOutputCharacterW(output.value, text.data(), static_cast<DWORD>(text.size()), {0, 0}, &read);
  text.resize(read);
  return text;
}

TEST(VelnorProgramFile, TheVersionGoesToTheConsoleOfACallerThatDidNotRedirect) {
  // This test process becomes a caller in a command window of its own.
  FreeConsole();
  ASSERT_TRUE(AllocConsole()) << GetLastError();
  // Started as Windows starts a GUI program from a command window: without that console (Wine
  // would hand it over).
  Process velnor = launch(program(), L"--version", DETACHED_PROCESS);
  ASSERT_TRUE(velnor.ended_within(60s));
  EXPECT_EQ(velnor.exit_code(), 0u);
  const std::wstring shown = console_text();
  FreeConsole();
  EXPECT_NE(shown.find(to_wide("velnor " + std::string(core::kAppVersion))), std::wstring::npos)
      << "the console shows: " << to_utf8(shown.substr(0, 200));
}

// The file name of the program `process_id` runs, lower case; empty when it cannot be read.
std::wstring program_name_of(DWORD process_id) {
  Handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process_id));
  wchar_t path[MAX_PATH] = {};
  DWORD size = MAX_PATH;
  if (process.value == nullptr || !QueryFullProcessImageNameW(process.value, 0, path, &size)) return {};
  std::wstring name = fs::path(std::wstring(path, size)).filename().wstring();
  std::transform(name.begin(), name.end(), name.begin(), [](wchar_t c) { return std::towlower(c); });
  return name;
}

TEST(VelnorProgramFile, APlainStartOpensTheMainWindowAndNoConsole) {
  test::TempDir folder;
  SetEnvironmentVariableW(L"BRINDLEPOT_CONFIG_DIR", (folder.path() / "config").wstring().c_str());
  std::set<HWND> shown_before;
  for (const auto& [window, owner] : top_level_windows()) {
    if (IsWindowVisible(window)) shown_before.insert(window);
  }
  // Started as Explorer starts a program: a console program would get a console window of its own.
  Process velnor = launch(program(), L"", CREATE_NEW_CONSOLE);
  const std::wstring title = to_wide("Velnor " + std::string(core::kAppVersion));
  const bool opened = test::eventually(
      [&] { return window_of(velnor.id, [&](HWND w) { return IsWindowVisible(w) && window_text(w) == title; }); },
      60s);
  HWND tray = nullptr;
  const bool tray_started = test::eventually([&] { return (tray = tray_window_of(velnor.id)) != nullptr; }, 60s);
  // A console window belongs to the console host's process, not to the program.
  std::vector<std::wstring> shown_by_program;
  std::vector<std::wstring> consoles_opened;
  for (const auto& [window, owner] : top_level_windows()) {
    if (!IsWindowVisible(window) || shown_before.contains(window)) continue;
    if (owner == velnor.id) shown_by_program.push_back(window_text(window));
    if (program_name_of(owner) == L"conhost.exe") consoles_opened.push_back(window_text(window));
  }
  SetEnvironmentVariableW(L"BRINDLEPOT_CONFIG_DIR", nullptr);
  if (tray != nullptr) PostMessageW(tray, platform::kQuitRequestMessage, 0, 0);
  const bool ended = velnor.ended_within(60s);
  if (!ended) TerminateProcess(velnor.handle.value, 1);

  ASSERT_TRUE(opened);
  ASSERT_TRUE(tray_started);
  // The tray window exists and is never shown.
  EXPECT_EQ(shown_by_program, std::vector<std::wstring>{title});
  EXPECT_EQ(consoles_opened, std::vector<std::wstring>{});
  EXPECT_TRUE(ended);
  EXPECT_EQ(velnor.exit_code(), 0u);
}

}  // namespace
}  // namespace brindlepot::windows
