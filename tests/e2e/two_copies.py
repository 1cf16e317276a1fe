"""Two copies of velnor from a fresh start to a pointer hand-over, each in its own network
namespace on its own Xvfb, driven through their test-control sockets (reached through the file
system, so the driver itself stays outside both namespaces).

Usage: two_copies.py <velnor> <x11_close_window> <xvfb-run.sh> <namespace A> <namespace B> <png folder>
"""

import os
import pathlib
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from velnor_driver import Velnor  # noqa: E402

MAIN = "Velnor"
PAIRING = "Pair your computers"
AGREEMENT_BOX = "I have read and agree to the Velnor EULA and acknowledge the Privacy Notice."
DEADLINE_S = 90
ON_THIS = "The pointer is on this computer."
ON_OTHER = "The pointer is on the other computer."


class Copy:
    """One running program: its namespace, folder, display and endpoint."""

    def __init__(self, tag, namespace, name, work, program, xvfb_run):
        self.tag, self.namespace, self.name = tag, namespace, name
        self.folder = work / tag
        self.config = self.folder / "config"
        self.socket = self.folder / "control.sock"
        self.display_file = self.folder / "display"
        self.log_path = self.folder / "velnor.log"
        self.folder.mkdir(parents=True)
        env = dict(os.environ, BRINDLEPOT_CONFIG_DIR=str(self.config), VELNOR_TEST_CONTROL=str(self.socket),
                   BRINDLEPOT_LOG="info")
        self.log = open(self.log_path, "wb")
        # xvfb-run.sh ends with the program's own exit status.
        self.process = subprocess.Popen(
            ["ip", "netns", "exec", namespace, "bash", xvfb_run, "bash", "-c",
             'echo "$DISPLAY" > "$1"; exec "$2"', "_", str(self.display_file), program],
            env=env, stdout=self.log, stderr=subprocess.STDOUT)
        self.driver = None

    def connect(self):
        self.driver = Velnor(str(self.socket), connect_deadline=DEADLINE_S)
        return self

    def wait(self, condition, what, deadline_s=DEADLINE_S):
        return self.driver.wait_until(condition, deadline_s, f"{self.tag}: {what}")

    def labels(self, window=MAIN):
        return self.driver.labels(window)

    def has(self, label, window=MAIN, enabled=None):
        return self.driver.has_widget(window, label, enabled)

    def has_prefix(self, prefix, window=MAIN):
        return next((label for label in self.labels(window) if label.startswith(prefix)), None)

    def screenshot(self, out, step):
        self.driver.screenshot(out / f"two-copies-{self.tag}-{step}.png")

    def x11(self, *command, **options):
        """Runs an X11 client on this copy's display, from inside its namespace: X servers listen on
        abstract sockets, which belong to a network namespace, so the same display number outside
        may be another server."""
        env = dict(os.environ, DISPLAY=self.display_file.read_text().strip())
        return subprocess.run(["ip", "netns", "exec", self.namespace, *command], env=env, check=True,
                              timeout=DEADLINE_S, **options)

    def window(self):
        """The main window's X id."""
        found = self.x11("xdotool", "search", "--sync", "--name", "^Velnor ", capture_output=True, text=True)
        return found.stdout.split()[0]

    def make_tall(self):
        """The pages are taller than the window's first size; the driver clicks only what shows.
        Asked again until the frames show it, since a window still being mapped keeps its size."""
        window = self.window()

        def panel_is_tall():
            self.x11("xdotool", "windowsize", window, "820", "1000")
            panel = next((w for w in self.driver.widgets(MAIN) if w["kind"] == "window"), None)
            return panel is not None and panel["rect"][3] > 900

        self.wait(panel_is_tall, "the taller window")

    def close_window(self, closer):
        self.x11(closer, self.window())

    def report(self):
        sys.stderr.write(f"---- {self.tag} ({self.name}) log ----\n")
        sys.stderr.write(self.log_path.read_text(errors="replace")[-20000:])
        if self.driver is not None:
            try:
                sys.stderr.write(f"\n---- {self.tag} last frame ----\n{self.driver.frame()}\n")
            except Exception as error:  # the program may be gone
                sys.stderr.write(f"\n---- {self.tag}: no last frame ({error}) ----\n")

    def stop(self):
        if self.driver is not None:
            self.driver.close()
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.log.close()


def pairing_code(copy):
    """The six digits the pairing window shows."""
    return next((label for label in copy.labels(PAIRING) if re.fullmatch(r"\d{3} ?\d{3}", label)), None)


def crossing_moves(copy):
    """From the middle of the mock display out through this computer's shared edge: the left one
    while the Mac is on the left, in steps small enough for the edge to see them."""
    arrangement = (copy.config / "brindlepot.toml").read_text()
    step = 40 if '"windows-left"' in arrangement else -40
    return [{"type": "move_to", "x": 960, "y": 540}] + [{"type": "motion", "dx": step, "dy": 0}] * 40


