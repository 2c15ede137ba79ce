# The two commands of a fresh machine:
#   make run   installs what is needed, builds and starts the program
#   make test  installs what is needed, builds and runs every test
BUILD ?= build
JOBS  ?= $(shell nproc)

.PHONY: all setup configure build run test bench clean

all: build

setup:
	@scripts/setup

configure: setup
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/bin/tolvex

test: build
	cd $(BUILD) && ctest --output-on-failure -j 8

clean:
	rm -rf $(BUILD)
