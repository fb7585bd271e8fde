#!/usr/bin/env python3
"""crash_campaign.py - kills the real game at every store commit of a recorded
play and at random moments, and checks what the save holds afterwards.

A play of lending, collecting, threatening and paying the yakuza is recorded
once by driving the headless game (seeded, on a fixed clock) and choosing each
next command from what is on screen. The recorded script is then replayed:

1. once to the end, with the store's commit log on: the state after every
   commit (the reference), and each commit must be one whole player action
   (money and ledger change together or not at all); once without drawing
   and once drawing every frame, and both must commit the same;
2. killed (SIGKILL, from inside the store right after commit N) for every N,
   without drawing (the store sees the same play, twenty times faster): the
   save on disk must equal reference state N exactly;
3. killed at random moments from outside (mixed in among the kills at
   commits, at least one for every three of those): the game runs without drawing up
   to a random line of the script, then draws as a player's game does and is
   killed a random moment later, so the moments spread over the whole play;
   the save must equal the state of the last commit the log reported, or of
   the one after it;

and after every fifth kill the game is relaunched on the save: it must start,
set nothing aside (no damage, no lost log), and its outstanding-loan count
must agree with the ledger.

    tests/crash_campaign.py --game build-test/brassfern --budget 150     # short (CI): 150 s of kills
    tests/crash_campaign.py --game build-test/brassfern --kills 600      # long
    tests/crash_campaign.py --game build-test/brassfern --kills 600 --draw   # every game draws
"""
import argparse, json, os, random, signal, sqlite3, subprocess, sys, tempfile, time

CLOCK = 1800000000
SEED = 7
SLOTS = 50
MONEY_KEYS = ("KEY_MONEY_ABOVE", "KEY_MONEY_BELOW")
SAVE_NAME = "save.sqlite"  # the store file the game keeps in its data folder
RANDOM_SHARE = 3  # at least one kill at a random moment for every 3 at commits


def pair(state, above, below):
    return int(state.get(above, 0)) * 100000 + int(state.get(below, 0))


def ledger(state):
    out = {}
    for i in range(SLOTS):
        t = int(state.get("KEY_BORROWD_TYPE%d" % i, -1))
        if 0 <= t <= 28:
            out[i] = int(state.get("KEY_BORROWD_MONEY%d" % i, 0))
    return out


def game_env(extra=None):
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    env.pop("BF_STORE_COMMIT_LOG", None)
    env.pop("BF_STORE_KILL_AT_COMMIT", None)
    env.update(extra or {})
    return env


