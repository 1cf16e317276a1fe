"""Every page and settings section of one copy at four window widths, as a person sees them and as
the window lays them out. From a fresh folder the copy is driven through its test-control endpoint:
the agreement, each wizard step, the home page and each settings section, then the keyboard and
dictation windows. At each width the window is resized, a screenshot is kept and the frame's
widget rectangles are scanned: no widget may leave the card it starts in, no card its page
column. The screenshots are checked for the toolkit's own colours, the glows behind the page, the
page's panel colour and the setup film's transparency.

Usage: page_tour.py native <velnor> <xvfb-run.sh> <namespace> <png_probe> <png folder>
       page_tour.py wine <velnor.exe> <scripts folder> <png_probe> <png folder>
"""

import pathlib
import subprocess
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from copies import DEADLINE_S, MAIN, NativeCopy, WineCopy, reported  # noqa: E402

WIDTHS = (480, 600, 820, 1920)
HEIGHT = 720
# The window's size while the tour clicks: the driver acts only on what shows, and the pages are
# taller than 720 points.
WORKING_SIZE = (820, 1000)
# Containers that scroll: what they hold may run past their bottom, never past their sides.
SCROLL_AREAS = ("velnor-legal", "velnor-guide", "brindlepot-dashboard", "velnor-eula-text", "velnor-privacy-text")
SLACK = 1.0
SETTINGS_SECTIONS = ("Screens", "Mouse & keyboard", "Keyboard shortcuts", "Dictation", "Clipboard", "Connection",
                     "General", "Send feedback", "About")
# Colours of the toolkit's own dark look that the interface's palette replaces.
TOOLKIT_COLOURS = {"title bar blue": (41, 74, 122), "check mark blue": (66, 150, 250)}
PANEL = (8, 14, 25)
KEYBOARD_WINDOW = "Make your keyboard feel at home"
DICTATION_WINDOW = "\uE326  Dictation"


class Probe:
    """Pixels of the screenshots, read by the build's png_probe."""

    def __init__(self, program):
        self.program = program

    def count(self, shot, rgb, tolerance, box=None):
        command = [self.program, str(shot), "count", *map(str, rgb), str(tolerance), *map(str, box or ())]
        return int(subprocess.run(command, check=True, capture_output=True, text=True, timeout=60).stdout)

    def size(self, shot):
        fields = subprocess.run([self.program, str(shot)], check=True, capture_output=True, text=True,
                                timeout=60).stdout.split()
        return int(fields[0]), int(fields[1])


def is_scroll_area(widget):
    return widget["label"] in SCROLL_AREAS or widget["label"].startswith("about-text ")


def overflows(frame, window=MAIN):
    """The widgets of `window` that leave the innermost container (a card, a picture's area, the
    page column or a scroll area) their top-left corner lies in, as texts."""
    widgets = [w for w in frame["widgets"] if w["window"] == window and w["kind"] != "window"]

    def width(w):
        return w["rect"][2] - w["rect"][0]

    containers = [w for w in widgets if w["kind"] == "area" and width(w) > 1 and w["rect"][3] - w["rect"][1] > 1]
    found = []
    for widget in widgets:
        x0, y0, x1, y1 = widget["rect"]
        if x1 - x0 <= 0:
            continue
        def holds(outer, inner):
            return (outer[0] <= inner[0] + SLACK and outer[1] <= inner[1] + SLACK and inner[2] <= outer[2] + SLACK and
                    inner[3] <= outer[3] + SLACK)

        # Containers that start where the widget starts but lie inside it are its own parts.
        around = [c for c in containers if c is not widget and not holds(widget["rect"], c["rect"]) and
                  c["rect"][0] <= x0 < c["rect"][2] and c["rect"][1] <= y0 < c["rect"][3]]
        if not around:
            continue
        inner = min(around, key=width)
        cx0, cy0, cx1, cy1 = inner["rect"]
        out_x = x0 < cx0 - SLACK or x1 > cx1 + SLACK
        out_y = not is_scroll_area(inner) and y1 > cy1 + SLACK
        if out_x or out_y:
            found.append(f'{widget["kind"]} "{widget["label"][:60]}" {widget["rect"]} leaves '
                         f'"{inner["label"][:40]}" {inner["rect"]}')
    return found


