"""Two copies of velnor from a fresh start to a pointer hand-over, each in its own network
namespace on its own Xvfb, driven through their test-control sockets (reached through the file
system, so the driver itself stays outside both namespaces). Then what the window says when the
link refuses (a trust store that cannot be read, a pinned key that does not match) and after a
computer is forgotten (a declined pairing, and no prompt again until Connect).

Usage: two_copies.py <velnor> <x11_close_window> <xvfb-run.sh> <namespace A> <namespace B> <png folder>
"""

import json
import pathlib
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from copies import (MAIN, DEADLINE_S, ON_OTHER, ON_THIS, PAIRING, NativeCopy, injected_since,  # noqa: E402
                    injector_calls_so_far, pair, pairing_code, reported, wait_connected)

AGREEMENT_BOX = "I have read and agree to the Velnor EULA and acknowledge the Privacy Notice."
NEEDS_ATTENTION = "Velnor needs attention"
DECLINED = "pairing was declined"
# How long the copies are watched for a pairing prompt that should not come back.
QUIET_S = 25


def notice(copy):
    return copy.driver.state()["notice"]


def restart_by_a_settings_change(copy):
    """The input source moved to the other computer's mouse and keyboard, or back: the settings
    are saved and the runtime restarts, its link dialling at once."""
    settings = copy.config / "brindlepot.toml"
    was = 'role = "controller"' in settings.read_text()
    card = "input-source-card 1" if was else "input-source-card 0"
    copy.driver.open_settings("Mouse & keyboard")
    copy.wait(lambda: copy.has(card), "the input source cards")
    copy.driver.click(MAIN, card)
    copy.wait(lambda: ('role = "controller"' in settings.read_text()) != was, "the input source changed")
    copy.driver.open_settings("Connection")


def answer(copy, window, button):
    """Presses a button of a dialog until the dialog has gone: a dialog sized to its content may
    still move on the frames after it opens, so a press can miss."""
    def gone():
        if window not in copy.driver.frame()["windows"]:
            return True
        if copy.has(button, window=window):
            copy.driver.click(window, button)
        return False

    copy.wait(gone, f"{button} in {window} taken")


def refusal_shown(copy, text_start):
    """The connection card's status: the attention title, and the refusal as its detail."""
    labels = copy.labels()
    detail = next((label for label in labels if label.startswith(text_start)), None)
    return NEEDS_ATTENTION in labels and detail


def link_refusals(a, b, out):
    """A's own trust store fails the link: cut short, then pinning another key for B. Each time the
    card and the notice say so, and once the file is whole again the copies connect."""
    store = a.config / "trusted_peers.json"
    whole = store.read_text()

    store.write_text(whole[: len(whole) // 2])
    restart_by_a_settings_change(a)
    damaged = a.wait(lambda: refusal_shown(a, "configuration error: the trust store "), "the damaged trust store shown")
    assert str(store) in damaged, damaged
    assert notice(a) == damaged, notice(a)
    a.screenshot(out, "two-copies-5-trust-store-damaged")

    b_key = json.loads(whole)["peers"]
    (b_entry_id, b_entry), = b_key.items()
    other_key = "".join("0123456789abcdef"[(int(c, 16) + 1) % 16] for c in b_entry["public_key"])
    store.write_text(whole.replace(b_entry["public_key"], other_key))
    restart_by_a_settings_change(a)
    pinned = a.wait(lambda: refusal_shown(a, f"peer {b_entry_id} presented a different identity key"),
                    "the pinned key refusal shown")
    assert f"`brindlepot unpair {b_entry_id}`" in pinned, pinned
    a.screenshot(out, "two-copies-5-pinned-key")

    store.write_text(whole)
    restart_by_a_settings_change(a)
    wait_connected(a, b)
    a.wait(lambda: NEEDS_ATTENTION not in a.labels(), "the refusal gone once connected")
    for copy in (a, b):
        copy.driver.open_settings(None)


def forget_and_decline(a, b, out):
    """A forgets B; B still trusts A and dials it, both are asked to pair, a person cancels on
    each. The refusal is told, no prompt comes back on either, and Connect on A asks again."""
    a.driver.open_settings("Connection")
    # Shown while connected; a settings change the copies exchange may still restart the runtimes.
    a.wait(lambda: a.has("Forget this computer"), "the connected card")
    a.driver.click(MAIN, "Forget this computer")
    a.wait(lambda: a.has("Forget computer", window="Forget paired computer?"), "the forget question")
    answer(a, "Forget paired computer?", "Forget computer")
    a.wait(lambda: notice(a) == "That computer was forgotten. Looking for another one…", "the forgotten notice")
    for copy in (a, b):
        copy.wait(lambda: pairing_code(copy), "the pairing prompt after forgetting")
    for copy in (a, b):
        answer(copy, PAIRING, "Cancel")
    for copy in (a, b):
        copy.wait(lambda: notice(copy) == DECLINED, "the declined pairing told")
    a.screenshot(out, "two-copies-6-declined")

    def prompted():
        return [copy.tag for copy in (a, b) if PAIRING in copy.driver.frame()["windows"]]

    # Also a question a frame would show only briefly: each one is logged.
    asked = "asking whether to pair"
    asked_before = {copy.tag: copy.log_text().count(asked) for copy in (a, b)}
    quiet_until = time.monotonic() + QUIET_S
    while time.monotonic() < quiet_until:
        assert not prompted(), f"asked again: {prompted()}"
        time.sleep(0.5)
    for copy in (a, b):
        assert copy.log_text().count(asked) == asked_before[copy.tag], f"{copy.tag} asked again"

    a.driver.open_settings(None)
    a.wait(lambda: a.has("Connect"), "B found nearby on A")
    asked_before = a.log_text().count(asked)
    a.driver.click(MAIN, "Connect")
    # A asks again. B's person cancelled too, so B's refusal may end the attempt before A's frame
    # shows the prompt on a slow machine; A's log has the question either way.
    a.wait(lambda: a.log_text().count(asked) > asked_before, "A asking whether to pair again after Connect")
    if pairing_code(a):
        answer(a, PAIRING, "Cancel")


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
            a.wait(lambda: notice(a) != "Connecting to Desk B…", "the connecting notice gone once connected")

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

            # 5. What the window says when the link refuses.
            link_refusals(a, b, out)

            # 6. A forgets B: no endless pairing prompts.
            forget_and_decline(a, b, out)

            # 7. Close requests end both (no tray on Linux).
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
            # A forgot B; B still trusts A.
            assert peer_ids["A"] not in (a.config / "trusted_peers.json").read_text(), "A still trusts B"
            assert peer_ids["B"] in (b.config / "trusted_peers.json").read_text(), "B's trust store does not name A"
    print("two copies: passed")


if __name__ == "__main__":
    if len(sys.argv) != 7:
        sys.exit(__doc__)
    run(sys.argv[1], sys.argv[2], sys.argv[3], (sys.argv[4], sys.argv[5]), pathlib.Path(sys.argv[6]))
