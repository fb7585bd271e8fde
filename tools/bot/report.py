# report.py - the balance report of the bot's runs as one page: report.md with
# its charts beside it, and report.html, which shows the same page with the
# charts in place.
#
# The page opens with what a designer acts on (the findings, the time to each
# territory over the seeds, each territory's pace and tribute, what decisions
# are worth), then the detail (time in each screen, days away, the longest
# stretch with nothing new, the per-run tables). Each run's figures are
# checked against its final store; every disagreement is listed on the page
# and returned to the caller. The figures are analysis.py's, the charts
# charts.py's.

import html
import os
import re

import analysis
import charts
from journal import SCREENS, SHOWN_SCREENS, TERRITORY_NAMES, store_money

TIME_MILESTONES = ["tutorial finished"] + ["territory %d %s" % (i, n) for i, n in enumerate(TERRITORY_NAMES)][1:] + \
    ["ending"]
CHARTS = [("money.png", "money over game time (log scale)"), ("money_linear.png", "money over game time (linear)"),
          ("gain_rate.png", "money gained a minute against net worth"),
          ("times.png", "time to each territory over the seeds"), ("flows.png", "where the money comes from and goes")]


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
    return "—" if v is None else ("−" if v < 0 else "") + "¥{:,}".format(abs(int(round(v))))


def pct(v):
    return "—" if v is None else "%.0f %%" % (100 * v)


def spread(values, fmt):
    """median (quartiles; extremes) of the values, or the one value."""
    q = analysis.quartiles(values)
    if q is None:
        return "not reached"
    if q[0] == q[4]:
        return fmt(q[2])
    return "%s (%s–%s; %s–%s)" % (fmt(q[2]), fmt(q[1]), fmt(q[3]), fmt(q[0]), fmt(q[4]))


def normalise(j):
    """Journals written before the ending was kept as a purchase of slot 6."""
    for e in j["events"]:
        if e["kind"] == "ending_bought":
            e["kind"], e["index"] = "purchase", 6
    j.setdefault("time_in", {})
    return j


def table(header, rows):
    out = ["| " + " | ".join(header) + " |", "|" + "---|" * len(header)]
    out += ["| " + " | ".join(str(c) for c in r) + " |" for r in rows]
    return out + [""]


# --- the sections ---


def findings(groups, journals):
    """The few sentences a designer reads first, each from the figures below it."""
    L = ["## What the numbers say", ""]
    for name, runs in groups.items():
        ends = [analysis.milestone_time(j, "ending") for j in runs]
        last = [r["seconds"] / t for j, t in zip(runs, ends) if t for r in analysis.territories(j)[-1:]]
        per = [analysis.territories(j) for j in runs]
        shares = [analysis.median([p[i]["tribute_share"] for p in per if len(p) > i])
                  for i in range(len(TERRITORY_NAMES))]
        flagged = [TERRITORY_NAMES[i] for i, s in enumerate(shares) if s is not None and s > analysis.TRIBUTE_SHARE_FLAG]
        videos = analysis.median([analysis.income_shares(j)["reward videos"] for j in runs])
        stretch = analysis.median([(lambda s: s[1] - s[0])(analysis.longest_stretch(j)) for j in runs])
        parts = ["**%s** (%d seed%s): the ending after %s" % (name, len(runs), "" if len(runs) == 1 else "s",
                                                           spread(ends, clock))]
        if last:
            parts.append("%s of it in the last territory reached" % pct(analysis.median(last)))
        if flagged:
            parts.append("the tribute takes more than half the lending profit in %s" % "、".join(flagged))
        parts.append("reward videos bring %s of the income" % pct(videos))
        parts.append("the longest stretch with nothing new lasts %s" % clock(stretch))
        L.append("- " + "; ".join(parts) + ".")
    lend = analysis.lending_by_type(journals)
    values = [(r["value"], k) for k, r in lend.items() if r["value"] is not None]
    if values:
        low, high = min(values), max(values)
        verdict = "never pays" if low[0] > 0 else "pays for some kinds"
        L.append("- Sending a visitor home %s: a loan's expected value ranges from %s (%s) to %s (%s)." % (
            verdict, yen(low[0]), lend[low[1]]["name"] or low[1], yen(high[0]), lend[high[1]]["name"] or high[1]))
    threats = analysis.threats_by(journals, "count")
    if threats:
        L.append("- A threat, against taking the sum on offer: " + "; ".join(
            "the %s%s %s (odds %s)" % (k, {1: "st", 2: "nd", 3: "rd"}.get(k, "th"), yen(r["value"]), pct(r["odds"]))
            for k, r in sorted(threats.items())) + ".")
    paybacks = [r for j in journals for r in analysis.investment_payback(j)]
    if paybacks:
        never = sum(1 for r in paybacks if r["returned_after"] < r["invested"])
        L.append("- Investing: %d of %d territories invested in had not returned their investment by the end "
                 "(median payback %.0f days of daily returns)." % (
                     never, len(paybacks), analysis.median([r["payback_days"] for r in paybacks]) or 0))
    away = [d for j in journals for d in analysis.days_away(j)]
    if away:
        L.append("- A day away from the phone: the absence tribute takes %s, the daily returns collected until the "
                 "next day away bring %s (medians)." % (yen(analysis.median([d["tribute"] for d in away])),
                                                       yen(analysis.median([d["returns"] for d in away]))))
    return L + [""]


