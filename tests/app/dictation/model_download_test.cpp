/*
 * Downloads speech models from an HTTPS test site and checks the states, the files on disk and the
 * failure texts that result. A test stores bodies on the site and builds a setup whose size and
 * digest come from the same bytes, or from different ones to provoke a failure. It then calls the
 * download directly, or drives a ModelDownloader whose thread bodies are held back. In the second
 * form the order is start, look at the state in between, run the held body on the test's own
 * thread, look again. One test uses real threads and polls instead.
 */
#include "app/dictation/model_download.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/paths/config_folder.h"
#include "core/base/hex.h"
#include "core/base/log.h"
#include "core/base/sha256.h"
#include "core/base/utf8.h"
#include "support/eventually.h"
#include "support/file_util.h"
#include "support/https_test_site.h"
#include "support/temp_dir.h"

namespace brindlepot::app {
namespace {

namespace fs = std::filesystem;
using core::DictationQuality;
using core::ModelState;

// Byte i is (i * 31 + seed + i / 251) mod 256. With seed 7 the first bytes are 7, 38 and 69. The i
// / 251 term keeps the sequence from repeating every 256 bytes: byte 256 is 8, not 7 again, so a
// piece that lands in the wrong place changes the content.
std::string pattern(std::size_t size, unsigned seed = 7) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 31 + seed + i / 251) & 0xFF);
  return bytes;
}

// Describes a body by its size and hex SHA-256, as the repository describes a model. Describing
// other bytes than the site serves is how the tests provoke a mismatch.
ModelFileFacts facts_of(std::string_view body) {
  return {body.size(), core::to_hex(core::sha256(body))};
}

// Keeps the bodies a downloader was asked to start, so a test runs them when and where it likes.
struct HeldThreads {
  std::deque<std::move_only_function<void()>> bodies;
  // Counts each request for a thread, refused ones included, because it is raised before `refuse`
  // is looked at.
  int started = 0;
  bool refuse = false;

  // The returned callable keeps a pointer to this object, so this object has to outlive any
  // downloader that holds it. The fixture ensures that: it is a member there, while the
  // downloaders are locals of the test bodies.
  core::ThreadSpawner spawner() {
    return [this](std::string name, std::move_only_function<void()> body)
               -> std::expected<core::NamedThread, std::error_code> {
      EXPECT_EQ(name, "velnor-model-download");
      ++started;
      if (refuse) return std::unexpected(std::make_error_code(std::errc::resource_unavailable_try_again));
      bodies.push_back(std::move(body));
      // An empty NamedThread reports success although nothing runs yet. To the downloader the
      // download is under way until run_next() calls the body.
      return core::NamedThread{};
    };
  }
  void run_next() {
    ASSERT_FALSE(bodies.empty());
    // The body leaves the queue before it is called, so it runs once, and anything it queues
    // during the call waits for a later run_next().
    auto body = std::move(bodies.front());
    bodies.pop_front();
    body();
  }
};

class ModelDownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here makes gtest skip the test body, so no test goes on to ask a server that
    // is not there.
    ASSERT_TRUE(site_.running()) << "VELNOR_TEST_HTTPS_DIR names no test server: run the tests through CTest";
    // set_sink() hands back the sink it replaces. TearDown() installs that one again, so later
    // tests do not log into this fixture's capture.
    previous_sink_ = core::log::set_sink(log_);
  }
  void TearDown() override { core::log::set_sink(previous_sink_); }

  // The server holds `balanced` and `accurate` as the two model files, and the repository
  // describes them (or what `described_*` says instead).
  ModelDownloadSetup serve(std::string_view balanced, std::string_view accurate = "accurate model") {
    // These names have to match the last part of the addresses that the repository's url() builds:
    // ggml-base.bin for Balanced and ggml-small.bin for Accurate.
    site_.store("ggml-base.bin", balanced);
    site_.store("ggml-small.bin", accurate);
    return setup_describing(facts_of(balanced), facts_of(accurate));
  }
  // Stores nothing on the site, so a test can describe one body and serve another, or serve none
  // at all.
  ModelDownloadSetup setup_describing(ModelFileFacts balanced, ModelFileFacts accurate) const {
    return ModelDownloadSetup{
        .config_folder = folder(),
        .repository = {.base_url = site_.url("tree/"), .balanced = std::move(balanced), .accurate = std::move(accurate)},
        .http = site_.client_options(),
    };
  }

  fs::path folder() const { return temp_ / "config"; }
  fs::path model_path(DictationQuality model) const { return *model_file_name(folder(), model); }
  // Swaps the extension of the model's own file name, so the part file lies in the same folder as
  // the model it will become.
  fs::path part_path(DictationQuality model) const { return fs::path(model_path(model)).replace_extension("part"); }

  test::TempDir temp_;
  test::HttpsTestSite site_;
  std::shared_ptr<core::log::CaptureSink> log_ = std::make_shared<core::log::CaptureSink>();
  std::shared_ptr<core::log::Sink> previous_sink_;
  HeldThreads threads_;
};

