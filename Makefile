# Two commands: `make demo` builds Quor and runs it on a demo board;
# `make test` builds and runs every test, then again under ASan and UBSan,
# then each fuzz target for a few seconds. `make fuzz` runs the fuzz targets
# for FUZZ_SECONDS each (default 60).
JOBS ?= $(shell nproc)
export LANG := C.UTF-8

.PHONY: all build test fuzz demo bench mutants deps clean

CONFIGURE := cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

all: build

# Every package any target needs; each target below installs only its own set.
deps:
	@bash tools/deps.sh build test bench

build:
	@bash tools/deps.sh test
	$(CONFIGURE) -DBUILD_TESTING=ON
	cmake --build build -j $(JOBS)

test: build
	cd build && ctest --output-on-failure -j $(JOBS)
	cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUOR_SANITIZE=ON -DBUILD_TESTING=ON
	cmake --build build-asan -j $(JOBS)
	cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)
	JOBS=$(JOBS) bash tools/fuzz.sh check

fuzz:
	@bash tools/deps.sh test
	JOBS=$(JOBS) bash tools/fuzz.sh

# Only what building and running Quor needs: no test libraries.
demo:
	@bash tools/deps.sh build
	$(CONFIGURE) -DBUILD_TESTING=OFF
	cmake --build build -j $(JOBS)
	rm -rf build/demo
	build/tests/quor-MakeDemoBoard build/demo
	build/quor build/demo/RG

bench:
	@bash tools/deps.sh bench
	$(CONFIGURE) -DBUILD_TESTING=ON
	cmake --build build -j $(JOBS)
	build/quor-microbench
	build/quor-bench

# One-line faults put into the write-back, the scan and the file layer, each
# built and run against the tests, each to be caught; not part of `make test`.
mutants:
	@bash tools/deps.sh test
	JOBS=$(JOBS) bash tools/mutants.sh

clean:
	rm -rf build build-asan build-fuzz build-mutants
