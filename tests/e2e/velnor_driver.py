"""Drives a running velnor through its test-control endpoint (a build with VELNOR_TEST_CONTROL).

One JSON command a line, one JSON answer a line. On Linux the endpoint is a Unix-domain socket at
the path in the program's VELNOR_TEST_CONTROL; on Windows (velnor.exe, also under Wine) it is that
port on 127.0.0.1. Standard library only.

    with Velnor("/tmp/a.sock") as a:
        a.wait_until(lambda: a.has_widget("Velnor", "Accept and continue"), 20)
        a.tick("Velnor", "I have read and accept the agreement")
        a.click("Velnor", "Accept and continue")
"""

import json
import socket
import time


class ControlError(Exception):
    """The program refused a command; the text is its answer's error."""


class Velnor:
    def __init__(self, address, connect_deadline=30.0):
        """`address`: a socket path (str) or a port number (int). Connecting is retried until
        `connect_deadline` seconds have passed, since the program may still be starting."""
        self.address = address
        self._buffer = b""
        self._next_id = 1
        self._socket = self._connect(connect_deadline)

    def _connect(self, deadline_s):
        give_up = time.monotonic() + deadline_s
        while True:
            try:
                if isinstance(self.address, int):
                    return socket.create_connection(("127.0.0.1", self.address), timeout=5)
                client = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                client.connect(self.address)
                return client
            except OSError:
                if time.monotonic() > give_up:
                    raise
                time.sleep(0.1)

    def close(self):
        self._socket.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def send(self, command, timeout=30.0, **fields):
        """Sends one command and returns its answer (a dict); ControlError when it was refused."""
        request = {"cmd": command, "id": self._next_id, **fields}
        self._next_id += 1
        self._socket.settimeout(timeout)
        self._socket.sendall(json.dumps(request, ensure_ascii=False).encode() + b"\n")
        while b"\n" not in self._buffer:
            chunk = self._socket.recv(65536)
            if not chunk:
                raise ConnectionError(f"the program closed the endpoint before answering {command}")
            self._buffer += chunk
        line, self._buffer = self._buffer.split(b"\n", 1)
        answer = json.loads(line)
        if answer.get("id") != request["id"]:
            raise ControlError(f"an answer for {answer.get('id')!r} came to {request['id']!r}: {answer}")
        if not answer.get("ok"):
            raise ControlError(f"{command}: {answer.get('error')}")
        return answer

    # The interface.
    def frame(self):
        return self.send("frame")

    def widgets(self, window=None):
        found = self.frame()["widgets"]
        return [w for w in found if window is None or w["window"] == window]

    def find(self, window, label):
        for widget in self.widgets(window):
            if widget["label"] == label:
                return widget
        return None

    def has_widget(self, window, label, enabled=None):
        widget = self.find(window, label)
        return widget is not None and (enabled is None or widget["enabled"] == enabled)

    def labels(self, window=None):
        return [w["label"] for w in self.widgets(window)]

    def click(self, window, label):
        return self.send("click", window=window, label=label)

    def tick(self, window, label, on=True):
        return self.send("tick", window=window, label=label, on=on)

    def type_into(self, window, label, text):
        return self.send("type", window=window, label=label, text=text)

    def choose(self, window, label, item):
        return self.send("choose", window=window, label=label, item=item)

    def open_settings(self, section):
        """A section by its title ("Mouse & keyboard", …); None closes the settings page."""
        return self.send("settings", section=section)

    def state(self):
        return self.send("state")

    def screenshot(self, path):
        return self.send("screenshot", file=str(path))

    def quit(self):
        """The tray's Quit. The program may close the endpoint right after answering."""
        try:
            return self.send("quit")
        except ConnectionError:
            return None

    # The platform.
    def input(self, *events):
        return self.send("input", events=list(events))

    def injector(self):
        return self.send("injector")

    def clipboard(self, text=None, set_text=False):
        return self.send("clipboard", text=text) if set_text else self.send("clipboard")

    def permission(self, state):
        return self.send("permission", state=state)

    # Waiting.
    def wait_until(self, condition, deadline_s, what=None, poll_s=0.05):
        """Calls `condition` until it gives a true value, which is returned; TimeoutError once
        `deadline_s` seconds have passed (the last frame's labels in the message)."""
        return wait_until(condition, deadline_s, what or getattr(condition, "__name__", "condition"),
                          poll_s, describe=lambda: f"last frame: {self.labels()}")


def wait_until(condition, deadline_s, what="condition", poll_s=0.05, describe=None):
    give_up = time.monotonic() + deadline_s
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > give_up:
            detail = ""
            if describe is not None:
                try:
                    detail = "; " + describe()
                except Exception as error:  # the program may be gone
                    detail = f"; ({error})"
            raise TimeoutError(f"{what} did not happen within {deadline_s} s{detail}")
        time.sleep(poll_s)
