# Two commands do all set-up on a fresh Debian 12 machine:
#   make run    installs what is missing, builds, starts server and client
#   make test   installs what is missing, builds, runs every test
SHELL := /bin/bash
BUILD_DIR ?= build

# Compiled objects are shared between checkouts in different folders (CI's
# fresh clone reuses what a developer already compiled).
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := true
export CCACHE_MAXSIZE ?= 5G

.PHONY: all deps configure build test run bench clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@[ -f $(BUILD_DIR)/build.ninja ] || cmake -S . -B $(BUILD_DIR) -G Ninja

build: configure
	cmake --build $(BUILD_DIR)

test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 600 -j2

run: build
	scripts/run

bench: deps
	@[ -f build-bench/build.ninja ] || cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DSYLVAR_BUILD_TESTS=OFF -DSYLVAR_BUILD_BENCH=ON
	cmake --build build-bench
	scripts/bench build-bench

clean:
	rm -rf $(BUILD_DIR) build-bench
