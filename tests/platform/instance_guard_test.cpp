#include "platform/instance_guard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/fake_clock.h"

namespace brindlepot::platform {
namespace {

using namespace std::chrono_literals;
using Wait = GuardMutex::Wait;

constexpr std::string_view kOwnVersion = "0.1.49";  // code 1,050
constexpr std::string_view kPath = "C:\\Program Files\\Velnor\\velnor.exe";
constexpr std::uint32_t kCopyPid = 4242;
constexpr std::uintptr_t kCopyWindow = 0x1234;

// The other copy as the system shows it: its window exists while the process runs.
struct FakeCopy {
  std::optional<core::VersionCode> version;
  bool ended = false;
  bool obeys_quit = true;
  bool terminate_accepted = true;
  bool ends_when_terminated = true;
  bool post_fails = false;
  std::uint32_t window_owner = kCopyPid;
  std::vector<std::uint32_t> posted;
  std::vector<std::chrono::milliseconds> waits;
  int terminations = 0;
  int open_handles = 0;
  // Lookups that still find the window after the process ended.
  int lingering_lookups = 0;
};

class FakeCopyProcess final : public CopyProcess {
 public:
  FakeCopyProcess(std::shared_ptr<FakeCopy> copy, const test::FakeClock& clock)
      : copy_(std::move(copy)), clock_(clock) {
    ++copy_->open_handles;
  }
  ~FakeCopyProcess() override { --copy_->open_handles; }
  bool ended() override { return copy_->ended; }
  bool wait_for_end(std::chrono::milliseconds limit) override {
    copy_->waits.push_back(limit);
    if (!copy_->ended) clock_.advance(limit);
    return copy_->ended;
  }
  bool terminate() override {
    ++copy_->terminations;
    if (copy_->terminate_accepted && copy_->ends_when_terminated) copy_->ended = true;
    return copy_->terminate_accepted;
  }

 private:
  std::shared_ptr<FakeCopy> copy_;
  const test::FakeClock& clock_;
};

struct LockRecord {
  std::deque<Wait> waits;  // answers in order; the last one repeats
  std::vector<std::chrono::milliseconds> asked;
  std::string name;
  bool owned = false;
  bool closed = false;
  bool released_while_owned = false;
};

LockRecord lock_answering(std::deque<Wait> waits) {
  LockRecord record;
  record.waits = std::move(waits);
  return record;
}

class FakeMutex final : public GuardMutex {
 public:
  explicit FakeMutex(LockRecord& record) : record_(record) {}
  ~FakeMutex() override {
    record_.released_while_owned = record_.owned;
    record_.closed = true;
  }
  Wait wait(std::chrono::milliseconds limit) override {
    record_.asked.push_back(limit);
    const Wait answer = record_.waits.front();
    if (record_.waits.size() > 1) record_.waits.pop_front();
    if (answer == Wait::Owned) record_.owned = true;
    return answer;
  }

 private:
  LockRecord& record_;
};

class FakeOps final : public ProcessOps {
 public:
  explicit FakeOps(const test::FakeClock& clock) : clock_(clock) {}

  SidResult own_user_sid() override { return sid; }
  std::unique_ptr<GuardMutex> create_mutex(const std::string& name) override {
    lock.name = name;
    if (mutex_refused) return nullptr;
    return std::make_unique<FakeMutex>(lock);
  }
  CopyLookup find_running_copy(const std::string& own_sid) override {
    EXPECT_EQ(own_sid, "S-1-5-21-7");
    ++lookups;
    if (before_lookup) before_lookup(lookups);
    if (!refusals.empty()) {
      std::string text = refusals.front();
      refusals.pop_front();
      if (!text.empty()) return RefusedCopy{text};
    }
    if (!copy) return NoRunningCopy{};
    if (copy->ended) {
      if (copy->lingering_lookups == 0) return NoRunningCopy{};
      --copy->lingering_lookups;
    }
    RunningCopy found;
    found.image_path = std::string(kPath);
    found.version = copy->version;
    found.window = kCopyWindow;
    found.process_id = kCopyPid;
    found.process = std::make_unique<FakeCopyProcess>(copy, clock_);
    return found;
  }
  std::uint32_t window_owner(std::uintptr_t window) override {
    EXPECT_EQ(window, kCopyWindow);
    return copy && !copy->ended ? copy->window_owner : 0;
  }
  bool post_message(std::uintptr_t window, std::uint32_t message) override {
    EXPECT_EQ(window, kCopyWindow);
    copy->posted.push_back(message);
    if (copy->post_fails) return false;
    if (message == kQuitRequestMessage && copy->obeys_quit) copy->ended = true;
    return true;
  }
  void allow_set_foreground(std::uint32_t process_id) override { foreground_allowed.push_back(process_id); }