def runs_table(journals, budget, real_seconds):
    played = sum(j["counts"].get("game_seconds", 0) for j in journals)
    seeds = sorted({j["seed"] for j in journals})
    L = ["Budget **%s**, pace **%s**; seeds %s; %d runs in %.0f s of real time on %s CPU cores: %s of game time in "
         "all, %.0f× real time." % (budget, journals[0].get("pace", "fast") if journals else "—",
                                    ", ".join(str(s) for s in seeds) or "—", len(journals), real_seconds,
                                    journals[0]["counts"].get("cpu_cores", "?") if journals else cores(),
                                    clock(played), played / real_seconds if real_seconds else 0), ""]
    L.append("Game time is the time played: frames run at 60 a second. A day away from the phone moves only the "
             "wall clock and is counted apart (\"days away from the phone\").")
    L.append("")
    return L


def times_section(groups):
    L = ["## Time to each territory and to the ending", "",
         "Game time played: median (quartiles; extremes) over the seeds.", ""]
    order = analysis.milestone_order()
    rows = [[m] + [spread([analysis.milestone_time(j, m) for j in runs], clock) for runs in groups.values()]
            for m in order]
    L += table(["milestone"] + list(groups), rows)
    L += ["![time to each territory over the seeds](times.png)", ""]
    return L


def territory_section(groups):
    L = ["## Each territory", "",
         "Medians over the seeds. Time: while it was the newest territory. Gained: net worth (cash plus money out "
         "on loan) a minute. Lending profit: repayments less sums lent there. Tribute: the yakuza's visits plus the "
         "absence tribute, and its share of the lending profit (⚠ above 50 %). Loans out: when the next territory "
         "was bought (or at the end).", ""]
    for name, runs in groups.items():
        per = [analysis.territories(j) for j in runs]
        L.append("**%s**" % name)
        L.append("")
        rows = []
        for i, tn in enumerate(TERRITORY_NAMES):
            rs = [p[i] for p in per if len(p) > i]
            if not rs:
                continue
            share = analysis.median([r["tribute_share"] for r in rs])
            rows.append([tn, clock(analysis.median([r["seconds"] for r in rs])),
                         yen(analysis.median([r["gain_per_minute"] for r in rs])) + "/min",
                         yen(analysis.median([r["lending_profit"] for r in rs])),
                         yen(analysis.median([r["tribute"] + r["absence_tribute"] for r in rs])),
                         ("⚠ " if share is not None and share > analysis.TRIBUTE_SHARE_FLAG else "") + pct(share),
                         "%d (%s)" % (analysis.median([r["loans_out"] for r in rs]),
                                      yen(analysis.median([r["out_on_loan"] for r in rs])))])
        L += table(["territory", "time", "gained", "lending profit", "tribute", "tribute ÷ profit", "loans out"], rows)
    L += ["| ![money, linear](money_linear.png) | ![money, log scale](money.png) |", "|---|---|", "",
          "![money gained a minute against net worth](gain_rate.png)", ""]
    return L


