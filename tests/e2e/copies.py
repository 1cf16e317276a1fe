"""Running copies of velnor for the end-to-end tests: a process, its configuration folder, its log
and its test-control endpoint. A native copy runs in its own network namespace on its own Xvfb; a
copy of velnor.exe runs under Wine on the display and prefix the caller set up."""

import contextlib
import os
import re
import subprocess
import sys

from velnor_driver import Velnor

MAIN = "Velnor"
PAIRING = "Pair your computers"
DEADLINE_S = 90
# The mock display's size, and the Wine display's.
SCREEN_WIDTH, SCREEN_HEIGHT = 1920, 1080
ON_THIS = "The pointer is on this computer."
ON_OTHER = "The pointer is on the other computer."
# What the sound libraries print while looking for devices on a machine without any.
AUDIO_NOISE = ("ALSA lib ", "Cannot connect to server", "jack server is not running", "JackShmReadWritePtr")


class Copy:
    """One running program. Subclasses start the process and name the endpoint."""

    def __init__(self, tag, name, work):
        self.tag, self.name = tag, name
        self.folder = work / tag
        self.config = self.folder / "config"
        self.log_path = self.folder / "velnor.log"
        self.folder.mkdir(parents=True, exist_ok=True)
        self.log = open(self.log_path, "wb")
        self.process = None
        self.driver = None

    def start(self, command, env):
        self.process = subprocess.Popen(command, env=env, stdout=self.log, stderr=subprocess.STDOUT)

    def connect(self, address):
        self.driver = Velnor(address, connect_deadline=DEADLINE_S)
        return self

    def wait(self, condition, what, deadline_s=DEADLINE_S, poll_s=0.05):
        return self.driver.wait_until(condition, deadline_s, f"{self.tag}: {what}", poll_s=poll_s)

    def labels(self, window=MAIN):
        return self.driver.labels(window)

    def has(self, label, window=MAIN, enabled=None):
        return self.driver.has_widget(window, label, enabled)

    def has_prefix(self, prefix, window=MAIN):
        return next((label for label in self.labels(window) if label.startswith(prefix)), None)

    def screenshot(self, out, name):
        self.driver.screenshot(out / f"{name}-{self.tag}.png")

    def edge_is_right(self):
        """Each copy takes itself for the pair's Windows computer: its shared edge is the right one
        while its screen is on the left."""
        return '"windows-left"' in (self.config / "brindlepot.toml").read_text()

    def shared_edge_step(self, step):
        """`step` towards this computer's shared edge."""
        return step if self.edge_is_right() else -step

    def entry_from(self, leaving):
        """Where the pointer enters this copy's 1920 x 1080 screen from `leaving` at the middle
        height: one pixel in from the side facing `leaving`'s shared edge. (Both copies take
        themselves for the Windows computer, so that side need not be this copy's own shared edge,
        which the pointer must then cross the whole screen to reach.)"""
        return {"x": 1 if leaving.edge_is_right() else SCREEN_WIDTH - 2, "y": SCREEN_HEIGHT // 2}

    def steps_to_edge(self, x, step):
        """How many moves of `step` carry the pointer from `x` to just short of the shared edge."""
        edge = SCREEN_WIDTH - 1 if self.edge_is_right() else 0
        return max(0, abs(edge - x) - 2 * abs(step)) // abs(step)

    def quit_and_wait(self):
        """The tray's Quit through the endpoint; the program's exit status."""
        self.driver.quit()
        self.driver.close()
        self.driver = None
        return self.process.wait(timeout=DEADLINE_S)

    def log_text(self):
        """What the program has logged so far."""
        self.log.flush()
        return self.log_path.read_text(errors="replace")

    def report(self):
        sys.stderr.write(f"---- {self.tag} ({self.name}) log ----\n")
        lines = self.log_path.read_text(errors="replace").splitlines(keepends=True)
        sys.stderr.write("".join(line for line in lines if not line.startswith(AUDIO_NOISE))[-30000:])
        if self.driver is not None:
            try:
                sys.stderr.write(f"\n---- {self.tag} last frame ----\n{self.driver.frame()}\n")
            except Exception as error:  # the program may be gone
                sys.stderr.write(f"\n---- {self.tag}: no last frame ({error}) ----\n")

    def stop(self):
        if self.driver is not None:
            self.driver.close()
        if self.process is not None and self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.log.close()


class NativeCopy(Copy):
    """The native program in a network namespace (`namespace`, or the caller's own when None) on
    its own Xvfb, its endpoint a socket in its folder (reached through the file system from any
    namespace)."""

    def __init__(self, tag, name, work, namespace, program, xvfb_run):
        super().__init__(tag, name, work)
        self.namespace = namespace
        self.socket = self.folder / "control.sock"
        self.display_file = self.folder / "display"
        env = dict(os.environ, BRINDLEPOT_CONFIG_DIR=str(self.config), VELNOR_TEST_CONTROL=str(self.socket),
                   BRINDLEPOT_LOG="info")
        # xvfb-run.sh ends with the program's own exit status.
        self.start([*self._inside(), "bash", xvfb_run, "bash", "-c",
                    'echo "$DISPLAY" > "$1"; exec "$2"', "_", str(self.display_file), program], env)

    def _inside(self):
        return ["ip", "netns", "exec", self.namespace] if self.namespace else []

    def connect(self):
        return super().connect(str(self.socket))

    def x11(self, *command, **options):
        """Runs an X11 client on this copy's display, from inside its namespace: X servers listen on
        abstract sockets, which belong to a network namespace, so the same display number outside
        may be another server."""
        env = dict(os.environ, DISPLAY=self.display_file.read_text().strip())
        return subprocess.run([*self._inside(), *command], env=env, check=True, timeout=DEADLINE_S, **options)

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

    def mock_crossing(self):
        """Mock motion from the middle of the mock display out through the shared edge, in steps
        small enough for the edge to see them."""
        return [{"type": "move_to", "x": SCREEN_WIDTH // 2, "y": SCREEN_HEIGHT // 2}] + [{"type": "motion", "dx": self.shared_edge_step(40),
                                                             "dy": 0}] * 40

    def edge_approach(self):
        """Mock motion onto the shared edge from just inside it, stopping as it crosses, so nothing
        carries on across the other screen."""
        inside = SCREEN_WIDTH - 1 - 13 if self.edge_is_right() else 13
        return [{"type": "move_to", "x": inside, "y": SCREEN_HEIGHT // 2}] + [{"type": "motion", "dx": self.shared_edge_step(6),
                                                                "dy": 0}] * 3


# velnor.exe's endpoint. Its copies run in private namespaces, so a fixed port collides with nothing.
CONTROL_PORT = 47811


def prepare(tool, folder, *how):
    """A configuration folder made by the program's own writers (prepare_config_folder)."""
    subprocess.run([tool, str(folder), *how], check=True, timeout=DEADLINE_S)


def wine_path(path):
    """A host path as velnor.exe under Wine names it, through the Z: drive."""
    return "Z:" + str(path).replace("/", "\\")


class WineCopy(Copy):
    """velnor.exe under Wine on the caller's display and prefix, its endpoint `port` on the
    loopback of the caller's private network namespace."""

    def __init__(self, tag, name, work, program, scripts, port=CONTROL_PORT):
        super().__init__(tag, name, work)
        self.port = port
        env = dict(os.environ, BRINDLEPOT_CONFIG_DIR=wine_path(self.config),
                   VELNOR_TEST_CONTROL=str(port), BRINDLEPOT_LOG="info")
        # wine-run.sh starts the program once more only when Wine itself failed to start it.
        self.start(["bash", str(scripts / "wine-run.sh"), program], env)

    def connect(self):
        return super().connect(self.port)

    def counters(self):
        return self.driver.injector()

    def edge_walk(self):
        """Absolute moves towards the shared edge and onto it, as a hand moving the mouse there."""
        width = SCREEN_WIDTH
        xs = range(width - 200, width, 20) if self.edge_is_right() else range(200, -1, -20)
        edge = width - 1 if self.edge_is_right() else 0
        return [{"type": "move_to", "x": x, "y": SCREEN_HEIGHT // 2} for x in [*xs, edge, edge]]


@contextlib.contextmanager
def reported(copies):
    """Prints every copy's log and last frame when the body fails; stops them all in any case."""
    try:
        yield
    except BaseException:
        for copy in copies:
            copy.report()
        raise
    finally:
        for copy in copies:
            copy.stop()


def pairing_code(copy):
    """The six digits the pairing window shows."""
    return next((label for label in copy.labels(PAIRING) if re.fullmatch(r"\d{3} ?\d{3}", label)), None)


def pair(initiator, other, on_code=lambda: None):
    """"Connect" on `initiator` for `other`, the same code on both (`on_code` is called once both
    show it), confirmed on both, both connected."""
    initiator.driver.click(MAIN, "Connect")
    codes = [copy.wait(lambda: pairing_code(copy), "the pairing code") for copy in (initiator, other)]
    assert codes[0] == codes[1], f"the codes differ: {codes}"
    on_code()
    for copy in (initiator, other):
        copy.driver.click(PAIRING, "Codes match — Pair")
    wait_connected(initiator, other)
    return codes[0]


def wait_connected(a, b):
    for copy, other in ((a, b), (b, a)):
        copy.wait(lambda: copy.has_prefix("Connected to " + other.name), "connected")


def injector_calls_so_far(copy):
    """How many calls the mock injector has recorded, the ones it no longer keeps included."""
    answer = copy.driver.injector()
    return answer["dropped"] + len(answer["calls"])


def injected_since(copy, before):
    """The mock injector's pointer calls after the first `before` calls (it keeps only its newest
    calls; "dropped" counts the ones before them)."""
    answer = copy.driver.injector()
    return [call for call in answer["calls"][max(before - answer["dropped"], 0):]
            if call["call"] in ("move_pointer_to", "move_pointer_by")]
