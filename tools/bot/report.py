# report.py - the balance report of one or more bot runs: report.md with
# tables and two PNG charts drawn with matplotlib.
#
# The figures come from the journals the players wrote; each run's figures
# are checked against its final store (money, totals, counts) and every
# disagreement is listed in the report and returned to the caller.

import os

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
from matplotlib.ticker import FuncFormatter  # noqa: E402

from journal import MONEY_MILESTONES, SCREENS, SHOWN_SCREENS, TERRITORY_NAMES, store_money  # noqa: E402

INCOME = [("collection", "collections"), ("daily_return", "daily returns"), ("share_reward", "share rewards"),
          ("video_reward", "reward videos")]
SPENDING = [("loan", "loans"), ("tribute", "yakuza tribute"), ("absence_tribute", "absence tribute"),
            ("investment", "investments"), ("purchase", "purchases")]
STARTING_FUNDS = 1000000
COLOURS = {"cautious": "#1f77b4", "greedy": "#d62728", "investor": "#2ca02c"}


def cores():
    """The CPU cores this process may run on (e.g. 2 under `taskset -c 0,1`)."""
    try:
        return str(len(os.sched_getaffinity(0)))
    except (AttributeError, OSError):
        return str(os.cpu_count() or "?")


def clock(seconds):
    if seconds is None:
        return "—"
    seconds = int(round(seconds))
    return "%d:%02d:%02d" % (seconds // 3600, seconds % 3600 // 60, seconds % 60)


def yen(v):
    return "—" if v is None else "¥{:,}".format(int(v))


def events(j, kind):
    return [e for e in j["events"] if e["kind"] == kind]


def total(es):
    return sum(e.get("amount") or 0 for e in es)


def summary(j):
    """The run's figures from its journal."""
    loans = events(j, "loan")
    cols = events(j, "collection")
    willing = [e for e in cols if not e.get("refused")]
    after_refusal = [e for e in cols if e.get("refused")]
    threats = events(j, "threat")
    escapes = events(j, "escape")
    return {
        "loans": len(loans), "loaned": total(loans),
        "sent home": len(events(j, "sent_home")),
        "collections": len(cols), "collected": total(cols),
        "paid willingly": len(willing), "refusals": len(after_refusal) + len(escapes),
        "collected after refusal": len(after_refusal),
        "threats": len(threats),
        "threats that worked": len(threats) - len(escapes),
        "escapes": len(escapes), "lost to escapes": total(escapes),
        "tributes": len(events(j, "tribute")), "tribute paid": total(events(j, "tribute")),
        "absence tributes": len(events(j, "absence_tribute")),
        "absence tribute paid": total(events(j, "absence_tribute")),
        "daily returns": len(events(j, "daily_return")), "returned daily": total(events(j, "daily_return")),
        "investments": len(events(j, "investment")), "invested": total(events(j, "investment")),
        "purchases": len(events(j, "purchase")), "spent on territories": total(events(j, "purchase")),
        "share rewards": len(events(j, "share_reward")), "shared for": total(events(j, "share_reward")),
        "reward videos watched": len(events(j, "video_watched")),
        "video money rewards": len(events(j, "video_reward")), "paid by videos": total(events(j, "video_reward")),
        "collect-from-everyone videos": len(events(j, "video_collect_all")),
        "days away from the phone": len(events(j, "day_away")),
    }


def check_against_store(j, s):
    """Disagreements between the journal and the run's final store."""
    st = j.get("final_store") or {}
    if not st:
        return ["%s: no store sample" % j["strategy"]]
    problems = []

    def pair(prefix_above, prefix_below):
        return st.get(prefix_above, 0) * 100000 + st.get(prefix_below, 0)

    checks = [
        ("loans made", s["loans"], st.get("KEY_TOTAL_LOAN_NUM", 0)),
        ("money lent", s["loaned"], pair("KEY_TOTAL_LOAN_MONEY_ABOVE", "KEY_TOTAL_ LOAN_MONEY_BELOW")),
        ("repayments and returns counted", s["collections"] + s["daily returns"], st.get("KEY_TOTAL_RETURN_NUM", 0)),
        ("money repaid and returned", s["collected"] + s["returned daily"],
         pair("KEY_TOTAL_RETURN_MONEY_ABOVE", "KEY_TOTAL_RETURN_MONEY_BELOW")),
    ]
    ledger = sum(1 for i in range(50) if st.get("KEY_BORROWD_TYPE%d" % i, -1) != -1)
    outstanding = s["loans"] - s["collections"] - s["escapes"]
    checks.append(("loans outstanding", outstanding, ledger))
    # Money: the opening event's ¥1,000,000 (the tutorial's office starts at
    # the ¥500,000 left after the first territory), then every flow seen.
    flows = (s["collected"] + s["returned daily"] + s["shared for"] + s["paid by videos"] - s["loaned"] - s["tribute paid"]
             - s["absence tribute paid"] - s["invested"] - s["spent on territories"])
    checks.append(("money", STARTING_FUNDS + flows, store_money(st)))
    for what, mine, stored in checks:
        if mine != stored:
            problems.append("%s: %s — the journal says %s, the store %s" % (j["strategy"], what, "{:,}".format(mine),
                                                                            "{:,}".format(stored)))
    return problems


def flows_by_territory(j):
    out = {}
    for e in j["events"]:
        t = e.get("index") if e["kind"] in ("daily_return", "investment", "purchase") else e.get("territory", 0)
        if t is None or t > 5:
            t = 6
        out.setdefault(t, {}).setdefault(e["kind"], 0)
        out[t][e["kind"]] += e.get("amount") or 0
    return out


def yen_axis(v, _):
    """Tick labels in yen: ¥500, ¥20k, ¥3M, ¥1B."""
    for size, unit in ((1e9, "B"), (1e6, "M"), (1e3, "k")):
        if v >= size:
            return "¥%s%s" % (("%.0f" % (v / size)) if v % size == 0 or v / size >= 10 else ("%.1f" % (v / size)),
                              unit)
    return "¥%.0f" % v


def money_chart(journals, path):
    """Money over game time: what the lender owns (cash plus the sums out on loan) as
    the main line, and the cash alone, which dips each time it is lent out or spent,
    as a faint one. Both from the store, which holds every result at once."""
    fig, ax = plt.subplots(figsize=(9, 5), dpi=110)
    for j in journals:
        colour = COLOURS.get(j["strategy"])
        pts = [(row[0] / 3600.0, row[2], row[3] if len(row) > 3 else 0) for row in j["money"]]
        pts = [p for p in pts if p[1] + p[2] > 0]  # before the opening event there is no money yet
        if not pts:
            continue
        xs = [p[0] for p in pts]
        ax.step(xs, [p[1] + p[2] for p in pts], where="post", color=colour, linewidth=1.8,
                label="%s: cash + out on loan" % j["strategy"])
        ax.step(xs, [max(p[1], 1) for p in pts], where="post", color=colour, linewidth=0.7, alpha=0.35,
                label="%s: cash" % j["strategy"])
    ax.set_yscale("log")
    ax.set_ylim(bottom=1e4)
    for m in MONEY_MILESTONES:
        ax.axhline(m, color="#999999", linewidth=0.5, linestyle=":")
    ax.yaxis.set_major_formatter(FuncFormatter(yen_axis))
    ax.set_xlabel("game time played (hours)")
    ax.set_ylabel("yen (log scale)")
    ax.set_title("Money over game time")
    ax.grid(True, which="major", alpha=0.3)
    ax.legend(fontsize=8, loc="lower right")
    fig.tight_layout()
    fig.savefig(path)
    plt.close(fig)


FLOW_COLOURS = {"collection": "#2ca02c", "daily_return": "#98df8a", "share_reward": "#bcbd22",
                "video_reward": "#17becf", "loan": "#1f77b4", "tribute": "#d62728", "absence_tribute": "#ff9896",
                "investment": "#9467bd", "purchase": "#8c564b"}
TERRITORY_LATIN = ["Akihabara", "Ikebukuro", "Shibuya", "Shinjuku", "Ginza", "Roppongi", "ending"]


def flows_chart(journals, path):
    """Per strategy, one group of bars per territory and in it one bar per kind of flow
    (money in first, then money out), on a log scale: the amounts span from tens of
    thousands to billions of yen. A kind that did not happen there has no bar."""
    kinds = INCOME + SPENDING
    n = len(journals)
    fig, axes = plt.subplots(n, 1, figsize=(11, 4.2 * n), dpi=110, squeeze=False)
    width = 0.8 / len(kinds)
    for ax, j in zip(axes[:, 0], journals):
        f = flows_by_territory(j)
        groups = [i for i in range(len(TERRITORY_LATIN)) if i in f]
        for k, (kind, name) in enumerate(kinds):
            xs, vals = [], []
            for g, i in enumerate(groups):
                v = f[i].get(kind, 0)
                if v > 0:
                    xs.append(g - 0.4 + width * (k + 0.5))
                    vals.append(v)
            if not vals:
                continue  # nothing of this kind: no bar and no legend entry
            outgoing = (kind, name) in SPENDING
            ax.bar(xs, vals, width=width * 0.92, color=FLOW_COLOURS[kind], hatch="//" if outgoing else None,
                   edgecolor="white" if outgoing else None, linewidth=0,
                   label=("out: " if outgoing else "in: ") + name)
        ax.set_yscale("log")
        ax.set_xticks(range(len(groups)))
        ax.set_xticklabels([TERRITORY_LATIN[i] for i in groups])
        for g in range(1, len(groups)):
            ax.axvline(g - 0.5, color="#cccccc", linewidth=0.6)
        ax.set_xlim(-0.5, len(groups) - 0.5)
        ax.yaxis.set_major_formatter(FuncFormatter(yen_axis))
        ax.set_ylabel("yen (log scale)")
        ax.set_xlabel("territory (the one current when it happened; daily returns, investments and purchases: "
                      "their own)", fontsize=8)
        ax.set_title("%s: where the money comes from (plain) and goes (hatched), by territory" % j["strategy"])
        ax.legend(fontsize=7, ncol=5, loc="upper left")
        ax.grid(True, axis="y", which="major", alpha=0.3)
        lo, hi = ax.get_ylim()
        ax.set_ylim(lo, hi * 30)  # room for the legend above the tallest bar
    fig.tight_layout()
    fig.savefig(path)
    plt.close(fig)


def normalise(j):
    """Journals written before the ending was kept as a purchase of slot 6."""
    for e in j["events"]:
        if e["kind"] == "ending_bought":
            e["kind"], e["index"] = "purchase", 6
    return j


def write(out, journals, budget, real_seconds):
    os.makedirs(out, exist_ok=True)
    journals = [normalise(j) for j in journals]
    money_chart(journals, os.path.join(out, "money.png"))
    flows_chart(journals, os.path.join(out, "flows.png"))
    sums = {j["strategy"]: summary(j) for j in journals}
    problems = []
    for j in journals:
        problems += check_against_store(j, sums[j["strategy"]])
    names = [j["strategy"] for j in journals]
    L = []
    L.append("# Balance report")
    L.append("")
    played = sum(j["counts"].get("game_seconds", 0) for j in journals)
    L.append("Budget: **%s**; seed %s; %d strategies played in parallel in %.0f s of real time on %s CPU cores: "
             "%s of game time in all, %.0f× real time." %
             (budget, journals[0]["seed"] if journals else "—", len(journals), real_seconds,
              journals[0]["counts"].get("cpu_cores", "?") if journals else cores(),
              clock(played), played / real_seconds if real_seconds else 0))
    L.append("")
    L.append("Game time is the time played: frames run at 60 a second. A day away from the phone moves only the "
             "wall clock and is counted apart (\"days away from the phone\").")
    L.append("")
    L.append("## Runs")
    L.append("")
    L.append("| strategy | result | game time | real time | game ÷ real | drawing |")
    L.append("|---|---|---|---|---|---|")
    for j in journals:
        c = j["counts"]
        ratio = c.get("game_seconds", 0) / c["real_seconds"] if c.get("real_seconds") else 0
        L.append("| %s | %s%s | %s | %.1f s | %.0f× | %s |" % (
            j["strategy"], j["result"], " — " + j["note"] if j.get("note") else "", clock(c.get("game_seconds")),
            c.get("real_seconds", 0), ratio, "off" if c.get("no_draw") else "on"))
    L.append("")
    L.append("## Milestones (game time, then real seconds)")
    L.append("")
    L.append("| milestone | " + " | ".join(names) + " |")
    L.append("|---|" + "---|" * len(names))
    order = ["tutorial finished"] + ["territory %d %s" % (i, n) for i, n in enumerate(TERRITORY_NAMES)] + \
        ["money {:,}".format(m) for m in MONEY_MILESTONES] + ["ending"]
    for m in order:
        row = []
        for j in journals:
            v = j["milestones"].get(m)
            row.append("%s (%.1f s)" % (clock(v[0]), v[1]) if v else "not reached")
        L.append("| %s | %s |" % (m, " | ".join(row)))
    L.append("")
    L.append("![money over game time](money.png)")
    L.append("")
    L.append("## Lending, collection, tribute, territories")
    L.append("")
    L.append("| figure | " + " | ".join(names) + " |")
    L.append("|---|" + "---|" * len(names))
    money_keys = {"loaned", "collected", "lost to escapes", "tribute paid", "absence tribute paid", "returned daily",
                  "invested", "spent on territories", "shared for", "paid by videos"}
    for key in sums[names[0]] if names else []:
        row = [yen(sums[n][key]) if key in money_keys else "{:,}".format(sums[n][key]) for n in names]
        L.append("| %s | %s |" % (key, " | ".join(row)))
    row = []
    for j in journals:
        row.append(yen(store_money(j.get("final_store") or {})))
    L.append("| money at the end (store) | %s |" % " | ".join(row))
    L.append("")
    L.append("Threat outcomes: a threat either raises the repayment or the debtor flees with the loan; "
             "\"escapes\" are the threats that failed.")
    L.append("")
    L.append("## Money by territory")
    L.append("")
    L.append("Collections, loans and tribute count under the territory that was current when they happened; daily "
             "returns, investments and purchases under their own territory.")
    L.append("")
    for j in journals:
        f = flows_by_territory(j)
        L.append("**%s**" % j["strategy"])
        L.append("")
        kinds = INCOME + SPENDING
        L.append("| territory | " + " | ".join(n for _, n in kinds) + " |")
        L.append("|---|" + "---|" * len(kinds))
        for i, tn in enumerate(TERRITORY_NAMES + ["ending"]):
            if i not in f:
                continue
            L.append("| %s | %s |" % (tn, " | ".join(yen(f[i].get(k, 0)) for k, _ in kinds)))
        L.append("")
    L.append("![where the money comes from and goes](flows.png)")
    L.append("")
    L.append("## Screens and pop-ups")
    L.append("")
    L.append("| screen | " + " | ".join(names) + " |")
    L.append("|---|" + "---|" * len(names))
    for name in list(SCREENS.values()) + SHOWN_SCREENS:
        row = [clock(j["screens"].get(name)) if name in j["screens"] else "never" for j in journals]
        L.append("| %s | %s |" % (name, " | ".join(row)))
    L.append("")
    L.append("(first game time each was seen)")
    L.append("")
    L.append("## Checked against the store")
    L.append("")
    if problems:
        L.append("The journal and the final store disagree:")
        L.append("")
        L += ["- " + p for p in problems]
    else:
        L.append("Loans made and lent, repayments and returns (count and sum), loans outstanding and money at the end "
                 "agree with each run's final store.")
    L.append("")
    with open(os.path.join(out, "report.md"), "w", encoding="utf-8") as fh:
        fh.write("\n".join(L))
    return problems
