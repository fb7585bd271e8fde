# player.py - plays the game as a player does: looks at the screen, taps.
#
# Every step reads one `dump view`, works out which screen is in front and
# does one thing a player would do there: a tap on a visible button, a held
# finger on a story, a swipe in the territory list, or waiting. Decisions come
# only from what is shown (labels, pictures, their places, clock fills) and
# from what the player remembers (their own loans); the store is read only
# for a figure of the report (the absence tribute), never for a decision.
# What the player did and saw goes to the journal (journal.py) for the report.

import re

import pace as pace_mod
from journal import store_money
from view import View, yen

PC = (0, 35)
TOWN_STEP_SECONDS = 5.0  # the shortest look at the walkers' clocks
SHORTEST_CLOCK_SECONDS = 120  # the quickest repayment clock fills in two minutes
COVERED_WAIT_SECONDS = 0.4
OFFICE_IDLE_SECONDS = 0.25
# In the office between visitors the player taps in bursts of 12 with a pause
# of half a second (as six and a quarter-second pause: about 13 taps a game
# second). A visitor needs at least 10 taps and enters 2 s after the knock, so
# a burst never runs into an open loan offer.
OFFICE_BURST_TAPS = 12
OFFICE_BURST_PAUSE_SECONDS = 0.5
SURE_DUE_SECONDS = 480  # the longest repayment clock
LIST_VISIT_SECONDS = 1800  # how often the daily returns are looked at
MAX_LOANS = 50
PC_TAPS_PER_LOOK = 6
SWIPE_FRAMES = 30
BUTTON_HOME_Y = -340  # where the offer's and visit's buttons come to rest
DAY_AWAY_SECONDS = 90000  # a day and an hour: the phone left alone long enough for a yakuza visit
SETTLE_SECONDS = 2.0  # for the money shown to finish counting
VISITOR_DELAY_SECONDS = 2.0  # from the knock to the visitor entering
HOWTO_SWIPES = 3  # pages turned before the how-to pages are closed
BOOST_EVERY_SECONDS = 3600  # the town's collect-from-everyone video, at most once an hour
BOOST_LOANS = 20  # debtors waiting in the town before the video is worth it
VIDEO_ANSWER_EARLY_SECONDS = 1.5  # a reward video is answered as watched this long before its end
TERRITORY_PRICES = [500000, 1500000, 5000000, 15000000, 50000000, 100000000, 1000000000]
# The screen a step's time is counted under, by the handler that took the step.
HANDLER_SCREENS = {
    "dialog": "native dialog", "tutorial_talk": "tutorial overlay", "story": "story chapter",
    "escape": "escape notice", "threaten": "collection dialog", "gang": "yakuza visit", "loan_offer": "loan offer",
    "buy_popup": "purchase / investment pop-up", "share_popup": "share pop-up", "review_popup": "review pop-up",
    "movie_offer": "reward-video offer", "album": "customer album", "howto": "how-to pages",
    "story_list": "story list", "settings": "settings", "territory_list": "territory list",
    "text_window": "text window", "tutorial_hint": "tutorial overlay", "town": "town", "office": "office",
}
PORTRAIT = re.compile(r"^real_([a-z0-9]+)_[a-z]+\.png$")
WALKER = re.compile(r"^deformed_([a-z0-9]+)_(left|right)\.png$")


class Stuck(RuntimeError):
    pass


