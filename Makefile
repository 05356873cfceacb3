# The two set-up commands of the README (make demo, make test), and a few more
# for developers.
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
PACKAGE_BUILD ?= build-deb
PREFIX ?= /usr/local
WEB_BUILD ?= build-web
WEB_PORT ?= 8000
# emscripten's tools need Debian's node modules, whichever node runs them.
EMENV = NODE_PATH=/usr/share/nodejs
# Warnings are errors in every build.
CMAKE_FLAGS ?= -DKOR_WERROR=ON
# The sanitizer build is made with clang, the normal one with g++: each
# compiler's warnings stay errors.
CLANG = -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14
# Debian's build flags for the package (hardening: PIE, stack protector,
# _FORTIFY_SOURCE, read-only relocations bound at start).
DEB_FLAGS = DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get

.PHONY: all deps deps-demo build build-programs test test-fast test-asan test-web demo web web-demo bench fuzz install package fresh-test clean

all: build

deps:
	@scripts/install-deps.sh test

deps-demo:
	@scripts/install-deps.sh demo

build: deps
	cmake -S . -B $(BUILD) -DKOR_WITH_TESTS=ON -DKOR_WITH_BENCH=ON -DKOR_WEB_BUILD=$(abspath $(WEB_BUILD)) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

# The programs alone (a build directory made by make build keeps its tests).
build-programs: deps-demo
	cmake -S . -B $(BUILD) $(if $(wildcard $(BUILD)/CMakeCache.txt),,-DKOR_WITH_TESTS=OFF -DKOR_WITH_BENCH=OFF) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

# Every test, once in the normal build (g++) and once under the sanitizers
# (clang), then the web player's.
test: build
	ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure
	$(MAKE) --no-print-directory test-asan
	$(MAKE) --no-print-directory test-web

test-fast: build
	ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure

test-asan: deps
	cmake -S . -B $(ASAN_BUILD) $(CLANG) -DKOR_SANITIZE=ON -DKOR_WITH_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 ctest --test-dir $(ASAN_BUILD) -j $(JOBS) --output-on-failure

# The web player: the engine in WebAssembly and its page, with the demo game
# folder written by the native kordemo, in $(WEB_BUILD)/site/ (served), and
# the same page as one file, $(WEB_BUILD)/korweb.html (opened from disk).
web: deps
	cmake -S . -B $(BUILD) -DKOR_WEB_BUILD=$(abspath $(WEB_BUILD)) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target kordemo
	$(EMENV) emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release -DKOR_KORDEMO=$(abspath $(BUILD))/bin/kordemo $(CMAKE_FLAGS)
	$(EMENV) cmake --build $(WEB_BUILD) -j $(JOBS)

web-demo: web
	@echo "korweb: open http://127.0.0.1:$(WEB_PORT)/ (Ctrl+C stops the server)"
	cd $(WEB_BUILD)/site && python3 -m http.server --bind 127.0.0.1 $(WEB_PORT)

# The web player's tests: the engine under node, the page in headless Chromium
# (puppeteer-core from the lock file; Debian's chromium, never a download).
test-web: build web
	cd web/tests && { [ node_modules/.package-lock.json -nt package-lock.json ] || npm ci --no-audit --no-fund --loglevel=error; }
	KORWEB_SITE=$(abspath $(WEB_BUILD))/site KOR_BIN=$(abspath $(BUILD))/bin node --test web/tests/engine.test.mjs web/tests/page.test.mjs web/tests/odds.test.mjs web/tests/gif.test.mjs

demo: build-programs
	scripts/demo.sh $(BUILD)

bench: build
	scripts/bench.sh $(BUILD)

fuzz: deps
	scripts/fuzz.sh $(or $(FUZZ_SECONDS),60)

# The programs, their manual pages and the README under $(DESTDIR)$(PREFIX),
# and the web player's page when make web has built it.
install: build-programs
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)" --strip

# The Debian package $(PACKAGE_BUILD)/korkit_VERSION_amd64.deb, with the web
# player: the programs built apart with Debian's build flags.
package: web
	@scripts/install-deps.sh package
	cmake -S . -B $(PACKAGE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOR_WITH_TESTS=OFF -DKOR_WITH_BENCH=OFF \
	  -DKOR_WEB_BUILD=$(abspath $(WEB_BUILD)) $(CMAKE_FLAGS) \
	  -DCMAKE_CXX_FLAGS="$$($(DEB_FLAGS) CPPFLAGS) $$($(DEB_FLAGS) CXXFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$($(DEB_FLAGS) LDFLAGS)"
	cmake --build $(PACKAGE_BUILD) -j $(JOBS) --target package

# The README's set-up commands in a pristine Debian 12 root (needs root).
fresh-test:
	@[ "$$(id -u)" -ne 0 ] || scripts/install-deps.sh fresh
	scripts/fresh-test.sh

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(PACKAGE_BUILD) $(WEB_BUILD) build-fuzz
