#!/usr/bin/python3
# test_bot.py - the bot's own checks that need no game: reading a dumped
# view, and a report written from a small journal agreeing (or not) with
# its store.

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import report  # noqa: E402
from view import View, yen  # noqa: E402


def node(type_, parent=-1, **kw):
    n = {"type": type_, "parent": parent, "centre": [0, 0], "size": [10, 10], "touch": False}
    n.update(kw)
    return n


class ViewTest(unittest.TestCase):
    def test_nodes_know_their_ancestors_and_items_pass_their_state_down(self):
        dump = {"stack": ["Scene"], "size": [640, 1136], "types": ["Scene", "Sprite", "MenuItemImage", "Gang"],
                "nodes": [
                    node("Scene"),
                    node("Sprite", 0, image="shown.png"),
                    node("MenuItemImage", 0, enabled=False, touch=True),
                    node("Sprite", 2, image="loan.png", centre=[-150, -340], touch=True),
                ]}
        v = View(dump)
        self.assertIsNotNone(v.image("shown.png"))
        self.assertEqual(v.button("loan.png").centre, (-150.0, -340.0))
        self.assertFalse(v.item_enabled("loan.png"))
        self.assertTrue(v.image("loan.png").under("MenuItemImage"))
        self.assertIsNone(v.image("loan.png", under="Gang"))
        self.assertTrue(v.exists("Gang"))  # in the tree, not shown
        self.assertFalse(v.has("Gang"))

    def test_amounts_are_read_from_both_ways_of_writing_yen(self):
        cases = [("￥1,200,000", 1200000), ("57,745,000円", 57745000), ("¥ 170,000", 170000), ("ーーー円", None)]
        for text, want in cases:
            self.assertEqual(yen(text), want, text)


class ReportTest(unittest.TestCase):
    def journal(self, money_in_store):
        return {
            "strategy": "cautious", "seed": 1, "result": "reached the short budget", "note": "",
            "events": [
                {"t": 10, "kind": "purchase", "index": 0, "amount": 500000, "territory": 0},
                {"t": 20, "kind": "loan", "amount": 100000, "territory": 0},
                {"t": 300, "kind": "collection", "amount": 170000, "refused": False, "territory": 0},
                {"t": 400, "kind": "tribute", "amount": 60000, "territory": 0},
            ],
            "money": [[0, 0, 0], [10, 0.1, 500000], [400, 1.0, money_in_store]],
            "screens": {"office": 5}, "milestones": {"tutorial finished": [100, 0.5]},
            "counts": {"game_seconds": 400, "real_seconds": 1.0, "no_draw": True},
            "final_store": {"KEY_MONEY_ABOVE": money_in_store // 100000, "KEY_MONEY_BELOW": money_in_store % 100000,
                            "KEY_TOTAL_LOAN_NUM": 1, "KEY_TOTAL_LOAN_MONEY_ABOVE": 1,
                            "KEY_TOTAL_RETURN_NUM": 1, "KEY_TOTAL_RETURN_MONEY_ABOVE": 1,
                            "KEY_TOTAL_RETURN_MONEY_BELOW": 70000},
        }

    def test_figures_that_agree_with_the_store_give_no_problems_and_the_charts_are_written(self):
        with tempfile.TemporaryDirectory() as out:
            problems = report.write(out, [self.journal(510000)], "short", 1.0)
            self.assertEqual(problems, [])
            for f in ("report.md", "money.png", "flows.png"):
                self.assertGreater(os.path.getsize(os.path.join(out, f)), 0, f)
            text = open(os.path.join(out, "report.md"), encoding="utf-8").read()
            self.assertIn("| loans | 1 |", text)
            self.assertIn("agree with each run's final store", text)

    def test_money_that_disagrees_is_reported(self):
        with tempfile.TemporaryDirectory() as out:
            problems = report.write(out, [self.journal(520000)], "short", 1.0)
            self.assertEqual(len(problems), 1)
            self.assertIn("money", problems[0])


if __name__ == "__main__":
    unittest.main()
