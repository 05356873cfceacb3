# The two set-up commands of the README, and a few more for developers.
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
PREFIX ?= /usr/local
CMAKE_FLAGS ?=
ifdef CI
CMAKE_FLAGS += -DKOR_WERROR=ON
endif

.PHONY: all deps build test test-fast test-asan demo bench fuzz install package fresh-test clean

all: build

deps:
	@scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

# Every test, once in the normal build and once under the sanitizers.
test: build
	ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure
	$(MAKE) --no-print-directory test-asan

test-fast: build
	ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure

test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DKOR_SANITIZE=ON -DKOR_WITH_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 ctest --test-dir $(ASAN_BUILD) -j $(JOBS) --output-on-failure

demo: build
	scripts/demo.sh $(BUILD)

bench: build
	scripts/bench.sh $(BUILD)

fuzz: deps
	scripts/fuzz.sh $(or $(FUZZ_SECONDS),60)

# The programs, their manual pages and the README under $(DESTDIR)$(PREFIX).
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)" --strip

# The Debian package $(BUILD)/korkit_VERSION_amd64.deb.
package: build
	cmake --build $(BUILD) --target package

# The README's set-up commands in a pristine Debian 12 root (needs root).
fresh-test:
	scripts/fresh-test.sh

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) build-fuzz