def start(game, data, env, draw=True):
    return subprocess.Popen([game, "--headless", "--data-dir", data, "--seed", str(SEED), "--clock", str(CLOCK)] +
                            ([] if draw else ["--no-draw"]) + ["--script", "-"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, env=env, text=True, bufsize=1)


class Driver:
    """Runs the game on standard input, one command at a time."""

    def __init__(self, game, data, env):
        self.p = start(game, data, env)
        self.sent = []

    def run(self, line, record=True):
        self.p.stdin.write(line + "\n")
        self.p.stdin.flush()
        if record:
            self.sent.append(line)

    def dump(self, what):
        self.run("dump " + what, record=False)
        while True:
            line = self.p.stdout.readline()
            if not line:
                raise RuntimeError("the game ended while recording")
            line = line.strip()
            if line.startswith("{"):
                return json.loads(line)

    def count(self, type_name):
        return json.dumps(self.dump("tree")).count('"type": "%s"' % type_name)

    def close_ad_card(self):
        # Every 100th PC tap (and some scene switches) shows a full-screen ad card.
        if "full-screen-ad" in json.dumps(self.dump("tree")):
            self.run("close-ad")
            self.run("frames 5")

    def close(self):
        self.p.stdin.close()
        self.p.wait(timeout=60)


def record(game, work):
    """Plays lending, collecting, threatening and the yakuza; returns the script."""
    data = os.path.join(work, "record")
    d = Driver(game, data, game_env())
    for line in ("set KEY_TUTORIAL_STATE int 10", "set KEY_MAP_LEVEL0 int 1", "set KEY_MONEY_ABOVE int 20",
                 "set KEY_MONEY_BELOW int 0",
                 # The review request is answered, so it does not stop the office at 1,500,000.
                 "set ReviewPopupFinished bool true", "restart", "frames 200"):
        d.run(line)
    # The office: knock after knock, lend to every customer; a yakuza is paid.
    lent = 0
    for visit in range(14):
        for _ in range(60):
            d.run("tap 0 35")
            d.run("frames 5")
            d.close_ad_card()
            if d.count("LoanSelect") or d.count("Gang"):
                break
        d.run("frames 400")  # the visitor walks in and speaks
        if d.count("Gang"):
            d.run("frames 240")
            d.run("tap 0 -340")
            d.run("frames 60")
            continue
        d.run("tap -150 -340")  # lend
        d.run("frames 200")
        d.run("tap 0 -340")  # close
        d.run("frames 60")
        lent += 1
    # The town: every clock full, collect each debtor; threaten the refusers.
    d.run("tap 0 -370")
    d.run("frames 90")
    d.close_ad_card()
    d.run("clock +600")
    d.run("frames 5")
    for _ in range(30):
        if not d.count("TownHuman"):
            break
        d.run("tap-node TownHuman 0")
        d.run("frames 3")
        if d.count("ThreatenEvent"):
            d.run("frames 60")
            d.run("tap 0 0")
            d.run("frames 40")
            d.run("tap 0 -190")
            d.run("frames 200")
            d.run("tap -155 -340")  # threaten once
            d.run("frames 90")
            if d.count("ThreatenEvent") and not d.count("EscapeCity"):
                d.run("tap 155 -340")  # collect
                d.run("frames 60")
                d.run("tap 0 -340")  # back to the city
            d.run("frames 120")
            if d.count("EscapeCity"):
                d.run("tap 0 0")
                d.run("frames 120")
        d.run("frames 30")
        d.close_ad_card()
    d.run("tap 0 -390")  # back to the office
    d.run("frames 90")
    d.close()
    return d.sent


def replay(game, data, script, env, kill_at=None, draw=True):
    """Runs the script; returns the process's exit status. With kill_at = (line,
    seconds) the game runs without drawing up to `line`, then draws every frame
    and is killed `seconds` after it has worked through that line (the recorded
    script dumps nothing, so the first dump it prints marks the line), while it
    goes on with the rest at a player's speed."""
    p = start(game, data, env, draw and kill_at is None)
    try:
        if kill_at is not None:
            for line in script[:kill_at[0]] + ["draw on", "dump audio"]:
                p.stdin.write(line + "\n")
            p.stdin.flush()
            while True:
                out = p.stdout.readline()
                if not out or out.startswith("{"):
                    break
            script = script[kill_at[0]:]
        for line in script:
            p.stdin.write(line + "\n")
        p.stdin.close()
    except BrokenPipeError:
        pass
    if kill_at is not None:
        time.sleep(kill_at[1])
        if p.poll() is None:
            p.send_signal(signal.SIGKILL)
    p.stdout.read()
    return p.wait(timeout=300)


def read_save(data):
    db = sqlite3.connect("file:%s?mode=ro" % os.path.join(data, SAVE_NAME), uri=True)
    if not db.execute("SELECT 1 FROM sqlite_master WHERE name = 'kv'").fetchone():
        db.close()
        return {}  # killed before the store made its table: nothing saved yet
    rows = {k: (str(v) if v is not None else None) for k, _, v in db.execute("SELECT key, kind, value FROM kv")}
    db.close()
    return rows


def reference(game, work, script, draw):
    """The state after every commit of an unkilled play, and how long the play takes."""
    data = os.path.join(work, "reference-drawn" if draw else "reference")
    log = data + ".jsonl"
    began = time.time()
    replay(game, data, script, game_env({"BF_STORE_COMMIT_LOG": log}), draw=draw)
    seconds = time.time() - began
    states, state = [{}], {}
    for line in open(log):
        for k, v in json.loads(line)["changes"].items():
            if v is None:
                state.pop(k, None)
            else:
                state[k] = v
        states.append(dict(state))
    return states, seconds


def normalise(state):
    # Bool entries read back from SQLite as 0/1, the log writes true/false.
    return {k: {"true": "1", "false": "0"}.get(v, v) for k, v in state.items()}


def action_problems(states, first):
    """Every commit from `first` on changes money and the ledger only as one whole action does."""
    problems = []
    for n in range(first, len(states)):
        a, b = states[n - 1], states[n]
        dm = pair(b, *MONEY_KEYS) - pair(a, *MONEY_KEYS)
        la, lb = ledger(a), ledger(b)
        added = {s: m for s, m in lb.items() if s not in la}
        removed = {s: m for s, m in la.items() if s not in lb}
        dret = pair(b, "KEY_TOTAL_RETURN_MONEY_ABOVE", "KEY_TOTAL_RETURN_MONEY_BELOW") - \
            pair(a, "KEY_TOTAL_RETURN_MONEY_ABOVE", "KEY_TOTAL_RETURN_MONEY_BELOW")
        dlent = pair(b, "KEY_TOTAL_LOAN_MONEY_ABOVE", "KEY_TOTAL_ LOAN_MONEY_BELOW") - \
            pair(a, "KEY_TOTAL_LOAN_MONEY_ABOVE", "KEY_TOTAL_ LOAN_MONEY_BELOW")
        count_b = pair(b, "KEY_LOAN_ABOVE", "KEY_LOAN_BELOW")
        if "KEY_LOAN_BELOW" in b and count_b != len(lb):
            problems.append("commit %d: %d outstanding loans counted, %d in the ledger" % (n, count_b, len(lb)))
        lend = len(added) == 1 and not removed and dm == -sum(added.values()) and dlent == -dm
        collect = len(removed) == 1 and not added and dm > 0 and dret == dm
        flee = len(removed) == 1 and not added and dm == 0 and dret == 0
        tribute = not added and not removed and dm < 0 and dret == 0 and dlent == 0
        quiet = not added and not removed and dm == 0 and dret == 0 and dlent == 0
        if not (lend or collect or flee or tribute or quiet):
            problems.append("commit %d is not one whole action: money %+d, lent %+d, collected %+d, slots +%s -%s" %
                            (n, dm, dlent, dret, sorted(added), sorted(removed)))
    return problems


def relaunch_check(game, data):
    """The game starts on the save, sets nothing aside (a kill loses nothing, so
    nothing is damaged or missing), and its outstanding-loan count agrees with
    the ledger."""
    p = subprocess.run([game, "--headless", "--data-dir", data, "--clock", str(CLOCK), "--script", "-"],
                       input="frames 5\ndump store\n", capture_output=True, text=True, env=game_env(), timeout=120)
    if p.returncode != 0:
        return "the relaunch failed with status %d" % p.returncode
    aside = sorted(f for f in os.listdir(data) if any(w in f for w in (".corrupt-", ".log-missing-", ".dropped-")))
    if aside:
        return "the relaunch set the save aside as %s" % ", ".join(aside)
    line = [l for l in p.stdout.splitlines() if l.startswith("{")][-1]
    st = {k: str(int(v)) if isinstance(v, bool) else str(v) for k, v in json.loads(line).items()}
    if pair(st, "KEY_LOAN_ABOVE", "KEY_LOAN_BELOW") != len(ledger(st)):
        return "after the relaunch %d loans are counted, %d in the ledger" % (
            pair(st, "KEY_LOAN_ABOVE", "KEY_LOAN_BELOW"), len(ledger(st)))
    return None


def same_value(a, b):
    # Float entries are stored in single precision and logged as typed (0.45 and
    # 0.44999998807907104 are the same stored float).
    if a == b:
        return True
    if not any(c in str(a) + str(b) for c in ".e"):
        return False  # whole numbers must agree exactly
    try:
        return abs(float(a) - float(b)) <= 1e-6 * max(1.0, abs(float(b)))
    except (TypeError, ValueError):
        return False


def differences(got, want):
    got, want = normalise(got), normalise(want)
    keys = sorted(k for k in set(got) | set(want) if not same_value(got.get(k), want.get(k)))
    return ["%s: %s, expected %s" % (k, got.get(k), want.get(k)) for k in keys[:5]]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--game", required=True)
    ap.add_argument("--budget", type=float, default=0,
                    help="seconds to spend killing, after the recording and the reference play (0: no limit)")
    ap.add_argument("--kills", type=int, default=0, help="kills to make at least (0: every commit once, then random)")
    ap.add_argument("--jobs", type=int, default=2, help="games run at the same time")
    ap.add_argument("--relaunch-every", type=int, default=5, help="relaunch the game after every n-th kill")
    ap.add_argument("--draw", action="store_true", help="the games killed at commits draw too (slower)")
    args = ap.parse_args()
    began = time.time()
    work = tempfile.mkdtemp(prefix="bf-crash-")
    script = record(args.game, work)
    states, _ = reference(args.game, work, script, draw=False)
    drawn_states, play_seconds = reference(args.game, work, script, draw=True)
    commits = len(states) - 1
    setup = sum(1 for line in script if line.startswith("set "))
    failures = action_problems(states, setup + 1)
    if len(drawn_states) != len(states) or any(differences(d, w) for d, w in zip(drawn_states, states)):
        failures.append("the play drawn makes %d commits, not drawn %d, and they differ" %
                        (len(drawn_states) - 1, len(states) - 1))
    print("recorded %d commands; the play makes %d commits, in %.0f s drawn" % (len(script), commits, play_seconds),
          flush=True)
    killing_began = time.time()
    out_of_time = lambda: args.budget and time.time() - killing_began > args.budget
    plan = list(range(1, commits + 1))
    random.seed(SEED)
    random.shuffle(plan)
    # Kills at random moments: what --kills asks beyond one at every commit,
    # and at least one for every RANDOM_SHARE kills at commits, mixed in among
    # them, so that a short budget makes some of each.
    randoms = max(args.kills - len(plan), len(plan) // RANDOM_SHARE)
    kinds = [True] * len(plan) + [False] * randoms
    kinds.sort(key=lambda at_commit: random.random())
    # A random kill falls a random moment after a random line of the script,
    # so the kills spread over the whole play however loaded the machine is.
    next_commit = iter(plan)
    jobs = [(i, next(next_commit) if at_commit else None, (random.randint(0, len(script)), random.uniform(0.0, 0.5)))
            for i, at_commit in enumerate(kinds)]

    def one(job):
        i, n, moment = job
        if out_of_time():
            return None
        data = os.path.join(work, "kill-%d" % i)
        if n is not None:
            replay(args.game, data, script, game_env({"BF_STORE_KILL_AT_COMMIT": str(n)}), draw=args.draw)
            allowed, what = [n], "killed at commit %d" % n
        else:
            log = data + ".log"
            replay(args.game, data, script, game_env({"BF_STORE_COMMIT_LOG": log}), kill_at=moment)
            last = sum(1 for _ in open(log)) if os.path.exists(log) else 0
            allowed, what = [last, last + 1], "killed %.2f s after line %d, after commit %d" % (moment[1], moment[0], last)
        problem = None
        if not os.path.exists(os.path.join(data, SAVE_NAME)):
            # The first commit creates the save; a kill after it must leave one.
            if max(allowed) > 1 or n is not None:
                problem = what + ": no save file left"
        else:
            got = read_save(data)
            if not any(a < len(states) and not differences(got, states[a]) for a in allowed):
                problem = what + ": " + "; ".join(differences(got, states[min(allowed[0], commits)]))
            elif i % args.relaunch_every == 0:
                r = relaunch_check(args.game, data)
                problem = what + ": " + r if r else None
        subprocess.run(["rm", "-rf", data, data + ".log"])
        if problem:
            print("FAIL " + problem, flush=True)
        return (n is not None, problem, allowed[0])

    import concurrent.futures
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        results = [r for r in pool.map(one, jobs) if r is not None]
    kills = len(results)
    at_commits = sum(1 for r in results if r[0])
    failures += [r[1] for r in results if r[1]]
    print("%d kills (%d at commits, %d at random moments), %d failures, %.0f s" %
          (kills, at_commits, kills - at_commits, len(failures), time.time() - began))
    moments = sorted(r[2] for r in results if not r[0])
    if moments:
        print("the random kills fell after %d different commits (commit %d to %d, half of them after %d)" %
              (len(set(moments)), moments[0], moments[-1], moments[len(moments) // 2]))
    for f in failures[:20]:
        print("failure: " + f)
    subprocess.run(["rm", "-rf", work])
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