def decisions_section(journals):
    L = ["## What each decision is worth", "",
         "Over every run. **Lending or sending home**, by kind of customer: the expected value of a loan is the mean "
         "repayment times the chance it is repaid, less the mean sum lent; sending the visitor home is worth nothing.",
         ""]
    lend = analysis.lending_by_type(journals)
    rows = [[r["name"] or k, r["loans"], r["sent_home"], yen(r["mean_lent"]), yen(r["mean_repaid"]),
             pct(r["escape_rate"]), yen(r["value"])]
            for k, r in sorted(lend.items(), key=lambda kv: -(kv[1]["value"] or 0))]
    L += table(["customer", "loans", "sent home", "mean lent", "mean repaid", "escaped", "value of a loan"], rows)
    L += ["**Threats**: a threat is weighed against taking the sum on offer at once; its value is the raised sum "
          "times the chance it works, less the sum on offer.", ""]
    by_count = analysis.threats_by(journals, "count")
    L += table(["threat", "made", "worked", "mean on offer", "mean raised to", "value"],
               [[k, r["threats"], pct(r["odds"]), yen(r["mean_now"]), yen(r["mean_raised"]), yen(r["value"])]
                for k, r in sorted(by_count.items())])
    by_type = analysis.threats_by(journals, "type")
    names = {k: r["name"] for k, r in lend.items()}
    L += table(["customer", "threats", "worked", "mean on offer", "mean raised to", "value"],
               [[names.get(k) or k, r["threats"], pct(r["odds"]), yen(r["mean_now"]), yen(r["mean_raised"]),
                 yen(r["value"])] for k, r in sorted(by_type.items(), key=lambda kv: -kv[1]["value"])])
    groups = analysis.by_strategy(journals)
    L += ["**Investment** (strategies that invested; medians over the seeds): what went into each territory, the "
          "daily return it added at its final level, the days of returns that takes to pay back, and what the "
          "territory returned from its first investment to the end of the run.", ""]
    rows = []
    for name, runs in groups.items():
        per = [analysis.investment_payback(j) for j in runs]
        for i, tn in enumerate(TERRITORY_NAMES):
            rs = [r for p in per for r in p if r["index"] == i]
            if not rs:
                continue
            invested, returned = (analysis.median([r[k] for r in rs]) for k in ("invested", "returned_after"))
            rows.append([name, tn, yen(invested), "Lv.%d" % analysis.median([r["level"] for r in rs]),
                         yen(analysis.median([r["added_per_day"] for r in rs])),
                         "%.1f" % (analysis.median([r["payback_days"] for r in rs]) or 0), yen(returned),
                         "yes" if returned >= invested else "no"])
    L += table(["strategy", "territory", "invested", "level", "added a day", "payback (days)", "returned after",
                "paid back"], rows) if rows else ["No run invested.", ""]
    L += ["**Ads** (medians over the seeds): reward videos watched and the minutes spent in them; full-screen ads the "
          "game asked for, and those shown and closed (only at the human pace, which lets them show).", ""]
    rows = []
    for name, runs in groups.items():
        a = [analysis.ad_exposure(j) for j in runs]
        asked = [x["full_screen_asked"] for x in a if x["full_screen_asked"] is not None]
        rows.append([name, "%.0f" % analysis.median([x["videos"] for x in a]),
                     "%.1f" % analysis.median([x["video_minutes"] for x in a]),
                     "%.0f" % analysis.median(asked) if asked else "—",
                     "%.0f" % analysis.median([x["full_screen_shown"] for x in a]),
                     "%.1f" % analysis.median([x["full_screen_minutes"] for x in a]),
                     pct(analysis.median([analysis.income_shares(j)["reward videos"] for j in runs]))])
    L += table(["strategy", "videos", "video minutes", "full-screen asked", "shown", "minutes",
                "video share of income"], rows)
    return L