def run(program, closer, xvfb_run, namespaces, out):
    out.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="velnor-e2e-") as work:
        work = pathlib.Path(work)
        a = Copy("A", namespaces[0], "Desk A", work, program, xvfb_run)
        b = Copy("B", namespaces[1], "Desk B", work, program, xvfb_run)
        copies = (a, b)
        try:
            for copy in copies:
                copy.connect()
                copy.make_tall()

            # 1. The agreement, accepted.
            for copy in copies:
                copy.wait(lambda: copy.has("Accept and continue", enabled=False), "the agreement page")
                copy.driver.tick(MAIN, AGREEMENT_BOX)
                copy.wait(lambda: copy.has("Accept and continue", enabled=True), "Accept and continue enabled")
            a.screenshot(out, "1-agreement")
            for copy in copies:
                copy.driver.click(MAIN, "Accept and continue")

            # 2. The wizard: a name, then Permissions passes by itself and Connect lists the other.
            for copy in copies:
                copy.wait(lambda: copy.has("##computer-name"), "the wizard's name field")
                copy.driver.type_into(MAIN, "##computer-name", copy.name)
                copy.driver.click(MAIN, "Let’s go")
            for copy, other in ((a, b), (b, a)):
                copy.wait(lambda: copy.has("Found nearby"), "the Connect step")
                copy.wait(lambda: other.name in copy.labels(), f"{other.name} found nearby")
            for copy in copies:
                assert (copy.config / "brindlepot.toml").is_file(), f"{copy.tag}: no settings written"
                assert (copy.config / "identity.json").is_file(), f"{copy.tag}: no identity written"

            # 3. Pairing: the same code on both, confirmed on both.
            a.driver.click(MAIN, "Connect")
            codes = [copy.wait(lambda: pairing_code(copy), "the pairing code") for copy in copies]
            assert codes[0] == codes[1], f"the codes differ: {codes}"
            a.screenshot(out, "3-pairing")
            for copy in copies:
                copy.driver.click(PAIRING, "Codes match — Pair")
            for copy, other in ((a, b), (b, a)):
                copy.wait(lambda: copy.has_prefix("Connected to " + other.name), "connected")
            peer_ids = {copy.tag: copy.driver.state()["link"]["peer_device_id"] for copy in copies}

            # 4. Home on both; the pointer crosses from the copy that has it.
            for copy in copies:
                copy.driver.click(MAIN, "Finish later")
            for copy in copies:
                copy.wait(lambda: copy.has("Your screens"), "the home page")
                copy.driver.open_settings("Connection")
            a.screenshot(out, "4-connected")
            source = a.wait(lambda: next((c for c in copies if ON_THIS in c.labels()), None), "the pointer's side")
            target = b if source is a else a
            before = len(target.driver.injector()["calls"])

            def crossed():
                # Pushed again at each poll until it takes, as a person would: a settings change
                # the copies exchange after pairing restarts their runtimes, and motion fed
                # meanwhile is lost.
                if any(call["call"] in ("move_pointer_to", "move_pointer_by")
                       for call in target.driver.injector()["calls"][before:]):
                    return True
                source.driver.input(*crossing_moves(source))
                return False

            source.driver.wait_until(crossed, DEADLINE_S, f"{source.tag}: moves injected on the other computer", poll_s=0.5)
            source.wait(lambda: ON_OTHER in source.labels(), "the pointer reported on the other computer")
            source.screenshot(out, "4-settings")
            for copy in copies:
                copy.driver.open_settings(None)

            # 5. Close requests end both (no tray on Linux).
            for copy in copies:
                copy.driver.close()
                copy.driver = None
                copy.close_window(closer)
            for copy in copies:
                code = copy.process.wait(timeout=DEADLINE_S)
                assert code == 0, f"{copy.tag} ended with {code}"
            for copy, other in ((a, b), (b, a)):
                for name in ("brindlepot.toml", "identity.json", "trusted_peers.json", "desktop-preferences.json",
                             "legal-acceptance.json"):
                    assert (copy.config / name).is_file(), f"{copy.tag}: no {name}"
                assert peer_ids[copy.tag] in (copy.config / "trusted_peers.json").read_text(), \
                    f"{copy.tag}'s trust store does not name {other.tag}"
        except BaseException:
            for copy in copies:
                copy.report()
            raise
        finally:
            for copy in copies:
                copy.stop()
    print("two copies: passed")


if __name__ == "__main__":
    if len(sys.argv) != 7:
        sys.exit(__doc__)
    run(sys.argv[1], sys.argv[2], sys.argv[3], (sys.argv[4], sys.argv[5]), pathlib.Path(sys.argv[6]))
