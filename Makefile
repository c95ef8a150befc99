# make run  - install what is needed, build, and play the demo game in a window
# make test - install what is needed, build, and run the whole test suite
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps build run test bench clean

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

bench: build
	for b in $(BUILD)/bench/bench_*; do $$b; done

clean:
	rm -rf $(BUILD)
