// The single-running-copy guard between real processes: the program itself, started twice, and
// the program against a stand-in copy of another version (tray_stub) under the file name a case
// needs. Everything runs in the test's one Wine prefix, where the lock and the windows are shared.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "core/base/app_version.h"
#include "program_launch.h"
#include "platform/instance_guard.h"
#include "support/eventually.h"
#include "support/settings_text.h"
#include "support/temp_dir.h"
#include "windows/instance_guard_ops.h"
#include "windows/owned_handle.h"
#include "windows/utf16.h"

namespace brindlepot::windows {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A message box of `process_id` with the caption `caption`.
HWND message_box_of(DWORD process_id, const std::wstring& caption) {
  return window_of(process_id, [&](HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return std::wstring_view(name) == L"#32770" && window_text(window) == caption;
  });
}

// The box's message (the static text control of a message box has the id 0xFFFF).
std::string box_text(HWND box) {
  wchar_t text[4096] = {};
  GetDlgItemTextW(box, 0xFFFF, text, 4096);
  return to_utf8(text);
}

void answer(HWND box, int button) {
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, button)));
}

// The program's own line endings are whatever the box shows; compare the box's text with the
// line feeds the program passed in.
std::string without_carriage_returns(std::string text) {
  std::erase(text, '\r');
  return text;
}

class SingleCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    config = folder.path() / "config";
    fs::create_directories(config);
    std::ofstream(config / "brindlepot.toml")
        << test::kRequiredLines << "[logging]\nlevel = \"info\"\njson = false\nfile = \"velnor.log\"\n";
    SetEnvironmentVariableW(L"BRINDLEPOT_CONFIG_DIR", config.wstring().c_str());
    record = folder.path() / "stub-record.txt";
  }

  void TearDown() override {
    for (Process* p : {&stub, &first, &second}) {
      if (p->handle.value != nullptr && !p->ended_within(0ms)) {
        TerminateProcess(p->handle.value, 1);
        p->ended_within(10s);
      }
    }
    SetEnvironmentVariableW(L"BRINDLEPOT_CONFIG_DIR", nullptr);
  }

  std::string log() const { return read_file(config / "velnor.log"); }
  bool logged(std::string_view text) const { return log().find(text) != std::string::npos; }

  Process start_velnor() { return launch(host_path(VELNOR_EXE), L""); }

  // The stand-in, copied under `file_name`, answering the version query with `code`.
  void start_stub(const std::string& file_name, core::VersionCode code, bool ignore_quit = false) {
    stub_path = folder.path() / "old" / file_name;
    fs::create_directories(stub_path.parent_path());
    fs::copy_file(host_path(VELNOR_TRAY_STUB), stub_path, fs::copy_options::overwrite_existing);
    stub = launch(stub_path,
                  std::to_wstring(code) + L" \"" + record.wstring() + L"\"" + (ignore_quit ? L" ignore-quit" : L""));
    ASSERT_TRUE(test::eventually([&] { return tray_window_of(stub.id) != nullptr; }, 30s));
  }

  HWND wait_for_box(const Process& process, const std::wstring& caption, std::chrono::milliseconds limit = 30s) {
    HWND box = nullptr;
    EXPECT_TRUE(test::eventually([&] { return (box = message_box_of(process.id, caption)) != nullptr; }, limit))
        << to_utf8(caption);
    return box;
  }

  void quit(Process& process) {
    HWND window = tray_window_of(process.id);
    ASSERT_NE(window, nullptr);
    PostMessageW(window, platform::kQuitRequestMessage, 0, 0);
    EXPECT_TRUE(process.ended_within(30s));
  }

  test::TempDir folder;
  fs::path config;
  fs::path record;
  fs::path stub_path;
  Process stub;
  Process first;
  Process second;
};

TEST_F(SingleCopyTest, TheRealProgramAnswersKeepsOneCopyAndQuitsOnRequest) {
  first = start_velnor();
  ASSERT_TRUE(test::eventually([&] { return tray_window_of(first.id) != nullptr; }, 30s));
  DWORD_PTR reply = 0;
  ASSERT_NE(SendMessageTimeoutW(tray_window_of(first.id), platform::kQueryVersionMessage, 0, 0,
                                SMTO_BLOCK | SMTO_ABORTIFHUNG, 1000, &reply),
            0);
  EXPECT_EQ(reply, 1050u);

  // The same version a second time: the first copy is brought forward, the second ends quietly.
  second = start_velnor();
  ASSERT_TRUE(second.ended_within(30s));
  EXPECT_EQ(second.exit_code(), 0u);

  // The log is read once the program has ended and everything it wrote is in the file.
  quit(first);
  EXPECT_TRUE(logged("tray command"));
  EXPECT_TRUE(logged("Open"));
  EXPECT_TRUE(logged("Quit"));
  EXPECT_TRUE(logged("velnor stopped"));
  const std::string text = log();
  EXPECT_EQ(text.find("velnor started"), text.rfind("velnor started")) << text;  // the second never logged
}

TEST_F(SingleCopyTest, AKnownOlderCopyIsAskedToQuitAndReplaced) {
  start_stub("velnor.exe", 1049);
  second = start_velnor();
  ASSERT_TRUE(test::eventually([&] { return tray_window_of(second.id) != nullptr; }, 30s));
  EXPECT_TRUE(stub.ended_within(10s));
  EXPECT_EQ(read_file(record), "ready\nquit\n");
  quit(second);
  EXPECT_TRUE(logged("replaced an older copy"));
  EXPECT_TRUE(logged("0.1.48"));
}