class Player:
    def __init__(self, session, strategy, journal, rng, pace=None):
        self.s = session
        self.strategy = strategy
        self.pace = pace or pace_mod.Fast()
        self.journal = journal
        self.rng = rng
        self.holding = None  # where the finger rests on a story
        self.loans = []  # (game time lent, amount) as the player remembers them
        self.last_town = -1e9
        self.last_list = -1e9
        self.last_request = 0
        self.threats = 0  # threats made in the open collection dialog
        self.dialog_loan = None  # the loan the open collection dialog is about
        self.dialog_type = None  # the kind of customer it is about
        self.list_intent = None
        self.list_done = False
        self.offer_decided = False
        self.sightseeing = ["CustomerListLayer", "SettingLayer"]
        self.settings_todo = ["HowtoLayer", "StoryListLayer"]  # opened from the settings sheet
        self.profile_todo = True  # a visitor's profile, opened from the loan offer
        self.howto_swipes = 0
        self.last_day_away = 0.0  # game second the player last came back to the phone
        self.away = None  # {money, report} while the return from a day away is being read
        self.last_boost = -1e9
        self.view = None
        self.ended = False
        self.returns_tried = {}  # territory -> game second of the last collect tap
        self.pending_share = None  # the reward of a share post not answered yet
        self.use_publicity = True  # the free advertising post, once an hour
        self.trace = None  # a file that gets one line per step, for debugging the bot
        # The phone's ad network has a reward video loaded (the platform's answer).
        self.s.service("movie ready")
        if self.pace.ad_cards:
            self.s.service("ad-cards on")  # full-screen ads show, and take the player's time
        self.new_chapter = True  # the next story scene met is a chapter not seen yet

    # --- the loop ---

    def step(self):
        started = self.s.game_seconds
        handler = self.look()
        if self.s.game_seconds == started:
            self.s.frames(1)  # a look always costs the player a moment
        self.journal.spent(HANDLER_SCREENS.get(handler, "other"), self.s.game_seconds - started)

    def look(self):
        v = self.view = View(self.s.view())
        self.journal.saw(v, self.s.game_seconds)
        if self.holding and not v.exists("StoryScene"):
            self.s.release(*self.holding)
            self.holding = None
            self.new_chapter = True
        for handler in (self.dialog, self.tutorial_talk, self.story, self.escape, self.threaten, self.gang, self.loan_offer,
                        self.buy_popup, self.share_popup, self.review_popup, self.movie_offer, self.album,
                        self.howto, self.story_list, self.settings, self.territory_list, self.text_window, self.tutorial_hint, self.town,
                        self.office):
            if handler(v):
                if self.trace:
                    self.trace.write("%.2f %.2f %s\n" % (self.s.game_seconds, self.s.real_seconds(), handler.__name__))
                return handler.__name__
        self.s.wait(0.25)
        return None

    # --- native dialogs of the phone ---

    def dialog(self, v):
        if not v.has("PlatformDialog"):
            return False
        labels = [n.text for n in v.of_type("Label", under="PlatformDialog")]
        if self.trace:
            self.trace.write("dialog: %s\n" % " | ".join(labels))
        if "▶ 動画広告" in labels:
            return self.watch_video(labels)
        if any(t.startswith("spot ") for t in labels) and "閉じる" in labels:
            return self.close_full_screen_ad()
        if "視聴完了" in labels:
            self.video_result(labels)
        if any("終了しますか" in t for t in labels) and "キャンセル" in labels:
            self.tap_text(v, "キャンセル", under="PlatformDialog")  # never quit
            return True
        # Twitter answers a post at once (LINE only on the next return to the app).
        for wanted in ("OK", "閉じる", "× 閉じる", "Twitter", "投稿する"):
            if wanted in labels:
                if wanted == "OK":
                    self.journal.event(self.s.game_seconds, "alert", text=" / ".join(labels[:2]))
                    self.journal.count("alerts")
                if wanted == "投稿する" and self.pending_share is not None:
                    self.journal.event(self.s.game_seconds, "share_reward", amount=self.pending_share)
                    self.pending_share = None
                self.tap_text(v, wanted, under="PlatformDialog")
                return True
        if "キャンセル" in labels:
            self.tap_text(v, "キャンセル", under="PlatformDialog")
            return True
        self.s.wait(0.25)
        return True

    def watch_video(self, labels):
        """The reward video plays: the player watches it to its end, then the phone's
        ad network says it was watched."""
        self.journal.saw_screen("reward video", self.s.game_seconds)
        left = next((yen(t) for t in labels if t.startswith("残り")), None)
        # "残り N 秒" rounds up: more than N - 1 seconds are left; answer just before
        # the end, as the stand-in would end it by itself there.
        started = self.s.game_seconds
        self.s.wait(max(0.0, (left or 0) - VIDEO_ANSWER_EARLY_SECONDS))
        self.s.service("movie watched")
        self.s.frames(2)
        self.journal.event(self.s.game_seconds, "video_watched", seconds=round(self.s.game_seconds - started, 1))
        return True

    def close_full_screen_ad(self):
        """A full-screen ad covers the game: the player finds its 閉じる and taps it."""
        started = self.s.game_seconds
        self.s.wait(self.pace.ad_close_seconds)
        self.s.input("tap-text 閉じる")
        self.s.frames(2)
        self.journal.event(self.s.game_seconds, "full_screen_ad", seconds=round(self.s.game_seconds - started, 1))
        return True

    def video_result(self, labels):
        for t in labels:
            if "軍資金" in t and "￥" in t:
                self.journal.event(self.s.game_seconds, "video_reward", amount=yen(t.split("￥", 1)[1]))
            elif "全員から回収" in t:
                self.journal.event(self.s.game_seconds, "video_collect_all")
                self.loans = [(t0 - SURE_DUE_SECONDS, amount) for t0, amount in self.loans]

    # --- story: hold the screen to roll it by ---

    def story(self, v):
        if not v.exists("StoryScene"):
            return False
        if not self.holding:
            if self.new_chapter:
                self.journal.event(self.s.game_seconds, "chapter")
                self.new_chapter = False
            self.holding = (0, 0)
            self.s.press(0, 0)
        self.s.wait(1.0)
        return True

    # --- town dialogs ---

    def escape(self, v):
        if not v.has("EscapeCity"):
            return False
        self.journal.event(self.s.game_seconds, "escape", amount=self.dialog_loan, threats=self.threats,
                           type=self.dialog_type)
        self.forget_loan()
        self.threats = 0
        self.s.wait(0.5)
        self.s.tap(0, 0)
        self.s.wait(0.3)
        return True

    def threaten(self, v):
        if not v.exists("ThreatenEvent"):
            return False
        for n in v.of_type("Label", under="ThreatenEvent"):
            if n.text.endswith("貸出中"):
                self.dialog_loan = yen(n.text)
        self.dialog_type = portrait_key(v, "ThreatenEvent") or self.dialog_type
        back = v.button("back_city.png", under="ThreatenEvent")
        if back:
            amount = None
            for n in v.of_type("Label", under="ThreatenEvent"):
                if n.text.startswith("￥") and "GET" not in n.text and "増加" not in n.text:
                    amount = yen(n.text)
            self.s.wait(0.8)
            self.tap(back)
            self.journal.collected(self.s.game_seconds, amount or 0, self.threats, refused=True, type=self.dialog_type,
                                   lent=self.dialog_loan)
            self.forget_loan()
            self.threats = 0
            self.s.wait(0.5)
            return True
        threaten = v.button("threaten.png", under="ThreatenEvent")
        collect = v.button("collect.png", under="ThreatenEvent")
        if threaten and collect and abs(threaten.centre[1] - BUTTON_HOME_Y) < 60:
            want_threat = self.strategy.threatens(self.threats) or not collect.enabled
            if want_threat and threaten.enabled:
                before = self.threat_labels(v)
                offers = self.threat_offers(v)
                self.tap(threaten)
                self.s.wait(0.3)
                after = View(self.s.view())
                if after.has("EscapeCity") or self.threat_labels(after) != before:
                    self.threats += 1
                    self.journal.event(self.s.game_seconds, "threat", count=self.threats,
                                       worked=not after.has("EscapeCity"), type=self.dialog_type,
                                       collect_now=offers[0], raise_to=offers[1])
                self.s.wait(0.9)
                return True
            if collect.enabled:
                self.tap(collect)
                self.s.wait(1.0)
                return True
            self.s.wait(0.3)
            return True
        if v.has("PulseWave") or v.images("text_chance0.png"):
            pass
        self.s.tap(0, 0)  # past the letters, the excuse shown whole
        self.s.wait(0.5)
        return True

    def threat_labels(self, v):
        return tuple(n.text for n in v.of_type("Label", under="ThreatenEvent") if "増加" in n.text or "GET" in n.text)

    def threat_offers(self, v):
        """What the two buttons say: the sum collected now (GET) and the sum a threat
        that works raises the repayment to (に増加)."""
        now = raise_to = None
        for n in v.of_type("Label", under="ThreatenEvent"):
            if n.text.endswith("GET"):
                now = yen(n.text)
            elif n.text.endswith("に増加"):
                raise_to = yen(n.text)
        return now, raise_to

    def gang(self, v):
        if not v.exists("Gang"):
            return False
        close = v.button("close.png", under="Gang")
        if close and abs(close.centre[1] - BUTTON_HOME_Y) < 5:
            tribute = None
            for n in v.texts(r"￥", under="TextWindow"):  # the demand names the sum
                if n.under("Gang"):
                    tribute = yen(n.text.split("￥", 1)[1])
            self.s.wait(2.5)  # the tribute flies out of the funds
            self.tap(close)
            self.journal.event(self.s.game_seconds, "tribute", amount=tribute)
            self.s.wait(0.5)
            return True
        self.s.wait(0.5)
        return True

    # --- office screens ---

    def loan_offer(self, v):
        if not v.exists("LoanSelect"):
            self.offer_decided = False
            return False
        if v.exists("CustomerProfileLayer"):
            self.profile_todo = False
            self.s.wait(1.0)  # the profile is read
            close = v.button("close.png", under="CustomerProfileLayer")
            if close:
                self.tap(close)
            self.s.wait(0.5)
            return True
        close = v.button("close.png", under="LoanSelect")
        if close and abs(close.centre[1] - BUTTON_HOME_Y) < 5:
            self.s.wait(1.2)  # the amount flies and the funds count down
            self.tap(close)
            self.offer_decided = False
            self.s.wait(0.4)
            return True
        loan = v.button("loan.png", under="LoanSelect")
        home = v.button("gohome.png", under="LoanSelect")
        if loan and abs(loan.centre[1] - BUTTON_HOME_Y) < 30 and not self.offer_decided:
            self.s.wait(0.7)  # let the buttons settle
            v = self.view = View(self.s.view())
            loan = v.button("loan.png", under="LoanSelect")
            home = v.button("gohome.png", under="LoanSelect")
            if not loan:
                return True
            profile = v.button("button_dictionary.png", under="LoanSelect")
            if self.profile_todo and profile:
                self.tap(profile)  # who is this? (once)
                self.s.wait(0.8)
                return True
            request = self.requested(v)
            funds = self.funds(v, under="LoanSelect")
            name = self.visitor_name(v)
            self.last_request = request or self.last_request
            lend = (request is not None and funds is not None and request <= funds
                    and self.strategy.lends(request, funds)) or not (home and home.enabled)
            self.offer_decided = True
            self.tap(loan if lend else home)
            self.s.wait(0.3)
            if not View(self.s.view()).button("close.png", under="LoanSelect"):
                self.offer_decided = False  # the tap did not take: look again
                return True
            kind = portrait_key(v, "LoanSelect")
            if lend:
                self.loans.append((self.s.game_seconds, request))
                self.journal.lent(self.s.game_seconds, request, name, kind)
            else:
                self.journal.event(self.s.game_seconds, "sent_home", amount=request, who=name, type=kind)
            self.s.wait(0.2)
            return True
        window = v.image("loan_event_text_bg.png", under="LoanSelect")
        if window and not v.image("message_next.png", under="LoanSelect") and not self.offer_decided:
            self.tap(window)  # the whole request at once
        self.s.wait(0.3)
        return True

    def buy_popup(self, v):
        if not v.exists("Popup_MapBuy"):
            return False
        confirm = v.button("button_positive.png", under="Popup_MapBuy")
        cancel = v.button("button_negative.png", under="Popup_MapBuy")
        if not confirm or not cancel:
            self.s.wait(0.2)
            return True
        self.s.wait(0.5)
        label = [n.text for n in v.of_type("Label", under="Popup_MapBuy") if n.text in
                 ("このシマを買い上げる", "エンディングを見に行く") or n.text.endswith("を投資")]
        ok = self.list_intent is not None
        if ok:
            self.tap(confirm)
            what = label[0] if label else ""
            if what.endswith("を投資"):
                self.journal.invested(self.s.game_seconds, yen(what), self.list_intent)
            elif what == "エンディングを見に行く":
                self.journal.bought(self.s.game_seconds, 6)  # the ending is the seventh slot
                self.ended = True
            else:
                self.journal.bought(self.s.game_seconds, self.list_intent)
        else:
            self.tap(cancel)
        self.list_intent = None
        self.s.wait(0.6)
        return True

    def share_popup(self, v):
        if not v.exists("Popup_ClearShare"):
            return False
        get = v.button("getmoney.png", under="Popup_ClearShare")
        self.s.wait(0.6)
        if get:
            offered = [yen(n.text.split("￥", 1)[1]) for n in v.of_type("Label", under="Popup_ClearShare")
                       if "￥" in n.text]
            self.pending_share = offered[0] if offered else None
            self.tap(get)
        self.s.wait(0.5)
        return True

    def review_popup(self, v):
        if not v.exists("Popup_Review"):
            return False
        self.s.wait(0.6)
        no = v.button("button_negative.png", under="Popup_Review")
        if no:
            self.tap(no)
        self.s.wait(0.5)
        return True

    def movie_offer(self, v):
        if not v.exists("MovieAdEventLayer"):
            return False
        self.s.wait(0.5)
        watch = v.button("button_watch.png", under="MovieAdEventLayer")
        if self.strategy.watches_videos and watch:
            if abs(watch.centre[1] - BUTTON_HOME_Y) > 5:
                return True  # the buttons are still rising
            self.tap(watch)
            self.s.wait(0.5)
            return True
        for img in ("button_cancel.png", "close.png"):
            b = v.button(img, under="MovieAdEventLayer")
            if b:
                self.tap(b)
                break
        else:
            self.s.back()
        self.s.wait(0.5)
        return True

    def album(self, v):
        if not v.exists("CustomerListLayer"):
            return False
        self.seen("CustomerListLayer")
        self.s.wait(1.0)
        w = v.image("loan_event_text_bg.png", under="TutorialLayer")
        if w:
            self.tap(w)  # the album explains itself the first time
            return True
        close = v.button("close.png", under="CustomerProfileLayer") or v.button("close.png", under="CustomerListLayer")
        if close:
            self.tap(close)
        self.s.wait(0.8)
        return True

    def howto(self, v):
        if not v.exists("HowtoLayer"):
            return False
        self.seen_in_settings("HowtoLayer")
        self.s.wait(0.8)
        if self.howto_swipes < HOWTO_SWIPES:
            self.howto_swipes += 1
            self.swipe((200, 100), (-200, 100))  # the next page
            return True
        close = v.button("close.png", under="HowtoLayer")
        if close:
            self.tap(close)
        self.s.wait(0.6)
        return True

    def story_list(self, v):
        if not v.exists("StoryListLayer"):
            return False
        self.seen_in_settings("StoryListLayer")
        self.s.wait(1.0)
        cancel = v.button("button_negative.png", under="StoryListLayer")
        if cancel:
            self.tap(cancel)
        self.s.wait(0.6)
        return True

    def seen_in_settings(self, kind):
        if kind in self.settings_todo:
            self.settings_todo.remove(kind)

    def settings(self, v):
        if not v.exists("SettingLayer"):
            return False
        self.s.wait(1.0)
        v = self.view = View(self.s.view())
        rows = {"HowtoLayer": "遊び方を見る", "StoryListLayer": "ストーリーを見る"}
        for kind in self.settings_todo[:1]:
            row = v.text("^%s$" % rows[kind], under="SettingLayer")
            if row:
                self.tap(row)
                self.s.wait(0.8)
                return True
        self.seen("SettingLayer")
        close = v.button("close.png", under="SettingLayer")
        if close:
            self.tap(close)
        self.s.wait(0.8)
        return True

    def swipe(self, start, end, frames=SWIPE_FRAMES):
        """A slow drag from `start` to `end` that rests before the finger lifts."""
        self.s.press(*start)
        for i in range(1, frames + 1):
            self.s.input("move %.1f %.1f" % (start[0] + (end[0] - start[0]) * i / frames,
                                             start[1] + (end[1] - start[1]) * i / frames))
            self.s.frames(1)
        self.s.release(*end)
        self.s.wait(0.8)

    def seen(self, kind):
        if kind in self.sightseeing:
            self.sightseeing.remove(kind)

    # --- the territory list ---

    def territory_list(self, v):
        if not v.exists("MapListLayer"):
            return False
        if v.exists("TutorialLayer"):
            w = v.image("loan_event_text_bg.png", under="TutorialLayer")
            if w:
                self.tap(w)
                self.s.wait(0.5)
                return True
        self.s.wait(0.5)
        v = self.view = View(self.s.view())
        funds = self.list_funds(v)
        panels = self.panels(v)
        owned = [p for p in panels if p["level"] > 0]
        # Daily returns first: they cost nothing.
        for p in panels:
            if p["return"] is not None and p["return"].enabled and p["in_view"] and \
                    self.returns_tried.get(p["index"], -1e9) < self.s.game_seconds - 60:
                self.returns_tried[p["index"]] = self.s.game_seconds
                self.tap(p["return"])
                self.s.wait(1.5)  # the list's funds count up
                after = self.list_funds(View(self.s.view()))
                if funds is not None and after is not None and after > funds:
                    self.journal.daily_return(self.s.game_seconds, p["index"], p["return_amount"])
                return True
        buy = v.button("buy_map.png", under="MapListLayer")
        price = None
        if buy:
            prices = [yen(n.text) for n in v.of_type("Label", under="MenuItemImage") if n.text.startswith("￥")
                      and abs(n.centre[1] - buy.centre[1]) < 40]
            price = prices[0] if prices else None
        tutorial_mode = not v.item_enabled("close.png")
        want_invest = self.strategy.invests_before_buying and not tutorial_mode
        if want_invest and funds is not None:
            for p in owned:
                if p["invest"] is not None and p["cost"] is not None and p["cost"] <= funds:
                    if not p["in_view"]:
                        self.scroll_to(v, p["centre_y"])
                        return True
                    self.list_intent = p["index"]
                    self.tap(p["invest"])
                    self.s.wait(0.6)
                    return True
            if any(p["invest"] is not None for p in owned):
                buy = None  # every territory to Lv.MAX before the next
        if buy and price is not None and funds is not None and price <= funds:
            if not self.in_list_window(v, buy.centre[1]):
                self.scroll_to(v, buy.centre[1])
                return True
            self.list_intent = len(owned)
            self.tap(buy)
            self.s.wait(0.6)
            return True
        if tutorial_mode:
            self.s.wait(0.5)
            return True
        close = v.button("close.png", under="MapListLayer")
        self.last_list = self.s.game_seconds
        if close:
            self.tap(close)
        self.s.wait(0.6)
        return True

    def list_window(self, v):
        """The band of the list between its header and footer where panels can be touched."""
        header = v.image("list_header.png")
        footer = v.image("list_footer.png")
        top = header.centre[1] - header.size[1] / 2 if header else 400
        bottom = footer.centre[1] + footer.size[1] / 2 if footer else -360
        return bottom + 10, top - 10

    def in_list_window(self, v, y):
        bottom, top = self.list_window(v)
        return bottom < y < top

    def scroll_to(self, v, y):
        """Swipes the territory list so that the point at `y` comes into its window."""
        bottom, top = self.list_window(v)
        dy = max(-300, min(300, (bottom + top) / 2 - y))
        # A slow drag that rests before the finger lifts: no fling.
        self.s.press(0, 0)
        for i in range(1, SWIPE_FRAMES + 1):
            self.s.input("move 0 %.1f" % (dy * i / SWIPE_FRAMES))
            self.s.frames(1)
        self.s.frames(15)
        self.s.release(0, dy)
        self.s.wait(1.0)

    def panels(self, v):
        """The territory panels as a player reads them: level, buttons, return."""
        out = []
        bases = v.images("map_base.png", under="MapListLayer")
        for i, base in enumerate(sorted(bases, key=lambda n: -n.centre[1])):
            y = base.centre[1]
            title = next((n.text for n in v.of_type("Label", under="MapContents")
                          if n.text.startswith("【") and abs(n.centre[1] - y - 58) < 30), "")
            m = re.search(r"Lv\.(\d+|MAX)", title)
            level = 0 if not m else (10 if m.group(1) == "MAX" else int(m.group(1)))
            ret = next((n for n in v.images("return.png", under="MapContents") if abs(n.centre[1] - y + 45) < 30),
                       None)
            inv = next((n for n in v.images("invest.png", under="MapContents") if abs(n.centre[1] - y + 45) < 30),
                       None)
            amount = next((yen(n.text) for n in v.of_type("Label", under="MapContents")
                           if "毎日" in n.text and abs(n.centre[1] - y - 18) < 30), None)
            out.append({"index": i, "level": level, "return": ret, "invest": inv if inv and inv.enabled else None,
                        "return_amount": amount, "centre_y": y,
                        "in_view": self.in_list_window(v, y - 45),
                        "cost": investment_cost(i, level) if level and level < 10 else None})
        return out

    def list_funds(self, v):
        for n in v.of_type("Label", under="MapListLayer"):
            if n.text.startswith("￥") and n.centre[1] > 400 and not n.under("ScrollView"):
                return yen(n.text)  # the list's own funds, in its header
        return None

    # --- text windows, the tutorial's hints ---

    def tutorial_talk(self, v):
        """The secretary of the tutorial speaks over whatever is open: read her first."""
        w = v.image("loan_event_text_bg.png", under="Secretary")
        if not w or not w.under("TutorialLayer"):
            return False
        self.s.wait(self.pace.reading_seconds)
        self.tap(w)
        self.s.wait(0.3)
        return True

    def text_window(self, v):
        if v.text("画面をタップ") and v.exists("OfficeScene"):
            self.tap_pc(PC_TAPS_PER_LOOK)  # the spotlight is on the PC
            return True
        if self.away is not None:
            for n in v.of_type("Label", under="Secretary"):
                if "上納金を納めました" in n.text:
                    self.away["report"] = yen(n.text.split("￥", 1)[1]) if "￥" in n.text else 0
                    self.journal.saw_screen("absence tribute report", self.s.game_seconds)
        for owner in ("Secretary", "TutorialLayer"):
            w = v.image("loan_event_text_bg.png", under=owner)
            if w:
                self.s.wait(self.pace.reading_seconds)
                self.tap(w)
                self.s.wait(0.3)
                return True
        return False

    def tutorial_hint(self, v):
        hint = v.text("タップして移動")
        if not hint:
            return False
        for img in ("go_town.png", "back_office.png"):
            b = v.button(img)
            if b:
                self.tap(b)
                self.s.wait(1.5)
                return True
        return False

    # --- the town ---

    def town(self, v):
        if not v.exists("TownScene"):
            return False
        if v.exists("TransitionScene") or not v.button("back_office.png"):
            self.s.wait(0.3)
            return True
        self.last_town = self.s.game_seconds
        walkers = [n for n in v.nodes if n.type == "TownHuman"]
        due = [n.parent for n in v.images("money.png", under="TownHuman") if n.parent is not None]
        self.resync_loans(len(walkers))
        if due:
            spot = None
            for w in due:
                spot = uncovered_point(w, walkers)
                if spot:
                    break
            if not spot:
                self.s.wait(COVERED_WAIT_SECONDS)  # every due debtor walks behind another: let them part
                return True
            before = self.hud_money(v)
            kind = walker_key(v, w)
            self.s.wait(self.pace.reaction_seconds)
            self.s.tap(*spot)
            self.s.wait(0.1)
            after = View(self.s.view())
            if after.exists("ThreatenEvent"):
                self.dialog_type = kind
                return True
            if len([n for n in after.nodes if n.type == "TownHuman"]) < len(walkers):
                target = (w.centre[0], w.centre[1] + 75)
                paid = sorted((abs(n.centre[0] - target[0]) + abs(n.centre[1] - target[1]), yen(n.text))
                              for n in after.of_type("Label", under="TownScene") if n.text.startswith("¥"))
                self.forget_loan()
                self.journal.collected(self.s.game_seconds, paid[0][1] if paid else None, 0, refused=False,
                                       money_before=before, type=kind)
                self.s.wait(1.1)  # the repayment counts up
            return True
        tutorial = v.exists("TutorialLayer")
        boost = v.button("boost.png")
        if (boost and boost.enabled and self.strategy.boosts_town and not tutorial and len(walkers) >= BOOST_LOANS
                and self.s.game_seconds - self.last_boost >= BOOST_EVERY_SECONDS):
            self.last_boost = self.s.game_seconds
            self.tap(boost)  # a video makes every debtor due at once
            self.s.wait(0.8)
            return True
        if walkers and (tutorial or not self.can_lend(v)):
            self.s.wait(self.clock_wait(v))
            return True
        if tutorial and not walkers:
            self.s.wait(0.5)
            return True
        self.tap(v.button("back_office.png"))
        self.s.wait(1.5)
        return True

    def clock_wait(self, v):
        """How long nothing can come due, read from the fullest repayment clock shown:
        the quickest clock takes SHORTEST_CLOCK_SECONDS to fill."""
        clocks = [n.percent for n in v.of_type("ProgressTimer", under="TownHuman") if n.percent is not None]
        if not clocks:
            return TOWN_STEP_SECONDS
        left = (100.0 - max(clocks)) / 100.0 * SHORTEST_CLOCK_SECONDS
        return max(TOWN_STEP_SECONDS, min(left, SHORTEST_CLOCK_SECONDS))

    # --- the office ---

    def office(self, v):
        if not v.exists("OfficeScene"):
            return False
        town_button = v.button("go_town.png")
        if v.exists("TransitionScene") or not town_button:
            self.s.wait(0.3)
            return True
        if v.exists("TutorialLayer"):
            if v.text("画面をタップ"):
                self.tap_pc(PC_TAPS_PER_LOOK)
            else:
                self.s.wait(0.3)
            return True
        for kind in self.sightseeing[:1]:  # crossed off when it opens
            button = v.button("charactor_list.png" if kind == "CustomerListLayer" else "setting.png")
            if button:
                self.tap(button)
                self.s.wait(1.0)
                return True
        if self.away is not None:
            if self.away["report"] is not None or self.s.game_seconds - self.away["t"] > 30:
                self.back_from_day_away(v)
                return True
        elif self.day_away_due(v):
            self.leave_for_a_day()
            return True
        movie = v.button("button_ad_movie.png")
        if movie and movie.enabled and self.strategy.watches_videos:
            self.tap(movie)  # the HUD offers a reward video
            self.s.wait(0.8)
            return True
        money = self.hud_money(v)
        target = self.hud_target(v)
        # The badge says the next territory can be bought; the ending has none,
        # so the target amount (目標金額) reached says it as well.
        badge = self.badge_on(v, "town_list.png") or (money is not None and target is not None and money >= target)
        list_due = self.s.game_seconds - self.last_list > LIST_VISIT_SECONDS
        if badge or list_due or (self.strategy.invests_before_buying and self.s.game_seconds - self.last_list > 600):
            self.last_list = self.s.game_seconds
            self.tap(v.button("town_list.png"))
            self.s.wait(0.8)
            return True
        if self.use_publicity and self.publicity_ready(v) and len(self.loans) < MAX_LOANS - 5:
            self.tap(v.button("publicity.png"))
            self.journal.event(self.s.game_seconds, "publicity")
            self.s.wait(0.5)
            return True
        if self.should_go_to_town(money):
            self.tap(town_button)
            self.s.wait(1.5)
            return True
        self.tap_pc(OFFICE_BURST_TAPS, OFFICE_BURST_PAUSE_SECONDS)
        return True

    # --- a day away from the phone ---

    def day_away_due(self, v):
        hours = self.strategy.hours_between_days_away
        return (hours is not None and self.s.game_seconds - self.last_day_away >= hours * 3600
                and not v.exists("Secretary") and not v.exists("TutorialLayer"))

    def leave_for_a_day(self):
        """The player puts the phone away: the app goes to the background, a day passes
        on the wall clock (only while in the background), the app comes back."""
        # Not with a visitor at the door (one enters 2 s after the knock): a loan
        # granted after the return would race the secretary's report.
        self.s.wait(VISITOR_DELAY_SECONDS + SETTLE_SECONDS)
        v = View(self.s.view())
        if any(v.exists(t) for t in ("LoanSelect", "Gang", "Secretary", "MovieAdEventLayer")):
            return
        # What the yakuza take is read from the store, for the report alone.
        money = store_money(self.s.store())
        self.s.service("background")
        self.s.service("clock +%d" % DAY_AWAY_SECONDS)
        self.s.service("foreground")
        self.s.frames(2)
        self.away = {"money": money, "report": None, "t": self.s.game_seconds}
        self.journal.event(self.s.game_seconds, "day_away", seconds=DAY_AWAY_SECONDS)
        self.journal.count("days_away")

    def back_from_day_away(self, v):
        """The secretary has told what the yakuza took while the phone was away: what
        left the money (in the store: the report's figure, no decision) is the
        absence tribute."""
        self.s.wait(SETTLE_SECONDS)
        after = store_money(self.s.store())
        before = self.away["money"]
        if after < before:
            self.journal.event(self.s.game_seconds, "absence_tribute", amount=before - after,
                               announced=self.away["report"])
        self.away = None
        self.last_day_away = self.s.game_seconds

    def publicity_ready(self, v):
        return self.badge_on(v, "publicity.png")

    def badge_on(self, v, button_image):
        """The red dot drawn on a HUD button."""
        b = v.button(button_image)
        if not b:
            return False
        half_w, half_h = b.size[0] / 2 + 10, b.size[1] / 2 + 10
        return any(n.image == "badge.png" and abs(n.centre[0] - b.centre[0]) < half_w
                   and abs(n.centre[1] - b.centre[1]) < half_h for n in v.nodes)

    def should_go_to_town(self, money):
        if not self.loans:
            return False
        if len(self.loans) >= MAX_LOANS:
            return True
        if money is not None and self.last_request and money < self.last_request:
            return True
        oldest = min(t for t, _ in self.loans)
        return self.s.game_seconds - oldest >= SURE_DUE_SECONDS

    def can_lend(self, v):
        money = self.hud_money(v)
        if len(self.loans) >= MAX_LOANS:
            return False
        return money is None or not self.last_request or money >= self.last_request

    def tap_pc(self, n, pause=OFFICE_IDLE_SECONDS):
        for _ in range(n):
            self.s.tap(*PC)
            self.s.wait(self.pace.pc_tap_gap_seconds)
        self.journal.count("pc_taps", n)
        self.s.wait(pause)

    # --- reading the screen ---

    def hud_money(self, v):
        for n in v.of_type("Label", under="UILayer"):
            if n.text.endswith("円") and abs(n.centre[1] - 486) < 8:
                return yen(n.text)
        return None

    def hud_target(self, v):
        for n in v.of_type("Label", under="UILayer"):
            if n.text.endswith("円") and abs(n.centre[1] - 536) < 8:
                return yen(n.text)
        return None

    def funds(self, v, under):
        for n in v.of_type("Label", under=under):
            if n.text.startswith("￥") and abs(n.centre[1] - 530) < 30 and n.centre[0] > 0:
                return yen(n.text)
        return None

    def requested(self, v):
        for n in v.of_type("Label", under="TextWindow"):
            if n.under("LoanSelect") and "￥" in n.text:
                return yen(n.text.split("￥", 1)[1])
        return None

    def visitor_name(self, v):
        for n in v.of_type("Label", under="LoanSelect"):
            if abs(n.centre[1] - 450) < 20 and n.text:
                return n.text
        return ""

    def tap(self, node):
        self.s.wait(self.pace.reaction_seconds)  # the button is found before it is pressed
        self.s.tap(*node.centre)

    def tap_text(self, v, text, under=None):
        """Taps the one touchable node showing `text` (a button's caption)."""
        self.s.wait(0.4 + self.pace.reaction_seconds)  # a dialog slides in before it takes a touch
        self.s.input("tap-text " + text)
        self.s.frames(2)

    # --- the player's memory of their loans ---

    def forget_loan(self):
        if self.loans:
            self.loans.pop(0)

    def resync_loans(self, walkers):
        """In the town the player counts the debtors; memory follows what is seen."""
        while len(self.loans) > walkers:
            self.loans.pop(0)
        while len(self.loans) < walkers:
            self.loans.append((self.s.game_seconds - SURE_DUE_SECONDS, self.last_request))