class Tour:
    def __init__(self, copy, probe, out):
        self.copy, self.driver, self.probe, self.out = copy, copy.driver, probe, out
        self.faults = []
        self.shots = []

    def fault(self, text):
        print("FAULT", text, flush=True)
        self.faults.append(text)

    def resize(self, width, height=HEIGHT):
        self.driver.send("resize", width=width, height=height)

        def settled():
            frame = self.driver.frame()
            panel = next((w for w in frame["widgets"] if w["kind"] == "window" and w["window"] == MAIN), None)
            if panel is None:
                return None
            x0, y0, x1, y1 = panel["rect"]
            return frame if abs(x1 - x0 - width) < 1 and abs(y1 - y0 - height) < 1 else None

        first = self.copy.wait(settled, f"the window {width} points wide")["frame"]
        # Sized-to-fit windows and fitted areas settle over a few frames.
        return self.copy.wait(lambda: (lambda f: f if f["frame"] >= first + 3 else None)(self.driver.frame()),
                              "three frames at the new size")

    def visit(self, page, widths=WIDTHS, windows=(MAIN,)):
        """Screenshots and scans of the page as it stands, at each width."""
        for width in widths:
            self.resize(width)
            shot = self.out / f"{page}-{width}.png"
            self.driver.screenshot(shot)
            frame = self.driver.frame()
            self.shots.append(shot)
            shot_width, shot_height = self.probe.size(shot)
            if shot_width < width:
                self.fault(f"{shot.name}: {shot_width} × {shot_height} pixels, narrower than the window")
            for window in windows:
                for text in overflows(frame, window):
                    self.fault(f"{page} at {width} ({window}): {text}")
            for name, rgb in TOOLKIT_COLOURS.items():
                seen = self.probe.count(shot, rgb, 0)
                if seen:
                    self.fault(f"{shot.name}: {seen} pixels of the toolkit's {name} {rgb}")
            print(f"{page} at {width}: {len(frame['widgets'])} widgets", flush=True)
        self.resize(*WORKING_SIZE)
        return frame

    def find(self, label, window=MAIN):
        return self.driver.find(window, label)

    def click(self, label, window=MAIN, until=None):
        """Clicks the widget once it stands still for two frames; with `until`, clicks again while
        the click had no effect (the page may still move under the pointer as the runtime reports)."""
        for _ in range(3):
            seen = {}

            def still():
                frame = self.driver.frame()
                widget = next((w for w in frame["widgets"] if w["window"] == window and w["label"] == label
                               and w["enabled"]), None)
                if widget is None:
                    seen.clear()
                    return False
                settled = seen.get("rect") == widget["rect"] and seen.get("frame") != frame["frame"]
                seen.update(rect=widget["rect"], frame=frame["frame"])
                return settled

            self.copy.wait(still, f'"{label}" standing still on screen')
            self.driver.click(window, label)
            if until is None:
                return
            try:
                self.driver.wait_until(until, 5, f'the effect of "{label}"')
                return
            except TimeoutError:
                continue
        raise AssertionError(f'clicking "{label}" had no effect')

    def wait_for(self, label, window=MAIN):
        self.copy.wait(lambda: self.driver.has_widget(window, label), f'"{label}" on screen')

    # Pixel checks at the default width.
    def glows_and_panel(self):
        shot = self.out / "home-820.png"
        frame = self.resize(820)
        self.driver.screenshot(shot)
        self.resize(*WORKING_SIZE)
        column = next(w for w in frame["widgets"] if w["label"] == "page-column")
        panel = next(w for w in frame["widgets"] if w["kind"] == "window" and w["window"] == MAIN)
        left, top = int(panel["rect"][0]) + 8, int(panel["rect"][1]) + 8
        width = column["rect"][2] - column["rect"][0]
        # The first glow's middle: the link is not connected, so its strength is the quiet 0.85 ·
        # 100/255 of (84, 232, 182) over the panel colour.
        cx, cy = int(column["rect"][0] + 0.14 * width), int(top + 70)
        peak = self.probe.count(shot, (33, 87, 78), 5, (cx - 6, cy - 6, cx + 7, cy + 7))
        if peak == 0:
            self.fault(f"home-820.png: no glow colour near (33, 87, 78) around ({cx}, {cy})")
        corners = sum(self.probe.count(shot, PANEL, 2, box) for box in ((0, 0, 1, 1), (819, 719, 820, 720)))
        if corners != 2:
            self.fault("home-820.png: the window's corners are not the panel colour")
        # Past the glows' reach and beside the page column: the page itself is the panel colour.
        inside = self.probe.count(shot, PANEL, 2, (left + 2, 600, left + 6, 700))
        if inside != 4 * 100:
            self.fault(f"home-820.png: the page area beside the column is not the panel colour ({inside} of 400)")

    def film_over_banner(self):
        """On the first wizard step the walking cat's patch is see-through around the cat: wherever
        the film has got to, no opaque black box covers the banner's computers."""
        frame = self.resize(820)
        shot = self.out / "wizard-0-820.png"
        self.driver.screenshot(shot)
        self.resize(*WORKING_SIZE)
        banner = next(w for w in frame["widgets"] if w["label"] == "hello-banner")
        box = tuple(int(v) for v in banner["rect"])
        black = self.probe.count(shot, (0, 0, 0), 0, box)
        if black > 20:
            self.fault(f"wizard-0-820.png: {black} black pixels in the banner {box}")


