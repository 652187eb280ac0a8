# Thin wrapper over CMake. `make play` and `make test` work on a fresh Debian machine.
JOBS ?= $(shell nproc)
BUILD ?= build/release
TEST_BUILD ?= build/test
BENCH_BUILD ?= build/bench

PREFIX ?= /usr/local
# A new build folder is made with Ninja (installed by install-deps); one made earlier keeps the
# generator it was made with.
GEN = $(if $(wildcard $(1)/CMakeCache.txt),,-G Ninja)

.PHONY: deps build play test bench clean format install package

deps:
	@bash scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) $(call GEN,$(BUILD)) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSPARKBOT_TESTS=OFF -DSPARKBOT_BENCH=OFF
	cmake --build $(BUILD) -j$(JOBS) --target sparkbot

play: build
	./$(BUILD)/app/sparkbot $(ARGS)

test: deps
	bash scripts/check-format.sh
	cmake -S . -B $(TEST_BUILD) $(call GEN,$(TEST_BUILD)) -DCMAKE_BUILD_TYPE=Debug -DSPARKBOT_SANITIZE=ON -DSPARKBOT_BENCH=OFF
	cmake --build $(TEST_BUILD) -j$(JOBS)
	bash scripts/run-tests.sh $(TEST_BUILD) $(JOBS)

bench: deps
	cmake -S . -B $(BENCH_BUILD) $(call GEN,$(BENCH_BUILD)) -DCMAKE_BUILD_TYPE=Release -DSPARKBOT_TESTS=OFF
	cmake --build $(BENCH_BUILD) -j$(JOBS)
	bash scripts/run-bench.sh $(BENCH_BUILD)

install: build
	cmake --install $(BUILD) --prefix "$(PREFIX)"

package: build
	cd $(BUILD) && cpack -G DEB
	@ls $(BUILD)/package/*.deb

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build
