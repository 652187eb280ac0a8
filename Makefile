# Thin wrapper over CMake. `make play` and `make test` work on a fresh Debian machine.
JOBS ?= $(shell nproc)
BUILD ?= build/release
TEST_BUILD ?= build/test
BENCH_BUILD ?= build/bench
FUZZ_BUILD ?= build/fuzz
SOAK_BUILD ?= build/soak
WEB_BUILD ?= build/web
# How long each fuzz target runs in `make fuzz`, and how long `make soak` kills the game.
SECONDS ?= 60
SOAK_SECONDS ?= 60

PREFIX ?= /usr/local
# A new build folder is made with Ninja (installed by install-deps); one made earlier keeps the
# generator it was made with.
GEN = $(if $(wildcard $(1)/CMakeCache.txt),,-G Ninja)

.PHONY: deps build play web test bench fuzz soak clean format install package shots

deps:
	@bash scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) $(call GEN,$(BUILD)) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSPARKBOT_TESTS=OFF -DSPARKBOT_BENCH=OFF
	cmake --build $(BUILD) -j$(JOBS) --target sparkbot sparkbot-scores

play: build
	./$(BUILD)/app/sparkbot $(ARGS)

# The game as a web page in $(WEB_BUILD): its libraries are built once from Debian's sources into
# a cache outside the clone (scripts/build-web-deps.sh), then the page with emscripten. Serve it
# with `sparkbot-scores --web $(WEB_BUILD)` (see README "Play in a browser").
web: deps
	@prefix="$$(JOBS=$(JOBS) bash scripts/build-web-deps.sh)" && \
	  NODE_PATH=$${NODE_PATH:-/usr/share/nodejs} emcmake cmake -S . -B $(WEB_BUILD) $(call GEN,$(WEB_BUILD)) \
	    -DCMAKE_BUILD_TYPE=Release -DSPARKBOT_WEB_DEPS="$$prefix" >/dev/null
	NODE_PATH=$${NODE_PATH:-/usr/share/nodejs} cmake --build $(WEB_BUILD) -j$(JOBS) --target sparkbot-web
	@ls $(WEB_BUILD)/index.html $(WEB_BUILD)/sparkbot.js $(WEB_BUILD)/sparkbot.wasm $(WEB_BUILD)/sparkbot.data

test: deps
	bash scripts/check-format.sh
	bash scripts/check-includes.sh
	cmake -S . -B $(TEST_BUILD) $(call GEN,$(TEST_BUILD)) -DCMAKE_BUILD_TYPE=Debug -DSPARKBOT_SANITIZE=ON -DSPARKBOT_BENCH=OFF
	cmake --build $(TEST_BUILD) -j$(JOBS)
	bash scripts/run-tests.sh $(TEST_BUILD) $(JOBS)

bench: deps
	cmake -S . -B $(BENCH_BUILD) $(call GEN,$(BENCH_BUILD)) -DCMAKE_BUILD_TYPE=Release -DSPARKBOT_TESTS=OFF
	cmake --build $(BENCH_BUILD) -j$(JOBS)
	bash scripts/run-bench.sh $(BENCH_BUILD)

# The README's pictures, each taken in a 540 x 960 window under a virtual display, into docs/.
SHOTS = menu run slowmo best shop firstrun death0 advert controls keys online online-empty leaderboards signin boards platformer display german
shots: build
	cmake --build $(BUILD) -j$(JOBS) --target sparkbot-shots
	for s in $(SHOTS); do xvfb-run -a -s '-screen 0 1080x1920x24' ./$(BUILD)/docs/shots/sparkbot-shots $$s docs/$$s.png || exit 1; done

install: build
	cmake --install $(BUILD) --prefix "$(PREFIX)" --strip

package: build
	cd $(BUILD) && cpack -G DEB
	@ls $(BUILD)/package/*.deb

# libFuzzer targets (clang, ASan + UBSan), each for $(SECONDS) seconds from its seed corpus in
# fuzz/corpus; what crashes one is kept in fuzz/crashes, which `make test` replays.
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSPARKBOT_FUZZ=ON \
		-DSPARKBOT_TESTS=OFF -DSPARKBOT_BENCH=OFF
	cmake --build $(FUZZ_BUILD) -j$(JOBS) --target fuzz_all
	bash scripts/run-fuzz.sh $(FUZZ_BUILD) $(SECONDS) 4

# Kills the game at random moments while it writes, for $(SOAK_SECONDS) seconds, and checks the
# saved data after every kill (not part of `make test`).
soak: deps
	cmake -S . -B $(SOAK_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSPARKBOT_TESTS=OFF -DSPARKBOT_BENCH=OFF
	cmake --build $(SOAK_BUILD) -j$(JOBS) --target sparkbot
	bash scripts/soak.sh $(SOAK_BUILD)/app/sparkbot $(SOAK_SECONDS)

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build