// Nothing is served or started here, so each answer has to come from the disk. One downloader is
// asked again after each rewrite, which shows that it looks at the file anew: 1000 bytes give
// ready, and 999 bytes right after that give missing.
TEST_F(ModelDownloadTest, StateComesFromTheExactFileSize) {
  const std::string body = pattern(1000);
  const auto downloader = ModelDownloader::create(setup_describing(facts_of(body), facts_of(body)), threads_.spawner());
  EXPECT_EQ(downloader->state(DictationQuality::Balanced), ModelState::missing());
  EXPECT_EQ(downloader->state(DictationQuality::Accurate), ModelState::missing());
  EXPECT_TRUE(fs::is_directory(folder() / "models")) << "asking for the state makes the folder";

  const struct {
    const char* name;
    std::string content;
    ModelState expected;
  } cases[] = {
      {"right size, other bytes: only a download checks the digest", std::string(1000, 'x'), ModelState::ready()},
      {"one byte short", std::string(999, 'x'), ModelState::missing()},
      {"one byte long", std::string(1001, 'x'), ModelState::missing()},
      {"empty", "", ModelState::missing()},
  };
  for (const auto& c : cases) {
    test::write_file(model_path(DictationQuality::Balanced), c.content);
    EXPECT_EQ(downloader->state(DictationQuality::Balanced), c.expected) << c.name;
  }
  EXPECT_EQ(downloader->state(DictationQuality::Accurate), ModelState::missing()) << "each model has its own file";

  // The file of the last case has to go first, because a directory cannot be created where a file
  // of that name exists.
  fs::remove(model_path(DictationQuality::Balanced));
  fs::create_directory(model_path(DictationQuality::Balanced));
  EXPECT_EQ(downloader->state(DictationQuality::Balanced), ModelState::missing()) << "a folder of that name";
}

TEST_F(ModelDownloadTest, DownloadPublishesEachNewWholePercentBelowAHundred) {
  // Pieces of 256 KiB: 262,144 / 700,000 is 37 %, 524,288 is 74 %, the last piece 100 %.
  const std::string body = pattern(700000);
  const auto setup = serve(body);
  std::vector<ModelState> published;
  // Called directly, the download runs on this thread and returns when it has ended, so the
  // callback can fill a local vector without a lock.
  const auto done = download_speech_model(DictationQuality::Balanced, setup,
                                          [&](ModelState state) { published.push_back(std::move(state)); });
  ASSERT_TRUE(done) << done.error();
  // Percents are rounded down (37.4 to 37, 74.9 to 74) and the full 100 is held at 99. Success is
  // told by the return value; no ready state passes through the callback.
  EXPECT_EQ(published, (std::vector{ModelState::downloading(37), ModelState::downloading(74), ModelState::downloading(99)}));
  EXPECT_EQ(test::read_file(model_path(DictationQuality::Balanced)), body);
  EXPECT_FALSE(fs::exists(part_path(DictationQuality::Balanced)));
}