def tour(copy, probe, out):
    t = Tour(copy, probe, out)
    d = t.driver
    t.wait_for("Accept and continue")
    t.resize(*WORKING_SIZE)
    t.visit("agreement")
    d.tick(MAIN, "I have read and agree to the Velnor EULA and acknowledge the Privacy Notice.")
    t.click("Accept and continue", until=lambda: d.has_widget(MAIN, "##computer-name"))

    t.wait_for("##computer-name")
    t.film_over_banner()
    t.visit("wizard-0")
    d.type_into(MAIN, "##computer-name", "Tour PC")
    # The mock's input access refused, so the permissions step has something to show; Windows
    # keeps its own.
    try:
        d.permission("denied")
    except Exception as refused:  # velnor.exe cannot change its permission
        print(f"permission stays: {refused}", flush=True)
    t.click("Let’s go", until=lambda: not d.has_widget(MAIN, "##computer-name"))
    # The permissions step, with the list from before the refusal, moves on by itself; entering
    # the Connect step checks the permissions again, and back on the permissions step they show.
    t.wait_for("Find your other computer")
    t.click("Back", until=lambda: d.has_widget(MAIN, "Let Velnor move the pointer"))
    t.visit("wizard-1")
    steps = ((1, "Let Velnor move the pointer"), (2, "Find your other computer"), (3, "Wiggle the mouse you’ll use"),
             (4, "Move the pointer to your other screen"), (5, "Test drive"), (6, "You’re all set"))
    for (step, title), (_, following) in zip(steps, steps[1:]):
        if step > 1:
            t.wait_for(title)
            t.visit(f"wizard-{step}")
        t.click("Skip" if d.has_widget(MAIN, "Skip") else "Continue",
                until=lambda following=following: d.has_widget(MAIN, following))
    t.visit("wizard-6")
    t.click("Finish", until=lambda: d.has_widget(MAIN, "Your screens"))

    t.wait_for("Your screens")
    t.visit("home")
    t.glows_and_panel()
    for section in SETTINGS_SECTIONS:
        d.open_settings(section)
        t.copy.wait(lambda: section in t.copy.labels(), f'the section "{section}"')
        if section == "About":
            t.click("License agreement")
            t.click("Privacy")
        t.visit("settings-" + section.lower().replace(" & ", "-").replace(" ", "-"))
        if section == "Keyboard shortcuts":
            t.click("Edit")
            t.wait_for("Set up later", KEYBOARD_WINDOW)
            t.visit("keyboard-editor", windows=())
            t.click("Set up later", KEYBOARD_WINDOW, until=lambda: not d.has_widget(KEYBOARD_WINDOW, "Set up later"))
        if section == "Dictation":
            t.click("\uE326  Change microphone or download the model")
            t.wait_for("Close", DICTATION_WINDOW)
            t.visit("dictation-window", windows=())
            t.click("Close", DICTATION_WINDOW, until=lambda: not d.has_widget(DICTATION_WINDOW, "Close"))
    d.open_settings(None)
    return t


def main():
    lane = sys.argv[1]
    started = []
    with tempfile.TemporaryDirectory(prefix="velnor-tour-") as work:
        work = pathlib.Path(work)
        if lane == "native":
            program, xvfb_run, namespace, probe, out = sys.argv[2:7]
            copy = NativeCopy("tour", "Tour PC", work, namespace, program, xvfb_run)
        elif lane == "wine":
            program, scripts, probe, out = sys.argv[2:6]
            copy = WineCopy("tour", "Tour PC", work, program, pathlib.Path(scripts))
        else:
            sys.exit(f"unknown lane {lane}")
        out = pathlib.Path(out)
        out.mkdir(parents=True, exist_ok=True)
        started.append(copy)
        with reported(started):
            copy.connect()
            result = tour(copy, Probe(probe), out)
            if result.faults:
                raise AssertionError(f"{len(result.faults)} faults:\n" + "\n".join(result.faults))
            code = copy.quit_and_wait()
            assert code == 0, f"velnor ended with {code}"
    print(f"page tour ({lane}): {len(result.shots)} screenshots in {out}, no faults")


if __name__ == "__main__":
    main()
