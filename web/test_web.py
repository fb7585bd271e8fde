#!/usr/bin/python3
"""test_web.py - plays the browser page in headless Chromium.

    /usr/bin/python3 web/test_web.py --page-dir BUILD_WEB --desktop BRASSFERN [--out DIR] [--figures]

Serves a copy of the page on localhost (web/serve.py, one port throughout, so
that the worker, the caches and IndexedDB stay the page's), opens it in
Debian's chromium through chromedriver and selenium, and checks, with real
mouse and touch events on the canvas:
  1. a new game on a phone (mobile emulation, 390x844 at pixel ratio 3): the
     story scrolls faster while a finger is held on it;
  2. the office of a finished tutorial, reached by the same automation script
     as a desktop headless run, looks like the desktop's screenshot within
     the stated tolerance;
  3. the first loan: PC taps until a customer knocks, the loan offer, lending,
     the town, the due debtor tapped and the money collected; after the page
     is hidden (another tab: visibilitychange saves) and reloaded, the money
     and the emptied ledger slot are still there (IndexedDB);
  4. the page is installable (Page.getInstallabilityErrors), its worker
     caches every file; with the server stopped the page starts from the
     cache and a loan is made; a re-stamped page (new version, a changed
     page file, the same wasm) replaces the cache and keeps the save;
  5. on the phone again, by touch only: a loan and a collection, the album
     swiped and closed by the browser's back gesture;
  6. a save exported by the desktop (--export-save) imports through the page
     menu's file picker, with the game's question answered OK; the page
     menu's export imports on the desktop (--import-save);
  7. the office resized to 4:3 and 19.5:9 puts its header where it is when
     the office opens at that size, whole on the screen.
Known faults of the game are reported as expected failures (see
ALBUM_SWIPE_EXPECTED_TO_FAIL, RESIZE_EXPECTED_TO_FAIL). With --figures it
also measures frames a second of a trivial WebGL page, the office and the
town in the same browser, and the first frame of a first and a later visit
at 5 MB/s. Screenshots go to --out (default build dir/web-shots).
"""
import argparse
import json
import os
import shutil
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
    def __init__(self, url, profile, downloads=None):
        options = webdriver.ChromeOptions()
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        options.binary_location = "/usr/bin/chromium"
        for a in ["--headless=new", "--disable-gpu", "--enable-unsafe-swiftshader", "--use-angle=swiftshader",
                  "--disable-background-networking", "--disable-component-update", "--disable-sync",
                  "--no-first-run", "--autoplay-policy=no-user-gesture-required", f"--user-data-dir={profile}",
                  f"--window-size={WIDTH},{HEIGHT}", "--force-device-scale-factor=1"]:
            options.add_argument(a)
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")
        self.driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
        self.driver.set_script_timeout(60)
        if downloads:
            self.driver.execute_cdp_cmd("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": downloads})
        self.url = url
        self.emulate(WIDTH, HEIGHT, 1, mobile=False)

    def emulate(self, width, height, ratio, mobile):
        """The viewport in CSS pixels at a device pixel ratio; mobile adds touch screen emulation."""
        self.width, self.height = width, height
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                    {"width": width, "height": height, "deviceScaleFactor": ratio, "mobile": mobile})
        self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": mobile, "maxTouchPoints": 5})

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

    def put_away(self):
        """Hides the page behind another tab and comes back, as a player
        switching apps on a phone: the game goes to the background, which
        saves it (visibilitychange), then the copy to IndexedDB is waited for."""
        main = self.driver.current_window_handle
        self.driver.switch_to.new_window("tab")
        time.sleep(0.5)
        self.driver.close()
        self.driver.switch_to.window(main)
        self.wait_persisted()

    # --- real input on the canvas -------------------------------------------------
    def to_page(self, point):
        """Centred design points (y up) to CSS pixels of the page (the game keeps its width)."""
        scale = self.width / DESIGN_WIDTH
        return self.width / 2 + point[0] * scale, self.height / 2 - point[1] * scale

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

    def finger(self, kind, point=None):
        """One touch event: touchStart and touchMove at a point, touchEnd."""
        points = []
        if point is not None:
            x, y = self.to_page(point)
            points = [{"x": x, "y": y, "id": 1}]
        self.driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": kind, "touchPoints": points})

    def swipe(self, start, end, steps=8):
        self.finger("touchStart", start)
        for i in range(1, steps + 1):
            time.sleep(0.02)
            self.finger("touchMove", (start[0] + (end[0] - start[0]) * i / steps,
                                      start[1] + (end[1] - start[1]) * i / steps))
        self.finger("touchEnd")
        time.sleep(0.05)

    def back_gesture_until_gone(self, type_):
        """The browser's back (history back), as a phone's back gesture, until no `type_` shows."""
        for _ in range(5):
            if not has(self, type_):
                return
            self.driver.back()
            time.sleep(1.0)
        check(not has(self, type_), f"the back gesture did not close {type_}")

    def view(self):
        return json.loads(self.run("dump view")[0])

    def script(self, code, *args):
        return self.driver.execute_script(code, *args)

    def promise(self, code, *args):
        """The value of a promise made by `code` (a function body)."""
        return self.driver.execute_async_script(
            "var done = arguments[arguments.length - 1];"
            "Promise.resolve((function () {" + code + "}).apply(null, arguments))"
            ".then(done, function (e) { done('error: ' + e); });", *args)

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


