# analysis.py - the figures of the balance report, worked out from the runs'
# journals: what each run did (summary), whether it agrees with its final
# store, how long each territory took and what it brought, what each kind of
# decision is worth as the game played it, what a day away cost, and the
# longest stretch of play in which nothing new happened.
#
# Everything here is plain arithmetic on the journal (journal.py); nothing is
# drawn or written. The charts are charts.py's, the page report.py's.

from journal import MONEY_MILESTONES, TERRITORY_NAMES, store_money
from player import DAILY_RETURNS

STARTING_FUNDS = 1000000
TRIBUTE_SHARE_FLAG = 0.5  # tribute above half of the lending profit is flagged
GAIN_WINDOW_SECONDS = 300.0  # the span over which money gained per minute is measured
TERRITORY_COUNT = len(TERRITORY_NAMES)


def events(j, kind):
    return [e for e in j["events"] if e["kind"] == kind]


def total(es):
    return sum(e.get("amount") or 0 for e in es)


def quartiles(values):
    """(min, first quartile, median, third quartile, max) of the values, or None."""
    xs = sorted(v for v in values if v is not None)
    if not xs:
        return None

    def at(q):
        pos = q * (len(xs) - 1)
        lo = int(pos)
        hi = min(lo + 1, len(xs) - 1)
        return xs[lo] + (xs[hi] - xs[lo]) * (pos - lo)

    return xs[0], at(0.25), at(0.5), at(0.75), xs[-1]


def median(values):
    q = quartiles(values)
    return q[2] if q else None


def by_strategy(journals):
    """Strategy name -> its journals, in the order the strategies first appear."""
    out = {}
    for j in journals:
        out.setdefault(j["strategy"], []).append(j)
    return out


# --- one run's totals, and the check against its store ---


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


MONEY_FIGURES = {"loaned", "collected", "lost to escapes", "tribute paid", "absence tribute paid", "returned daily",
                 "invested", "spent on territories", "shared for", "paid by videos"}


def run_label(j):
    return "%s (seed %s)" % (j["strategy"], j["seed"])


def check_against_store(j, s):
    """Disagreements between the journal and the run's final store."""
    st = j.get("final_store") or {}
    if not st:
        return ["%s: no store sample" % run_label(j)]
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
            problems.append("%s: %s — the journal says %s, the store %s" % (run_label(j), what, "{:,}".format(mine),
                                                                            "{:,}".format(stored)))
    return problems


def flows_by_territory(j):
    """Territory index (6: the ending) -> kind of flow -> yen. Collections, loans and
    tribute count under the territory current when they happened; daily returns,
    investments and purchases under their own."""
    out = {}
    for e in j["events"]:
        t = e.get("index") if e["kind"] in ("daily_return", "investment", "purchase") else e.get("territory", 0)
        if t is None or t > 5:
            t = 6
        out.setdefault(t, {}).setdefault(e["kind"], 0)
        out[t][e["kind"]] += e.get("amount") or 0
    return out


# --- milestones and territories ---


def milestone_order():
    return (["tutorial finished"] + ["territory %d %s" % (i, n) for i, n in enumerate(TERRITORY_NAMES)]
            + ["money {:,}".format(m) for m in MONEY_MILESTONES] + ["ending"])


def milestone_time(j, name):
    v = j["milestones"].get(name)
    return v[0] if v else None


def net_worth_at(j, t):
    """Cash plus the money out on loan at game second t: the last store sample taken
    by then."""
    worth = 0
    for row in j["money"]:
        if row[0] > t:
            break
        worth = row[2] + (row[3] if len(row) > 3 else 0)
    return worth


def net_worth_after(j, t):
    """Cash plus the money out on loan in the first store sample after game second t
    (after a purchase at t has been paid)."""
    for row in j["money"]:
        if row[0] > t:
            return row[2] + (row[3] if len(row) > 3 else 0)
    return net_worth_at(j, t)


def purchase_times(j):
    """Game second each territory was bought (index 6: the ending)."""
    return {e["index"]: e["t"] for e in events(j, "purchase") if e.get("index") is not None}


