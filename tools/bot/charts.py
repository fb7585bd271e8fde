# charts.py - the balance report's pictures, drawn with matplotlib: money over
# game time (linear, with purchases, milestones and days away marked, and on a
# log scale), money gained a minute against net worth, the time each strategy
# took to each territory over its seeds (box plots), and where the money came
# from and went, by territory.
#
# Each chart takes the runs' journals and a path and writes one PNG.

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
from matplotlib.ticker import FuncFormatter  # noqa: E402

import analysis  # noqa: E402
from journal import MONEY_MILESTONES  # noqa: E402

COLOURS = {"cautious": "#1f77b4", "greedy": "#d62728", "investor": "#2ca02c"}
INCOME = [("collection", "collections"), ("daily_return", "daily returns"), ("share_reward", "share rewards"),
          ("video_reward", "reward videos")]
SPENDING = [("loan", "loans"), ("tribute", "yakuza tribute"), ("absence_tribute", "absence tribute"),
            ("investment", "investments"), ("purchase", "purchases")]


def yen_axis(v, _):
    """Tick labels in yen: ¥500, ¥20k, ¥3M, ¥1B."""
    for size, unit in ((1e9, "B"), (1e6, "M"), (1e3, "k")):
        if v >= size:
            return "¥%s%s" % (("%.0f" % (v / size)) if v % size == 0 or v / size >= 10 else ("%.1f" % (v / size)),
                              unit)
    return "¥%.0f" % v


def money_points(j):
    """(hours played, cash, out on loan) from the store samples, from the first money on."""
    pts = [(row[0] / 3600.0, row[2], row[3] if len(row) > 3 else 0) for row in j["money"]]
    return [p for p in pts if p[1] + p[2] > 0]  # before the opening event there is no money yet


def first_of_each(journals):
    """The first run of each strategy: the one drawn in full where one run is shown."""
    return [runs[0] for runs in analysis.by_strategy(journals).values()]


def money_chart(journals, path):
    """Money over game time on a log scale: what the lender owns (cash plus the sums
    out on loan) as the main line, and the cash alone, which dips each time it is
    lent out or spent, as a faint one; other seeds of a strategy as thin lines."""
    fig, ax = plt.subplots(figsize=(9, 5), dpi=110)
    firsts = first_of_each(journals)
    for j in journals:
        colour = COLOURS.get(j["strategy"])
        pts = money_points(j)
        if not pts:
            continue
        xs = [p[0] for p in pts]
        if j not in firsts:
            ax.step(xs, [p[1] + p[2] for p in pts], where="post", color=colour, linewidth=0.6, alpha=0.35)
            continue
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
    ax.set_title("Money over game time (log scale)")
    ax.grid(True, which="major", alpha=0.3)
    ax.legend(fontsize=8, loc="lower right")
    fig.tight_layout()
    fig.savefig(path)
    plt.close(fig)


def money_linear_chart(journals, path):
    """Net worth over game time on a linear scale, one run of each strategy, with its
    purchases (triangles, the territory's number), money milestones (dots) and days
    away from the phone (crosses) marked on its line: the plateaus show as they are."""
    fig, ax = plt.subplots(figsize=(9, 5), dpi=110)
    for j in first_of_each(journals):
        colour = COLOURS.get(j["strategy"])
        pts = money_points(j)
        if not pts:
            continue
        ax.step([p[0] for p in pts], [p[1] + p[2] for p in pts], where="post", color=colour, linewidth=1.6,
                label="%s (seed %s)" % (j["strategy"], j["seed"]))
        for e in analysis.events(j, "purchase"):
            t = e["t"]
            ax.plot([t / 3600.0], [analysis.net_worth_at(j, t)], marker="^", color=colour, markersize=7)
            ax.annotate(str(e["index"] + 1) if e["index"] < 6 else "end", (t / 3600.0, analysis.net_worth_at(j, t)),
                        textcoords="offset points", xytext=(0, 7), ha="center", fontsize=7, color=colour)
        for name, (t, _) in j["milestones"].items():
            if name.startswith("money "):
                ax.plot([t / 3600.0], [analysis.net_worth_at(j, t)], marker="o", color=colour, markersize=3)
        for e in analysis.events(j, "day_away"):
            ax.plot([e["t"] / 3600.0], [analysis.net_worth_at(j, e["t"])], marker="x", color="black", markersize=6)
    ax.yaxis.set_major_formatter(FuncFormatter(yen_axis))
    ax.set_xlabel("game time played (hours)")
    ax.set_ylabel("net worth: cash + out on loan (yen)")
    ax.set_title("Money over game time (linear): ▲ territory bought, ● milestone, × day away")
    ax.grid(True, alpha=0.3)
    ax.legend(fontsize=8, loc="upper left")
    fig.tight_layout()
    fig.savefig(path)
    plt.close(fig)


