# Two commands: `make demo` builds Quor and runs it on a demo board;
# `make test` builds and runs every test, then again under ASan and UBSan,
# then each fuzz target for a few seconds. `make fuzz` runs the fuzz targets
# for FUZZ_SECONDS each (default 60). `make windows` cross-builds
# build-win/quor.exe; `make test` builds it too and runs its tests under wine.
JOBS ?= $(shell nproc)
export LANG := C.UTF-8

.PHONY: all build test fuzz demo bench deps clean windows

CONFIGURE := cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
CONFIGURE_WINDOWS := cmake -S . -B build-win -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake

all: build

# Every package any target needs; each target below installs only its own set.
deps:
	@bash tools/deps.sh build test bench

build:
	@bash tools/deps.sh test
	$(CONFIGURE) -DBUILD_TESTING=ON
	cmake --build build -j $(JOBS)

# The Windows program and the console harness, cross-built; its tests run
# under wine, both its own unit tests and, from the Linux build, the
# end-to-end ones.
windows:
	@bash tools/deps.sh windows
	$(CONFIGURE_WINDOWS) -DBUILD_TESTING=ON
	cmake --build build-win -j $(JOBS)

test: build windows
	cd build && ctest --output-on-failure -j $(JOBS)
	cd build-win && ctest --output-on-failure -j $(JOBS)
	cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUOR_SANITIZE=ON -DBUILD_TESTING=ON -DQUOR_WINDOWS_TESTS=OFF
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

clean:
	rm -rf build build-asan build-fuzz build-win
