"""A first start as a new user meets it, one copy at a time: a settings file the program cannot use
(a value this version refuses, a file that cannot be read) is kept beside itself byte for byte,
never overwritten, and the window says so; a missing file is a plain first start without a word;
and a name typed with a character the window cannot keep is saved with exactly the characters the
field kept, the field saying why one was left out.

Runs inside a private network namespace (first_start_netns.sh): from the wizard's Connect step on
the program listens and broadcasts.

Usage: first_start.py native <velnor> <prepare_config_folder> <scripts folder> <png folder>
       first_start.py wine <velnor.exe> <prepare_config_folder> <scripts folder> <png folder>
       (wine: on the display and prefix scripts/wine-session.sh made)
"""

import contextlib
import os
import pathlib
import re
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from copies import DEADLINE_S, MAIN, NativeCopy, WineCopy, prepare, reported  # noqa: E402

NAME_FIELD = "##computer-name"
LETS_GO = "Let’s go"
KEPT_NAME = re.compile(r"brindlepot\.toml\.unreadable-\d{8}T\d{6}Z")
KEPT_NOTICE = re.compile(r"Velnor could not read its settings file: (.+)\. The old file was kept as (.+), and setup "
                         r"starts fresh\.")
REFUSED_CHARACTER = "Velnor can’t keep emoji and some other symbols in this field, so that character was left out."
TYPED_NAME = "Desk 🐱 Пример 办公"
KEPT_TYPED_NAME = "Desk  Пример 办公"


def refused_value(tool, config):
    """The user's choices in a file of an earlier version: their name, their arrangement, a
    [network] table, and one value this version refuses."""
    prepare(tool, config, "home", "Finance Desk 7", "controller", "windows-left")
    path = config / "brindlepot.toml"
    text = path.read_text()
    text = re.sub(r"(?m)^motion_scale = .*$", "motion_scale = inf", text)
    text = re.sub(r"(?m)^\[network\]$", '[network]\npeer_addr = "192.168.1.20:47921"', text)
    path.write_text(text)
    assert 'device_name = "Finance Desk 7"' in text and 'layout = "windows-left"' in text, text


def unreadable(tool, config, lane):
    """Something is there that cannot be read: a link to itself natively, a folder under Wine
    (which makes no links)."""
    prepare(tool, config, "accepted")
    path = config / "brindlepot.toml"
    if lane == "native":
        os.symlink("brindlepot.toml", path)
    else:
        path.mkdir()


def entry_bytes(path):
    """What to compare of a kept entry: a file's bytes, a link's target, a folder's names."""
    if path.is_symlink():
        return ("link", os.readlink(path))
    if path.is_dir():
        return ("folder", sorted(p.name for p in path.iterdir()))
    return ("file", path.read_bytes())


def kept_entries(config):
    return sorted(p for p in config.iterdir() if KEPT_NAME.fullmatch(p.name))


# Each Wine copy its own port, so none waits for the last one's to be free again.
wine_ports = iter(range(47811, 47899))


@contextlib.contextmanager
def on_the_wizard(lane, tag, work, program, scripts):
    """One copy on the wizard's first step, quit (ending with 0) when the body is done; its log and
    last frame shown when anything fails."""
    if lane == "native":
        copy = NativeCopy(tag, tag, work, None, program, str(scripts / "xvfb-run.sh"))
    else:
        copy = WineCopy(tag, tag, work, program, scripts, next(wine_ports))
    with reported([copy]):
        copy.connect()
        if lane == "native":
            copy.make_tall()
        copy.wait(lambda: copy.has(NAME_FIELD), "the wizard's name field")
        yield copy
        code = copy.quit_and_wait()
        assert code == 0, f"{tag} ended with {code}"


def folder_for(work, tag):
    config = work / tag / "config"
    config.mkdir(parents=True)
    return config


def kept_file_case(lane, tag, work, program, tool, scripts, out, make):
    """A file that cannot be used: kept aside at once, the notice says why and where, and the
    wizard's first save writes new settings beside it."""
    config = folder_for(work, tag)
    make(tool, config)
    before = entry_bytes(config / "brindlepot.toml")
    with on_the_wizard(lane, tag, work, program, scripts) as copy:
        notice = copy.driver.state()["notice"]
        found = KEPT_NOTICE.fullmatch(notice or "")
        assert found, f"{tag}: the notice is {notice!r}"
        kept = kept_entries(config)
        assert len(kept) == 1, f"{tag}: kept {kept}"
        assert found.group(2).replace("\\", "/").endswith(kept[0].name), f"{tag}: the notice names {found.group(2)}"
        assert entry_bytes(kept[0]) == before, f"{tag}: the kept copy differs"
        assert notice in copy.labels(), f"{tag}: the notice is not on the page"
        copy.screenshot(out, "first-start")
        copy.driver.type_into(MAIN, NAME_FIELD, "Front Desk")
        copy.driver.click(MAIN, LETS_GO)
        settings = config / "brindlepot.toml"
        copy.wait(lambda: settings.is_file() and 'device_name = "Front Desk"' in settings.read_text(),
                  "the new settings written")
        assert entry_bytes(kept[0]) == before, f"{tag}: the kept copy changed"
        assert kept_entries(config) == kept, f"{tag}: kept {kept_entries(config)}"


def typed_name_case(lane, tag, work, program, tool, scripts, out):
    """No settings file: no notice and nothing kept. The name typed keeps Cyrillic and CJK (shown
    as far as the fonts reach) and refuses the emoji, saying so; the file holds what was kept."""
    config = folder_for(work, tag)
    prepare(tool, config, "accepted")
    with on_the_wizard(lane, tag, work, program, scripts) as copy:
        assert copy.driver.state()["notice"] is None, copy.driver.state()
        copy.driver.type_into(MAIN, NAME_FIELD, TYPED_NAME)
        field = copy.driver.find(MAIN, NAME_FIELD)
        assert field["value"] == KEPT_TYPED_NAME, field
        copy.wait(lambda: copy.has(REFUSED_CHARACTER), "the field's refusal")
        copy.screenshot(out, "first-start")
        copy.driver.click(MAIN, LETS_GO)
        settings = config / "brindlepot.toml"
        copy.wait(settings.is_file, "the new settings written")
        text = settings.read_bytes()
        assert f'device_name = "{KEPT_TYPED_NAME}"'.encode() in text, text
        assert "\ufffd".encode() not in text, text
        assert kept_entries(config) == [], kept_entries(config)


def run(lane, program, tool, scripts, out):
    out.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="velnor-first-start-") as work:
        work = pathlib.Path(work)
        kept_file_case(lane, f"refused-value-{lane}", work, program, tool, scripts, out, refused_value)
        kept_file_case(lane, f"unreadable-{lane}", work, program, tool, scripts, out,
                       lambda tool, config: unreadable(tool, config, lane))
        typed_name_case(lane, f"typed-name-{lane}", work, program, tool, scripts, out)
    print(f"first start ({lane}): passed")


if __name__ == "__main__":
    if len(sys.argv) != 6 or sys.argv[1] not in ("native", "wine"):
        sys.exit(__doc__)
    run(sys.argv[1], sys.argv[2], sys.argv[3], pathlib.Path(sys.argv[4]), pathlib.Path(sys.argv[5]))
