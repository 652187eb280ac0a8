#!/usr/bin/python3
"""The web page's figures in headless Chromium at 540 x 960 CSS pixels, served by sparkbot-scores:

  first_frame_s   from navigation to the main menu's first frame, with a new empty profile (so
                  nothing cached: no HTTP cache, no IndexedDB), the median of three loads
  frame_ms        the median frame of an autoplayed run of "Endless" at the page's default
                  quality, with the browser's frame-rate cap off so that a frame takes what it
                  costs (measured between the page's animation frames, from the 3rd second on)

Prints one JSON line; bench/web/WebBench.cpp turns it into goal lines.
"""
import argparse
import json
import os
import statistics
import sys
import tempfile
import time
import shutil

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "web"))
import page_test  # noqa: E402  (the host and the browser's options are the tests')

from selenium import webdriver  # noqa: E402
from selenium.webdriver.chrome.service import Service  # noqa: E402


def browser(uncapped):
    profile = tempfile.mkdtemp(prefix="sparkbot-bench-")
    options = page_test.chromium_options(profile)
    if uncapped:
        options.add_argument("--disable-gpu-vsync")
        options.add_argument("--disable-frame-rate-limit")
    b = webdriver.Chrome(service=Service(page_test.ARGS.chromedriver), options=options)
    b.set_page_load_timeout(60)
    b.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                      {"width": page_test.WIDTH, "height": page_test.HEIGHT, "deviceScaleFactor": 1, "mobile": False})
    return b, profile


def wait(b, script, seconds):
    end = time.time() + seconds
    while time.time() < end:
        v = b.execute_script(script)
        if v:
            return v
        time.sleep(0.05)
    raise RuntimeError("timed out: " + script)


def first_frame(host):
    b, profile = browser(False)
    try:
        b.get(host.url())
        return wait(b, "return window.Module && Module.sparkbotFirstFrameAt", 60) / 1000.0
    finally:
        b.quit()
        shutil.rmtree(profile, ignore_errors=True)


def endless_frame(host, seconds, settings):
    b, profile = browser(False)
    try:
        if settings:
            # Settings stored first, as a player's are, then the run.
            b.get(host.url("?driver"))
            wait(b, "return window.Module && Module.sparkbotFirstFrameAt", 60)
            for line in settings:
                b.execute_script("return Module.sparkbotDriver(arguments[0])", line)
            wait(b, "return Module.sparkbotSavedIdle()", 10)
        b.get(host.url("?autoplay&seconds=%d&seed=1" % (seconds + 5)))
        wait(b, "return window.Module && Module.sparkbotFirstFrameAt", 60)
        b.execute_script("""
            window.benchFrames = [];
            var last = 0, start = performance.now();
            function tick(t) {
              if (t - start > 3000 && last > 0) window.benchFrames.push(t - last);
              last = t;
              requestAnimationFrame(tick);
            }
            requestAnimationFrame(tick);""")
        time.sleep(seconds)
        frames = b.execute_script("return window.benchFrames")
        return statistics.median(frames), len(frames), sum(frames) / len(frames)
    finally:
        b.quit()
        shutil.rmtree(profile, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--web", required=True)
    parser.add_argument("--server", required=True)
    parser.add_argument("--chromium", default="/usr/bin/chromium")
    parser.add_argument("--chromedriver", default="/usr/bin/chromedriver")
    parser.add_argument("--seconds", type=int, default=15)
    parser.add_argument("--set", action="append", default=[], help="a driver line run before the run")
    page_test.ARGS = parser.parse_args()
    host = page_test.Host()
    try:
        loads = [first_frame(host) for _ in range(3)]
        frame, count, mean = endless_frame(host, page_test.ARGS.seconds, page_test.ARGS.set)
    finally:
        host.close()
    print(json.dumps({"first_frame_s": statistics.median(loads), "first_frames_s": loads, "frame_ms": frame,
                      "mean_frame_ms": mean, "frames": count}))


if __name__ == "__main__":
    main()
