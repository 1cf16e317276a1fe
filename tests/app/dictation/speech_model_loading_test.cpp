/*
 * Checks which engine, GPU or processor, a speech model is opened with, when the two are timed,
 * and when a loaded model is kept or freed. The tests go through the fixture's load(), with a
 * temporary config folder and a fake library that records opens and timings. The outcome depends
 * on an environment variable that forces the processor, a choice file beside the models, and the
 * two timings. The loaded model stays in the fixture between calls, so a test resets it to make
 * the next load start again.
 */
#include "app/dictation/speech_model_loading.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/paths/config_folder.h"
#include "core/base/log.h"
#include "scoped_env.h"
#include "temp_dir.h"

namespace brindlepot::app {
namespace {

using core::DictationQuality;
using Seconds = std::chrono::duration<double>;

// Counts contexts and timings; a context's deleter marks it freed.
class FakeLibrary final : public SpeechModelLibrary {
 public:
  std::optional<Seconds> gpu_time = Seconds(1.0);
  std::optional<Seconds> cpu_time = Seconds(1.1);
  std::vector<bool> opened_with_gpu;
  std::vector<bool> benchmarked_with_gpu;
  std::shared_ptr<int> live = std::make_shared<int>(0);
  std::vector<int> live_at_open;

  void load_backends_once() override {}
  std::expected<SpeechContext, SpeechError> open_context(const std::filesystem::path&, bool use_gpu) override {
    opened_with_gpu.push_back(use_gpu);
    // Noted before the count goes up, so 0 means that no earlier context was still alive at this
    // open.
    live_at_open.push_back(*live);
    ++*live;
    // The pointer is null, so the count falls only if the deleter runs for null too;
    // std::shared_ptr does that, std::unique_ptr does not. The lambda owns a share of the counter,
    // which stays valid if a context outlives the library.
    return SpeechContext(nullptr, [live = live](whisper_context*) { --*live; });
  }
  std::optional<Seconds> benchmark(const std::filesystem::path&, bool use_gpu) override {
    benchmarked_with_gpu.push_back(use_gpu);
    return use_gpu ? gpu_time : cpu_time;
  }
};

class SpeechModelLoading : public ::testing::Test {
 protected:
  test::TempDir folder;
  FakeLibrary library;
  std::optional<LoadedModel> loaded;
  // Unset for each test, so a value in the caller's environment can't skip the timing.
  test::ScopedEnv no_forced_cpu{"VELNOR_DICTATION_CPU", std::nullopt};

