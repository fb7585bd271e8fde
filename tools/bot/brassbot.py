#!/usr/bin/python3
# brassbot.py - plays brassfern from a fresh data folder, headlessly, and
# writes a balance report.
#
#   tools/bot/brassbot.py --exe build-test/brassfern --out bot-report \
#       [--strategy cautious,greedy,investor] [--seed 1] [--seeds N] \
#       [--budget ending|short] [--pace fast|human]
#
# Each strategy plays its own game in its own process, once for each of N
# seeds (seed, seed + 1, ...), as many at once as there are cores to run on.
# A run stops at its budget: "short" is a new game through the tutorial and the
# purchase of the second territory, "ending" the whole game to the ending.
# A run that makes no visible progress for --stall game seconds stops with
# status 2 and leaves a screenshot, the tree and store dumps and its last
# inputs in OUT/stuck-STRATEGY/. The report (report.md and PNG charts) is
# written to OUT when every run has ended.

import argparse
import concurrent.futures
import json
import os
import random
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import journal as journal_mod  # noqa: E402
import pace as pace_mod  # noqa: E402
import player as player_mod  # noqa: E402
import report  # noqa: E402
import strategies  # noqa: E402
from session import GameExited, Session  # noqa: E402

DEFAULT_CLOCK = 1767225600  # 2026-01-01 00:00 UTC: a day starts with the run
STORE_SAMPLE_SECONDS = 20.0  # game seconds between two store samples
DEFAULT_STALL_SECONDS = 900.0  # longer than any repayment clock (480 s)
DEFAULT_MAX_GAME_HOURS = 48.0
MEMORY_FOLDER = "/dev/shm"


def progress_mark(p):
    """What a player would call progress: the money shown, their loans, something done."""
    v = p.view
    if v is None:
        return None
    money = [n.text for n in v.nodes if n.type == "Label" and n.text.endswith("円") and n.under("UILayer")]
    done = len(p.journal.events) - p.journal.counts.get("alerts", 0)
    return (tuple(money[:1]), len(p.loans), done, len(p.journal.milestones))


# Screens in the middle of something the store does not hold whole yet (a
# loan is counted when its offer closes): a run stops only outside them.
BUSY_SCREENS = ("StoryScene", "LoanSelect", "Gang", "ThreatenEvent", "Popup_MapBuy", "MovieAdEventLayer",
                "Secretary", "TransitionScene")


def calm(v):
    return v is not None and not any(v.exists(t) for t in BUSY_SCREENS)


def budget_reached(budget, j):
    if budget == "short":
        return "tutorial finished" in j.milestones and "territory 1 池袋" in j.milestones
    return "ending" in j.milestones


def play_data_folder(run_dir, on_disk):
    """Where the game keeps its save while it plays: in memory when the machine has
    a memory file system, so that the store's syncs to disk (one per player action)
    do not set the pace; the folder is copied to OUT/runs/STRATEGY/data afterwards."""
    if not on_disk and os.path.isdir(MEMORY_FOLDER) and os.access(MEMORY_FOLDER, os.W_OK):
        return tempfile.mkdtemp(prefix="brassbot-", dir=MEMORY_FOLDER)
    data = os.path.join(run_dir, "data")
    os.makedirs(data)
    return data


def run_name(strategy, seed, several_seeds):
    """The run's folder under OUT/runs: the strategy, and its seed when there are several."""
    return "%s-seed%d" % (strategy, seed) if several_seeds else strategy


def play_one(exe, out, name, run, seed, clock, budget, stall, max_hours, no_draw, data_on_disk=False, pace="fast"):
    run_dir = os.path.join(out, "runs", run)
    shutil.rmtree(run_dir, ignore_errors=True)
    os.makedirs(run_dir)
    data = play_data_folder(run_dir, data_on_disk)
    j = journal_mod.Journal(name, seed, pace)
    s = Session(exe, data, seed, clock, no_draw=no_draw, log_path=os.path.join(run_dir, "game.log"))
    p = player_mod.Player(s, strategies.make(name), j, random.Random(seed), pace_mod.make(pace))
    if os.environ.get("BRASSBOT_TRACE"):
        p.trace = open(os.path.join(run_dir, "trace.txt"), "w", buffering=1)
    last_sample = -1e9
    mark, mark_time = None, 0.0
    status = 0
    try:
        while True:
            p.step()
            now = s.game_seconds
            if now - last_sample >= STORE_SAMPLE_SECONDS or (p.ended and calm(p.view)):
                j.sample(now, s.real_seconds(), s.store())
                last_sample = now
                if len(j.money) % 10 == 0:
                    j.save(os.path.join(run_dir, "journal.json"))  # to follow a long run
                if budget_reached(budget, j) and calm(p.view):
                    j.result = "reached the %s budget" % budget
                    break
            m = progress_mark(p)
            if m != mark:
                mark, mark_time = m, now
            elif now - mark_time > stall:
                j.result = "stuck"
                j.note = "no progress for %.0f game seconds" % (now - mark_time)
                leave_evidence(s, os.path.join(out, "stuck-" + run))
                status = 2
                break
            if now > max_hours * 3600:
                j.result = "out of time"
                j.note = "stopped after %.1f game hours" % (now / 3600)
                leave_evidence(s, os.path.join(out, "stuck-" + run))
                status = 3
                break
        s.wait(2.0)  # a repayment still counting up lands
        j.sample(s.game_seconds, s.real_seconds(), s.store())
        j.count_platform_calls(s.calls())
    except GameExited as e:
        j.result = "game exited"
        j.note = str(e)
        status = 4
    finally:
        j.counts["game_seconds"] = round(s.game_seconds, 1)
        j.counts["touches"] = s.touches
        j.counts["real_seconds"] = round(s.real_seconds(), 2)
        j.counts["no_draw"] = s.no_draw
        j.counts["cpu_cores"] = report.cores()
        j.save(os.path.join(run_dir, "journal.json"))
        s.close()
        if data != os.path.join(run_dir, "data"):
            shutil.copytree(data, os.path.join(run_dir, "data"))
            shutil.rmtree(data, ignore_errors=True)
    return run, status, j.result, j.note