TEST_F(SingleCopyTest, ACopyIgnoringTheQuitRequestIsForceClosedAfterYes) {
  start_stub("velnor.exe", 1049, /*ignore_quit=*/true);
  second = start_velnor();
  // The program waits its 8 s for the quit before it asks.
  HWND box = wait_for_box(second, L"Force-close the previous Velnor?", 60s);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(without_carriage_returns(box_text(box)), platform::force_question());
  answer(box, IDYES);
  EXPECT_TRUE(stub.ended_within(30s));
  ASSERT_TRUE(test::eventually([&] { return tray_window_of(second.id) != nullptr; }, 30s));
  quit(second);
  EXPECT_TRUE(logged("velnor started"));
  EXPECT_FALSE(logged("replaced an older copy"));
}

TEST_F(SingleCopyTest, ANewerCopyIsNamedAndBroughtForward) {
  start_stub("velnor.exe", 1051);
  second = start_velnor();
  HWND box = wait_for_box(second, L"Velnor");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box_text(box),
            "A newer Velnor version is already running. Opening that copy instead of replacing it with an older one.");
  answer(box, IDOK);
  EXPECT_TRUE(second.ended_within(30s));
  EXPECT_TRUE(test::eventually([&] { return read_file(record) == "ready\nopen\n"; }));
  EXPECT_FALSE(stub.ended_within(0ms));
}

TEST_F(SingleCopyTest, ASilentCopyGivesTheSwitchQuestionAndNoEndsTheLaunch) {
  start_stub("velnor.exe", 0);
  second = start_velnor();
  HWND box = wait_for_box(second, L"Switch Velnor versions?");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(without_carriage_returns(box_text(box)),
            platform::switch_question(platform::kUnknownCopyVersion, to_utf8(stub_path.wstring()), core::kAppVersion));
  answer(box, IDNO);
  EXPECT_TRUE(second.ended_within(30s));
  EXPECT_EQ(read_file(record), "ready\n");
  EXPECT_FALSE(stub.ended_within(0ms));
  EXPECT_FALSE(logged("velnor started"));
}

TEST_F(SingleCopyTest, AWindowOfAnotherProgramIsLeftAlone) {
  start_stub("other.exe", 1049);
  second = start_velnor();
  HWND box = wait_for_box(second, L"Velnor");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box_text(box),
            "The existing window does not belong to a recognized Velnor executable. Nothing was closed.");
  answer(box, IDOK);
  EXPECT_TRUE(second.ended_within(30s));
  EXPECT_EQ(read_file(record), "ready\n");
}

TEST(Win32GuardOpsTest, ThisProcessHasAUserSid) {
  const platform::SidResult sid = process_user_sid(GetCurrentProcess());
  ASSERT_TRUE(sid.sid) << sid.error;
  EXPECT_EQ(sid.sid->rfind("S-1-", 0), 0u) << *sid.sid;
}

TEST(Win32GuardOpsTest, ALockWhoseHolderDiedCountsAsOwned) {
  const std::string name = "Local\\Velnor.Test." + std::to_string(GetCurrentProcessId());
  Win32ProcessOps ops;
  // A holder that ends without releasing leaves the lock abandoned.
  std::thread([&] {
    HANDLE held = CreateMutexW(nullptr, TRUE, to_wide(name).c_str());
    ASSERT_NE(held, nullptr);
  }).join();
  auto mutex = ops.create_mutex(name);
  ASSERT_TRUE(mutex);
  EXPECT_EQ(mutex->wait(0ms), platform::GuardMutex::Wait::Owned);
}

TEST(Win32GuardOpsTest, ALockHeldElsewhereIsBusyUntilReleased) {
  const std::string name = "Local\\Velnor.Test.busy." + std::to_string(GetCurrentProcessId());
  Win32ProcessOps ops;
  HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE taken = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread holder([&] {
    HANDLE held = CreateMutexW(nullptr, TRUE, to_wide(name).c_str());
    SetEvent(taken);
    WaitForSingleObject(release, INFINITE);
    ReleaseMutex(held);
    CloseHandle(held);
  });
  WaitForSingleObject(taken, INFINITE);
  auto mutex = ops.create_mutex(name);
  ASSERT_TRUE(mutex);
  EXPECT_EQ(mutex->wait(0ms), platform::GuardMutex::Wait::Busy);
  SetEvent(release);
  EXPECT_EQ(mutex->wait(30'000ms), platform::GuardMutex::Wait::Owned);
  holder.join();
  CloseHandle(release);
  CloseHandle(taken);
}

TEST(Win32GuardOpsTest, NoTrayWindowMeansNoRunningCopyAndOurOwnIsRefused) {
  const platform::SidResult sid = process_user_sid(GetCurrentProcess());
  ASSERT_TRUE(sid.sid);
  EXPECT_TRUE(std::holds_alternative<platform::NoRunningCopy>(find_running_copy(*sid.sid)));

  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = DefWindowProcW;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = L"VelnorTray037";
  ASSERT_NE(RegisterClassExW(&window_class), 0);
  HWND window = CreateWindowExW(WS_EX_TOOLWINDOW, L"VelnorTray037", L"", 0, 0, 0, 0, 0, nullptr, nullptr,
                                window_class.hInstance, nullptr);
  ASSERT_NE(window, nullptr);
  const platform::CopyLookup lookup = find_running_copy(*sid.sid);
  ASSERT_TRUE(std::holds_alternative<platform::RefusedCopy>(lookup));
  EXPECT_EQ(std::get<platform::RefusedCopy>(lookup).text, platform::guard_text::kUnidentified);
  DestroyWindow(window);
  UnregisterClassW(L"VelnorTray037", window_class.hInstance);
}

}  // namespace
}  // namespace brindlepot::windows
