# make run  - install what is needed, build, and play the demo game in a window
# make test - install what is needed, build, and run the whole test suite
# make test-sanitize - the suite again in a second build under the sanitizers
# make install PREFIX=DIR - the engine, the tools, the plug-in headers, the
#                  manual page and the desktop entry under DIR (/usr/local)
BUILD ?= build
SANITIZE_BUILD ?= build-asan
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local

.PHONY: all deps build run test test-sanitize bench install clean

all: build

deps:
	scripts/install-deps

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j$(JOBS)

# The demo's pictures and sounds are made by code, next to a copy of its script.
run: build
	$(BUILD)/tools/demo_assets examples/demo $(BUILD)/demo
	$(BUILD)/src/zephel $(BUILD)/demo

test: build
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

# AddressSanitizer and UndefinedBehaviorSanitizer over every test but the
# fuzzers, which are sanitized builds of their own.
test-sanitize: deps
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEPHEL_SANITIZE=ON
	cmake --build $(SANITIZE_BUILD) -j$(JOBS)
	cd $(SANITIZE_BUILD) && ctest --output-on-failure -j$(JOBS) -E '^fuzz$$'

bench: build
	for b in $(BUILD)/bench/bench_*; do $$b; done

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD)
