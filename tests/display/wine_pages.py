"""velnor.exe's pages under Wine, each checked by the marks the native lane checks
(tests/support/page_marks.h, through the Windows build's png_probe): the agreement page and every
step of the setup wizard (group first-run), or home, every settings section, the keyboard editor
and the Dictation window (group home).

Runs on the display and prefix scripts/wine-session.sh made, inside a private network namespace.
One velnor.exe at a time, each in a configuration folder made by the program's own writers
(prepare_config_folder), driven through its test-control port; the screenshots stay in
<png folder>/wine/.

Usage: wine_pages.py <velnor.exe> <prepare_config_folder.exe> <png_probe.exe> <scripts folder>
                     <png folder> first-run|home
"""

import pathlib
import subprocess
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "e2e"))
from copies import DEADLINE_S, MAIN, WineCopy, reported, wine_path  # noqa: E402

# Each wizard step's title, which shows once the step is drawn.
WIZARD_TITLES = ["Let’s link your computers", "Let Velnor move the pointer", "Find your other computer",
                 "Wiggle the mouse you’ll use", "Move the pointer to your other screen", "Test drive",
                 "You’re all set"]
# The input-access step moves on by itself a moment after it is entered forwards, so it is
# reached as a person going back reaches it, from the step after it.
PERMISSIONS_STEP = 1
# The settings sections in the order of their list, by title, and the names their pages go by.
SECTIONS = ["Screens", "Mouse & keyboard", "Keyboard shortcuts", "Dictation", "Clipboard", "Connection", "General",
            "Send feedback", "About"]
KEYBOARD_EDITOR = "Make your keyboard feel at home"
DICTATION_WINDOW = "\ue326  Dictation"
# Frames drawn after a page's widgets first show, so windows that size themselves to their
# content have settled.
SETTLING_FRAMES = 4


def section_page(title):
    return "settings-" + title.lower().replace(" & ", "-and-").replace(" ", "-")


def heading_shown(copy, title):
    """The section's heading (the list has a button of the same text)."""
    return any(w["label"] == title and w["kind"] == "label" for w in copy.driver.widgets(MAIN))


class Pages:
    def __init__(self, velnor, prepare, probe, scripts, png_dir, work):
        self.velnor, self.prepare_tool, self.probe = velnor, prepare, probe
        self.scripts = scripts
        self.shots = png_dir / "wine"
        self.shots.mkdir(parents=True, exist_ok=True)
        self.work = work
        self.failures = []

    def wine(self, *command):
        """A program of the Windows build under Wine; its status and its output."""
        done = subprocess.run(["bash", str(self.scripts / "wine-run.sh"), *command], capture_output=True, text=True,
                              timeout=DEADLINE_S)
        return done.returncode, done.stdout + done.stderr

    def start(self, tag, *state):
        """velnor.exe in a folder of its own, prepared as `state` asks (nothing: a fresh folder)."""
        config = self.work / tag / "config"
        if state:
            status, output = self.wine(self.prepare_tool, wine_path(config), *state)
            if status != 0:
                raise RuntimeError(f"{tag}: prepare_config_folder {' '.join(state)} failed: {output}")
        copy = WineCopy(tag, "Window Test PC", self.work, self.velnor, self.scripts)
        return copy.connect()

    def settle(self, copy, ready, what):
        """Waits until `ready()` holds, then for a few more frames."""
        copy.wait(ready, what)
        first = copy.driver.frame()["frame"]
        copy.wait(lambda: copy.driver.frame()["frame"] >= first + SETTLING_FRAMES, "the page settled")

    def check(self, copy, page):
        """The window's screenshot, checked by the page's marks."""
        shot = self.shots / f"{page}.png"
        shot.unlink(missing_ok=True)
        copy.driver.screenshot(wine_path(shot))
        status, output = self.wine(self.probe, wine_path(shot), "page", page)
        print(f"{page}: {shot}\n{output}", end="" if output.endswith("\n") else "\n", flush=True)
        if status != 0:
            self.failures.append(page)

    def quit(self, copy):
        code = copy.quit_and_wait()
        if code != 0:
            raise RuntimeError(f"{copy.tag}: velnor.exe ended with {code}")

    def first_run(self):
        # A fresh folder: the agreement page, nothing written until it is accepted.
        copy = self.start("agreement")
        with reported([copy]):
            self.settle(copy, lambda: copy.has("Before you use Velnor"), "the agreement page")
            self.check(copy, "agreement")
            self.quit(copy)
        for name in ("brindlepot.toml", "legal-acceptance.json"):
            if (copy.config / name).exists():
                self.failures.append(f"agreement: {name} was written")
        # Each step of the wizard, as the program reopens on it.
        for step, title in enumerate(WIZARD_TITLES):
            page = f"wizard-{step}"
            opened = step + 1 if step == PERMISSIONS_STEP else step
            copy = self.start(page, *(("accepted",) if opened == 0 else ("wizard", str(opened))))
            with reported([copy]):
                if opened != step:
                    self.settle(copy, lambda: copy.has(WIZARD_TITLES[opened]), f"wizard step {opened}")
                    copy.driver.click(MAIN, "Back")
                self.settle(copy, lambda: copy.has(title), f"wizard step {step}")
                self.check(copy, page)
                self.quit(copy)
        if (self.work / "wizard-0" / "config" / "brindlepot.toml").exists():
            self.failures.append("wizard-0: settings were written before the first step was left")

    def home(self):
        copy = self.start("home", "home")
        with reported([copy]):
            self.settle(copy, lambda: copy.has("Your screens"), "the home page")
            self.check(copy, "home")
            for title in SECTIONS:
                copy.driver.open_settings(title)
                self.settle(copy, lambda: heading_shown(copy, title), f"the section {title}")
                self.check(copy, section_page(title))
            # The floating windows, opened as a person opens them from their sections.
            copy.driver.open_settings("Keyboard shortcuts")
            self.settle(copy, lambda: heading_shown(copy, "Keyboard shortcuts"), "the keyboard shortcuts section")
            copy.driver.click(MAIN, "Edit")
            self.settle(copy, lambda: copy.labels(KEYBOARD_EDITOR), "the keyboard editor")
            self.check(copy, "keyboard-editor")
            self.quit(copy)
        copy = self.start("dictation", "home")
        with reported([copy]):
            copy.driver.open_settings("Dictation")
            button = "\ue326  Change microphone or download the model"
            self.settle(copy, lambda: copy.has(button), "the dictation section")
            copy.driver.click(MAIN, button)
            self.settle(copy, lambda: copy.labels(DICTATION_WINDOW), "the Dictation window")
            self.check(copy, "dictation-window")
            self.quit(copy)


def main():
    if len(sys.argv) != 7 or sys.argv[6] not in ("first-run", "home"):
        sys.exit(__doc__)
    velnor, prepare, probe = sys.argv[1:4]
    scripts, png_dir, group = pathlib.Path(sys.argv[4]), pathlib.Path(sys.argv[5]), sys.argv[6]
    with tempfile.TemporaryDirectory(prefix="velnor-wine-pages-") as work:
        pages = Pages(velnor, prepare, probe, scripts, png_dir, pathlib.Path(work))
        getattr(pages, group.replace("-", "_"))()
    if pages.failures:
        sys.exit(f"pages whose marks are not all there: {', '.join(pages.failures)}")
    print(f"wine pages ({group}): passed")


if __name__ == "__main__":
    main()
