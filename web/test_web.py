#!/usr/bin/python3
"""test_web.py - plays the browser page in headless Chromium.

    /usr/bin/python3 web/test_web.py --page-dir BUILD_WEB --desktop BRASSFERN [--out DIR] [--timings N]

Serves the page on localhost (web/serve.py), opens it in Debian's chromium
through chromedriver and selenium, and checks, with real mouse and touch
events on the canvas:
  1. the office of a finished tutorial, reached by the same automation script
     as a desktop headless run, looks like the desktop's screenshot within
     the stated tolerance;
  2. the first loan: PC taps until a customer knocks, the loan offer, lending,
     the town, the due debtor tapped and the money collected;
  3. after a reload the money and the emptied ledger slot are still there
     (the save store lives in IndexedDB).
With --timings N it also loads the page N more times and prints the median
time from navigation to the first frame of the office.
Screenshots go to --out (default build dir/web-shots).
"""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from PIL import Image, ImageChops
from selenium import webdriver
from selenium.webdriver.chrome.service import Service

WIDTH, HEIGHT = 640, 1136  # the page's viewport, CSS pixels at device pixel ratio 1
DESIGN_WIDTH = 640
EPOCH = 1767225600  # 2026-01-01 00:00 UTC, the clock both runs start from

# The save that starts in the office: tutorial finished, ¥1,000,000, the
# first territory owned.
OFFICE_SCRIPT = [
    "seed 7",
    f"clock {EPOCH}",
    "set KEY_TUTORIAL_STATE int 10",
    "set KEY_MONEY_ABOVE int 10",
    "set KEY_MONEY_BELOW int 0",
    "set KEY_MAP_LEVEL0 int 1",
    "restart",
    "frames 240",
]

# Tolerance of the office screenshot against the desktop's: a pixel differs
# when a channel differs by more than PIXEL_THRESHOLD; at most
# MAX_DIFFERING_SHARE of the pixels may. The browser draws glyphs with
# stb_truetype (the desktop with FreeType) and rasterises through SwiftShader
# (the desktop through llvmpipe): text edges move by a pixel or so.
PIXEL_THRESHOLD = 64
MAX_DIFFERING_SHARE = 0.01

PC = (0, 35)  # the office PC, centred design points
TEXT_WINDOW = (0, -200)  # the loan offer's text window
LEND = (-150, -340)  # 貸す
CLOSE = (0, -340)  # 閉じる
DIALOG_MIDDLE = (0, 0)
DIALOG_TEXT = (0, -190)


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


class Page:
    def __init__(self, url, profile):
        options = webdriver.ChromeOptions()
        options.binary_location = "/usr/bin/chromium"
        for a in ["--headless=new", "--disable-gpu", "--enable-unsafe-swiftshader", "--use-angle=swiftshader",
                  "--disable-background-networking", "--disable-component-update", "--disable-sync",
                  "--no-first-run", "--autoplay-policy=no-user-gesture-required", f"--user-data-dir={profile}",
                  f"--window-size={WIDTH},{HEIGHT}", "--force-device-scale-factor=1"]:
            options.add_argument(a)
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")
        self.driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                    {"width": WIDTH, "height": HEIGHT, "deviceScaleFactor": 1, "mobile": False})
        self.url = url

    def close(self):
        self.driver.quit()

    # --- the page's test hooks --------------------------------------------------
    def open(self, timeout=120):
        self.driver.get(self.url)
        self.wait_ready(timeout)

    def reload(self, timeout=120):
        self.driver.refresh()
        self.wait_ready(timeout)

    def wait_ready(self, timeout):
        end = time.time() + timeout
        while time.time() < end:
            if self.driver.execute_script(
                    "try { return Module.bf.run('frames 0').ok; } catch (e) { return false; }"):
                return
            time.sleep(0.1)
        raise Failure("the page did not start the game in %d s" % timeout)

    def run(self, line):
        r = self.driver.execute_script("return Module.bf.run(arguments[0]);", line)
        check(r["ok"], f"'{line}' failed: {r['error']}")
        return r["output"]

    def run_all(self, lines):
        """Runs lines in one go: no animation frame of the page comes between them."""
        results = self.driver.execute_script(
            "return arguments[0].map(function (l) { return Module.bf.run(l); });", lines)
        for line, r in zip(lines, results):
            check(r["ok"], f"'{line}' failed: {r['error']}")

    def tree(self):
        return json.loads(self.run("dump tree")[0])

    def store(self):
        return json.loads(self.run("dump store")[0])

    def wait_for(self, what, predicate, timeout=30):
        end = time.time() + timeout
        while time.time() < end:
            found = predicate()
            if found:
                return found
            time.sleep(0.1)
        raise Failure(f"timed out waiting for {what}")

    def wait_persisted(self):
        self.wait_for("the save to reach IndexedDB",
                      lambda: not self.driver.execute_script("return Module.bf.persistPending();"))

    # --- real input on the canvas -------------------------------------------------
    def to_page(self, point):
        """Centred design points (y up) to CSS pixels of the page."""
        scale = WIDTH / DESIGN_WIDTH
        return WIDTH / 2 + point[0] * scale, HEIGHT / 2 - point[1] * scale

    def click(self, point):
        x, y = self.to_page(point)
        for kind in ("mousePressed", "mouseReleased"):
            self.driver.execute_cdp_cmd("Input.dispatchMouseEvent",
                                        {"type": kind, "x": x, "y": y, "button": "left", "clickCount": 1})
        time.sleep(0.05)

    def touch(self, point):
        x, y = self.to_page(point)
        self.driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [{"x": x, "y": y}]})
        self.driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})
        time.sleep(0.05)

    def screenshot(self, path):
        self.driver.save_screenshot(path)
        return Image.open(path).convert("RGB")


