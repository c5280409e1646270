# Set-up, build, play and test on a Debian machine. Every target installs
# what is missing first, so a fresh clone needs nothing but make; NO_APT=1
# only names what is missing (for a machine where we may not install).

BUILD ?= build
SAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
NO_APT ?= 0

# What building and playing the game needs (make play, build, install).
PLAY_PACKAGES := g++ cmake make pkgconf libpng-dev libadplug-dev libsdl2-dev
# What the tests add: GoogleTest and Google Benchmark, the sound and picture
# measures, the window tests' X server and tools, the style check, and the
# validators of the installed desktop files.
TEST_PACKAGES := git libgtest-dev libgmock-dev libbenchmark-dev python3 python3-numpy sox \
	xvfb xauth xdotool openbox imagemagick clang-format appstream desktop-file-utils
# The Debian package and its checks (it builds without root, so no fakeroot).
DEB_PACKAGES := debhelper dpkg-dev lintian git

# The benchmarks need a sound server of their own, and so does the window
# test that stops and restarts one.
BENCH_PACKAGES := pulseaudio pulseaudio-utils
TEST_PACKAGES += $(BENCH_PACKAGES)
# The fuzz targets are built by clang, for its libFuzzer.
FUZZ_PACKAGES := clang-14 libclang-rt-14-dev

# Only the optional comparison with DOSBox needs these.
DOSBOX_PACKAGES := dosbox nasm

# The browser build: Debian's emscripten; its tests drive Debian's chromium,
# firefox-esr and WebKitGTK (on Xvfb, its sound through GStreamer), with a
# PulseAudio server of their own.
WEB_PACKAGES := emscripten chromium firefox-esr webkit2gtk-driver libwebkit2gtk-4.1-0 \
	gstreamer1.0-plugins-good gstreamer1.0-pulseaudio pulseaudio xvfb imagemagick
WEB_BUILD ?= $(BUILD)/web-obj
WEB_OUT ?= $(BUILD)/web
WEB_PORT ?= 8000
# Debian's emcc finds its node modules only here.
WEB_ENV := NODE_PATH=/usr/share/nodejs
WEB_TEST_MODULES := tests/web/node_modules/.package-lock.json

.PHONY: all deps test-deps configure build test-build play test test-asan fuzz bench bench-dosbox bench-web install \
	clean format format-check lint web serve-web test-web deb test-deb screenshots

all: build

deps:
	@NO_APT=$(NO_APT) sh tools/install-deps.sh $(PLAY_PACKAGES)

test-deps:
	@NO_APT=$(NO_APT) sh tools/install-deps.sh $(PLAY_PACKAGES) $(TEST_PACKAGES)

# The programs and their data only, with a line for each part built (and any
# warning or error in full); the tests stay as the build was last configured.
configure: deps
	@echo "Configuring $(BUILD)"
	@sh tools/quiet.sh cmake -S . -B $(BUILD) --log-level=WARNING $(CMAKE_FLAGS)

build: configure
	@sh tools/quiet.sh cmake --build $(BUILD) -j $(JOBS) --target kitty

play: build
	cd $(BUILD)/kitty && ./game

# Everything, the tests and the benchmarks' programs included.
test-build: test-deps
	cmake -S . -B $(BUILD) -DKITTY_TESTS=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

# The browser tests join in once `make web` has been built.
test: test-build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	@if [ -f $(WEB_OUT)/kitty.wasm ]; then $(MAKE) --no-print-directory test-web; fi