def portrait_key(v, under):
    """The kind of customer a screen shows, from its portrait's picture (real_KEY_mood.png)."""
    for n in v.nodes:
        m = PORTRAIT.match(n.image)
        if m and n.under(under):
            return m.group(1)
    return None


def walker_key(v, walker):
    """The kind of customer a debtor in the town is, from its walking picture: the
    walkers' pictures are drawn in one batch apart from their nodes, so the one
    whose centre lies nearest the debtor's."""
    best, key = None, None
    for n in v.nodes:
        m = WALKER.match(n.image)
        if m:
            d = abs(n.centre[0] - walker.centre[0]) + abs(n.centre[1] - walker.centre[1])
            if best is None or d < best:
                best, key = d, m.group(1)
    return key if best is not None and best < max(walker.size) else None


def uncovered_point(walker, walkers):
    """A point on `walker` that no walker drawn over it covers (the top one takes the
    touch), or None."""
    later = walkers[walkers.index(walker) + 1:] if walker in walkers else []
    cx, cy = walker.centre
    hw, hh = walker.size[0] / 2 * 0.8, walker.size[1] / 2 * 0.8
    for dx, dy in ((0, 0), (-hw, 0), (hw, 0), (0, hh), (0, -hh), (-hw, hh), (hw, hh), (-hw, -hh), (hw, -hh)):
        x, y = cx + dx, cy + dy
        if not any(abs(x - o.centre[0]) <= o.size[0] / 2 and abs(y - o.centre[1]) <= o.size[1] / 2 for o in later):
            return (x, y)
    return None


def investment_cost(index, level):
    """What raising a territory one level costs: half the next level's daily return."""
    return DAILY_RETURNS[index][level + 1] // 2 if index < len(DAILY_RETURNS) and level < 10 else None


# Yen a territory pays a day, by level 0..10 (as its panel and pop-up show).
DAILY_RETURNS = [
    [0, 5000, 80000, 140000, 200000, 260000, 320000, 380000, 440000, 500000, 560000],
    [0, 10000, 120000, 200000, 280000, 360000, 440000, 520000, 600000, 680000, 760000],
    [0, 20000, 200000, 320000, 440000, 560000, 680000, 800000, 920000, 1040000, 1160000],
    [0, 50000, 360000, 520000, 680000, 840000, 1000000, 1160000, 1320000, 1480000, 1640000],
    [0, 100000, 600000, 800000, 1000000, 1200000, 1400000, 1600000, 1800000, 2000000, 2200000],
    [0, 200000, 1040000, 1280000, 1520000, 1760000, 2000000, 2240000, 2480000, 2720000, 2960000],
]
