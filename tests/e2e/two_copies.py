"""Two copies of velnor from a fresh start to a pointer hand-over, each in its own network
namespace on its own Xvfb, driven through their test-control sockets (reached through the file
system, so the driver itself stays outside both namespaces).

Usage: two_copies.py <velnor> <x11_close_window> <xvfb-run.sh> <namespace A> <namespace B> <png folder>
"""

import pathlib
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from copies import (MAIN, DEADLINE_S, ON_OTHER, ON_THIS, NativeCopy, injected_since,  # noqa: E402
                    injector_calls_so_far, pair, reported)

AGREEMENT_BOX = "I have read and agree to the Velnor EULA and acknowledge the Privacy Notice."


def run(program, closer, xvfb_run, namespaces, out):
    out.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="velnor-e2e-") as work:
        work = pathlib.Path(work)
        a = NativeCopy("A", "Desk A", work, namespaces[0], program, xvfb_run)
        b = NativeCopy("B", "Desk B", work, namespaces[1], program, xvfb_run)
        copies = (a, b)
        with reported(copies):
            for copy in copies:
                copy.connect()
                copy.make_tall()

            # 1. The agreement, accepted.
            for copy in copies:
                copy.wait(lambda: copy.has("Accept and continue", enabled=False), "the agreement page")
                copy.driver.tick(MAIN, AGREEMENT_BOX)
                copy.wait(lambda: copy.has("Accept and continue", enabled=True), "Accept and continue enabled")
            a.screenshot(out, "two-copies-1-agreement")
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
            pair(a, b, on_code=lambda: a.screenshot(out, "two-copies-3-pairing"))
            peer_ids = {copy.tag: copy.driver.state()["link"]["peer_device_id"] for copy in copies}

            # 4. Home on both; the pointer crosses from the copy that has it.
            for copy in copies:
                copy.driver.click(MAIN, "Finish later")
            for copy in copies:
                copy.wait(lambda: copy.has("Your screens"), "the home page")
                copy.driver.open_settings("Connection")
            a.screenshot(out, "two-copies-4-connected")
            source = a.wait(lambda: next((c for c in copies if ON_THIS in c.labels()), None), "the pointer's side")
            target = b if source is a else a
            before = injector_calls_so_far(target)

            def crossed():
                # Pushed again at each poll until it takes, as a person would: a settings change
                # the copies exchange after pairing restarts their runtimes, and motion fed
                # meanwhile is lost.
                if injected_since(target, before):
                    return True
                source.driver.input(*source.mock_crossing())
                return False

            source.driver.wait_until(crossed, DEADLINE_S, f"{source.tag}: moves injected on the other computer", poll_s=0.5)
            source.wait(lambda: ON_OTHER in source.labels(), "the pointer reported on the other computer")
            source.screenshot(out, "two-copies-4-settings")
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
    print("two copies: passed")


if __name__ == "__main__":
    if len(sys.argv) != 7:
        sys.exit(__doc__)
    run(sys.argv[1], sys.argv[2], sys.argv[3], (sys.argv[4], sys.argv[5]), pathlib.Path(sys.argv[6]))