def leave_evidence(s, where):
    os.makedirs(where, exist_ok=True)
    try:
        s.screenshot(os.path.join(where, "screen.png"))
        s.dump_to("tree", os.path.join(where, "tree.json"))
        s.dump_to("store", os.path.join(where, "store.json"))
    except GameExited:
        pass
    with open(os.path.join(where, "last-inputs.txt"), "w") as f:
        f.write("\n".join(s.last_inputs) + "\n")


def main(argv=None):
    ap = argparse.ArgumentParser(description="Plays brassfern headlessly and writes a balance report.")
    ap.add_argument("--exe", default=os.path.join(os.path.dirname(__file__), "..", "..", "build-test", "brassfern"))
    ap.add_argument("--out", required=True, help="folder for the report, the charts and the runs")
    ap.add_argument("--strategy", default=",".join(strategies.STRATEGIES),
                    help="comma-separated: " + ", ".join(strategies.STRATEGIES))
    ap.add_argument("--seed", type=int, default=1, help="the first seed")
    ap.add_argument("--seeds", type=int, default=1, help="how many seeds each strategy plays (seed, seed + 1, ...)")
    ap.add_argument("--pace", choices=sorted(pace_mod.PACES), default="fast",
                    help="fast: as soon as the screen allows; human: taps, reading and ads at a person's speed")
    ap.add_argument("--clock", type=int, default=DEFAULT_CLOCK, help="epoch seconds at the start")
    ap.add_argument("--budget", choices=["short", "ending"], default="ending")
    ap.add_argument("--stall", type=float, default=DEFAULT_STALL_SECONDS,
                    help="game seconds without progress that make a run stuck")
    ap.add_argument("--max-game-hours", type=float, default=DEFAULT_MAX_GAME_HOURS)
    ap.add_argument("--draw", action="store_true", help="draw every frame (slower; default: without drawing)")
    ap.add_argument("--data-on-disk", action="store_true",
                    help="keep the save in OUT/runs/STRATEGY/data while playing (default: in memory, copied there)")
    ap.add_argument("--jobs", type=int, default=0, help="games played at once (default: the cores given)")
    ap.add_argument("--report-only", action="store_true",
                    help="write the report again from the journals in OUT/runs without playing")
    args = ap.parse_args(argv)

    names = [n.strip() for n in args.strategy.split(",") if n.strip()]
    for n in names:
        if n not in strategies.STRATEGIES:
            ap.error("unknown strategy %r (known: %s)" % (n, ", ".join(strategies.STRATEGIES)))
    if args.seeds < 1:
        ap.error("--seeds wants at least 1")
    several = args.seeds > 1
    runs = [(n, args.seed + k, run_name(n, args.seed + k, several)) for k in range(args.seeds) for n in names]
    jobs = args.jobs or int(report.cores())
    exe = os.path.abspath(args.exe)
    if not args.report_only and not os.access(exe, os.X_OK):
        ap.error("no game at %s (build first: ./test or cmake --build build-test)" % exe)
    os.makedirs(args.out, exist_ok=True)

    started = time.monotonic()
    results = []
    if args.report_only:
        runs = [r for r in runs if os.path.exists(os.path.join(args.out, "runs", r[2], "journal.json"))]
    with concurrent.futures.ProcessPoolExecutor(max_workers=max(1, jobs)) as pool:
        futures = [] if args.report_only else [
            pool.submit(play_one, exe, args.out, n, run, seed, args.clock, args.budget, args.stall, args.max_game_hours,
                        not args.draw, args.data_on_disk, args.pace) for n, seed, run in runs]
        for f in concurrent.futures.as_completed(futures):
            run, status, result, note = f.result()
            results.append((run, status))
            print("%-16s %s%s" % (run, result, " (" + note + ")" if note else ""), flush=True)

    journals = []
    for _, _, run in runs:
        with open(os.path.join(args.out, "runs", run, "journal.json"), encoding="utf-8") as f:
            journals.append(json.load(f))
    real = time.monotonic() - started
    if args.report_only:  # the runs' own time, not this rewrite's
        real = max([j["counts"].get("real_seconds", 0) for j in journals] or [0])
    problems = report.write(args.out, journals, args.budget, real)
    for p in problems:
        print("report: " + p, file=sys.stderr)
    print("report: " + os.path.join(args.out, "report.md"))
    worst = max([s for _, s in results] + [1 if problems else 0])
    return worst


if __name__ == "__main__":
    sys.exit(main())