  std::filesystem::path models() { return *models_dir(folder.path()); }
  std::filesystem::path choice_file(DictationQuality model = DictationQuality::Balanced) {
    return models() / engine_choice_file_name(model_file_basename(model));
  }
  void install(DictationQuality model) { std::ofstream(*model_file_name(folder.path(), model)) << "model"; }
  // Binary here and in read_choice, so Windows translates no line ends and the tests see the exact
  // bytes.
  void write_choice(std::string_view content) { std::ofstream(choice_file(), std::ios::binary) << content; }
  std::optional<std::string> read_choice() {
    std::ifstream in(choice_file(), std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::expected<void, SpeechError> load(DictationQuality model = DictationQuality::Balanced) {
    return load_speech_model(loaded, model, folder.path(), library);
  }
};

TEST_F(SpeechModelLoading, ChoiceFileNamesTheModelAndThisBuild) {
  EXPECT_EQ(engine_choice_file_name("ggml-base.bin"), "engine-ggml-base.bin-whisper-1.9.1-cpu.txt");
}

TEST_F(SpeechModelLoading, ARememberedChoiceIsReadWithoutTiming) {
  install(DictationQuality::Balanced);
  struct Case {
    std::string_view content;
    bool gpu;
  };
  // White space around the word is ignored, but the match is otherwise exact: GPU and gpux both
  // give the processor, and neither starts a timing.
  for (const Case c : {Case{"gpu\n", true}, Case{" gpu ", true}, Case{"GPU", false}, Case{"cpu", false},
                       Case{"", false}, Case{"gpux", false}}) {
    // A model still held would be kept, and the new choice would go unread.
    loaded.reset();
    write_choice(c.content);
    ASSERT_TRUE(load());
    EXPECT_EQ(library.opened_with_gpu.back(), c.gpu) << c.content;
  }
  EXPECT_TRUE(library.benchmarked_with_gpu.empty());
}

TEST_F(SpeechModelLoading, TimingChoosesTheGpuOnlyWhenMoreThanTenPercentFaster) {
  install(DictationQuality::Balanced);
  struct Case {
    std::optional<Seconds> gpu, cpu;
    std::string_view choice;
  };
  // The GPU must beat 0.9 times the processor time: 0.9 × 1.1 = 0.99, so 1.0 loses and 0.9 wins.
  // With no time from either, the processor is chosen.
  const Case cases[] = {
      {Seconds(1.0), Seconds(1.1), "cpu"},   // 0.99 < 1.0
      {Seconds(0.9), Seconds(1.1), "gpu"},
      {std::nullopt, Seconds(1.1), "cpu"},
      {Seconds(5.0), std::nullopt, "gpu"},   // a failed processor run chooses the other engine
      {std::nullopt, std::nullopt, "cpu"},
  };
  for (const Case& c : cases) {
    // Without a remembered choice the load has to time both engines. Removing a file that isn't
    // there, as in the first round, is no error.
    std::filesystem::remove(choice_file());
    loaded.reset();
    library.gpu_time = c.gpu;
    library.cpu_time = c.cpu;
    library.benchmarked_with_gpu.clear();
    auto capture = std::make_shared<core::log::CaptureSink>();
    const auto previous_sink = core::log::set_sink(capture);
    ASSERT_TRUE(load());
    core::log::set_sink(previous_sink);
    EXPECT_EQ(library.benchmarked_with_gpu, (std::vector<bool>{true, false})) << "GPU timed first";
    EXPECT_EQ(library.opened_with_gpu.back(), c.choice == "gpu");
    EXPECT_EQ(read_choice(), std::string(c.choice)) << "three bytes, no line end";
    const auto events = capture->events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].message, "speech engine timing");
    EXPECT_EQ(std::get<std::string>(*events[0].field("choice")), c.choice);
    // A failed timing leaves its field out of the event.
    EXPECT_EQ(events[0].field("gpu") != nullptr, c.gpu.has_value());
    EXPECT_EQ(events[0].field("cpu") != nullptr, c.cpu.has_value());
  }
  loaded.reset();
  library.benchmarked_with_gpu.clear();
  ASSERT_TRUE(load());
  EXPECT_TRUE(library.benchmarked_with_gpu.empty()) << "the written choice is read next time";
}

TEST_F(SpeechModelLoading, ForcedProcessorReadsAndWritesNoChoiceFile) {
  test::ScopedEnv forced{"VELNOR_DICTATION_CPU", ""};
  install(DictationQuality::Balanced);
  // Were this file read, the model would open on the GPU.
  write_choice("gpu");
  ASSERT_TRUE(load());
  EXPECT_EQ(library.opened_with_gpu, (std::vector<bool>{false}));
  EXPECT_TRUE(library.benchmarked_with_gpu.empty());
  std::filesystem::remove(choice_file());
  loaded.reset();
  ASSERT_TRUE(load());
  EXPECT_FALSE(std::filesystem::exists(choice_file()));
}

TEST_F(SpeechModelLoading, AMissingModelIsReportedWithoutTiming) {
  const auto loaded_result = load(DictationQuality::Accurate);
  ASSERT_FALSE(loaded_result);
  EXPECT_EQ(loaded_result.error().message(), "the speech model is not downloaded");
  EXPECT_TRUE(library.benchmarked_with_gpu.empty());
  EXPECT_TRUE(library.opened_with_gpu.empty());
  EXPECT_FALSE(loaded);
}

TEST_F(SpeechModelLoading, SwitchingModelsFreesTheFirstBeforeOpeningTheSecond) {
  test::ScopedEnv forced{"VELNOR_DICTATION_CPU", "1"};
  install(DictationQuality::Balanced);
  install(DictationQuality::Accurate);
  ASSERT_TRUE(load(DictationQuality::Balanced));
  ASSERT_TRUE(load(DictationQuality::Balanced));
  EXPECT_EQ(library.opened_with_gpu.size(), 1u) << "the loaded model is kept";
  ASSERT_TRUE(load(DictationQuality::Accurate));
  ASSERT_TRUE(load(DictationQuality::Balanced));
  // Three opens for four loads, each with no context alive: two models are never held at once.
  EXPECT_EQ(library.live_at_open, (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(*library.live, 1);
  EXPECT_EQ(loaded->model, DictationQuality::Balanced);

  std::filesystem::remove(*model_file_name(folder.path(), DictationQuality::Accurate));
  // Balanced was loaded until here; the failed switch frees it too.
  EXPECT_FALSE(load(DictationQuality::Accurate));
  EXPECT_FALSE(loaded) << "a failed load leaves nothing loaded";
  EXPECT_EQ(*library.live, 0);
}

}  // namespace
}  // namespace brindlepot::app