TEST_F(ModelDownloadTest, StartShowsZeroThenReadyAndTheFileIsInPlace) {
  const std::string body = pattern(300000);
  const auto downloader = ModelDownloader::create(serve(body), threads_.spawner());
  downloader->start(DictationQuality::Balanced);
  EXPECT_EQ(downloader->state(DictationQuality::Balanced), ModelState::downloading(0));
  // Runs the whole download before returning. Until this call no model file exists, so the
  // downloading(0) seen above came from the downloader's own entry and not from the disk.
  threads_.run_next();
  EXPECT_EQ(downloader->state(DictationQuality::Balanced), ModelState::ready());
  EXPECT_EQ(test::read_file(model_path(DictationQuality::Balanced)), body);
  EXPECT_EQ(downloader->state(DictationQuality::Accurate), ModelState::missing());
}

TEST_F(ModelDownloadTest, StartDoesNothingWhileDownloadingOrReadyAndBeginsAgainAfterFailure) {
  const std::string body = pattern(5000);
  site_.store("ggml-base.bin", body + "!");  // one byte more than described: the first try fails
  const auto downloader = ModelDownloader::create(setup_describing(facts_of(body), facts_of(body)), threads_.spawner());

  downloader->start(DictationQuality::Balanced);
  // The first body is still held, so the download counts as running and this call must not ask for
  // another thread.
  downloader->start(DictationQuality::Balanced);
  EXPECT_EQ(threads_.started, 1) << "a second start while downloading";
  threads_.run_next();
  EXPECT_EQ(downloader->state(DictationQuality::Balanced), ModelState::failed(std::string(kTooMuchDataText)));

  test::write_file(model_path(DictationQuality::Balanced), body);
  EXPECT_EQ(downloader->state(DictationQuality::Balanced), ModelState::failed(std::string(kTooMuchDataText)))
      << "a failed entry hides a valid file until the next start";

  site_.store("ggml-base.bin", body);
  // Without this removal a file of the right size would already be there, and the ready state at
  // the end would prove nothing about the second download.
  fs::remove(model_path(DictationQuality::Balanced));
  downloader->start(DictationQuality::Balanced);
  EXPECT_EQ(threads_.started, 2);
  EXPECT_EQ(downloader->state(DictationQuality::Balanced), ModelState::downloading(0));
  threads_.run_next();
  EXPECT_EQ(downloader->state(DictationQuality::Balanced), ModelState::ready());

  downloader->start(DictationQuality::Balanced);
  EXPECT_EQ(threads_.started, 2) << "a start while ready";
}

TEST_F(ModelDownloadTest, OneByteTooManyFailsAndLeavesNoPartFile) {
  const std::string body = pattern(300000);
  // Serves 300,001 bytes where 300,000 are described. Too much data has a text of its own, unlike
  // too little, which counts as a mismatch.
  site_.store("ggml-base.bin", body + "x");
  const auto setup = setup_describing(facts_of(body), facts_of(body));
  const auto done = download_speech_model(DictationQuality::Balanced, setup, [](ModelState) {});
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error().full_message(), "the server sent more data than expected");
  EXPECT_FALSE(fs::exists(part_path(DictationQuality::Balanced)));
  EXPECT_FALSE(fs::exists(model_path(DictationQuality::Balanced)));
}

TEST_F(ModelDownloadTest, ChangedOrShortContentFailsAndTheEarlierModelStays) {
  const std::string body = pattern(300000);
  std::string changed = body;
  // Flips the lowest bit of one byte. The size stays right, so only the digest can reveal the
  // change.
  changed[123456] = static_cast<char>(changed[123456] ^ 1);
  const struct {
    const char* name;
    std::string served;
  } cases[] = {
      {"one byte changed", changed},
      {"one byte short", body.substr(1)},
  };
  // The short body arrives complete with 299,999 bytes, so it fails the comparison with the
  // described model and is not an interrupted transfer. Both cases therefore end with the same
  // text.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Written anew for each case. The new bytes go to the part file first, so a failed check
    // leaves this model as it was.
    test::write_file(model_path(DictationQuality::Balanced), "the earlier model");
    site_.store("ggml-base.bin", c.served);
    const auto done =
        download_speech_model(DictationQuality::Balanced, setup_describing(facts_of(body), facts_of(body)), [](ModelState) {});
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error().full_message(), "the downloaded file did not match the official model");
    EXPECT_EQ(test::read_file(model_path(DictationQuality::Balanced)), "the earlier model");
    EXPECT_FALSE(fs::exists(part_path(DictationQuality::Balanced)));
  }
}