def send_away_the_yakuza(page, tap):
    """The yakuza's visit (due after the clock moved on) is closed, tribute paid."""
    for _ in range(5):
        if not has(page, "Gang"):
            return
        close = find_item(page.tree(), "close.png")
        if close:
            tap(close[0]["world"])
        time.sleep(1.5)
    check(not has(page, "Gang"), "the yakuza's visit does not close")


def tap_pc_for_a_customer(page, tap):
    """Taps the PC until a customer's offer opens. A visit of the yakuza may knock
    instead (a random share of the knocks): it is sent away, its tribute paid,
    and the tapping goes on."""
    for _ in range(120):
        if has(page, "Gang"):
            send_away_the_yakuza(page, tap)
        tap(PC)
        if has(page, "LoanSelect"):
            break
        time.sleep(0.1)
    page.wait_for("the loan offer", lambda: has(page, "LoanSelect"), timeout=10)


def occupied(store):
    """The ledger's slots that hold a loan."""
    return [int(k[len("KEY_BORROWD_TYPE"):]) for k, v in store.items() if k.startswith("KEY_BORROWD_TYPE") and v != -1]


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


def first_loan(page, out_dir, tap=None, tag="web"):
    """Lends and collects the first loan; `tap` (default: mouse clicks, one
    touch for 貸す) is how every press is made."""
    click = tap or page.click
    touch = tap or page.touch
    start = money(page.store())
    occupied_before = occupied(page.store())
    # The PC, tapped until a customer knocks and the offer opens.
    send_away_the_yakuza(page, click)
    tap_pc_for_a_customer(page, click)
    start = money(page.store())  # after any tribute paid on the way
    time.sleep(1.5)
    click(TEXT_WINDOW)  # the whole request at once
    time.sleep(1.5)
    page.screenshot(os.path.join(out_dir, f"loan-offer-{tag}.png"))
    touch(LEND)  # a finger this time
    time.sleep(2.0)
    click(CLOSE)
    page.wait_for("the offer to close", lambda: not has(page, "LoanSelect"), timeout=10)
    store = page.store()
    new_slots = [i for i in occupied(store) if i not in occupied_before]
    check(len(new_slots) == 1, f"no new loan in the ledger: {store}")
    lent = store.get(f"KEY_BORROWD_MONEY{new_slots[0]}", 0)
    check(lent > 0 and money(store) == start - lent, f"money {money(store)} after lending {lent} from {start}")
    print(f"lent ¥{lent:,}; funds ¥{money(store):,}")

    # The town, with the debtor's clock run full.
    # The office's buttons take touches again once the visit has gone.
    town_button = page.wait_for("the town button", lambda: find_item(page.tree(), "go_town.png"))
    for _ in range(10):
        click(town_button[0]["world"])
        time.sleep(1.0)
        if has(page, "TownScene"):
            break
    page.wait_for("the town", lambda: has(page, "TownScene") and find(page.tree(), "TownHuman"), timeout=15)
    time.sleep(1.0)
    page.run("clock +600")
    time.sleep(0.5)
    page.screenshot(os.path.join(out_dir, f"town-{tag}.png"))
    walker = find(page.tree(), "TownHuman")[0]
    click(walker["world"])
    time.sleep(0.3)
    if has(page, "ThreatenEvent"):  # the debtor refuses: the collection dialog
        time.sleep(2.0)
        click(DIALOG_MIDDLE)
        time.sleep(1.0)
        click(DIALOG_TEXT)
        collect = page.wait_for("the collect button", lambda: find_item(page.tree(), "collect.png"), timeout=15)
        time.sleep(1.0)
        click(collect[0]["world"])
        page.wait_for("the dialog to close", lambda: not has(page, "ThreatenEvent"), timeout=20)
    page.wait_for("a ledger slot to empty", lambda: len(occupied(page.store())) == len(occupied_before), timeout=10)
    time.sleep(1.5)  # the count-up
    store = page.store()
    check(money(store) > start - lent, f"nothing collected: funds {money(store)}")
    page.screenshot(os.path.join(out_dir, f"collected-{tag}.png"))
    print(f"collected; funds ¥{money(store):,}")
    return money(store)


