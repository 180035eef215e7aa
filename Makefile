# Everyday commands. `make test` builds everything and runs the tests; on a Debian machine it first
# installs whatever the build needs.
BUILD ?= build/release
JOBS ?= $(shell nproc)
PACKAGES := cmake ninja-build g++ googletest libgtest-dev libbenchmark-dev libpng-dev pkg-config
EXAMPLE_PACKAGES := cmake ninja-build g++ libpng-dev

.PHONY: all test deps configure build example bench fuzz clean

all: build

deps:
	@./tools/install-packages $(PACKAGES)

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release $(CMAKE_ARGS) >/dev/null

build: configure
	@cmake --build $(BUILD) --parallel $(JOBS)

test: build
	@ctest --test-dir $(BUILD) --output-on-failure --parallel $(JOBS)

# The example host prints the test chart into print.png (see examples/). It needs only a compiler,
# CMake and libpng.
EXAMPLE_BUILD ?= build/zav-print
example:
	@./tools/install-packages $(EXAMPLE_PACKAGES)
	@cmake -S examples -B $(EXAMPLE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(EXAMPLE_BUILD) --parallel $(JOBS)
	@./$(EXAMPLE_BUILD)/zav-print --out print.png

bench: configure
	@cmake --build $(BUILD) --parallel $(JOBS) --target zav_bench
	@$(BUILD)/bench/zav_bench

# Fuzzing: both fuzzers under AddressSanitizer and UndefinedBehaviorSanitizer, FUZZ_SECONDS each on
# FUZZ_JOBS processes; findings are kept in $(FUZZ_BUILD)/findings and fail the run.
FUZZ_BUILD ?= build/fuzz
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= $(JOBS)
fuzz:
	@./tools/install-packages cmake ninja-build clang libclang-rt-14-dev
	@./tools/fuzz $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_JOBS)

clean:
	rm -rf build
