# strategies.py - the ways of playing the bot knows, chosen by name.
#
# A strategy answers the few questions where players differ: lend to this
# visitor? threaten this debtor once more? invest in every territory before
# buying the next? watch the town's collect-from-everyone video? Everything
# else (collecting, buying when the money is there, daily returns, the
# office's reward video, a day away from the phone every hour and a half of play)
# every strategy does alike.


class Strategy:
    name = ""
    description = ""
    invests_before_buying = False
    max_threats = 0
    # Every player watches the reward video the office offers now and then.
    watches_videos = True
    # The town's video that makes every debtor due at once (at most once an hour).
    boosts_town = False
    # Game hours played between two days the phone is left alone (None: never).
    hours_between_days_away = 1.5

    def lends(self, request, funds):
        return request <= funds

    def threatens(self, threats_so_far):
        return threats_so_far < self.max_threats


class Cautious(Strategy):
    name = "cautious"
    description = "lends to every visitor it can pay, never threatens: a refusing debtor is collected at once"


class Greedy(Strategy):
    name = "greedy"
    description = ("lends to every visitor it can pay and threatens every refusing debtor, "
                   "again while the odds stay at 80% or better (three threats), then collects; in a "
                   "crowded town it watches the video that makes every debtor due at once")
    max_threats = 3
    boosts_town = True


class Investor(Strategy):
    name = "investor"
    description = ("like the cautious lender, but raises every owned territory to Lv.MAX "
                   "before it buys the next one")
    invests_before_buying = True


STRATEGIES = {s.name: s for s in (Cautious, Greedy, Investor)}


def make(name):
    return STRATEGIES[name]()