def kept_after_reload(page, expected):
    page.put_away()
    page.reload()
    store = page.store()
    check(money(store) == expected, f"after the reload the funds are {money(store)}, not {expected}")
    check(store.get("KEY_BORROWD_TYPE0") == -1, "after the reload the ledger slot is not empty")
    print(f"after the reload: funds ¥{money(store):,}")


# --- the installable, offline page -------------------------------------------------

PAGE_FILES = ["brassfern.html", "brassfern.js", "brassfern.wasm", "brassfern.data"]
WEB_APP_FILES = ["sw.js", "brassfern.webmanifest", "icon-192.png", "icon-512.png", "icon-maskable-512.png",
                 "favicon.png"]


class Server:
    """web/serve.py on one port for the whole run: the page's origin (its
    worker, caches and IndexedDB) stays the same when it is stopped and
    started again."""

    def __init__(self, page_dir):
        self.page_dir, self.port, self.process = page_dir, 0, None

    def start(self):
        here = os.path.dirname(os.path.abspath(__file__))
        self.process = subprocess.Popen(["/usr/bin/python3", os.path.join(here, "serve.py"), "--dir", self.page_dir,
                                         "--port", str(self.port)], stdout=subprocess.PIPE, text=True)
        url = self.process.stdout.readline().strip()
        check(url.startswith("http://127.0.0.1:"), f"the server did not start: {url}")
        self.port = int(url.split(":")[2].split("/")[0])
        return url

    def stop(self):
        if self.process:
            self.process.terminate()
            self.process.wait()
            self.process = None


def copy_page(page_dir, to):
    """The built page and its web app files, copied so that the test can re-stamp them."""
    here = os.path.dirname(os.path.abspath(__file__))
    for name in os.listdir(page_dir):
        base = name[:-3] if name.endswith((".gz", ".br")) else name
        if base in PAGE_FILES + WEB_APP_FILES:
            shutil.copy2(os.path.join(page_dir, name), to)
    shutil.copy2(os.path.join(here, "trivial_webgl.html"), to)


def caches(page):
    return page.promise("return caches.keys();")