def gain_rate_chart(journals, path):
    """Yen gained a minute (over the next five minutes of play) against the net worth
    the player has then, every run, log scales: where the game speeds up and where
    it crawls."""
    fig, ax = plt.subplots(figsize=(9, 5), dpi=110)
    labelled = set()
    for j in journals:
        pts = [p for p in analysis.gain_rate_points(j) if p[1] > 0]
        if not pts:
            continue
        colour = COLOURS.get(j["strategy"])
        ax.plot([p[0] for p in pts], [p[1] for p in pts], ".", color=colour, markersize=2, alpha=0.5,
                label=None if j["strategy"] in labelled else j["strategy"])
        labelled.add(j["strategy"])
    ax.set_xscale("log")
    ax.set_yscale("log")
    ax.xaxis.set_major_formatter(FuncFormatter(yen_axis))
    ax.yaxis.set_major_formatter(FuncFormatter(yen_axis))
    ax.set_xlabel("net worth (yen, log scale)")
    ax.set_ylabel("gained a minute (yen, log scale)")
    ax.set_title("Money gained a minute against net worth")
    ax.grid(True, which="major", alpha=0.3)
    if labelled:
        ax.legend(fontsize=8, loc="upper left", markerscale=5)
    fig.tight_layout()
    fig.savefig(path)
    plt.close(fig)


def milestone_tick(name):
    """A milestone's name in the chart's Latin font: territory 3 新宿 -> 3 Shinjuku."""
    if name.startswith("territory "):
        i = int(name.split()[1])
        return "%d %s" % (i, TERRITORY_LATIN[i])
    return name.replace(" finished", "")


def times_chart(journals, path, milestones):
    """Box plots of the game time each strategy took to each milestone over its seeds
    (box: quartiles, line: median, whiskers: extremes)."""
    groups = analysis.by_strategy(journals)
    fig, ax = plt.subplots(figsize=(11, 5), dpi=110)
    width = 0.8 / max(1, len(groups))
    for k, (name, runs) in enumerate(groups.items()):
        data, xs = [], []
        for m_i, m in enumerate(milestones):
            ts = [analysis.milestone_time(j, m) for j in runs]
            ts = [t / 60.0 for t in ts if t is not None]
            if ts:
                data.append(ts)
                xs.append(m_i - 0.4 + width * (k + 0.5))
        if not data:
            continue
        bp = ax.boxplot(data, positions=xs, widths=width * 0.85, whis=(0, 100), patch_artist=True,
                        manage_ticks=False)
        for box in bp["boxes"]:
            box.set_facecolor(COLOURS.get(name, "#888888"))
            box.set_alpha(0.55)
        ax.plot([], [], color=COLOURS.get(name, "#888888"), linewidth=8, alpha=0.55, label=name)
    ax.set_xticks(range(len(milestones)))
    ax.set_xticklabels([milestone_tick(m) for m in milestones], fontsize=8)
    ax.set_ylabel("game minutes played")
    ax.set_title("Time to each territory and to the ending, over the seeds")
    ax.grid(True, axis="y", alpha=0.3)
    ax.legend(fontsize=8, loc="upper left")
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
    journals = first_of_each(journals)
    n = len(journals)
    fig, axes = plt.subplots(n, 1, figsize=(11, 4.2 * n), dpi=110, squeeze=False)
    width = 0.8 / len(kinds)
    for ax, j in zip(axes[:, 0], journals):
        f = analysis.flows_by_territory(j)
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
        ax.set_title("%s (seed %s): where the money comes from (plain) and goes (hatched), by territory"
                     % (j["strategy"], j["seed"]))
        ax.legend(fontsize=7, ncol=5, loc="upper left")
        ax.grid(True, axis="y", which="major", alpha=0.3)
        lo, hi = ax.get_ylim()
        ax.set_ylim(lo, hi * 30)  # room for the legend above the tallest bar
    fig.tight_layout()
    fig.savefig(path)
    plt.close(fig)