  SidResult sid{.sid = std::string("S-1-5-21-7"), .error = {}};
  bool mutex_refused = false;
  LockRecord lock = lock_answering({Wait::Owned});
  std::shared_ptr<FakeCopy> copy;
  // Empty entries let a lookup go on as usual.
  std::deque<std::string> refusals;
  std::function<void(int)> before_lookup;
  int lookups = 0;
  std::vector<std::uint32_t> foreground_allowed;

 private:
  const test::FakeClock& clock_;
};

struct Question {
  std::string title;
  std::string text;
};

class FakeUi final : public GuardUi {
 public:
  void show_notice(std::string_view text) override { notices.emplace_back(text); }
  bool ask_yes_no(std::string_view title, std::string_view text) override {
    questions.push_back({std::string(title), std::string(text)});
    if (while_asking) while_asking();
    if (answers.empty()) {
      ADD_FAILURE() << "unexpected question: " << title;
      return false;
    }
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
  }

  std::vector<std::string> notices;
  std::vector<Question> questions;
  std::deque<bool> answers;
  std::function<void()> while_asking;
};

class InstanceGuardTest : public ::testing::Test {
 protected:
  std::optional<InstanceGuard> acquire() {
    InstanceGuard::Options options;
    options.clock = &clock;
    options.own_version = kOwnVersion;
    options.note = &note;
    return InstanceGuard::acquire(ops, ui, options);
  }

  std::shared_ptr<FakeCopy> running(std::optional<core::VersionCode> version) {
    ops.copy = std::make_shared<FakeCopy>();
    ops.copy->version = version;
    return ops.copy;
  }

  std::vector<std::string> question_titles() const {
    std::vector<std::string> titles;
    for (const Question& q : ui.questions) titles.push_back(q.title);
    return titles;
  }