# --- reading the scene tree ---------------------------------------------------------

def nodes(tree):
    """Every visible node of the running scene and the overlay, in drawing order."""
    out = []

    def walk(n):
        if not n["visible"]:
            return
        out.append(n)
        for c in n["children"]:
            walk(c)

    for root in (tree["running"], tree["overlay"]):
        if root:
            walk(root)
    return out


def find(tree, type_=None, image=None):
    return [n for n in nodes(tree) if (type_ is None or n["type"] == type_) and (image is None or n.get("image") == image)]


def find_item(tree, image):
    """The menu items showing `image` (their world point is the item's centre)."""
    out = []

    def walk(n, item):
        if not n["visible"]:
            return
        if n["type"].startswith("MenuItem"):
            item = n
        if n.get("image") == image and item is not None:
            out.append(item)
        for c in n["children"]:
            walk(c, item)

    for root in (tree["running"], tree["overlay"]):
        if root:
            walk(root, None)
    return out


def has(page, type_):
    return bool(find(page.tree(), type_))


def money(store):
    return store.get("KEY_MONEY_ABOVE", 0) * 100000 + store.get("KEY_MONEY_BELOW", 0)


# --- the parts of the test ------------------------------------------------------------

def desktop_office(desktop, out_dir):
    data = tempfile.mkdtemp(prefix="bf-web-desktop-")
    shot = os.path.join(out_dir, "office-desktop.png")
    script = "\n".join(OFFICE_SCRIPT + [f"screenshot {shot}"]) + "\n"
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    r = subprocess.run([desktop, "--headless", "--data-dir", data, "--size", f"{WIDTH}x{HEIGHT}", "--script", "-"],
                       input=script, text=True, capture_output=True, env=env, timeout=300)
    shutil.rmtree(data, ignore_errors=True)
    check(r.returncode == 0, f"the desktop run failed: {r.stdout}{r.stderr}")
    return Image.open(shot).convert("RGB")


def compare(a, b, diff_path):
    check(a.size == b.size, f"screenshot sizes differ: {a.size} and {b.size}")
    diff = ImageChops.difference(a, b)
    channels = diff.split()
    over = [c.point(lambda v: 255 if v > PIXEL_THRESHOLD else 0) for c in channels]
    any_over = ImageChops.lighter(ImageChops.lighter(over[0], over[1]), over[2])
    differing = sum(1 for v in any_over.getdata() if v)
    any_over.save(diff_path)
    return differing / float(a.size[0] * a.size[1])


def office_matches_desktop(page, desktop, out_dir):
    page.run_all(OFFICE_SCRIPT)
    check(has(page, "OfficeScene"), "the script did not reach the office")
    web = page.screenshot(os.path.join(out_dir, "office-web.png"))
    share = compare(web, desktop_office(desktop, out_dir), os.path.join(out_dir, "office-diff.png"))
    print(f"office screenshot: {100 * share:.2f}% of the pixels differ by more than {PIXEL_THRESHOLD} "
          f"(tolerance {100 * MAX_DIFFERING_SHARE:.1f}%)")
    check(share <= MAX_DIFFERING_SHARE, "the page's office differs from the desktop's beyond the tolerance")


