# pace.py - how quickly the bot's player acts, chosen by name.
#
# "fast" acts as soon as the screen allows: a burst of PC taps at two frames a
# tap, a decision the moment its buttons settle, a full-screen ad never shown
# (no fill). "human" acts at a person's speed, so that game time reads as the
# time a player spends: a person taps a screen about six times a second, takes
# a moment to find a button before pressing it, reads a line before tapping it
# away and closes a full-screen ad once its close button has been found. At
# both paces a reward video is sat through to its end. The decisions are the
# same at both paces; only the waiting between them differs.


class Pace:
    name = ""
    pc_tap_gap_seconds = 0.0  # between two taps of a burst on the PC
    reaction_seconds = 0.0  # before a tap on a button or a dialog
    reading_seconds = 0.3  # a line in a text window, before it is tapped away
    ad_cards = False  # whether full-screen ads show (a stand-in card the player closes)
    ad_close_seconds = 0.0  # from a full-screen ad's appearing to its 閉じる tapped


class Fast(Pace):
    name = "fast"


class Human(Pace):
    name = "human"
    pc_tap_gap_seconds = 1.0 / 6.0
    reaction_seconds = 0.6
    reading_seconds = 1.5
    ad_cards = True
    ad_close_seconds = 4.0


PACES = {p.name: p for p in (Fast, Human)}


def make(name):
    return PACES[name]()