def wait_cached(page, version=None):
    """Waits until the worker controls the page and its cache holds every file."""
    want = len(PAGE_FILES + WEB_APP_FILES) - 1  # all but the worker itself

    def ready():
        state = page.promise("""
            return navigator.serviceWorker.ready.then(function (r) {
              return caches.keys().then(function (keys) {
                return Promise.all(keys.map(function (k) {
                  return caches.open(k).then(function (c) { return c.keys(); })
                    .then(function (req) { return [k, req.length]; });
                }));
              }).then(function (all) {
                return { active: !!r.active, controlled: !!navigator.serviceWorker.controller, caches: all,
                         waiting: !!r.waiting, installing: !!r.installing };
              });
            });""")
        last[0] = state
        if not isinstance(state, dict) or not state["active"] or not state["controlled"]:
            return None
        full = [k for k, n in state["caches"] if n >= want and (version is None or k == "brassfern-" + version)]
        return state["caches"] if full and len(state["caches"]) == 1 else None

    last = [None]
    try:
        return page.wait_for("the page's files in the worker's cache", ready, timeout=60)
    except Failure:
        raise Failure(f"the worker's cache is not complete: {last[0]}")


def served_by(page):
    """The version of the worker that controls the page (None while there is none)."""
    return page.promise("""
        var sw = navigator.serviceWorker;
        if (!sw.controller) return null;
        return new Promise(function (done) {
          sw.addEventListener('message', function (e) { done(e.data && e.data.version); }, { once: true });
          sw.controller.postMessage('version');
          setTimeout(function () { done(null); }, 2000);
        });""")


def installable(page):
    wait_cached(page)
    errors = page.driver.execute_cdp_cmd("Page.getInstallabilityErrors", {})
    check(not errors.get("installabilityErrors"), f"not installable: {errors}")
    manifest = page.promise("return fetch('brassfern.webmanifest').then(function (r) { return r.json(); });")
    purposes = {i.get("purpose", "any") for i in manifest["icons"]}
    check(manifest["display"] == "standalone" and manifest["orientation"] == "portrait" and "maskable" in purposes
          and manifest.get("theme_color"), f"the manifest lacks what a phone's home screen uses: {manifest}")
    print(f"installable: no installability errors; icons {sorted(purposes)}; cache {caches(page)}")


def offline_visit(page, server):
    """The server stopped: the page starts from the worker's cache and plays."""
    funds = money(page.store())
    page.put_away()
    server.stop()
    page.driver.get("about:blank")
    page.open()
    check(money(page.store()) == funds, "offline, the save is not the one left")
    page.wait_for("the office, offline", lambda: has(page, "OfficeScene"), timeout=30)
    time.sleep(1.0)
    send_away_the_yakuza(page, page.click)
    tap_pc_for_a_customer(page, page.click)
    funds = money(page.store())
    time.sleep(1.5)
    page.click(TEXT_WINDOW)
    time.sleep(1.5)
    page.click(LEND)
    time.sleep(2.0)
    page.click(CLOSE)
    page.wait_for("the offer to close", lambda: not has(page, "LoanSelect"), timeout=10)
    lent = funds - money(page.store())
    check(lent > 0, "offline, the loan was not made")
    print(f"offline visit: started from the cache and played (lent ¥{lent:,} of ¥{funds:,})")