TEST_F(ModelDownloadTest, LeftoverPartFileIsOverwrittenFromTheStart) {
  const std::string body = pattern(10000);
  const auto setup = serve(body);
  // The leftover is longer than the model, 50,000 bytes against 10,000, and has another seed.
  // Writing over it without truncating would leave 40,000 old bytes at the end, and appending to
  // it would spoil the digest.
  test::write_file(part_path(DictationQuality::Balanced), pattern(50000, 99));
  const auto done = download_speech_model(DictationQuality::Balanced, setup, [](ModelState) {});
  ASSERT_TRUE(done) << done.error();
  EXPECT_EQ(test::read_file(model_path(DictationQuality::Balanced)), body);
  EXPECT_FALSE(fs::exists(part_path(DictationQuality::Balanced)));
}

TEST_F(ModelDownloadTest, ServerFailuresNameTheirStep) {
  auto setup = serve("x");
  // Makes the site answer 404 whatever it holds, so the body stored above plays no part.
  setup.repository.base_url = site_.url("status/404/");
  auto done = download_speech_model(DictationQuality::Balanced, setup, [](ModelState) {});
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error().full_message(), "could not reach the download server: HTTP status 404");
  EXPECT_FALSE(fs::exists(part_path(DictationQuality::Balanced))) << "nothing is created before the server answers";

  // The server announces the whole file, sends 1000 bytes and closes.
  const std::string body = pattern(5000);
  site_.store("ggml-base.bin", body);
  setup = setup_describing(facts_of(body), facts_of(body));
  // The address itself carries the instruction: the number of bytes to send before closing, then
  // the key of the stored body. The repository still appends its own path to this base.
  setup.repository.base_url = site_.url("close/1000/" + site_.key("ggml-base.bin") + "/");
  done = download_speech_model(DictationQuality::Balanced, setup, [](ModelState) {});
  ASSERT_FALSE(done);
  // Only the beginning is fixed, since the text after the colon is the underlying cause.
  EXPECT_TRUE(done.error().full_message().starts_with("the download was interrupted: ")) << done.error().full_message();
}

TEST_F(ModelDownloadTest, FolderThatCannotBeMadeIsItsOwnText) {
  // A plain file at this path makes it impossible to create the models folder below it.
  test::write_file(temp_ / "config", "a file where the folder should be");
  const auto done = download_speech_model(DictationQuality::Accurate, serve("x"), [](ModelState) {});
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error().full_message(), "could not create " + (folder() / "models").string())
      << "the folder's text without the system's cause";
}

TEST_F(ModelDownloadTest, FailureIsLoggedWithTheModelAndStored) {
  site_.store("ggml-small.bin", "more than described");
  // Accurate is described as a single byte while 19 are served, so this download ends with the
  // text for too much data.
  const auto downloader = ModelDownloader::create(setup_describing(facts_of("x"), facts_of("y")), threads_.spawner());
  downloader->start(DictationQuality::Accurate);
  threads_.run_next();
  const auto events = log_->events();
  ASSERT_EQ(log_->count("speech model download failed"), 1U);
  // The count checked above shows that an event was logged, so the list is not empty here. The
  // failure is also expected to be the last event.
  const auto& event = events.back();
  EXPECT_EQ(event.level, core::log::Level::Warn);
  EXPECT_EQ(event.target, "brindlepot_app::dictation::model");
  ASSERT_NE(event.field("error"), nullptr);
  EXPECT_EQ(std::get<std::string>(*event.field("error")), kTooMuchDataText);
  ASSERT_NE(event.field("model"), nullptr);
  EXPECT_EQ(std::get<std::string>(*event.field("model")), "Accurate");
  EXPECT_EQ(downloader->state(DictationQuality::Accurate), ModelState::failed(std::string(kTooMuchDataText)));
}