def territories(j):
    """One row per territory the run reached: how long it was the newest, what the
    net worth gained a minute there, the lending profit (repayments less sums lent
    there), the tribute and absence tribute paid there and their share of that
    profit, and the loans out when the next one was bought."""
    bought = purchase_times(j)
    end = j["counts"].get("game_seconds") or (j["money"][-1][0] if j["money"] else 0)
    flows = flows_by_territory(j)
    rows = []
    for i in range(TERRITORY_COUNT):
        if i not in bought:
            break
        start = bought[i]
        stop = bought.get(i + 1, end)
        minutes = max(stop - start, 1e-9) / 60.0
        f = flows.get(i, {})
        profit = f.get("collection", 0) - f.get("loan", 0)
        tribute = f.get("tribute", 0) + f.get("absence_tribute", 0)
        out_count = loans_out_at(j, stop)
        rows.append({
            "index": i, "name": TERRITORY_NAMES[i], "seconds": stop - start,
            "gain_per_minute": (net_worth_at(j, stop - 1e-6) - net_worth_after(j, start)) / minutes,
            "lending_profit": profit, "tribute": f.get("tribute", 0), "absence_tribute": f.get("absence_tribute", 0),
            "tribute_share": tribute / profit if profit > 0 else None,
            "loans_out": out_count, "out_on_loan": out_on_loan_at(j, stop),
            "next_bought": (i + 1) in bought,
        })
    return rows


def loans_out_at(j, t):
    lent = sum(1 for e in events(j, "loan") if e["t"] <= t)
    back = sum(1 for e in j["events"] if e["kind"] in ("collection", "escape") and e["t"] <= t)
    return lent - back


def out_on_loan_at(j, t):
    out = 0
    for row in j["money"]:
        if row[0] > t:
            break
        out = row[3] if len(row) > 3 else 0
    return out


def gain_rate_points(j):
    """(net worth, yen gained a minute over the next GAIN_WINDOW_SECONDS) along the run."""
    rows = [(r[0], r[2] + (r[3] if len(r) > 3 else 0)) for r in j["money"]]
    points = []
    k = 0
    for t, worth in rows:
        while k < len(rows) and rows[k][0] < t + GAIN_WINDOW_SECONDS:
            k += 1
        if k >= len(rows):
            break
        t2, worth2 = rows[k]
        if worth > 0 and t2 > t:
            points.append((worth, (worth2 - worth) / ((t2 - t) / 60.0)))
    return points


# --- how the time goes ---


def time_shares(j):
    """Screen -> share of the game time played spent there."""
    spent = j.get("time_in") or {}
    whole = sum(spent.values()) or 1.0
    return {k: v / whole for k, v in spent.items()}


def taps(j):
    """(touches a minute, touches a loan)."""
    c = j["counts"]
    minutes = (c.get("game_seconds") or 0) / 60.0
    loans = len(events(j, "loan"))
    touches = c.get("touches")
    if touches is None:
        return None, None
    return (touches / minutes if minutes else None), (touches / loans if loans else None)


# --- what decisions are worth ---


def lending_by_type(journals):
    """Customer kind -> what a loan to it brought, over every run: loans, mean sum
    lent, repayments, escapes, and the expected value of lending (the mean repayment
    times the chance it is repaid, less the mean sum lent). Sending a visitor home
    is worth nothing either way, so a kind with a positive value should be lent to."""
    rows = {}
    for j in journals:
        for e in j["events"]:
            kind = e.get("type")
            if not kind:
                continue
            r = rows.setdefault(kind, {"loans": 0, "lent": 0, "repaid": 0, "repayments": 0, "escapes": 0, "sent_home": 0,
                                       "name": ""})
            if e["kind"] == "loan":
                r["loans"] += 1
                r["lent"] += e.get("amount") or 0
                r["name"] = e.get("who") or r["name"]
            elif e["kind"] == "collection":
                r["repayments"] += 1
                r["repaid"] += e.get("amount") or 0
            elif e["kind"] == "escape":
                r["escapes"] += 1
            elif e["kind"] == "sent_home":
                r["sent_home"] += 1
    for r in rows.values():
        ended = r["repayments"] + r["escapes"]
        mean_lent = r["lent"] / r["loans"] if r["loans"] else None
        mean_repaid = r["repaid"] / r["repayments"] if r["repayments"] else None
        r["mean_lent"], r["mean_repaid"] = mean_lent, mean_repaid
        r["escape_rate"] = r["escapes"] / ended if ended else None
        r["value"] = (mean_repaid * (1 - r["escape_rate"]) - mean_lent
                      if mean_lent is not None and mean_repaid is not None and r["escape_rate"] is not None else None)
    return rows