def new_version(page, server, page_dir):
    """A rebuilt page (here re-stamped with a new version and a changed page
    file, the wasm as it was) replaces the old cache and keeps the save."""
    before = page.store()
    page.put_away()
    version = "test-%d" % int(time.time())
    marker = f"<!-- rebuilt {version} -->"
    html = os.path.join(page_dir, "brassfern.html")
    with open(html, "a") as f:
        f.write(marker + "\n")
    here = os.path.dirname(os.path.abspath(__file__))
    r = subprocess.run(["/usr/bin/python3", os.path.join(here, "web_stamp.py"), "--dir", page_dir,
                        "--version", version], capture_output=True, text=True)
    check(r.returncode == 0, f"re-stamping failed: {r.stdout}{r.stderr}")
    server.start()
    page.driver.get("about:blank")
    page.open()  # the old worker serves this visit and finds the new one
    page.wait_for("the new worker", lambda: served_by(page) == version, timeout=60)
    page.reload()
    keys = wait_cached(page, version)
    check(marker in page.script("return new XMLSerializer().serializeToString(document);"), "the new page is not the one shown")
    after = page.store()
    kept = ["KEY_MONEY_ABOVE", "KEY_MONEY_BELOW", "KEY_BORROWD_TYPE0", "KEY_TUTORIAL_STATE", "KEY_MAP_LEVEL0"]
    check([after.get(k) for k in kept] == [before.get(k) for k in kept], "the save changed across the update")
    print(f"new version: caches now {keys}; the save kept (funds ¥{money(after):,})")


# --- the page on a phone -----------------------------------------------------------

# A check set to True here reports its failure as expected instead of failing
# the run (for a fault of the game known and not yet mended). Both are
# mended: the album turns under a swipe once its pages have settled (a slow
# browser needs a second swipe), the office lays itself out on a resize.
ALBUM_SWIPE_EXPECTED_TO_FAIL = False
RESIZE_EXPECTED_TO_FAIL = False
ALBUM_EXPLANATION = (0, -180)  # the text window of the album's explanation
PHONE = (390, 844, 3)  # CSS pixels and device pixel ratio of a 19.5:9 phone


def story_speeds_up_when_held(page):
    """A new game opens with the story: holding a finger on it scrolls faster."""
    def text_y():
        labels = [n for n in page.view()["nodes"] if n["type"] == "Label" and len(n.get("text", "")) > 40]
        check(labels, "no story text on the screen")
        return labels[0]["centre"][1]

    page.wait_for("the story", lambda: has(page, "StoryScene"), timeout=30)

    def rate(hold):
        if hold:
            page.finger("touchStart", (0, 0))
        y0, t0 = text_y(), time.time()
        time.sleep(1.5)
        y1, t1 = text_y(), time.time()
        if hold:
            page.finger("touchEnd")
        return (y1 - y0) / (t1 - t0)

    slow, fast, slow_again = rate(False), rate(True), rate(False)
    check(fast > 2 * max(slow, slow_again) > 0, f"held, the story scrolls at {fast:.0f} points/s, else {slow:.0f}")
    print(f"story: {slow:.0f} points/s, {fast:.0f} held, {slow_again:.0f} let go")


def album_swipe(page):
    """From the town to the office and the album, whose pages turn with swipes."""
    for _ in range(10):
        if has(page, "OfficeScene"):
            break
        back = find_item(page.tree(), "back_office.png")
        if back:
            page.touch(back[0]["world"])
        time.sleep(1.0)
    page.wait_for("the album button", lambda: find_item(page.tree(), "charactor_list.png"), timeout=15)
    for _ in range(10):
        page.touch(find_item(page.tree(), "charactor_list.png")[0]["world"])
        time.sleep(1.0)
        if has(page, "CustomerListLayer"):
            break
    page.wait_for("the album", lambda: has(page, "CustomerListLayer"), timeout=10)
    time.sleep(1.0)
    # The secretary explains the album the first time: her lines are tapped through.
    for _ in range(20):
        if not has(page, "TutorialLayer"):
            break
        page.touch(ALBUM_EXPLANATION)
        time.sleep(0.8)
    check(not has(page, "TutorialLayer"), "the album's explanation did not end")

    def left_arrow():
        return any(n.get("image") == "arrow_left.png" for n in page.view()["nodes"])

    check(not left_arrow(), "the album opened past its first page")
    time.sleep(2.5)  # the pages fly in and unfold before they turn
    def swipe_until(what, start, end, done):
        # A page still moving does not turn: a slow browser gets a second swipe.
        for _ in range(4):
            page.swipe(start, end)
            try:
                return page.wait_for(what, done, timeout=3)
            except Failure:
                pass
        raise Failure(f"no swipe made {what}")

    try:
        swipe_until("the page turn", (200, 0), (-200, 0), left_arrow)
        time.sleep(1.5)
        swipe_until("the page turn back", (-200, 0), (200, 0), lambda: not left_arrow())
        print("album: a swipe turned the page, a swipe back turned it back")
    except Failure as f:
        if not ALBUM_SWIPE_EXPECTED_TO_FAIL:
            raise
        print(f"album: EXPECTED FAILURE: {f} (a swipe whose moves come in later frames does not turn the page)")
    page.back_gesture_until_gone("CustomerListLayer")
    print("album: the back gesture closed it")


