#!/usr/bin/python3
# test_bot.py - the bot's own checks that need no game: reading a dumped
# view, and a report written from a small journal agreeing (or not) with
# its store.

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import analysis  # noqa: E402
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
            with open(os.path.join(out, "report.md"), encoding="utf-8") as f:
                text = f.read()
            self.assertIn("| loans | 1 |", text)
            self.assertIn("agree with each run's final store", text)

    def test_money_that_disagrees_is_reported(self):
        with tempfile.TemporaryDirectory() as out:
            problems = report.write(out, [self.journal(520000)], "short", 1.0)
            self.assertEqual(len(problems), 1)
            self.assertIn("money", problems[0])

    def test_several_seeds_make_one_page_with_every_chart_and_an_html_copy(self):
        runs = []
        for seed in (1, 2, 3):
            j = self.journal(510000)
            j["seed"] = seed
            runs.append(j)
        with tempfile.TemporaryDirectory() as out:
            self.assertEqual(report.write(out, runs, "short", 1.0), [])
            for name, _ in report.CHARTS:
                self.assertGreater(os.path.getsize(os.path.join(out, name)), 0, name)
            with open(os.path.join(out, "report.html"), encoding="utf-8") as f:
                page = f.read()
            for name, _ in report.CHARTS:
                self.assertIn('<img src="%s"' % name, page)
            self.assertIn("<table>", page)
            self.assertNotIn("**", page)


class AnalysisTest(unittest.TestCase):
    def test_quartiles_of_odd_even_and_missing_values(self):
        cases = [([5], (5, 5, 5, 5, 5)), ([1, 2, 3, 4], (1, 1.75, 2.5, 3.25, 4)), ([3, None, 1, 2], (1, 1.5, 2, 2.5, 3)),
                 ([None], None), ([], None)]
        for values, want in cases:
            self.assertEqual(analysis.quartiles(values), want, values)

    def journal_of(self, events, money=None, seconds=1000, milestones=None):
        return {"strategy": "greedy", "seed": 1, "events": events, "money": money or [], "milestones": milestones or {},
                "counts": {"game_seconds": seconds}}

    def test_a_threat_is_worth_the_raised_sum_times_its_odds_less_the_sum_on_offer(self):
        j = self.journal_of([
            {"t": 1, "kind": "threat", "count": 1, "worked": True, "type": "geek", "collect_now": 100, "raise_to": 200},
            {"t": 2, "kind": "threat", "count": 1, "worked": False, "type": "geek", "collect_now": 100, "raise_to": 200},
            {"t": 3, "kind": "threat", "count": 2, "worked": True, "type": "idol", "collect_now": 200, "raise_to": 500},
        ])
        by_count = analysis.threats_by([j], "count")
        self.assertEqual(by_count[1]["odds"], 0.5)
        self.assertEqual(by_count[1]["value"], 0.5 * 200 - 100)
        self.assertEqual(by_count[2]["value"], 300)
        self.assertEqual(set(analysis.threats_by([j], "type")), {"geek", "idol"})

    def test_a_loan_is_worth_its_repayment_times_the_chance_it_is_repaid_less_the_sum_lent(self):
        j = self.journal_of([
            {"t": 1, "kind": "loan", "amount": 100, "type": "geek", "who": "オタク"},
            {"t": 2, "kind": "loan", "amount": 100, "type": "geek", "who": "オタク"},
            {"t": 3, "kind": "collection", "amount": 170, "type": "geek"},
            {"t": 4, "kind": "escape", "amount": 100, "type": "geek"},
            {"t": 5, "kind": "sent_home", "amount": 90, "type": "geek"},
        ])
        r = analysis.lending_by_type([j])["geek"]
        self.assertEqual((r["loans"], r["sent_home"], r["escape_rate"]), (2, 1, 0.5))
        self.assertEqual(r["value"], 170 * 0.5 - 100)
        self.assertEqual(r["name"], "オタク")

    def test_a_territory_gains_from_after_its_purchase_to_before_the_next(self):
        # Net worth 1,000 before the purchase of territory 1 at t=100, 500 after it,
        # 3,500 just before territory 2 is bought at t=400: ¥3,000 in 5 minutes.
        money = [[0, 0, 1000, 0], [120, 0, 400, 100], [380, 0, 3000, 500], [420, 0, 100, 500]]
        j = self.journal_of([{"t": 0, "kind": "purchase", "index": 0}, {"t": 100, "kind": "purchase", "index": 1},
                      {"t": 400, "kind": "purchase", "index": 2}], money=money, seconds=500)
        rows = analysis.territories(j)
        self.assertEqual([r["name"] for r in rows], ["秋葉原", "池袋", "渋谷"])
        self.assertEqual(rows[1]["seconds"], 300)
        self.assertEqual(rows[1]["gain_per_minute"], 600)

    def test_the_longest_stretch_with_nothing_new_runs_to_the_end_when_the_end_is_quiet(self):
        cases = [
            ({"tutorial finished": [100, 0]}, [{"t": 50, "kind": "chapter"}], 1000, (100, 1000)),
            ({"ending": [900, 0]}, [{"t": 50, "kind": "chapter"}], 1000, (50, 900)),
            ({}, [{"t": 10, "kind": "loan", "type": "geek"}, {"t": 700, "kind": "loan", "type": "geek"}], 800,
             (10, 800)),
        ]
        for milestones, events, seconds, want in cases:
            s = analysis.longest_stretch(self.journal_of(events, seconds=seconds, milestones=milestones))
            self.assertEqual(s[:2], want, milestones)


if __name__ == "__main__":
    unittest.main()