def threats_by(journals, key):
    """Threats grouped by `key` (their count in the dialog, or the customer kind):
    how many, how often they worked, and the expected gain of a threat over taking
    the sum on offer at once (the raised sum times the chance it works, less the sum
    offered now)."""
    rows = {}
    for j in journals:
        for e in events(j, "threat"):
            k = e.get(key)
            if k is None or e.get("collect_now") is None or e.get("raise_to") is None:
                continue
            r = rows.setdefault(k, {"threats": 0, "worked": 0, "now": 0, "raised": 0})
            r["threats"] += 1
            r["worked"] += 1 if e.get("worked") else 0
            r["now"] += e["collect_now"]
            r["raised"] += e["raise_to"]
    for r in rows.values():
        n = r["threats"]
        r["odds"] = r["worked"] / n
        r["mean_now"], r["mean_raised"] = r["now"] / n, r["raised"] / n
        r["value"] = r["odds"] * r["mean_raised"] - r["mean_now"]
    return rows


def investment_payback(j):
    """Per territory invested in: what went in, what a day of returns it added at
    its final level, the days that takes to pay back, and the daily returns the
    territory brought from its first investment to the end of the run."""
    levels = [0] * TERRITORY_COUNT
    first = {}
    spent = {}
    for e in sorted(j["events"], key=lambda e: e["t"]):
        i = e.get("index")
        if e["kind"] == "purchase" and i is not None and i < TERRITORY_COUNT:
            levels[i] = max(levels[i], 1)
        elif e["kind"] == "investment" and i is not None and i < TERRITORY_COUNT:
            first.setdefault(i, e["t"])
            spent[i] = spent.get(i, 0) + (e.get("amount") or 0)
            levels[i] = min(levels[i] + 1, len(DAILY_RETURNS[i]) - 1)
    rows = []
    for i in sorted(spent):
        added = DAILY_RETURNS[i][levels[i]] - DAILY_RETURNS[i][1]
        returned = sum(e.get("amount") or 0 for e in events(j, "daily_return")
                       if e.get("index") == i and e["t"] >= first[i])
        rows.append({"index": i, "name": TERRITORY_NAMES[i], "invested": spent[i], "level": levels[i],
                     "added_per_day": added, "payback_days": spent[i] / added if added > 0 else None,
                     "returned_after": returned})
    return rows


def days_away(j):
    """Per day away from the phone: when, the absence tribute taken on coming back,
    and the daily returns collected until the next day away (or the end)."""
    leaves = [e["t"] for e in events(j, "day_away")]
    rows = []
    for k, t in enumerate(leaves):
        nxt = leaves[k + 1] if k + 1 < len(leaves) else float("inf")
        tribute = total(e for e in events(j, "absence_tribute") if t <= e["t"] < nxt)
        returns = total(e for e in events(j, "daily_return") if t <= e["t"] < nxt)
        rows.append({"t": t, "tribute": tribute, "returns": returns, "net": returns - tribute})
    return rows


def ad_exposure(j):
    videos = events(j, "video_watched")
    cards = events(j, "full_screen_ad")
    return {
        "videos": len(videos), "video_minutes": sum(e.get("seconds") or 0 for e in videos) / 60.0,
        "full_screen_asked": j["counts"].get("full_screen_ads_asked"),
        "full_screen_shown": len(cards), "full_screen_minutes": sum(e.get("seconds") or 0 for e in cards) / 60.0,
    }


def income_shares(j):
    """Kind of income -> its share of all money that came in."""
    s = summary(j)
    parts = {"collections": s["collected"], "daily returns": s["returned daily"], "share rewards": s["shared for"],
             "reward videos": s["paid by videos"]}
    whole = sum(parts.values()) or 1
    return {k: v / whole for k, v in parts.items()}


# --- the longest stretch with nothing new ---


def novelties(j):
    """(game second, what) of every first: a new kind of customer, a story chapter, a
    money milestone, a territory, the ending."""
    out = []
    seen = set()
    for e in j["events"]:
        if e["kind"] == "loan" and e.get("type") and e["type"] not in seen:
            seen.add(e["type"])
            out.append((e["t"], "new customer: %s" % (e.get("who") or e["type"])))
        elif e["kind"] == "chapter":
            out.append((e["t"], "story chapter"))
    for name, (t, _) in j["milestones"].items():
        out.append((t, name))
    return sorted(out)


def longest_stretch(j):
    """(start, end, what came before, what ended it) of the longest span without
    anything new, up to the end of the run."""
    marks = novelties(j)
    end = j["counts"].get("game_seconds") or (marks[-1][0] if marks else 0)
    marks.append((end, "end of the run"))
    best = None
    last = (0.0, "start")
    for t, what in marks:
        if best is None or t - last[0] > best[1] - best[0]:
            best = (last[0], t, last[1], what)
        last = (t, what)
    return best