def phone(page, out_dir):
    """Chromium's mobile emulation and real touches: a loan and a collection."""
    page.emulate(*PHONE[:2], PHONE[2], mobile=True)
    page.reload()
    page.run_all(OFFICE_SCRIPT)
    check(has(page, "OfficeScene"), "the script did not reach the office on the phone")
    canvas = page.script("var c = document.getElementById('canvas'); return [c.width, c.height];")
    check(canvas == [PHONE[0] * PHONE[2], PHONE[1] * PHONE[2]], f"the canvas is {canvas} pixels on the phone")
    first_loan(page, out_dir, tap=page.touch, tag="phone")
    album_swipe(page)


def header_on_screen(page, size):
    """Resizes the viewport in the office; the money header must stay inside the visible area."""
    page.emulate(size[0], size[1], 1, mobile=False)
    time.sleep(1.0)
    view = page.view()
    visible = view["size"]
    heads = [n for n in view["nodes"] if n.get("image") == "head_bg.png"]
    check(heads, "no header in the office")
    top = heads[0]["centre"][1] + heads[0]["size"][1] / 2
    bottom = heads[0]["centre"][1] - heads[0]["size"][1] / 2
    return visible, top, bottom


def resize_keeps_header(page):
    """The office resized to 4:3 and 19.5:9 (and back) lays itself out as it
    does when it opens at that size: the header where a fresh start puts it,
    whole on the screen."""
    problems = []
    for size in [(640, 853), (640, 1386), (WIDTH, HEIGHT)]:
        page.emulate(WIDTH, HEIGHT, 1, mobile=False)
        page.reload()
        page.run_all(OFFICE_SCRIPT)
        visible, top, bottom = header_on_screen(page, size)  # resized in the office
        page.reload()
        page.run_all(OFFICE_SCRIPT)
        _, fresh_top, _ = header_on_screen(page, size)  # opened at that size
        half = visible[1] / 2
        ok = abs(top - fresh_top) <= 1 and top <= half + 1 and bottom >= -half - 1
        print(f"resize to {size[0]}x{size[1]}: visible {visible}, header top {top:.0f} "
              f"(opened at that size {fresh_top:.0f}, edge {half:.0f})" + ("" if ok else "  <- wrong"))
        if not ok:
            problems.append(f"{size[0]}x{size[1]}")
    message = "after a resize the office's header is not where it belongs at " + ", ".join(problems)
    if problems and RESIZE_EXPECTED_TO_FAIL:
        print(f"resize: EXPECTED FAILURE: {message}")
        return
    check(not problems, message)


# --- moving a save between the page and the desktop ----------------------------------

def desktop_run(desktop, data, args, script=None):
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    cmd = [desktop, "--data-dir", data] + args
    r = subprocess.run(cmd, input=script, text=True, capture_output=True, env=env, timeout=300)
    check(r.returncode == 0, f"{' '.join(cmd)} failed: {r.stdout}{r.stderr}")
    return r.stdout


def desktop_store(desktop, data):
    out = desktop_run(desktop, data, ["--headless", "--script", "-"], "dump store\n")
    return json.loads([l for l in out.splitlines() if l.startswith("{")][-1])


