#!/usr/bin/python3
"""The game's web page in headless Chromium, served by `sparkbot-scores --web` with its table.

Run by ctest after the web build (see CMakeLists.txt here):
  /usr/bin/python3 page_test.py --web build/web --server build/test/server/sparkbot-scores

Each test class starts a browser with a new empty profile (so a new IndexedDB) on a page of
540 x 960 CSS pixels; the host serves a copy of the build with table codes of its own. The page's
scenario driver (`?driver`, Module.sparkbotDriver) only sets up what a test needs (coins, the
control method); what is tested goes through the page as a player's input does: mouse clicks,
touches and orientation events.
"""
import argparse
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.request
import zlib

from selenium import webdriver
from selenium.common.exceptions import TimeoutException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.remote.remote_connection import RemoteConnection

ARGS = None
WIDTH, HEIGHT = 540, 960
# Every answer the page owes comes within these, or the test fails saying what did not come: a
# script (a call into the game) within SCRIPT_SECONDS, a load within LOAD_SECONDS, and any request
# to the driver within their sum. Generous, for a loaded two-core machine.
SCRIPT_SECONDS = 60
LOAD_SECONDS = 120


def chromium_options(profile, extra=()):
    options = webdriver.ChromeOptions()
    options.binary_location = ARGS.chromium
    for flag in ("--headless", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 # A page Chromium thinks is in the background or covered gets its timers and
                 # animation frames slowed down; the page under test is always the one in front.
                 "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
                 "--disable-backgrounding-occluded-windows",
                 "--user-data-dir=" + profile, "--window-size=%d,%d" % (WIDTH, HEIGHT)) + tuple(extra):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium's sandbox refuses to run as root
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    return options


