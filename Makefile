# Set-up, build, play and test on a Debian machine. Every target installs
# what is missing first, so a fresh clone needs nothing but make.

BUILD ?= build
SAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

DEBIAN_PACKAGES := g++ cmake make pkgconf git libgtest-dev libgmock-dev libbenchmark-dev \
	libpng-dev libadplug-dev libsdl2-dev python3 python3-numpy sox \
	xvfb xauth xdotool openbox imagemagick clang-format

# Only the benchmarks need a sound server of their own.
BENCH_PACKAGES := pulseaudio pulseaudio-utils
# The fuzz targets are built by clang, for its libFuzzer.
FUZZ_PACKAGES := clang-14 libclang-rt-14-dev

.PHONY: all deps configure build play test test-asan fuzz bench install clean format

all: build

deps:
	@sh tools/install-deps.sh $(DEBIAN_PACKAGES)

configure: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

play: build
	cd $(BUILD)/kitty && ./game

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The same tests in an AddressSanitizer and UndefinedBehaviorSanitizer build.
test-asan: deps
	cmake -S . -B $(SAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DKITTY_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build $(SAN_BUILD) -j $(JOBS)
	ctest --test-dir $(SAN_BUILD) --output-on-failure -j $(JOBS)

# Each reader of outside input fuzzed for FUZZ_SECONDS, all at once; fails on
# a finding (kept in $(FUZZ_BUILD)/fuzz/findings).
fuzz: deps
	@sh tools/install-deps.sh $(FUZZ_PACKAGES)
	cmake -S . -B $(FUZZ_BUILD) -DKITTY_FUZZ=ON -DCMAKE_C_COMPILER=clang-14 \
		-DCMAKE_CXX_COMPILER=clang++-14 $(CMAKE_FLAGS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	sh fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# One table of the project's figures (bench/bench.py): the window's CPU use
# at the title and at the menu with and without its music, game and sound
# server apart; the window's sound latency end to end; headless start-up and
# a whole headless game; the renderer's speed. BENCH_RUNS repeats each.
BENCH_RUNS ?= 5
bench: build
	@sh tools/install-deps.sh $(BENCH_PACKAGES)
	python3 bench/bench.py $(BUILD) $(BENCH_RUNS)

install: build
	cmake --install $(BUILD) $(if $(PREFIX),--prefix $(PREFIX))

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(FUZZ_BUILD)