def play_section(groups, journals):
    L = ["## How the time is spent", "",
         "Share of the game time played in each screen (medians over the seeds), touches a minute and a loan.", ""]
    screens = sorted({k for j in journals for k in (j.get("time_in") or {})},
                     key=lambda k: -sum((j.get("time_in") or {}).get(k, 0) for j in journals))
    rows = [[s] + [pct(analysis.median([analysis.time_shares(j).get(s, 0) for j in runs])) for runs in groups.values()]
            for s in screens]
    rows.append(["touches a minute"] + ["%.0f" % (analysis.median([analysis.taps(j)[0] for j in runs]) or 0)
                                        for runs in groups.values()])
    rows.append(["touches a loan"] + ["%.1f" % (analysis.median([analysis.taps(j)[1] for j in runs]) or 0)
                                      for runs in groups.values()])
    L += table(["screen"] + list(groups), rows)
    L += ["**Days away from the phone** (first run of each strategy):", ""]
    rows = []
    for runs in groups.values():
        j = runs[0]
        for d in analysis.days_away(j):
            rows.append([analysis.run_label(j), clock(d["t"]), yen(d["tribute"]), yen(d["returns"]), yen(d["net"])])
    L += table(["run", "left at", "absence tribute", "daily returns until the next", "net"], rows) if rows else \
        ["No day away.", ""]
    L += ["**The longest stretch with nothing new** (no new kind of customer, story chapter, milestone or "
          "territory): its median length over the seeds, and the longest of all with what came before and after.", ""]
    rows = []
    for name, runs in groups.items():
        stretches = [(analysis.longest_stretch(j), j) for j in runs]
        (s, j) = max(stretches, key=lambda sj: sj[0][1] - sj[0][0])
        rows.append([name, clock(analysis.median([x[1] - x[0] for x, _ in stretches])), clock(s[1] - s[0]),
                     "seed %s: %s → %s, %s → %s" % (j["seed"], clock(s[0]), clock(s[1]), s[2], s[3])])
    L += table(["strategy", "median", "longest", "where"], rows)
    return L


def detail_section(groups, journals):
    sums = {id(j): analysis.summary(j) for j in journals}
    L = ["## Runs", ""]
    rows = []
    for j in journals:
        c = j["counts"]
        ratio = c.get("game_seconds", 0) / c["real_seconds"] if c.get("real_seconds") else 0
        rows.append([j["strategy"], j["seed"], j["result"] + (" — " + j["note"] if j.get("note") else ""),
                     clock(c.get("game_seconds")), "%.1f s" % c.get("real_seconds", 0), "%.0f×" % ratio,
                     "off" if c.get("no_draw") else "on"])
    L += table(["strategy", "seed", "result", "game time", "real time", "game ÷ real", "drawing"], rows)
    L += ["## Lending, collection, tribute, territories", "", "Medians over the seeds.", ""]
    keys = list(analysis.summary(journals[0])) if journals else []
    rows = []
    for key in keys:
        row = [key]
        for runs in groups.values():
            m = analysis.median([sums[id(j)][key] for j in runs])
            row.append(yen(m) if key in analysis.MONEY_FIGURES else "{:,}".format(int(round(m))))
        rows.append(row)
    rows.append(["money at the end (store)"] + [yen(analysis.median([store_money(j.get("final_store") or {})
                                                                      for j in runs])) for runs in groups.values()])
    L += table(["figure"] + list(groups), rows)
    L += ["Threat outcomes: a threat either raises the repayment or the debtor flees with the loan; \"escapes\" are "
          "the threats that failed.", ""]
    L += ["## Money by territory", "",
          "First run of each strategy. Collections, loans and tribute count under the territory that was current when "
          "they happened; daily returns, investments and purchases under their own territory.", ""]
    kinds = charts.INCOME + charts.SPENDING
    for runs in groups.values():
        j = runs[0]
        f = analysis.flows_by_territory(j)
        L += ["**%s**" % analysis.run_label(j), ""]
        L += table(["territory"] + [n for _, n in kinds],
                   [[tn] + [yen(f[i].get(k, 0)) for k, _ in kinds]
                    for i, tn in enumerate(TERRITORY_NAMES + ["ending"]) if i in f])
    L += ["![where the money comes from and goes](flows.png)", ""]
    L += ["## Screens and pop-ups", "", "First game time each was seen (first run of each strategy).", ""]
    firsts = [runs[0] for runs in groups.values()]
    L += table(["screen"] + list(groups),
               [[name] + [clock(j["screens"].get(name)) if name in j["screens"] else "never" for j in firsts]
                for name in list(SCREENS.values()) + SHOWN_SCREENS])
    return L