# The same tests in an AddressSanitizer and UndefinedBehaviorSanitizer build.
test-asan: test-deps
	cmake -S . -B $(SAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DKITTY_SANITIZE=ON -DKITTY_TESTS=ON $(CMAKE_FLAGS)
	cmake --build $(SAN_BUILD) -j $(JOBS)
	ctest --test-dir $(SAN_BUILD) --output-on-failure -j $(JOBS)

# Each reader of outside input fuzzed for FUZZ_SECONDS, all at once; fails on
# a finding (kept in $(FUZZ_BUILD)/fuzz/findings).
fuzz: deps
	@NO_APT=$(NO_APT) sh tools/install-deps.sh $(FUZZ_PACKAGES)
	cmake -S . -B $(FUZZ_BUILD) -DKITTY_FUZZ=ON -DCMAKE_C_COMPILER=clang-14 \
		-DCMAKE_CXX_COMPILER=clang++-14 $(CMAKE_FLAGS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	sh fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# One table of the project's figures (bench/bench.py): the window's CPU use
# at the title and at the menu with and without its music, game and sound
# server apart; the window's sound latency end to end; headless start-up and
# a whole headless game; the renderer's speed. BENCH_RUNS repeats each.
BENCH_RUNS ?= 5
bench: test-build
	@NO_APT=$(NO_APT) sh tools/install-deps.sh $(BENCH_PACKAGES)
	python3 bench/bench.py $(BUILD) $(BENCH_RUNS)

# Optional, not part of bench: the game's window CPU at its menu with music
# beside DOSBox's running a small DOS keyboard loop (bench/dos/poll.asm) with
# and without three FM notes, the three taken in turn.
bench-dosbox: test-build
	@NO_APT=$(NO_APT) sh tools/install-deps.sh $(BENCH_PACKAGES) $(DOSBOX_PACKAGES)
	python3 bench/dosbox_bench.py $(BUILD) $(BENCH_RUNS)

# The game as a static web page in $(WEB_OUT): one module with both programs.
web: build
	@sh tools/install-deps.sh $(WEB_PACKAGES)
	$(WEB_ENV) emcmake cmake -S web -B $(WEB_BUILD) -DKITTY_RUN_DIR=$(abspath $(BUILD))/kitty \
		-DKITTY_WEB_OUT=$(abspath $(WEB_OUT)) > /dev/null
	$(WEB_ENV) cmake --build $(WEB_BUILD) -j $(JOBS)

serve-web: web
	@echo "Kitty is on http://127.0.0.1:$(WEB_PORT)/ (Ctrl+C stops it)"
	cd $(WEB_OUT) && python3 -m http.server $(WEB_PORT) --bind 127.0.0.1

# npm comes with a Node.js of its own or as Debian's package.
$(WEB_TEST_MODULES): tests/web/package-lock.json
	@command -v npm > /dev/null || sh tools/install-deps.sh npm
	cd tests/web && npm ci --no-audit --no-fund

# The page in chromium, firefox-esr and WebKitGTK, side by side (its build
# brought up to date first); WEB_ENGINES="firefox webkit" runs some of them.
WEB_ENGINES ?=
test-web: web $(WEB_TEST_MODULES)
	KITTY_WEB_DIR=$(abspath $(WEB_OUT)) KITTY_RUN_DIR=$(abspath $(BUILD))/kitty \
		node tests/web/run.mjs $(WEB_ENGINES)

# The page's CPU in headless chromium (title, menu with music, an empty page)
# beside the window host's at the menu, in BENCH_RUNS alternated rounds,
# then the page's sound lag (bench/web_cpu.mjs, bench/web_latency.mjs).
bench-web: web $(WEB_TEST_MODULES)
	@NO_APT=$(NO_APT) sh tools/install-deps.sh $(BENCH_PACKAGES)
	KITTY_WEB_DIR=$(abspath $(WEB_OUT)) node bench/web_cpu.mjs --rounds $(BENCH_RUNS) \
		--window $(abspath $(BUILD))/kitty
	node bench/web_renderer.mjs $(abspath $(WEB_OUT))/kitty-sound.wasm $(BENCH_RUNS)

# The Debian package, built by dpkg-buildpackage from debian/ in a copy of
# the tree under $(DEB_BUILD) and checked by lintian (tools/make-deb.sh).
DEB_BUILD ?= build-deb
deb:
	@NO_APT=$(NO_APT) sh tools/install-deps.sh $(PLAY_PACKAGES) $(DEB_PACKAGES)
	sh tools/make-deb.sh $(DEB_BUILD) $(JOBS)

# The package unpacked into a scratch root (not installed on this machine),
# and a whole game played headless by its launcher there.
test-deb: deb test-deps
	sh tests/package/deb_test.sh $(DEB_BUILD)

# The software-centre listing's pictures: the title, a level and a reward
# scene from a headless game, at 4x with sharp pixels.
screenshots: build test-deps
	mkdir -p $(BUILD)/screenshots docs/screenshots
	python3 tools/whole_game.py $(BUILD)/kitty/game $(BUILD)/kitty $(abspath $(BUILD))/screenshots
	for shot in title level reward; do \
		convert $(BUILD)/screenshots/$$shot.png -filter point -resize 400% docs/screenshots/$$shot.png; done

install: build
	cmake --install $(BUILD) $(if $(PREFIX),--prefix $(PREFIX))

format:
	git ls-files '*.cpp' '*.h' ':!third_party' | xargs clang-format -i

# Fails, naming the files, when any source differs from the project's style.
format-check: test-deps
	git ls-files '*.cpp' '*.h' ':!third_party' | xargs clang-format --dry-run -Werror

# shellcheck, ESLint (from package-lock.json) and pyflakes over the repository's
# scripts (tools/lint.sh).
LINT_PACKAGES := shellcheck pyflakes3
LINT_MODULES := node_modules/.package-lock.json
$(LINT_MODULES): package-lock.json
	@command -v npm > /dev/null || sh tools/install-deps.sh npm
	npm ci --no-audit --no-fund
lint: $(LINT_MODULES)
	@NO_APT=$(NO_APT) sh tools/install-deps.sh $(LINT_PACKAGES)
	sh tools/lint.sh

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(FUZZ_BUILD) $(DEB_BUILD) tests/web/node_modules node_modules
