# journal.py - what happened in one run, for the report.
#
# The player writes what it did and saw (loans, collections, threats,
# tributes, purchases, the screens it met); the runner adds samples of the
# store (money, tutorial state, territory levels) taken now and then, which
# give the milestones and the final figures. Saved as JSON so that the report
# can be written from several runs.

import json

from view import yen

# Screens and pop-ups a player can meet, by the class that shows them.
SCREENS = {
    "SplashScene": "splash",
    "StoryScene": "story chapter",
    "EventScene": "opening event",
    "OfficeScene": "office",
    "TutorialLayer": "tutorial overlay",
    "LoanSelect": "loan offer",
    "CustomerProfileLayer": "customer profile",
    "Gang": "yakuza visit",
    "TownScene": "town",
    "ThreatenEvent": "collection dialog",
    "EscapeCity": "escape notice",
    "MapListLayer": "territory list",
    "Popup_MapBuy": "purchase / investment pop-up",
    "Secretary": "secretary event",
    "Popup_ClearShare": "share pop-up",
    "Popup_Review": "review pop-up",
    "MovieAdEventLayer": "reward-video offer",
    "SettingLayer": "settings",
    "HowtoLayer": "how-to pages",
    "StoryListLayer": "story list",
    "CustomerListLayer": "customer album",
    "PlatformDialog": "native dialog",
}
# Screens told apart by what they show rather than by their class.
SHOWN_SCREENS = ["reward video", "absence tribute report"]

MONEY_MILESTONES = [1000000, 5000000, 10000000, 50000000, 100000000, 500000000, 1000000000]
TERRITORY_NAMES = ["秋葉原", "池袋", "渋谷", "新宿", "銀座", "六本木"]


def store_money(store):
    return store.get("KEY_MONEY_ABOVE", 0) * 100000 + store.get("KEY_MONEY_BELOW", 0)


def store_out_on_loan(store):
    """The sums lent to debtors not yet collected, from the ledger's slots."""
    return sum(store.get("KEY_BORROWD_MONEY%d" % i, 0) for i in range(50)
               if store.get("KEY_BORROWD_TYPE%d" % i, -1) != -1)


def store_levels(store):
    return [store.get("KEY_MAP_LEVEL%d" % i, 0) for i in range(6)]


def current_territory(levels):
    i = 0
    while i < 6 and levels[i] != 0:
        i += 1
    return max(0, i - 1)


class Journal:
    def __init__(self, strategy, seed, pace="fast"):
        self.strategy = strategy
        self.seed = seed
        self.pace = pace
        self.events = []
        self.money = []  # (game seconds, real seconds, money in the store, money out on loan)
        self.screens = {}  # screen name -> first game second it was seen
        self.milestones = {}  # name -> (game seconds, real seconds)
        self.counts = {}
        self.time_in = {}  # screen name -> game seconds spent there
        self.territory = 0  # the current territory, from the last store sample
        self.final_store = {}
        self.result = "running"
        self.note = ""

    # --- what the player saw and did ---

    def saw(self, view, t):
        for cls, name in SCREENS.items():
            if cls in view.all_types and name not in self.screens:
                self.screens[name] = round(t, 1)

    def saw_screen(self, name, t):
        if name not in self.screens:
            self.screens[name] = round(t, 1)

    def event(self, t, kind, **fields):
        e = {"t": round(t, 2), "kind": kind, "territory": self.territory}
        e.update({k: v for k, v in fields.items() if v is not None})
        self.events.append(e)
        return e

    def count(self, what, n=1):
        self.counts[what] = self.counts.get(what, 0) + n

    def spent(self, screen, seconds):
        self.time_in[screen] = self.time_in.get(screen, 0.0) + seconds

    def lent(self, t, amount, who, type=None):
        self.event(t, "loan", amount=amount, who=who, type=type)

    def collected(self, t, amount, threats, refused, money_before=None, type=None, lent=None):
        self.event(t, "collection", amount=amount, threats=threats, refused=refused, money_before=money_before,
                   type=type, lent=lent)

    def bought(self, t, index):
        self.event(t, "purchase", index=index, amount=territory_price(index))

    def invested(self, t, amount, index):
        self.event(t, "investment", amount=amount, index=index)

    def daily_return(self, t, index, amount):
        self.event(t, "daily_return", index=index, amount=amount)

    def count_platform_calls(self, calls):
        """The ads the game asked the platform for, from the stand-in's call log:
        full-screen ads (shown or, without fill, asked for) and reward videos."""
        names = [c.get("name") for c in calls or []]
        self.counts["full_screen_ads_asked"] = names.count("show")
        self.counts["reward_videos_asked"] = names.count("ShowMovieAd")

    # --- what the store says ---

    def sample(self, t, real, store):
        money = store_money(store)
        lent = store_out_on_loan(store)
        if not self.money or tuple(self.money[-1][2:]) != (money, lent):
            self.money.append((round(t, 1), round(real, 2), money, lent))
        levels = store_levels(store)
        self.territory = current_territory(levels)
        if store.get("KEY_TUTORIAL_STATE", 0) == 10:
            self.milestone("tutorial finished", t, real)
        for i, level in enumerate(levels):
            if level > 0:
                self.milestone("territory %d %s" % (i, TERRITORY_NAMES[i]), t, real)
        for m in MONEY_MILESTONES:
            if money >= m:
                self.milestone("money %s" % "{:,}".format(m), t, real)
        if store.get("KEY_ALL_CLEARD", False):
            self.milestone("ending", t, real)
        self.final_store = store

    def milestone(self, name, t, real):
        if name not in self.milestones:
            self.milestones[name] = (round(t, 1), round(real, 2))

    # --- saving ---

    def to_json(self):
        return {"strategy": self.strategy, "seed": self.seed, "events": self.events, "money": self.money,
                "screens": self.screens, "milestones": self.milestones, "counts": self.counts,
                "time_in": {k: round(v, 1) for k, v in self.time_in.items()}, "pace": self.pace,
                "final_store": self.final_store, "result": self.result, "note": self.note}

    def save(self, path):
        text = json.dumps(self.to_json(), ensure_ascii=False, indent=1)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)


def territory_price(index):
    prices = [500000, 1500000, 5000000, 15000000, 50000000, 100000000, 1000000000]
    return prices[index] if index is not None and 0 <= index < len(prices) else None


__all__ = ["Journal", "SCREENS", "store_money", "yen"]
