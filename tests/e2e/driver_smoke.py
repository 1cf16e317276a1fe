"""The test-control endpoint in the real program: velnor on the display this runs on, a fresh
configuration folder, the driver over the endpoint's socket. The endpoint answers in the window's
frames, saves a screenshot, and the tray's Quit ends the program with 0 and removes the socket.

Usage: driver_smoke.py <velnor> <folder for the screenshot>
"""

import os
import pathlib
import subprocess
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from velnor_driver import Velnor, wait_until  # noqa: E402


def main():
    program, shots = sys.argv[1], pathlib.Path(sys.argv[2])
    shots.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="velnor-control-") as work:
        work = pathlib.Path(work)
        socket_path = work / "control.sock"
        env = dict(os.environ, BRINDLEPOT_CONFIG_DIR=str(work / "config"), VELNOR_TEST_CONTROL=str(socket_path))
        log = open(work / "velnor.log", "wb")
        velnor = subprocess.Popen([program], env=env, stdout=log, stderr=subprocess.STDOUT)
        try:
            with Velnor(str(socket_path)) as driver:
                first = driver.frame()["frame"]
                wait_until(lambda: driver.frame()["frame"] > first + 2, 20, "three frames")
                state = driver.state()
                assert state["runtime_status"] == "Stopped", state
                assert state["link"]["state"] == "idle", state
                assert state["pointer_state"] == "Disconnected", state
                shot = shots / "test-control-smoke.png"
                driver.screenshot(shot)
                assert shot.read_bytes().startswith(b"\x89PNG\r\n\x1a\n"), shot
                try:
                    driver.send("click", window="Velnor", label="no such widget")
                    raise AssertionError("a missing widget was clicked")
                except Exception as error:  # the endpoint refuses and keeps answering
                    assert "no widget" in str(error) or "records no widgets" in str(error), error
                driver.quit()
            code = velnor.wait(timeout=60)
            assert code == 0, f"velnor ended with {code}"
            assert not socket_path.exists(), "the socket was left behind"
        except BaseException:
            velnor.kill()
            velnor.wait()
            log.close()
            sys.stderr.write((work / "velnor.log").read_text(errors="replace"))
            raise
        log.close()
    print("test-control smoke: passed")


if __name__ == "__main__":
    main()
