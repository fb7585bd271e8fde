# session.py - one headless game driven through the automation interface.
#
# Starts `brassfern --headless --script -`, sends one command a line and reads
# dumps back as JSON. Lines are queued and written together when an answer is
# wanted, so a run of taps and waits costs one write, not one each. Only the player's inputs (taps, holds, the back key,
# frames and waits) and the answers a phone's services would give (ad and
# post results) go in; `dump store` is read for the report, never for a
# decision. The last inputs are kept so that a stuck run can show them.

import collections
import json
import os
import subprocess
import time

FRAME_SECONDS = 1.0 / 60.0
LAST_INPUTS_KEPT = 60
MAX_PENDING_LINES = 200  # lines queued before they are written without an answer asked for


class GameExited(RuntimeError):
    """The game process ended or reported an error."""


class Session:
    def __init__(self, exe, data_dir, seed, clock, size=(640, 1136), no_draw=True, log_path=None):
        self.exe = exe
        self.data_dir = data_dir
        self.seed = seed
        self.clock = clock
        self.size = size
        self.no_draw = no_draw and supports_no_draw(exe)
        # Game time in seconds since the start of this session: the manual
        # clock moves only with frames.
        self.game_seconds = 0.0
        self.last_inputs = collections.deque(maxlen=LAST_INPUTS_KEPT)
        self.touches = 0  # taps and presses: every time the player's finger came down
        self.started_real = time.monotonic()
        self._pending = []  # lines not yet written to the game
        os.makedirs(data_dir, exist_ok=True)
        args = [exe, "--headless", "--data-dir", data_dir, "--seed", str(seed), "--clock", str(clock),
                "--size", "%dx%d" % size, "--script", "-"]
        if self.no_draw:
            args.insert(2, "--no-draw")
        env = dict(os.environ)
        env.setdefault("SDL_VIDEODRIVER", "offscreen")
        env.setdefault("SDL_AUDIODRIVER", "dummy")
        self._stderr = open(log_path, "w") if log_path else subprocess.DEVNULL
        self.proc = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self._stderr,
                                     env=env, text=True, encoding="utf-8", bufsize=1)

    # --- raw lines ---

    def send(self, line):
        """Queues one line; the queue goes to the game before the next answer is read."""
        self._pending.append(line)
        if len(self._pending) >= MAX_PENDING_LINES:
            self._flush()

    def _flush(self):
        if not self._pending:
            return
        if self.proc.poll() is not None:
            raise GameExited("the game has exited with status %d" % self.proc.returncode)
        try:
            self.proc.stdin.write("\n".join(self._pending) + "\n")
            self.proc.stdin.flush()
        except BrokenPipeError as e:
            raise GameExited("the game closed its input") from e
        self._pending = []

    def _read_json(self):
        self._flush()
        line = self.proc.stdout.readline()
        if not line:
            self.proc.wait()
            raise GameExited("the game has exited with status %s" % self.proc.returncode)
        return json.loads(line)

    def input(self, line):
        """An input a player gives; remembered for a stuck-run report."""
        self.last_inputs.append("%.2f %s" % (self.game_seconds, line))
        if line.startswith(("tap", "press")):
            self.touches += 1
        self.send(line)

    # --- what the player does ---

    def tap(self, x, y):
        self.input("tap %.1f %.1f" % (x, y))
        self.game_seconds += 2 * FRAME_SECONDS

    def press(self, x, y):
        self.input("press %.1f %.1f" % (x, y))

    def release(self, x, y):
        self.input("release %.1f %.1f" % (x, y))

    def back(self):
        self.input("key back")

    def frames(self, n):
        n = int(n)
        if n <= 0:
            return
        self.input("frames %d" % n)
        self.game_seconds += n * FRAME_SECONDS

    def wait(self, seconds):
        self.frames(round(seconds * 60))

    def service(self, line):
        """What the phone's services answer: ads, posts, alerts."""
        self.input(line)

    # --- what the player sees, and the figures for the report ---

    def view(self):
        """The shown nodes (`dump view`): what the player decides from."""
        self.send("dump view")
        return self._read_json()

    def tree(self):
        self.send("dump tree")
        return self._read_json()

    def store(self):
        self.send("dump store")
        return self._read_json()

    def calls(self):
        self.send("dump calls")
        return self._read_json()

    def screenshot(self, path):
        self.send("screenshot " + os.path.abspath(path))
        self.view()  # the screenshot is written once the next dump answers

    def dump_to(self, what, path):
        self.send("dump %s %s" % (what, os.path.abspath(path)))
        self.view()

    def real_seconds(self):
        return time.monotonic() - self.started_real

    def close(self):
        if self.proc.poll() is None:
            try:
                self._flush()
            except GameExited:
                pass
            try:
                self.proc.stdin.close()
            except BrokenPipeError:
                pass
            try:
                self.proc.wait(timeout=30)
            except subprocess.TimeoutExpired:
                self.proc.terminate()
                self.proc.wait()
        if self._stderr is not subprocess.DEVNULL:
            self._stderr.close()
        return self.proc.returncode


def supports_no_draw(exe):
    """True when the game can run frames without drawing (--no-draw)."""
    try:
        out = subprocess.run([exe, "--help"], capture_output=True, text=True, timeout=30)
    except (OSError, subprocess.TimeoutExpired):
        return False
    return "--no-draw" in out.stdout + out.stderr
