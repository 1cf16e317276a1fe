/*
 * Drives download_update, launch_installer and UpdateService::install against the test run's HTTPS
 * server and checks what reaches the disk, the launcher and the status. A test uploads a body with
 * put, fetches it through the fixture's download, then inspects the saved file or hands its path
 * to launch_installer with a digest. Downloads go into a temporary folder owned by the fixture, so
 * what lies there afterwards was made by the test. A recording launcher takes the place of process
 * start except in the last test, which runs a real program.
 */
#include "app/support/update_install.h"

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "app/base/os_services.h"
#include "app/support/update_service.h"
#include "app/support/update_test_server.h"
#include "core/base/hex.h"
#include "core/base/log.h"
#include "core/base/process_id.h"
#include "core/base/sha256.h"
#include "support/eventually.h"
#include "support/fake_clock.h"
#include "support/fake_os_services.h"
#include "support/joined_threads.h"
#include "support/temp_dir.h"
#ifdef _WIN32
#include <windows.h>
#endif

namespace brindlepot::app {
namespace {

using State = UpdateStatus::State;
using namespace std::chrono_literals;

// The name is what follows the last slash, query included: in the first row '?', '=' and '&' each
// turn into an underscore. Leading dots go, so "..." ends empty and takes the fallback name. A
// Windows device name is recognised up to the first dot and in either case, which refuses
// "Com7.tar.gz" but keeps "CONSOLE.exe" and "lpt0.exe". The two bytes of the accented letter give
// one underscore.
TEST(InstallerFileName, KeepsOnlyASafeNameInsideTheFolder) {
  const struct {
    std::string_view url;
    std::string_view name;
  } cases[] = {
      {"https://u.example/d/Setup.exe?sig=a&x=1", "Setup.exe_sig_a_x_1"},
      {"https://u.example/..\\x.exe", "_x.exe"},
      {"https://u.example/a:b.exe", "a_b.exe"},
      {"https://u.example/CON", "velnor-setup.exe"},
      {"https://u.example/nul.txt", "velnor-setup.exe"},
      {"https://u.example/Com7.tar.gz", "velnor-setup.exe"},
      {"https://u.example/lpt0.exe", "lpt0.exe"},
      {"https://u.example/CONSOLE.exe", "CONSOLE.exe"},
      {"https://u.example/d/", "velnor-setup.exe"},
      {"https://u.example/...", "velnor-setup.exe"},
      {"https://u.example/.hidden.exe", "hidden.exe"},
      {"https://u.example/Vel%20nor Setup\xc3\xa9.exe", "Vel_20nor_Setup_.exe"},
  };
  for (const auto& c : cases) EXPECT_EQ(installer_file_name(c.url), c.name) << c.url;
}

// The system's private files, with the temporary folder moved into a folder of the test.
class TestPrivateFiles final : public platform::PrivateFiles {
 public:
  explicit TestPrivateFiles(std::filesystem::path folder)
      : real_(std::move(make_os_services().private_files)), folder_(std::move(folder)) {}
  // The one answer that differs from the system's. The other calls go through to the real
  // implementation, so the tests meet the platform's own permissions and sharing rules.
  platform::PlatformResult<std::filesystem::path> temporary_folder() const override { return folder_; }
  platform::PlatformResult<> create_private_folder(const std::filesystem::path& path) const override {
    return real_->create_private_folder(path);
  }
  platform::PlatformResult<std::unique_ptr<platform::HeldFile>> hold_for_reading(
      const std::filesystem::path& file) const override {
    return real_->hold_for_reading(file);
  }

 private:
  std::unique_ptr<platform::PrivateFiles> real_;
  std::filesystem::path folder_;
};

std::string digest_of(std::string_view bytes) { return core::to_hex(core::sha256(bytes)); }

// The member order matters: files_ is built from the path of temp_, so temp_ has to be declared
// before it, and the service is given the addresses of clock_, launcher_ and files_, which have to
// outlive its use.
class UpdateInstall : public test::UpdateServerTest {
 protected:
  void SetUp() override {
    // The base finds the port, the key and this test's prefix. host(), key() and ca_file() depend
    // on them, so the service can only be built afterwards.
    UpdateServerTest::SetUp();
    updates_.emplace(service());
  }

  UpdateService service(platform::ProcessLauncher& launcher) {
    return UpdateService(UpdateSource{host(), key(), ca_file()},
                         UpdateSystem{&clock_, threads_.spawner(), &launcher, &files_});
  }
  UpdateService service() { return service(launcher_); }