def menu(page, entry):
    page.driver.find_element("id", "menu-tab").click()
    page.driver.find_element("id", entry).click()


def page_to_desktop(page, desktop, downloads):
    """The page menu's export, imported by the desktop's --import-save."""
    for name in os.listdir(downloads):
        os.remove(os.path.join(downloads, name))
    expected = page.store()
    menu(page, "menu-export")
    saved = page.wait_for("the exported save", lambda: [n for n in os.listdir(downloads) if n.endswith(".bfsave")],
                          timeout=20)
    path = os.path.join(downloads, saved[0])
    data = tempfile.mkdtemp(prefix="bf-web-import-")
    try:
        out = desktop_run(desktop, data, ["--import-save", path])
        store = desktop_store(desktop, data)
    finally:
        shutil.rmtree(data, ignore_errors=True)
    check(money(store) == money(expected) and store.get("KEY_BORROWD_TYPE0") == expected.get("KEY_BORROWD_TYPE0"),
          f"the desktop imported funds {money(store)}, the page has {money(expected)}")
    print(f"page -> desktop: {saved[0]} imported ({out.splitlines()[0]}); funds ¥{money(store):,}")


def desktop_to_page(page, desktop, out_dir):
    """A save exported by the desktop's --export-save, imported through the page menu's file picker."""
    data = tempfile.mkdtemp(prefix="bf-web-export-")
    exported = os.path.join(out_dir, "desktop.bfsave")
    funds = 4321000
    try:
        desktop_run(desktop, data, ["--headless", "--script", "-"], "\n".join([
            "seed 3", f"clock {EPOCH}", "set KEY_TUTORIAL_STATE int 10",
            f"set KEY_MONEY_ABOVE int {funds // 100000}", f"set KEY_MONEY_BELOW int {funds % 100000}",
            "set KEY_MAP_LEVEL0 int 1", "restart", "frames 60"]) + "\n")
        desktop_run(desktop, data, ["--export-save", exported])
    finally:
        shutil.rmtree(data, ignore_errors=True)
    check(money(page.store()) != funds, "the page already has the desktop's funds")
    page.driver.find_element("id", "menu-tab").click()
    page.driver.find_element("id", "menu-file").send_keys(exported)  # the file picker's answer
    # The same question as a file dropped onto the desktop window.
    ok = page.wait_for("the import question", lambda: [n for n in page.view()["nodes"] if n.get("text") == "OK"],
                       timeout=20)
    page.click(ok[0]["centre"])
    page.wait_for("the imported funds", lambda: money(page.store()) == funds, timeout=30)
    page.put_away()
    page.reload()
    check(money(page.store()) == funds, "after a reload the imported game is gone")
    print(f"desktop -> page: imported through the page menu; funds ¥{funds:,} kept after a reload")


# --- figures for the note --------------------------------------------------------------

def frame_rate(page, seconds=4.0):
    """Animation frames a second, counted in the page."""
    return page.promise("""
        var seconds = arguments[0];
        return new Promise(function (done) {
          var n = 0, start = performance.now();
          (function tick(now) {
            n++;
            if (now - start < seconds * 1000) requestAnimationFrame(tick);
            else done(n / ((now - start) / 1000));
          })(start);
        });""", seconds)


def figures(page, url):
    """Frames a second of a trivial WebGL page and of the office and the town, one browser."""
    page.emulate(WIDTH, HEIGHT, 1, mobile=False)
    page.driver.get(url.replace("brassfern.html", "trivial_webgl.html"))
    time.sleep(1.0)
    trivial = frame_rate(page)
    page.open()
    page.run_all(OFFICE_SCRIPT)
    time.sleep(1.0)
    office = frame_rate(page)
    town = find_item(page.tree(), "go_town.png")
    page.click(town[0]["world"])
    page.wait_for("the town", lambda: has(page, "TownScene"), timeout=15)
    time.sleep(2.0)
    town_fps = frame_rate(page)
    print(f"frames a second: trivial WebGL page {trivial:.1f}, office {office:.1f}, town {town_fps:.1f}")