def first_loan(page, out_dir):
    start = money(page.store())
    # The PC, tapped until a customer knocks and the offer opens.
    for _ in range(60):
        page.click(PC)
        if has(page, "LoanSelect"):
            break
        time.sleep(0.1)
    page.wait_for("the loan offer", lambda: has(page, "LoanSelect"), timeout=10)
    time.sleep(1.5)
    page.click(TEXT_WINDOW)  # the whole request at once
    time.sleep(1.5)
    page.screenshot(os.path.join(out_dir, "loan-offer-web.png"))
    page.touch(LEND)  # a finger this time
    time.sleep(2.0)
    page.click(CLOSE)
    page.wait_for("the offer to close", lambda: not has(page, "LoanSelect"), timeout=10)
    store = page.store()
    lent = store.get("KEY_BORROWD_MONEY0", 0)
    check(lent > 0, f"no loan in the ledger: {store}")
    check(money(store) == start - lent, f"money {money(store)} after lending {lent} from {start}")
    print(f"lent ¥{lent:,}; funds ¥{money(store):,}")

    # The town, with the debtor's clock run full.
    # The office's buttons take touches again once the visit has gone.
    town_button = page.wait_for("the town button", lambda: find_item(page.tree(), "go_town.png"))
    for _ in range(10):
        page.click(town_button[0]["world"])
        time.sleep(1.0)
        if has(page, "TownScene"):
            break
    page.wait_for("the town", lambda: has(page, "TownScene") and find(page.tree(), "TownHuman"), timeout=15)
    time.sleep(1.0)
    page.run("clock +600")
    time.sleep(0.5)
    page.screenshot(os.path.join(out_dir, "town-web.png"))
    walker = find(page.tree(), "TownHuman")[0]
    page.click(walker["world"])
    time.sleep(0.3)
    if has(page, "ThreatenEvent"):  # the debtor refuses: the collection dialog
        time.sleep(2.0)
        page.click(DIALOG_MIDDLE)
        time.sleep(1.0)
        page.click(DIALOG_TEXT)
        collect = page.wait_for("the collect button", lambda: find_item(page.tree(), "collect.png"), timeout=15)
        time.sleep(1.0)
        page.click(collect[0]["world"])
        page.wait_for("the dialog to close", lambda: not has(page, "ThreatenEvent"), timeout=20)
    page.wait_for("the ledger slot to empty", lambda: page.store().get("KEY_BORROWD_TYPE0", 0) == -1, timeout=10)
    time.sleep(1.5)  # the count-up
    store = page.store()
    check(money(store) > start - lent, f"nothing collected: funds {money(store)}")
    page.screenshot(os.path.join(out_dir, "collected-web.png"))
    print(f"collected; funds ¥{money(store):,}")
    return money(store)


def kept_after_reload(page, expected):
    page.wait_persisted()
    page.reload()
    store = page.store()
    check(money(store) == expected, f"after the reload the funds are {money(store)}, not {expected}")
    check(store.get("KEY_BORROWD_TYPE0") == -1, "after the reload the ledger slot is not empty")
    print(f"after the reload: funds ¥{money(store):,}")


def time_to_office(page):
    """Seconds from navigation to the first frame that shows the office."""
    page.driver.get("about:blank")
    page.driver.get(page.url)
    page.wait_ready(120)
    # The page writes down when the office first appears; performance.now()
    # counts from the navigation.
    page.driver.execute_script("""
        window.bfOfficeAt = null;
        (function poll() {
          var t = Module.bf.run('dump tree').output[0];
          if (t.indexOf('"OfficeScene"') >= 0) { window.bfOfficeAt = performance.now(); return; }
          requestAnimationFrame(poll);
        })();""")
    at = page.wait_for("the office", lambda: page.driver.execute_script("return window.bfOfficeAt;"), timeout=60)
    return at / 1000.0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--page-dir", required=True)
    parser.add_argument("--desktop", required=True, help="the desktop brassfern executable")
    parser.add_argument("--out", default=None)
    parser.add_argument("--timings", type=int, default=0)
    args = parser.parse_args()
    out_dir = args.out or os.path.join(args.page_dir, "web-shots")
    os.makedirs(out_dir, exist_ok=True)

    here = os.path.dirname(os.path.abspath(__file__))
    server = subprocess.Popen(["/usr/bin/python3", os.path.join(here, "serve.py"), "--dir", args.page_dir,
                               "--port", "0"], stdout=subprocess.PIPE, text=True)
    profile = tempfile.mkdtemp(prefix="bf-web-profile-")
    page = None
    try:
        url = server.stdout.readline().strip()
        check(url.startswith("http://127.0.0.1:"), f"the server did not start: {url}")
        page = Page(url, profile)
        page.open()
        office_matches_desktop(page, args.desktop, out_dir)
        funds = first_loan(page, out_dir)
        kept_after_reload(page, funds)
        if args.timings > 0:
            times = [time_to_office(page) for _ in range(args.timings)]
            print("navigation to the first office frame: " + ", ".join(f"{t:.2f}" for t in times) +
                  f" s; median {statistics.median(times):.2f} s")
        total = sum(os.path.getsize(os.path.join(args.page_dir, "brassfern" + ext))
                    for ext in (".html", ".js", ".wasm", ".data"))
        print(f"page download: {total / 1e6:.1f} MB; screenshots in {out_dir}")
        print("web test: passed")
        return 0
    except Failure as f:
        print(f"web test: FAILED: {f}")
        if page:
            for entry in page.driver.get_log("browser")[-20:]:
                print("  browser:", entry["message"][:300])
        return 1
    finally:
        if page:
            page.close()
        server.terminate()
        server.wait()
        shutil.rmtree(profile, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