  test::FakeClock clock;
  FakeOps ops{clock};
  FakeUi ui;
  core::ReplacedVersionNote note;
};

TEST_F(InstanceGuardTest, AloneWithAFreeLockProceedsAtOnceAndHoldsTheLockUntilDropped) {
  const core::Instant start = clock.now();
  std::optional<InstanceGuard> guard = acquire();
  ASSERT_TRUE(guard);
  EXPECT_EQ(ops.lock.name, "Local\\Velnor.Desktop.S-1-5-21-7");
  EXPECT_EQ(ops.lock.asked, std::vector<std::chrono::milliseconds>{0ms});
  EXPECT_TRUE(ui.notices.empty());
  EXPECT_EQ(clock.now(), start);
  EXPECT_FALSE(ops.lock.closed);
  guard.reset();
  EXPECT_TRUE(ops.lock.closed);
  EXPECT_TRUE(ops.lock.released_while_owned);
}

TEST_F(InstanceGuardTest, FailuresBeforeTheSearchEndTheLaunchWithTheirNotice) {
  struct Case {
    const char* name;
    std::function<void(FakeOps&)> arrange;
    std::string notice;
  };
  const std::vector<Case> cases = {
      {"no own identity",
       [](FakeOps& o) { o.sid = {.sid = std::nullopt, .error = "Could not read the Windows user."}; },
       "Could not read the Windows user."},
      {"lock refused", [](FakeOps& o) { o.mutex_refused = true; },
       "Could not check whether Velnor is already running. Please close other copies and try again."},
      {"lock wait failed", [](FakeOps& o) { o.lock.waits = {Wait::Failed}; },
       "Could not check the running-copy lock. Nothing was closed."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::FakeClock case_clock;
    FakeOps case_ops(case_clock);
    FakeUi case_ui;
    c.arrange(case_ops);
    InstanceGuard::Options options;
    options.clock = &case_clock;
    options.note = &note;
    EXPECT_FALSE(InstanceGuard::acquire(case_ops, case_ui, options));
    EXPECT_EQ(case_ui.notices, std::vector<std::string>{c.notice});
    EXPECT_EQ(case_ops.lookups, 0);
  }
}

TEST_F(InstanceGuardTest, ASameOrNewerCopyIsBroughtForwardAndThisLaunchEnds) {
  struct Case {
    core::VersionCode version;
    std::vector<std::string> notices;
  };
  const std::vector<Case> cases = {
      {1050, {}},
      {1051,
       {"A newer Velnor version is already running. Opening that copy instead of replacing it with an older one."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    ui.notices.clear();
    ops.lock = lock_answering({Wait::Busy});
    auto copy = running(c.version);
    EXPECT_FALSE(acquire());
    EXPECT_EQ(ui.notices, c.notices);
    EXPECT_EQ(copy->posted, std::vector<std::uint32_t>{kOpenWindowMessage});
    EXPECT_EQ(ops.foreground_allowed.back(), kCopyPid);
    EXPECT_FALSE(copy->ended);
    EXPECT_EQ(copy->open_handles, 0);
    EXPECT_TRUE(ops.lock.closed);
    EXPECT_FALSE(note.get());
  }
}

TEST_F(InstanceGuardTest, AFailedOpenRequestSaysSo) {
  auto copy = running(1050);
  copy->post_fails = true;
  EXPECT_FALSE(acquire());
  EXPECT_EQ(ui.notices, std::vector<std::string>{"Could not show the running Velnor window. Open it from the tray."});
}

TEST_F(InstanceGuardTest, AKnownOlderCopyIsAskedToQuitWithoutAQuestionAndNoted) {
  ops.lock.waits = {Wait::Busy, Wait::Owned};
  auto copy = running(1049);
  std::optional<InstanceGuard> guard = acquire();
  ASSERT_TRUE(guard);
  EXPECT_TRUE(ui.questions.empty());
  EXPECT_TRUE(ui.notices.empty());
  EXPECT_EQ(copy->posted, std::vector<std::uint32_t>{kQuitRequestMessage});
  EXPECT_EQ(copy->waits, std::vector<std::chrono::milliseconds>{8000ms});
  EXPECT_EQ(ops.lock.asked, (std::vector<std::chrono::milliseconds>{0ms, 5000ms}));
  EXPECT_EQ(note.get(), "0.1.48");
  EXPECT_EQ(ops.lookups, 2);
}

TEST_F(InstanceGuardTest, AKeptNoteIsNotReplaced) {
  note.set("0.1.40");
  running(1049);
  EXPECT_TRUE(acquire());
  EXPECT_EQ(note.get(), "0.1.40");
}

TEST_F(InstanceGuardTest, ACopyIgnoringTheQuitRequestLeadsToTheForceQuestion) {
  struct Case {
    const char* name;
    bool yes;
    bool terminate_accepted;
    bool ends_when_terminated;
    bool acquired;
    std::vector<std::string> notices;
  };
  const std::string cannot_close =
      "The previous copy could not be closed. This version will not start sharing. Quit the previous copy manually "
      "and try again.";
  const std::vector<Case> cases = {
      {"No keeps it running", false, true, true, false, {}},
      {"Yes ends it", true, true, true, true, {}},
      {"termination refused", true, false, false, false, {cannot_close}},
      {"terminated but still running after 5 s", true, true, false, false, {cannot_close}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui = FakeUi{};
    ui.answers = {c.yes};
    auto copy = running(1049);
    copy->obeys_quit = false;
    copy->terminate_accepted = c.terminate_accepted;
    copy->ends_when_terminated = c.ends_when_terminated;
    EXPECT_EQ(acquire().has_value(), c.acquired);
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(ui.questions[0].title, "Force-close the previous Velnor?");
    EXPECT_EQ(ui.questions[0].text, force_question());
    EXPECT_EQ(ui.notices, c.notices);
    EXPECT_EQ(copy->terminations, c.yes ? 1 : 0);
    EXPECT_EQ(copy->waits.front(), 8000ms);
    if (c.terminate_accepted) {
      EXPECT_EQ(copy->waits.back(), c.yes ? 5000ms : 8000ms);
    }
    EXPECT_FALSE(note.get());  // only a copy that quit on request is noted
  }
}

TEST_F(InstanceGuardTest, AnUnknownVersionAsksFirstAndSendsNoQuitRequest) {
  auto copy = running(std::nullopt);
  ui.answers = {false};
  EXPECT_FALSE(acquire());
  ASSERT_EQ(ui.questions.size(), 1u);
  EXPECT_EQ(ui.questions[0].title, "Switch Velnor versions?");
  EXPECT_EQ(ui.questions[0].text,
            "Velnor an older or unresponsive version is running.\n\n"
            "C:\\Program Files\\Velnor\\velnor.exe\n\n"
            "Close it and open Velnor 0.1.49? Sharing will pause briefly. Your saved settings and paired computers "
            "will be kept.\n\n"
            "Yes: close the previous copy and continue.\n"
            "No: leave it running and cancel.");
  EXPECT_TRUE(ui.notices.empty());
  EXPECT_TRUE(copy->posted.empty());

  ui = FakeUi{};
  ui.answers = {true, true};
  copy = running(std::nullopt);
  EXPECT_TRUE(acquire());
  EXPECT_EQ(question_titles(),
            (std::vector<std::string>{"Switch Velnor versions?", "Force-close the previous Velnor?"}));
  EXPECT_TRUE(copy->posted.empty());
  EXPECT_EQ(copy->terminations, 1);
}

TEST_F(InstanceGuardTest, ACopyEndingWhileAQuestionIsShownIsTakenOverWithoutMore) {
  auto copy = running(std::nullopt);
  ui.answers = {true};
  ui.while_asking = [&] { copy->ended = true; };
  EXPECT_TRUE(acquire());
  EXPECT_EQ(question_titles(), std::vector<std::string>{"Switch Velnor versions?"});
  EXPECT_EQ(copy->terminations, 0);

  // The same during the force question.
  ui = FakeUi{};
  copy = running(1049);
  copy->obeys_quit = false;
  ui.answers = {true};
  ui.while_asking = [&] { copy->ended = true; };
  EXPECT_TRUE(acquire());
  EXPECT_EQ(copy->terminations, 0);
}

TEST_F(InstanceGuardTest, AWindowThatChangedOwnerDuringTheQuestionIsLeftAlone) {
  auto copy = running(std::nullopt);
  ui.answers = {true};
  ui.while_asking = [&] { copy->window_owner = 9999; };
  EXPECT_FALSE(acquire());
  EXPECT_EQ(ui.notices,
            std::vector<std::string>{
                "The previous window changed while you were choosing. Nothing was closed; please try again."});
  EXPECT_TRUE(copy->posted.empty());
  EXPECT_EQ(copy->terminations, 0);
}

TEST_F(InstanceGuardTest, AFailedQuitRequestSaysSo) {
  auto copy = running(1049);
  copy->post_fails = true;
  EXPECT_FALSE(acquire());
  EXPECT_EQ(ui.notices,
            std::vector<std::string>{"Could not request shutdown. Please quit the previous copy from its tray menu."});
}

TEST_F(InstanceGuardTest, ACopyWhoseProcessHasEndedIsTakenOverWithoutAWord) {
  // Its window is still found once, but the process behind it is already gone.
  auto copy = running(1051);
  copy->ended = true;
  copy->lingering_lookups = 1;
  EXPECT_TRUE(acquire());
  EXPECT_TRUE(copy->posted.empty());
  EXPECT_TRUE(ui.notices.empty());
  EXPECT_EQ(ops.lookups, 2);
}

TEST_F(InstanceGuardTest, ABusyLockWithoutAWindowIsPolledForThreeSeconds) {
  ops.lock.waits = {Wait::Busy};
  const core::Instant start = clock.now();
  EXPECT_FALSE(acquire());
  EXPECT_EQ(ui.notices,
            std::vector<std::string>{"Another copy is still starting or closing. Wait a moment, then reopen Velnor."});
  EXPECT_GE(clock.now() - start, 3s);
  EXPECT_LT(clock.now() - start, 3s + 100ms);
  EXPECT_EQ(ops.lookups, 31);  // at 0, 100 ms, …, 3 s
}

TEST_F(InstanceGuardTest, AWindowAppearingWhileTheBusyLockIsPolledIsHandledAsFound) {
  ops.lock.waits = {Wait::Busy};
  std::shared_ptr<FakeCopy> copy;
  ops.before_lookup = [&](int n) {
    if (n == 5) {
      copy = std::make_shared<FakeCopy>();
      copy->version = 1050;
      ops.copy = copy;
    }
  };
  EXPECT_FALSE(acquire());
  EXPECT_EQ(ops.lookups, 5);
  EXPECT_TRUE(ui.notices.empty());
  EXPECT_EQ(copy->posted, std::vector<std::uint32_t>{kOpenWindowMessage});
}

TEST_F(InstanceGuardTest, TakingOverNeedsTheLockAndNoCopyLeft) {
  struct Case {
    const char* name;
    std::deque<Wait> lock_waits;
    std::deque<std::string> refusals;  // per lookup; "" = as usual
    bool copy_left;
    std::vector<std::string> notices;
  };
  const std::vector<Case> cases = {
      {"lock still busy after 5 s",
       {Wait::Busy, Wait::Busy},
       {},
       false,
       {"Another Velnor launch is in progress. This launch was cancelled."}},
      {"lock wait failed",
       {Wait::Busy, Wait::Failed},
       {},
       false,
       {"Another Velnor launch is in progress. This launch was cancelled."}},
      {"another copy still there",
       {Wait::Owned},
       {},
       true,
       {"Another older copy is still running. Quit it from the tray and reopen this version."}},
      {"second lookup refused",
       {Wait::Owned},
       {"", "Could not identify the previous Velnor copy."},
       false,
       {"Could not identify the previous Velnor copy."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui = FakeUi{};
    ops.lock = lock_answering(c.lock_waits);
    ops.refusals = c.refusals;
    ops.lookups = 0;
    auto copy = running(1049);
    if (c.copy_left) {
      ops.before_lookup = [&](int n) {
        if (n == 2) {
          ops.copy = std::make_shared<FakeCopy>();
          ops.copy->version = 1049;
        }
      };
    } else {
      ops.before_lookup = nullptr;
    }
    EXPECT_FALSE(acquire());
    EXPECT_EQ(ui.notices, c.notices);
    EXPECT_TRUE(ops.lock.closed);
    EXPECT_EQ(ops.lock.released_while_owned, c.lock_waits.back() == Wait::Owned);
  }
}

TEST_F(InstanceGuardTest, EveryRefusalOfTheLookupIsShownAndNothingIsSent) {
  for (const std::string_view text :
       {guard_text::kUnidentified, guard_text::kNoAccess, guard_text::kOtherUser, guard_text::kUnverifiedProgram,
        guard_text::kUnrecognisedProgram, guard_text::kNoToken, guard_text::kUserUnverified}) {
    SCOPED_TRACE(text);
    ui = FakeUi{};
    auto copy = running(1049);
    ops.refusals = {std::string(text)};
    EXPECT_FALSE(acquire());
    EXPECT_EQ(ui.notices, std::vector<std::string>{std::string(text)});
    EXPECT_TRUE(copy->posted.empty());
  }
}

TEST(VelnorExecutableTest, OnlyTheProgramsOwnFileNamesAreRecognised) {
  EXPECT_TRUE(is_velnor_executable("C:\\Program Files\\Velnor\\velnor.exe"));
  EXPECT_TRUE(is_velnor_executable("C:\\old\\BrindlePot.EXE"));
  EXPECT_TRUE(is_velnor_executable("Z:/tmp/VELNOR.exe"));
  EXPECT_FALSE(is_velnor_executable("C:\\tools\\other.exe"));
  EXPECT_FALSE(is_velnor_executable("C:\\tools\\velnor.exe.bak"));
  EXPECT_FALSE(is_velnor_executable("C:\\tools\\xvelnor.exe"));
  EXPECT_FALSE(is_velnor_executable("C:\\tools\\"));
  EXPECT_FALSE(is_velnor_executable(""));
}

}  // namespace
}  // namespace brindlepot::platform