  // A mode other than "tree" asks the server for another behaviour through the path:
  // "/OWNER/tree/404" with mode "status" becomes "/OWNER/status/404". Callers that want an
  // uploaded file in such a mode put owner() in front of its name, because that is the name put
  // stores it under.
  std::expected<std::filesystem::path, UpdateError> download(std::string_view name, std::string_view digest,
                                                             std::uint64_t limit = kUpdateDownloadLimit,
                                                             std::string_view mode = "tree") {
    auto http = client();
    std::string address = url(name);
    if (mode != "tree") address.replace(address.rfind("/tree/"), 6, "/" + std::string(mode) + "/");
    return download_update(http, address, digest, *updates_, limit);
  }

  // The folders the downloads made in the test's temporary folder.
  std::vector<std::filesystem::path> update_folders() const {
    std::vector<std::filesystem::path> folders;
    for (const auto& entry : std::filesystem::directory_iterator(temp_.path())) folders.push_back(entry.path());
    return folders;
  }

  test::TempDir temp_;
  test::FakeClock clock_;
  TestPrivateFiles files_{temp_.path()};
  test::RecordingLauncher launcher_;
  std::optional<UpdateService> updates_;  // made once the server is known
  // Last, so the install threads are joined before what they use goes.
  test::JoinedThreads threads_;
};

TEST_F(UpdateInstall, SavesTheInstallerInANewPrivateFolderPerAttempt) {
  const std::string body = "MZ installer bytes";
  put("Setup.exe", body);
  const auto first = download("Setup.exe?sig=a&x=1", digest_of(body));
  ASSERT_TRUE(first) << first.error();
  const auto second = download("Setup.exe?sig=a&x=1", digest_of(body));
  ASSERT_TRUE(second) << second.error();
  EXPECT_NE(first->parent_path(), second->parent_path());
  for (const auto& saved : {*first, *second}) {
    EXPECT_TRUE(saved.is_absolute());
    EXPECT_EQ(saved.filename(), "Setup.exe_sig_a_x_1");
    EXPECT_EQ(saved.parent_path().parent_path(), std::filesystem::absolute(temp_.path()));
    // The process id is the same for both attempts, so the 16 hexadecimal digits are what keeps
    // their folders apart.
    const std::regex folder("velnor-update-" + std::to_string(core::current_process_id()) + "-[0-9a-f]{16}");
    EXPECT_TRUE(std::regex_match(saved.parent_path().filename().string(), folder)) << saved;
    EXPECT_EQ(test::read_file(saved), body);
  }
#ifndef _WIN32
  // Masking with perms::all keeps the nine read, write and execute bits. They have to equal 0700,
  // so group and others get nothing.
  const auto permissions = std::filesystem::status(first->parent_path()).permissions();
  EXPECT_EQ(permissions & std::filesystem::perms::all, std::filesystem::perms::owner_all);
#endif
}

TEST_F(UpdateInstall, AFolderThatAlreadyExistsIsNeverUsed) {
  // Whoever made the folder first owns it; the private form refuses it.
  const auto folder = temp_ / "velnor-update-taken";
  std::filesystem::create_directory(folder);
  const auto made = files_.create_private_folder(folder);
  EXPECT_FALSE(made);
}

TEST_F(UpdateInstall, OnlyHttpsIsDownloadedAndNothingIsCreatedOtherwise) {
  auto http = client();
  const auto saved = download_update(http, "http://" + host() + "/Setup.exe", digest_of(""), *updates_);
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().message(), "updates are only fetched over HTTPS");
  EXPECT_TRUE(update_folders().empty());
  EXPECT_TRUE(requested_paths().empty());
}

// A chunked body does not announce its length, so no percentage can be formed and the status stays
// at 0, yet the download succeeds. It comes first because the plain download leaves the status at
// 100.
TEST_F(UpdateInstall, ProgressNeedsAKnownTotal) {
  const std::string body(600'000, 'x');
  put("Setup.exe", body);
  updates_->set_status(UpdateStatus::downloading(0));
  ASSERT_TRUE(download(owner() + "-Setup.exe", digest_of(body), kUpdateDownloadLimit, "chunked"));
  EXPECT_EQ(updates_->status(), UpdateStatus::downloading(0));
  ASSERT_TRUE(download("Setup.exe", digest_of(body)));
  EXPECT_EQ(updates_->status(), UpdateStatus::downloading(100));
}

// The limit is inclusive: 1,000 bytes pass a limit of 1,000 and fail one of 999. The digest is
// right both times, so only the size can cause the refusal.
TEST_F(UpdateInstall, ABodyAtTheLimitPassesAndOneByteMoreFails) {
  const std::string body(1'000, 'y');
  put("Setup.exe", body);
  EXPECT_TRUE(download("Setup.exe", digest_of(body), 1'000));
  const auto over = download("Setup.exe", digest_of(body), 999);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().message(), "the update is larger than expected");
}

TEST_F(UpdateInstall, TheDigestMatchesInEitherCaseAndNeverWithWhiteSpace) {
  const std::string body = "installer";
  put("Setup.exe", body);
  std::string upper = digest_of(body);
  std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) { return std::toupper(c); });
  EXPECT_TRUE(download("Setup.exe", upper));

  // The expected digest is compared without trimming, so one trailing space is enough to fail,
  // unlike the signature text of a manifest.
  for (const std::string& wrong : {digest_of(body) + " ", digest_of("other"), std::string()}) {
    const auto before = update_folders().size();
    const auto saved = download("Setup.exe", wrong);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().message(), "the download did not match the published update");
    const auto folders = update_folders();
    ASSERT_EQ(folders.size(), before) << "a download that does not match leaves no folder";
    // The folder count alone would miss a rejected file dropped into the first download's folder,
    // so the files are counted too.
    std::size_t files_left = 0;
    for (const auto& folder : folders) files_left += std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator());
    EXPECT_EQ(files_left, 1u) << "only the first, matching download stays";
  }
}