# --- the page ---


def write(out, journals, budget, real_seconds):
    """Writes report.md, report.html and the charts to `out`; returns the disagreements
    with the final stores."""
    os.makedirs(out, exist_ok=True)
    journals = [normalise(j) for j in journals]
    groups = analysis.by_strategy(journals)
    charts.money_chart(journals, os.path.join(out, "money.png"))
    charts.money_linear_chart(journals, os.path.join(out, "money_linear.png"))
    charts.gain_rate_chart(journals, os.path.join(out, "gain_rate.png"))
    charts.times_chart(journals, os.path.join(out, "times.png"), TIME_MILESTONES)
    charts.flows_chart(journals, os.path.join(out, "flows.png"))
    problems = []
    for j in journals:
        problems += analysis.check_against_store(j, analysis.summary(j))
    L = ["# Balance report", ""]
    L += runs_table(journals, budget, real_seconds)
    L += findings(groups, journals)
    L += times_section(groups)
    L += territory_section(groups)
    L += decisions_section(journals)
    L += play_section(groups, journals)
    L += detail_section(groups, journals)
    L += ["## Checked against the store", ""]
    if problems:
        L += ["The journal and the final store disagree:", ""] + ["- " + p for p in problems]
    else:
        L.append("Loans made and lent, repayments and returns (count and sum), loans outstanding and money at the end "
                 "agree with each run's final store.")
    L.append("")
    text = "\n".join(L)
    with open(os.path.join(out, "report.md"), "w", encoding="utf-8") as fh:
        fh.write(text)
    with open(os.path.join(out, "report.html"), "w", encoding="utf-8") as fh:
        fh.write(markdown_page(text))
    return problems


INLINE = [(re.compile(r"!\[([^\]]*)\]\(([^)]+)\)"), r'<img src="\2" alt="\1">'),
          (re.compile(r"\*\*([^*]+)\*\*"), r"<b>\1</b>")]
PAGE_STYLE = ("body{font-family:sans-serif;max-width:1200px;margin:2em auto;padding:0 1em;color:#222}"
              "table{border-collapse:collapse;margin:0.5em 0 1.2em}td,th{border:1px solid #ccc;padding:2px 8px;"
              "font-size:13px;text-align:right}td:first-child,th:first-child{text-align:left}"
              "img{max-width:100%}td img{max-width:580px}")


def inline(text):
    text = html.escape(text, quote=False)
    for rx, rep in INLINE:
        text = rx.sub(rep, text)
    return text


def markdown_page(text):
    """The report's own markdown (headings, paragraphs, lists, tables, pictures) as
    one HTML page."""
    out = ["<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>Balance report</title>",
           "<style>%s</style></head><body>" % PAGE_STYLE]
    lines = text.split("\n")
    i = 0
    while i < len(lines):
        line = lines[i]
        if line.startswith("#"):
            level = len(line) - len(line.lstrip("#"))
            out.append("<h%d>%s</h%d>" % (level, inline(line[level:].strip()), level))
        elif line.startswith("|"):
            rows = []
            while i < len(lines) and lines[i].startswith("|"):
                rows.append([c.strip() for c in lines[i].strip().strip("|").split("|")])
                i += 1
            out.append("<table>")
            for k, cells in enumerate(rows):
                if k == 1 and all(set(c) <= set("-:") for c in cells):
                    continue
                tag = "th" if k == 0 else "td"
                out.append("<tr>" + "".join("<%s>%s</%s>" % (tag, inline(c), tag) for c in cells) + "</tr>")
            out.append("</table>")
            continue
        elif line.startswith("- "):
            out.append("<ul>")
            while i < len(lines) and lines[i].startswith("- "):
                out.append("<li>%s</li>" % inline(lines[i][2:]))
                i += 1
            out.append("</ul>")
            continue
        elif line.strip():
            out.append("<p>%s</p>" % inline(line))
        i += 1
    out.append("</body></html>")
    return "\n".join(out)
