"""The native velnor and velnor.exe under Wine, from discovery to a pointer hand-over both ways.

Runs inside the Wine namespace, on the display and prefix scripts/wine-session.sh made: it reaches
velnor.exe's endpoint on this namespace's loopback and starts the native copy in the other
namespace on its own Xvfb, whose endpoint it reaches through the file system.

Usage: native_and_wine.py <velnor.exe> <native velnor> <prepare_config_folder> <scripts folder>
                          <native namespace> <png folder>
"""

import pathlib
import re
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from copies import (DEADLINE_S, MAIN, ON_OTHER, ON_THIS, NativeCopy, WineCopy, injected_since,  # noqa: E402
                    injector_calls_so_far, pair, prepare, reported, wait_connected)

OTHER_COMPUTERS_CARD = "input-source-card 1"


def motion(dx):
    return {"type": "motion", "dx": dx, "dy": 0}


def x_pointer():
    """Wine's X pointer, read on the display this script runs on."""
    found = subprocess.run(["xdotool", "getmouselocation"], check=True, capture_output=True, text=True,
                           timeout=DEADLINE_S).stdout
    fields = dict(re.findall(r"(\w+):(\d+)", found))
    return int(fields["x"]), int(fields["y"])


def x_clipboard(text=None):
    """Sets (with `text`) or reads the X clipboard of this display, which Wine bridges."""
    if text is not None:
        # xclip stays behind to serve the selection; it ends with the display.
        subprocess.run(["xclip", "-selection", "clipboard", "-i"], input=text, text=True, check=True,
                       timeout=DEADLINE_S)
        return text
    found = subprocess.run(["xclip", "-selection", "clipboard", "-o"], capture_output=True, text=True,
                           timeout=DEADLINE_S)
    return found.stdout if found.returncode == 0 else None


def move_until(mover, moves, ready, done, what):
    """Sends `moves` through `mover` at each poll where `ready()` until `done()`. Each batch stops
    short of carrying the pointer on once it has crossed; it is sent again while nothing crossed,
    since a settings change the copies exchange restarts their runtimes and input meanwhile is
    lost, as it would be for a person who then simply moves the mouse again."""
    def poll():
        if done():
            return True
        if ready():
            mover.driver.input(*moves)
        return False
    mover.driver.wait_until(poll, DEADLINE_S, f"{mover.tag}: {what}", poll_s=0.3)


def run(wine_program, native_program, prepare_tool, scripts, native_namespace, out):
    started = time.monotonic()
    out.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="velnor-e2e-") as work:
        work = pathlib.Path(work)
        prepare(prepare_tool, work / "linux" / "config", "home", "Desk Linux", "receiver", "windows-left")
        prepare(prepare_tool, work / "wine" / "config", "home", "Desk Wine", "controller", "windows-left")
        linux = NativeCopy("linux", "Desk Linux", work, native_namespace, native_program, scripts / "xvfb-run.sh")
        wine = WineCopy("wine", "Desk Wine", work, wine_program, scripts)
        copies = (linux, wine)
        with reported(copies):
            for copy in copies:
                copy.connect()

            # 1. Each finds the other; velnor.exe asks to pair.
            for copy, other in ((linux, wine), (wine, linux)):
                copy.wait(lambda: other.name in copy.labels(), f"{other.name} found nearby")
            pair(wine, linux)
            for copy in copies:
                copy.screenshot(out, "native-and-wine-connected")
                copy.driver.open_settings("Connection")

            # 2. The clipboard both ways: Wine's is the X display's.
            sent = x_clipboard("from the Wine side")
            linux.wait(lambda: linux.driver.clipboard()["text"] == sent, "Wine's clipboard arrived")
            linux.driver.clipboard("from the Linux side", set_text=True)
            wine.wait(lambda: x_clipboard() == "from the Linux side", "the Linux clipboard arrived on Wine's display")

            # 3. velnor.exe is the input source: its pointer walks out through its edge onto the
            # native copy, and raw motion pushes it back.
            wine.wait(lambda: ON_THIS in wine.labels(), "the pointer on velnor.exe's computer")
            before = injector_calls_so_far(linux)
            move_until(wine, wine.edge_walk(), lambda: ON_THIS in wine.labels(),
                       lambda: ON_THIS not in wine.labels(), "the pointer leaving through the edge")
            wine.wait(lambda: ON_OTHER in wine.labels(), "the pointer reported on the other computer")
            entry = linux.entry_from(wine)
            linux.wait(lambda: linux.driver.injector()["cursor"] == entry, f"the native pointer at its entry {entry}")
            # Raw motion while velnor.exe captures moves the native pointer to its own shared edge,
            # the last steps one small one at a time, so none carries on across velnor.exe's screen.
            step = linux.shared_edge_step(6)
            wine.driver.input(*[motion(step)] * linux.steps_to_edge(entry["x"], step))
            linux.wait(lambda: injected_since(linux, before), "the moves injected")
            move_until(wine, [motion(step)], lambda: ON_OTHER in wine.labels(), lambda: ON_THIS in wine.labels(),
                       "the pointer back")
            # The entry warp went through SetCursorPos, which moves the X pointer too.
            x, y = x_pointer()
            entry = wine.entry_from(linux)
            assert abs(x - entry["x"]) <= 1 and abs(y - entry["y"]) <= 1, \
                f"Wine's X pointer at ({x}, {y}), not at the entry point {entry}"

            # 4. The native copy made the input source on velnor.exe; velnor.exe then injects.
            wine.driver.open_settings("Mouse & keyboard")
            wine.driver.click(MAIN, OTHER_COMPUTERS_CARD)
            for copy, role in ((wine, "receiver"), (linux, "controller")):
                copy.wait(lambda: f'role = "{role}"' in (copy.config / "brindlepot.toml").read_text(),
                          f"the role {role} saved")
                copy.driver.open_settings("Connection")
            wait_connected(linux, wine)
            linux.wait(lambda: ON_THIS in linux.labels(), "the pointer on the native copy's computer")
            marked_before = wine.counters()["marked_moves_seen"]
            move_until(linux, linux.edge_approach(), lambda: ON_THIS in linux.labels(),
                       lambda: ON_THIS in wine.labels(), "the pointer onto velnor.exe's screen")
            step = wine.shared_edge_step(40)
            linux.driver.input(*[motion(step)] * wine.steps_to_edge(wine.entry_from(linux)["x"], step))
            counters = wine.wait(lambda: (c := wine.counters())["marked_moves_seen"] > marked_before and c,
                                 "marked moves seen by velnor.exe's hook")
            assert counters["injection_rejected"] == 0, f"velnor.exe rejected injections: {counters}"
            move_until(linux, [motion(step)], lambda: ON_THIS in wine.labels(), lambda: ON_THIS in linux.labels(),
                       "the pointer back")

            # 5. Quit in both.
            for copy in copies:
                code = copy.quit_and_wait()
                assert code == 0, f"{copy.tag} ended with {code}"
    print(f"native and wine: passed in {time.monotonic() - started:.0f} s")


if __name__ == "__main__":
    if len(sys.argv) != 7:
        sys.exit(__doc__)
    run(sys.argv[1], sys.argv[2], sys.argv[3], pathlib.Path(sys.argv[4]), sys.argv[5], pathlib.Path(sys.argv[6]))