// Every failed attempt removes what it made, so attempts do not pile up folders and partial
// installers in the temporary folder: a transfer cut short, one over the limit, a file that does
// not match, and an installer that does not start.
TEST_F(UpdateInstall, AFailedAttemptLeavesNothingInTheTemporaryFolder) {
  const std::string body(600'000, 'z');
  put("Setup.exe", body);
  const std::string key = owner() + "-Setup.exe";

  const auto cut = download("250000/" + key, digest_of(body), kUpdateDownloadLimit, "close");
  ASSERT_FALSE(cut);
  EXPECT_EQ(cut.error().kind(), UpdateError::Kind::DownloadStopped) << cut.error();
  EXPECT_TRUE(update_folders().empty());

  const auto over = download("Setup.exe", digest_of(body), 300'000);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().kind(), UpdateError::Kind::DownloadTooLarge);
  EXPECT_TRUE(update_folders().empty());

  const auto mismatch = download("Setup.exe", digest_of("other"));
  ASSERT_FALSE(mismatch);
  EXPECT_EQ(mismatch.error().kind(), UpdateError::Kind::Mismatch);
  EXPECT_TRUE(update_folders().empty());

  // The result matters only when a start is asked for, so the download still succeeds. The count
  // of 1 shows that there is a folder to remove; otherwise the last check would prove nothing
  // about launch_installer.
  launcher_.result = std::unexpected(platform::PlatformError::os("%1 is not a valid Win32 application."));
  const auto saved = download("Setup.exe", digest_of(body));
  ASSERT_TRUE(saved) << saved.error();
  ASSERT_EQ(update_folders().size(), 1u);
  ASSERT_FALSE(launch_installer(*updates_, *saved, digest_of(body)));
  EXPECT_TRUE(update_folders().empty());
}

TEST_F(UpdateInstall, ServerFailuresCarryTheClientsText) {
  const auto refused = download("404", "", kUpdateDownloadLimit, "status");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind(), UpdateError::Kind::DownloadFailed);
  EXPECT_TRUE(refused.error().message().starts_with("could not download the update: ")) << refused.error();
}

// Runs the whole install path: install() spawns a thread that downloads, checks and launches, and
// the status ends at Installing. It works from the manifest inside the available status, so the
// test sets that status by hand in place of a check.
TEST_F(UpdateInstall, TheInstallerIsStartedWithItsPathAndSilentFlagAndTheStatusBecomesInstalling) {
  const std::string body = "MZ the installer";
  put("Setup.exe", body);
  bool held_while_started = false;
  launcher_.during = [&](const std::filesystem::path& program) {
    held_while_started = test::read_file(program) == body;
  };
  updates_->set_status(
      UpdateStatus::available(Manifest{"0.1.50", "", std::nullopt, Asset{url("Setup.exe"), digest_of(body)}}));
  updates_->install();
  // Downloading is set before install() returns, so this wait cannot end on the earlier Available
  // status.
  ASSERT_TRUE(test::eventually([&] { return updates_->status().state != State::Downloading; }, 60s));
  EXPECT_EQ(updates_->status(), UpdateStatus::of(State::Installing));
  ASSERT_EQ(launcher_.programs.size(), 1u);
  EXPECT_TRUE(launcher_.programs[0].is_absolute());
  EXPECT_EQ(launcher_.programs[0].filename(), "Setup.exe");
  EXPECT_EQ(launcher_.arguments, std::vector<std::string>{"/S"});
  EXPECT_TRUE(held_while_started);
}

TEST_F(UpdateInstall, AnInstallerThatCannotStartFailsWithTheSystemsText) {
  core::log::ScopedCapture capture;
  const std::string body = "not a program";
  put("Setup.exe", body);
  // The "%1" has to reach the status untouched, so the system's text must not be used as a format
  // string.
  launcher_.result = std::unexpected(platform::PlatformError::os("%1 is not a valid Win32 application."));
  updates_->set_status(
      UpdateStatus::available(Manifest{"0.1.50", "", std::nullopt, Asset{url("Setup.exe"), digest_of(body)}}));
  updates_->install();
  ASSERT_TRUE(test::eventually([&] { return updates_->status().state != State::Downloading; }, 60s));
  EXPECT_EQ(updates_->status(),
            UpdateStatus::failed("could not start the installer: %1 is not a valid Win32 application."));
  const auto events = capture.sink().events();
  const auto* logged = test::find_event(events, "update install failed");
  ASSERT_NE(logged, nullptr);
  EXPECT_EQ(logged->level, core::log::Level::Warn);
  EXPECT_EQ(logged->target, "brindlepot_app::update");
}

TEST_F(UpdateInstall, AFileChangedAfterTheDownloadIsNotStarted) {
  const std::string body = "checked bytes";
  put("Setup.exe", body);
  const auto saved = download("Setup.exe", digest_of(body));
  ASSERT_TRUE(saved) << saved.error();
  // Both texts have 13 bytes, so the size gives nothing away. launch_installer has to hash the
  // file again and cannot rely on the check made during the download.
  test::write_file(*saved, "swapped bytes");
  const auto launched = launch_installer(*updates_, *saved, digest_of(body));
  ASSERT_FALSE(launched);
  EXPECT_EQ(launched.error().message(), "the download did not match the published update");
  EXPECT_FALSE(std::filesystem::exists(*saved));
  EXPECT_TRUE(launcher_.programs.empty());
}

#ifdef _WIN32
// What another program gets when it opens the held installer with `access`.
DWORD open_error(const std::filesystem::path& file, DWORD access) {
  // All sharing is offered on this side, so a sharing violation comes from what the holder
  // refuses. The open alone is the probe; nothing is written or deleted.
  const HANDLE handle = CreateFileW(file.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return GetLastError();
  CloseHandle(handle);
  return ERROR_SUCCESS;
}
#endif

TEST_F(UpdateInstall, WhileHeldTheInstallerCannotBeWrittenOrDeleted) {
#ifndef _WIN32
  GTEST_SKIP() << "only Windows can refuse other openers; elsewhere the private folder keeps them out";
#else
  const std::string body = "held installer";
  put("Setup.exe", body);
  const auto saved = download("Setup.exe", digest_of(body));
  ASSERT_TRUE(saved) << saved.error();
  // Zero equals ERROR_SUCCESS, so a callback that never ran would fail the write and delete checks
  // below.
  DWORD write_error = 0, delete_error = 0, read_error = 0;
  // The probes have to run inside the start, because the file is held only during
  // launch_installer; the open at the end shows its release.
  launcher_.during = [&](const std::filesystem::path& program) {
    write_error = open_error(program, GENERIC_WRITE);
    delete_error = open_error(program, DELETE);
    read_error = open_error(program, GENERIC_READ);
  };
  ASSERT_TRUE(launch_installer(*updates_, *saved, digest_of(body)));
  EXPECT_EQ(write_error, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  EXPECT_EQ(delete_error, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  EXPECT_EQ(read_error, static_cast<DWORD>(ERROR_SUCCESS));
  // Let go after the start.
  EXPECT_EQ(open_error(*saved, DELETE), static_cast<DWORD>(ERROR_SUCCESS));
#endif
}

TEST_F(UpdateInstall, TheSystemStartsTheHeldInstallerWithTheSilentFlagOnly) {
#ifndef _WIN32
  GTEST_SKIP() << "the installer is a Windows program";
#else
  const std::string probe = test::read_file(std::filesystem::absolute(VELNOR_INSTALLER_PROBE));
  ASSERT_FALSE(probe.empty());
  put("velnor-setup.exe", probe);
  // services owns the launcher that updates points to, so it is declared first and destroyed last.
  // updates_ would use the recording launcher.
  auto services = make_os_services();
  auto updates = service(*services.process_launcher);
  auto http = client();
  const auto saved = download_update(http, url("velnor-setup.exe"), digest_of(probe), updates);
  ASSERT_TRUE(saved) << saved.error();
  ASSERT_TRUE(launch_installer(updates, *saved, digest_of(probe)));
  // Adding with += extends the file name to "velnor-setup.exe.args", beside the installer; /=
  // would name an entry below it.
  std::filesystem::path record = *saved;
  record += ".args";
  ASSERT_TRUE(test::eventually([&] { return std::filesystem::exists(record); }, 60s));
  EXPECT_EQ(test::read_file(record), "2:/S\n");
#endif
}

}  // namespace
}  // namespace brindlepot::app
