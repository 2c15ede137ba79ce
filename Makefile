# The two commands of a fresh machine:
#   make run   installs what is needed, builds and starts the program
#   make test  installs what is needed, builds and runs every test
BUILD ?= build
JOBS  ?= $(shell nproc)

.PHONY: all setup configure build run test bench sanitize clean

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

# Every test under AddressSanitizer and UndefinedBehaviorSanitizer, in a build
# of its own; the settings and suppressions are in sanitize/.
ASAN_BUILD ?= build-asan
sanitize: setup
	@cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVEX_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j 4

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