class Host:
    """sparkbot-scores serving a copy of the page, its codes in scores.json, on a free port."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="sparkbot-page-")
        self.site = os.path.join(self.dir, "site")
        os.mkdir(self.site)
        for name in ("index.html", "sparkbot.js", "sparkbot.wasm", "sparkbot.data"):
            shutil.copy(os.path.join(ARGS.web, name), self.site)
        codes = dict(line.split("=", 1) for line in subprocess.run(
            [ARGS.server, "--new-codes"], capture_output=True, text=True, check=True).stdout.split())
        self.public = codes["publicCode"]
        with open(os.path.join(self.site, "scores.json"), "w") as f:
            json.dump({"privateCode": codes["privateCode"], "publicCode": self.public}, f)
        self.log = open(os.path.join(self.dir, "server.log"), "w+")
        self.proc = subprocess.Popen(
            [ARGS.server, "--port", "0", "--db", os.path.join(self.dir, "scores.sqlite"), "--private-code",
             codes["privateCode"], "--public-code", self.public, "--web", self.site, "--add-rate", "0",
             "--list-rate", "0"],
            stdout=self.log, stderr=subprocess.STDOUT)
        self.port = None
        end = time.monotonic() + 60
        while self.port is None and self.proc.poll() is None and time.monotonic() < end:
            self.log.seek(0)
            m = re.search(r"http://127\.0\.0\.1:(\d+)/lb/", self.log.read())
            if m:
                self.port = int(m.group(1))
            else:
                time.sleep(0.05)
        if self.port is None:
            self.log.seek(0)
            said = self.log.read()
            self.close()
            raise RuntimeError("sparkbot-scores did not say its address within 60 s: " + said)

    def url(self, query=""):
        return "http://127.0.0.1:%d/%s" % (self.port, query)

    def table(self):
        """The table's rows as the list request gives them: (name, score)."""
        with urllib.request.urlopen(self.url("lb/%s/pipe" % self.public), timeout=5) as r:
            rows = []
            for line in r.read().decode().splitlines():
                parts = line.split("|")
                if len(parts) >= 2:
                    rows.append((parts[0], int(parts[1])))
            return rows

    def close(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
        self.log.close()
        shutil.rmtree(self.dir, ignore_errors=True)


def png_rows(data):
    """An 8-bit RGB or RGBA PNG's rows of pixels, as (bytes per pixel, [row, ...])."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos, idat, width, height, kind = 8, b"", 0, 0, 0
    while pos < len(data):
        length, tag = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if tag == b"IHDR":
            width, height, depth, kind = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and kind in (2, 6), "an 8-bit RGB(A) picture"
        elif tag == b"IDAT":
            idat += body
        pos += 12 + length
    bpp = 3 if kind == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + ((a + b) >> 1)) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return bpp, rows


def png_colours(data, top=0, bottom=None, limit=10000):
    """How many different colours the rows top..bottom of a PNG hold (sampled, counted up to `limit`)."""
    bpp, rows = png_rows(data)
    seen = set()
    for line in rows[top:bottom][::4]:
        for x in range(0, len(line), bpp * 4):
            seen.add(bytes(line[x:x + 3]))
        if len(seen) >= limit:
            break
    return len(seen)


class PageCase(unittest.TestCase):
    """A browser with a new profile for the class; the host for the whole run."""
    host = None

    flags = ()  # more of Chromium's flags for a class's browser

    @classmethod
    def setUpClass(cls):
        cls.profile = tempfile.mkdtemp(prefix="sparkbot-profile-")
        # No request to the driver waits for ever: one the browser never answers fails the test.
        RemoteConnection.set_timeout(SCRIPT_SECONDS + LOAD_SECONDS)
        cls.browser = webdriver.Chrome(service=Service(ARGS.chromedriver),
                                       options=chromium_options(cls.profile, cls.flags))
        cls.browser.set_page_load_timeout(LOAD_SECONDS)
        cls.browser.set_script_timeout(SCRIPT_SECONDS)
        # The page's own size, whatever the headless window's frame takes.
        cls.browser.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                    {"width": WIDTH, "height": HEIGHT, "deviceScaleFactor": 1, "mobile": False})

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        shutil.rmtree(cls.profile, ignore_errors=True)

    # --- the page ---

    def open(self, query=""):
        try:
            self.browser.get(self.host.url(query))
        except TimeoutException:
            self.fail("the page did not load within %d s" % LOAD_SECONDS)
        self.first_frame("the first frame")

    def first_frame(self, what):
        self.wait(lambda: self.js("return !!(window.Module && Module.sparkbotFirstFrameAt)"), LOAD_SECONDS, what)

    def js(self, script, *args):
        try:
            return self.browser.execute_script(script, *args)
        except TimeoutException:
            self.fail("the page did not answer a script within %d s: its main thread is busy (a call "
                      "into the game or a frame that does not end): %s" % (SCRIPT_SECONDS, script[:80]))

    def wait(self, condition, seconds, what):
        """The condition's first true value, asked for every 0.1 s for at most `seconds`."""
        end = time.monotonic() + seconds
        while True:
            value = condition()
            if value:
                return value
            if time.monotonic() >= end:
                lines = [e["message"] for e in self.console()][-10:]
                self.fail("waited %g s for %s; the console's last lines: %s" % (seconds, what, lines))
            time.sleep(0.1)

    def probe(self, path=""):
        return self.js("return Module.sparkbotProbe(arguments[0])", path)

    def drive(self, line):
        reply = self.js("return Module.sparkbotDriver(arguments[0])", line)
        self.assertNotIn('"error"', reply, line)
        return reply

    def frames(self, n):
        start = self.probe()["frames"]
        # A slow machine's software WebGL may draw only a few frames a second.
        self.wait(lambda: self.probe()["frames"] >= start + n, 20 + n / 2, "%d frames" % n)

    def console(self):
        return self.browser.get_log("browser")

    def canvas(self):
        """The canvas's rectangle in the page: left, top, width, height."""
        return self.js("var r = Module.canvas.getBoundingClientRect(); return [r.left, r.top, r.width, r.height];")

    def centre(self, path):
        p = self.probe(path)
        self.assertTrue(p.get("found") and p.get("active"), "%s is not on screen: %s" % (path, p))
        left, top, w, h = p["page"]
        x, y = self.canvas()[:2]
        return x + left + w / 2, y + top + h / 2

    def click(self, path):
        self.click_at(*self.centre(path))

    def click_at(self, x, y):
        # As a hand does: the pointer comes to the place, then presses.
        self.browser.execute_cdp_cmd("Input.dispatchMouseEvent", {"type": "mouseMoved", "x": x, "y": y})
        for kind in ("mousePressed", "mouseReleased"):
            self.browser.execute_cdp_cmd("Input.dispatchMouseEvent",
                                         {"type": kind, "x": x, "y": y, "button": "left", "clickCount": 1})
            self.frames(2)

    def tap(self, x, y):
        self.touch("touchStart", [(0, (x, y))])
        self.frames(2)
        self.touch("touchEnd", [])
        self.frames(2)

    def key(self, kind, name, code):
        self.browser.execute_cdp_cmd("Input.dispatchKeyEvent", {
            "type": kind, "key": name, "code": name, "windowsVirtualKeyCode": code, "nativeVirtualKeyCode": code})

    def start_run(self, method):
        """A run of Endless with the control method given, for a returning player."""
        self.open("?driver")
        # No first-run help over the run.
        self.drive("set deaths int 1")
        self.drive("set hasPlayedTutorial int 1")
        self.drive("set controlMethod int %d" % method)
        self.drive("load Endless")
        self.frames(30)

    def robot_x(self):
        p = self.probe("Player")
        self.assertTrue(p.get("found"), "no robot in the run")
        return p["position"][0]

    def end_run(self):
        def dead():
            # A hit at a time: the robot is safe for a moment of the game's time after each.
            self.drive("console damage 1")
            self.frames(30)
            return "gameOver=1" in self.drive("console run")

        self.wait(dead, 120, "the run's end")

    def touch(self, kind, points):
        self.browser.execute_cdp_cmd("Input.dispatchTouchEvent", {
            "type": kind, "touchPoints": [{"x": x, "y": y, "id": i} for i, (x, y) in points]})


class MainMenu(PageCase):
    def test_reaches_the_main_menu_drawn_without_console_errors(self):
        self.open()
        self.wait(lambda: self.probe()["scene"] == "MainMenuScreen", 30, "the main menu")
        self.frames(30)
        colours = png_colours(self.browser.get_screenshot_as_png())
        self.assertGreater(colours, 100, "the page shows a picture, not a blank canvas")
        errors = [e["message"] for e in self.console() if e["level"] == "SEVERE"]
        self.assertEqual(errors, [])

    def test_a_click_on_play_starts_a_run(self):
        self.open()
        self.wait(lambda: self.probe("Canvas/MainMenuScreen/Endless").get("active"), 30, "the Play button")
        # The home page's Play opens the endless mode's page, whose Play starts the run.
        self.click("Canvas/MainMenuScreen/Endless")
        self.wait(lambda: self.probe("Canvas/EndlessPage/Play").get("active"), 10, "the endless page")
        self.click("Canvas/EndlessPage/Play")
        self.wait(lambda: self.probe()["scene"] == "Endless", 30, "the run's scene")
        self.assertTrue(self.probe("Canvas/RunInterface").get("active"))


class Autoplay(PageCase):
    def test_an_autoplayed_run_ends_and_prints_its_summary(self):
        self.open("?autoplay&seconds=20&seed=1")
        found = []

        def summary():
            for e in self.console():
                m = re.search(r'autoplay (\{.*\})', e["message"].replace('\\"', '"'))
                if m:
                    found.append(json.loads(m.group(1)))
            return found

        lines = self.wait(summary, 120, "the autoplay summary line")
        s = lines[0]
        self.assertEqual(set(s), {"score", "timeSurvived", "jumps", "coins", "deaths"})
        self.assertIn(s["deaths"], (0, 1))
        self.assertGreater(s["timeSurvived"], 0)
        self.assertLessEqual(s["timeSurvived"], 21)
        self.assertGreaterEqual(s["score"], 0)


class Saves(PageCase):
    SKINS = "Canvas/CustomizationScreen/Content/Skins"
    DIALOG = "Canvas/CustomizationScreen/ConfirmDialog"

    def test_a_purchase_survives_a_reload(self):
        self.open("?driver")
        self.drive("set money int 1000")
        self.drive("click Canvas/MainMenuScreen/Shop")
        self.frames(5)
        self.click(self.SKINS + "/Next")
        self.frames(5)
        # The price's button asks, the dialog's Buy buys.
        self.click(self.SKINS + "/Equip")
        self.wait(lambda: self.probe(self.DIALOG + "/Yes").get("active"), 10, "the confirmation")
        self.click(self.DIALOG + "/Yes")
        self.frames(5)
        self.assertIn('"value":1', self.drive("get Skinrobot int").replace(" ", ""))
        # Written to IndexedDB by the end of the frame that changed it: the reload follows at once.
        self.wait(lambda: self.js("return Module.sparkbotSavedIdle()"), 5, "the saved data written back")
        try:
            self.browser.refresh()
        except TimeoutException:
            self.fail("the page did not load again within %d s" % LOAD_SECONDS)
        self.first_frame("the first frame after the reload")
        self.assertIn('"value":1', self.drive("get Skinrobot int").replace(" ", ""))
        self.assertIn('"value":850', self.drive("get money int").replace(" ", ""))


class Table(PageCase):
    def test_a_record_uploaded_from_the_page_appears_in_the_hosts_table(self):
        self.open("?driver")
        self.drive("set username string webplayer")
        self.drive("set deaths int 1")
        self.drive("load Endless")
        self.frames(10)
        self.drive("console addscore 42")

        self.end_run()
        # The run's score is the 42 given and what the seconds alive added.
        self.wait(lambda: any(name == "webplayer" and score >= 42 for name, score in self.host.table()), 30,
                  "the record in the host's table")


class Controls(PageCase):
    DPAD = "Canvas/RunInterface/Controls/LeftControls/DpadControl"

    def test_touches_on_the_dpad_move_the_robot_with_several_fingers(self):
        self.start_run(2)
        self.assertTrue(self.probe(self.DPAD).get("active"), "the d-pad is the control")
        for side, sign in (("RightButton", 1), ("LeftButton", -1)):
            with self.subTest(side=side):
                before = self.robot_x()
                held = self.centre(self.DPAD + "/" + side)
                jump = self.centre("Canvas/RunInterface/Controls/RightButtons/JumpButton")
                # One finger holds the pad while a second taps jump.
                self.touch("touchStart", [(0, held)])
                self.frames(20)
                self.touch("touchStart", [(0, held), (1, jump)])
                self.touch("touchEnd", [(0, held)])
                self.frames(40)
                self.touch("touchEnd", [])
                self.assertGreater(sign * (self.robot_x() - before), 0.5)

    def test_leaving_the_tab_pauses_the_run(self):
        self.start_run(2)
        self.assertFalse(self.probe("Canvas/PausePanel").get("active"))
        # The page as the browser leaves it when another tab comes to the front.
        self.js("""Object.defineProperty(document, 'hidden', {value: true, configurable: true});
                   Object.defineProperty(document, 'visibilityState', {value: 'hidden', configurable: true});
                   document.dispatchEvent(new Event('visibilitychange'));""")
        self.frames(30)
        self.js("""Object.defineProperty(document, 'hidden', {value: false, configurable: true});
                   Object.defineProperty(document, 'visibilityState', {value: 'visible', configurable: true});
                   document.dispatchEvent(new Event('visibilitychange'));""")
        self.wait(lambda: self.probe("Canvas/PausePanel").get("active"), 10, "the pause panel on return")

    def test_an_orientation_event_tilts_the_robot(self):
        self.start_run(0)
        for gamma, sign in ((35, 1), (-35, -1)):
            with self.subTest(gamma=gamma):
                before = self.robot_x()
                self.js("""window.dispatchEvent(new DeviceOrientationEvent('deviceorientation',
                            {alpha: 0, beta: 20, gamma: arguments[0], absolute: false}));""", gamma)
                self.frames(40)
                self.assertGreater(sign * (self.robot_x() - before), 0.5)

    def test_the_arrow_keys_tilt_the_robot_where_the_browser_has_no_sensor(self):
        # A computer's browser says once, with no values, that it has no orientation sensor.
        self.start_run(0)
        for name, code, sign in (("ArrowRight", 39, 1), ("ArrowLeft", 37, -1)):
            with self.subTest(key=name):
                before = self.robot_x()
                self.key("rawKeyDown", name, code)
                self.frames(40)
                self.key("keyUp", name, code)
                self.assertGreater(sign * (self.robot_x() - before), 0.5)


class Page(PageCase):
    """What the page around the game does: full screen, the sound's start, the screen's safe area."""

    def audio(self):
        return self.js("""var states = [];
            for (var id in AL.contexts) states.push(AL.contexts[id].audioCtx.state);
            return states;""")

    def test_the_full_screen_button_fills_the_screen_and_a_second_press_leaves_it(self):
        self.open()
        button = self.js("""var r = document.getElementById('fullscreen').getBoundingClientRect();
                            return r.width > 0 ? [r.left + r.width / 2, r.top + r.height / 2] : null;""")
        self.assertIsNotNone(button, "the button shows once the game is there")
        self.click_at(*button)
        self.wait(lambda: self.js("return document.fullscreenElement && document.fullscreenElement.id") == "stage",
                  10, "the game in full screen")
        frames = self.probe()["frames"]
        self.frames(10)
        self.assertGreater(self.probe()["frames"], frames, "the game goes on in full screen")
        self.click_at(*button)
        self.wait(lambda: self.js("return document.fullscreenElement === null"), 10, "the page back from full screen")

    def test_the_sound_starts_at_the_first_touch(self):
        self.open()
        # The sound device opens a few frames after the menu on a busy machine; until the page is
        # touched the browser holds it.
        self.wait(lambda: self.audio() != [], 30, "the game's sound device")
        self.assertEqual(self.audio(), ["suspended"])
        left, top, width, height = self.canvas()
        self.tap(left + width / 2, top + 4)
        self.wait(lambda: self.audio() == ["running"], 10, "the sound running after a touch")

    def test_the_game_keeps_clear_of_the_notch_and_a_tap_still_finds_its_button(self):
        # A phone with a notch above and a bar for the home gesture below.
        notch, bar = 48, 34
        self.browser.execute_cdp_cmd("Emulation.setSafeAreaInsetsOverride", {"insets": {"top": notch, "bottom": bar}})
        try:
            self.open()
            self.wait(lambda: self.probe("Canvas/MainMenuScreen/Endless").get("active"), 30, "the Play button")
            self.frames(10)
            self.assertEqual(self.canvas(), [0, notch, WIDTH, HEIGHT - notch - bar])
            shot = self.browser.get_screenshot_as_png()
            self.assertEqual(png_colours(shot, 0, notch), 1, "nothing of the game under the notch")
            self.assertEqual(png_colours(shot, HEIGHT - bar, HEIGHT), 1, "nothing of the game under the bar")
            self.assertGreater(png_colours(shot, notch, HEIGHT - bar), 100, "the game between them")
            self.click("Canvas/MainMenuScreen/Endless")
            self.wait(lambda: self.probe("Canvas/EndlessPage/Play").get("active"), 10, "the endless page")
        finally:
            self.browser.execute_cdp_cmd("Emulation.setSafeAreaInsetsOverride", {"insets": {}})


class Devices(PageCase):
    """The phone's parts a page asks the browser for, stood in for by a script in the page: the
    orientation sensor's permission, the screen's wake lock, a gamepad."""
    STAND_INS = """
    (function () {
      // The orientation sensor where the system asks first: each request, and whether it came
      // inside a player's gesture (the only place the system shows its prompt).
      window.asked = [];
      DeviceOrientationEvent.requestPermission = function () {
        window.asked.push(navigator.userActivation.isActive);
        return Promise.resolve('granted');
      };
      // The screen's wake lock: the locks held and the types asked for.
      window.locks = {held: 0, asked: []};
      var wakeLock = {
        request: function (type) {
          var lock = new EventTarget();
          lock.type = type;
          lock.released = false;
          lock.release = function () {
            if (!lock.released) {
              lock.released = true;
              window.locks.held--;
              lock.dispatchEvent(new Event('release'));
            }
            return Promise.resolve();
          };
          window.locks.held++;
          window.locks.asked.push(type);
          return Promise.resolve(lock);
        }
      };
      Object.defineProperty(Navigator.prototype, 'wakeLock', {configurable: true, get: function () { return wakeLock; }});
      // A standard gamepad, plugged in by padConnect(); padAxis moves a stick.
      var pad = {id: 'Test pad (STANDARD GAMEPAD)', index: 0, connected: true, mapping: 'standard',
                 timestamp: 1, axes: [0, 0, 0, 0], buttons: []};
      for (var i = 0; i < 17; i++) pad.buttons.push({pressed: false, touched: false, value: 0});
      var pads = [];
      Navigator.prototype.getGamepads = function () { return pads; };
      window.padConnect = function () {
        pads = [pad];
        var e = new Event('gamepadconnected');
        Object.defineProperty(e, 'gamepad', {value: pad});
        window.dispatchEvent(e);
      };
      window.padAxis = function (i, value) { pad.axes[i] = value; pad.timestamp++; };
    })();"""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.browser.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": cls.STAND_INS})

    def test_the_first_tap_asks_for_the_orientation_sensor_once(self):
        self.open()
        self.assertEqual(self.js("return window.asked"), [], "nothing is asked before a tap")
        left, top, width, height = self.canvas()
        self.tap(left + width / 2, top + 4)
        self.wait(lambda: self.js("return window.asked"), 10, "the permission asked")
        self.tap(left + width / 2, top + 4)
        self.frames(5)
        self.assertEqual(self.js("return window.asked"), [True], "asked once, inside the tap")

    def test_a_run_keeps_the_screen_awake_and_its_end_lets_it_sleep(self):
        self.open("?driver")
        self.frames(10)
        self.assertEqual(self.js("return window.locks.held"), 0, "the menu lets the screen sleep")
        self.drive("set deaths int 1")
        self.drive("set hasPlayedTutorial int 1")
        self.drive("load Endless")
        self.wait(lambda: self.js("return window.locks.held") == 1, 10, "the screen's wake lock in the run")
        self.assertEqual(self.js("return window.locks.asked"), ["screen"])
        self.end_run()
        self.wait(lambda: self.js("return window.locks.held") == 0, 10, "the wake lock let go at the run's end")

    def test_a_gamepad_plugged_in_tilts_the_robot_with_its_stick(self):
        self.start_run(0)
        self.js("padConnect()")
        self.wait(lambda: "controller connected" in self.drive("log"), 10, "the game taking the gamepad")
        for value, sign in ((1.0, 1), (-1.0, -1)):
            with self.subTest(stick=value):
                before = self.robot_x()
                # A thumb pushes the stick through its range (SDL takes an axis's first report
                # for its resting place).
                for part in (0.25, 0.5, 1.0):
                    self.js("padAxis(0, arguments[0])", value * part)
                    self.frames(2)
                self.frames(40)
                self.js("padAxis(0, 0)")
                self.assertGreater(sign * (self.robot_x() - before), 0.5)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--web", required=True, help="the web build's folder (index.html, sparkbot.*)")
    parser.add_argument("--server", required=True, help="sparkbot-scores")
    parser.add_argument("--chromium", default="/usr/bin/chromium")
    parser.add_argument("--chromedriver", default="/usr/bin/chromedriver")
    ARGS, rest = parser.parse_known_args()
    PageCase.host = Host()
    try:
        unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
    finally:
        PageCase.host.close()


if __name__ == "__main__":
    main()