// Two limits apply, and the one reached first cuts the text without splitting a character. 250
// ASCII letters stop at 200 characters. 250 dashes of 3 bytes stop at 300 bytes, after 100 of
// them. 199 letters and one 4-byte character come to 200 characters and 203 bytes, so they stay
// whole.
TEST(StoredFailureReason, KeepsTwoHundredCharactersWithinThreeHundredBytes) {
  const std::string ascii(250, 'r');
  EXPECT_EQ(stored_failure_reason(ascii), ascii.substr(0, 200));
  EXPECT_EQ(stored_failure_reason("short"), "short");

  std::string dashes;
  for (int i = 0; i < 250; ++i) dashes += "\xE2\x80\x94";  // 3 bytes each
  const std::string stored = stored_failure_reason(dashes);
  EXPECT_EQ(stored.size(), 300U) << "100 whole characters";
  EXPECT_TRUE(core::is_valid_utf8(stored));

  std::string mixed = std::string(199, 'a') + "\xF0\x9F\x8E\xA4";  // 200 characters, 203 bytes
  EXPECT_EQ(stored_failure_reason(mixed), mixed) << "within both limits";
}

TEST_F(ModelDownloadTest, RefusedThreadIsAFailedDownload) {
  const auto downloader = ModelDownloader::create(serve("x"), threads_.spawner());
  // The spawner reads this flag when it is called, so setting it after the downloader was created
  // still takes effect.
  threads_.refuse = true;
  downloader->start(DictationQuality::Balanced);
  EXPECT_EQ(downloader->state(DictationQuality::Balanced), ModelState::failed("could not start the download"));
}

TEST_F(ModelDownloadTest, BothModelsDownloadAtOnceOnTheirOwnThreads) {
  const std::string balanced = pattern(600000, 1);
  const std::string accurate = pattern(900000, 2);
  // Without a spawner argument the downloader starts real threads, which is why this test polls
  // for the result. Different sizes and seeds would expose two downloads writing into each other's
  // file.
  const auto downloader = ModelDownloader::create(serve(balanced, accurate));
  downloader->start(DictationQuality::Balanced);
  downloader->start(DictationQuality::Accurate);
  const auto ready = [&](DictationQuality model) { return downloader->state(model) == ModelState::ready(); };
  EXPECT_TRUE(test::eventually([&] { return ready(DictationQuality::Balanced) && ready(DictationQuality::Accurate); },
                               std::chrono::seconds(60)))
      << downloader->state(DictationQuality::Balanced) << " " << downloader->state(DictationQuality::Accurate);
  EXPECT_EQ(test::read_file(model_path(DictationQuality::Balanced)), balanced);
  EXPECT_EQ(test::read_file(model_path(DictationQuality::Accurate)), accurate);
}

TEST(OfficialModelRepository, AddressesFollowTheRepositoryLayout) {
  const auto repository = official_model_repository();
  EXPECT_TRUE(repository.base_url.starts_with("https://"));
  EXPECT_EQ(repository.url(DictationQuality::Balanced), repository.base_url + "resolve/main/ggml-base.bin");
  EXPECT_EQ(repository.url(DictationQuality::Accurate), repository.base_url + "resolve/main/ggml-small.bin");
  EXPECT_GT(repository.balanced.size, 0U);
  // A SHA-256 digest has 32 bytes, which makes 64 hex digits.
  EXPECT_EQ(repository.accurate.sha256.size(), 64U);
}

TEST(ModelRepository, HostIsTheBaseAddressWithoutUserPortOrPath) {
  const struct {
    std::string base_url;
    std::string host;
  } cases[] = {
      {"https://models.example.org/whisper.cpp/", "models.example.org"},
      {"https://models.example.org:8443/", "models.example.org"},
      {"https://user@cdn.example.net/a/b/", "cdn.example.net"},
      {"https://[::1]:8443/", "[::1]"},
      {"https://127.0.0.1/", "127.0.0.1"},
  };
  for (const auto& c : cases) {
    ModelRepository repository;
    repository.base_url = c.base_url;
    EXPECT_EQ(repository.host(), c.host) << c.base_url;
  }
}

}  // namespace
}  // namespace brindlepot::app
