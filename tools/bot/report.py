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

from journal import MONEY_MILESTONES, SCREENS, TERRITORY_NAMES, store_money  # noqa: E402

INCOME = [("collection", "collections"), ("daily_return", "daily returns"), ("share_reward", "share rewards")]
SPENDING = [("loan", "loans"), ("tribute", "yakuza tribute"), ("absence_tribute", "absence tribute"),
            ("investment", "investments"), ("purchase", "purchases")]
STARTING_FUNDS = 1000000
COLOURS = {"cautious": "#1f77b4", "greedy": "#d62728", "investor": "#2ca02c"}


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
    flows = (s["collected"] + s["returned daily"] + s["shared for"] - s["loaned"] - s["tribute paid"]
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


def money_chart(journals, path):
    fig, ax = plt.subplots(figsize=(9, 5), dpi=110)
    for j in journals:
        pts = [(t / 3600.0, max(m, 1)) for t, _, m in j["money"]]
        if not pts:
            continue
        xs, ys = zip(*pts)
        ax.step(xs, ys, where="post", label=j["strategy"], color=COLOURS.get(j["strategy"]), linewidth=1.6)
    ax.set_yscale("log")
    for m in MONEY_MILESTONES:
        ax.axhline(m, color="#999999", linewidth=0.5, linestyle=":")
    ax.yaxis.set_major_formatter(FuncFormatter(lambda v, _: "¥{:,.0f}".format(v)))
    ax.set_xlabel("game time (hours)")
    ax.set_ylabel("money (log scale)")
    ax.set_title("Money over game time")
    ax.grid(True, which="major", alpha=0.3)
    ax.legend()
    fig.tight_layout()
    fig.savefig(path)
    plt.close(fig)


def flows_chart(journals, path):
    n = len(journals)
    fig, axes = plt.subplots(n, 1, figsize=(9, 3.6 * n), dpi=110, squeeze=False)
    labels = TERRITORY_NAMES + ["ending"]
    palette = {"collection": "#2ca02c", "daily_return": "#98df8a", "share_reward": "#bcbd22",
               "loan": "#1f77b4", "tribute": "#d62728", "absence_tribute": "#ff9896",
               "investment": "#9467bd", "purchase": "#8c564b"}
    latin = ["Akihabara", "Ikebukuro", "Shibuya", "Shinjuku", "Ginza", "Roppongi", "ending"]
    for ax, j in zip(axes[:, 0], journals):
        f = flows_by_territory(j)
        xs = range(len(labels))
        up = [0.0] * len(labels)
        down = [0.0] * len(labels)
        for kind, name in INCOME:
            vals = [f.get(i, {}).get(kind, 0) for i in xs]
            ax.bar(xs, vals, bottom=up, color=palette[kind], label="in: " + name)
            up = [a + b for a, b in zip(up, vals)]
        for kind, name in SPENDING:
            vals = [-f.get(i, {}).get(kind, 0) for i in xs]
            ax.bar(xs, vals, bottom=down, color=palette[kind], label="out: " + name)
            down = [a + b for a, b in zip(down, vals)]
        ax.set_yscale("symlog", linthresh=1e5)
        ax.axhline(0, color="black", linewidth=0.8)
        ax.set_xticks(list(xs))
        ax.set_xticklabels(latin)
        ax.yaxis.set_major_formatter(FuncFormatter(lambda v, _: "¥{:,.0f}".format(v)))
        ax.set_title("%s: where the money comes from (up) and goes (down), by territory" % j["strategy"])
        ax.legend(fontsize=7, ncol=2, loc="upper left")
        ax.grid(True, axis="y", alpha=0.3)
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
    L.append("Budget: **%s**; seed %s; %d strategies played in parallel in %.0f s of real time." %
             (budget, journals[0]["seed"] if journals else "—", len(journals), real_seconds))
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
                  "invested", "spent on territories", "shared for"}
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
    for name in SCREENS.values():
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