def time_to_first_frame(page):
    """Seconds from navigation to the game's first frame (the page notes it)."""
    page.driver.get("about:blank")
    page.driver.get(page.url)
    at = page.wait_for("the first frame", lambda: page.script("return window.bfFirstFrameAt || null;"), timeout=120)
    page.wait_ready(120)
    return at / 1000.0


def first_frames(url, profile, mbytes_per_second):
    """The first frame at a throttled network: a new profile's first visit,
    then a later one (from the worker's cache)."""
    page = Page(url, profile)
    try:
        rate = mbytes_per_second * 1e6
        page.driver.execute_cdp_cmd("Network.enable", {})
        page.driver.execute_cdp_cmd("Network.emulateNetworkConditions", {
            "offline": False, "latency": 20, "downloadThroughput": rate, "uploadThroughput": rate})
        first = time_to_first_frame(page)
        wait_cached(page)
        later = time_to_first_frame(page)
        print(f"first frame at {mbytes_per_second:g} MB/s: first visit {first:.2f} s, later visit {later:.2f} s")
    finally:
        page.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--page-dir", required=True)
    parser.add_argument("--desktop", required=True, help="the desktop brassfern executable")
    parser.add_argument("--out", default=None)
    parser.add_argument("--figures", action="store_true",
                        help="also measure frames a second and the first frame at 5 MB/s")
    args = parser.parse_args()
    out_dir = os.path.abspath(args.out or os.path.join(args.page_dir, "web-shots"))
    os.makedirs(out_dir, exist_ok=True)

    work = tempfile.mkdtemp(prefix="bf-web-test-")
    page_dir, downloads = os.path.join(work, "page"), os.path.join(work, "downloads")
    os.makedirs(page_dir)
    os.makedirs(downloads)
    copy_page(args.page_dir, page_dir)
    server = Server(page_dir)
    page = None
    try:
        url = server.start()
        page = Page(url, os.path.join(work, "profile"), downloads)
        # A new game on a phone: the story, held to go faster.
        page.emulate(*PHONE[:2], PHONE[2], mobile=True)
        page.open()
        story_speeds_up_when_held(page)
        # The desktop's size: the same office as the desktop's, the first loan.
        page.emulate(WIDTH, HEIGHT, 1, mobile=False)
        office_matches_desktop(page, args.desktop, out_dir)
        funds = first_loan(page, out_dir)
        kept_after_reload(page, funds)
        # The web app: installable, offline, updated.
        installable(page)
        offline_visit(page, server)
        new_version(page, server, page_dir)
        # A phone again: a loan and a collection by touch, the album swiped.
        phone(page, out_dir)
        # The save to and from the desktop.
        page.emulate(WIDTH, HEIGHT, 1, mobile=False)
        page.reload()
        page.run_all(OFFICE_SCRIPT)
        desktop_to_page(page, args.desktop, out_dir)
        page_to_desktop(page, args.desktop, downloads)
        resize_keeps_header(page)
        if args.figures:
            figures(page, url)
            page.close()
            page = None
            first_frames(url, os.path.join(work, "profile-throttled"), 5)
        sizes = ", ".join(f"{n} {os.path.getsize(os.path.join(args.page_dir, n)) / 1e6:.2f} MB"
                          for n in PAGE_FILES)
        print(f"page files: {sizes}; screenshots in {out_dir}")
        print("web test: passed")
        return 0
    except Failure as f:
        print(f"web test: FAILED: {f}")
        if page:
            page.screenshot(os.path.join(out_dir, "failed.png"))
            for entry in page.driver.get_log("browser")[-20:]:
                print("  browser:", entry["message"][:300])
        return 1
    finally:
        if page:
            page.close()
        server.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
